// UOS_Dlog_Mac.h — COS_Dlog_Mac, the platform object of a dialog on the toolkit: where the
// window comes from, the item factory, the opening sequence, timers, size, location,
// titles, focus and the dropping of files; and COS_Dlog_Mac_Timer_Item, one running timer.
#pragma once
#include <Carbon/Carbon.h>

#include <list>
#include <memory>

#include "dialog/UOS_Dlog_Uni.h"

class BaseDialog;
class IOS_Application;
class COS_Dlog;
class COS_DlogItem_Uni;
class CString;
class CWString;

// Timer id of the one-shot redraw tick right after the opening.
enum : long { kRedrawTimerID = -1000000 };

class COS_Dlog_Mac_Timer_Item {
public:
    // Installs a repeating timer on the main loop: first tick at once, then every ms.
    COS_Dlog_Mac_Timer_Item(COS_Dlog* dialog, unsigned long ms, long id, EventLoopTimerUPP proc);
    ~COS_Dlog_Mac_Timer_Item();   // removes the timer
    COS_Dlog_Mac_Timer_Item(const COS_Dlog_Mac_Timer_Item&) = delete;
    COS_Dlog_Mac_Timer_Item& operator=(const COS_Dlog_Mac_Timer_Item&) = delete;

    COS_Dlog* GetDialog() { return mDialog; }
    long GetID() const { return mID; }
    EventLoopTimerRef GetTimer() { return mTimer; }

private:
    COS_Dlog* mDialog;
    long mID;
    EventLoopTimerRef mTimer = nullptr;
};

class COS_Dlog_Mac : public COS_Dlog_Uni {
public:
    COS_Dlog_Mac(long resID, COS_Dlog* owner);
    ~COS_Dlog_Mac() override;

    short OS_OpenDlogOW(long resID, long flags, COS_DlogItem_Uni* tab) override;
    short OS_CloseDlogOW() override;
    short OS_ShowDlogOW() override;
    short OS_SelectDlogOW() override;
    short OS_HideDlogOW() override;
    short OS_RedrawDlogOW() override;
    long OS_GetLocationTopOW() override;
    long OS_GetLocationLeftOW() override;
    short OS_SetLocationOW(long top, long left) override;
    long OS_GetWidthOW() override;
    long OS_GetHeightOW() override;
    short OS_SizeDlogOW(long height, long width) override;
    long OS_GetResourceWidthOW() override { return OS_GetWidthOW(); }
    long OS_GetResourceHeightOW() override { return OS_GetHeightOW(); }
    __EventLoopTimer* OS_StartTimerOW(unsigned long ms, long id) override;
    short OS_StopTimerOW(__EventLoopTimer* handle) override;
    short OS_SetTitleOW(char* title) override;
    using COS_Dlog_Uni::OS_SetTitleOW;
    short OS_SetTitleWOW(CWString& title) override;
    short OS_GetTitleOW(CString& title) override;
    short OS_GetTitleWOW(CWString& title) override;
    short OS_SetFocusItemOW(long itemNo) override;
    short OS_CloseOW() override;
    short OS_CreateSelControlOW(COS_Dlog* dialog, COS_DlogItem_Uni* master, long itemNo) override;
    short OS_CreateSelControlOW(COS_Dlog* dialog, Rect& frame, long itemNo) override;
    // The item of the type code with its control in the dialog's window, or null. The frame
    // is (top, left, bottom, right) in window coordinates.
    COS_DlogItem_Uni* OS_CreateControlOW(COS_Dlog* dialog, long type, long itemNo, long top, long left, long bottom,
                                         long right, char* title, long options, long style) override;
    short OS_DestroyControlOW(COS_DlogItem_Uni* item) override;
    short DlogDetach(void* host) override;
    short OS_SetWindowPlacementOW(long how) override;
    using COS_Dlog_Uni::OS_CloseOKOW;
    // The platform's own operation after the inherited ones: closes as OS_CloseOW does; 1.
    virtual short OS_CloseOKOW(long how);

    // Creates every described item (numbers 1-9999) and sends group boxes to the back.
    short CreateDialogItems();
    short CreateTabPaneControl(WindowRef window, long width, long height);
    short ClearTabPaneControl(char* title);
    // The window of a host control; its position becomes the item offset.
    WindowRef InDesignConvertControlRef(ControlRef control);
    // A QuarkXPress palette's items go into a group control of the host's palette window.
    // XDK 7 kind: the last sub-control of the root with a first child that has no child of
    // its own gives the group (that child) and its master (the sub-control).
    void QuarkXPresPallettGroupControlRef();
    // XDK 8 kind: the container of the sub-control with the id {'zimP', 1} (searched depth
    // first from the container, null: the window's root) is group and master; the marker
    // becomes {'zimP', 2}. True when a group was found.
    bool XDK8_PallettGroupControlRef(ControlRef container);
    static OSStatus MyQuarkXPresPallettGroupControlRefEventHandlerProc(EventHandlerCallRef callRef, EventRef event,
                                                                        void* platform);
    static OSStatus XDK8_PallettGroupControlRefEventHandlerProc(EventHandlerCallRef callRef, EventRef event,
                                                                void* platform);
    // Writes the window's control hierarchy to the log, one info line per control.
    void DumpControls();

    // --- Dropping files.
    short HasWindowDragItem(COS_Dlog* dialog);
    COS_DlogItem_Uni* IsPointInDragEnableItem(COS_Dlog* dialog, Point& where);
    short DragTrackingHandler(short message, Point& where);
    short DragReceiveHandler(CString& list);
    static OSErr DragTrackingHandler(DragTrackingMessage message, WindowRef window, void* reference, DragRef drag);
    static OSErr DragReceiveHandler(WindowRef window, void* reference, DragRef drag);

    static void TimerActionHandler(EventLoopTimerRef timer, void* timerItem);

    BaseDialog* GetBaseDialog() { return mBaseDialog; }
    WindowRef GetWindow() { return mWindow; }
    bool ItemsCreated() const { return mItemsCreated != 0; }
    ControlRef GetTabPaneControl() { return mTabPaneControl; }
    // The tab item whose pages are being built in this window (null outside).
    COS_DlogItem_Uni* GetCreateTabItem() { return mCreateTabItem; }
    void SetCreateTabItem(COS_DlogItem_Uni* item) { mCreateTabItem = item; }
    // Installs the dialog's remembered default and cancel buttons on its window again.
    void ActivateDefaultButtons();
    ControlRef GetPaletteGroupControl() { return mXDK7PalettenGroupCntrlRef; }
    ControlRef GetDefaultBtn() { return mDefaultBtn; }
    ControlRef GetCancelBtn() { return mCancelBtn; }
    void SetDefaultBtn(ControlRef control) { mDefaultBtn = control; }
    void SetCancelBtn(ControlRef control) { mCancelBtn = control; }
    COS_DlogItem_Uni* GetDragItem() { return mDragItem; }
    long CountTimers() const { return static_cast<long>(mTimerList.size()); }
    // The host sizes or titles the window: an InDesign palette, or a QuarkXPress palette
    // whose loader kind is 5 or 7.
    bool IsHostPalette();

private:
    // The opening's steps once the window object exists.
    short OpenWithWindowObject(long& flags, bool templateWindow);
    void SetWindowObject(BaseDialog* object);
    // What the size is measured on: the host's panel control, the palette group or the
    // window's content.
    Rect SizeBounds();
    // A palette of InDesign (by id) or QuarkXPress (by window) gets its title from the host.
    bool HostTitlesPalette(IOS_Application*& host, long& palette);
    void ForgetDragTarget();
    // Installs the group procedure on the master, nudges the group's bounds so that the host
    // reports them and takes the item offset and the last bounds from them.
    void InstallPaletteGroup(EventHandlerProcPtr proc, long minWidth, long minHeight);
    // The group procedures' common part: a bounds change resizes the dialog, a draw copies the
    // master's bounds to the group, any other event goes to the window object.
    OSStatus HandlePaletteGroupEvent(EventHandlerCallRef callRef, EventRef event, bool setGroupBounds);

    WindowRef mWindow = nullptr;
    COS_Dlog* mDlog;
    long mResIDMac;
    short mHostSizing = 0;
    short mItemsCreated = 0;
    BaseDialog* mBaseDialog = nullptr;
    short mOwnsBaseDialog = 1;
    short mIsTabChild = 0;
    COS_DlogItem_Uni* mCreateTabItem = nullptr;
    ControlRef mTabPaneControl = nullptr;
    COS_DlogItem_Uni* mDragItem = nullptr;
    RgnHandle mDragHiliteRgn = nullptr;
    ControlRef mCancelBtn = nullptr;
    ControlRef mDefaultBtn = nullptr;
    long mItemOffsetX = 0;
    long mItemOffsetY = 0;
    short mIsCompositing = 0;
    ControlRef mXDK7PalettenGroupCntrlRef = nullptr;
    ControlRef mMasterXDK7PalettenGroupCntrlRef = nullptr;
    Rect mPaletteGroupBounds = {0, 0, 0, 0};
    std::list<std::unique_ptr<COS_Dlog_Mac_Timer_Item>> mTimerList;
    bool mDragHandlersInstalled = false;
};

// Deletes every dialog whose window object waits for deletion with no handler running;
// starts over after each deletion and ends after a pass that deletes nothing.
void DeleteClosed_COS_Dlog();
