// UBaseDialog.cpp — BaseDialog: the dialog window's event dispatch, keys and focus, default
// and cancel buttons, contextual menus, resizing, closing and the modal loop.
#include "carbon/UBaseDialog.h"

#include "IOS_Application.h"
#include "carbon/UOS_Dlog_Mac.h"
#include "carbon/ZIM_CarbonDialogs.h"
#include "dialog/UOS_Dlog.h"
#include "dialog/UOS_DlogItem_Uni.h"
#include "dialog/UOS_DlogMgr.h"
#include "dialog/UOS_DlogResource.h"
#include "foundation/ZIM_ObjectFactory.h"
#include "foundation/ZIM_globale.h"
#include "platform/ULogging.h"
#include "platform/UOS_ZIMMain.h"

namespace {

// Runs a dialog's window, from its first set-up to its deletion. Carbon events enter at
// HandleEvent, which sends them to HandleEventAll, or for a resource-edit dialog to
// HandleEventIsResourceEditDlog, and offers whatever is left unhandled to TWindow. Clicks, keys
// and button hits become WAP calls on the COS_Dlog, after which the item states are brought up to
// date. Such a call may close the dialog, so Close only marks it while an event is being handled,
// and the outermost HandleEvent deletes it; code that carries on after a call looks the dialog up
// again first. All dialogs share sFocusWindow, and their default buttons are taken away and given
// back as the focus moves.
const char* const kSourceFile = "zim3/Zim/Carbon/BaseDialog";

// The kinds a dialog adds to its window's handler.
const EventTypeSpec kEvents[] = {
    {kEventClassWindow, kEventWindowCursorChange},
    {kEventClassWindow, kEventWindowContextualMenuSelect},
    {kEventClassWindow, kEventWindowGetClickActivation},
    {kEventClassWindow, kEventWindowFocusRelinquish},
    {kEventClassWindow, kEventWindowFocusAcquired},
    {kEventClassWindow, kEventWindowFocusContent},
    {kEventClassWindow, kEventWindowFocusDrawer},
    {kEventClassControl, kEventControlHit},
    {kEventClassMouse, kEventMouseDown},
    {kEventClassMouse, kEventMouseMoved},
    {kEventClassMouse, kEventMouseWheelMoved},
    {kEventClassMouse, kEventMouseExited},
    {kEventClassKeyboard, kEventRawKeyDown},
    {kEventClassKeyboard, kEventRawKeyRepeat},
    {kEventClassCommand, kEventCommandUpdateStatus},
};
// InitDialog adds the table and the destructor removes it with this same count, so a new entry
// above takes part in both without further change.
const UInt32 kEventCount = sizeof kEvents / sizeof kEvents[0];

// These are key positions, not characters, so they are compared with kEventParamKeyCode and never
// with the character the event also carries.
enum : UInt32 {
    kKeyReturn = 36,
    kKeyEnter = 76,
    kKeyEscape = 53,
    kKeyW = 13,
    kKeyTab = 48,
};
// Bits of the open flags. kModuleDialog makes DeleteDialog hand the dialog to the application
// object instead of deleting it, kResourceEdit picks the other event path, and kNoTemplateWindow
// keeps the constructor from calling GetNewDialog.
enum : long { kModuleDialog = 0x800, kResourceEdit = 0x200, kNoTemplateWindow = 0x10000 };
enum : long { kDialogTypeNoTitleBar = 32, kDialogTypeNoTemplate = 64 };
enum : SInt16 { kContextMenuID = 2903 };
enum : short { kWindowKindDialogSelect = 2, kWindowKindDialog = 2000 };
enum : SInt32 { kCompositingAttribute = 0x80000 };

// The dialog window that last took the focus through activation or a mouse-down, or null. It is
// borrowed, not owned: it goes back to null on a click elsewhere and when its dialog is destroyed.
WindowRef sFocusWindow = nullptr;
// Also serves as the mark that the application handler is installed: a second install returns when
// this is not null.
EventHandlerUPP sAppHandlerProc = nullptr;
EventHandlerRef sAppHandler = nullptr;

// Null while there is no main object. Callers treat that as a case of its own: RunModal then does
// nothing, and Close just hides the window.
IOS_Application* Host()
{
    return gOS_ZIMMainPtr != nullptr ? gOS_ZIMMainPtr->AppGetIOS_Application(0, nullptr) : nullptr;
}

IOS_Application* AppObject()
{
    return static_cast<IOS_Application*>(ZIM_GetApplicationObject());
}

// The cast is unchecked, so a dialog's platform object must hold either a BaseDialog or null as
// its window object.
BaseDialog* WindowObjectOf(COS_Dlog* dialog)
{
    if (dialog == nullptr || dialog->GetOS_Dlog() == nullptr)
        return nullptr;
    return static_cast<BaseDialog*>(dialog->GetOS_Dlog()->GetWindowObject());
}

COS_Dlog_Mac* PlatformOf(COS_Dlog* dialog)
{
    return dialog != nullptr ? static_cast<COS_Dlog_Mac*>(dialog->GetOS_Dlog()) : nullptr;
}

// A parameter that is missing or cannot be had as the asked type gives the fallback, so callers
// cannot tell the two apart: an event without modifiers reads as 0, one without a window as null,
// and one without a mouse location as the point (0, 0).
template <class T>
T Param(EventRef event, EventParamName name, EventParamType type, T fallback = T{})
{
    T value = fallback;
    if (GetEventParameter(event, name, type, nullptr, sizeof value, nullptr, &value) != noErr)
        return fallback;
    return value;
}

// Subtracts the corner of the window's content area: with the content at top 100, left 40, the
// global point v 130, h 65 becomes v 30, h 25.
Point ToLocal(WindowRef window, Point global)
{
    Rect content{};
    GetWindowBounds(window, kWindowContentRgn, &content);
    return Point{static_cast<short>(global.v - content.top), static_cast<short>(global.h - content.left)};
}

// The control's dialog and item number; false without 'dlog' or with a number below 1.
bool DialogAndItem(ControlRef control, COS_Dlog*& dialog, long& itemNo)
{
    // Written before the checks, so on a false return dialog may still be set, while itemNo keeps
    // the value the caller gave it.
    dialog = ZIM_ControlDialog(control);
    ControlID id{};
    if (dialog == nullptr || GetControlID(control, &id) != noErr || id.id < 1)
        return false;
    itemNo = id.id;
    return true;
}

// Takes the keyboard focus from the remembered dialog window when a mouse-down names another
// window, or none. The event is passed on in every case, so this handler never uses up a click.
OSStatus ApplicationMouseDown(EventHandlerCallRef callRef, EventRef event, void*)
{
    WindowRef clicked = Param<WindowRef>(event, kEventParamWindowRef, typeWindowRef);
    if (sFocusWindow != nullptr && clicked != sFocusWindow) {
        WindowRef previous = sFocusWindow;
        // Cleared before the calls below, so that anything they set off no longer finds the old
        // window as the focus window.
        sFocusWindow = nullptr;
        // The window may have been disposed of since it was remembered, so it is tested before
        // anything is asked of it.
        if (IsValidWindowPtr(previous)) {
            ClearKeyboardFocus(previous);
            COS_DlogMgr* manager = ZIM_GetDlogMgr();
            // The window's reference constant is only handed to the manager for comparison with
            // its dialogs; nothing is read through the pointer here, as the window need not belong
            // to a dialog.
            void* object = reinterpret_cast<void*>(GetWRefCon(previous));
            COS_Dlog* dialog = manager != nullptr ? manager->FindBaseDialog(object) : nullptr;
            if (dialog != nullptr) {
                BaseDialog::ClearDefaultBtn();
                BaseDialog* window = WindowObjectOf(dialog);
                // A palette inside InDesign has the user focus moved on explicitly, which needs a
                // clicked window to move it to.
                if (window != nullptr && window->IsInDesignCSPalette() && clicked != nullptr)
                    SetUserFocusWindow(clicked);
            }
        }
    }
    return CallNextEventHandler(callRef, event);
}

}  // namespace

// A countdown of events: while it is above 0, HandleEvent takes one off for each event and sets
// the arrow cursor. Set to 3, it forces the arrow on the next three events; zero and negative
// values are put to 0.
long gSetMouseCursor = 0;

// --- Construction -------------------------------------------------------------------------

BaseDialog::BaseDialog(short templateID, COS_Dlog* dialog, long flags)
    : BaseWindow(static_cast<WindowRef>(nullptr))
{
    long type = dialog != nullptr ? dialog->GetDialogType() : 0;
    // Either the dialog's type or the open flags can ask for a window without a template. No
    // dialog record is made then, and InitWithPlatformWindow is given null.
    bool noTemplate = (type & kDialogTypeNoTemplate) != 0 || (flags & kNoTemplateWindow) != 0;
    WindowRef window = nullptr;
    if (!noTemplate) {
        // The value -1 as the window to go behind puts the new one in front of all others.
        DialogRef record = GetNewDialog(templateID, nullptr, reinterpret_cast<WindowRef>(-1L));
        window = record != nullptr ? GetDialogWindow(record) : nullptr;
    }
    InitWithPlatformWindow(window);
    if (window != nullptr && dialog != nullptr) {
        SInt32 id = static_cast<SInt32>(dialog->GetResID());
        // Leaves the dialog's resource ID on the window itself, as a property of four bytes, so
        // that it can be read from the window alone.
        SetWindowProperty(window, kZIM3ControlSignature, kZIMDialogIDWindowTag, sizeof id, &id);
    }
    // The destructor reads this to decide whether a window without a dialog record is to be
    // disposed of with DisposeWindow.
    mNoTemplateWindow = noTemplate ? 1 : 0;
    ZIM_InstallApplicationEventHandler();
    mDialogRef = window != nullptr ? GetDialogFromWindow(window) : nullptr;
    InitDialog(dialog, flags);
}

BaseDialog::BaseDialog(WindowRef window, COS_Dlog* dialog, long flags)
    : BaseWindow(window)
{
    mNoTemplateWindow = 0;
    ZIM_InstallApplicationEventHandler();
    mDialogRef = window != nullptr ? GetDialogFromWindow(window) : nullptr;
    // Close hands this ID to the host to have the palette closed, so it is kept only for the two
    // hosts that have such palettes.
    if ((mHostType == kZIMHostQuarkXPress || mHostType == kZIMHostInDesign) && dialog != nullptr)
        mPaletteResID = dialog->GetResID();
    // The host owns the window.
    mOwnWindow = false;
    InitDialog(dialog, flags);
    if (window != nullptr)
        SetAutomaticControlDragTrackingEnabledForWindow(window, true);
}

// Both constructors call this after setting mDialogRef, because InitItems numbers no controls when
// that is null.
void BaseDialog::InitDialog(COS_Dlog* dialog, long flags)
{
    // A palette in a QuarkXPress host keeps the background it came with; other windows get the
    // theme's dialog background.
    if (mWindow != nullptr && !(IsQuarkXPress() && (flags & kDlogOpen_HostPalette) != 0))
        SetThemeWindowBackground(mWindow, kThemeBrushDialogBackgroundActive, true);
    // The dialog and the resource-edit mark must be set before SetResizeLimits below, which picks
    // the limits by the mark and otherwise asks the dialog for them.
    mCOS_Dlog = dialog;
    mEventHandlerStackDeep = 0;
    mDeleteCOS_Dlog = 0;
    mIsResourceEditDlog = (flags & kResourceEdit) != 0 ? 1 : 0;
    mInModalLoop = 0;
    mDragInWindow = 0;
    if (mHandler != nullptr)
        AddEventTypesToHandler(mHandler, kEventCount, kEvents);
    // From item 1 to the last one; -1 makes InitItems count the items itself.
    InitItems(1, -1);
    SetResizeLimits();
    mCachedDefaultBtn = nullptr;
    WindowAttributes attributes = 0;
    if (mWindow != nullptr)
        GetWindowAttributes(mWindow, &attributes);
    // Kept because event handling depends on it: a compositing window finds its views through
    // HIView calls, any other through FindZIM3ControlUnderMouse.
    mIsCompositing = (attributes & kCompositingAttribute) != 0 ? 1 : 0;
}

BaseDialog::~BaseDialog()
{
    if (mWindow != nullptr && IsValidWindowPtr(mWindow)) {
        if (mHandler != nullptr) {
            // The handler goes before the window is disposed of, so that events sent during the
            // disposal do not reach an object that is half destroyed.
            RemoveEventTypesFromHandler(mHandler, kEventCount, kEvents);
            RemoveWindowEventHandler();
        }
        // A copy, since mWindow may be set to null below while the window is still needed for
        // comparison.
        WindowRef window = mWindow;
        if (sFocusWindow == window)
            sFocusWindow = nullptr;   // never used after its window is gone
        // Disposing of a dialog record takes its window along, so DisposeWindow is used only where
        // there is no record and the window was not made from a template.
        if (mDialogRef != nullptr) {
            DisposeDialog(mDialogRef);
            mDialogRef = nullptr;
            if (mOwnWindow) {
                mWindow = nullptr;   // disposed with its record
                mPort = nullptr;
            }
        } else if (mNoTemplateWindow) {
            DisposeWindow(window);
        }
        PlatformWindowDisposed();
        if (mDialogRef == nullptr && mWindow == window && !IsValidWindowPtr(window)) {
            mWindow = nullptr;
            mPort = nullptr;
        }
    }
}

// --- Host kinds ---------------------------------------------------------------------------

Boolean BaseDialog::IsQuarkXPressPalette()
{
    return IsQuarkXPress() && mCOS_Dlog != nullptr && (mCOS_Dlog->GetOpenFlags() & kDlogOpen_HostPalette) != 0;
}

// True for both host codes, 7 and 8. Without a host the code stays kZIMHostCodeNone and the answer
// is false.
Boolean BaseDialog::IsQuarkXPressPalette7()
{
    if (!IsQuarkXPressPalette())
        return false;
    IOS_Application* host = Host();
    long code = kZIMHostCodeNone;
    if (host != nullptr)
        host->AppGetLoaderVersion(nullptr, nullptr, &code);
    return code == kZIMHostCodeQuarkXPress7 || code == kZIMHostCodeQuarkXPress8;
}

Boolean BaseDialog::IsInDesignCSPalette()
{
    return IsInDesignCS() && mCOS_Dlog != nullptr && (mCOS_Dlog->GetOpenFlags() & kDlogOpen_HostPalette) != 0;
}

// --- Event entry --------------------------------------------------------------------------

OSStatus BaseDialog::HandleEvent(EventHandlerCallRef callRef, EventRef event)
{
    // Counts nested handling, since a call below may run an event loop that comes back here. Say
    // an outer event makes this 1 and an inner one 2: a Close in the inner one only marks the
    // dialog, the inner return lowers the count to 1 and deletes nothing, and the outer return
    // reaches 0 and deletes.
    ++mEventHandlerStackDeep;
    OSStatus result = eventNotHandledErr;
    if (CheckNull(0, 0, kSourceFile, __LINE__, "mCOS_Dlog", mCOS_Dlog) == 0) {
        if (gSetMouseCursor > 0) {
            --gSetMouseCursor;
            InitCursor();
            SetThemeCursor(kThemeArrowCursor);
        } else {
            gSetMouseCursor = 0;
        }
        if (mIsResourceEditDlog) {
            result = HandleEventIsResourceEditDlog(callRef, event);
        } else {
            result = HandleEventAll(callRef, event);
            COS_Dlog_Mac* platform = PlatformOf(mCOS_Dlog);
            // After each event handled here the dialog may set its item states, but not before the
            // platform object has made its items.
            if (result == noErr && mCOS_Dlog != nullptr && platform != nullptr && platform->ItemsCreated())
                mCOS_Dlog->WAPItemState();
        }
    }
    // Only eventNotHandledErr leads on to TWindow; any other result, errors included, is final.
    // HandleEventAll relies on this when it declines a palette's activation.
    if (result == eventNotHandledErr)
        result = TWindow::HandleEvent(callRef, event);
    if (mEventHandlerStackDeep > 0)
        --mEventHandlerStackDeep;
    if (mDeleteCOS_Dlog && mEventHandlerStackDeep == 0L && mCOS_Dlog != nullptr) {
        ZIM_TraceInfo("if ( mDeleteCOS_Dlog && (mEventHandlerStackDeep == 0L) && mCOS_Dlog ) {", kSourceFile,
                      __LINE__);
        DeleteDialog();   // this object is gone now
    }
    // A local value, so it can be returned even when DeleteDialog has just destroyed this object.
    // No member may be read from here on.
    return result;
}

// Carries out a deletion that Close put off, for callers outside event handling. After a true
// answer the caller must treat this object as gone.
bool BaseDialog::DeleteIfClosed()
{
    if (!mDeleteCOS_Dlog || mEventHandlerStackDeep != 0 || mCOS_Dlog == nullptr)
        return false;
    DeleteDialog();
    return true;
}

void BaseDialog::DeleteDialog()
{
    COS_Dlog* dialog = mCOS_Dlog;
    COS_DlogMgr* manager = ZIM_GetDlogMgr();
    // The dialog itself is looked for, not merely one with its id: another dialog of the
    // same id may be open by now.
    COS_Dlog* tstPtr = manager != nullptr && manager->ExistDlog(dialog) ? dialog : nullptr;
    if (CheckNull(0, 0, kSourceFile, __LINE__, "tstPtr", tstPtr) != 0)
        return;
    // Cleared before the dialog is given up, so that a second call, or an event arriving
    // meanwhile, finds no dialog to work on or delete again.
    mCOS_Dlog = nullptr;
    // A module's dialog is not deleted here: the application object gets its address with code 1,
    // and the dialog's end is left to it. Without an application object nothing more happens.
    if ((dialog->GetOpenFlags() & kModuleDialog) != 0) {
        IOS_Application* app = AppObject();
        if (app != nullptr)
            app->AppDeveloperHelpMethode(1, reinterpret_cast<long>(dialog), 0, 0, 0);
        return;
    }
    COS_Dlog* copyPtr = dialog;
    if (CheckNull(0, 0, kSourceFile, __LINE__, "copyPtr", copyPtr) == 0)
        delete copyPtr;   // deletes the platform object and with it this object
}

// --- Dispatch -----------------------------------------------------------------------------

OSStatus BaseDialog::HandleEventAll(EventHandlerCallRef, EventRef event)
{
    COS_DlogMgr* manager = ZIM_GetDlogMgr();
    // A window the manager does not know gets no handling here. Past the next check manager cannot
    // be null, which is why it is used below without another test.
    COS_Dlog* dialog = manager != nullptr ? manager->FindDlog(mWindow) : nullptr;
    if (dialog == nullptr || WindowObjectOf(dialog) == nullptr)
        return eventNotHandledErr;
    UInt32 eventClass = GetEventClass(event);
    UInt32 kind = GetEventKind(event);
    Point global = Param<Point>(event, kEventParamMouseLocation, typeQDPoint);
    UInt32 modifiers = Param<UInt32>(event, kEventParamKeyModifiers, typeUInt32);
    WindowRef window = mWindow;
    OSStatus result = eventNotHandledErr;

    if (eventClass == kEventClassWindow && kind == kEventWindowContextualMenuSelect) {
        Point local = ToLocal(window, global);
        ControlPartCode part = 0;
        ControlRef control = FindControlUnderMouse(local, window, &part);
        // Without a control under the mouse, the menu is for the dialog itself, with item number
        // 0. A control that belongs to a dialog but has no usable number also gives item 0, and a
        // control without a dialog leaves the event unhandled.
        COS_Dlog* target = dialog;
        long itemNo = 0;
        bool known = true;
        if (control != nullptr)
            known = DialogAndItem(control, target, itemNo) || (target = ZIM_ControlDialog(control)) != nullptr;
        if (known && target != nullptr)
            DisplayContextMenu(target, itemNo, global);
        // The menu was shown: the event ends here so no later handler shows it again.
        return known ? static_cast<OSStatus>(noErr) : eventNotHandledErr;
    }
    if (eventClass == kEventClassWindow && kind == kEventWindowCursorChange) {
        WindowRef target = Param<WindowRef>(event, kEventParamDirectObject, typeWindowRef);
        if (target != window)
            return eventNotHandledErr;
        short part = 0;
        Point local = ToLocal(window, global);
        ControlRef control = FindZIM3ControlUnderMouse(local, window, &part, nullptr);
        Boolean set = false;
        if (control != nullptr)
            HandleControlSetCursor(control, local, modifiers, &set);
        // The arrow is the answer for empty ground and for a control that sets no cursor of its
        // own; otherwise the cursor of the control just left would stay.
        if (!set)
            SetThemeCursor(kThemeArrowCursor);
        return noErr;
    }
    if (eventClass == kEventClassWindow && kind == kEventWindowActivated) {
        // A host palette does not take the focus here, and its default button comes back through
        // Activated.
        if (IsQuarkXPressPalette() || IsInDesignCSPalette())
            return eventNotHandledErr;   // TWindow calls Activated
        SetUserFocusWindow();
        sFocusWindow = window;
        // This stores and removes the default button of every dialog, this one included; the next
        // call then gives this window its own back. In the opposite order this window would end up
        // without one.
        ClearDefaultBtn();
        RememberDefaultBtn();
        return noErr;
    }
    if (eventClass == kEventClassWindow &&
        (kind == kEventWindowDeactivated || kind == kEventWindowFocusRelinquish)) {
        ClearKeyboardFocus(window);
        return noErr;
    }
    if (eventClass == kEventClassWindow && kind == kEventWindowGetClickActivation) {
        ControlPartCode part = 0;
        ControlRef control = FindControlUnderMouse(ToLocal(window, global), window, &part);
        if (control != nullptr)
            SetKeyboardFocus(window, control, part);
        return noErr;
    }
    if (eventClass == kEventClassControl && kind == kEventControlHit) {
        ControlRef control = Param<ControlRef>(event, kEventParamDirectObject, typeControlRef);
        COS_Dlog* target = nullptr;
        long itemNo = 0;
        if (control == nullptr || !DialogAndItem(control, target, itemNo))
            return eventNotHandledErr;
        // A hit whose 'usrd' parameter holds 1 and 1000 goes to WAPTreeListActionOW. Where the
        // parameter is missing or holds other numbers, the hit is taken as an ordinary one.
        SInt32 userData[2] = {0, 0};
        if (GetEventParameter(event, QMFourChar("usrd"), typeWildCard, nullptr, sizeof userData, nullptr,
                              userData) == noErr &&
            userData[0] == 1 && userData[1] == 1000) {
            target->WAPTreeListActionOW(itemNo, nullptr, -1, 0, 0);
            return noErr;
        }
        COS_DlogItem_Uni* item = ZIM_ControlItem(control);
        // An ordinary hit on a tree list is not reported as a user action here; it is passed on
        // unhandled.
        if (item != nullptr && item->GetType() == kDlogItem_TreeList)
            return eventNotHandledErr;
        if (GetUserFocusWindow() != window)
            SelectWindow(window);
        // The hit already is the click: it is not handed to the view again, which would
        // report it a second time.
        unsigned long serial = target->GetSerial();
        // The action may close and delete the dialog. Its serial was read beforehand, and pointer
        // and serial are looked up together afterwards, because the pointer alone might match a
        // newer dialog at the same address.
        target->WAPUserAction(itemNo, 0);
        if (manager->FindLiveDlog(target, serial) == nullptr)
            return noErr;
        HandleItemState(control, 1);
        // Only popups and check boxes mark the dialog as changed at this point; a plain button
        // does not.
        if (item != nullptr && (item->GetType() == kDlogItem_Popup || item->GetType() == kDlogItem_Check))
            target->SetChanged();
        return noErr;
    }
    if (eventClass == kEventClassKeyboard && (kind == kEventRawKeyDown || kind == kEventRawKeyRepeat)) {
        UInt32 key = Param<UInt32>(event, kEventParamKeyCode, typeUInt32);
        char character = Param<char>(event, kEventParamKeyMacCharCodes, typeChar);
        return HandleKeyEvent(event, modifiers, dialog, key, character, 0);
    }
    if (eventClass == kEventClassTextInput && kind == kEventTextInputUnicodeForKeyEvent) {
        UInt32 size = 0;
        GetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, nullptr, 0, &size, nullptr);
        // The size is in bytes and a UTF-16 unit takes two, so this ends the event as soon as the
        // key has produced at least one unit of text.
        return size >= 2 ? static_cast<OSStatus>(noErr) : eventNotHandledErr;
    }
    if (eventClass == kEventClassMouse && kind == kEventMouseWheelMoved) {
        WindowRef target = Param<WindowRef>(event, kEventParamWindowRef, typeWindowRef);
        if (target != window)
            return eventNotHandledErr;
        Point local = ToLocal(window, global);
        ControlRef control = nullptr;
        // Without compositing, only InDesign palettes get the wheel passed to a control; other
        // such windows leave it to TWindow.
        if (!mIsCompositing) {
            if (!IsInDesignCSPalette())
                return eventNotHandledErr;
            short part = 0;
            control = FindZIM3ControlUnderMouse(local, window, &part, nullptr);
        } else {
            HIPoint point{static_cast<double>(local.h), static_cast<double>(local.v)};
            HIViewGetSubviewHit(HIViewGetRoot(window), &point, true, &control);
        }
        // The event goes to the control's own handlers, and their result is returned, so a control
        // that does not scroll leaves the event unhandled.
        if (control != nullptr && IsControlActive(control) && Is_ZIM3_Control(control))
            return SendEventToEventTarget(event, GetControlEventTarget(control));
        return eventNotHandledErr;
    }
    if (eventClass == kEventClassMouse && kind == kEventMouseDown) {
        WindowRef target = Param<WindowRef>(event, kEventParamWindowRef, typeWindowRef);
        if (target != window) {
            // The click belongs to another window, so no dialog counts as having the focus any
            // more.
            sFocusWindow = nullptr;
            return eventNotHandledErr;
        }
        SetUserFocusWindow();
        sFocusWindow = window;
        ClearDefaultBtn();
        RememberDefaultBtn();
        Point local = ToLocal(window, global);
        short part = 0;
        ControlRef control = nullptr;
        if (!mIsCompositing) {
            control = FindZIM3ControlUnderMouse(local, window, &part, nullptr);
        } else {
            ControlPartCode hitPart = 0;
            control = FindControlUnderMouse(local, window, &hitPart);
            part = hitPart;
        }
        // A click on empty ground takes the focus from the control that had it, but stays
        // unhandled so that the window can still act on it.
        if (control == nullptr) {
            ClearKeyboardFocus(window);
            return eventNotHandledErr;
        }
        // Disabled or hidden controls and those that are not the dialog's own are left to the
        // default handling.
        if (!IsControlActive(control) || !Is_ZIM3_Control(control))
            return eventNotHandledErr;
        ZIM_TraceInfo("tmpControl", kSourceFile, __LINE__);
        COS_DlogItem_Uni* item = ZIM_ControlItem(control);
        COS_Dlog* owner = ZIM_ControlDialog(control);
        unsigned long serial = owner != nullptr ? owner->GetSerial() : 0;
        // Splitters go through HandleControlClick even in a compositing window. Other controls
        // there get the click through the view that HIView finds for the event, and
        // HandleControlClick only when it finds none.
        if (!mIsCompositing || (item != nullptr && item->GetType() == kDlogItem_Splitter)) {
            // The action procedure -1 tells the toolbox to use the control's own one while the
            // mouse is held down.
            HandleControlClick(control, local, modifiers, reinterpret_cast<ControlActionUPP>(-1L));
        } else {
            HIViewRef view = nullptr;
            if (HIViewGetViewForMouseEvent(HIViewGetRoot(window), event, &view) == noErr && view != nullptr)
                HIViewClick(view, event);
            else
                HandleControlClick(control, local, modifiers, reinterpret_cast<ControlActionUPP>(-1L));
        }
        // The click may have closed the dialog; its controls are gone with it then.
        if (owner != nullptr && manager->FindLiveDlog(owner, serial) == nullptr)
            return noErr;
        // The dialog can outlive the click while the control does not, for instance when the
        // action rebuilds the items, so the control is tested separately.
        if (!IsValidControlHandle(control))
            return noErr;
        HandleItemState(control, 1);
        ControlRef focus = nullptr;
        GetKeyboardFocus(window, &focus);
        // The focus moves last, after the click has done its work, and only if the control does
        // not have it already.
        if (focus != control)
            SetKeyboardFocus(window, control, part);
        return noErr;
    }
    return result;
}

// --- Keys ---------------------------------------------------------------------------------

OSStatus BaseDialog::HandleKeyEvent(EventRef event, UInt32 modifiers, COS_Dlog* dialog, UInt32 keyCode,
                                    char charCode, UInt32 flags)
{
    WindowRef window = mWindow;
    // With bit 0 of flags set, Return does not press the default button but goes on to the focused
    // control. Enter is not affected and still presses it.
    bool returnKey = keyCode == kKeyReturn && (flags & 1) == 0;
    if (returnKey || keyCode == kKeyEnter || keyCode == kKeyEscape) {
        ControlRef button = nullptr;
        if (keyCode == kKeyEscape)
            GetWindowCancelButton(window, &button);
        else
            GetWindowDefaultButton(window, &button);
        COS_Dlog* target = nullptr;
        long itemNo = 0;
        // Without an active button that belongs to a dialog the key stays unhandled, so Escape in
        // a dialog without a cancel button is still offered to TWindow.
        if (button == nullptr || !IsControlActive(button) || !DialogAndItem(button, target, itemNo))
            return eventNotHandledErr;
        // A successful simulation arrives here as a control hit; only a failed one is
        // reported directly.
        if (HIViewSimulateClick(button, kControlButtonPart, modifiers, nullptr) != noErr)
            target->WAPUserAction(itemNo, 0);
        return noErr;
    }
    // Host palettes are left out, so there Command-W goes on to the focused control like any other
    // key and does not close the palette.
    if (keyCode == kKeyW && (modifiers & cmdKey) != 0 && !IsQuarkXPressPalette() && !IsInDesignCSPalette()) {
        if (dialog != nullptr)
            dialog->OS_CloseQuery();
        return noErr;
    }
    if (keyCode == kKeyTab)
        return ZIM3_HIViewAdvanceFocus(window, modifiers);

    ControlRef focus = nullptr;
    GetKeyboardFocus(window, &focus);
    if (focus == nullptr)
        return eventNotHandledErr;
    COS_Dlog* target = ZIM_ControlDialog(focus);
    if (target == nullptr || !IsControlActive(focus) || !Is_ZIM3_Control(focus))
        return eventNotHandledErr;
    OSStatus result = eventNotHandledErr;
    // In an InDesign palette the key is given to the control directly and counts as handled.
    // Elsewhere the result stays eventNotHandledErr, so that HandleEvent passes the key to TWindow
    // after the dialog has been told of it.
    if (IsInDesignCSPalette() && event != nullptr) {
        HandleControlKey(focus, static_cast<SInt16>(keyCode), charCode, modifiers);
        result = noErr;
    }
    unsigned long serial = target->GetSerial();
    // The keyboard action may close the dialog or remove the focused control, so both are checked
    // before the item state is touched.
    SendWAPKeyboardAction(target, EventModifierToZIM(modifiers), static_cast<long>(keyCode),
                          static_cast<unsigned char>(charCode));
    COS_DlogMgr* manager = ZIM_GetDlogMgr();
    if (manager != nullptr && manager->FindLiveDlog(target, serial) != nullptr && IsValidControlHandle(focus))
        HandleItemState(focus, 1);
    return result;
}

long BaseDialog::SendWAPKeyboardAction(COS_Dlog* dialog, long modifiers, long key, long character)
{
    return dialog != nullptr ? dialog->WAPKeyboardAction(modifiers, key, character) : 0;
}

// Adds one bit per key, so that combinations can be told apart: Shift with Command gives 1 + 8 =
// 9.
long BaseDialog::EventModifierToZIM(UInt32 modifiers)
{
    long code = 0;
    if (modifiers & shiftKey)
        code += 1;
    if (modifiers & optionKey)
        code += 2;
    if (modifiers & controlKey)
        code += 4;
    if (modifiers & cmdKey)
        code += 8;
    return code;
}

// Reports only one key, in the order Command, Control, Option, Shift. Shift with Command gives 8
// here, not 9, so a result above 7 means that Command is down.
long BaseDialog::EventModifierToSingle(UInt32 modifiers)
{
    if (modifiers & cmdKey)
        return 8;
    if (modifiers & controlKey)
        return 4;
    if (modifiers & optionKey)
        return 2;
    if (modifiers & shiftKey)
        return 1;
    return 0;
}

// Moves the focus for the Tab key, backwards with Shift. The result is noErr whenever a move was
// tried, even if no control could take the focus, so Tab is not passed on.
OSStatus BaseDialog::ZIM3_HIViewAdvanceFocus(WindowRef window, UInt32 modifiers)
{
    // InDesign palettes use the older focus calls, and only while some dialog window is remembered
    // as having the focus.
    if (IsInDesignCSPalette()) {
        if (sFocusWindow == nullptr)
            return eventNotHandledErr;
        if (modifiers & shiftKey)
            ReverseKeyboardFocus(window);
        else
            AdvanceKeyboardFocus(window);
        return noErr;
    }
    HIViewAdvanceFocus(HIViewGetRoot(window), modifiers);
    return noErr;
}

OSStatus BaseDialog::HandleItemState(ControlRef control, long)
{
    // A null control stands for the one that has the keyboard focus; if there is none, nothing is
    // updated.
    if (control == nullptr)
        GetKeyboardFocus(mWindow, &control);
    if (control == nullptr)
        return eventNotHandledErr;
    COS_Dlog* dialog = ZIM_ControlDialog(control);
    if (dialog == nullptr)
        return eventNotHandledErr;
    ControlID id{};
    OSStatus err = GetControlID(control, &id);
    if (err != noErr)
        return err;
    // The dialog as a whole is asked first, then the single item by its number. The control's ID
    // is read before either call, while the control is sure to be the one asked about.
    dialog->WAPItemState();
    dialog->WAPItemStateEx(1, id.id, nullptr);
    return noErr;
}

Boolean BaseDialog::Is_ZIM3_Control(ControlRef control)
{
    ControlID id{};
    Boolean answer = GetControlID(control, &id) == noErr && id.signature == kZIM3ControlSignature;
    if (!answer) {
        // The platform object's palette group control counts as one of the dialog's own, even
        // without the signature.
        COS_Dlog_Mac* platform = PlatformOf(mCOS_Dlog);
        answer = platform != nullptr && control != nullptr && control == platform->GetPaletteGroupControl();
    }
    return answer;
}

Boolean BaseDialog::IsControlActive(ControlRef control)
{
    // Stricter than the toolbox function of the same name, since the control must also exist and
    // be visible. The leading :: is needed, or the method would call itself.
    return control != nullptr && IsControlVisible(control) && ::IsControlActive(control);
}

void BaseDialog::SetUserFocusWindow()
{
    ::SetUserFocusWindow(mWindow);
    IOS_Application* app = AppObject();
    if (app == nullptr)
        return;
    // The application object hears of the focus under code 2 in both cases, but the second value
    // differs: the window for QuarkXPress, the dialog's resource ID for InDesign.
    if (IsQuarkXPressPalette())
        app->AppDeveloperHelpMethode(2, reinterpret_cast<long>(mWindow), 0, 0, 0);
    else if (IsInDesignCSPalette() && mCOS_Dlog != nullptr)
        app->AppDeveloperHelpMethode(2, mCOS_Dlog->GetResID(), 0, 0, 0);
}

WindowRef BaseDialog::GetFocusWindow()
{
    return sFocusWindow;
}

// --- Default and cancel buttons -----------------------------------------------------------

void BaseDialog::RememberDefaultBtn()
{
    if (mWindow == nullptr || mCachedDefaultBtn == nullptr)
        return;
    // The button may have been removed since it was stored. The stored value is dropped either
    // way, so that the next CacheDefaultBtn reads the window afresh.
    if (IsValidControlHandle(mCachedDefaultBtn))
        SetWindowDefaultButton(mWindow, mCachedDefaultBtn);
    mCachedDefaultBtn = nullptr;
}

void BaseDialog::CacheDefaultBtn()
{
    if (mWindow == nullptr)
        return;
    // A button already stored is kept. On a second call in a row the window no longer has a
    // default button, and reading it again would lose the first one.
    if (mCachedDefaultBtn == nullptr)
        GetWindowDefaultButton(mWindow, &mCachedDefaultBtn);
    if (mCachedDefaultBtn != nullptr)
        SetWindowDefaultButton(mWindow, nullptr);
}

// Works on all dialogs in the manager's list, so a window that is to keep its default button must
// call RememberDefaultBtn afterwards.
void BaseDialog::ClearDefaultBtn()
{
    COS_DlogMgr* manager = ZIM_GetDlogMgr();
    if (manager == nullptr)
        return;
    for (CB_LLItem* it = manager->GetFirst(); it != nullptr; it = it->GetNext()) {
        BaseDialog* window = WindowObjectOf(static_cast<COS_Dlog*>(it));
        if (window != nullptr)
            window->CacheDefaultBtn();
    }
}

// --- Contextual menu ----------------------------------------------------------------------

void BaseDialog::DisplayContextMenu(COS_Dlog* dialog, long itemNo, Point& where)
{
    MenuRef menu = nullptr;
    if (CreateNewMenu(kContextMenuID, 0, &menu) != noErr || menu == nullptr)
        return;
    unsigned long serial = dialog->GetSerial();
    // A result of 0 means the dialog has no menu for this item; nothing is shown, but the empty
    // menu is still disposed of below.
    if (dialog->WAPCreateUserMenu(menu, itemNo) != 0) {
        UInt32 selectionType = 0;
        MenuID menuID = 0;
        MenuItemIndex menuItem = 0;
        if (ContextualMenuSelect(menu, where, false, 0, nullptr, nullptr, &selectionType, &menuID, &menuItem) ==
                noErr &&
            menuItem > 0) {
            MenuCommand command = 0;
            // The item's command ID is the value reported. If it cannot be read, the menu ID goes
            // into the low 16 bits and the item's position above them: menu 2903, item 3 gives 3 *
            // 65536 + 2903 = 199511.
            long value;
            if (GetMenuItemCommandID(menu, menuItem, &command) == noErr)
                value = static_cast<long>(command);
            else
                value = (static_cast<long>(menuID) & 0xFFFF) | (static_cast<long>(menuItem) << 16);
            COS_DlogMgr* manager = ZIM_GetDlogMgr();
            // The menu runs its own tracking loop, during which the dialog may have been closed,
            // so the choice is dropped when the dialog is no longer there.
            if (manager != nullptr && manager->FindLiveDlog(dialog, serial) != nullptr)
                dialog->WAPUserMenuAction(itemNo, value);
        }
    }
    DisposeMenu(menu);
}

// --- Activation, resizing, closing --------------------------------------------------------

void BaseDialog::PassActivation(bool active)
{
    // Builds a classic activate event by hand, because Update hands events to DialogSelect, which
    // takes only that form. Bit 0 of modifiers tells activation from deactivation.
    EventRecord record{};
    record.what = activateEvt;
    record.when = TickCount();
    // The message field has 32 bits, so only the low half of a 64-bit window pointer fits.
    record.message = static_cast<UInt32>(reinterpret_cast<uintptr_t>(mWindow));
    record.modifiers = active ? 1 : 0;
    GetMouse(&record.where);
    Update(record);
}

void BaseDialog::Activated()
{
    RememberDefaultBtn();
    PassActivation(true);
    COS_DlogMgr* manager = ZIM_GetDlogMgr();
    if (manager != nullptr && mCOS_Dlog != nullptr)
        manager->SetFrontDialog(mCOS_Dlog);
}

void BaseDialog::Deactivated()
{
    // Taken away here and given back by Activated, so that an inactive dialog shows no default
    // button.
    CacheDefaultBtn();
    PassActivation(false);
}

void BaseDialog::Moved() {}

void BaseDialog::SetResizeLimits()
{
    if (mWindow == nullptr || IsQuarkXPressPalette7())
        return;
    if (mIsResourceEditDlog) {
        CarbonResizeLimits(mWindow, 25, 25, 1600, 1600);
        return;
    }
    if (mCOS_Dlog == nullptr)
        return;
    long minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
    mCOS_Dlog->GetDlogResizeMinMax(&minWidth, &minHeight, &maxWidth, &maxHeight);
    // A maximum below the minimum is raised to it, so the limits never contradict each other: a
    // minimum width of 300 with a maximum of 200 becomes 300 for both, a fixed width.
    if (maxWidth < minWidth)
        maxWidth = minWidth;
    if (maxHeight < minHeight)
        maxHeight = minHeight;
    CarbonResizeLimits(mWindow, minWidth, minHeight, maxWidth, maxHeight);
}

void BaseDialog::Resizeing(long widthChange, long heightChange, Rect* newBounds)
{
    if (IsInDesignCSPalette() || IsQuarkXPressPalette7() || newBounds == nullptr)
        return;
    long width = newBounds->right - newBounds->left;
    long height = newBounds->bottom - newBounds->top;
    // The content gets its new size before the dialog is told, so that the dialog lays out its
    // items in a window that already has that size.
    SetContentSize(static_cast<short>(width), static_cast<short>(height));
    if (!mIsResourceEditDlog && mCOS_Dlog != nullptr)
        mCOS_Dlog->WAPDlogReSizeOW(widthChange, heightChange, width, height);
}

void BaseDialog::Resized()
{
    if (IsQuarkXPressPalette() || mCOS_Dlog == nullptr)
        return;
    // Clears the two lowest bits of the mask and keeps the rest: 7 becomes 4.
    mCOS_Dlog->SetItemStateMask(mCOS_Dlog->GetItemStateMask() & ~3L);
    // Hiding and showing the window makes it draw anew as a whole. With screen updates held back,
    // the user does not see it vanish in between; each disable needs its matching enable.
    DisableScreenUpdates();
    Hide();
    Show();
    EnableScreenUpdates();
}

Boolean BaseDialog::CloseQuery()
{
    // The dialog is taken from the window's reference constant, not from this object, so that
    // constant must hold a BaseDialog or null.
    BaseDialog* object = mWindow != nullptr ? reinterpret_cast<BaseDialog*>(GetWRefCon(mWindow)) : nullptr;
    if (object == nullptr || object->mCOS_Dlog == nullptr)
        return false;
    short answer = object->mCOS_Dlog->WAPQueryCloseOW();
    // The answer 3 keeps the dialog open. Any other is passed to WAPCloseOW as the way to close.
    if (answer == 3)
        return false;
    // This may end in Close and delete the objects involved, so only a constant is returned
    // afterwards.
    object->mCOS_Dlog->WAPCloseOW(answer);
    return true;
}

void BaseDialog::Close()
{
    if (mCOS_Dlog == nullptr)
        return;
    // The location is saved first, while the window still stands where the user left it.
    COS_Dlog_Uni* platform = mCOS_Dlog->GetOS_Dlog();
    if (platform != nullptr)
        platform->SaveWindowLocation();
    IOS_Application* host = Host();
    if (host != nullptr) {
        // A host's palette is closed by the host, through its resource ID, and only when the bit
        // of value 4 is set in the host's status. Palettes are not hidden here in a host; other
        // dialogs are, further down.
        if (IsInDesignCSPalette() && (host->AppGetStatus() & 4) != 0)
            host->AppClosePalette(mPaletteResID, nullptr);
        else if (IsQuarkXPressPalette7() && (host->AppGetStatus() & 4) != 0)
            host->AppClosePalette(mPaletteResID, host);
    } else if (mWindow != nullptr) {
        Hide();
    }
    // A dialog closing leaves the screen even inside a host.
    if (host != nullptr && !IsInDesignCSPalette() && !IsQuarkXPressPalette() && mWindow != nullptr)
        Hide();
    mDeleteCOS_Dlog = 1;
    // The modal loop is told to end once the dialog is marked, so that RunModal can return. When
    // Close came from an event, the deletion still waits for the outermost HandleEvent.
    if (mInModalLoop && mWindow != nullptr)
        QuitAppModalLoopForWindow(mWindow);
    if (mEventHandlerStackDeep == 0)
        DeleteDialog();   // nothing of this object may be touched after this line
}

void BaseDialog::RunModal()
{
    if (Host() == nullptr || mWindow == nullptr)
        return;
    // Stays set and is not cleared after the loop, since this object may no longer exist then.
    mInModalLoop = 1;
    WindowRef window = mWindow;
    RunAppModalLoopForWindow(window);
    // The closed dialog has as a rule been deleted with this object and its window by now.
}

// --- Resource-edit windows and classic hooks ----------------------------------------------

OSStatus BaseDialog::HandleEventIsResourceEditDlog(EventHandlerCallRef, EventRef event)
{
    // Resource-edit windows do not operate their controls: keys and mouse movements are reported
    // to the dialog as they are, apart from a double click on a control.
    COS_DlogMgr* manager = ZIM_GetDlogMgr();
    COS_Dlog* dialog = manager != nullptr ? manager->FindDlog(mWindow) : nullptr;
    if (dialog == nullptr)
        return eventNotHandledErr;
    UInt32 eventClass = GetEventClass(event);
    UInt32 kind = GetEventKind(event);
    UInt32 modifiers = Param<UInt32>(event, kEventParamKeyModifiers, typeUInt32);
    long single = EventModifierToSingle(modifiers);
    if (eventClass == kEventClassKeyboard && (kind == kEventRawKeyDown || kind == kEventRawKeyRepeat)) {
        UInt32 key = Param<UInt32>(event, kEventParamKeyCode, typeUInt32);
        char character = Param<char>(event, kEventParamKeyMacCharCodes, typeChar);
        unsigned long serial = dialog->GetSerial();
        dialog->WAPKeyboardAction(single, static_cast<long>(key), 0);
        // A single value above 7 means Command is down, as EventModifierToSingle gives 8 for it
        // before looking at other keys. Repeats are left out, so holding Command-W asks to close
        // only once. The key action above may already have closed the dialog, hence the lookup.
        if (kind == kEventRawKeyDown && single > 7 && (character == 'w' || character == 'W') &&
            manager->FindLiveDlog(dialog, serial) != nullptr)
            dialog->OS_CloseQuery();
        return noErr;
    }
    if (eventClass == kEventClassMouse && kind == kEventMouseDown) {
        Point global = Param<Point>(event, kEventParamMouseLocation, typeQDPoint);
        UInt32 clicks = Param<UInt32>(event, kEventParamClickCount, typeUInt32);
        Point local = ToLocal(mWindow, global);
        ControlPartCode part = 0;
        ControlRef control = FindControlUnderMouse(local, mWindow, &part);
        ControlID id{};
        // A double click on a control becomes a user action with 1 as its second value, where an
        // ordinary hit passes 0, and no drag is tracked for it.
        if (clicks == 2 && control != nullptr && GetControlID(control, &id) == noErr) {
            dialog->WAPUserAction(id.id, 1);
            return noErr;
        }
        Rect content{};
        GetWindowBounds(mWindow, kWindowContentRgn, &content);
        // Clicks on the title bar or frame stay unhandled, so that the window can still be moved
        // and resized. The bottom and right edges lie just outside the content.
        if (global.v < content.top || global.v >= content.bottom || global.h < content.left ||
            global.h >= content.right)
            return eventNotHandledErr;
        unsigned long serial = dialog->GetSerial();
        dialog->WAPLBtnDownOW(single, local.v, local.h);
        Point at = local;
        MouseTrackingResult tracking = kMouseTrackingMouseDragged;
        // Follows the mouse until the button is released. Each move is reported to the dialog,
        // which may close in response, so it is looked up again before every round.
        while (tracking != kMouseTrackingMouseUp && manager->FindLiveDlog(dialog, serial) != nullptr) {
            if (TrackMouseLocation(nullptr, &at, &tracking) != noErr)
                break;
            dialog->WAPMouseMoveOW(single, at.v, at.h);
        }
        // The release is reported even when tracking ended with an error, so that a dialog that is
        // still there gets an end to every press.
        if (manager->FindLiveDlog(dialog, serial) != nullptr)
            dialog->WAPLBtnUpOW(single, at.v, at.h);
        return noErr;
    }
    return eventNotHandledErr;
}

void BaseDialog::Update(EventRecord& event)
{
    if (IsQuarkXPressPalette() || mWindow == nullptr)
        return;
    // DialogSelect works on windows of the Dialog Manager's own kind, so the window takes that
    // kind for the length of the call and is then set to the kind used here.
    SetWindowKind(mWindow, kWindowKindDialogSelect);
    DialogRef hit = nullptr;
    SInt16 item = 0;
    DialogSelect(&event, &hit, &item);
    SetWindowKind(mWindow, kWindowKindDialog);
}

void BaseDialog::HandleKeyDown(EventRecord& event)
{
    Update(event);
}

void BaseDialog::HandleClick(EventRecord& event)
{
    if (mWindow == nullptr)
        return;
    Point local = ToLocal(mWindow, event.where);
    ControlPartCode part = 0;
    ControlRef control = FindControlUnderMouse(local, mWindow, &part);
    if (control != nullptr)
        TrackControl(control, local, reinterpret_cast<ControlActionUPP>(-1L));
}

void BaseDialog::HandleItemHit(ControlRef control, short)
{
    COS_DlogItem_Uni* item = ZIM_ControlItem(control);
    if (item != nullptr)
        item->ClickInItem();
}

void BaseDialog::InitItems(short first, short last)
{
    if (mDialogRef == nullptr)
        return;
    // -1 stands for the last item of the dialog's list; items are counted from 1.
    if (last == -1)
        last = CountDITL(mDialogRef);
    for (short index = first; index <= last; ++index) {
        ControlRef control = nullptr;
        // Items that have no control behind them are passed over, and their numbers are left
        // unused.
        if (GetDialogItemAsControl(mDialogRef, index, &control) != noErr || control == nullptr)
            continue;
        ControlKind kind{};
        GetControlKind(control, &kind);
        // A radio button inside a radio group keeps the ID it has, unless its features include
        // 0x4000: the group is the item there, not the single button.
        if (kind.signature == kControlKindSignatureApple && kind.kind == kControlKindRadioButton) {
            UInt32 features = 0;
            GetControlFeatures(control, &features);
            ControlRef parent = nullptr;
            ControlKind parentKind{};
            if ((features & 0x4000) == 0 && GetSuperControl(control, &parent) == noErr && parent != nullptr &&
                GetControlKind(parent, &parentKind) == noErr &&
                parentKind.signature == kControlKindSignatureApple && parentKind.kind == kControlKindRadioGroup)
                continue;
        }
        // The position in the item list becomes the control's ID, which is the number
        // DialogAndItem later reads back: the fifth item reports hits as item 5.
        ControlID id{QMFourChar("asmp"), index};
        SetControlID(control, &id);
    }
}

DialogRef BaseDialog::GetDialog(short id)
{
    return GetNewDialog(id, nullptr, reinterpret_cast<WindowRef>(-1L));
}

// --- Free functions -----------------------------------------------------------------------

ControlRef FindZIM3ControlUnderMouse(Point where, WindowRef window, short* part, ControlRef container)
{
    // A null container starts the search at the window's root control. Only this outermost call
    // falls back on FindControlUnderMouse; a nested call returns null, so that its caller goes on
    // with the next control.
    bool fromRoot = container == nullptr;
    if (fromRoot && GetRootControl(window, &container) != noErr) {
        ControlPartCode hit = 0;
        ControlRef control = FindControlUnderMouse(where, window, &hit);
        if (part != nullptr)
            *part = hit;
        return control;
    }
    WindowAttributes attributes = 0;
    GetWindowAttributes(window, &attributes);
    bool compositing = (attributes & kCompositingAttribute) != 0;
    // Subcontrols are counted from 1, and the first index without one ends the walk; 1999 is
    // merely an upper bound.
    for (UInt16 index = 1; index <= 1999; ++index) {
        ControlRef sub = nullptr;
        if (GetIndexedSubControl(container, index, &sub) != noErr || sub == nullptr)
            break;
        if (!IsControlVisible(sub) || !IsControlActive(sub))
            continue;
        ControlID id{};
        ControlKind kind{};
        GetControlID(sub, &id);
        GetControlKind(sub, &kind);
        if (id.signature == kZIM3ControlSignature) {
            // Group boxes, tabs and panes of the dialog itself are passed over, so that a point
            // inside one can still match a control that comes later in the same container.
            if (kind.kind == kControlKindGroupBox || kind.kind == kControlKindTabs ||
                kind.kind == kControlKindUserPane)
                continue;
            ControlPartCode hit = TestControl(sub, where);
            // In a compositing window the bounds alone decide, and part may then be 0 even though
            // a control is returned. Elsewhere the control's own hit test must give a part. Bottom
            // and right are excluded: bounds from 10 to 30 hold 29 but not 30.
            if (compositing) {
                Rect bounds{};
                GetControlBounds(sub, &bounds);
                if (where.v >= bounds.top && where.v < bounds.bottom && where.h >= bounds.left &&
                    where.h < bounds.right) {
                    if (part != nullptr)
                        *part = hit;
                    return sub;
                }
            } else if (hit != 0) {
                if (part != nullptr)
                    *part = hit;
                return sub;
            }
        } else if (kind.kind == kControlKindUserPane) {
            // A pane without the dialog's signature may hold the dialog's controls, so the search
            // goes down into it; on a miss it continues with the pane's neighbours.
            ControlRef inner = FindZIM3ControlUnderMouse(where, window, part, sub);
            if (inner != nullptr)
                return inner;
        }
    }
    if (!fromRoot)
        return nullptr;
    ControlPartCode hit = 0;
    ControlRef control = FindControlUnderMouse(where, window, &hit);
    if (part != nullptr)
        *part = hit;
    return control;
}

void ZIM_InstallApplicationEventHandler()
{
    // Every dialog calls this on construction, but only one handler must exist, or each mouse-down
    // would be handled several times.
    if (sAppHandlerProc != nullptr)
        return;
    sAppHandlerProc = NewEventHandlerUPP(ApplicationMouseDown);
    const EventTypeSpec mouseDown = {kEventClassMouse, kEventMouseDown};
    InstallApplicationEventHandler(sAppHandlerProc, 1, &mouseDown, nullptr, &sAppHandler);
}

void ZIM_RemoveApplicationEventHandler()
{
    // The handler is removed before the procedure it calls is disposed of. Both variables end up
    // null, so a later dialog can install the handler again.
    if (sAppHandler != nullptr)
        RemoveEventHandler(sAppHandler);
    if (sAppHandlerProc != nullptr)
        DisposeEventHandlerUPP(sAppHandlerProc);
    sAppHandler = nullptr;
    sAppHandlerProc = nullptr;
}


OSStatus CarbonResizeLimits(WindowRef window, long minWidth, long minHeight, long maxWidth, long maxHeight)
{
    HISize minimum{static_cast<double>(minWidth), static_cast<double>(minHeight)};
    HISize maximum{static_cast<double>(maxWidth), static_cast<double>(maxHeight)};
    return SetWindowResizeLimits(window, &minimum, &maximum);
}

void DrawClick(Point& where)
{
    // A square of five by five points around the position: for v = 50 it runs from 48 up to, but
    // not including, 53.
    Rect r{static_cast<short>(where.v - 2), static_cast<short>(where.h - 2), static_cast<short>(where.v + 3),
           static_cast<short>(where.h + 3)};
    RgnHandle region = NewRgn();
    RectRgn(region, &r);
    DrawThemeFocusRegion(region, true);
    DisposeRgn(region);
}
