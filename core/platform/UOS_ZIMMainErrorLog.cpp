// UOS_ZIMMainErrorLog.cpp — COS_ZIMMain's error log: the errors (kind 100) and warnings
// (kind 101) the user must see, collected as nested arrays {200 file, 201 line, 202 system
// error, 203 framework error, 204 message}, walked by the error-list dialog and given out as
// text for the clipboard, a string and the debugger.
#include <new>

#include "foundation/UB_LLArray.h"
#include "platform/UOS_ZIMMain.h"
#include "foundation/UZIM_DebugLog.h"
#include "platform/ZIM_AppHooks.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "foundation/ZIM_Format.h"
#include "foundation/ZIM_globale.h"

namespace {

// Identifiers of the items inside one entry: VAddError stores under them and NextError,
// AppendErrorEntries and DebugErrorLog look up by them, so a number has to change for writer and
// readers together.
enum : long {
    kEntryFile = 200,
    kEntryLine = 201,
    kEntryOSErr = 202,
    kEntryZIMErr = 203,
    kEntryMessage = 204,
};

// The nested array of an entry of the log, or null for an item that is none.
CB_LLArray* EntryOf(CB_LLItem* item, long& kind)
{
    CX_LLTypeBase* typed = static_cast<CX_LLTypeBase*>(item);
    // The type is tested before the downcast to CX_LLArray; kind stays untouched when null is
    // returned.
    if (typed->GetType() != kZIMTag_Array)
        return nullptr;
    kind = typed->GetID();
    return static_cast<CX_LLArray*>(typed)->GetPayload()->Get();
}

// A kind other than kZIMErrorKind_Error reads as "Warn"; both texts are four characters wide, so
// the columns line up.
const char* KindText(long kind)
{
    return kind == kZIMErrorKind_Error ? "Err " : "Warn";
}

}  // namespace

// Serves two independent targets: the debug log while it is open, and the error log between
// StartErrorLog and StopErrorLog. With neither active it returns before any formatting is done.
void COS_ZIMMain::VAddError(long kind, const char* file, long line, short osErr, short zimErr, const char* format,
                            va_list args)
{
    short logOpen = ZIM_IsDebugLogOpen();
    if (!logOpen && !mErrorRecording)
        return;
    if (file == nullptr)
        file = "";
    CString message;
    va_list copy;
    // Formatting uses up a va_list, so it works on a copy and the caller's args stay unread.
    va_copy(copy, args);
    ZIM_Vsprintf(message, const_cast<char*>(format != nullptr ? format : ""), copy);
    va_end(copy);
    if (logOpen) {
        ZIM_WriteErrorLog("ERRORLOG file:%s line:%ld OSErr:%ld ZIMErr:%ld", file, line, static_cast<long>(osErr),
                          static_cast<long>(zimErr));
        // The finished message goes in as an argument, so a percent sign inside it is not taken
        // for a format.
        ZIM_WriteErrorLog("%s\r", message.Get());
    }
    if (!mErrorRecording)
        return;
    // The container is made with the first entry, which is why the other methods take a null
    // mErrorLog for an empty log. If memory runs out, the entry is dropped silently.
    if (mErrorLog == nullptr) {
        mErrorLog = new (std::nothrow) CB_LLArray();
        if (mErrorLog == nullptr)
            return;
    }
    // The kind is stored as the nested array's identifier, where EntryOf reads it back with GetID.
    CB_LLArray* entry = mErrorLog->InsArray(kind, 0);
    if (entry == nullptr)
        return;
    entry->InsCString(kEntryFile, const_cast<char*>(file));
    entry->AddInt32(kEntryLine, line);
    entry->AddInt32(kEntryOSErr, osErr);
    entry->AddInt32(kEntryZIMErr, zimErr);
    entry->InsCString(kEntryMessage, message.Get());
}

void COS_ZIMMain::AddErrorf(long kind, const char* file, long line, short osErr, short zimErr, const char* format,
                            ...)
{
    va_list args;
    va_start(args, format);
    VAddError(kind, file, line, osErr, zimErr, format, args);
    va_end(args);
}

// Walks with the same cursor as NextError and rewinds it afterwards, so a call from inside a
// NextError loop sends that loop back to the first entry.
long COS_ZIMMain::CountErrors(long kind)
{
    if (mErrorLog == nullptr)
        return 0;
    long count = 0;
    mErrorLog->SetupNextItem();
    while (CB_LLItem* item = mErrorLog->NextItem()) {
        long itemKind = 0;
        if (EntryOf(item, itemKind) != nullptr && itemKind == kind)
            ++count;
    }
    mErrorLog->SetupNextItem();
    return count;
}

short COS_ZIMMain::ShowErrorLog()
{
    // Only kinds 100 and 101 count here. The counting also leaves the cursor at the start for
    // whoever walks the log next.
    if (CountErrors(kZIMErrorKind_Error) + CountErrors(kZIMErrorKind_Warning) == 0)
        return 0;
    const long noParams[] = {0};
    ZIM_GetAppHooks().openDialog(this, 66, 30000, noParams);
    return 1;
}

void COS_ZIMMain::SetupNextError()
{
    if (mErrorLog != nullptr)
        mErrorLog->SetupNextItem();
}

// Call SetupNextError before the first call. Items that are not nested arrays are skipped, a
// missing number reads as 0, and at the end the parameters keep their previous values.
short COS_ZIMMain::NextError(long& kind, CString& file, long& line, long& osErr, long& zimErr, CString& message)
{
    if (mErrorLog == nullptr)
        return 0;
    while (CB_LLItem* item = mErrorLog->NextItem()) {
        long itemKind = 0;
        CB_LLArray* entry = EntryOf(item, itemKind);
        if (entry == nullptr)
            continue;
        kind = itemKind;
        file.Set(entry->GetAsChar(kEntryFile));
        line = entry->GetValue<long>(kEntryLine, 0);
        osErr = entry->GetValue<long>(kEntryOSErr, 0);
        zimErr = entry->GetValue<long>(kEntryZIMErr, 0);
        message.Set(entry->GetAsChar(kEntryMessage));
        return 1;
    }
    return 0;
}

short COS_ZIMMain::ExistErrorInLog()
{
    return mErrorLog != nullptr ? 1 : 0;
}

// Drops whatever was collected before, so a second start during a recording loses the entries so
// far.
void COS_ZIMMain::StartErrorLog()
{
    mErrorRecording = 1;
    ClearErrors();
}

// Keeps the entries, so they can still be shown or exported after recording ends.
void COS_ZIMMain::StopErrorLog()
{
    mErrorRecording = 0;
}

void COS_ZIMMain::ClearErrors()
{
    delete mErrorLog;
    // The reset to null lets VAddError make a new container; pointers obtained earlier from
    // GetErrorLog are invalid from here on.
    mErrorLog = nullptr;
}

void COS_ZIMMain::AppendErrorEntries(CString& out)
{
    if (mErrorLog == nullptr)
        return;
    CString line;
    // Following the links instead of calling NextItem leaves a NextError walk in progress where it
    // is.
    for (CB_LLItem* item = mErrorLog->GetFirst(); item != nullptr; item = item->GetNext()) {
        long kind = 0;
        CB_LLArray* entry = EntryOf(item, kind);
        if (entry == nullptr)
            continue;
        ZIM_Sprintf(line, ZIM_Lit("%s\tSrc:%s\tLine:%ld\tOSErr:%ld\tZIMErr:%ld\tMsg:%s %s"), KindText(kind),
                    entry->GetAsChar(kEntryFile), entry->GetValue<long>(kEntryLine, 0),
                    entry->GetValue<long>(kEntryOSErr, 0), entry->GetValue<long>(kEntryZIMErr, 0),
                    entry->GetAsChar(kEntryMessage), "\r");
        out.Add(line.Get());
    }
}

short COS_ZIMMain::ErrorLogIntoClipboard()
{
    CString text;
    AppendErrorEntries(text);
    text.SetClipboard();
    return 0;
}

// Replaces the contents of out; the heading is written even when the log is empty.
void COS_ZIMMain::ErrorLogIntoString(CString& out)
{
    out.SetNil();
    CString piece;
    // %LF and %TIME are filled in by ZIM_Sprintf without arguments; the standard printf would read
    // %LF as a long double.
    ZIM_Sprintf(piece, ZIM_Lit("%LF%TIME%LF"));
    out.Add(piece.Get());
    ZIM_Sprintf(piece, ZIM_Lit("%LFERRORS"));
    out.Add(piece.Get());
    ZIM_Sprintf(piece, ZIM_Lit("%LF======%LF"));
    out.Add(piece.Get());
    AppendErrorEntries(out);
}

void COS_ZIMMain::DebugErrorLog()
{
    if (mErrorLog == nullptr)
        return;
    for (CB_LLItem* item = mErrorLog->GetFirst(); item != nullptr; item = item->GetNext()) {
        long kind = 0;
        CB_LLArray* entry = EntryOf(item, kind);
        if (entry == nullptr)
            continue;
        DebugCStr("%s Src:%s Line:%ld OSErr:%ld ZIMErr:%ld Msg:%s", KindText(kind), entry->GetAsChar(kEntryFile),
                  entry->GetValue<long>(kEntryLine, 0), entry->GetValue<long>(kEntryOSErr, 0),
                  entry->GetValue<long>(kEntryZIMErr, 0), entry->GetAsChar(kEntryMessage));
    }
}
