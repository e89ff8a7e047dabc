// ZIM_Trace.h — method scopes, error checks and value lines for this library's own code.
// The logging facade belongs to the platform layer above this library: it installs its
// writers here when it comes to life and removes them (null) when it ends. Without them, or
// while logging is off, a scope or a check costs one call and writes nothing.
#pragma once

class CString;

struct ZIM_TraceWriters {
    // The entry and exit lines of a method scope.
    void (*scopeEntry)(long flags, long sourceType, const char* file, long line, const char* method);
    void (*scopeExit)(long flags, long sourceType, const char* file, long line, const char* method);
    // 0 for error 0; else 1, after writing "ErrorCode: %ld" while logging is on.
    short (*checkError)(long flags, long sourceType, const char* file, long line, const char* name, long error);
    // One typed value line.
    void (*valueText)(long flags, long sourceType, const char* file, long line, const char* name, CString* value);
    void (*valueLong)(long flags, long sourceType, const char* file, long line, const char* name, long value);
};

// Copies the writers; null (or a null member) writes nothing for that kind of line.
void ZIM_SetTraceWriters(const ZIM_TraceWriters* writers);

// Writes the entry line when made and the exit line when it ends.
class ZIM_TraceScope {
public:
    ZIM_TraceScope(long flags, long sourceType, const char* file, long line, const char* method);
    ~ZIM_TraceScope();

    ZIM_TraceScope(const ZIM_TraceScope&) = delete;
    ZIM_TraceScope& operator=(const ZIM_TraceScope&) = delete;

private:
    long mFlags;
    long mSourceType;
    const char* mFile;
    long mLine;
    const char* mMethod;
};

// The verdict holds whether or not a writer is installed: 0 for error 0, else 1.
short ZIM_TraceCheckError(long flags, long sourceType, const char* file, long line, const char* name, long error);
void ZIM_TraceValue(long flags, long sourceType, const char* file, long line, const char* name, CString* value);
void ZIM_TraceValue(long flags, long sourceType, const char* file, long line, const char* name, long value);
// The first count bytes of a buffer as text (a buffer carries no terminating zero).
void ZIM_TraceValue(long flags, long sourceType, const char* file, long line, const char* name,
                    const char* bytes, long count);

// File input and output: a method scope (level bits 2, source type 4), the platform's result
// through the error check (expression "iErr"), and the value lines that explain a failure.
// They need a kSourceFile constant in the file.
const long kZIMTrace_FileIO = 4;
#define ZIM_TRACE_FILE_SCOPE(label) ZIM_TraceScope zimTraceScope(2, kZIMTrace_FileIO, kSourceFile, __LINE__, label)
#define ZIM_TRACE_FILE_CHECK(err) ZIM_TraceCheckError(0x4008, kZIMTrace_FileIO, kSourceFile, __LINE__, "iErr", err)
#define ZIM_TRACE_FILE_VALUE(name, ...) \
    ZIM_TraceValue(0x2002, kZIMTrace_FileIO, kSourceFile, __LINE__, name, __VA_ARGS__)
