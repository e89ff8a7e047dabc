// UOS_DlogItem_Mac_Check.cpp — COS_DlogItem_Mac_Check: a check box that toggles itself.
#include "carbon/UOS_DlogItem_Mac.h"

#include "carbon/ZIM_CarbonDialogs.h"
#include "dialog/UOS_Dlog.h"

// Creates the check box, reads and sets its state and changes its title. The control is created
// with auto-toggle on, so a click changes its value without code here, and the state is read from
// the control each time.
short COS_DlogItem_Mac_Check::CreateOW(char* title, long, long, long top, long left, long bottom, long right)
{
    Rect bounds{static_cast<short>(top), static_cast<short>(left), static_cast<short>(bottom),
                static_cast<short>(right)};
    CFStringRef text = ZIM_CopyItemTitle(title);
    OSStatus err = Tagged(CreateCheckBoxControl(OwnerWindow(), &bounds, text, 0, true, &mControl));
    CFRelease(text);
    if (err == noErr && mDlog != nullptr && (mDlog->GetOpenFlags() & kDlogOpen_SmallFont) != 0) {
        SInt16 size = kControlSizeSmall;
        SetControlData(mControl, 0, kControlSizeTag, sizeof size, &size);
    }
    return static_cast<short>(err);
}

// Without a control the box counts as unchecked.
short COS_DlogItem_Mac_Check::GetStateOW()
{
    return mControl != nullptr && GetControl32BitValue(mControl) != 0 ? 1 : 0;
}

// Returns the state before the change. Values from 1 up check the box and others clear it, so 2
// becomes 1 and -1 becomes 0; an unchanged value isn't written again.
short COS_DlogItem_Mac_Check::SetStateOW(short state)
{
    short previous = GetStateOW();
    short value = state >= 1 ? 1 : 0;
    if (mControl != nullptr && value != previous)
        SetControl32BitValue(mControl, value);
    return previous;
}

short COS_DlogItem_Mac_Check::SetTitleOW(char* title)
{
    if (mControl == nullptr)
        return paramErr;
    OSStatus err = ZIM_SetItemControlTitle(mControl, title);
    return static_cast<short>(err);
}
