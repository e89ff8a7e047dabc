// UOS_DlogItem_Uni.cpp — COS_DlogItem_Uni: creation, the frame and its adjustment on a dialog
// resize, writing the frame back into the description, and change marking.
#include "dialog/UOS_DlogItem_Uni.h"

#include <cmath>

#include "dialog/UOS_Dlog.h"
#include "dialog/UOS_DlogResource.h"
#include "foundation/ZIM_globale.h"

namespace {
short ToShort(long value)
{
    return static_cast<short>(static_cast<int16_t>(value));
}
}  // namespace

COS_DlogItem_Uni::COS_DlogItem_Uni(COS_Dlog* dialog, long itemNo) : mDlog(dialog), mItemNo(itemNo) {}

COS_DlogItem_Uni::~COS_DlogItem_Uni() = default;

short COS_DlogItem_Uni::Create(char* title, long anchoring, long style, long top, long left, long bottom,
                               long right)
{
    mAnchoring = anchoring;
    mStyle = style;
    return CreateOW(title, anchoring, style, top, left, bottom, right);
}

short COS_DlogItem_Uni::CreateOW(char*, long, long, long, long, long, long)
{
    DEBUGSTR("zim3/Zim/XDialog/UOS_DlogItem_Uni", __LINE__, "Not Implemted");
    return kZIMErr_NotImplemented;
}

void COS_DlogItem_Uni::GetFrameOW(Rect& frame)
{
    frame = mFrame;
}

void COS_DlogItem_Uni::ReSizeOW(Rect& frame, short)
{
    mFrame = frame;
}

void COS_DlogItem_Uni::MoveOW(Point& delta, short redraw)
{
    Rect frame;
    GetFrameOW(frame);
    frame.top = ToShort(frame.top + delta.v);
    frame.bottom = ToShort(frame.bottom + delta.v);
    frame.left = ToShort(frame.left + delta.h);
    frame.right = ToShort(frame.right + delta.h);
    ReSizeOW(frame, redraw);
}

void COS_DlogItem_Uni::WAPDlogReSizeAdjustItemSizeOW(long dx, long dy, long, long)
{
    Rect frame;
    COS_DlogResource* description = mDlog != nullptr ? mDlog->GetDlogResource() : nullptr;
    long mode = 0;
    if (description != nullptr)
        description->GetDLOG_INFO(kDlogInfo_ResizeMode, mode);
    long width = 0, height = 0;
    if ((mode & 4) != 0 && description != nullptr && description->Get_DLOG_Width(width) == 0 &&
        description->Get_DLOG_Heigth(height) == 0 && width > 0 && height > 0) {
        // Scaling dialogs lay every item out again from its described frame.
        double sx = static_cast<double>(mDlog->OS_GetWidth()) / static_cast<double>(width);
        double sy = static_cast<double>(mDlog->OS_GetHeight()) / static_cast<double>(height);
        long top = 0, left = 0, bottom = 0, right = 0;
        description->Get_Item_Top(mItemNo, top, 1);
        description->Get_Item_Left(mItemNo, left, 1);
        description->Get_Item_Bottom(mItemNo, bottom, 1);
        description->Get_Item_Right(mItemNo, right, 1);
        frame.top = ToShort(static_cast<long>(std::trunc(top * sy)));
        frame.bottom = ToShort(static_cast<long>(std::trunc(bottom * sy)));
        frame.left = ToShort(static_cast<long>(std::trunc(left * sx)));
        frame.right = ToShort(static_cast<long>(std::trunc(right * sx)));
    } else {
        GetFrameOW(frame);
        if (mAnchoring & 8)
            frame.right = ToShort(frame.right + dx);
        if (mAnchoring & 32)
            frame.left = ToShort(frame.left + dx);
        if (mAnchoring & 16)
            frame.bottom = ToShort(frame.bottom + dy);
        if (mAnchoring & 64)
            frame.top = ToShort(frame.top + dy);
    }
    ReSizeOW(frame, 1);
}

long COS_DlogItem_Uni::HandleEvent(OpaqueEventHandlerCallRef*, OpaqueEventRef*, unsigned short)
{
    return -9874;  // event not handled
}

short COS_DlogItem_Uni::UpdateDialogResource(COS_DlogResource& description)
{
    Rect frame;
    GetFrameOW(frame);
    short err = description.SetITEM_INFO(mItemNo, kItemKey_Type, mType);
    if (err == 0)
        err = description.Set_Item_Top(mItemNo, frame.top, 1);
    if (err == 0)
        err = description.Set_Item_Left(mItemNo, frame.left, 1);
    if (err == 0)
        err = description.Set_Item_Bottom(mItemNo, frame.bottom, 1);
    if (err == 0)
        err = description.Set_Item_Right(mItemNo, frame.right, 1);
    return err;
}

void COS_DlogItem_Uni::Dirty()
{
    if (mDlog != nullptr)
        mDlog->SetChanged();
}

short COS_DlogItem_Uni::IsUnicode()
{
    return mDlog != nullptr && (mDlog->GetOpenFlags() & 0x2000) != 0 ? 1 : 0;
}

short COS_DlogItem_Uni::IsPtIn(Point& point)
{
    Rect frame;
    GetFrameOW(frame);
    return point.h >= frame.left && point.h <= frame.right && point.v >= frame.top && point.v <= frame.bottom
               ? 1
               : 0;
}
