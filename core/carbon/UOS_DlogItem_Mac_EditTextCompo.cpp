// UOS_DlogItem_Mac_EditTextCompo.cpp — COS_DlogItem_Mac_EditTextCompo: the edit field of
// compositing windows, a text view inside a scroll view; the scroll view draws the edit
// frame and the focus ring around both.
#include "carbon/UOS_DlogItem_Mac_MultiText.h"

#include "carbon/ZIM_CarbonDialogs.h"
#include "carbon/ZIM_CarbonRedraw.h"
#include "dialog/UOS_Dlog.h"

namespace {

// KeyHandler is installed for these on the text view alone, the view that takes the keyboard
// focus. Raw key-downs and repeats are listed separately because Carbon reports a held key as
// repeats, not as further key-downs.
const EventTypeSpec kKeyEvents[] = {
    {kEventClassTextInput, kEventTextInputUnicodeForKeyEvent},
    {kEventClassMouse, kEventMouseDown},
    {kEventClassKeyboard, kEventRawKeyDown},
    {kEventClassKeyboard, kEventRawKeyRepeat},
};
// Installed on both the scroll view and the text view with the same handler; ViewHandler tells the
// two apart by comparing the view with mControl.
const EventTypeSpec kFrameEvents[] = {
    {kEventClassControl, kEventControlGetPartRegion},
    {kEventClassControl, kEventControlDraw},
};
const OptionBits kScrollViewAttributes = 0x101;

ControlRef DirectControl(EventRef event)
{
    // Starts as null so that an event without a control as its direct object answers null, which
    // ViewHandler turns into eventNotHandledErr.
    ControlRef control = nullptr;
    GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr, &control);
    return control;
}

}  // namespace

// Builds from the outside in: the scroll view goes into the parent, the text view into the scroll
// view, and the text object is then taken from the text view. The first failing step returns its
// error and leaves the views made so far in place, so mControl can be set while there is no text
// object yet.
short COS_DlogItem_Mac_EditTextCompo::CreateOW(char*, long, long style, long top, long left, long bottom, long right)
{
    mStyle = style;
    HIViewRef parent = ZIM_ItemEmbeddingView(this);
    if (parent == nullptr)
        return paramErr;
    // The item's bounds are edges, an HIRect is an origin and a size: left 10 and right 110 become
    // x 10 and width 100.
    HIRect frame{{static_cast<double>(left), static_cast<double>(top)},
                 {static_cast<double>(right - left), static_cast<double>(bottom - top)}};

    // The vertical bar is asked for whatever the style, since a scroll view needs at least one
    // direction; auto-hide below keeps it out of sight while the text fits.
    OptionBits scrollOptions = kHIScrollViewOptionsVertScroll;
    if (style & kMultiTextStyleHScroll)
        scrollOptions |= kHIScrollViewOptionsHorizScroll;
    HIViewRef scroll = nullptr;
    OSStatus err = HIScrollViewCreate(scrollOptions, &scroll);
    if (err != noErr)
        return static_cast<short>(err);
    mControl = scroll;
    HIScrollViewSetScrollBarAutoHide(scroll, true);
    HIViewSetFrame(scroll, &frame);
    HIViewSetVisible(scroll, true);
    HIViewAddSubview(parent, scroll);
    HIViewChangeAttributes(scroll, kScrollViewAttributes, 0);

    // The scroll bits reach the text object only in a multi-line field. With
    // kMultiTextStyleHScroll alone, the scroll view gets its horizontal bar but the text object
    // just kTXNSingleLineOnlyMask.
    TXNFrameOptions options =
        kTXNDontDrawCaretWhenInactiveMask | kTXNDontDrawSelectionWhenInactiveMask | kTXNMonostyledTextMask;
    if (style & kMultiTextStyleMultiLine) {
        if (style & kMultiTextStyleVScroll)
            options |= kTXNWantVScrollBarMask;
        if (style & kMultiTextStyleHScroll)
            options |= kTXNWantHScrollBarMask;
    } else {
        options |= kTXNSingleLineOnlyMask;
    }
    // In the scroll view's own coordinates, hence the origin 0, 0: the text view fills it.
    HIRect inner{{0, 0}, frame.size};
    err = HITextViewCreate(&inner, 0, options, &mTextView);
    if (err != noErr)
        return static_cast<short>(err);
    HIViewAddSubview(scroll, mTextView);
    HIViewSetFrame(mTextView, &inner);
    HIViewSetVisible(mTextView, true);
    err = SetControlID(GetItemNo());
    if (err != noErr)
        return static_cast<short>(err);

    mTextObject = HITextViewGetTXNObject(mTextView);
    if (mTextObject == nullptr)
        return paramErr;
    SetUpTextObject(3);

    InstallControlEventHandler(mTextView, &COS_DlogItem_Mac_TextObject::KeyHandler,
                               sizeof kKeyEvents / sizeof kKeyEvents[0], kKeyEvents, this, nullptr);
    InstallControlEventHandler(scroll, &COS_DlogItem_Mac_EditTextCompo::ViewHandler,
                               sizeof kFrameEvents / sizeof kFrameEvents[0], kFrameEvents, this, nullptr);
    err = InstallControlEventHandler(mTextView, &COS_DlogItem_Mac_EditTextCompo::ViewHandler,
                                     sizeof kFrameEvents / sizeof kFrameEvents[0], kFrameEvents, this, nullptr);
    SetReadOnly((style & kMultiTextStyleReadOnly) != 0 ? 1 : 0);
    SetFontAndSizeHoleText();
    return static_cast<short>(err);
}

// The text object keeps a visibility of its own besides the control's, so both are told. A field
// whose creation stopped early has no text object and changes only the control.
void COS_DlogItem_Mac_EditTextCompo::VisibleOW(short visible)
{
    if (mTextObject != nullptr) {
        TXNControlTag tag = kTXNVisibilityTag;
        TXNControlData data{};
        data.uValue = visible ? 1 : 0;
        TXNSetTXNObjectControls(mTextObject, false, 1, &tag, &data);
    }
    COS_DlogItem_Uni::VisibleOW(visible);
}

void COS_DlogItem_Mac_EditTextCompo::AdvanceFocus(UInt32 modifiers)
{
    WindowRef window = GetWindowRef();
    ControlRef focus = nullptr;
    // Without a focused control the search starts at the root view. The modifiers are those of the
    // key that led here; HIViewAdvanceFocus takes the direction from them.
    if (window != nullptr && GetKeyboardFocus(window, &focus) == noErr)
        HIViewAdvanceFocus(focus != nullptr ? focus : HIViewGetRoot(window), modifiers);
}

OSStatus COS_DlogItem_Mac_EditTextCompo::ViewHandler(EventHandlerCallRef call, EventRef event, void* data)
{
    auto* item = static_cast<COS_DlogItem_Mac_EditTextCompo*>(data);
    ControlRef view = DirectControl(event);
    if (item == nullptr || view == nullptr)
        return eventNotHandledErr;
    if (GetEventKind(event) == kEventControlGetPartRegion)
        return ZIM_ViewStructureRegion(call, event, view);
    // The standard drawing runs first, so that the frame and the ring land on top of it.
    OSStatus result = CallNextEventHandler(call, event);
    if (view != item->mControl) {
        // The text view drew: the scroll view draws its frame around it again.
        if (item->mControl != nullptr)
            HIViewSetNeedsDisplay(item->mControl, true);
        return result;
    }
    // The scroll view drew: the frame 1 pixel outside it and the focus ring.
    WindowRef window = GetControlOwner(view);
    if (window == nullptr)
        return result;
    CCacheTheme scope(window);
    Rect frame = ZIM_ViewLocalFrame(view, 1);
    DrawThemeEditTextFrame(&frame, ::IsControlActive(view) ? kThemeStateActive : kThemeStateInactive);
    ControlRef focus = nullptr;
    GetKeyboardFocus(window, &focus);
    // The focus belongs to the inner text view although the ring goes around the scroll view. The
    // null test keeps a missing focus from matching a missing text view.
    if (focus != nullptr && focus == item->mTextView && (item->mStyle & kMultiTextStyleNoFocusRing) == 0)
        DrawThemeFocusRect(&frame, true);
    return result;
}
