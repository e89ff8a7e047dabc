// MacWindows.h — the Window Manager: opaque windows kept in a front-to-back list, with the
// calls that bring a window forward, select it and highlight it.
#pragma once
#include "MacTypes.h"

typedef struct OpaqueWindowPtr* WindowRef;
typedef WindowRef WindowPtr;

WindowRef FrontWindow();                           // frontmost visible window, or null
void BringToFront(WindowRef window);
void SelectWindow(WindowRef window);               // to the front and highlighted; all others unhighlighted
void HiliteWindow(WindowRef window, Boolean fHilite);
Boolean IsWindowHilited(WindowRef window);
Boolean IsValidWindowPtr(WindowRef window);        // true while the window is in the list
void DisposeWindow(WindowRef window);
