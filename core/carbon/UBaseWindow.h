// UBaseWindow.h — BaseWindow, a TWindow with the hooks of a classic event loop: clicks,
// menus, keys and window drags reach it as classic event records.
#pragma once
#include "carbon/UTWindow.h"

class BaseWindow : public TWindow {
public:
    BaseWindow(WindowClass windowClass, WindowAttributes attributes, const Rect& bounds);
    BaseWindow(WindowRef window);
    // The window of 'WIND' resource id, in front of all others.
    BaseWindow(short id);

    virtual void Resize(short width, short height);   // the content size, with update
    virtual void HandleClick(EventRecord& event);
    virtual void AdjustMenus();
    virtual void HandleMenuSelection(short menu, short item);
    virtual void HandleKeyDown(EventRecord& event);
    // Drags the window from the event's point, within the main screen.
    virtual void DoDragClick(EventRecord* event);
    virtual MenuRef GetMyMenu();   // null
};
