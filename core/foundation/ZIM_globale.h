// ZIM_globale.h — the failure model: the last-error register, the trace lines written at
// failure points, user-visible errors and warnings, the debug-string and low-memory hooks.
#pragma once
#include <cstdarg>
#include <cstdint>

#include "foundation/ZIM_ErrorCodes.h"

// Last-error register: one process-wide signed 16-bit value.
void ZIM_SetError(unsigned short code);  // 0 leaves the register unchanged
long ZIM_GetError();                     // sign-extended
void ZIM_ClearError();

// User-visible errors (kind 100) and warnings (kind 101), handed to the application
// object's error log when one exists; without one nothing happens.
void ZIM_AddErrorf(const char* sourceFile, long line, short osErr, short zimErr, const char* format, ...);
void ZIM_AddWarningf(const char* sourceFile, long line, short osErr, short zimErr, const char* format, ...);

// The application object installs this when it comes to life and removes it when it ends;
// the foundation cannot see the application object itself.
typedef void (*ZIM_VAddErrorHook)(short kind, const char* sourceFile, long line, short osErr, short zimErr,
                                  const char* format, va_list args);
void ZIM_SetVAddErrorHook(ZIM_VAddErrorHook hook);

// Debug-string hooks: they produce no output in this system. DEBUGSTR makes the text
// "Source:%s Line:%ld Msg:'%s'" (its message formatted first) and hands it to the sink when
// one is installed (a test's or a debugger's); null removes it. DebugCStr discards its text.
typedef void (*ZIM_DebugStringSink)(const char* text);
void ZIM_SetDebugStringSink(ZIM_DebugStringSink sink);
long DEBUGSTR(const char* sourceFile, long line, const char* format, ...);
long DebugCStr(const char* format, ...);
void DEBUGSTR_FATAL_ERROR_CODE();

// Low-memory hook, called when a buffer cannot be allocated.
typedef short (*ZIM_NotEnoughMemoryHandler)(const char* where, short error, long needed);
void ZIM_SetNotEnoughMemoryHandler(ZIM_NotEnoughMemoryHandler handler);
short ZIM_CatchNotEnoughMemory(const char* where, short error, long needed);

// Trace lines at failure points; each is written only while the debug log is open.
// "new failed in File: %s Line: %ld%s" then ZIM_SetError(kZIMErr_NewFailed)
void ZIM_TraceNewFailed(const char* sourceFile, long line);
// "ConstructFailed in File: %s Line: %ld%s" then ZIM_SetError(kZIMErr_ConstructFailed)
void ZIM_TraceConstructFailed(const char* sourceFile, long line);
// "iErr: \"%ld\" in File: %s Line: %ld%s" then ZIM_SetError(code)
void ZIM_TraceErr(long code, const char* sourceFile, long line);
// "File: %s Line: %ld%s": the object under construction marks itself failed
void ZIM_TraceFileLine(const char* sourceFile, long line);
// "INFO: \"%s\" in File: %s Line: %ld%s"
void ZIM_TraceInfo(const char* text, const char* sourceFile, long line);

// The two meanings of a short: a result code (0 success, negative system errors,
// framework codes from kZIMErr_ConstructFailed) and a Boolean answer (1 true, 0 false). Same type, same ABI;
// the names say which one a signature returns.
typedef short ZIMErr;
typedef short ZIMBool;

// Records a non-zero result code in the register and returns it, so a failure path
// reads `return ZIM_Fail(kZIMErr_ParamErr);`. 0 passes through and leaves the register.
inline ZIMErr ZIM_Fail(ZIMErr code)
{
    if (code != 0)
        ZIM_SetError(static_cast<unsigned short>(code));
    return code;
}

// Traces a code with the place it came from ("iErr: ..." through ZIM_TraceErr, which also
// records it in the register) and returns it, so a failure path reads
// `return ZIM_TRACE_FAIL(kZIMErr_Missing);` (needs a kSourceFile constant).
inline ZIMErr ZIM_TraceFail(ZIMErr code, const char* sourceFile, long line)
{
    ZIM_TraceErr(code, sourceFile, line);
    return code;
}
#define ZIM_TRACE_FAIL(code) ZIM_TraceFail((code), kSourceFile, __LINE__)

class CZIM_Debug;
// Marks an object under construction as failed, with the trace lines that say where:
// "ConstructFailed in File: ..." (code kZIMErr_ConstructFailed to the register), then "File: ... Line: ...".
void ZIM_MarkConstructFailed(CZIM_Debug* object, const char* sourceFile, long line);
#define ZIM_CONSTRUCT_FAILED(object) ZIM_MarkConstructFailed((object), kSourceFile, __LINE__)
// The same with the code that made it fail: "iErr: ..." (the code to the register), then
// "File: ... Line: ...".
void ZIM_MarkConstructFailedErr(CZIM_Debug* object, ZIMErr code, const char* sourceFile, long line);
#define ZIM_CONSTRUCT_FAILED_ERR(object, code) ZIM_MarkConstructFailedErr((object), (code), kSourceFile, __LINE__)
// Only the flag and the "File: ... Line: ..." line, for a failure whose cause was traced
// (or recorded) where it happened.
void ZIM_FlagConstructFailed(CZIM_Debug* object, const char* sourceFile, long line);
#define ZIM_FLAG_CONSTRUCT_FAILED(object) ZIM_FlagConstructFailed((object), kSourceFile, __LINE__)

// A literal passed where a legacy signature takes char* but only reads the text.
inline char* ZIM_Lit(const char* text)
{
    return const_cast<char*>(text);
}

// Every trace line ends with a single carriage return.
#define ZIM_LINE_END "\r"

// COSErr: carries one result code through a function and traces it when it ends.
class COSErr {
public:
    COSErr() = default;
    virtual ~COSErr();
    void LogOSErr();
    COSErr& operator=(short value)
    {
        mErr = value;
        return *this;
    }
    operator short() const { return mErr; }

    short mErr = 0;
};
