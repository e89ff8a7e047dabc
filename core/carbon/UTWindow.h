// UTWindow.h — TWindow, the wrapper of one toolkit window: it owns the window's event
// handler, turns the standard window and command events into virtual operations, and knows
// which host the core runs in (a window a host supplied is treated differently from the
// system's own). Also the process-wide bookkeeping of the handlers TWindow installs.
// BaseWindow (classic-loop hooks) and TSheet live in UBaseWindow.h and UTSheet.h.
#pragma once
#include <Carbon/Carbon.h>

class TWindow {
public:
    // No window; the system's own.
    TWindow();
    TWindow(WindowRef window);
    // The window from the interface file; there is none when the file cannot be opened,
    // and the wrapper then has no window.
    TWindow(CFStringRef nibName, CFStringRef windowName);
    TWindow(WindowClass windowClass, WindowAttributes attributes, const Rect& bounds);
    // With a host and a window: the system's own window is disposed (on InDesign it belongs
    // to the dialog record, which its dialog disposes); a host's window is handed back with
    // AppRemovePalette. A handler still installed is removed first.
    virtual ~TWindow();
    TWindow(const TWindow&) = delete;
    TWindow& operator=(const TWindow&) = delete;

    // --- Virtual operations, in this order.
    virtual Boolean CloseQuery();   // true
    virtual void Close();           // Hide(), then deletes this object
    virtual void Show();
    virtual void ShowFirstTime(short focus);
    virtual void Hide();
    virtual Boolean IsQuarkXPress();
    virtual Boolean IsInDesignCS();
    virtual Boolean IsQuarkXPressPalette();
    virtual Boolean IsQuarkXPressPalette7();   // false
    virtual Boolean IsInDesignCSPalette();
    virtual void Draw();
    virtual void Activated();
    virtual void Deactivated();
    virtual void Moved();
    virtual void Resizeing(long widthChange, long heightChange, Rect* newBounds);
    virtual void Resized();
    virtual Point GetIdealSize();   // 0, 0: no ideal size
    // 'clos': enables the close command in all menus, true; otherwise false.
    virtual Boolean UpdateCommandStatus(unsigned long command);
    // 'clos': sends this window a close event, true (also when the event could not be
    // made); otherwise false.
    virtual Boolean HandleCommand(unsigned long command);
    virtual OSStatus HandleEvent(EventHandlerCallRef callRef, EventRef event);
    virtual OSStatus HandleEventMouseUp(EventHandlerCallRef callRef, EventRef event);
    virtual OSStatus HandleEventMouseMove(EventHandlerCallRef callRef, EventRef event);
    virtual OSStatus HandleEventMouseDown(EventHandlerCallRef callRef, EventRef event);

    // --- The window.
    CGrafPtr GetPort() { return mPort; }
    WindowRef GetWindowRef() { return mWindow; }
    OSStatus SetTitle(CFStringRef title);
    CFStringRef CopyTitle();   // caller releases; null without a window
    OSStatus SetAlternateTitle(CFStringRef title);
    CFStringRef CopyAlternateTitle();
    Boolean IsVisible();
    void Select();
    void MoveTopLeftOfContentTo(short h, short v);   // without activating
    void SetContentSize(short width, short height);
    OSStatus InvalidateArea(RgnHandle region);
    OSStatus InvalidateArea(const Rect& area);
    OSStatus ValidateArea(RgnHandle region);
    OSStatus ValidateArea(const Rect& area);
    OSStatus SetDefaultButton(ControlRef control);
    OSStatus SetCancelButton(ControlRef control);
    void UpdateNow();   // marks the root control for redraw
    // Each finds the control by id in the window: the lookup error, or the change made.
    OSStatus EnableControlByID(ControlID id);
    OSStatus DisableControlByID(ControlID id);
    OSStatus ShowControlByID(ControlID id);
    OSStatus HideControlByID(ControlID id);

    // --- The handler.
    OSStatus RegisterForEvents(UInt32 count, const EventTypeSpec* specs);
    OSStatus UnregisterForEvents(UInt32 count, const EventTypeSpec* specs);
    // Removes the handler and forgets it; the handler reference is cleared on success.
    OSStatus RemoveWindowEventHandler();
    // Wraps the window: host type, port, window kind 2001 (not for QuarkXPress palettes),
    // reference constant = this object, the standard handler, and this object's handler
    // for the ten window and command kinds.
    void InitWithPlatformWindow(WindowRef window);
    // A host's window goes away (called by the dialog's destructor): the host is told
    // unless it is closing down; afterwards this object holds no window.
    void PlatformWindowDisposed();
    // Event procedures that forward to HandleEvent and the three mouse operations of the
    // object given as handler data.
    static EventHandlerUPP GetEventHandlerProc();
    static EventHandlerUPP GetEventMouseUpHandlerProc();
    static EventHandlerUPP GetEventMouseMoveHandlerProc();
    static EventHandlerUPP GetEventMouseDownHandlerProc();

protected:
    WindowRef mWindow = nullptr;
    CGrafPtr mPort = nullptr;
    EventHandlerRef mHandler = nullptr;
    Boolean mOwnWindow = true;
    Rect mLastBounds = {};
    long mPaletteResID = 0;
    long mHostType = 0;
};

// The handlers that TWindow objects installed, for ShutDownEventHandlerRef.
void AddEventHandlerRef(EventHandlerRef handler);
// Forgets the handler; unknown handlers are ignored.
void RmvEventHandlerRef(EventHandlerRef handler);
// Removes every handler still listed and drops the list (nothing to do without one).
void ShutDownEventHandlerRef();
// How many handlers are listed (0 without a list).
long CountEventHandlerRefs();
