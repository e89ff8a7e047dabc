// UZIM_DebugLog.cpp — the debug log's writer over an installable sink.
#include "foundation/UZIM_DebugLog.h"

#include <cstdarg>
#include <string>

#include "foundation/UString.h"
#include "foundation/ZIM_Format.h"

namespace {
ZIM_DebugLogSink gSink = nullptr;
long gDepth = 0;
// The deepest indentation written; deeper levels are written at this depth.
constexpr long kMaxIndent = 256;
#define ZIM_DEBUG_LINE_END "\r"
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

void ZIM_IncErrorLogSpaces()
{
    ++gDepth;
}

void ZIM_DecErrorLogSpaces()
{
    if (gDepth > 0)
        --gDepth;
}

long ZIM_GetErrorLogSpaces()
{
    return gDepth;
}

void ZIM_SetErrorLogSpaces(long depth)
{
    gDepth = depth > 0 ? depth : 0;
}

void ZIM_WriteErrorLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ZIM_VWriteErrorLog(format, args);
    va_end(args);
}

void ZIM_VWriteErrorLog(const char* format, va_list args)
{
    // Formatting may itself fail and trace that failure: such a nested write is dropped,
    // so that running out of memory cannot recurse without end.
    static bool formatting = false;
    if (gSink == nullptr || format == nullptr || formatting)
        return;
    formatting = true;
    CString text;
    va_list copy;
    va_copy(copy, args);
    short formatted = ZIM_Vsprintf(text, const_cast<char*>(format), copy);
    va_end(copy);
    formatting = false;
    if (!formatted)
        return;
    long blanks = gDepth < kMaxIndent ? gDepth : kMaxIndent;
    std::string line(static_cast<size_t>(blanks), ' ');
    line += text.Get() != nullptr ? text.Get() : "";
    gSink(line.c_str());
}

CZIM_DebugLog::CZIM_DebugLog(const char* method, const char* valueName, const int32_t* value, const char* file,
                             long line)
{
    if (gSink == nullptr)
        return;
    mMethod = method != nullptr ? method : "";
    if (valueName != nullptr && value != nullptr) {
        mValueName = valueName;
        mValue = value;
    }
    ZIM_IncErrorLogSpaces();
    ZIM_WriteErrorLog("[Entry Methode:%s File: %s Line: %ld%s", mMethod, file != nullptr ? file : "", line,
                      ZIM_DEBUG_LINE_END);
    ZIM_IncErrorLogSpaces();
}

CZIM_DebugLog::~CZIM_DebugLog()
{
    if (gSink == nullptr || mMethod == nullptr)
        return;
    long value = mValue != nullptr ? static_cast<long>(*mValue) : 0;
    ZIM_DecErrorLogSpaces();
    if (mValueName != nullptr)
        ZIM_WriteErrorLog("Leaving Methode:%s]  (%s=%ld)%s", mMethod, mValueName, value, ZIM_DEBUG_LINE_END);
    else
        ZIM_WriteErrorLog("Leaving Methode:%s]%s", mMethod, ZIM_DEBUG_LINE_END);
    if (gSink != nullptr)
        ZIM_DecErrorLogSpaces();
}
