// ULogging.h — the logging facade: the class-wide CLogging, which fetches the appender from the
// object factory (identifier 38) and writes lines, typed value lines and dumps through it; the
// scope tracer CLoggingCallMethode; and the free line writers and check functions.
// Texts that come from outside (paths, names, values, messages) are always passed as "%s"
// arguments, never used as a format.
#pragma once
#include <CoreFoundation/CFString.h>
#include <cstdarg>

#include "foundation/UZIM_Debug.h"

class CB_LLArray;
class CFixedValue;
class COS_Handle;
class CString;
class CWString;
class IOS_LoggingAppender;
class IOS_String;
typedef struct OpaqueWindowPtr* WindowRef;
typedef struct OpaqueControlRef* ControlRef;

// Units of WriteValuef for a measure.
enum : long {
    kZIMLogUnit_MM = 1,
    kZIMLogUnit_Angle = 2,
    kZIMLogUnit_Percent = 3,
    kZIMLogUnit_Number = 4,
};

class CLogging {
public:
    CLogging() = delete;

    // 1 when an appender is there and its log is open. The first call makes the process name
    // ("Unknown ProcessName" until the application sets its own); while bit 0x2 of the status
    // is set and no appender came yet, each call asks the factory for identifier 38.
    static short LogActive();
    // 1 while the appender is already in hand and active; never asks the factory. The
    // foundation's file code traces through this: a file written while the application object
    // is being made or taken down must not start a search of the hosts for an appender.
    static short LogActiveWithoutFetch();
    // The name of lines that carry flag 0x20; 1.
    static short SetAlternateProcessName(const char* name);
    // The name of every other line; the appender sets the application's name here when it
    // is configured. 1, or 0 when no string object could be made.
    static short SetProcessName(const char* name);
    // With 0x20 in flags and an alternate name, that name; else the process name; else "".
    static char* GetProcessName(long flags);
    // Releases the process-name string (the appender's destructor calls it).
    static void ClearMem();
    // Status := status and the appender is forgotten (not released: the application object
    // owns it). 2 fetches it again on the next LogActive; 0 keeps logging off. 1.
    static short StopLog(long status);
    // An appender that ends calls this: when it is the one in use the facade forgets it and
    // fetches again on the next LogActive, so no call reaches an appender that is gone.
    static void ForgetAppender(IOS_LoggingAppender* appender);

    // One line with the text as it stands; the appender's result, 0 without appender.
    static short WriteTagInfo(long flags, long sourceType, const char* file, long line, const char* method,
                              const char* text);
    // The text formatted by the miscellaneous tools (identifier 47) with the framework's
    // dialect. The format is the caller's own literal, never outside text.
    static short WriteTagInfof(long flags, long sourceType, const char* file, long line, const char* method,
                               const char* format, ...);
    static short vWriteTagInfof(long flags, long sourceType, const char* file, long line, const char* method,
                                const char* format, va_list args);

    // One line naming the value's type, its name and the value; 0.
    static short WriteValue(long flags, long sourceType, const char* file, long line, const char* name,
                            unsigned short* value);
    static short WriteValue(long flags, long sourceType, const char* file, long line, const char* name,
                            CFStringRef value);
    static short WriteValue(long flags, long sourceType, const char* file, long line, const char* name,
                            WindowRef value);
    static short WriteValue(long flags, long sourceType, const char* file, long line, const char* name,
                            ControlRef value);
    // The container's address, then the appender dumps it (kind 2) by its DUMP flags.
    static short WriteValue(long flags, long sourceType, const char* file, long line, const char* name,
                            CB_LLArray* value);
    // The handle's address and size, then the appender dumps it (kind 1) by its DUMP flags.
    static short WriteValue(long flags, long sourceType, const char* file, long line, const char* name,
                            COS_Handle* value);
    static short WriteValue(long flags, long sourceType, const char* file, long line, const char* name,
                            CWString* value);
    static short WriteValue(long flags, long sourceType, const char* file, long line, const char* name,
                            CString* value);
    static short WriteValue(long flags, long sourceType, const char* file, long line, const char* name,
                            const char* value);
    static short WriteValue(long flags, long sourceType, const char* file, long line, const char* name, long value);
    static short WriteValueHex(long flags, long sourceType, const char* file, long line, const char* name,
                               long value);
    // A measure as text in the unit (kZIMLogUnit_...); another unit gives an empty text.
    static short WriteValuef(long flags, long sourceType, const char* file, long line, const char* name,
                             CFixedValue* value, long unit);

    // out := the description of the window's controls, one row per control, rows separated
    // by carriage returns (tabs and carriage returns inside a row written as \t and \r).
    // A null window leaves out unchanged. 0.
    static short MacDumpControls(WindowRef window, CString& out);

private:
    static IOS_LoggingAppender* Appender();
    // The value line of a dumped value ("<typeName> *: [name:address]", with ":size:<size>"
    // when size is not negative; "NULL" for a null value), then its dump of the kind
    // through the appender. Nothing without an appender; answers 0.
    static short WriteDumped(long flags, long sourceType, const char* file, long line, const char* name,
                             const char* typeName, void* value, long size, long kind);
    static short MakeProcessName();

    static long mLogStatus;
    static IOS_LoggingAppender* mLogAppender;    // not owned
    static IOS_String* mProcessName;             // owned
    static IOS_String* mAlternateProcessName;    // owned
};

// Writes the method's entry line when it is made and its exit line when it ends (with flags 2
// the tags ">>>>>>" and "<<<<<<", the lines between indented by one step).
class CLoggingCallMethode : public virtual CZIM_Debug {
public:
    CLoggingCallMethode(long flags, long sourceType, const char* file, long line, const char* method);
    ~CLoggingCallMethode() override;

    CLoggingCallMethode(const CLoggingCallMethode&) = delete;
    CLoggingCallMethode& operator=(const CLoggingCallMethode&) = delete;

private:
    long mFlags;
    long mSourceType;
    const char* mFile;    // not copied
    long mLine;
    const char* mMethod;  // not copied
};

// One line with the text as it stands (never read as a format); the result of the write.
short ZIM_WriteTagInfo(long flags, long sourceType, const char* file, long line, const char* method,
                       const char* text);
// "%s %s" of the two texts (null counts as empty) with flags 0x8002 (LInfo) or 0x8008 (LError);
// 1 when written, 0 while logging is off.
short LInfo(long sourceType, const char* file, long line, const char* text1, const char* text2);
short LError(long sourceType, const char* file, long line, const char* text1, const char* text2);

// The checks log only when something is wrong and logging is on; their verdict holds either way.
// Non-zero value: "Check Ok: %ld". Returns the value.
long CheckCondition(long flags, long sourceType, const char* file, long line, const char* name, long value);
// A value other than 1: "Check Ok: %ld". Returns the value.
short CheckOk(long flags, long sourceType, const char* file, long line, const char* name, short value);
// 0 for error 0; else "ErrorCode: %ld" and 1.
short CheckError(long flags, long sourceType, const char* file, long line, const char* name, long error);
// 0 for a pointer; for null "NULL Pointer: %s" with the name and 1.
short CheckNull(long flags, long sourceType, const char* file, long line, const char* name, const void* pointer);
// 1 when the path is null, its file name is longer than 32 characters or no file is there;
// 0 when the file exists. Logs what it found.
short CheckFile(long sourceType, const char* file, long line, const char* path);
