// UZIM_DebugLog.cpp — the debug log's writer over an installable sink.
#include "foundation/UZIM_DebugLog.h"

#include <cstdarg>

#include "foundation/UString.h"
#include "foundation/ZIM_Format.h"

namespace {
ZIM_DebugLogSink gSink = nullptr;
}

void ZIM_OpenDebugLogSink(ZIM_DebugLogSink sink)
{
    gSink = sink;
}

void ZIM_CloseDebugLogSink()
{
    gSink = nullptr;
}

short ZIM_IsDebugLogOpen()
{
    return gSink != nullptr ? 1 : 0;
}

void ZIM_WriteErrorLog(const char* format, ...)
{
    // Formatting may itself fail and trace that failure: such a nested write is dropped,
    // so that running out of memory cannot recurse without end.
    static bool formatting = false;
    if (gSink == nullptr || format == nullptr || formatting)
        return;
    formatting = true;
    CString text;
    va_list args;
    va_start(args, format);
    short formatted = ZIM_Vsprintf(text, const_cast<char*>(format), args);
    va_end(args);
    formatting = false;
    if (formatted)
        gSink(text.Get());
}
