// ZIM_CarbonRedraw.cpp — marking controls for redraw and drawing them.
#include "carbon/ZIM_CarbonRedraw.h"

namespace {

// Repaints controls by a route that depends on their window: in a compositing window direct
// drawing turns into a mark and the toolkit paints later, in a classic window the control is
// painted at once. The walk over a dialog's controls hands those it accepts, one by one, to the
// single-control drawing, which makes that choice. The helpers at the end work in a view's own
// coordinates and answer its region requests.
const OSType kZIM3ControlSignature = QMFourChar("zim3");
const UInt16 kLastDrawnIndex = 1999;
const short kFocusRingRoom = 4;

bool IsCompositing(WindowRef window)
{
    WindowAttributes attributes = 0;
    return GetWindowAttributes(window, &attributes) == noErr && (attributes & kWindowCompositingAttribute) != 0;
}

}  // namespace

OSStatus ZIM_HIViewSetNeedsDisplay(ControlRef control, Boolean needsDisplay)
{
    WindowRef window = GetControlOwner(control);
    if (window == nullptr)
        return noErr;
    WindowAttributes attributes = 0;
    OSStatus err = GetWindowAttributes(window, &attributes);
    if (err != noErr)
        return err;
    if ((attributes & kWindowCompositingAttribute) != 0) {
        HIRect frame{};
        HIViewGetFrame(control, &frame);
        return HIViewSetNeedsDisplayInRect(control, &frame, needsDisplay);
    }
    Rect bounds{};
    GetControlBounds(control, &bounds);
    return needsDisplay ? InvalWindowRect(window, &bounds) : ValidWindowRect(window, &bounds);
}

OSStatus ZIM_DrawControlInCurrentPort(ControlRef control)
{
    WindowRef window = GetControlOwner(control);
    // A skipped control answers noErr too, so the caller cannot tell a drawn control from a hidden
    // or inactive one. The null test comes first because the next test needs a window.
    if (window == nullptr || !IsWindowVisible(window) || !IsControlVisible(control) || !IsControlActive(control))
        return noErr;
    if (IsCompositing(window))
        return HIViewSetNeedsDisplay(control, true);
    // From here on there is no early return, so the saved port is put back on both branches.
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(window);
    if (control == HIViewGetRoot(window)) {
        DrawControls(window);
    } else {
        Draw1Control(control);
        Rect ring{};
        GetControlBounds(control, &ring);
        // Negative insets grow the rectangle: top 10, left 10, bottom 30, right 110 becomes 6, 6,
        // 34, 114.
        InsetRect(&ring, -kFocusRingRoom, -kFocusRingRoom);
        InvalWindowRect(window, &ring);
    }
    SetPort(saved);
    return noErr;
}

OSStatus ZIM_DrawOneControl(ControlRef control)
{
    return ZIM_DrawControlInCurrentPort(control);
}

OSStatus ZIM_DrawControls(WindowRef window)
{
    ControlRef root = nullptr;
    OSStatus result = GetRootControl(window, &root);
    if (result != noErr)
        return result;
    for (UInt16 index = 1; index <= kLastDrawnIndex; ++index) {
        ControlRef control = nullptr;
        // Sub-control indexes run from 1 without gaps, so the first one that fails marks the end.
        if (GetIndexedSubControl(root, index, &control) != noErr)
            break;
        ControlID id{};
        if (!IsControlVisible(control) || !IsControlActive(control) || GetControlID(control, &id) != noErr ||
            id.signature != kZIM3ControlSignature)
            continue;
        result = ZIM_DrawOneControl(control);
    }
    return result;
}

Rect ZIM_ViewLocalFrame(ControlRef view, short outset)
{
    Rect bounds{};
    GetControlBounds(view, &bounds);
    // Rect lists top, left, bottom, right: bounds of 20, 10, 40, 110 with outset 5 give -5, -5,
    // 25, 105.
    return Rect{static_cast<short>(-outset), static_cast<short>(-outset),
                static_cast<short>(bounds.bottom - bounds.top + outset),
                static_cast<short>(bounds.right - bounds.left + outset)};
}

OSStatus ZIM_ViewStructureRegion(EventHandlerCallRef call, EventRef event, ControlRef view)
{
    ControlPartCode part = 0;
    GetEventParameter(event, kEventParamControlPart, typeControlPartCode, nullptr, sizeof part, nullptr, &part);
    RgnHandle region = nullptr;
    // The region handle comes with the event and is filled in place, not replaced. If it is absent
    // the request falls through to the next handler.
    if (part == -1 &&
        GetEventParameter(event, QMFourChar("rgn "), typeWildCard, nullptr, sizeof region, nullptr, &region) == noErr &&
        region != nullptr) {
        Rect structure = ZIM_ViewLocalFrame(view, 5);
        RectRgn(region, &structure);
        return noErr;
    }
    return CallNextEventHandler(call, event);
}
