// UPushMacFrontWindow.cpp — CPushMacFrontWindow: the scoped front window.
#include "foundation/UPushMacFrontWindow.h"

#include <Carbon/Carbon.h>

CPushMacFrontWindow::CPushMacFrontWindow() : mSavedWindow(FrontWindow()) {}

CPushMacFrontWindow::~CPushMacFrontWindow()
{
    if (mSavedWindow == nullptr)
        return;
    // The saved window may have been closed during the scope; a closed window is left alone.
    if (!IsValidWindowPtr(mSavedWindow))
        return;
    if (FrontWindow() == mSavedWindow)
        return;
    BringToFront(mSavedWindow);
    SelectWindow(mSavedWindow);
    HiliteWindow(mSavedWindow, true);
}
