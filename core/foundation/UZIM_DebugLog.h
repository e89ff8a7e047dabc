// UZIM_DebugLog.h — the debug log's writer. The log is closed unless something opens it;
// while closed every write is skipped. Lines go to a sink, which the log file (or a test)
// installs.
#pragma once
#include <cstdarg>
#include <cstdint>

// Receives each formatted line; text is NUL-terminated.
typedef void (*ZIM_DebugLogSink)(const char* text);

void ZIM_OpenDebugLogSink(ZIM_DebugLogSink sink);
void ZIM_CloseDebugLogSink();
short ZIM_IsDebugLogOpen();

// Formats (in the framework's dialect) and writes one piece of text while the log is open.
// Formats are the framework's own literals, never outside text.
// Each write is indented by min(depth, 256) blanks.
void ZIM_WriteErrorLog(const char* format, ...);
void ZIM_VWriteErrorLog(const char* format, va_list args);

// The nesting depth of the log's indentation: never below 0.
void ZIM_IncErrorLogSpaces();
void ZIM_DecErrorLogSpaces();
long ZIM_GetErrorLogSpaces();
void ZIM_SetErrorLogSpaces(long depth);

// Traces one method while the log is open: an entry line on construction and a leave line
// (with the watched value when a value name and pointer are given) on destruction; lines
// written in between stand two levels deeper than the caller's.
class CZIM_DebugLog {
public:
    CZIM_DebugLog(const char* method, const char* valueName, const int32_t* value, const char* file, long line);
    virtual ~CZIM_DebugLog();

    CZIM_DebugLog(const CZIM_DebugLog&) = delete;
    CZIM_DebugLog& operator=(const CZIM_DebugLog&) = delete;

private:
    const char* mMethod = nullptr;
    const char* mValueName = nullptr;
    const int32_t* mValue = nullptr;
};
