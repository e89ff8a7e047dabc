// ZIM_globale.cpp — the last-error register, failure traces, user-visible errors and the
// debug-string and low-memory hooks.
#include "foundation/ZIM_globale.h"

#include <cstdio>

#include <CoreServices/MacMemory.h>

#include "foundation/UString.h"
#include "foundation/UZIM_DebugLog.h"
#include "foundation/ZIM_Format.h"
#include "foundation/UZIM_Debug.h"

namespace {
// Holds the failure state that the trace functions below write to: they send a line to the error
// log and then, where they carry a code, store it here. The hooks beside it start as null, and
// each is tested before use.
int16_t gLastError = 0;
ZIM_VAddErrorHook gAddErrorHook = nullptr;
ZIM_NotEnoughMemoryHandler gLowMemoryHandler = nullptr;

void VAddEntry(short kind, const char* file, long line, short osErr, short zimErr, const char* format,
               va_list args)
{
    // Errors and warnings both pass through here, so this one test covers a missing hook for the
    // two of them.
    if (gAddErrorHook == nullptr)
        return;
    gAddErrorHook(kind, file, line, osErr, zimErr, format != nullptr ? format : "", args);
}
}  // namespace

void ZIM_SetError(unsigned short code)
{
    // A later success reported as 0 cannot erase an earlier failure; only ZIM_ClearError resets
    // the register. System errors arrive as unsigned: 65486 is stored as -50, and ZIM_GetError
    // returns -50.
    if (code != 0)
        gLastError = static_cast<int16_t>(code);
}

long ZIM_GetError()
{
    return static_cast<long>(gLastError);
}

void ZIM_ClearError()
{
    gLastError = 0;
}

void ZIM_SetVAddErrorHook(ZIM_VAddErrorHook hook)
{
    gAddErrorHook = hook;
}

void ZIM_AddErrorf(const char* sourceFile, long line, short osErr, short zimErr, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The argument list is used up by the hook, so it is started and ended here, once per call.
    VAddEntry(kZIMErrorKind_Error, sourceFile, line, osErr, zimErr, format, args);
    va_end(args);
}

void ZIM_AddWarningf(const char* sourceFile, long line, short osErr, short zimErr, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    VAddEntry(kZIMErrorKind_Warning, sourceFile, line, osErr, zimErr, format, args);
    va_end(args);
}

namespace {
ZIM_DebugStringSink gDebugStringSink = nullptr;
}  // namespace

void ZIM_SetDebugStringSink(ZIM_DebugStringSink sink)
{
    gDebugStringSink = sink;
}

long DEBUGSTR(const char* sourceFile, long line, const char* format, ...)
{
    // Nothing shows the text on this platform: it is only made when someone listens.
    if (gDebugStringSink == nullptr)
        return 0;
    CString message, text;
    va_list args;
    va_start(args, format);
    ZIM_Vsprintf(message, const_cast<char*>(format != nullptr ? format : ""), args);
    va_end(args);
    // The finished message goes in as an argument, not as part of the format, so percent signs in
    // it are not interpreted a second time.
    ZIM_Sprintf(text, ZIM_Lit("Source:%s Line:%ld Msg:'%s'"), sourceFile != nullptr ? sourceFile : "", line,
                message.Get() != nullptr ? message.Get() : "");
    // The sink receives the text of a local string and must copy whatever it wants to keep after
    // it returns.
    gDebugStringSink(text.Get() != nullptr ? text.Get() : "");
    return 0;
}

long DebugCStr(const char* format, ...)
{
    (void)format;
    return 0;
}

void DEBUGSTR_FATAL_ERROR_CODE() {}

void ZIM_SetNotEnoughMemoryHandler(ZIM_NotEnoughMemoryHandler handler)
{
    gLowMemoryHandler = handler;
}

short ZIM_CatchNotEnoughMemory(const char* where, short error, long needed)
{
    long freeBytes = FreeMem();
    long purgeableFree = FreeMem();
    // An installed handler decides the answer; without one the result is 0.
    if (gLowMemoryHandler != nullptr)
        return gLowMemoryHandler(where, error, needed);
    DebugCStr("(Err: %ld Wo: %s) Need: %ld Frei: %ld PurgeFrei %ld", static_cast<long>(error),
              where != nullptr ? where : "", needed, freeBytes, purgeableFree);
    return 0;
}

void ZIM_TraceNewFailed(const char* sourceFile, long line)
{
    ZIM_WriteErrorLog("new failed in File: %s Line: %ld%s", sourceFile, line, ZIM_LINE_END);
    // Set whether or not the log took the line, so callers can rely on the register alone.
    ZIM_SetError(kZIMErr_NewFailed);
}

void ZIM_TraceConstructFailed(const char* sourceFile, long line)
{
    ZIM_WriteErrorLog("ConstructFailed in File: %s Line: %ld%s", sourceFile, line, ZIM_LINE_END);
    ZIM_SetError(kZIMErr_ConstructFailed);
}

void ZIM_TraceErr(long code, const char* sourceFile, long line)
{
    ZIM_WriteErrorLog("iErr: \"%ld\" in File: %s Line: %ld%s", code, sourceFile, line, ZIM_LINE_END);
    // Only the low 16 bits are passed on: -43 goes in as 65493 and reads back as -43. Code 0 still
    // writes its line but leaves the register as it was.
    ZIM_SetError(static_cast<unsigned short>(code));
}

void ZIM_TraceFileLine(const char* sourceFile, long line)
{
    ZIM_WriteErrorLog("File: %s Line: %ld%s", sourceFile, line, ZIM_LINE_END);
}

// Leaves the register untouched, so the code recorded where the failure happened survives. A null
// object is allowed and still gets its line.
void ZIM_FlagConstructFailed(CZIM_Debug* object, const char* sourceFile, long line)
{
    if (object != nullptr)
        object->SetConstructFailed();
    ZIM_TraceFileLine(sourceFile, line);
}

void ZIM_MarkConstructFailed(CZIM_Debug* object, const char* sourceFile, long line)
{
    ZIM_TraceConstructFailed(sourceFile, line);
    ZIM_FlagConstructFailed(object, sourceFile, line);
}

void ZIM_MarkConstructFailedErr(CZIM_Debug* object, ZIMErr code, const char* sourceFile, long line)
{
    // Runs before the flagging so that the line with the code precedes the plain location line,
    // and the register holds this code instead of the general kZIMErr_ConstructFailed.
    ZIM_TraceErr(code, sourceFile, line);
    ZIM_FlagConstructFailed(object, sourceFile, line);
}

void ZIM_TraceInfo(const char* text, const char* sourceFile, long line)
{
    ZIM_WriteErrorLog("INFO: \"%s\" in File: %s Line: %ld%s", text != nullptr ? text : "", sourceFile, line,
                      ZIM_LINE_END);
}
