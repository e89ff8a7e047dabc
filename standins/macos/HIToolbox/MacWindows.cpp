// MacWindows.cpp — the window list: z-order, selection and highlighting of in-memory windows.
#include "HIToolbox/MacWindows.h"

#include <algorithm>

#include "HIToolbox/QMWindowRecord.h"
#include "testing.h"

namespace qm_windows {
std::vector<WindowRef>& WindowList()
{
    static std::vector<WindowRef> list;
    return list;
}
}  // namespace qm_windows

using qm_windows::WindowList;

namespace {
std::vector<WindowRef>::iterator Find(WindowRef window)
{
    auto& list = WindowList();
    return std::find(list.begin(), list.end(), window);
}
}  // namespace

WindowRef FrontWindow()
{
    for (WindowRef w : WindowList())
        if (w->visible)
            return w;
    return nullptr;
}

void BringToFront(WindowRef window)
{
    auto it = Find(window);
    if (it == WindowList().end())
        return;
    std::rotate(WindowList().begin(), it, it + 1);
}

void SelectWindow(WindowRef window)
{
    if (!IsValidWindowPtr(window))
        return;
    // One window is active at a time: every other one loses its highlight.
    for (WindowRef w : WindowList())
        w->hilited = false;
    BringToFront(window);
    window->hilited = true;
}

void HiliteWindow(WindowRef window, Boolean fHilite)
{
    if (IsValidWindowPtr(window))
        window->hilited = fHilite != 0;
}

Boolean IsWindowHilited(WindowRef window)
{
    return IsValidWindowPtr(window) && window->hilited ? 1 : 0;
}

Boolean IsValidWindowPtr(WindowRef window)
{
    return window != nullptr && Find(window) != WindowList().end() ? 1 : 0;
}

void DisposeWindow(WindowRef window)
{
    auto it = Find(window);
    if (it == WindowList().end())
        return;
    WindowList().erase(it);
    delete window;
}

namespace qm_testing {

WindowRef CreateTestWindow()
{
    WindowRef w = new OpaqueWindowPtr;
    WindowList().insert(WindowList().begin(), w);
    return w;
}

long WindowCount()
{
    return static_cast<long>(WindowList().size());
}

WindowRef WindowAtDepth(long index)
{
    if (index < 0 || index >= WindowCount())
        return nullptr;
    return WindowList()[static_cast<size_t>(index)];
}

}  // namespace qm_testing
