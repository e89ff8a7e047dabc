// UOS_DlogItem_Mac_Control.cpp — COS_DlogItem_Mac_Control: an item's geometry, visibility and
// activity through its control.
#include "carbon/UOS_DlogItem_Mac.h"

#include "carbon/ZIM_CarbonDialogs.h"
#include "carbon/ZIM_CarbonRedraw.h"
#include "dialog/UOS_Dlog.h"
#include "dialog/UOS_Dlog_Uni.h"

void COS_DlogItem_Mac_Control::EnableOW(short enable)
{
    if (mControl == nullptr)
        return;
    if (enable)
        ActivateControl(mControl);
    else
        DeactivateControl(mControl);
}

void COS_DlogItem_Mac_Control::VisibleOW(short visible)
{
    if (mControl != nullptr)
        SetControlVisibility(mControl, visible != 0, true);
}

short COS_DlogItem_Mac_Control::IsVisibleOW()
{
    return mControl != nullptr && IsControlVisible(mControl) ? 1 : 0;
}

void COS_DlogItem_Mac_Control::GetFrameOW(Rect& frame)
{
    if (mControl == nullptr) {
        COS_DlogItem_Uni::GetFrameOW(frame);
        return;
    }
    GetControlBounds(mControl, &frame);
}

void COS_DlogItem_Mac_Control::ReSizeOW(Rect& frame, short redraw)
{
    if (mControl == nullptr) {
        COS_DlogItem_Uni::ReSizeOW(frame, redraw);
        return;
    }
    SetControlBounds(mControl, &frame);
    if (redraw)
        ZIM_HIViewSetNeedsDisplay(mControl, true);
}

void COS_DlogItem_Mac_Control::InvalOW()
{
    if (mControl != nullptr)
        ZIM_HIViewSetNeedsDisplay(mControl, true);
}

WindowRef COS_DlogItem_Mac_Control::OwnerWindow()
{
    if (mControl != nullptr)
        return GetControlOwner(mControl);
    if (mDlog == nullptr || mDlog->GetOS_Dlog() == nullptr)
        return nullptr;
    return mDlog->GetOS_Dlog()->GetWindowRef();
}

OSStatus COS_DlogItem_Mac_Control::Tagged(OSStatus created)
{
    if (created == noErr && mControl != nullptr)
        ZIM_TagItemControl(this);
    else
        mControl = nullptr;
    return created;
}
