// UZIM_DebugLog.cpp — the debug log's writer over an installable sink.
#include "UZIM_DebugLog.h"

#include <cstdarg>
#include <cstdio>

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
    if (gSink == nullptr || format == nullptr)
        return;
    char text[2048];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    gSink(text);
}
