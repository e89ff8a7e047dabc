// ZIM_YASTControl.cpp — the scrolling text control: attaching a text object to a control,
// its rectangles, activation and focus ring, and the control's event procedure.
#include "carbon/ZIM_YASTControl.h"

#include <cstdlib>
#include <new>

#include "carbon/UBaseDialog.h"
#include "carbon/UOS_DlogItem_Mac_MultiText.h"
#include "carbon/UOS_Dlog_Mac.h"
#include "carbon/ZIM_CarbonDialogs.h"
#include "dialog/UOS_Dlog.h"
#include "dialog/UOS_DlogMgr.h"
#include "platform/UOS_ZIMMain.h"

namespace {

// Turns a user pane control into a scrolling text field by tying an MLTE text object to it.
// Attaching builds one YASTControlVars record with the rectangles, the text object and the event
// handlers, and the record travels to the handlers as their user data. One event procedure serves
// both the control and its window, and sorts events by class and kind. Activation and focus are
// kept as separate flags; the text is active only when both are set, and the frame and focus ring
// are drawn from them. The record lives until the control's dispose event, which frees everything
// it holds.
const UInt32 kPaneFeatures = 0x451E;

// These are virtual key codes, which name a key's place on the keyboard and not the character it
// types.
enum : UInt32 {
    kKeyReturn = 36,
    kKeyTab = 48,
    kKeyEnter = 76,
};
const long kApplicationInDesign = 3;

// This table decides which branches of the event procedure can be reached: a new case there also
// needs its entry here.
const EventTypeSpec kEvents[] = {
    {kEventClassMouse, kEventMouseDown},
    {kEventClassControl, kEventControlClick},
    {kEventClassControl, kEventControlSetCursor},
    {kEventClassControl, kEventControlSetCursor},
    {kEventClassControl, kEventControlDispose},
    {kEventClassControl, kEventControlSetData},
    {kEventClassControl, kEventControlGetData},
    {kEventClassControl, kEventControlBoundsChanged},
    {kEventClassControl, kEventControlActivate},
    {kEventClassControl, kEventControlDeactivate},
    {kEventClassControl, kEventControlHitTest},
    {kEventClassControl, kEventControlDraw},
    {kEventClassControl, kEventControlSetFocusPart},
    {kEventClassCommand, kEventCommandProcess},
    {kEventClassCommand, kEventCommandUpdateStatus},
    {kEventClassTextInput, kEventTextInputUnicodeForKeyEvent},
    {kEventClassKeyboard, kEventRawKeyDown},
    {kEventClassKeyboard, kEventRawKeyRepeat},
};
// With resource editing the field still draws, resizes and follows activation and focus, but
// clicks, keys, text input and command execution are not asked for and so go elsewhere.
const EventTypeSpec kResEditEvents[] = {
    {kEventClassCommand, kEventCommandUpdateStatus},
    {kEventClassControl, kEventControlDispose},
    {kEventClassControl, kEventControlSetData},
    {kEventClassControl, kEventControlGetData},
    {kEventClassControl, kEventControlBoundsChanged},
    {kEventClassControl, kEventControlActivate},
    {kEventClassControl, kEventControlDeactivate},
    {kEventClassControl, kEventControlDraw},
    {kEventClassControl, kEventControlSetFocusPart},
};
// Cursor changes are sent to the window and not to the control, hence a second handler with the
// same record.
const EventTypeSpec kWindowEvents[] = {{kEventClassWindow, kEventWindowCursorChange}};

// Made at the first attach and shared by every later control, so taking down one control must not
// dispose of it.
EventHandlerUPP sHandler = nullptr;

OSStatus HandlerProc(EventHandlerCallRef call, EventRef event, void* data)
{
    return YASTControlCarbonEventHandler(call, event, static_cast<YASTControlVars*>(data));
}

// T must match the size of the event type asked for. A parameter that is missing leaves the
// fallback, so callers that need to know the difference must call GetEventParameter themselves.
template <class T>
T Param(EventRef event, EventParamName name, EventParamType type, T fallback = T())
{
    T value = fallback;
    GetEventParameter(event, name, type, nullptr, sizeof value, nullptr, &value);
    return value;
}

// Undoes an attach that failed part-way.
void UndoAttach(YASTControlVars* vars)
{
    // A null member marks a step that was not reached. The handlers go first, so that no event can
    // arrive with a record that is being taken apart.
    if (vars->mWindowHandler != nullptr)
        RemoveEventHandler(vars->mWindowHandler);
    if (vars->mControlHandler != nullptr)
        RemoveEventHandler(vars->mControlHandler);
    if (vars->mTextObject != nullptr)
        TXNDeleteObject(vars->mTextObject);
    if (vars->mInnerRgn != nullptr)
        DisposeRgn(vars->mInnerRgn);
    // The record came from malloc, so it goes back through free and not delete.
    std::free(vars);
}

ThemeDrawState DrawState(const YASTControlVars* vars)
{
    return vars->mIsActive ? kThemeStateActive : kThemeStateInactive;
}

// The frame and the ring, after the focus or the activation changed.
void RedrawFrame(YASTControlVars* vars)
{
    DrawThemeEditTextFrame(&vars->mInnerFrame, DrawState(vars));
    RedrawFocusOutline(vars);
}

OSStatus ProcessCommand(YASTControlVars* vars, UInt32 command)
{
    OSStatus err = ZIM_TXNRunEditCommand(vars->mTextObject, command);
    // Pasted text takes the field's font, whatever it carried.
    if (err == noErr && command == kZIMCmdPaste)
        YASTSetFontAndSizeHoleText(vars);
    return err;
}

OSStatus UpdateCommandStatus(YASTControlVars* vars, const HICommand& command)
{
    // Without a menu behind the request there is no item to enable or disable, so it is passed on.
    if ((command.attributes & kHICommandFromMenu) == 0 || command.menu.menuRef == nullptr)
        return eventNotHandledErr;
    TXNObject object = vars->mTextObject;
    bool enabled = false;
    switch (command.commandID) {
    case kZIMCmdPaste:
        // Paste depends on what the clipboard holds, while copy, cut and clear depend on the
        // selection.
        enabled = TXNIsScrapPastable();
        break;
    case kZIMCmdCopy:
    case kZIMCmdCut:
    case kZIMCmdClear:
        enabled = !TXNIsSelectionEmpty(object);
        break;
    case kZIMCmdSelectAll:
        enabled = TXNDataSize(object) > 0;
        break;
    case kZIMCmdUndo:
        enabled = TXNCanUndo(object, nullptr);
        break;
    case kZIMCmdRedo:
        enabled = TXNCanRedo(object, nullptr);
        break;
    default:
        return eventNotHandledErr;
    }
    if (enabled) {
        // Item 0 stands for the menu as a whole: an enabled item is of no use in a disabled menu.
        // The other branch disables just the one item, since the rest of the menu may still apply.
        EnableMenuItem(command.menu.menuRef, 0);
        EnableMenuItem(command.menu.menuRef, command.menu.menuItemIndex);
    } else {
        DisableMenuItem(command.menu.menuRef, command.menu.menuItemIndex);
    }
    return noErr;
}

// The window object of the dialog open in the window; null for none.
BaseDialog* DialogWindow(COS_Dlog* dialog)
{
    COS_Dlog_Uni* platform = dialog != nullptr ? dialog->GetOS_Dlog() : nullptr;
    // The downcast relies on the Carbon layer being installed as the framework's platform, which
    // makes each new dialog's platform part a COS_Dlog_Mac.
    return platform != nullptr ? static_cast<COS_Dlog_Mac*>(platform)->GetBaseDialog() : nullptr;
}

OSStatus RawKey(YASTControlVars* vars, EventRef event)
{
    UInt32 keyCode = Param<UInt32>(event, kEventParamKeyCode, typeUInt32);
    UInt32 modifiers = Param<UInt32>(event, kEventParamKeyModifiers, typeUInt32);
    COS_DlogMgr* manager = ZIM_GetDlogMgr();
    COS_Dlog* dialog = manager != nullptr ? manager->FindDlog(vars->mWindow) : nullptr;
    if (vars->mReadOnly) {
        // Return in a read-only field presses the window's default button.
        if (keyCode != kKeyReturn)
            return eventNotHandledErr;
        ControlRef button = nullptr;
        GetWindowDefaultButton(vars->mWindow, &button);
        COS_DlogItem_Uni* item = button != nullptr ? ZIM_ControlItem(button) : nullptr;
        if (dialog != nullptr && item != nullptr)
            dialog->WAPUserAction(item->GetItemNo(), 0);
        // Return is used up even when the window has no default button or the button belongs to no
        // item.
        return noErr;
    }
    if (modifiers & cmdKey) {
        // A result of 0 means the key is no editing shortcut; it then stays unhandled so that
        // menus can have it.
        UInt32 command = ZIM_EditCommandOfKey(keyCode, modifiers);
        return command != 0 ? ProcessCommand(vars, command) : eventNotHandledErr;
    }
    // Inside an InDesign palette the host keeps the keys from the field: they are given to
    // the text object here.
    BaseDialog* window = DialogWindow(dialog);
    // Any one of these sends the key on by the normal route. A window here implies a dialog,
    // because DialogWindow gives null without one, so the dialog can be used below without another
    // test.
    if (COS_ZIMMain::GetApplicationType() != kApplicationInDesign || window == nullptr ||
        !window->IsInDesignCSPalette() || keyCode == kKeyTab || keyCode == kKeyReturn || keyCode == kKeyEnter ||
        !vars->mIsFocused)
        return eventNotHandledErr;
    EventRecord record{};
    record.what = keyDown;
    // The classic record packs the character in the low byte and the key code in the next: 's'
    // (0x73) on key 1 gives 0x0173. The cast to unsigned char matters for accented letters, as
    // 0x8E could otherwise spread its sign over the upper bytes.
    record.message = static_cast<UInt32>(static_cast<unsigned char>(
                         Param<char>(event, kEventParamKeyMacCharCodes, typeChar))) |
                     (keyCode << 8);
    record.modifiers = static_cast<EventModifiers>(modifiers);
    TXNKeyDown(vars->mTextObject, &record);
    dialog->WAPItemState();
    return noErr;
}

}  // namespace

void YASTControlCalculateBounds(YASTControlVars* vars, Rect* bounds)
{
    vars->mBounds = *bounds;
    // Bounds of top 0, left 0, bottom 20, right 100 give a text frame of 3, 2, 18, 97 and an inner
    // frame of 1, 1, 19, 99. Only the record changes here; an existing text object must be given
    // the new frame separately.
    vars->mTextFrame = Rect{static_cast<short>(bounds->top + 3), static_cast<short>(bounds->left + 2),
                            static_cast<short>(bounds->bottom - 2), static_cast<short>(bounds->right - 3)};
    vars->mFocusFrame = *bounds;
    vars->mInnerFrame = *bounds;
    InsetRect(&vars->mInnerFrame, 1, 1);
    if (vars->mInnerRgn != nullptr)
        RectRgn(vars->mInnerRgn, &vars->mInnerFrame);
}

void SetTextActivation(YASTControlVars* vars, Boolean active)
{
    UInt8 value = active ? 1 : 0;
    // The last state given to the text object is remembered, so repeated calls from draw and focus
    // events cost nothing.
    if (vars->mTextActive == value)
        return;
    vars->mTextActive = value;
    TXNActivate(vars->mTextObject, vars->mFrameID, value ? kScrollBarsAlwaysActive : kScrollBarsSyncWithFocus);
    // A field that keeps its focus in a window going inactive has mIsFocused still at 1, so the
    // text loses its caret here and gets it back when the window returns.
    if (vars->mIsFocused)
        TXNFocus(vars->mTextObject, value);
}

void RedrawFocusOutline(YASTControlVars* vars)
{
    if (vars->mDrawFocusRing) {
        UInt8 wanted = vars->mIsActive && vars->mIsFocused ? 1 : 0;
        // mFocusRingDrawn records the last ring state drawn, so the theme call is made only when
        // the wanted state differs.
        if (wanted != vars->mFocusRingDrawn) {
            DrawThemeFocusRect(&vars->mFocusFrame, wanted);
            vars->mFocusRingDrawn = wanted;
        }
    } else if (vars->mFocusRingDrawn) {
        // The ring was switched off while showing: it is erased once, and the cleared flag stops
        // further calls.
        DrawThemeFocusRect(&vars->mFocusFrame, false);
        vars->mFocusRingDrawn = 0;
    }
}

void YASTSetFontAndSizeHoleText(YASTControlVars* vars)
{
    ZIM_TXNSetThemeFont(vars->mTextObject, kThemeSmallSystemFont, kThemeTextColorDialogActive);
}

// On success the record belongs to the control and is freed by its dispose event. On failure
// everything made so far is undone, but the control itself stays and remains the caller's.
OSStatus YASTControlAttachToExistingControl(ControlRef control, UInt32 options, Boolean resourceEdit,
                                            Boolean callerFlag)
{
    auto* vars = static_cast<YASTControlVars*>(std::malloc(sizeof(YASTControlVars)));
    if (vars == nullptr)
        return memFullErr;
    new (vars) YASTControlVars{};
    vars->mIsActive = 1;
    vars->mTabMovesFocus = 1;
    vars->mDrawFocusRing = 1;
    vars->mControl = control;
    vars->mWindow = GetControlOwner(control);
    vars->mPort = vars->mWindow != nullptr ? GetWindowPort(vars->mWindow) : nullptr;
    vars->mCallerFlag = callerFlag ? 1 : 0;

    UInt32 command = 0;
    OSStatus err = GetControlCommandID(control, &command);
    // A control that already has a command ID keeps it; only 0 is replaced.
    if (err == noErr && command == 0)
        err = SetControlCommandID(control, 1);
    if (err != noErr) {
        UndoAttach(vars);
        return err;
    }
    vars->mInnerRgn = NewRgn();
    if (vars->mInnerRgn == nullptr) {
        UndoAttach(vars);
        return memFullErr;
    }
    Rect bounds{};
    GetControlBounds(control, &bounds);
    // This has to come after the region exists, so that it is filled, and before the text object
    // is made, which takes its frame from the result.
    YASTControlCalculateBounds(vars, &bounds);

    TXNFrameOptions frameOptions = kTXNAlwaysWrapAtViewEdgeMask;
    if (options & kYASTControlVScroll)
        frameOptions |= kTXNWantVScrollBarMask;
    if (options & kYASTControlHScroll)
        frameOptions |= kTXNWantHScrollBarMask;
    // Single line is the default: options of 0 give a wrapping frame without scroll bars that is
    // limited to one line.
    if ((options & kYASTControlMultiLine) == 0)
        frameOptions |= kTXNSingleLineOnlyMask;
    err = TXNNewObject(nullptr, vars->mWindow, &vars->mTextFrame, frameOptions, kTXNTextEditStyleFrameType,
                       kTXNTextensionFile, kTXNSystemDefaultEncoding, &vars->mTextObject, &vars->mFrameID, vars);
    if (err != noErr) {
        // Cleared so that UndoAttach does not delete an object the failed call never finished.
        vars->mTextObject = nullptr;
        UndoAttach(vars);
        return err;
    }
    TXNBackground background{};
    background.bgType = kTXNBackgroundTypeRGB;
    background.bg.color = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
    TXNSetBackground(vars->mTextObject, &background);
    // The order is top, left, bottom, right, so text starts 3 pixels from the left edge and ends 1
    // pixel before the right one.
    TXNMargins margins{2, 3, 2, 1};
    TXNControlTag tag = kTXNMarginsTag;
    TXNControlData data{};
    data.marginsPtr = &margins;
    // False keeps the object's other settings; only the one tag passed here is changed.
    TXNSetTXNObjectControls(vars->mTextObject, false, 1, &tag, &data);
    YASTSetFontAndSizeHoleText(vars);

    if (sHandler == nullptr)
        sHandler = NewEventHandlerUPP(HandlerProc);
    if (resourceEdit)
        err = InstallControlEventHandler(control, sHandler, sizeof kResEditEvents / sizeof kResEditEvents[0],
                                         kResEditEvents, vars, &vars->mControlHandler);
    else
        err = InstallControlEventHandler(control, sHandler, sizeof kEvents / sizeof kEvents[0], kEvents, vars,
                                         &vars->mControlHandler);
    // Tried only once the control's handler is in place. If this one fails, UndoAttach takes the
    // first away again.
    if (err == noErr)
        err = InstallWindowEventHandler(vars->mWindow, sHandler, 1, kWindowEvents, vars, &vars->mWindowHandler);
    if (err != noErr) {
        UndoAttach(vars);
        return err;
    }
    SetTextActivation(vars, vars->mIsActive && vars->mIsFocused);
    return noErr;
}

OSStatus CreateYASTControl(WindowRef window, const Rect* bounds, ControlRef* out, UInt32 options, Boolean resourceEdit,
                           Boolean callerFlag)
{
    if (out == nullptr)
        return paramErr;
    ControlRef pane = nullptr;
    OSStatus err = CreateUserPaneControl(window, bounds, kPaneFeatures, &pane);
    if (err != noErr)
        return err;
    err = YASTControlAttachToExistingControl(pane, options, resourceEdit, callerFlag);
    if (err != noErr) {
        // The failed attach has already removed its handlers and freed its record, so disposing of
        // the pane does not free them a second time.
        DisposeControl(pane);
        return err;
    }
    *out = pane;
    return noErr;
}

// noErr means the event is used up, and eventNotHandledErr lets the next handler have it. Window,
// mouse, key, text input and command events return early; only control events go on to the switch,
// which runs in the window's port.
OSStatus YASTControlCarbonEventHandler(EventHandlerCallRef, EventRef event, YASTControlVars* vars)
{
    if (vars == nullptr || vars->mTextObject == nullptr)
        return eventNotHandledErr;
    UInt32 eventClass = GetEventClass(event);
    UInt32 kind = GetEventKind(event);
    ControlRef control = vars->mControl;
    bool visible = IsControlVisible(control);

    if (eventClass == kEventClassKeyboard && (kind == kEventRawKeyDown || kind == kEventRawKeyRepeat))
        return RawKey(vars, event);

    if (eventClass == kEventClassWindow && kind == kEventWindowCursorChange) {
        // The window-relative position is preferred. Failing that, the global one is converted
        // with the content area's origin: h 300 with the content starting at 100 gives 200.
        Point where{};
        if (GetEventParameter(event, kEventParamWindowMouseLocation, typeQDPoint, nullptr, sizeof where, nullptr,
                              &where) != noErr) {
            where = Param<Point>(event, kEventParamMouseLocation, typeQDPoint);
            Rect content{};
            GetWindowBounds(vars->mWindow, kWindowContentRgn, &content);
            where.h = static_cast<short>(where.h - content.left);
            where.v = static_cast<short>(where.v - content.top);
        }
        if (!PtInRect(where, &vars->mBounds))
            return eventNotHandledErr;
        Boolean set = false;
        // This comes back to the same procedure as a set-cursor event for the control, where MLTE
        // picks the cursor. If nobody sets one, the arrow is used.
        HandleControlSetCursor(control, where, Param<UInt32>(event, kEventParamKeyModifiers, typeUInt32), &set);
        if (!set)
            InitCursor();
        return noErr;
    }

    if (eventClass == kEventClassMouse && kind == kEventMouseDown) {
        // A click in an unfocused field goes on to the control click case below, which only takes
        // the focus; later clicks reach the text.
        if (!vars->mIsFocused)
            return eventNotHandledErr;
        EventRecord record{};
        record.what = mouseDown;
        record.where = Param<Point>(event, kEventParamWindowMouseLocation, typeQDPoint);
        TXNClick(vars->mTextObject, &record);
        return noErr;
    }

    if (eventClass == kEventClassTextInput && kind == kEventTextInputUnicodeForKeyEvent) {
        UniChar text[8] = {0};
        UInt32 bytes = 0;
        GetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, nullptr, sizeof text, &bytes, text);
        // The size is in bytes and one character takes two, so 1 or less means there is no
        // character. Only a leading tab is taken, and only while tab moves the focus; other text
        // goes on to the next handler.
        if (!vars->mTabMovesFocus || bytes <= 1 || text[0] != '\t')
            return eventNotHandledErr;
        // The text input event carries no modifiers itself; they are read from the keyboard event
        // inside it. Without that event the focus moves forward.
        EventRef raw = Param<EventRef>(event, kEventParamTextInputSendKeyboardEvent, typeEventRef);
        UInt32 modifiers = raw != nullptr ? Param<UInt32>(raw, kEventParamKeyModifiers, typeUInt32) : 0;
        if (modifiers & shiftKey)
            ReverseKeyboardFocus(vars->mWindow);
        else
            AdvanceKeyboardFocus(vars->mWindow);
        return noErr;
    }

    if (eventClass == kEventClassCommand) {
        HICommand command = Param<HICommand>(event, kEventParamDirectObject, typeHICommand);
        if (kind == kEventCommandProcess)
            return ProcessCommand(vars, command.commandID);
        if (kind == kEventCommandUpdateStatus)
            return UpdateCommandStatus(vars, command);
        return eventNotHandledErr;
    }

    if (eventClass != kEventClassControl)
        return eventNotHandledErr;
    // Each way out below this point must restore the saved port; the cases do so by breaking to
    // the end.
    GrafPtr saved = nullptr;
    GetPort(&saved);
    if (vars->mPort != nullptr)
        SetPort(vars->mPort);
    OSStatus result = eventNotHandledErr;
    switch (kind) {
    case kEventControlDraw:
        if (visible) {
            TXNDraw(vars->mTextObject, nullptr);
            RedrawFrame(vars);
            result = noErr;
        }
        break;
    case kEventControlActivate:
    case kEventControlDeactivate:
        if (visible) {
            // The flag is stored first because both the text activation and the frame drawing read
            // it.
            vars->mIsActive = kind == kEventControlActivate ? 1 : 0;
            SetTextActivation(vars, vars->mIsActive && vars->mIsFocused);
            RedrawFrame(vars);
            result = noErr;
        }
        break;
    case kEventControlSetFocusPart:
        if (visible) {
            ControlPartCode part = Param<ControlPartCode>(event, kEventParamControlPart, typeControlPartCode);
            // Moving to the next or previous part toggles: an unfocused field takes the focus, a
            // focused one gives it up. A request for part 1 sets the focus, any other part clears
            // it.
            bool focus = part == kControlFocusPrevPart || part == kControlFocusNextPart ? !vars->mIsFocused
                                                                                        : part == 1;
            vars->mIsFocused = focus ? 1 : 0;
            TXNFocus(vars->mTextObject, focus);
            SetTextActivation(vars, vars->mIsActive && vars->mIsFocused);
            RedrawFrame(vars);
            // The part written back tells the toolkit the outcome; 0 says the field has no focus,
            // so it can move on to another control.
            part = focus ? 1 : 0;
            result = SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
        }
        break;
    case kEventControlHitTest:
        if (visible) {
            Point where = Param<Point>(event, kEventParamMouseLocation, typeQDPoint);
            ControlPartCode part = PtInRect(where, &vars->mTextFrame) ? 1 : 0;
            result = SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
        }
        break;
    case kEventControlClick:
        if (!vars->mIsFocused) {
            SetKeyboardFocus(vars->mWindow, control, 1);
            result = noErr;
        }
        break;
    case kEventControlSetCursor:
        if (visible) {
            TXNAdjustCursor(vars->mTextObject, vars->mInnerRgn);
            result = noErr;
        }
        break;
    case kEventControlBoundsChanged: {
        Rect bounds{};
        if (GetEventParameter(event, kEventParamCurrentBounds, typeQDRectangle, nullptr, sizeof bounds, nullptr,
                              &bounds) != noErr)
            GetControlBounds(control, &bounds);
        YASTControlCalculateBounds(vars, &bounds);
        // The new rectangles exist only in the record until the text object is told. The result
        // stays unhandled, so other handlers see the change too.
        TXNSetFrameBounds(vars->mTextObject, vars->mTextFrame.top, vars->mTextFrame.left, vars->mTextFrame.bottom,
                          vars->mTextFrame.right, vars->mFrameID);
        break;
    }
    case kEventControlDispose:
        // This case returns by itself, so it restores the port before the record goes away.
        SetPort(saved);
        // The window can outlive the control, and its handler would then be called with a freed
        // record. The control's own handler goes with the control.
        if (vars->mWindowHandler != nullptr)
            RemoveEventHandler(vars->mWindowHandler);
        TXNDeleteObject(vars->mTextObject);
        DisposeRgn(vars->mInnerRgn);
        std::free(vars);
        // Left unhandled so that the toolkit goes on with its own disposal. The record must not be
        // touched from here on.
        return eventNotHandledErr;
    case kEventControlSetData:
    case kEventControlGetData: {
        ResType tag = Param<ResType>(event, kEventParamControlDataTag, typeEnumeration);
        void* buffer = Param<void*>(event, kEventParamControlDataBuffer, typePtr);
        SInt32 size = Param<SInt32>(event, kEventParamControlDataBufferSize, typeSInt32);
        if (kind == kEventControlSetData) {
            result = YASTControlSetData(vars, tag, buffer, size);
        } else {
            Size actual = 0;
            result = YASTControlGetData(vars, tag, buffer, size, &actual);
            if (result == noErr) {
                // Size can be wider than 32 bits, while the event parameter holds exactly 32, so
                // the value is narrowed before its address is passed.
                SInt32 actual32 = static_cast<SInt32>(actual);
                SetEventParameter(event, kEventParamControlDataBufferSize, typeSInt32, sizeof actual32, &actual32);
            }
        }
        break;
    }
    default:
        break;
    }
    SetPort(saved);
    return result;
}
