// UBaseDialog.h — BaseDialog, the window object of a dialog: it turns the events of the
// dialog's window into the dialog's hooks (clicks, keys, focus, contextual menus, resizing,
// closing), runs the modal loop and deletes a dialog closed inside a handler once the
// outermost handler returns.
#pragma once
#include "carbon/UBaseWindow.h"

class COS_Dlog;

class BaseDialog : public BaseWindow {
public:
    // A window from the dialog template (none for dialog type bit 64 or open flag 0x10000).
    BaseDialog(short templateID, COS_Dlog* dialog, long flags);
    // A window the host supplied; the host keeps it.
    BaseDialog(WindowRef window, COS_Dlog* dialog, long flags);
    ~BaseDialog() override;

    Boolean CloseQuery() override;
    // Saves the location, hides (or lets the host close) the window, quits a modal loop and
    // deletes the dialog now or, inside a handler, when the outermost handler returns.
    void Close() override;
    Boolean IsQuarkXPressPalette() override;
    Boolean IsQuarkXPressPalette7() override;
    Boolean IsInDesignCSPalette() override;
    void Activated() override;
    void Deactivated() override;
    void Moved() override;
    void Resizeing(long widthChange, long heightChange, Rect* newBounds) override;
    void Resized() override;
    OSStatus HandleEvent(EventHandlerCallRef callRef, EventRef event) override;
    void HandleClick(EventRecord& event) override;
    void HandleKeyDown(EventRecord& event) override;
    virtual void Update(EventRecord& event);
    virtual void HandleItemHit(ControlRef control, short part);

    OSStatus HandleEventAll(EventHandlerCallRef callRef, EventRef event);
    OSStatus HandleKeyEvent(EventRef event, UInt32 modifiers, COS_Dlog* dialog, UInt32 keyCode, char charCode,
                            UInt32 flags);
    OSStatus HandleEventIsResourceEditDlog(EventHandlerCallRef callRef, EventRef event);
    OSStatus HandleItemState(ControlRef control, long kind);
    void SetUserFocusWindow();
    OSStatus ZIM3_HIViewAdvanceFocus(WindowRef window, UInt32 modifiers);
    Boolean Is_ZIM3_Control(ControlRef control);
    static Boolean IsControlActive(ControlRef control);
    void DisplayContextMenu(COS_Dlog* dialog, long itemNo, Point& where);
    long SendWAPKeyboardAction(COS_Dlog* dialog, long modifiers, long key, long character);
    // Carbon modifiers as the dialog hooks take them: shift 1, option 2, control 4, command 8.
    static long EventModifierToZIM(UInt32 modifiers);
    // The single modifier value of resource-edit windows: 8, else 4, else 2, else 1, else 0.
    static long EventModifierToSingle(UInt32 modifiers);
    void RememberDefaultBtn();
    void CacheDefaultBtn();
    // Caches (and so removes) the default button of every open dialog's window.
    static void ClearDefaultBtn();
    void SetResizeLimits();
    // Runs the window's modal loop; when it returns, this object is as a rule gone.
    void RunModal();
    void InitItems(short first, short last);
    static DialogRef GetDialog(short id);

    COS_Dlog* GetCOS_Dlog() { return mCOS_Dlog; }
    long GetEventHandlerStackDeep() const { return mEventHandlerStackDeep; }
    bool IsDeletePending() const { return mDeleteCOS_Dlog != 0; }
    // The opening of the dialog counts as a handler: a hook that closes the dialog while it
    // opens does not delete it under the opening (nor under its caller); the redraw tick
    // after the opening deletes it (DeleteIfClosed).
    void EnterOpening() { ++mEventHandlerStackDeep; }
    void LeaveOpening()
    {
        if (mEventHandlerStackDeep > 0)
            --mEventHandlerStackDeep;
    }
    // Deletes the dialog when it waits for deletion with no handler running (this object goes
    // with it); true then.
    bool DeleteIfClosed();
    // A host detached the palette: the dialog goes at the next chance.
    void SetDeletePending() { mDeleteCOS_Dlog = 1; }
    void SetDragInWindow(bool inside) { mDragInWindow = inside ? 1 : 0; }
    bool IsDragInWindow() const { return mDragInWindow != 0; }
    bool IsInModalLoop() const { return mInModalLoop != 0; }
    ControlRef GetCachedDefaultBtn() { return mCachedDefaultBtn; }

    // The dialog window that took the user focus last (null once that window is gone).
    static WindowRef GetFocusWindow();

private:
    void InitDialog(COS_Dlog* dialog, long flags);
    // An activate record through DialogSelect (window kind 2 for the call), unless the
    // window is a QuarkXPress palette.
    void PassActivation(bool active);
    // Deletes the dialog (or hands a module dialog to the application); this object goes
    // with it.
    void DeleteDialog();

    DialogRef mDialogRef = nullptr;
    short mNoTemplateWindow = 0;
    short mIsCompositing = 0;
    COS_Dlog* mCOS_Dlog = nullptr;
    long mEventHandlerStackDeep = 0;
    char mDeleteCOS_Dlog = 0;
    char mIsResourceEditDlog = 0;
    char mInModalLoop = 0;
    char mDragInWindow = 0;
    ControlRef mCachedDefaultBtn = nullptr;
};

// Cursor-reset countdown: while above 0, every dialog event resets the cursor to the arrow.
extern long gSetMouseCursor;

// The item control under the point (local), searched through the user panes from the
// container (null: the window's root); without one the plain control under the mouse.
ControlRef FindZIM3ControlUnderMouse(Point where, WindowRef window, short* part, ControlRef container);
// Installs, once, the application's mouse-down handler that notices clicks outside the
// focused dialog window.
void ZIM_InstallApplicationEventHandler();
// Removes that handler (the next dialog installs it again).
void ZIM_RemoveApplicationEventHandler();
OSStatus CarbonResizeLimits(WindowRef window, long minWidth, long minHeight, long maxWidth, long maxHeight);
void DrawClick(Point& where);
