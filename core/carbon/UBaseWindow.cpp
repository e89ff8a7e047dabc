// UBaseWindow.cpp — BaseWindow: construction and the classic-loop hooks.
#include "carbon/UBaseWindow.h"

namespace {

WindowRef NewWindowFromResource(short id)
{
    // Null storage makes the Window Manager allocate the window record itself.
    return GetNewCWindow(id, nullptr, reinterpret_cast<WindowRef>(-1L));
}

}  // namespace

BaseWindow::BaseWindow(WindowClass windowClass, WindowAttributes attributes, const Rect& bounds)
    : TWindow(windowClass, attributes, bounds)
{
}

BaseWindow::BaseWindow(WindowRef window) : TWindow(window) {}

BaseWindow::BaseWindow(short id) : TWindow(NewWindowFromResource(id)) {}

void BaseWindow::Resize(short width, short height)
{
    // The last argument adds newly exposed content to the update region, so a grown window gets
    // redrawn.
    SizeWindow(mWindow, width, height, true);
}

void BaseWindow::HandleClick(EventRecord&) {}

void BaseWindow::AdjustMenus() {}

void BaseWindow::HandleMenuSelection(short, short) {}

void BaseWindow::HandleKeyDown(EventRecord&) {}

void BaseWindow::DoDragClick(EventRecord* event)
{
    if (event == nullptr)
        return;
    Rect screen{};
    // These bounds leave out the menu bar and the Dock. The drag starts from event->where, which
    // must be in global coordinates, as a mouse-down record holds it.
    GetAvailableWindowPositioningBounds(GetMainDevice(), &screen);
    DragWindow(mWindow, event->where, &screen);
}

MenuRef BaseWindow::GetMyMenu()
{
    return nullptr;
}
