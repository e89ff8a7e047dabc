// UOS_DlogItem_Mac_Wait.cpp — COS_DlogItem_Mac_Wait: chasing arrows that turn while shown.
#include "carbon/UOS_DlogItem_Mac.h"

#include "carbon/ZIM_CarbonRedraw.h"

// Creates the arrows control and, if that works, leaves it to VisibleOW to switch value,
// activation and visibility together; option 1 starts the item hidden.
short COS_DlogItem_Mac_Wait::CreateOW(char*, long options, long, long top, long left, long bottom, long right)
{
    Rect bounds{static_cast<short>(top), static_cast<short>(left), static_cast<short>(bottom),
                static_cast<short>(right)};
    OSStatus err = Tagged(CreateChasingArrowsControl(OwnerWindow(), &bounds, &mControl));
    if (err == noErr)
        VisibleOW((options & 1) == 0 ? 1 : 0);
    return static_cast<short>(err);
}

// Does nothing without a control. Showing activates the control before its value becomes 1; hiding
// sets the value to 0 before deactivating.
void COS_DlogItem_Mac_Wait::VisibleOW(short visible)
{
    if (mControl == nullptr)
        return;
    if (visible) {
        ActivateControl(mControl);
        SetControl32BitValue(mControl, 1);
    } else {
        SetControl32BitValue(mControl, 0);
        DeactivateControl(mControl);
    }
    COS_DlogItem_Mac_ControlOf::VisibleOW(visible);
    ZIM_DrawOneControl(mControl);
}
