// UOS_DlogItem_Mac_Splitter.cpp — COS_DlogItem_Mac_Splitter: the splitter's custom control,
// drawn as a theme pane splitter, which moves itself and the items on its sides while it is
// dragged; and the compositing helpers it measures with.
#include "carbon/UOS_DlogItem_Mac_Items.h"

#include "carbon/ZIM_CarbonDialogs.h"
#include "carbon/ZIM_CarbonRedraw.h"
#include "dialog/UOS_Dlog.h"
#include "foundation/ZIM_ErrorCodes.h"

namespace {

ToolboxObjectClassRef sSplitterClass = nullptr;

// CreateOW passes the number of entries as a literal 6, which has to match this table.
const EventTypeSpec kSplitterEvents[] = {
    {kEventClassControl, kEventControlDraw},      {kEventClassControl, kEventControlTrack},
    {kEventClassControl, kEventControlSetCursor}, {kEventClassControl, kEventControlHitTest},
    {kEventClassControl, kEventControlClick},     {kEventClassControl, kEventControlHit},
};

// A control that is null or has no window leaves the attributes at 0 and so counts as not
// compositing.
bool IsCompositing(ControlRef control)
{
    WindowRef window = control != nullptr ? GetControlOwner(control) : nullptr;
    WindowAttributes attributes = 0;
    if (window != nullptr)
        GetWindowAttributes(window, &attributes);
    return (attributes & kWindowCompositingAttribute) != 0;
}

// QuickDraw counts down from the top, Quartz up from the bottom. In a port 400 high, a rectangle
// from top 10 to bottom 30 gets y 370 and height 20.
HIRect ToQuartz(const Rect& r, short portHeight)
{
    return HIRect{{static_cast<double>(r.left), static_cast<double>(portHeight - r.bottom)},
                  {static_cast<double>(r.right - r.left), static_cast<double>(r.bottom - r.top)}};
}

}  // namespace

// Converts from view's coordinates to root's. The input is copied before out is written, so both
// may be the same rectangle. The shorts drop fractions, while quartz receives the unrounded
// numbers, still counted from the top. The outputs are filled even if the conversion fails, with
// its error as the result.
OSStatus QDRect2CompositeRect(ControlRef root, Rect* out, ControlRef view, Rect* in, CGRect* quartz)
{
    if (out == nullptr || in == nullptr)
        return paramErr;
    HIRect r{{static_cast<double>(in->left), static_cast<double>(in->top)},
             {static_cast<double>(in->right - in->left), static_cast<double>(in->bottom - in->top)}};
    OSStatus err = HIViewConvertRect(&r, view, root);
    out->left = static_cast<short>(r.origin.x);
    out->top = static_cast<short>(r.origin.y);
    out->right = static_cast<short>(r.origin.x + r.size.width);
    out->bottom = static_cast<short>(r.origin.y + r.size.height);
    if (quartz != nullptr)
        *quartz = CGRectMake(r.origin.x, r.origin.y, r.size.width, r.size.height);
    return err;
}

// In a compositing window control bounds are relative to the parent view, and flag 1 asks to have
// them converted to the root view. In other windows the bounds are returned as they are, whatever
// the flags say.
short GetCompositingCleanControlBounds(COS_DlogItem_Uni*, ControlRef control, Rect* bounds, long flags)
{
    if (control == nullptr || bounds == nullptr)
        return kZIMErr_Missing;
    GetControlBounds(control, bounds);
    if (!IsCompositing(control))
        return 0;
    WindowRef window = GetControlOwner(control);
    ControlRef root = window != nullptr ? HIViewGetRoot(window) : nullptr;
    if (window == nullptr || root == nullptr)
        return kZIMErr_Missing;
    if (flags & 1) {
        Rect in = *bounds;
        QDRect2CompositeRect(root, bounds, HIViewGetSuperview(control), &in, nullptr);
    }
    return 0;
}

// Returns 1 or 0, and a failure to get the bounds counts as outside. The right and bottom edges
// are excluded: with left 10 and right 14, positions 10 to 13 hit.
short CompositingCleanPtInControl(COS_DlogItem_Uni* item, ControlRef control, Point where, long flags)
{
    Rect bounds{};
    if (GetCompositingCleanControlBounds(item, control, &bounds, flags) != 0)
        return 0;
    return where.v >= bounds.top && where.v < bounds.bottom && where.h >= bounds.left && where.h < bounds.right ? 1
                                                                                                                : 0;
}

short COS_DlogItem_Mac_Splitter::CreateOW(char*, long, long style, long top, long left, long bottom, long right)
{
    // Track reads the style for its direction and the handler for the cursor, so it is kept in the
    // item.
    mStyle = style;
    OSStatus err = ZIM_CreateItemCustomControl(this, ".cntrlSplitter.%NAME", sSplitterClass, 6, kSplitterEvents,
                                               &COS_DlogItem_Mac_Splitter::SplitterControlHandler,
                                               top, left, bottom, right, mControl);
    return static_cast<short>(err);
}

// Runs its own loop until the button is released, so the call returns when the drag is over. Each
// round moves the splitter by the distance since the previous round and passes the same distance
// on to the neighbouring items.
void COS_DlogItem_Mac_Splitter::Track(Point start)
{
    WindowRef window = mControl != nullptr ? GetControlOwner(mControl) : nullptr;
    CGrafPtr port = window != nullptr ? GetWindowPort(window) : nullptr;
    const bool horizontal = (mStyle & kSplitterStyleHorizontal) != 0;
    Point last = start;
    MouseTrackingResult result = 0;
    while (result != kMouseTrackingMouseUp) {
        Point where = last;
        // The call waits for the mouse and updates where and result. An error ends the drag with
        // what has been moved so far.
        if (TrackMouseLocation(port, &where, &result) != noErr)
            break;
        Rect bounds{};
        GetControlBounds(mControl, &bounds);
        if (horizontal) {
            // The horizontal style follows sideways movement and ignores the rest: from 100 to 108
            // gives a step of 8.
            short dh = static_cast<short>(where.h - last.h);
            OffsetRect(&bounds, dh, 0);
            SetControlBounds(mControl, &bounds);
            SplitterResizeItemSize(dh, 0);
        } else {
            short dv = static_cast<short>(where.v - last.v);
            OffsetRect(&bounds, 0, dv);
            SetControlBounds(mControl, &bounds);
            SplitterResizeItemSize(0, dv);
        }
        // The next step counts from here. Without this the distance already covered would be added
        // again in each round.
        last = where;
        // Control does not go back to the event loop during the drag, so the dialog is redrawn in
        // each round.
        if (mDlog != nullptr)
            mDlog->OS_RedrawDlog();
        InvalOW();
    }
    if (mDlog != nullptr)
        mDlog->OS_RedrawDlog();
}

OSStatus COS_DlogItem_Mac_Splitter::SplitterControlHandler(EventHandlerCallRef, EventRef event, void*)
{
    ControlRef control = nullptr;
    auto* item = static_cast<COS_DlogItem_Mac_Splitter*>(ZIM_ItemOfControlEvent(event, control));
    UInt32 kind = GetEventKind(event);
    // Kinds above kEventControlTrack are turned away here, so a case added below for a higher one
    // would not be reached.
    if (item == nullptr || kind > kEventControlTrack)
        return eventNotHandledErr;
    switch (kind) {
    // Reported as handled without doing anything; the drag is started by the track event.
    case kEventControlHit:
    case kEventControlClick:
        return noErr;
    case kEventControlHitTest: {
        Point where{};
        GetEventParameter(event, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof where, nullptr, &where);
        // Flag 1 makes the test use root view coordinates in a compositing window. Part 0 tells
        // the caller that nothing was hit, and the answer travels back as an event parameter.
        ControlPartCode part = CompositingCleanPtInControl(item, control, where, 1) ? kSplitterHitPart : 0;
        SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
        return noErr;
    }
    case kEventControlDraw: {
        WindowRef window = GetControlOwner(control);
        CGrafPtr port = window != nullptr ? GetWindowPort(window) : nullptr;
        CGContextRef context = nullptr;
        // Without a port or a context nothing is drawn, yet the event counts as handled. From here
        // on the context must be closed by QDEndCGContext before returning.
        if (port == nullptr || QDBeginCGContext(port, &context) != noErr)
            return noErr;
        Rect portBounds{};
        GetPortBounds(port, &portBounds);
        short height = static_cast<short>(portBounds.bottom - portBounds.top);
        RgnHandle clip = NewRgn();
        GetPortClipRegion(port, clip);
        Rect clipBounds{};
        GetRegionBounds(clip, &clipBounds);
        DisposeRgn(clip);
        // The Quartz context does not take over the port's clip, so it is set by hand. The
        // bounding box of the region is used, not its exact shape.
        HIRect q = ToQuartz(clipBounds, height);
        CGContextClipToRect(context, CGRectMake(q.origin.x, q.origin.y, q.size.width, q.size.height));
        Rect bounds{};
        GetControlBounds(control, &bounds);
        // In a compositing window the splitter is drawn from its own corner, so its bounds are
        // shifted to start at 0, 0.
        if (IsCompositing(control))
            OffsetRect(&bounds, static_cast<short>(-bounds.left), static_cast<short>(-bounds.top));
        HIRect drawn = ToQuartz(bounds, height);
        HIThemeSplitterDrawInfo info{0, kThemeStateActive, kHIThemeSplitterAdornmentMetal};
        HIThemeDrawPaneSplitter(&drawn, &info, context, kHIThemeOrientationNormal);
        QDEndCGContext(port, &context);
        return noErr;
    }
    case kEventControlSetCursor:
        // The cursor depends on kSplitterStyleUpDownCursor, whereas Track decides by
        // kSplitterStyleHorizontal, so a style has to set both to suit each other.
        SetThemeCursor((item->GetStyle() & kSplitterStyleUpDownCursor) ? kThemeResizeUpDownCursor
                                                                          : kThemeResizeLeftRightCursor);
        return noErr;
    case kEventControlTrack: {
        Point start{};
        GetEventParameter(event, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof start, nullptr, &start);
        item->Track(start);
        return noErr;
    }
    default:
        return eventNotHandledErr;
    }
}
