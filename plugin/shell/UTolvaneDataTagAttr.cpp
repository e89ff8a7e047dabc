// UTolvaneDataTagAttr.cpp — CTolvaneDataTagAttr: the data tag attribute's persistent form.
#include "TolvaneDataTagAttr.h"

// Transfers the tag id and then the strings, in the same order both ways; after a failed read the
// attribute is back in its default state, never half filled.
bool CTolvaneDataTagAttr::ReadWrite(lh::Stream* stream)
{
    int32_t id = static_cast<int32_t>(mTagID);
    stream->XferInt32(id);
    bool ok = stream->GetState() == lh::kStreamOK;
    for (lh::HostString& s : mStrings)
        ok = ok && s.ReadWrite(stream);
    if (stream->IsReading()) {
        if (!ok) {
            *this = CTolvaneDataTagAttr();
            return false;
        }
        mTagID = static_cast<uint32_t>(id);
    }
    return ok;
}
