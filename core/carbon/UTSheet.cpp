// UTSheet.cpp — TSheet: showing and hiding a window as a sheet of its parent.
#include "carbon/UTSheet.h"

TSheet::TSheet(CFStringRef nibName, CFStringRef windowName, TWindow* parent)
    : TWindow(nibName, windowName), mParent(parent)
{
}

void TSheet::Show()
{
    ShowSheetWindow(mWindow, GetParentWindowRef());
    AdvanceKeyboardFocus(mWindow);
}

void TSheet::Hide()
{
    if (IsWindowVisible(mWindow))
        HideSheetWindow(mWindow);
}

TWindow* TSheet::GetParent()
{
    return mParent;
}

WindowRef TSheet::GetParentWindowRef()
{
    return mParent != nullptr ? mParent->GetWindowRef() : nullptr;
}
