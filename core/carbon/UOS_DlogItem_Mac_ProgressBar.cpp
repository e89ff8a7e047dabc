// UOS_DlogItem_Mac_ProgressBar.cpp — COS_DlogItem_Mac_ProgressBar: a determinate bar about 10
// pixels high, centred in the item's frame.
#include "carbon/UOS_DlogItem_Mac.h"

Rect COS_DlogItem_Mac_ProgressBar::BarRect(const Rect& frame)
{
    Rect bar = frame;
    long height = frame.bottom - frame.top;
    if (height == 11) {
        bar.top = static_cast<short>(bar.top + 1);
    } else if (height >= 12) {
        short trim = static_cast<short>((height - 10) / 2);
        bar.top = static_cast<short>(bar.top + trim);
        bar.bottom = static_cast<short>(bar.bottom - trim);
    }
    return bar;
}

short COS_DlogItem_Mac_ProgressBar::CreateOW(char*, long, long, long top, long left, long bottom, long right)
{
    Rect bounds = BarRect(Rect{static_cast<short>(top), static_cast<short>(left), static_cast<short>(bottom),
                               static_cast<short>(right)});
    return static_cast<short>(Tagged(CreateProgressBarControl(OwnerWindow(), &bounds, 0, 0, 100, false, &mControl)));
}

short COS_DlogItem_Mac_ProgressBar::SetUpProgressOW(long maximum, long value)
{
    if (mControl == nullptr)
        return 0;
    // The range first: a value set before its maximum grows would be pinned to the old one.
    SetControl32BitMaximum(mControl, static_cast<SInt32>(maximum));
    SetControl32BitValue(mControl, static_cast<SInt32>(value));
    return 0;
}

short COS_DlogItem_Mac_ProgressBar::SetCurValueOW(long value)
{
    if (mControl != nullptr)
        SetControl32BitValue(mControl, static_cast<SInt32>(value));
    return 0;
}
