// UPanelInfo.cpp — CPanelInfo: the panel record's persistent form.
#include "TolvanePanels.h"

void CPanelInfo::ReadWrite(lh::Stream* stream)
{
    int16_t version = 1;
    stream->XferInt16(version);
    stream->XferInt32(mResID);
    stream->XferInt32(mOpenFlags);
    stream->XferInt32(mVerifyInfo);
}
