// UTWindow.cpp — TWindow: wrapping a window, its event dispatch, the first show, the host's
// windows going away, and the list of installed window handlers.
#include "carbon/UTWindow.h"

#include <new>

#include "IOS_Application.h"
#include "foundation/UB_Array.h"
#include "foundation/ZIM_ObjectFactory.h"
#include "platform/ULogging.h"
#include "platform/UOS_ZIMMainLogging.h"

namespace {

const char* const kSourceFile = "zim3/Zim/Carbon/TWindow";
const UInt32 kWindowKindOwn = 2001;
const UInt32 kHostStatusClosing = 2;   // host status bit: the host is shutting down
const WindowGroupAttributes kModalSearchGroupAttributes = 1;
const char kModalGroupName[] = "com.apple.HIToolbox.windowgroups.modal";

// InitWithPlatformWindow installs the handler for exactly these kinds. Other kinds that
// HandleEvent knows, such as kEventCommandProcess, arrive through this handler only after
// RegisterForEvents has added them.
const EventTypeSpec kEvents[] = {
    {kEventClassWindow, kEventWindowClose},          {kEventClassWindow, kEventWindowActivated},
    {kEventClassWindow, kEventWindowDeactivated},    {kEventClassWindow, kEventWindowDrawContent},
    {kEventClassWindow, kEventWindowBoundsChanging}, {kEventClassWindow, kEventWindowBoundsChanged},
    {kEventClassWindow, kEventWindowResizeStarted},  {kEventClassWindow, kEventWindowResizeCompleted},
    {kEventClassWindow, kEventWindowGetIdealSize},   {kEventClassCommand, kEventCommandUpdateStatus},
};

// Null until the first handler is listed and again after ShutDownEventHandlerRef, so each function
// that uses the list tests it first.
CB_Array<EventHandlerRef>* gsEventHandlerRefs = nullptr;
// Holds the modal group once FindModalLayerGroup has found it; while it is null, each call
// searches again.
WindowGroupRef sgZIM3ModalLayerWindowGroupRef = nullptr;

IOS_Application* Host()
{
    return static_cast<IOS_Application*>(ZIM_GetApplicationObject());
}

// The host type, or 0 when there is no application object.
long HostType()
{
    IOS_Application* host = Host();
    return host != nullptr ? host->AppGetType() : 0;
}

OSStatus ForwardEvent(EventHandlerCallRef callRef, EventRef event, void* data)
{
    // The data is the this pointer that InitWithPlatformWindow passed at installation. HandleEvent
    // is virtual, so a subclass's override runs, and the object must outlive the handler; the
    // destructor removes it for that reason.
    return static_cast<TWindow*>(data)->HandleEvent(callRef, event);
}

OSStatus ForwardMouseUp(EventHandlerCallRef callRef, EventRef event, void* data)
{
    return static_cast<TWindow*>(data)->HandleEventMouseUp(callRef, event);
}

OSStatus ForwardMouseMove(EventHandlerCallRef callRef, EventRef event, void* data)
{
    return static_cast<TWindow*>(data)->HandleEventMouseMove(callRef, event);
}

OSStatus ForwardMouseDown(EventHandlerCallRef callRef, EventRef event, void* data)
{
    return static_cast<TWindow*>(data)->HandleEventMouseDown(callRef, event);
}

bool SameNameIgnoringCase(CFStringRef name, const char* wanted)
{
    CFStringRef other = CFStringCreateWithCString(nullptr, wanted, kCFStringEncodingUTF8);
    // A null name counts as different and is never passed to CFStringCompare.
    bool same = name != nullptr && CFStringCompare(name, other, kCFCompareCaseInsensitive) == kCFCompareEqualTo;
    CFRelease(other);
    return same;
}

// The toolkit's modal window group: a group is made once to reach the list of groups, then
// the siblings are walked from the first until the modal group's name.
WindowGroupRef FindModalLayerGroup()
{
    if (sgZIM3ModalLayerWindowGroupRef != nullptr)
        return sgZIM3ModalLayerWindowGroupRef;
    WindowGroupRef group = nullptr;
    if (CreateWindowGroup(kModalSearchGroupAttributes, &group) != noErr)
        return nullptr;
    // The new group may stand anywhere among its siblings, so the walk first goes back to the
    // start; the search below then goes forward over all of them.
    while (WindowGroupRef previous = GetWindowGroupSibling(group, false))
        group = previous;
    for (; group != nullptr; group = GetWindowGroupSibling(group, true)) {
        CFStringRef name = nullptr;
        if (CopyWindowGroupName(group, &name) != noErr)
            continue;
        bool found = SameNameIgnoringCase(name, kModalGroupName);
        CFRelease(name);
        if (found)
            break;
    }
    // A match leaves group at the modal group. When the siblings run out group is null, so the
    // cache stays empty and the caller gets null.
    sgZIM3ModalLayerWindowGroupRef = group;
    return group;
}

// The lookup error, or the change's result on the control with the id.
OSStatus ChangeControlByID(WindowRef window, const ControlID& id, OSStatus (*change)(ControlRef))
{
    ControlRef control = nullptr;
    OSStatus err = GetControlByID(window, &id, &control);
    // The change runs only after a successful lookup, so it is not called with the null control.
    return err != noErr ? err : change(control);
}

// The handler's UPP, made on first use and kept for the program's life.
template <EventHandlerProcPtr Handler>
EventHandlerUPP HandlerOnce()
{
    // Each Handler argument instantiates its own function with its own static, so the four event
    // procedures get four separate UPPs and repeated calls return the same one.
    static const EventHandlerUPP proc = NewEventHandlerUPP(Handler);
    return proc;
}

// The text copy answers for window (the caller releases it); null when there is none.
CFStringRef CopyWindowText(WindowRef window, OSStatus (*copy)(WindowRef, CFStringRef*))
{
    CFStringRef text = nullptr;
    // The status is dropped: the caller sees only the string, which stays null if the copy wrote
    // none.
    copy(window, &text);
    return text;
}

}  // namespace

// --- Construction -------------------------------------------------------------------------

TWindow::TWindow() = default;

TWindow::TWindow(WindowRef window)
{
    InitWithPlatformWindow(window);
}

TWindow::TWindow(CFStringRef nibName, CFStringRef windowName)
{
    void* nib = nullptr;
    WindowRef window = nullptr;
    if (CreateNibReference(nibName, &nib) == noErr) {
        CreateWindowFromNib(nib, windowName, &window);
        DisposeNibReference(nib);
    }
    // Runs even when window is still null, because the host type and the ownership flag must be
    // set in either case.
    InitWithPlatformWindow(window);
}

TWindow::TWindow(WindowClass windowClass, WindowAttributes attributes, const Rect& bounds)
{
    WindowRef window = nullptr;
    CreateNewWindow(windowClass, attributes, &bounds, &window);
    InitWithPlatformWindow(window);
}

TWindow::~TWindow()
{
    // The window must never call this object again: its handler goes with the object.
    if (mHandler != nullptr)
        RemoveWindowEventHandler();
    IOS_Application* host = Host();
    // After PlatformWindowDisposed has let a host's window go, mWindow is null and the destructor
    // stops here, so the host is not told a second time.
    if (host == nullptr || mWindow == nullptr)
        return;
    if (mOwnWindow) {
        if (mHostType != kZIMHostInDesign)
            DisposeWindow(mWindow);
        mWindow = nullptr;
        mPort = nullptr;
        return;
    }
    host->AppRemovePalette(mPaletteResID, nullptr);
}

void TWindow::InitWithPlatformWindow(WindowRef window)
{
    // Host type and ownership are set before the null test and before IsQuarkXPressPalette, which
    // reads both. On QuarkXPress mOwnWindow becomes false, so the window counts as a palette and
    // keeps its window kind; on InDesign it becomes true, so IsInDesignCSPalette answers false
    // until a subclass changes the flag.
    long type = HostType();
    // Only an InDesign host's windows count as the system's own here; a dialog narrows
    // this for the windows a host supplied.
    mOwnWindow = type == kZIMHostInDesign;
    mHostType = type;
    mPaletteResID = 0;
    if (window == nullptr)
        return;
    mWindow = window;
    mPort = GetWindowPort(window);
    // This runs inside the constructors too, where the virtual call reaches TWindow's own version
    // and not a subclass's override.
    if (!IsQuarkXPressPalette())
        SetWindowKind(window, kWindowKindOwn);
    SetWRefCon(window, reinterpret_cast<SRefCon>(this));
    // Adds the standard handler and clears no attribute. HandleEvent relies on it for the default
    // behaviour behind CallNextEventHandler.
    ChangeWindowAttributes(window, kWindowStandardHandlerAttribute, 0);
    // The handler is listed only if the installation succeeded, so the shutdown list holds no
    // reference from a failed one.
    if (InstallWindowEventHandler(window, GetEventHandlerProc(), sizeof kEvents / sizeof kEvents[0], kEvents, this,
                                  &mHandler) == noErr)
        AddEventHandlerRef(mHandler);
}

void TWindow::PlatformWindowDisposed()
{
    IOS_Application* host = Host();
    // Applies to a host's window only: a window that counts as the system's own is left to the
    // destructor, and a second call finds mWindow null and does nothing.
    if (mWindow == nullptr || mOwnWindow || host == nullptr)
        return;
    bool layoutHost = mHostType == kZIMHostQuarkXPress || mHostType == kZIMHostInDesign;
    // Only the two layout hosts are spared the call, and only while closing. On QuarkXPress a
    // status of 3 has bit 2 set (3 & 2 = 2), so the host is not told; with status 1 it is. Any
    // other host is told whatever its status.
    if (!layoutHost || (host->AppGetStatus() & kHostStatusClosing) == 0)
        host->AppRemovePalette(mPaletteResID, nullptr);
    // mHandler is kept, so the destructor still removes the handler and takes it off the list.
    mWindow = nullptr;
    mPort = nullptr;
}

// --- Virtual operations -------------------------------------------------------------------

Boolean TWindow::CloseQuery()
{
    // HandleEvent asks this before it calls Close; an override that returns false keeps the window
    // open. Close itself does not ask.
    return true;
}

void TWindow::Close()
{
    // Hide is virtual, so a sheet leaves by its own way of hiding. It must come before the delete,
    // and the object must have been made with new.
    Hide();
    delete this;   // nothing of this object may be touched after this line
}

void TWindow::Show()
{
    ShowWindow(mWindow);
}

// A focus of 0 shows the window without keyboard focus in any control; any other value leaves the
// focus where AdvanceKeyboardFocus put it. The window group is chosen before the window is shown,
// so that it appears in the right layer at once.
void TWindow::ShowFirstTime(short focus)
{
    CLoggingCallMethode trace(kZIMLog_Info, kZIMLogSource_Default, kSourceFile, __LINE__, "TWindow::ShowFirstTime");
    IOS_Application* host = Host();
    long type = host != nullptr ? host->AppGetType() : 0;
    if (type == kZIMHostQuarkXPress) {
        void* group = host->AppGetWindowGroupRef(0, nullptr);
        // Without a focus, or when the host gives no group, the window stays in the group it has.
        if (focus != 0 && group != nullptr)
            SetWindowGroup(mWindow, static_cast<WindowGroupRef>(group));
    } else if (type == kZIMHostInDesign && !IsInDesignCSPalette()) {
        // When no modal group is found the window keeps its group and is still shown.
        if (WindowGroupRef modal = FindModalLayerGroup())
            SetWindowGroup(mWindow, modal);
    }
    SelectWindow(mWindow);
    ShowWindow(mWindow);
    SetUserFocusWindow(mWindow);
    AdvanceKeyboardFocus(mWindow);
    // The focus was advanced just above, so it has to be taken away again here.
    if (focus == 0)
        ClearKeyboardFocus(mWindow);
}

void TWindow::Hide()
{
    HideWindow(mWindow);
}

Boolean TWindow::IsQuarkXPress()
{
    // Tests the type recorded when the window was wrapped and does not ask the host again; an
    // object made without a window has type 0 and answers false.
    return mHostType == kZIMHostQuarkXPress;
}

Boolean TWindow::IsInDesignCS()
{
    return mHostType == kZIMHostInDesign;
}

Boolean TWindow::IsQuarkXPressPalette()
{
    return IsQuarkXPress() && !mOwnWindow;
}

Boolean TWindow::IsQuarkXPressPalette7()
{
    return false;
}

Boolean TWindow::IsInDesignCSPalette()
{
    return IsInDesignCS() && !mOwnWindow;
}

// Empty hooks for subclasses, called from HandleEvent. Draw, Activated, Deactivated and Resizeing
// run after the next handlers have had the event, Resized before them.
void TWindow::Draw() {}
void TWindow::Activated() {}
void TWindow::Deactivated() {}
void TWindow::Moved() {}
void TWindow::Resizeing(long, long, Rect*) {}
void TWindow::Resized() {}

Point TWindow::GetIdealSize()
{
    return Point{0, 0};
}

// True tells HandleEvent that the command is dealt with; false makes it pass the event to the next
// handler.
Boolean TWindow::UpdateCommandStatus(unsigned long command)
{
    if (command != kHICommandClose)
        return false;
    EnableMenuCommand(nullptr, kHICommandClose);
    return true;
}

// The close command is turned into a window close event, so it takes the same path as the close
// box: the palette test, then CloseQuery, then Close.
Boolean TWindow::HandleCommand(unsigned long command)
{
    if (command != kHICommandClose)
        return false;
    // Copied to a local because mWindow is out of reach once the close has deleted this object.
    WindowRef window = mWindow;
    EventRef event = nullptr;
    if (CreateEvent(nullptr, kEventClassWindow, kEventWindowClose, GetCurrentEventTime(), kEventAttributeUserEvent,
                    &event) == noErr) {
        SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof window, &window);
        // The close may delete this object: only locals are used from here on.
        SendEventToWindow(event, window);
        ReleaseEvent(event);
    }
    return true;
}

OSStatus TWindow::HandleEvent(EventHandlerCallRef callRef, EventRef event)
{
    UInt32 eventClass = GetEventClass(event);
    UInt32 kind = GetEventKind(event);
    if (eventClass == kEventClassCommand) {
        HICommand command{};
        if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr,
                              &command) != noErr)
            return CallNextEventHandler(callRef, event);
        Boolean handled = false;
        if (kind == kEventCommandProcess)
            handled = HandleCommand(command.commandID);
        else if (kind == kEventCommandUpdateStatus)
            handled = UpdateCommandStatus(command.commandID);
        return handled ? static_cast<OSStatus>(noErr) : CallNextEventHandler(callRef, event);
    }
    if (eventClass != kEventClassWindow)
        return CallNextEventHandler(callRef, event);

    switch (kind) {
    case kEventWindowDrawContent:
        // The next handlers run first, so Draw comes on top of their work. Returning noErr
        // afterwards ends the event; eventNotHandledErr would let it travel on to handlers that
        // have already had it.
        CallNextEventHandler(callRef, event);
        Draw();
        return noErr;
    case kEventWindowActivated:
        CallNextEventHandler(callRef, event);
        Activated();
        return noErr;
    case kEventWindowDeactivated:
        CallNextEventHandler(callRef, event);
        Deactivated();
        return noErr;
    case kEventWindowBoundsChanging: {
        CallNextEventHandler(callRef, event);
        // Stays 0 when the parameter cannot be read, so the event then counts as no user resize
        // and only its bounds are recorded.
        UInt32 attributes = 0;
        GetEventParameter(event, kEventParamAttributes, typeUInt32, nullptr, sizeof attributes, nullptr, &attributes);
        Rect newBounds{};
        if (GetEventParameter(event, kEventParamCurrentBounds, typeQDRectangle, nullptr, sizeof newBounds, nullptr,
                              &newBounds) != noErr)
            return noErr;
        // The first event of a user resize has no earlier bounds to measure against.
        if ((attributes & kWindowBoundsChangeUserResize) != 0 && mLastBounds.bottom > 0)
            Resizeing((newBounds.right - newBounds.left) - (mLastBounds.right - mLastBounds.left),
                      (newBounds.bottom - newBounds.top) - (mLastBounds.bottom - mLastBounds.top), &newBounds);
        // Recorded for moves as well as resizes, so the next resize is measured from the latest
        // bounds reported.
        mLastBounds = newBounds;
        return noErr;
    }
    case kEventWindowBoundsChanged: {
        UInt32 attributes = 0;
        if (GetEventParameter(event, kEventParamAttributes, typeUInt32, nullptr, sizeof attributes, nullptr,
                              &attributes) != noErr)
            return CallNextEventHandler(callRef, event);
        // Size is tested before origin: dragging the left or top edge changes both, and such a
        // change must not be reported as a move. The end of a user's resize reaches Resized
        // through its own event.
        if ((attributes & kWindowBoundsChangeSizeChanged) != 0)
            return noErr;
        if ((attributes & kWindowBoundsChangeOriginChanged) != 0) {
            Moved();
            return noErr;
        }
        return CallNextEventHandler(callRef, event);
    }
    case kEventWindowResizeStarted:
    case kEventWindowGetMinimumSize:
    case kEventWindowGetMaximumSize:
        CallNextEventHandler(callRef, event);
        return noErr;
    case kEventWindowResizeCompleted:
        // Here the hook runs before the next handlers, unlike the other notifications.
        Resized();
        CallNextEventHandler(callRef, event);
        return noErr;
    case kEventWindowClose:
        if (IsQuarkXPressPalette7())
            return CallNextEventHandler(callRef, event);   // the host closes it
        // noErr is returned whether or not the window closes. The standard handler therefore does
        // not get the event, and so neither closes a window that CloseQuery refused nor disposes
        // one that Close has dealt with.
        if (CloseQuery())
            Close();   // may delete this object
        return noErr;
    case kEventWindowGetIdealSize: {
        Point ideal = GetIdealSize();
        // One zero is enough to mean no ideal size: 400 by 0 is left to the standard handling just
        // as 0 by 0 is.
        if (ideal.h == 0 || ideal.v == 0)
            return CallNextEventHandler(callRef, event);
        SetEventParameter(event, kEventParamDimensions, typeQDPoint, sizeof ideal, &ideal);
        return noErr;
    }
    default:
        return CallNextEventHandler(callRef, event);
    }
}

OSStatus TWindow::HandleEventMouseUp(EventHandlerCallRef, EventRef)
{
    // Declines the event so that it goes on to the next handler; a subclass that wants the mouse
    // overrides this. InitWithPlatformWindow does not install the mouse procedures, which come
    // from the static getters below.
    return eventNotHandledErr;
}

OSStatus TWindow::HandleEventMouseMove(EventHandlerCallRef, EventRef)
{
    return eventNotHandledErr;
}

OSStatus TWindow::HandleEventMouseDown(EventHandlerCallRef, EventRef)
{
    return eventNotHandledErr;
}

// --- Non-virtual operations ---------------------------------------------------------------

OSStatus TWindow::SetTitle(CFStringRef title)
{
    return SetWindowTitleWithCFString(mWindow, title);
}

CFStringRef TWindow::CopyTitle()
{
    return CopyWindowText(mWindow, CopyWindowTitleAsCFString);
}

OSStatus TWindow::SetAlternateTitle(CFStringRef title)
{
    return SetWindowAlternateTitle(mWindow, title);
}

CFStringRef TWindow::CopyAlternateTitle()
{
    return CopyWindowText(mWindow, CopyWindowAlternateTitle);
}

Boolean TWindow::IsVisible()
{
    return IsWindowVisible(mWindow);
}

void TWindow::Select()
{
    SelectWindow(mWindow);
}

void TWindow::MoveTopLeftOfContentTo(short h, short v)
{
    MoveWindow(mWindow, h, v, false);
}

void TWindow::SetContentSize(short width, short height)
{
    SizeWindow(mWindow, width, height, true);
}

OSStatus TWindow::InvalidateArea(RgnHandle region)
{
    return InvalWindowRgn(mWindow, region);
}

OSStatus TWindow::InvalidateArea(const Rect& area)
{
    return InvalWindowRect(mWindow, &area);
}

OSStatus TWindow::ValidateArea(RgnHandle region)
{
    return ValidWindowRgn(mWindow, region);
}

OSStatus TWindow::ValidateArea(const Rect& area)
{
    return ValidWindowRect(mWindow, &area);
}

OSStatus TWindow::SetDefaultButton(ControlRef control)
{
    return SetWindowDefaultButton(mWindow, control);
}

OSStatus TWindow::SetCancelButton(ControlRef control)
{
    return SetWindowCancelButton(mWindow, control);
}

void TWindow::UpdateNow()
{
    // Only marks the whole content as needing display; the drawing itself follows later, when the
    // toolkit updates the window, not before this call returns.
    HIViewSetNeedsDisplay(HIViewGetRoot(mWindow), true);
}

OSStatus TWindow::EnableControlByID(ControlID id)
{
    // The lambdas here capture nothing, which is what lets them convert to the plain function
    // pointer ChangeControlByID takes.
    return ChangeControlByID(mWindow, id, [](ControlRef c) { return EnableControl(c); });
}

OSStatus TWindow::DisableControlByID(ControlID id)
{
    return ChangeControlByID(mWindow, id, [](ControlRef c) { return DisableControl(c); });
}

OSStatus TWindow::ShowControlByID(ControlID id)
{
    // The last argument asks for the control to be redrawn at once.
    return ChangeControlByID(mWindow, id, [](ControlRef c) { return SetControlVisibility(c, true, true); });
}

OSStatus TWindow::HideControlByID(ControlID id)
{
    return ChangeControlByID(mWindow, id, [](ControlRef c) { return SetControlVisibility(c, false, true); });
}

OSStatus TWindow::RegisterForEvents(UInt32 count, const EventTypeSpec* specs)
{
    // Added to the handler already installed, so the new kinds arrive in HandleEvent too. Kinds it
    // has no case for go to the next handler unless a subclass overrides it.
    return AddEventTypesToHandler(mHandler, count, specs);
}

OSStatus TWindow::UnregisterForEvents(UInt32 count, const EventTypeSpec* specs)
{
    return RemoveEventTypesFromHandler(mHandler, count, specs);
}

OSStatus TWindow::RemoveWindowEventHandler()
{
    OSStatus err = RemoveEventHandler(mHandler);
    // The list entry goes even when the toolkit refuses the removal, so ShutDownEventHandlerRef
    // will not try this handler again. mHandler is then kept, and the error goes to the caller.
    RmvEventHandlerRef(mHandler);
    if (err == noErr)
        mHandler = nullptr;
    return err;
}

EventHandlerUPP TWindow::GetEventHandlerProc()
{
    return HandlerOnce<ForwardEvent>();
}

EventHandlerUPP TWindow::GetEventMouseUpHandlerProc()
{
    return HandlerOnce<ForwardMouseUp>();
}

EventHandlerUPP TWindow::GetEventMouseMoveHandlerProc()
{
    return HandlerOnce<ForwardMouseMove>();
}

EventHandlerUPP TWindow::GetEventMouseDownHandlerProc()
{
    return HandlerOnce<ForwardMouseDown>();
}

// --- Handler bookkeeping ------------------------------------------------------------------

void AddEventHandlerRef(EventHandlerRef handler)
{
    // The list is made on first use. If there is no memory for it the handler stays installed but
    // unlisted, and its removal then rests with its window object alone.
    if (gsEventHandlerRefs == nullptr)
        gsEventHandlerRefs = new (std::nothrow) CB_Array<EventHandlerRef>(10);
    if (gsEventHandlerRefs != nullptr)
        gsEventHandlerRefs->Add(handler);
}

void RmvEventHandlerRef(EventHandlerRef handler)
{
    if (gsEventHandlerRefs == nullptr)
        return;
    long index = gsEventHandlerRefs->Find(handler);
    // A negative index means the handler is not listed.
    if (index >= 0)
        gsEventHandlerRefs->Delete(index);
}

void ShutDownEventHandlerRef()
{
    if (gsEventHandlerRefs == nullptr)
        return;
    // A handler whose window was disposed is gone already; the toolkit refuses its removal
    // without touching it.
    for (long i = 0; i < gsEventHandlerRefs->CountItems(); ++i)
        RemoveEventHandler(gsEventHandlerRefs->Get(i));
    delete gsEventHandlerRefs;
    // Cleared so that a second call does nothing and a window destroyed later finds no list to
    // search. A handler added after this starts a new list.
    gsEventHandlerRefs = nullptr;
}

long CountEventHandlerRefs()
{
    return gsEventHandlerRefs != nullptr ? gsEventHandlerRefs->CountItems() : 0;
}
