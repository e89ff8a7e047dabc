// UOS_DlogItem_Mac_Group.cpp — COS_DlogItem_Mac_Group: a primary group box.
#include "carbon/UOS_DlogItem_Mac.h"

#include "carbon/ZIM_CarbonDialogs.h"
#include "carbon/ZIM_CarbonRedraw.h"
#include "dialog/UOS_Dlog.h"

// Creates the box from edges narrowed to QuickDraw's 16-bit coordinates. The title string is
// released here once the control call is over, whether or not that succeeded.
short COS_DlogItem_Mac_Group::CreateOW(char* title, long, long, long top, long left, long bottom, long right)
{
    Rect bounds{static_cast<short>(top), static_cast<short>(left), static_cast<short>(bottom),
                static_cast<short>(right)};
    CFStringRef text = ZIM_CopyItemTitle(title);
    OSStatus err = Tagged(CreateGroupBoxControl(OwnerWindow(), &bounds, text, true, &mControl));
    CFRelease(text);
    return static_cast<short>(err);
}

// Draws the box at once and then redraws the dialog, even when setting the title failed; the
// answer is the title's error.
short COS_DlogItem_Mac_Group::SetTitleOW(char* title)
{
    if (mControl == nullptr)
        return paramErr;
    OSStatus err = ZIM_SetItemControlTitle(mControl, title);
    ZIM_DrawOneControl(mControl);
    if (mDlog != nullptr)
        mDlog->OS_RedrawDlog();
    return static_cast<short>(err);
}
