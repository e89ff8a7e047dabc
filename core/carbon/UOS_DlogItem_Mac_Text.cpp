// UOS_DlogItem_Mac_Text.cpp — COS_DlogItem_Mac_Text: a static text.
#include "carbon/UOS_DlogItem_Mac.h"

#include "carbon/ZIM_CarbonDialogs.h"
#include "carbon/ZIM_CarbonRedraw.h"
#include "foundation/OS_DatatypeConverter.h"
#include "foundation/UWString.h"

namespace {

// Hands the text to the control (taking the reference) and draws it at once, or with the
// window's next display when drawNow is false.
short ShowText(ControlRef control, CFStringRef text, bool drawNow = true)
{
    // This function owns the text reference on every path, so even a missing control ends in a
    // release. A null text is refused here because CFRelease does not accept null.
    if (control == nullptr || text == nullptr) {
        if (text != nullptr)
            CFRelease(text);
        return paramErr;
    }
    OSErr err = SetControlData(control, 0, kControlStaticTextCFStringTag, sizeof text, &text);
    // The release does not depend on err, so a control that refuses the text causes no leak.
    CFRelease(text);
    if (drawNow)
        ZIM_DrawOneControl(control);
    else
        ZIM_HIViewSetNeedsDisplay(control, true);
    return err;
}

}  // namespace

short COS_DlogItem_Mac_Text::CreateOW(char* title, long, long, long top, long left, long bottom, long right)
{
    // Rect wants top, left, bottom, right as 16-bit values, the order in which the arguments
    // arrive. A coordinate must fit -32768 to 32767, or the cast changes it.
    Rect bounds{static_cast<short>(top), static_cast<short>(left), static_cast<short>(bottom),
                static_cast<short>(right)};
    CFStringRef text = ZIM_CopyItemTitle(title);
    OSStatus err = Tagged(CreateStaticTextControl(OwnerWindow(), &bounds, text, nullptr, &mControl));
    CFRelease(text);
    return static_cast<short>(err);
}

short COS_DlogItem_Mac_Text::SetTitleOW(char* title)
{
    return ShowText(mControl, ZIM_CopyItemTitle(title));
}

short COS_DlogItem_Mac_Text::SetTitleForDisplayOW(char* title)
{
    // With false the new title is only marked for display, so several changes in a row can share
    // one redraw.
    return ShowText(mControl, ZIM_CopyItemTitle(title), false);
}

short COS_DlogItem_Mac_Text::SetTitleOW(CWString& title)
{
    return ShowText(mControl, ZIM_IOS_WString2CFString(title.GetIOS_WString()));
}
