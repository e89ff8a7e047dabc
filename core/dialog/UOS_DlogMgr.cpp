// UOS_DlogMgr.cpp — COS_DlogMgr: opening dialogs by id with their parameters, messages,
// finding dialogs, the front dialog and the group closes; the process's manager.
#include "dialog/UOS_DlogMgr.h"

#include <cstdio>
#include <new>

#include "dialog/UOS_Dlog.h"
#include "dialog/UOS_DlogItem_Uni.h"
#include "dialog/UOS_Dlog_Uni.h"
#include "foundation/UZIM_DebugLog.h"
#include "foundation/ZIM_globale.h"
#include "platform/UOS_ZIMMain.h"

namespace {
const char kSourceFile[] = "zim3/Zim/XDialog/UOS_DlogMgr";
COS_DlogMgr* gDlogMgr = nullptr;
const ZIM_FrameworkDlog* gAddedTables[kDlogMaxAddedTables] = {};

// The cast is unchecked and relies on the manager's list holding nothing but dialogs.
COS_Dlog* DlogOf(CB_LLItem* item)
{
    return static_cast<COS_Dlog*>(item);
}

// Passes the code on so that it can wrap a return value; 0 is not traced.
short Logged(short err, long line)
{
    return err != 0 ? ZIM_TraceFail(err, kSourceFile, line) : err;
}
}  // namespace

// Only the pointer is stored, so the table must stay valid until it is removed, and it must end
// with an entry whose id is 0, where NewDlog stops. Adding a table twice succeeds without using a
// second slot; a null table or full slots give false.
bool ZIM_AddFrameworkDialogs(const ZIM_FrameworkDlog* table)
{
    if (table == nullptr)
        return false;
    // All slots are checked before a free one is taken, because removals leave gaps. With slot 0
    // freed and the table in slot 1, a single pass would enter it a second time in slot 0.
    for (const ZIM_FrameworkDlog* added : gAddedTables)
        if (added == table)
            return true;
    for (const ZIM_FrameworkDlog*& slot : gAddedTables)
        if (slot == nullptr) {
            slot = table;
            return true;
        }
    return false;
}

void ZIM_RemoveFrameworkDialogs(const ZIM_FrameworkDlog* table)
{
    for (const ZIM_FrameworkDlog*& slot : gAddedTables)
        if (slot == table)
            slot = nullptr;
}

// Makes the manager on first use. The result is null when memory runs out, so callers have to
// check it.
COS_DlogMgr* ZIM_GetDlogMgr()
{
    if (gDlogMgr == nullptr)
        gDlogMgr = new (std::nothrow) COS_DlogMgr();
    return gDlogMgr;
}

// Does nothing without a manager. Afterwards the next ZIM_GetDlogMgr call makes a new one.
void ZIM_DisposeDlogMgr()
{
    COS_DlogMgr* manager = gDlogMgr;
    if (manager == nullptr)
        return;
    delete manager;
    // Dialogs closed by the manager's end may not make a new manager meanwhile.
    if (gDlogMgr == manager)
        gDlogMgr = nullptr;
}

// The values in params end at the first 0, so 0 itself cannot be handed over; a null params opens
// the dialog without any. The list made here passes to OpenDlogWithParams, which settles who frees
// it.
IOS_Dlog* ZIM_DlogMgrOpenDialog(COS_ZIMMain*, long flags, long id, const long* params)
{
    COS_DlogMgr* manager = ZIM_GetDlogMgr();
    auto* list = new (std::nothrow) CB_Array<long>(10);
    if (manager == nullptr || list == nullptr) {
        delete list;
        return nullptr;
    }
    for (long i = 0; params != nullptr && params[i] != 0 && i < kDlogMaxParams; ++i)
        list->Add(params[i]);
    return manager->OpenDlogWithParams(nullptr, flags, id, list, nullptr);
}

// The closing is done by the manager's destructor; opening a dialog later starts a new manager.
void ZIM_DlogMgrCloseAllDialogs(COS_ZIMMain*)
{
    ZIM_DisposeDlogMgr();
}

bool COS_DlogMgr::IsOwnedTabPage(COS_Dlog* dialog)
{
    return (dialog->GetOpenFlags() & kDlogOpen_TabPage) != 0 && dialog->GetParent() != nullptr;
}

COS_DlogMgr::~COS_DlogMgr()
{
    // A tab page belongs to its tab item, which ends it with its owner; closing it here too
    // would end it twice (and close the owner's window from the page).
    SetupNextItem();
    while (CB_LLItem* item = NextItem())
        if (!IsOwnedTabPage(DlogOf(item)))
            DlogOf(item)->OS_CloseDlog();
    // Owners come before their pages in the list, so a page is gone before its turn here.
    DeleteLinkedList(-1);
}

// ---------------------------------------------------------------------------------------
// Opening

CB_Array<long>* COS_DlogMgr::CollectParams(va_list args, long line)
{
    auto* params = new (std::nothrow) CB_Array<long>(10);
    if (params == nullptr)
        return nullptr;
    long count = 0;
    // Arguments are read as long up to the first 0, so callers must pass longs and end with 0L.
    // The values 5, 0, 7 yield a list with only 5. The limit stops the reading when no 0 turns up.
    for (; count < kDlogMaxParams; ++count) {
        long value = va_arg(args, long);
        if (value == 0)
            break;
        params->Add(value);
    }
    if (count == kDlogMaxParams)
        DEBUGSTR(kSourceFile, line, "PARAMETER COUNT OUT IF RANGE");
    return params;
}

COS_Dlog* COS_DlogMgr::OpenDlogf(long flags, long id, ...)
{
    va_list args;
    va_start(args, id);
    COS_Dlog* dialog = VOpenDlogf(nullptr, flags, id, args, nullptr);
    va_end(args);
    return dialog;
}

COS_Dlog* COS_DlogMgr::OpenDlogChildf(COS_Dlog* parent, long flags, long id, ...)
{
    va_list args;
    va_start(args, id);
    COS_Dlog* dialog = VOpenDlogf(parent, flags, id, args, nullptr);
    va_end(args);
    return dialog;
}

// The page's parent is the dialog that holds the tab item; without a tab item the dialog opens
// with no parent.
COS_Dlog* COS_DlogMgr::AddTabDlogf(COS_DlogItem_Uni* tab, long flags, long id, ...)
{
    va_list args;
    va_start(args, id);
    COS_Dlog* dialog = VOpenDlogf(tab != nullptr ? tab->GetDlog() : nullptr, flags, id, args, tab);
    va_end(args);
    return dialog;
}

COS_Dlog* COS_DlogMgr::VOpenDlogf(COS_Dlog* parent, long flags, long id, va_list args, COS_DlogItem_Uni* tab)
{
    CB_Array<long>* params = CollectParams(args, 205);
    if (params == nullptr)
        return nullptr;
    return OpenDlogWithParams(parent, flags, id, params, tab);
}

// Takes over params: they are freed here when no dialog could be made, and otherwise left to the
// dialog that received them. Null comes back after a failure, but also after a successful open
// whose dialog has already gone.
COS_Dlog* COS_DlogMgr::OpenDlogWithParams(COS_Dlog* parent, long flags, long id, CB_Array<long>* params,
                                          COS_DlogItem_Uni* tab)
{
    COS_Dlog* dialog = NewDlog(parent, flags, id, params);
    if (dialog == nullptr) {
        params->Free();
        delete params;
        return nullptr;
    }
    // Read before opening, because afterwards the dialog may no longer exist to be asked.
    const unsigned long serial = dialog->GetSerial();
    short err = dialog->OS_OpenDlog(id, flags, tab);
    if (err == 0) {
        // A modal open returns after the window closed; the dialog may be gone by then, and
        // a pointer to it must not leave here.
        return FindLiveDlog(dialog, serial);
    }
    // The trace line (while the debug log is open) and the code into the error register.
    ZIM_TraceErr(err, kSourceFile, 215);
    // A dialog that failed to open may already have been deleted, so it is deleted here only while
    // the list still has it.
    if (FindLiveDlog(dialog, serial) != nullptr)
        delete dialog;
    return nullptr;
}

// The application is asked first and can therefore replace a framework dialog of the same id. The
// built-in table comes next, then the added tables in slot order. The first entry with the id and
// a make function decides, even if that function returns null.
COS_Dlog* COS_DlogMgr::NewDlog(COS_Dlog* parent, long flags, long id, CB_Array<long>* params)
{
    if (gOS_ZIMMainPtr != nullptr) {
        COS_Dlog* dialog = gOS_ZIMMainPtr->AppNewDlog(parent, flags, id, params);
        if (dialog != nullptr)
            return dialog;
    }
    for (const ZIM_FrameworkDlog* entry = kZIM_FrameworkDialogs; entry->id != 0; ++entry)
        if (entry->id == id && entry->make != nullptr)
            return entry->make(id, flags, params, parent);
    for (const ZIM_FrameworkDlog* table : gAddedTables) {
        if (table == nullptr)
            continue;
        for (const ZIM_FrameworkDlog* entry = table; entry->id != 0; ++entry)
            if (entry->id == id && entry->make != nullptr)
                return entry->make(id, flags, params, parent);
    }
    if (ZIM_IsDebugLogOpen()) {
        char text[64];
        snprintf(text, sizeof text, "\"Dlog %ld nicht vorhanden.\"", id);
        ZIM_TraceInfo(text, kSourceFile, 183);
    }
    return nullptr;
}

long COS_DlogMgr::ZIMX_StrMessage(long flags, char* text, char* title)
{
    long result = 0;
    // The addresses of the local flags and result travel as longs, so they are valid only until
    // this method returns. The result stays 0 if nothing writes to it, for instance when the
    // dialog cannot be opened.
    OpenDlogf(0x42, 30006, reinterpret_cast<long>(&flags), reinterpret_cast<long>(title),
              reinterpret_cast<long>(text), reinterpret_cast<long>(&result), 0L);
    return result;
}

// ---------------------------------------------------------------------------------------
// Messages

short COS_DlogMgr::SendMsgf(COS_Dlog* dialog, long msg, long value, ...)
{
    va_list args;
    va_start(args, value);
    short err = VSendMsgf(dialog, msg, value, args);
    va_end(args);
    return Logged(err, __LINE__);
}

// A null dialog means the front dialog. A return of 0 says that the message was delivered, not
// what the handler made of it.
short COS_DlogMgr::VSendMsgf(COS_Dlog* dialog, long msg, long value, va_list args)
{
    if (dialog == nullptr)
        dialog = GetFrontDialog();
    if (dialog == nullptr)
        return Logged(kZIMErr_Missing, __LINE__);
    CB_Array<long>* params = CollectParams(args, 290);
    if (params == nullptr)
        return Logged(kZIMErr_Missing, __LINE__);
    // The parameters are freed as soon as the handler returns, so a handler must not keep the
    // array. This differs from opening, where the dialog is left with them.
    dialog->WAPMsgHandler(msg, value, params);
    params->Free();
    delete params;
    return 0;
}

// The return value is the code of the last recipient reached, or 0 if there was none; a failure at
// an earlier one shows only in the trace.
short COS_DlogMgr::SendMsgToAll(long msg, long value, ...)
{
    // The recipients are fixed first, each with its serial number: a dialog opened during
    // the broadcast gets nothing, and one deleted by an earlier recipient is skipped even
    // when a new dialog took its address.
    struct Recipient {
        COS_Dlog* dialog;
        unsigned long serial;
    };
    CB_Array<Recipient> recipients(10);
    for (CB_LLItem* it = mFirst; it != nullptr; it = it->GetNext())
        recipients.Add(Recipient{DlogOf(it), DlogOf(it)->GetSerial()});
    short result = 0;
    for (long i = 0; i < recipients.CountItems(); ++i) {
        Recipient r = recipients.Get(i);
        COS_Dlog* dialog = FindLiveDlog(r.dialog, r.serial);
        if (dialog == nullptr)
            continue;
        // VSendMsgf uses up the argument list, so it is started afresh for each recipient.
        va_list args;
        va_start(args, value);
        result = VSendMsgf(dialog, msg, value, args);
        va_end(args);
        Logged(result, __LINE__);
    }
    recipients.Free();
    return result;
}

// ---------------------------------------------------------------------------------------
// Finding

namespace {
// The first dialog from first on (walking forward or backward) that matches.
template <class Match>
COS_Dlog* FindFirst(CB_LLItem* first, bool forward, Match matches)
{
    for (CB_LLItem* it = first; it != nullptr; it = forward ? it->GetNext() : it->GetPrevious())
        if (matches(DlogOf(it)))
            return DlogOf(it);
    return nullptr;
}

// A dialog without a platform part matches no window, not even null. One whose platform part has
// no window does match null.
bool HasWindow(COS_Dlog* dialog, OpaqueWindowPtr* window)
{
    COS_Dlog_Uni* platform = dialog->GetOS_Dlog();
    return platform != nullptr && platform->GetWindowRef() == window;
}
}  // namespace

// Dialogs can share a window. Searching from the front finds an owner before its tab pages, while
// FindDlogBackwards reaches the last one listed.
COS_Dlog* COS_DlogMgr::FindDlog(OpaqueWindowPtr* window)
{
    return FindFirst(mFirst, true, [window](COS_Dlog* d) { return HasWindow(d, window); });
}

COS_Dlog* COS_DlogMgr::FindDlogBackwards(OpaqueWindowPtr* window)
{
    return FindFirst(mLast, false, [window](COS_Dlog* d) { return HasWindow(d, window); });
}

COS_Dlog* COS_DlogMgr::FindDlogByResID(long id)
{
    return FindFirst(mFirst, true, [id](COS_Dlog* d) { return d->GetResID() == id; });
}

COS_Dlog* COS_DlogMgr::FindCOS_Dlog_Uni(COS_Dlog_Uni* platform)
{
    // Without this check, null would match the first dialog that has no platform part.
    if (platform == nullptr)
        return nullptr;
    return FindFirst(mFirst, true, [platform](COS_Dlog* d) { return d->GetOS_Dlog() == platform; });
}

COS_Dlog* COS_DlogMgr::FindBaseDialog(void* windowObject)
{
    // Null would otherwise match a dialog whose platform part has no window object.
    if (windowObject == nullptr)
        return nullptr;
    return FindFirst(mFirst, true, [windowObject](COS_Dlog* d) {
        return d->GetOS_Dlog() != nullptr && d->GetOS_Dlog()->GetWindowObject() == windowObject;
    });
}

// Compares addresses only, so a new dialog at the address of a deleted one counts as existing.
// FindLiveDlog tells them apart by the serial number.
short COS_DlogMgr::ExistDlog(COS_Dlog* dialog)
{
    return FindFirst(mFirst, true, [dialog](COS_Dlog* d) { return d == dialog; }) != nullptr ? 1 : 0;
}

COS_Dlog* COS_DlogMgr::FindLiveDlog(COS_Dlog* dialog, unsigned long serial)
{
    // Only addresses are compared until a match: a deleted dialog is never read.
    for (CB_LLItem* it = mFirst; it != nullptr; it = it->GetNext())
        if (DlogOf(it) == dialog)
            return dialog->GetSerial() == serial ? dialog : nullptr;
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// Front dialog

void COS_DlogMgr::SetFrontDialog(COS_Dlog* dialog)
{
    // The counter rises with each call, so the dialog brought forward last has the highest stamp,
    // which GetFrontDialog looks for.
    if (dialog != nullptr)
        dialog->SetFrontStamp(++mFrontCounter);
}

COS_Dlog* COS_DlogMgr::GetFrontDialog()
{
    COS_Dlog* front = nullptr;
    // With equal stamps the later dialog in the list wins: stamps 3, 7, 7 select the third.
    for (CB_LLItem* it = mFirst; it != nullptr; it = it->GetNext())
        if (front == nullptr || DlogOf(it)->GetFrontStamp() >= front->GetFrontStamp())
            front = DlogOf(it);
    if (front == nullptr)
        return nullptr;
    COS_Dlog_Uni* platform = front->GetOS_Dlog();
    // Without a window there is no owner to look for (every windowless dialog would match).
    COS_Dlog* owner =
        platform != nullptr && platform->GetWindowRef() != nullptr ? FindDlog(platform->GetWindowRef()) : nullptr;
    // The first dialog listed for the same window is preferred, so a tab page in front yields its
    // owner.
    return owner != nullptr ? owner : front;
}

// ---------------------------------------------------------------------------------------
// Closing

short COS_DlogMgr::HandleCloseDlog(COS_Dlog* dialog, long how)
{
    if (dialog == nullptr)
        return 0;
    // The value 1 lets the dialog decide, and its answer replaces how. An answer of 3 cancels: the
    // method returns kZIMErr_Cancelled and the dialog is neither notified nor closed. Other values
    // go straight to WAPCloseOW.
    if (how == 1)
        how = dialog->WAPQueryCloseOW();
    if (how == 3)
        return Logged(kZIMErr_Cancelled, __LINE__);
    dialog->WAPCloseOW(how);
    return Logged(dialog->OS_CloseDlog(), __LINE__);
}

// Closes the matching dialogs one after another until none is left or one cancels. Other errors
// are traced and do not stop the run. The result is the code of the last dialog asked, or 0 if
// none matched.
short COS_DlogMgr::CloseMatching(bool (*matches)(COS_Dlog*, COS_Dlog*), COS_Dlog* parent, long how)
{
    // Dialogs already asked to close: one whose close waits for its running handler stays
    // in the list and would otherwise be picked again forever.
    CB_Array<unsigned long> asked(10);
    short result = 0;
    for (;;) {
        COS_Dlog* next = nullptr;
        // Each round searches from the start of the list again, because closing one dialog may
        // have removed others, and a saved position could point to a deleted one.
        for (CB_LLItem* it = mFirst; it != nullptr && next == nullptr; it = it->GetNext())
            if (!IsOwnedTabPage(DlogOf(it)) && matches(DlogOf(it), parent) && asked.Find(DlogOf(it)->GetSerial()) < 0)
                next = DlogOf(it);
        if (next == nullptr)
            break;
        // Noted before the close, as the dialog may not exist afterwards.
        asked.Add(next->GetSerial());
        result = HandleCloseDlog(next, how);
        Logged(result, __LINE__);
        if (result == kZIMErr_Cancelled)
            break;
    }
    asked.Free();
    return result;
}

short COS_DlogMgr::CloseAllMainDlogs(long how)
{
    return CloseMatching([](COS_Dlog* dialog, COS_Dlog*) { return dialog->IsMainDlog() == 1; }, nullptr, how);
}

// Reaches direct children only, without descending to theirs. A null parent selects the dialogs
// that have no parent.
short COS_DlogMgr::CloseDependentDlogs(COS_Dlog* parent, long how)
{
    return CloseMatching([](COS_Dlog* dialog, COS_Dlog* p) { return dialog->GetParent() == p; }, parent, how);
}
