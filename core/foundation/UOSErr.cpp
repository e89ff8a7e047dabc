// UOSErr.cpp — COSErr, the result code carried on the stack and traced at scope end.
#include <cstdio>

#include "foundation/UZIM_DebugLog.h"
#include "foundation/ZIM_globale.h"

COSErr::~COSErr()
{
    LogOSErr();
}

void COSErr::LogOSErr()
{
    ZIM_WriteErrorLog("iErr=%ld%s", static_cast<long>(mErr), ZIM_LINE_END);
}
