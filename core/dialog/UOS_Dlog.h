// UOS_Dlog.h — COS_Dlog, the base of every window of the system: it joins its description,
// its platform object and its items, and drives them through dispatch operations that keep
// the handler depth, the busy counter and a deferred close around overridable hooks (OW).
// Construction, items, description access and platform forwarders in UOS_Dlog.cpp; the
// dispatch operations and the close in UOS_DlogDispatch.cpp.
#pragma once

#include "IOS_Dlog.h"
#include "foundation/UB_Array.h"
#include "foundation/UB_LLItem.h"
#include "foundation/UB_LLMgr.h"
#include "foundation/UString.h"

class CB_LLArray;
class COS_DlogItem_Uni;
class COS_DlogResource;
class COS_Dlog_Uni;
class COS_DlogItem_Uni_TreeList;
class CWString;
class CZIMdb;
class PLItem;
struct OpaqueWindowPtr;
struct OpaqueMenuRef;
struct __EventLoopTimer;
struct Rect;
enum TLItemState : long;
struct TLCellContentInfo;

// Open flags.
enum : long {
    kDlogOpen_FromResource = 0x2,
    kDlogOpen_FromFile = 0x8,
    kDlogOpen_FromObjTab = 0x10,
    kDlogOpen_FromObjSet = 0x20,
    kDlogOpen_Modal = 0x40,
    kDlogOpen_FromObj = 0x80,
    kDlogOpen_TabPage = 0x100,
    kDlogOpen_Template31510 = 0x200,
    kDlogOpen_HostPalette = 0x400,
    kDlogOpen_ModuleFile = 0x800,
    kDlogOpen_HostWindow = 0x1000,
    kDlogOpen_Unicode = 0x2000,
    kDlogOpen_SmallFont = 0x4000,
};

// Handler kinds while a dispatch operation runs.
enum : long {
    kDlogHandler_None = 0,
    kDlogHandler_UserAction = 1,
    kDlogHandler_Keyboard = 2,
    kDlogHandler_Timer = 3,
    kDlogHandler_Message = 4,
};

// The one-shot redraw tick's timer id.
enum : long { kDlogRedrawTimerID = -1000000 };

class COS_Dlog : public CB_LLItem, public CB_LLMgr, public IOS_Dlog {
public:
    // Links itself at the end of the dialog manager's list, makes its platform object and,
    // unless the flags hold 0x100 or 0x800, asks the application to refresh its menus.
    // Takes ownership of params.
    COS_Dlog(long resID, long openFlags, CB_Array<long>* params, COS_Dlog* parent);
    ~COS_Dlog() override;

    // --- Virtual operations, in slot order from slot 2.
    long GetResID() override;
    long GetDialogType() override;
    short IsDialogResizeable() override;
    long GetOpenFlags() override;
    char* GetDialogResTitle() override;
    virtual short UpdateDialogResource(COS_DlogResource& description);
    virtual void WAPMsgHandlerOW(long msg, long value, CB_Array<long>* params) {}
    virtual void WAPInitOW() {}
    virtual void WAPDeInitOW() {}
    virtual void WAPLoadItemDataOW() {}
    virtual void WAPFirstVisibleOW() {}
    virtual void WAPUserActionOW(long item, short action) {}
    virtual long WAPKeyboardActionOW(long a, long b, long c) { return 0; }
    virtual void WAPMouseMoveOW(long a, long b, long c) {}
    virtual void WAPLBtnDblOW(long a, long b, long c) {}
    virtual void WAPLBtnUpOW(long a, long b, long c) {}
    virtual void WAPLBtnDownOW(long a, long b, long c) {}
    virtual void WAPDlogReSizeOW(long dx, long dy, long width, long height);
    virtual void WAPDlogItemReSizeOW(long item) {}
    short WAPItemState() override;
    virtual void WAPItemStateOW() {}
    short WAPItemStateEx(long kind, long value, void* data) override;
    virtual void WAPItemStateExOW(long kind, long value, void* data) {}
    virtual short WAPQueryCloseOW() { return 1; }
    virtual void WAPCloseOW(long how) {}
    virtual void WAPTimerOW(long id) {}
    virtual void WAPFocusOW(long item) {}
    virtual void WAPListDrawRowOW(long item, long row, CB_LLArray* data) {}
    virtual short WAPListBeforePasteOW(long item, CB_LLArray* data) { return 0; }
    virtual void WAPDragFile(long item, CString& path) { WAPDragFileOW(item, path); }
    virtual void WAPDragFile(long item, CWString& path) { WAPDragFileOW(item, path); }
    virtual void WAPDragFileOW(long item, CString& path) {}
    virtual void WAPDragFileOW(long item, CWString& path) {}
    virtual void WAPUserMenuAction(long item, long choice) { WAPUserMenuActionOW(item, choice); }
    virtual void WAPUserMenuActionOW(long item, long choice) {}
    virtual short WAPCreateUserMenu(OpaqueMenuRef* menu, long item) { return WAPCreateUserMenuOW(menu, item); }
    virtual short WAPCreateUserMenuOW(OpaqueMenuRef* menu, long item) { return 0; }
    virtual short IsMainDlog() { return 0; }
    virtual void FillTreeListRow(long item, long column, PLItem* row) {}
    virtual void FillTreeListPopup(long item, long column, PLItem* row, long popup) {}
    virtual short ValidateInplaceEdit(long item, long column, PLItem* row, long a, CWString& text) { return 1; }
    virtual short ValidateInplacePopup(long item, long column, PLItem* row, long a, long& value) { return 1; }
    virtual long WAPTreeListEventOW(long event, COS_DlogItem_Uni_TreeList* source, COS_DlogItem_Uni_TreeList* target,
                                    PLItem* row, PLItem* other, CString* text, long* value, void* data)
    {
        return 0;
    }
    virtual long WAPTreeListActionOW(long item, PLItem* row, long column, short action, long value) { return -1; }
    virtual short TreeListBuildFilter(long item, long column, CB_LLItem* row, short& show, TLItemState& state)
    {
        return 0;
    }
    virtual short TreeListBuildFilterDB(long item, CZIMdb* db, PLItem* row, long column, short& show,
                                        TLItemState& state)
    {
        return 0;
    }
    virtual short TreeListGetCellContentState(long item, PLItem* row, long column, TLCellContentInfo* info)
    {
        return 0;
    }
    virtual void WAPResizeGetMaxMinValue(long& a, long& b, long& c, long& d) {}
    virtual short TreeListSortItem(long item, PLItem* a, PLItem* b, long column) { return 0; }
    short DlogDetach(void* host) override;
    short DlogResize(long dy, long dx, void* host) override;
    short DlogRedraw(void* host) override;
    short GetDlogResizeMinMax(long* minWidth, long* minHeight, long* maxWidth, long* maxHeight) override;
    long WAPSendInfoHelper(long a, long b, long c, long d) override { return 0; }

    // --- Platform operations (the platform object's OW operations; 29015 without one).
    short OS_OpenDlog(long resID, long flags, COS_DlogItem_Uni* tab);
    short OS_CloseDlog();
    short OS_CloseOK();
    short OS_CloseCancel();
    short OS_CloseQuery();
    short OS_ShowDlog();
    short OS_SelectDlog();
    short OS_HideDlog();
    short OS_RedrawDlog();
    short OS_SetLocation(long top, long left);
    long OS_GetLocationTop();
    long OS_GetLocationLeft();
    short OS_SizeDlog(long height, long width);
    long OS_GetWidth();
    long OS_GetHeight();
    long OS_GetResourceWidth();
    long OS_GetResourceHeight();
    __EventLoopTimer* OS_StartTimer(unsigned long ms, long id);
    // The caller's handle keeps its value; it names no timer any more.
    short OS_StopTimer(__EventLoopTimer*& handle);
    short OS_SetTitle(char* title);
    short OS_SetTitle(CString& title);
    short OS_SetTitleW(CWString& title);
    short OS_GetTitle(CString& title);
    short OS_GetTitleW(CWString& title);
    long OS_GetFocusItem();
    short OS_SetFocusItem(long item);
    long OS_GetLastFocusItem();
    short OS_RunModalLoop();
    COS_DlogItem_Uni* OS_CreateControl(COS_Dlog* dialog, long type, long item, long top, long left, long bottom,
                                       long right, char* title, long anchoring);
    short OS_DestroyControl(COS_DlogItem_Uni* item);
    short CreateSelControl(COS_Dlog* dialog, COS_DlogItem_Uni* item, long flags);
    short CreateSelControl(COS_Dlog* dialog, Rect& frame, long flags);
    // The address of the platform object's window reference; null without a platform object.
    OpaqueWindowPtr** Get_OS_ID();

    // --- Items.
    short AddDlogItem(COS_DlogItem_Uni* item);
    COS_DlogItem_Uni* GetDlogItem(long item);
    COS_DlogItem_Uni* GetItemAsCheck(long item) { return GetItemOfType(item, 3); }
    COS_DlogItem_Uni* GetItemAsEdit(long item) { return GetItemOfType(item, 4); }
    COS_DlogItem_Uni* GetItemAsList(long item) { return GetItemOfType(item, 6); }
    COS_DlogItem_Uni* GetItemAsPicture(long item) { return GetItemOfType(item, 7); }
    COS_DlogItem_Uni* GetItemAsPopup(long item) { return GetItemOfType(item, 8); }
    COS_DlogItem_Uni* GetItemAsTab(long item) { return GetItemOfType(item, 10); }
    COS_DlogItem_Uni* GetItemAsTreeList(long item) { return GetItemOfType(item, 15); }
    COS_DlogItem_Uni* GetItemAsVideo(long item) { return GetItemOfType(item, 17); }
    COS_DlogItem_Uni* GetItemAsSplitter(long item) { return GetItemOfType(item, 18); }
    long GetItemTabPos(long item);  // 1-based; -1 when absent
    short IsDirty();
    void ClearDirty();
    short IsSmallFont();

    // --- Description access: 0 or the error (29002 when memory runs out), logged.
    short GetZIMResourceFromResource(long id);
    short GetZIMResourceFromFile(long id);
    short GetJUXResourceFromFile(long id);
    short GetZIMResourceFromObj(CB_LLArray* array);

    // --- Dispatch operations.
    short WAPInit();
    short WAPLoadItemData();
    short WAPDeInit();
    short WAPFocus(long item);
    short WAPUserAction(long item, short action);
    long WAPKeyboardAction(long a, long b, long c);
    short WAPTimer(long id);
    short WAPMsgHandler(long msg, long value, CB_Array<long>* params);

    // --- State.
    COS_DlogResource* GetDlogResource() { return mDlogResource; }
    COS_Dlog_Uni* GetOS_Dlog() { return mOS_Dlog; }
    CB_Array<long>* GetParams() { return mParams; }
    // The open parameter at index (from 0), or 0 when the open passed fewer.
    long GetParam(long index);
    long CountParams();
    COS_Dlog* GetParent() { return mParent; }
    short IsChanged() const { return mChanged; }
    void SetChanged() { mChanged = 1; }
    long GetFrontStamp() const { return mFrontStamp; }
    void SetFrontStamp(long stamp) { mFrontStamp = stamp; }
    short GetItemsReady() const { return mItemsReady; }
    long GetBusy() const { return mBusy; }
    long GetHandlerKind() const { return mHandlerKind; }
    long GetHandlerDepth() const { return mHandlerDepth; }
    short IsClosePending() const { return mClosePending; }
    short IsDestroying() const { return mDestroying; }
    long GetItemStateMask() const { return mItemStateMask; }
    void SetItemStateMask(long mask) { mItemStateMask = mask; }
    long GetResizeCount() const { return mResizeCount; }
    // A number no other dialog of the process ever had: lets a holder of a dialog pointer
    // tell that dialog from a later one made at the same address.
    unsigned long GetSerial() const { return mSerial; }

protected:
    friend class COS_Dlog_Uni;

    COS_DlogItem_Uni* GetItemOfType(long item, long type);
    // A new empty description as mDlogResource; null (logged) when memory runs out.
    COS_DlogResource* NewDescription();
    // Handler bookkeeping: Enter before the work, Leave after it (with the deferred close).
    long EnterHandler(long kind);
    void LeaveHandler(long savedKind, bool closeIfPending);

    long mResizeCount = 0;
    COS_DlogResource* mDlogResource = nullptr;  // owned
    COS_Dlog_Uni* mOS_Dlog = nullptr;           // owned
    CB_Array<long>* mParams = nullptr;          // owned
    long mOpenFlags = 0;
    COS_Dlog* mParent = nullptr;
    short mChanged = 0;
    long mResID = 0;
    long mFrontStamp = 0;
    short mItemsReady = 0;
    long mBusy = 0;
    CString mTitle;
    long mHandlerKind = 0;
    short mClosePending = 0;
    long mHandlerDepth = 0;
    short mDestroying = 0;
    long mItemStateMask = 0;
    unsigned long mSerial = 0;
};
