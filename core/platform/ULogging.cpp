// ULogging.cpp — the logging facade: the class-wide state and the lazy fetch of the appender,
// the line writers, the typed value lines, the window and control dumps, the scope tracer, the
// check functions, and the check-line writers it installs for the foundation's converters.
#include "platform/ULogging.h"

#include <Carbon/Carbon.h>
#include <HIToolbox/Controls.h>

#include "IOS_LoggingAppender.h"
#include "IOS_MiscTools.h"
#include "IOS_String.h"
#include "IOS_WString.h"
#include "foundation/OS_DatatypeConverter.h"
#include "foundation/UB_LLArray.h"
#include "foundation/UFile.h"
#include "foundation/UFixedValue.h"
#include "foundation/UOS_Handle.h"
#include "foundation/UString.h"
#include "foundation/UWString.h"
#include "foundation/ZIM_FileNames.h"
#include "foundation/ZIM_ObjectFactory.h"
#include "foundation/ZIM_Trace.h"
#include "ZIM_ObjectIds.h"

long CLogging::mLogStatus = 2;
IOS_LoggingAppender* CLogging::mLogAppender = nullptr;
IOS_String* CLogging::mProcessName = nullptr;
IOS_String* CLogging::mAlternateProcessName = nullptr;

namespace {

const long kStatusFetchAppender = 0x2;
const long kFlagsEntry = 0x8800;  // method entry and the "->->->" bit; the entry tag wins
const long kFlagsExit = 0x9000;   // method exit and the "->->->" bit
const long kMaxFileNameLength = 32;

char* T(const char* text)
{
    return const_cast<char*>(text != nullptr ? text : "");
}

IOS_String* NewStringObject()
{
    return static_cast<IOS_String*>(ZIM_CreateObject(kZIMObjString, nullptr));
}

// The foundation's converters report their failed checks through these once the facade is
// part of the program; the check lines are error lines of the default source type.
const long kConverterCheckFlags = 0x4008;
const long kConverterCheckSource = 2;

void ConverterCheckNull(const char* sourceFile, long line, const char* expression)
{
    CheckNull(kConverterCheckFlags, kConverterCheckSource, sourceFile, line, expression, nullptr);
}

void ConverterCheckOk(const char* sourceFile, long line, const char* expression, long value)
{
    CheckOk(kConverterCheckFlags, kConverterCheckSource, sourceFile, line, expression, static_cast<short>(value));
}

struct ConverterCheckWriters {
    ConverterCheckWriters() { ZIM_SetConverterCheckWriters(ConverterCheckNull, ConverterCheckOk); }
    ~ConverterCheckWriters() { ZIM_SetConverterCheckWriters(nullptr, nullptr); }
};
ConverterCheckWriters gConverterCheckWriters;

// The entry and exit lines of a method scope.
void ScopeEntry(long flags, long sourceType, const char* file, long line, const char* method)
{
    if (CLogging::LogActive())
        CLogging::WriteTagInfo(flags | kFlagsEntry, sourceType, file, line, method, "");
}

void ScopeExit(long flags, long sourceType, const char* file, long line, const char* method)
{
    if (CLogging::LogActive())
        CLogging::WriteTagInfo(flags | kFlagsExit, sourceType, file, line, method, "");
}

// The foundation's file, container and profile code traces through these, only while the
// appender is already in hand.
void TraceScopeEntry(long flags, long sourceType, const char* file, long line, const char* method)
{
    if (CLogging::LogActiveWithoutFetch())
        ScopeEntry(flags, sourceType, file, line, method);
}

void TraceScopeExit(long flags, long sourceType, const char* file, long line, const char* method)
{
    if (CLogging::LogActiveWithoutFetch())
        ScopeExit(flags, sourceType, file, line, method);
}

short TraceCheckError(long flags, long sourceType, const char* file, long line, const char* name, long error)
{
    if (!CLogging::LogActiveWithoutFetch())
        return error != 0 ? 1 : 0;
    return CheckError(flags, sourceType, file, line, name, error);
}

void TraceValueText(long flags, long sourceType, const char* file, long line, const char* name, CString* value)
{
    if (CLogging::LogActiveWithoutFetch())
        CLogging::WriteValue(flags, sourceType, file, line, name, value);
}

void TraceValueLong(long flags, long sourceType, const char* file, long line, const char* name, long value)
{
    if (CLogging::LogActiveWithoutFetch())
        CLogging::WriteValue(flags, sourceType, file, line, name, value);
}

struct TraceWriters {
    TraceWriters()
    {
        ZIM_TraceWriters writers = {TraceScopeEntry, TraceScopeExit, TraceCheckError, TraceValueText, TraceValueLong};
        ZIM_SetTraceWriters(&writers);
    }
    ~TraceWriters() { ZIM_SetTraceWriters(nullptr); }
};
TraceWriters gTraceWriters;

}  // namespace

// ---------------------------------------------------------------------------------------
// State

short CLogging::MakeProcessName()
{
    mProcessName = NewStringObject();
    if (mProcessName == nullptr)
        return 0;
    mProcessName->Set(T("Unknown ProcessName"));
    return 1;
}

short CLogging::LogActive()
{
    if (mProcessName == nullptr)
        MakeProcessName();
    if (mLogAppender == nullptr) {
        // Until the application makes its appender the process log, the factory answers null:
        // the status bit stays, so later calls ask again.
        if ((mLogStatus & kStatusFetchAppender) != 0) {
            mLogAppender = static_cast<IOS_LoggingAppender*>(ZIM_CreateObject(kZIMObjLoggingAppender, nullptr));
            if (mLogAppender != nullptr)
                mLogStatus = 0;
        }
        if (mLogAppender == nullptr)
            return 0;
    }
    return mLogAppender->LogActive() != 0 ? 1 : 0;
}

short CLogging::LogActiveWithoutFetch()
{
    return mLogAppender != nullptr && mLogAppender->LogActive() != 0 ? 1 : 0;
}

IOS_LoggingAppender* CLogging::Appender()
{
    return LogActive() ? mLogAppender : nullptr;
}

short CLogging::SetAlternateProcessName(const char* name)
{
    if (mAlternateProcessName == nullptr)
        mAlternateProcessName = NewStringObject();
    if (mAlternateProcessName == nullptr)
        return 0;
    mAlternateProcessName->Set(T(name));
    return 1;
}

short CLogging::SetProcessName(const char* name)
{
    if (mProcessName == nullptr && !MakeProcessName())
        return 0;
    mProcessName->Set(T(name));
    return 1;
}

char* CLogging::GetProcessName(long flags)
{
    if ((flags & 0x20) != 0 && mAlternateProcessName != nullptr)
        return mAlternateProcessName->Get();
    if (mProcessName != nullptr)
        return mProcessName->Get();
    return T("");
}

void CLogging::ClearMem()
{
    if (mProcessName != nullptr)
        mProcessName->Release();
    mProcessName = nullptr;
}

short CLogging::StopLog(long status)
{
    mLogStatus = status;
    mLogAppender = nullptr;
    return 1;
}

void CLogging::ForgetAppender(IOS_LoggingAppender* appender)
{
    if (appender == nullptr || appender != mLogAppender)
        return;
    mLogAppender = nullptr;
    mLogStatus = kStatusFetchAppender;
}

// ---------------------------------------------------------------------------------------
// Lines

short CLogging::WriteTagInfo(long flags, long sourceType, const char* file, long line, const char* method,
                             const char* text)
{
    IOS_LoggingAppender* appender = Appender();
    if (appender == nullptr)
        return 0;
    return appender->Append(flags, GetProcessName(flags), sourceType, T(file), line, T(method), T(text));
}

short CLogging::vWriteTagInfof(long flags, long sourceType, const char* file, long line, const char* method,
                               const char* format, va_list args)
{
    IOS_LoggingAppender* appender = Appender();
    if (appender == nullptr)
        return 0;
    IOS_String* text = NewStringObject();
    IOS_MiscTools* tools = static_cast<IOS_MiscTools*>(ZIM_CreateObject(kZIMObjMiscTools, nullptr));
    short result = 0;
    if (text != nullptr && tools != nullptr && tools->Sprintf(text, T(format), args) == 1)
        result = appender->Append(flags, GetProcessName(flags), sourceType, T(file), line, T(method), text->Get());
    if (tools != nullptr)
        tools->Release();
    if (text != nullptr)
        text->Release();
    return result;
}

short CLogging::WriteTagInfof(long flags, long sourceType, const char* file, long line, const char* method,
                              const char* format, ...)
{
    va_list args;
    va_start(args, format);
    short result = vWriteTagInfof(flags, sourceType, file, line, method, format, args);
    va_end(args);
    return result;
}

// ---------------------------------------------------------------------------------------
// Value lines

short CLogging::WriteValue(long flags, long sourceType, const char* file, long line, const char* name,
                           unsigned short* value)
{
    if (value == nullptr || value[0] == 0) {
        WriteTagInfof(flags, sourceType, file, line, "", "uchar16 *: [%s:%s]", T(name),
                      value == nullptr ? "NULL" : "EMPTY");
        return 0;
    }
    if (!LogActive())
        return 0;
    IOS_WString* wide = static_cast<IOS_WString*>(ZIM_CreateObject(kZIMObjWString, nullptr));
    if (wide == nullptr)
        return 0;
    wide->Set(value, -1);
    WriteTagInfof(flags, sourceType, file, line, "", "uchar16 *: [%s:%s]", T(name), T(wide->GetUTF8()));
    wide->Release();
    return 0;
}

short CLogging::WriteValue(long flags, long sourceType, const char* file, long line, const char* name,
                           CFStringRef value)
{
    CString text;
    if (value != nullptr)
        text.SetEncode(value, kZIMUTF_FromCFString | kZIMUTF_ToUTF8, 0);
    WriteTagInfof(flags, sourceType, file, line, "", "CFStringRef: [%s:%s]", T(name),
                  value == nullptr ? "NULL" : T(text.Get()));
    return 0;
}

namespace {

// The line of a window or control reference: "<kind> *: [name:0]" for none, else its address
// and bounds, then tail (",<attributes>" for a window, empty for a control) before the "]".
void WriteReferenceValue(long flags, long sourceType, const char* file, long line, const char* kind,
                         const char* name, const void* value, const Rect& bounds, const char* tail)
{
    if (value == nullptr) {
        CLogging::WriteTagInfof(flags, sourceType, file, line, "", "%s *: [%s:%lx]", kind, T(name), 0UL);
        return;
    }
    CLogging::WriteTagInfof(flags, sourceType, file, line, "", "%s *: [%s:%lx:t=%ld,l=%ld,b=%ld,r=%ld%s]", kind,
                            T(name), reinterpret_cast<unsigned long>(value), static_cast<long>(bounds.top),
                            static_cast<long>(bounds.left), static_cast<long>(bounds.bottom),
                            static_cast<long>(bounds.right), tail);
}

}  // namespace

short CLogging::WriteValue(long flags, long sourceType, const char* file, long line, const char* name,
                           WindowRef value)
{
    Rect bounds = {};
    if (value == nullptr) {
        WriteReferenceValue(flags, sourceType, file, line, "WindowRef", name, nullptr, bounds, "");
        return 0;
    }
    if (!LogActive())
        return 0;
    GetWindowBounds(value, kWindowContentRgn, &bounds);
    WindowAttributes attributes = kWindowNoAttributes;
    GetWindowAttributes(value, &attributes);
    WriteReferenceValue(flags, sourceType, file, line, "WindowRef", name, value, bounds,
                        (attributes & kWindowCompositingAttribute) != 0 ? ",kWindowCompositingAttribute" : ",");

    CString rows;
    if (MacDumpControls(value, rows) != 0)
        return 0;
    rows.SetSeperators(T("\t"), T("\r"));
    long count = rows.CountRows();
    for (long row = 1; row <= count; ++row) {
        CString text;
        if (rows.GetRowAsCString(text, row) && text.Len() > 0)
            WriteTagInfof(flags, sourceType, file, line, "", "ControlRef: [%s]", text.Get());
    }
    return 0;
}

short CLogging::WriteValue(long flags, long sourceType, const char* file, long line, const char* name,
                           ControlRef value)
{
    Rect bounds = {};
    if (value != nullptr)
        GetControlBounds(value, &bounds);
    WriteReferenceValue(flags, sourceType, file, line, "ControlRef", name, value, bounds, "");
    return 0;
}

short CLogging::WriteValue(long flags, long sourceType, const char* file, long line, const char* name,
                           CB_LLArray* value)
{
    return WriteDumped(flags, sourceType, file, line, name, "CB_LLArray", value, -1, 2);
}

short CLogging::WriteValue(long flags, long sourceType, const char* file, long line, const char* name,
                           COS_Handle* value)
{
    long size = value != nullptr && value->Get_OS_Handle() != nullptr ? value->GetSize() : 0;
    return WriteDumped(flags, sourceType, file, line, name, "COS_Handle", value, size, 1);
}

short CLogging::WriteDumped(long flags, long sourceType, const char* file, long line, const char* name,
                            const char* typeName, void* value, long size, long kind)
{
    IOS_LoggingAppender* appender = Appender();
    if (appender == nullptr)
        return 0;
    if (value == nullptr) {
        WriteTagInfof(flags, sourceType, file, line, "", "%s *: [%s:%s]", typeName, T(name), "NULL");
        return 0;
    }
    if (size < 0)
        WriteTagInfof(flags, sourceType, file, line, "", "%s *: [%s:%lx]", typeName, T(name),
                      reinterpret_cast<unsigned long>(value));
    else
        WriteTagInfof(flags, sourceType, file, line, "", "%s *: [%s:%lx:size:%ld]", typeName, T(name),
                      reinterpret_cast<unsigned long>(value), size);
    appender->DumpValue(sourceType, GetProcessName(flags), kind, value);
    return 0;
}

short CLogging::WriteValue(long flags, long sourceType, const char* file, long line, const char* name,
                           CWString* value)
{
    const char* text = "NULL";
    if (value != nullptr)
        text = value->Len() == 0 ? "NULL STR" : T(value->GetUTF8());
    WriteTagInfof(flags, sourceType, file, line, "", "CWString : [%s:%s]", T(name), text);
    return 0;
}

short CLogging::WriteValue(long flags, long sourceType, const char* file, long line, const char* name,
                           CString* value)
{
    WriteTagInfof(flags, sourceType, file, line, "", "CString *: [%s:%s]", T(name),
                  value == nullptr ? "NULL" : T(value->Get()));
    return 0;
}

short CLogging::WriteValue(long flags, long sourceType, const char* file, long line, const char* name,
                           const char* value)
{
    WriteTagInfof(flags, sourceType, file, line, "", "char *: [%s:%s]", T(name), value == nullptr ? "NULL" : value);
    return 0;
}

short CLogging::WriteValue(long flags, long sourceType, const char* file, long line, const char* name, long value)
{
    WriteTagInfof(flags, sourceType, file, line, "", "int32: [%s:%ld]", T(name), value);
    return 0;
}

short CLogging::WriteValueHex(long flags, long sourceType, const char* file, long line, const char* name,
                              long value)
{
    // The value as the 32-bit number it stands for, as the hexadecimal digits of the log show it.
    WriteTagInfof(flags, sourceType, file, line, "", "int32: [%s:%lx]", T(name),
                  static_cast<unsigned long>(static_cast<uint32_t>(value)));
    return 0;
}

short CLogging::WriteValuef(long flags, long sourceType, const char* file, long line, const char* name,
                            CFixedValue* value, long unit)
{
    if (value == nullptr) {
        WriteTagInfof(flags, sourceType, file, line, "", "CFixedValue *: [%s:%s]", T(name), "NULL");
        return 0;
    }
    CString text;
    switch (unit) {
    case kZIMLogUnit_MM: value->GetAsMM(text); break;
    case kZIMLogUnit_Angle: value->GetAsANGLE(text); break;
    case kZIMLogUnit_Percent: value->GetAsPERCENT(text); break;
    case kZIMLogUnit_Number: value->GetAsNUMBER(text); break;
    default: break;
    }
    WriteTagInfof(flags, sourceType, file, line, "", "CFixedValue *: [%s:%s]", T(name), T(text.Get()));
    return 0;
}

short CLogging::MacDumpControls(WindowRef window, CString& out)
{
    if (window == nullptr)
        return 0;
    CFile dump(T(":TEMP:WinControlsDump.txt"));
    FSSpec spec;
    short err = dump.GetFSSpec(spec);
    if (err != 0 && err != fnfErr)
        return err;
    // A dump that failed leaves out as it was rather than showing an older dump's file.
    err = DumpControlHierarchy(window, &spec);
    if (err != 0)
        return err;
    err = dump.Open(kZIMPerm_Read);
    if (err != 0)
        return err;
    CString text;
    err = dump.Read(text, -1);
    dump.Close();
    if (err != 0 && err != eofErr)
        return err;
    text.ReplaceAll(0, T("\r"), T("\\r"), 0);
    text.ReplaceAll(0, T("\t"), T("\\t"), 0);
    text.ReplaceAll(0, T("\n"), T("\r"), 0);
    out.Set(text);
    return 0;
}

// ---------------------------------------------------------------------------------------
// Scope tracer

CLoggingCallMethode::CLoggingCallMethode(long flags, long sourceType, const char* file, long line,
                                         const char* method)
    : mFlags(flags), mSourceType(sourceType), mFile(file), mLine(line), mMethod(method)
{
    ScopeEntry(mFlags, mSourceType, mFile, mLine, mMethod);
}

CLoggingCallMethode::~CLoggingCallMethode()
{
    ScopeExit(mFlags, mSourceType, mFile, mLine, mMethod);
}

// ---------------------------------------------------------------------------------------
// Free functions

short ZIM_WriteTagInfo(long flags, long sourceType, const char* file, long line, const char* method,
                       const char* text)
{
    // The text is data (a path, a statement, a name): it fills a "%s" and is never a format.
    return CLogging::WriteTagInfof(flags, sourceType, file, line, method, "%s", T(text));
}

short LInfo(long sourceType, const char* file, long line, const char* text1, const char* text2)
{
    if (!CLogging::LogActive())
        return 0;
    CLogging::WriteTagInfof(0x8002, sourceType, file, line, "", "%s %s", T(text1), T(text2));
    return 1;
}

short LError(long sourceType, const char* file, long line, const char* text1, const char* text2)
{
    if (!CLogging::LogActive())
        return 0;
    CLogging::WriteTagInfof(0x8008, sourceType, file, line, "", "%s %s", T(text1), T(text2));
    return 1;
}

long CheckCondition(long flags, long sourceType, const char* file, long line, const char* name, long value)
{
    if (value != 0 && CLogging::LogActive())
        CLogging::WriteTagInfof(flags, sourceType, file, line, name, "Check Ok: %ld", value);
    return value;
}

short CheckOk(long flags, long sourceType, const char* file, long line, const char* name, short value)
{
    if (value != 1 && CLogging::LogActive())
        CLogging::WriteTagInfof(flags, sourceType, file, line, name, "Check Ok: %ld", static_cast<long>(value));
    return value;
}

short CheckError(long flags, long sourceType, const char* file, long line, const char* name, long error)
{
    if (error == 0)
        return 0;
    if (CLogging::LogActive())
        CLogging::WriteTagInfof(flags, sourceType, file, line, name, "ErrorCode: %ld", error);
    return 1;
}

short CheckNull(long flags, long sourceType, const char* file, long line, const char* name, const void* pointer)
{
    if (pointer != nullptr)
        return 0;
    if (CLogging::LogActive())
        CLogging::WriteTagInfof(flags, sourceType, file, line, name, "NULL Pointer: %s", T(name));
    return 1;
}

short CheckFile(long sourceType, const char* file, long line, const char* path)
{
    bool active = CLogging::LogActive() != 0;
    if (path == nullptr) {
        if (active)
            CLogging::WriteTagInfof(0x4008, sourceType, file, line, "", "Filename is NULL");
        return 1;
    }
    CString name(T(path));
    ZIM_ExtractFileName(name, nullptr);
    if (name.Len() > kMaxFileNameLength) {
        if (active)
            CLogging::WriteTagInfof(0x4008, sourceType, file, line, "", "Filename Size over limit 32 Characters: %s",
                                    T(path));
        return 1;
    }
    CFile target(T(path));
    bool exists = !target.IsConstructFailed() && target.Exist();
    if (active)
        CLogging::WriteTagInfof(0x4002, sourceType, file, line, "", "File %s: %s", exists ? "exist" : "not exist",
                                T(path));
    if (!exists)
        return 1;
    bool readOnly = target.IsFileReadOnly() != 0;
    if (active)
        CLogging::WriteTagInfof(readOnly ? 0x4000 : 0x2, sourceType, file, line, "", "File %s: %s",
                                readOnly ? "is readonly" : "is writeable", T(path));
    return 0;
}
