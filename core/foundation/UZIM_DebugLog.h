// UZIM_DebugLog.h — the debug log's writer. The log is closed unless something opens it;
// while closed every write is skipped. Lines go to a sink, which the log file (or a test)
// installs.
#pragma once

// Receives each formatted line; text is NUL-terminated.
typedef void (*ZIM_DebugLogSink)(const char* text);

void ZIM_OpenDebugLogSink(ZIM_DebugLogSink sink);
void ZIM_CloseDebugLogSink();
short ZIM_IsDebugLogOpen();

// Formats (in the framework's dialect) and writes one piece of text while the log is open.
// Formats are the framework's own literals, never outside text.
void ZIM_WriteErrorLog(const char* format, ...);
