// UOS_Resourcer_DlogSize.cpp — the layout editor's grow box: hit, drag, window resize, and
// its drawing, inverted so that drawing it again erases it.
#include "dialog/UOS_Resourcer_DlogSize.h"

#include "dialog/UOS_Dlog.h"
#include "platform/OS_Drawing.h"

namespace {

constexpr short kBoxSize = 10;

}  // namespace

// A missing dialog counts as 0 by 0. For a window 200 high and 300 wide the box begins at top 190,
// left 290. Recording it in mDrawnBox lets the first redraw erase it.
COS_Resourcer_DlogSize::COS_Resourcer_DlogSize(COS_Dlog* dlog) : mDlog(dlog)
{
    long height = mDlog != nullptr ? mDlog->OS_GetHeight() : 0;
    long width = mDlog != nullptr ? mDlog->OS_GetWidth() : 0;
    ZIM_EditRect window;
    window.Set(0, 0, static_cast<short>(height), static_cast<short>(width));
    mBox.SizeBR(kBoxSize, kBoxSize, &window);
    InvertBox(mBox);
    mDrawnBox = mBox;
}

void COS_Resourcer_DlogSize::InvertBox(ZIM_EditRect& box)
{
    // The port is switched before the pen mode is read, because the mode belongs to the current
    // port and must be put back in the same one.
    COS_Dlog_SetHDC port(mDlog);
    short mode = GetPortPenMode();
    PenMode(patXor);
    OS_FillRect(0, *box.GetRect());
    PenMode(mode);
}

void COS_Resourcer_DlogSize::PointInDragHandle(long v, long h)
{
    // Cleared first, so that a press outside the box ends an earlier drag.
    mDragging = 0;
    if (!mBox.PtInRect(static_cast<short>(h), static_cast<short>(v)))
        return;
    mLastV = static_cast<int32_t>(v);
    mLastH = static_cast<int32_t>(h);
    mDragging = 1;
}

void COS_Resourcer_DlogSize::DragHandle(long v, long h)
{
    if (mDragging) {
        mBox.MoveRect(static_cast<short>(h - mLastH), static_cast<short>(v - mLastV));
        DrawDragRect();
    }
    mLastV = static_cast<int32_t>(v);
    mLastH = static_cast<int32_t>(h);
}

// The new size is the old one plus the box's movement since it was drawn: with height 200 and the
// top going from 190 to 205, the height becomes 215. The old box is erased before the resize and
// the new one drawn after it, when the window has its new size. mDrawnBox is updated last, or the
// same movement would be added again next time.
void COS_Resourcer_DlogSize::DrawDragRect()
{
    if (mBox.IsRectEqual(mDrawnBox) || mDrawnBox.IsRectEmpty() || mDlog == nullptr)
        return;
    InvertBox(mDrawnBox);
    long height = mDlog->OS_GetHeight() + mBox.Top() - mDrawnBox.Top();
    long width = mDlog->OS_GetWidth() + mBox.Left() - mDrawnBox.Left();
    mDlog->OS_SizeDlog(height, width);
    InvertBox(mBox);
    mDrawnBox = mBox;
}

void COS_Resourcer_DlogSize::MessageHandler()
{
    switch (mState) {
    // There is no picture to take for the box, so this state only leads on to the redraw.
    case kResourcer_Capture:
        mState = kResourcer_Redraw;
        break;
    case kResourcer_Redraw:
        // The box drawn before goes first: drawing inverts, so a second drawing would erase.
        if (!mDrawnBox.IsRectEmpty())
            InvertBox(mDrawnBox);
        InvertBox(mBox);
        mDrawnBox = mBox;
        mState = kResourcer_Idle;
        break;
    case kResourcer_Dropped:
        mState = kResourcer_Shown;
        break;
    default:
        break;
    }
}
