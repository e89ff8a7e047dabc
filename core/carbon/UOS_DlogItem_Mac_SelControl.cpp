// UOS_DlogItem_Mac_SelControl.cpp — COS_DlogItem_Mac_SelControl: the selection frame's custom
// control, a focus ring with eight drag handles around another item, and the handle test.
#include "carbon/UOS_DlogItem_Mac_Items.h"

#include <cstdio>

#include "carbon/ZIM_CarbonDialogs.h"
#include "carbon/ZIM_CarbonRedraw.h"
#include "dialog/UOS_Dlog.h"

namespace {

// Shared by all selection frames and handed to ZIM_CreateItemCustomControl at each creation.
ToolboxObjectClassRef sSelClass = nullptr;

// CreateOW passes the number of entries as a literal 3, so adding a kind here means changing that
// number too.
const EventTypeSpec kSelEvents[] = {
    {kEventClassControl, kEventControlDraw},
    {kEventClassControl, kEventControlClick},
    {kEventClassControl, kEventControlHitTest},
};

// The frame reaches 11 pixels beyond the item on each side. The ring lies 5 pixels in from the
// outer edge and so 6 outside the item.
enum : short { kHandleSize = 6, kFrameOutset = 11, kRingInset = 5 };

Rect Square(short top, short left)
{
    return Rect{top, left, static_cast<short>(top + kHandleSize), static_cast<short>(left + kHandleSize)};
}

}  // namespace

// The handles run clockwise from the top left corner, and PointInDragHandleOW turns their index
// into its result, so the order must stay. For a frame from left 0 to right 100 the left edges are
// 0, 47 and 94.
void ZIM_SelHandleRects(const Rect& r, Rect handles[8])
{
    const short midH = static_cast<short>(r.left + (r.right - r.left) / 2 - kHandleSize / 2);
    const short midV = static_cast<short>(r.top + (r.bottom - r.top) / 2 - kHandleSize / 2);
    const short right = static_cast<short>(r.right - kHandleSize);
    const short bottom = static_cast<short>(r.bottom - kHandleSize);
    handles[0] = Square(r.top, r.left);
    handles[1] = Square(r.top, midH);
    handles[2] = Square(r.top, right);
    handles[3] = Square(midV, right);
    handles[4] = Square(bottom, right);
    handles[5] = Square(bottom, midH);
    handles[6] = Square(bottom, r.left);
    handles[7] = Square(midV, r.left);
}

// Shrinks the caller's rectangle in place, so a 6 pixel handle is painted as a 4 pixel square.
void MAC_DrawMasterRect(Rect* r)
{
    InsetRect(r, 1, 1);
    PaintRect(r);
}

void MAC_DrawSlaveRect(Rect* r)
{
    InsetRect(r, 1, 1);
    FrameRect(r);
}

COS_DlogItem_Mac_SelControl::COS_DlogItem_Mac_SelControl(COS_Dlog* dialog, long itemNo)
    : COS_DlogItem_Uni_SelControl(dialog, itemNo)
{
    mType = kDlogItem_SelControl;
}

// After the base class has resized the frame, the controls of its window are drawn again. Without
// a control or a window, just the base class's part happens.
void COS_DlogItem_Mac_SelControl::ReSizeOW(Rect& frame, short redraw)
{
    COS_DlogItem_Uni_SelControl::ReSizeOW(frame, redraw);
    WindowRef window = mControl != nullptr ? GetControlOwner(mControl) : nullptr;
    if (window != nullptr)
        ZIM_DrawControls(window);
}

short COS_DlogItem_Mac_SelControl::CreateOW(char*, long, long fromRect, long top, long left, long bottom, long right)
{
    mPlatformState = fromRect == 0 ? 1 : 0;
    // With fromRect 0 the passed coordinates are replaced by the framed item's bounds, grown by
    // 11: top 50, left 20, bottom 70, right 120 become 39, 9, 81, 131. The item's control is asked
    // first, and its frame serves when it has none. Otherwise the coordinates are used as passed.
    if (fromRect == 0) {
        mOffsetV = 0;
        Rect bounds{};
        if (mItem != nullptr && mItem->GetControl() != nullptr)
            GetControlBounds(mItem->GetControl(), &bounds);
        else if (mItem != nullptr)
            mItem->GetFrameOW(bounds);
        OffsetRect(&bounds, 0, static_cast<short>(-mOffsetV));
        InsetRect(&bounds, -kFrameOutset, -kFrameOutset);
        top = bounds.top;
        left = bounds.left;
        bottom = bounds.bottom;
        right = bounds.right;
    }
    OSStatus err = ZIM_CreateItemCustomControl(this, ".cntrlSelection", sSelClass, 3, kSelEvents,
                                               &COS_DlogItem_Mac_SelControl::SelControlHandler,
                                               top, left, bottom, right, mControl);
    return static_cast<short>(err);
}

// Returns 0 outside the frame, 1 inside it but on no handle, and 2 to 9 for handles 0 to 7, so the
// middle of the right side is 5. Right and bottom edges count as inside. Where handles overlap on
// a small frame, the lower index wins.
short COS_DlogItem_Mac_SelControl::PointInDragHandleOW(long v, long h)
{
    Rect frame{};
    GetFrameOW(frame);
    auto inside = [v, h](const Rect& r) {
        return v >= r.top && v <= r.bottom && h >= r.left && h <= r.right;
    };
    if (!inside(frame))
        return 0;
    Rect handles[8];
    ZIM_SelHandleRects(frame, handles);
    for (short i = 0; i < 8; ++i)
        if (inside(handles[i]))
            return static_cast<short>(i + 2);
    return 1;
}

OSStatus COS_DlogItem_Mac_SelControl::SelControlHandler(EventHandlerCallRef, EventRef event, void*)
{
    ControlRef control = nullptr;
    auto* item = static_cast<COS_DlogItem_Mac_SelControl*>(ZIM_ItemOfControlEvent(event, control));
    if (item == nullptr)
        return eventNotHandledErr;
    switch (GetEventKind(event)) {
    // A click is answered with a beep and counted as handled, so it goes no further.
    case kEventControlClick:
        SysBeep(1);
        return noErr;
    case kEventControlDraw: {
        WindowRef window = GetControlOwner(control);
        GrafPtr saved = nullptr;
        // Drawing switches to the window's port, so the previous one is kept and set again before
        // returning.
        GetPort(&saved);
        if (window != nullptr)
            SetPort(GetWindowPort(window));
        Rect b{};
        GetControlBounds(control, &b);
        Rect inner = b;
        // Undoes the growth by 11 from CreateOW, which leaves the place of the framed item itself.
        InsetRect(&inner, kFrameOutset, kFrameOutset);
        OffsetRect(&inner, 0, item->mOffsetV);
        Rect ring = b;
        InsetRect(&ring, kRingInset, kRingInset);
        DrawThemeFocusRect(&ring, true);
        // Hidden handles leave the ring and the item number in place. The master's handles are
        // filled, the others are outlined.
        if (item->HandlesShown()) {
            Rect handles[8];
            ZIM_SelHandleRects(b, handles);
            for (Rect& handle : handles) {
                if (item->IsMaster())
                    MAC_DrawMasterRect(&handle);
                else
                    MAC_DrawSlaveRect(&handle);
            }
        }
        COS_DlogItem_Uni* framed = item->GetFramedItem();
        if (framed != nullptr) {
            char number[24];
            // The framed item's number is drawn inside the ring. 24 bytes hold the longest 64-bit
            // value with its sign and terminator.
            std::snprintf(number, sizeof number, "%ld", framed->GetItemNo());
            CFStringRef text = CFStringCreateWithCString(nullptr, number, kCFStringEncodingMacRoman);
            DrawThemeTextBox(text, kThemeSmallSystemFont, kThemeStateActive, false, &ring, 0, nullptr);
            CFRelease(text);
            // Drawing also moves the framed control into the frame, so the item follows when the
            // frame is moved or resized.
            if (framed->GetControl() != nullptr)
                SetControlBounds(framed->GetControl(), &inner);
        }
        SetPort(saved);
        return noErr;
    }
    default:
        return eventNotHandledErr;
    }
}
