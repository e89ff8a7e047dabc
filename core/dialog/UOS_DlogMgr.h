// UOS_DlogMgr.h — COS_DlogMgr, the list of open dialogs of the process and the one way to open
// a dialog by id: it makes the dialog (the application first, then the framework's own),
// collects its parameters, opens it, sends messages, finds dialogs, tracks the front one and
// closes dialogs in groups.
#pragma once
#include <cstdarg>
#include <new>

#include "foundation/UB_Array.h"
#include "foundation/UB_LLMgr.h"

class COS_Dlog;
class COS_Dlog_Uni;
class COS_DlogItem_Uni;
class COS_ZIMMain;
class IOS_Dlog;
struct OpaqueWindowPtr;

// At most this many open or message parameters are taken from a call.
enum : long { kDlogMaxParams = 30 };

// The maker of one of the framework's own dialogs.
typedef COS_Dlog* (*ZIM_DlogMaker)(long id, long flags, CB_Array<long>* params, COS_Dlog* parent);
// The maker of a dialog class whose constructor takes the maker's arguments: the new dialog,
// or null when memory runs out.
template <class Dialog>
COS_Dlog* ZIM_MakeDlog(long id, long flags, CB_Array<long>* params, COS_Dlog* parent)
{
    return new (std::nothrow) Dialog(id, flags, params, parent);
}
struct ZIM_FrameworkDlog {
    long id;
    ZIM_DlogMaker make;
};

class COS_DlogMgr : public CB_LLMgr {
public:
    COS_DlogMgr() = default;
    // Closes every dialog still open (OS_CloseDlog, in list order), then deletes those that
    // are still linked.
    ~COS_DlogMgr() override;

    // --- Opening. The variable arguments are longs up to a 0 (at most 30 are taken). The
    // dialog, or null when it could not be made or opened (the code is then in the error
    // register). A modal open returns after the window closed: the dialog when it still
    // exists, else null with the register untouched.
    COS_Dlog* OpenDlogf(long flags, long id, ...);
    COS_Dlog* OpenDlogChildf(COS_Dlog* parent, long flags, long id, ...);
    // A tab page: the parent is the tab control's dialog, the tab control goes to the open.
    COS_Dlog* AddTabDlogf(COS_DlogItem_Uni* tab, long flags, long id, ...);
    COS_Dlog* VOpenDlogf(COS_Dlog* parent, long flags, long id, va_list args, COS_DlogItem_Uni* tab);
    // The same with the parameters already collected; takes ownership of params.
    COS_Dlog* OpenDlogWithParams(COS_Dlog* parent, long flags, long id, CB_Array<long>* params,
                                 COS_DlogItem_Uni* tab);
    // Makes, without opening, the dialog for id: the application's AppNewDlog first, then the
    // framework's table; null for an id nobody knows.
    COS_Dlog* NewDlog(COS_Dlog* parent, long flags, long id, CB_Array<long>* params);
    // The message box (dialog 30006), modal: the pressed button.
    long ZIMX_StrMessage(long flags, char* text, char* title);

    // --- Messages: longs up to a 0 follow value.
    short SendMsgf(COS_Dlog* dialog, long msg, long value, ...);
    short VSendMsgf(COS_Dlog* dialog, long msg, long value, va_list args);
    // To every dialog open when the call starts, in list order; a dialog that an earlier
    // recipient closed and deleted is skipped. The last result.
    short SendMsgToAll(long msg, long value, ...);

    // --- Finding, in list order.
    COS_Dlog* FindDlog(OpaqueWindowPtr* window);
    COS_Dlog* FindDlogBackwards(OpaqueWindowPtr* window);
    COS_Dlog* FindDlogByResID(long id);
    COS_Dlog* FindCOS_Dlog_Uni(COS_Dlog_Uni* platform);
    COS_Dlog* FindBaseDialog(void* windowObject);
    short ExistDlog(COS_Dlog* dialog);
    // The dialog at that address when it is still the one with that serial number.
    COS_Dlog* FindLiveDlog(COS_Dlog* dialog, unsigned long serial);

    // A tab page whose owner still exists: its tab item ends it, never the group closes.
    static bool IsOwnedTabPage(COS_Dlog* dialog);

    // --- Front dialog.
    void SetFrontDialog(COS_Dlog* dialog);
    COS_Dlog* GetFrontDialog();

    // --- Closing: 0, 29014 when a dialog refused, or the platform's code.
    short HandleCloseDlog(COS_Dlog* dialog, long how);
    short CloseAllMainDlogs(long how);
    short CloseDependentDlogs(COS_Dlog* parent, long how);

    long GetFrontCounter() const { return mFrontCounter; }

protected:
    // Up to 30 longs of args up to a 0; null when the array cannot be made.
    CB_Array<long>* CollectParams(va_list args, long line);
    // The group close: every dialog for which matches answers true, rescanning from the head
    // after each close; a dialog whose close was deferred is not picked again.
    short CloseMatching(bool (*matches)(COS_Dlog* dialog, COS_Dlog* parent), COS_Dlog* parent, long how);

    long mFrontCounter = 0;
};

// The process's dialog manager, made on first use; null only when memory runs out.
COS_DlogMgr* ZIM_GetDlogMgr();
// Ends the manager (closing every dialog); the next ZIM_GetDlogMgr makes a new one.
void ZIM_DisposeDlogMgr();

// The application object's ways into the manager (ZIM_AppHooks openDialog and
// closeAllDialogs): open a dialog with parameters ended by a 0, close every dialog.
IOS_Dlog* ZIM_DlogMgrOpenDialog(COS_ZIMMain* app, long flags, long id, const long* params);
void ZIM_DlogMgrCloseAllDialogs(COS_ZIMMain* app);

// The framework's own dialogs by id; the table ends with an entry whose id is 0.
extern const ZIM_FrameworkDlog kZIM_FrameworkDialogs[];
// Dialogs of the libraries built on the framework (the database logins), asked after the
// framework's own table: a table ending like it, which must outlive its use. Adding a table
// twice keeps one entry; at most kDlogMaxAddedTables are kept (false when full). Removing
// an unknown table does nothing.
enum : long { kDlogMaxAddedTables = 4 };
bool ZIM_AddFrameworkDialogs(const ZIM_FrameworkDlog* table);
void ZIM_RemoveFrameworkDialogs(const ZIM_FrameworkDlog* table);
