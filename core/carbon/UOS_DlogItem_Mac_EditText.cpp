// UOS_DlogItem_Mac_EditText.cpp — COS_DlogItem_Mac_EditText: an edit field whose text object
// is drawn in a custom control of its own class (frame, focus ring, theme background), with
// the source-editor mode and its marker margin.
#include "carbon/UOS_DlogItem_Mac_MultiText.h"

#include "carbon/UOS_DlogItem_Mac_Items.h"
#include "carbon/ZIM_CarbonRedraw.h"
#include "dialog/UOS_Dlog.h"
#include "dialog/UOS_DlogMgr.h"
#include "platform/UOS_Picture.h"

namespace {

// Implements an edit field that draws an MLTE text object inside a custom control. The control is
// created first, then the text object, and ControlHandler declines events while the text object is
// missing. Bounds, focus and activation events update mBounds, mFocused and mActive, from which
// the drawing code picks the frame, background and focus ring. A source-editor mode turns wrapping
// off and leaves a left margin, where the dialog draws markers on request.
ToolboxObjectClassRef sEditTextClass = nullptr;

const EventTypeSpec kControlEvents[] = {
    {kEventClassControl, kEventControlDraw},
    {kEventClassControl, kEventControlHitTest},
    {kEventClassControl, kEventControlHit},
    {kEventClassControl, kEventControlSetFocusPart},
    {kEventClassControl, kEventControlGetFocusPart},
    {kEventClassControl, kEventControlActivate},
    {kEventClassControl, kEventControlDeactivate},
    {kEventClassControl, kEventControlSetCursor},
    {kEventClassControl, kEventControlGetClickActivation},
    {kEventClassControl, kEventControlClick},
    {kEventClassControl, kEventControlBoundsChanged},
    {kEventClassControl, kEventControlSetCursor},
    {kEventClassControl, kEventControlTrack},
    {kEventClassControl, kEventControlDispose},
};

// Goes to a second handler on the same control, the KeyHandler of the text object class, apart
// from the events that ControlHandler receives.
const EventTypeSpec kKeyEvents[] = {
    {kEventClassTextInput, kEventTextInputUnicodeForKeyEvent},
    {kEventClassControl, kEventControlSetCursor},
    {kEventClassMouse, kEventMouseDown},
    {kEventClassKeyboard, kEventRawKeyDown},
    {kEventClassKeyboard, kEventRawKeyRepeat},
};

// The marker margin of the source-editor mode: its width, and the box of a marker.
const short kMarkerMargin = 14;
const short kMarkerBox = 14;
const short kScrollBarHeight = 15;

}  // namespace

// Frees the text object and the cursor region, which belong to this item. Either can be null if
// creation stopped early or CalcBounds never ran.
COS_DlogItem_Mac_EditText::~COS_DlogItem_Mac_EditText()
{
    if (mTextObject != nullptr)
        TXNDeleteObject(mTextObject);
    mTextObject = nullptr;
    if (mRegion != nullptr)
        DisposeRgn(mRegion);
    mRegion = nullptr;
}

// Derives the other rectangles from the control's bounds and must run again whenever these change.
// For bounds from 10 to 30 the text frame runs from 11 to 29, leaving a pixel for the border, and
// the background from 6 to 34, which takes in the area around the frame. The region is allocated
// once and then reused.
void COS_DlogItem_Mac_EditText::CalcBounds(const Rect& bounds)
{
    mBounds = bounds;
    mTextFrame = bounds;
    InsetRect(&mTextFrame, 1, 1);
    mBackRect = bounds;
    InsetRect(&mBackRect, -4, -4);
    if (mRegion == nullptr)
        mRegion = NewRgn();
    if (mRegion != nullptr)
        RectRgn(mRegion, &mBounds);
}

// Does nothing unless the dialog was opened as a tab page. The tint depends on mActive, so callers
// must update that field first.
void COS_DlogItem_Mac_EditText::ApplyBackground()
{
    if (mHasBackground)
        ApplyThemeBackground(mBackground, &mBackRect, mActive ? kThemeStateActive : kThemeStateInactive, 32, true);
}

short COS_DlogItem_Mac_EditText::CreateOW(char*, long, long style, long top, long left, long bottom, long right)
{
    mStyle = style;
    CCacheTheme scope(GetWindowRef());
    Rect bounds{static_cast<short>(top), static_cast<short>(left), static_cast<short>(bottom),
                static_cast<short>(right)};
    // Text wraps at the view edge unless source-editor mode later turns this off. The style bits
    // add scroll bars, and a field without the multi-line bit is limited to a single line.
    TXNFrameOptions options = kTXNAlwaysWrapAtViewEdgeMask;
    if (style & kMultiTextStyleVScroll)
        options |= kTXNWantVScrollBarMask;
    if (style & kMultiTextStyleHScroll)
        options |= kTXNWantHScrollBarMask;
    if ((style & kMultiTextStyleMultiLine) == 0)
        options |= kTXNSingleLineOnlyMask;

    mHasBackground = mDlog != nullptr && (mDlog->GetOpenFlags() & kDlogOpen_TabPage) != 0 ? 1 : 0;
    mBackground = kThemeBackgroundTabPane;
    // Must come before ApplyBackground and TXNNewObject, which use the background rectangle and
    // the text frame set here.
    CalcBounds(bounds);
    ApplyBackground();
    OSStatus err = ZIM_CreateItemCustomControl(this, ".cntrlEditText.%NAME", sEditTextClass,
                                               sizeof kControlEvents / sizeof kControlEvents[0], kControlEvents,
                                               &COS_DlogItem_Mac_EditText::ControlHandler, top, left, bottom, right,
                                               mControl);
    if (err != noErr)
        return static_cast<short>(err);
    // Lets the control take the keyboard focus, also by a click; SetFocusPart then handles the
    // change.
    HIViewChangeFeatures(mControl, kControlSupportsFocus | kControlGetsFocusOnClick, 0);

    err = TXNNewObject(nullptr, GetWindowRef(), &mTextFrame, options, kTXNTextEditStyleFrameType, kTXNTextensionFile,
                       kTXNUnicodeEncoding, &mTextObject, &mFrameID, this);
    // The control stays in place in this case. With mTextObject null, ControlHandler declines its
    // events and the destructor has no text object to delete.
    if (err != noErr) {
        mTextObject = nullptr;
        return static_cast<short>(err);
    }
    SetUpTextObject(3);

    // An error from this call is returned at the end, but the setup still finishes, so a nonzero
    // result can come with a field that has its text object.
    err = InstallControlEventHandler(mControl, &COS_DlogItem_Mac_TextObject::KeyHandler,
                                     sizeof kKeyEvents / sizeof kKeyEvents[0], kKeyEvents, this, nullptr);
    SetReadOnly((style & kMultiTextStyleReadOnly) != 0 ? 1 : 0);
    SetFontAndSizeHoleText();
    return static_cast<short>(err);
}

void COS_DlogItem_Mac_EditText::VisibleOW(short visible)
{
    // A field about to be hidden gives up the keyboard focus first, or typing would still go to
    // it. The window is asked as well, so that a focus which has already moved to another control
    // is not cleared.
    if (!visible && mFocused && mControl != nullptr) {
        ControlRef focus = nullptr;
        WindowRef window = GetControlOwner(mControl);
        if (window != nullptr && GetKeyboardFocus(window, &focus) == noErr && focus == mControl)
            ClearKeyboardFocus(window);
    }
    // The text object has a visibility of its own, apart from the control's, so both must be
    // switched.
    if (mTextObject != nullptr) {
        TXNControlTag tag = kTXNVisibilityTag;
        TXNControlData data{};
        data.uValue = visible ? 1 : 0;
        if (TXNSetTXNObjectControls(mTextObject, false, 1, &tag, &data) != noErr)
            SysBeep(1);
    }
    COS_DlogItem_Uni::VisibleOW(visible);
}

// The text object is told to update separately, after the base class has drawn the item.
void COS_DlogItem_Mac_EditText::Draw()
{
    COS_DlogItem_Uni::Draw();
    if (mTextObject != nullptr)
        TXNForceUpdate(mTextObject);
}

// Font and size are applied again after the text is replaced, so that the new text gets the
// field's look. If the text can't be set, the formatting is left alone.
short COS_DlogItem_Mac_EditText::SetTextOW(CWString& text)
{
    short err = COS_DlogItem_Mac_TextObject::SetTextOW(text);
    if (err == 0)
        SetFontAndSizeHoleText();
    return err;
}

short COS_DlogItem_Mac_EditText::SetTextUtf8OW(CString& text)
{
    short err = COS_DlogItem_Mac_TextObject::SetTextUtf8OW(text);
    if (err == 0)
        SetFontAndSizeHoleText();
    return err;
}

// Moves the focus from the window's root view; the modifiers are passed through to the system
// call, which takes the direction from them.
void COS_DlogItem_Mac_EditText::AdvanceFocus(UInt32 modifiers)
{
    WindowRef window = GetWindowRef();
    if (window != nullptr)
        HIViewAdvanceFocus(HIViewGetRoot(window), modifiers);
}

// --- Focus -----------------------------------------------------------------------------------

void COS_DlogItem_Mac_EditText::SetTXFocus()
{
    if (mTextObject == nullptr)
        return;
    // In an active window the scroll bars stay active even without focus; in an inactive one they
    // follow the focus.
    TXNActivate(mTextObject, mFrameID, mActive ? kScrollBarsAlwaysActive : kScrollBarsSyncWithFocus);
    if (mFocused) {
        TXNFocus(mTextObject, mActive != 0);
        // Gaining focus selects the whole text, as usual for entry fields. Source-editor mode
        // skips this, so the caret and selection survive a change of focus or window activation.
        if (!mLuaEditor)
            TXNSelectAll(mTextObject);
    }
}

// mFocusDrawn keeps the ring from being drawn again while focus lasts. Losing focus in an active
// window erases the ring and resets the flag. Source-editor mode sets the flag but draws no ring,
// and an inactive field is left as it is.
void COS_DlogItem_Mac_EditText::DrawFocus()
{
    if (mFocused && mActive && !mFocusDrawn) {
        if (!mLuaEditor)
            DrawThemeFocusRect(&mBounds, true);
        mFocusDrawn = 1;
    } else if (!mFocused && mActive) {
        DrawThemeFocusRect(&mBounds, false);
        mFocusDrawn = 0;
    }
}

// Takes the requested part and returns in the same variable the part that really has focus. Asking
// for next or previous toggles: an unfocused field accepts and answers kMultiTextPart, while a
// focused one lets go and answers kControlFocusNoPart, so tabbing can move on. The text object
// must exist, which ControlHandler checks before calling.
OSStatus COS_DlogItem_Mac_EditText::SetFocusPart(ControlPartCode& part)
{
    bool focus = false;
    if (part == kMultiTextPart)
        focus = true;
    else if (part == kControlFocusNextPart || part == kControlFocusPrevPart)
        focus = !mFocused;
    // The text object is told directly only when the focus really changes.
    if (focus != (mFocused != 0)) {
        mFocused = focus ? 1 : 0;
        TXNFocus(mTextObject, focus);
    }
    part = mFocused ? kMultiTextPart : kControlFocusNoPart;
    // Runs even if the focus didn't change, to bring the scroll bars and selection in line with
    // mFocused and mActive.
    SetTXFocus();
    if (mControl != nullptr && IsControlVisible(mControl))
        DrawThemeEditTextFrame(&mBounds, mActive ? kThemeStateActive : kThemeStateInactive);
    DrawFocus();
    return noErr;
}

// --- Source-editor mode ------------------------------------------------------------------------

short COS_DlogItem_Mac_EditText::SetIsLuaEditor()
{
    if (mTextObject == nullptr)
        return 1;
    // The fields are top, left, bottom and right. The left margin of 16 keeps text clear of the
    // 14-pixel marker strip.
    TXNMargins margins{1, 16, 2, 1};
    TXNControlTag tags[] = {kTXNMarginsTag, kTXNWordWrapStateTag, kTXNDisableDragAndDropTag};
    // The values pair with the tags by position: margins, no automatic wrapping, and drag and drop
    // disabled.
    TXNControlData data[3]{};
    data[0].marginsPtr = &margins;
    data[1].uValue = kTXNNoAutoWrap;
    data[2].uValue = 1;
    TXNSetTXNObjectControls(mTextObject, false, 3, tags, data);
    mLuaEditor = 1;
    return 1;
}

// Draws the empty strip first, then sends the dialog a message to paint its markers over it, with
// this item's address as parameter. The strip ends above the horizontal scroll bar: a text frame
// from left 11 and bottom 129 gives a right edge of 25 and a bottom of 129 - 2 - 15 = 112.
void COS_DlogItem_Mac_EditText::DrawMarkerMargin()
{
    short scroll = (mStyle & kMultiTextStyleHScroll) != 0 ? kScrollBarHeight : 0;
    Rect strip{mTextFrame.top, mTextFrame.left, static_cast<short>(mTextFrame.bottom - 2 - scroll),
               static_cast<short>(mTextFrame.left + kMarkerMargin)};
    DrawThemeEditTextFrame(&strip, kThemeStateInactive);
    COS_DlogMgr* manager = ZIM_GetDlogMgr();
    if (manager != nullptr && mDlog != nullptr)
        manager->SendMsgf(mDlog, kMultiTextMsgDrawMarkers, reinterpret_cast<long>(this), 0L);
}

// Puts a focus ring around one line of text, starting 20 pixels left of the offset's position so
// that it reaches into the marker margin. The result is 1 even if nothing could be drawn.
short COS_DlogItem_Mac_EditText::DrawSelectionFrame(long offset, long line, long)
{
    if (mTextObject == nullptr)
        return 1;
    Point at{};
    Fixed width = 0, height = 0;
    if (TXNOffsetToPoint(mTextObject, static_cast<TXNOffset>(offset), &at) != noErr ||
        TXNGetLineMetrics(mTextObject, static_cast<UInt32>(line), &width, &height) != noErr)
        return 1;
    // Line metrics are 16.16 fixed-point numbers, and the shift keeps the whole pixels: a height
    // of 15.5 counts as 15.
    Rect frame{at.v, static_cast<short>(at.h - 20), static_cast<short>(at.v + (height >> 16)),
               static_cast<short>(at.h + (width >> 16))};
    CCacheTheme scope(GetWindowRef());
    DrawThemeFocusRect(&frame, true);
    return 1;
}

// Draws a marker picture beside the text at the given offset. A result of 0 means that the
// position is unknown or out of view.
short COS_DlogItem_Mac_EditText::DrawSelectionPoint(long offset, long, long picture)
{
    if (mTextObject == nullptr)
        return 0;
    Point at{};
    if (TXNOffsetToPoint(mTextObject, static_cast<TXNOffset>(offset), &at) != noErr)
        return 0;
    // The box starts 16 pixels left of the text, the width of the left margin: text at h 40 puts
    // the marker from 24 to 38.
    Rect box{at.v, static_cast<short>(at.h - 16), static_cast<short>(at.v + kMarkerBox),
             static_cast<short>(at.h - 16 + kMarkerBox)};
    Rect view{};
    TXNGetViewRect(mTextObject, &view);
    // A marker that would be cut off at the top or bottom is skipped whole, so it can't paint over
    // the frame or the area outside.
    if (box.top < view.top || box.bottom > view.bottom)
        return 0;
    CCacheTheme scope(GetWindowRef());
    COS_Picture marker(static_cast<short>(picture));
    GrafPtr port = nullptr;
    GetPort(&port);
    if (marker.GetPictData() != nullptr)
        marker.COS_DrawPicture(port, box, 0);
    return 1;
}

// Scrolls to an offset by placing an empty selection there, showing it, and then restoring the
// user's selection. Negative offsets count as 0.
short COS_DlogItem_Mac_EditText::ShowLine(long offset)
{
    if (mTextObject == nullptr)
        return 1;
    TXNOffset start = 0, end = 0;
    TXNGetSelection(mTextObject, &start, &end);
    TXNSetSelection(mTextObject, static_cast<TXNOffset>(offset < 0 ? 0 : offset),
                    static_cast<TXNOffset>(offset < 0 ? 0 : offset));
    TXNShowSelection(mTextObject, false);
    TXNSetSelection(mTextObject, start, end);
    return 1;
}

// --- Control events --------------------------------------------------------------------------

OSStatus COS_DlogItem_Mac_EditText::ControlHandler(EventHandlerCallRef, EventRef event, void*)
{
    ControlRef control = nullptr;
    auto* item = static_cast<COS_DlogItem_Mac_EditText*>(ZIM_ItemOfControlEvent(event, control));
    // Events can arrive before CreateOW has made the text object or after that has failed. They
    // are left to the default handling, and the cases below can rely on a text object.
    if (item == nullptr || item->mTextObject == nullptr)
        return eventNotHandledErr;
    WindowRef window = GetControlOwner(control);
    // The theme and text calls below draw into the current QuickDraw port, so the port must be the
    // control's window.
    if (window != nullptr)
        SetPortWindowPort(window);
    bool visible = IsControlVisible(control);
    ThemeDrawState state = item->mActive ? kThemeStateActive : kThemeStateInactive;
    switch (GetEventKind(event)) {
    case kEventControlDraw:
        if (!visible)
            return eventNotHandledErr;
        // The order matters, since later steps paint over earlier ones: background, text, frame,
        // focus ring, and last the marker strip on top of the text area.
        item->ApplyBackground();
        TXNDraw(item->mTextObject, nullptr);
        DrawThemeEditTextFrame(&item->mBounds, state);
        item->DrawFocus();
        if (item->mLuaEditor)
            item->DrawMarkerMargin();
        return noErr;
    case kEventControlHitTest: {
        if (!visible)
            return eventNotHandledErr;
        Point where{};
        GetEventParameter(event, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof where, nullptr, &where);
        // The whole field is one part, so a hit anywhere inside the bounds, border included, gives
        // the same code.
        ControlPartCode part = PtInRect(where, &item->mBounds) ? kMultiTextPart : kControlNoPart;
        SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
        return noErr;
    }
    case kEventControlSetFocusPart: {
        ControlPartCode part = kControlFocusNoPart;
        GetEventParameter(event, kEventParamControlPart, typeControlPartCode, nullptr, sizeof part, nullptr, &part);
        item->SetFocusPart(part);
        // The part goes back into the event because SetFocusPart may have changed it, for example
        // from next to kMultiTextPart.
        SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
        return noErr;
    }
    case kEventControlGetFocusPart: {
        ControlPartCode part = item->mFocused ? kMultiTextPart : kControlFocusNoPart;
        SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
        return noErr;
    }
    case kEventControlActivate:
    case kEventControlDeactivate:
        // mActive must change before the calls below, which read it. The state computed at the top
        // still has the old value, so the frame takes a fresh one.
        item->mActive = GetEventKind(event) == kEventControlActivate ? 1 : 0;
        item->ApplyBackground();
        item->SetTXFocus();
        DrawThemeEditTextFrame(&item->mBounds, item->mActive ? kThemeStateActive : kThemeStateInactive);
        item->DrawFocus();
        return noErr;
    case kEventControlSetCursor: {
        if (!visible)
            return eventNotHandledErr;
        TXNAdjustCursor(item->mTextObject, item->mRegion);
        Point where{};
        GetEventParameter(event, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof where, nullptr, &where);
        Rect text{};
        TXNGetRectBounds(item->mTextObject, nullptr, nullptr, &text);
        // Set after TXNAdjustCursor, so this choice is the one that stays: an I-beam over the text
        // and an arrow elsewhere, such as over the scroll bars.
        SetThemeCursor(PtInRect(where, &text) ? kThemeIBeamCursor : kThemeArrowCursor);
        return noErr;
    }
    case kEventControlClick:
    case kEventControlTrack: {
        if (!visible)
            return eventNotHandledErr;
        Point where{};
        GetEventParameter(event, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof where, nullptr, &where);
        // Focus comes before the click. Taking focus selects the whole text outside source-editor
        // mode, and TXNClick then replaces that with the caret or selection the user made.
        if (!item->mFocused && PtInRect(where, &item->mBounds) && window != nullptr)
            SetKeyboardFocus(window, control, kMultiTextPart);
        EventRecord record{};
        record.what = mouseDown;
        record.where = where;
        TXNClick(item->mTextObject, &record);
        // The text object has already handled the click, but the event is passed on so that the
        // default control handling runs too.
        return eventNotHandledErr;
    }
    case kEventControlBoundsChanged: {
        Rect bounds{};
        // If the event carries no new bounds, they are read from the control itself.
        if (GetEventParameter(event, kEventParamCurrentBounds, typeQDRectangle, nullptr, sizeof bounds, nullptr,
                              &bounds) != noErr)
            GetControlBounds(control, &bounds);
        // The text frame must be recalculated before it is handed to the text object, or the text
        // would keep its old place and size.
        item->CalcBounds(bounds);
        TXNSetFrameBounds(item->mTextObject, item->mTextFrame.top, item->mTextFrame.left, item->mTextFrame.bottom,
                          item->mTextFrame.right, item->mFrameID);
        return eventNotHandledErr;
    }
    default:
        return eventNotHandledErr;
    }
}
