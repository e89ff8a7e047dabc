// UOS_Resourcer_DlogItem.cpp — one item of a dialog edited as a layout: selection, handle
// hits, dragging of the frame and its edges, and the picture drawn in the item's place.
// Frames and handles are drawn inverting, so drawing the same shape again erases it.
#include "dialog/UOS_Resourcer_DlogItem.h"

#include <new>

#include "dialog/UOS_Dlog.h"
#include "dialog/UOS_Dlog_Uni.h"
#include "dialog/UOS_DlogItem_Uni.h"
#include "foundation/UZIM_DebugLog.h"
#include "platform/OS_Drawing.h"
#include "platform/UOS_Picture.h"

namespace {

constexpr short kHandleSize = 4;

// Inverting restores the pixels only when exactly the same rectangle is drawn again, which is why
// the callers keep the drawn frame apart from the edited one.
void InvertSquaresAndFrame(ZIM_EditRect& frame)
{
    ZIM_EditRect squares[8];
    ZIM_EditHandleSquares(frame, squares);
    for (ZIM_EditRect& square : squares)
        OS_InvertFrameRect(0, *square.GetRect());
    OS_InvertFrameRect(0, *frame.GetRect());
}

}  // namespace

namespace {
OpaqueWindowPtr* WindowOf(COS_Dlog* dialog)
{
    COS_Dlog_Uni* platform = dialog != nullptr ? dialog->GetOS_Dlog() : nullptr;
    return platform != nullptr ? platform->GetWindowRef() : nullptr;
}
}  // namespace

// The current port is saved before any switch. Without a window mPort stays null and the port that
// was current stays so. Scopes may nest, as when DrawDragRect calls HideLastDragRect: the inner
// one returns to the port the outer one set.
COS_Dlog_SetHDC::COS_Dlog_SetHDC(OpaqueWindowPtr* window) : mWindow(window)
{
    GetPort(&mSaved);
    if (window != nullptr)
        mPort = GetWindowPort(window);
    if (mPort != nullptr)
        SetPort(mPort);
}

COS_Dlog_SetHDC::COS_Dlog_SetHDC(COS_Dlog* dialog) : COS_Dlog_SetHDC(WindowOf(dialog)) {}

COS_Dlog_SetHDC::~COS_Dlog_SetHDC()
{
    if (mSaved != nullptr)
        SetPort(mSaved);
}

// The order must match ItemsDragHandle, because PointInDragHandle adds the index to
// kDragHandle_TopLeft: index 3, the right square, becomes 2 + 3 = 5, kDragHandle_Right.
void ZIM_EditHandleSquares(ZIM_EditRect& frame, ZIM_EditRect squares[8])
{
    squares[0].SizeTL(kHandleSize, kHandleSize, &frame);
    squares[1].SizeT(kHandleSize, kHandleSize, &frame);
    squares[2].SizeTR(kHandleSize, kHandleSize, &frame);
    squares[3].SizeR(kHandleSize, kHandleSize, &frame);
    squares[4].SizeBR(kHandleSize, kHandleSize, &frame);
    squares[5].SizeB(kHandleSize, kHandleSize, &frame);
    squares[6].SizeBL(kHandleSize, kHandleSize, &frame);
    squares[7].SizeL(kHandleSize, kHandleSize, &frame);
}

// mFrame is a copy of the item's frame. Drags change only this copy, and the live item gets it in
// PreparePreviewAfterDrag.
COS_Resourcer_DlogItem::COS_Resourcer_DlogItem(COS_DlogItem_Uni* item) : mItem(item)
{
    if (mItem != nullptr) {
        Rect frame{};
        mItem->GetFrameOW(frame);
        mFrame = frame;
    }
}

COS_Resourcer_DlogItem::~COS_Resourcer_DlogItem()
{
    delete mPreview;
}

// Nothing is drawn here; the next MessageHandler call sees kResourcer_Redraw and draws the picture
// and the frame.
void COS_Resourcer_DlogItem::Select()
{
    mSelected = 1;
    mRedrawMark = 1;
    mState = kResourcer_Redraw;
}

void COS_Resourcer_DlogItem::UnSelect()
{
    mSelected = 0;
    mRedrawMark = 1;
    mState = kResourcer_Redraw;
}

void COS_Resourcer_DlogItem::ShowDragRect()
{
    mRedrawMark = 1;
    mState = kResourcer_Redraw;
}

void COS_Resourcer_DlogItem::HideDragRect()
{
    mRedrawMark = 0;
    mState = kResourcer_Redraw;
}

ItemsDragHandle COS_Resourcer_DlogItem::PointInDragHandle(long v, long h)
{
    // PtInRect takes the horizontal value first, the reverse of this method's own order. A point
    // outside returns before the last mouse position is touched.
    if (!mFrame.PtInRect(static_cast<short>(h), static_cast<short>(v)))
        return kDragHandle_None;
    mLastV = static_cast<int32_t>(v);
    mLastH = static_cast<int32_t>(h);
    ZIM_EditRect squares[8];
    ZIM_EditHandleSquares(mFrame, squares);
    // The first square hit wins, so where the squares of a small frame overlap, the lower handle
    // number is given.
    for (int i = 0; i < 8; ++i)
        if (squares[i].PtInRect(static_cast<short>(h), static_cast<short>(v)))
            return static_cast<ItemsDragHandle>(kDragHandle_TopLeft + i);
    return kDragHandle_Inside;
}

// Works on the difference to the last position, not on the point itself. From v 50, h 80 to v 53,
// h 78, dv is 3 and dh is -2: the inside handle moves the whole frame by both, while the right
// handle only takes 2 off r.right.
void COS_Resourcer_DlogItem::DragHandle(ItemsDragHandle handle, long v, long h)
{
    short dv = static_cast<short>(v - mLastV);
    short dh = static_cast<short>(h - mLastH);
    Rect& r = *mFrame.GetRect();
    bool changed = true;
    switch (handle) {
    case kDragHandle_Inside: mFrame.MoveRect(dh, dv); break;
    case kDragHandle_Top: r.top = static_cast<short>(r.top + dv); break;
    case kDragHandle_Right: r.right = static_cast<short>(r.right + dh); break;
    case kDragHandle_Bottom: r.bottom = static_cast<short>(r.bottom + dv); break;
    case kDragHandle_Left: r.left = static_cast<short>(r.left + dh); break;
    default: changed = false; break;  // the corners change nothing
    }
    if (changed && (dv != 0 || dh != 0))
        DrawDragRect();
    // Stored even when the frame did not change, so that the next call measures from this point
    // and not from an older one.
    mLastV = static_cast<int32_t>(v);
    mLastH = static_cast<int32_t>(h);
}

// The picture is taken from the window's pixels, so the capture has to come before VisibleOW(0)
// hides the live item. An existing preview is refilled rather than replaced.
void COS_Resourcer_DlogItem::MakePreview()
{
    if (mItem == nullptr)
        return;
    COS_Dlog_SetHDC port(mItem->GetDlog());
    Rect area = *mFrame.GetRect();
    if (mPreview != nullptr) {
        mPreview->CaptureAreaFromWindow(port.GetCurHDC(), area);
    } else {
        // The platform may not capture window areas; the preview then stays empty.
        auto* picture = new (std::nothrow) COS_Picture(port.GetCurHDC(), area);
        if (picture != nullptr && picture->GetPictData() != nullptr)
            mPreview = picture;
        else
            delete picture;
    }
    mItem->VisibleOW(0);
}

void COS_Resourcer_DlogItem::DrawPreview()
{
    if (mItem == nullptr)
        return;
    COS_Dlog_SetHDC port(mItem->GetDlog());
    if (mPreview != nullptr) {
        Rect area = *mFrame.GetRect();
        mPreview->COS_DrawPicture(port.GetCurHDC(), area, 0);
    }
    DrawItemNumber();
    // The picture has been painted over the area of the inverted frame, so the frame counts as no
    // longer drawn. If mDrawnFrame kept its value, HideLastDragRect would invert it once more and
    // leave a frame instead of removing one.
    mDrawnFrame.Set(0, 0, 0, 0);
}

void COS_Resourcer_DlogItem::DrawItemNumber()
{
    if (mShowNumber)
        ZIM_WriteErrorLog("DrawItemNumber nicht implementiert...");
}

// Erases the frame drawn last before inverting the new one, and remembers the new one as a copy,
// since mFrame will have moved on by the time it must be erased.
void COS_Resourcer_DlogItem::DrawDragRect()
{
    if (!mSelected || mItem == nullptr)
        return;
    COS_Dlog_SetHDC port(mItem->GetDlog());
    HideLastDragRect();
    InvertSquaresAndFrame(mFrame);
    mDrawnFrame = mFrame;
}

void COS_Resourcer_DlogItem::HideLastDragRect()
{
    if (!mSelected || mDrawnFrame.IsRectEmpty() || mItem == nullptr)
        return;
    COS_Dlog_SetHDC port(mItem->GetDlog());
    InvertSquaresAndFrame(mDrawnFrame);
    // Marked empty so that a second call returns early instead of inverting the frame back onto
    // the window.
    mDrawnFrame.Set(0, 0, 0, 0);
}

void COS_Resourcer_DlogItem::PreparePreviewAfterDrag()
{
    if (mItem == nullptr)
        return;
    mItem->VisibleOW(1);
    mItem->ReSizeOW(*mFrame.GetRect(), 0);
}

// Each call takes one step, so a new item needs two calls to appear: the first captures and hides
// it, the second draws. Shown and Idle last until another method sets a state.
void COS_Resourcer_DlogItem::MessageHandler()
{
    switch (mState) {
    case kResourcer_Capture:
        MakePreview();
        mState = kResourcer_Redraw;
        break;
    case kResourcer_Redraw:
        // The picture goes first, because drawn after the drag frame it would cover it.
        DrawPreview();
        DrawDragRect();
        mState = kResourcer_Idle;
        break;
    case kResourcer_Dropped:
        PreparePreviewAfterDrag();
        mState = kResourcer_Shown;
        break;
    default:
        break;
    }
}
