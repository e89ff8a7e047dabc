// Events.h — the classic event model beside the Carbon events: the high-level event kind, the
// parts of the screen a point falls in, and the menu bar and its menus as a classic event loop
// uses them. Classic events come from the scripted user (testing_classic.h): WaitNextEvent
// answers them one at a time.
#pragma once
#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/MacWindows.h"
#include "HIToolbox/Menus.h"

enum : EventKind { kHighLevelEvent = 23 };

typedef UInt32 OptionBits;
typedef SInt16 WindowPartCode;
enum : WindowPartCode {
    inDesk = 0,
    inNoWindow = 0,
    inMenuBar = 1,
    inSysWindow = 2,
    inContent = 3,
    inDrag = 4,
    inGrow = 5,
    inGoAway = 6,
};

// The menu bar's height and a window's title bar height, in pixels.
enum : short { kQMMenuBarHeight = 22, kQMTitleBarHeight = 22 };

// Where a global point lies: in the menu bar, in a visible window's title bar (inDrag) or
// content (inContent), front to back, or on the desktop; the window for the window parts.
WindowPartCode FindWindow(Point thePoint, WindowRef* window);
// The scripted user's menu-bar choice (testing_classic.h ChooseMenuBarItem) as
// (menu id << 16) | item, the menu's title left highlighted; 0 when the user chose nothing.
// An item with a command id sends its command (kEventCommandProcess) to the application
// first: when a handler takes it, the answer is 0.
long MenuSelect(Point startPt);
// Highlights the title of the menu in the menu bar (0: none).
void HiliteMenu(MenuID menuID);
MenuID QMHilitedMenu();
// A menu from the 'MENU' resource of the id (classic layout: id, width, height, definition,
// filler, enable flags, title, then per item its text, icon, key, mark and style, ended by an
// empty text); null without one.
MenuRef GetMenu(short resourceID);

// The standard Window menu: "Minimize" (command 'mini'), "Zoom" ('zoom'), a separator and
// "Bring All to Front" ('bfrt'); its id is kQMWindowMenuID.
enum : MenuID { kQMWindowMenuID = 32511 };
OSStatus CreateStandardWindowMenu(OptionBits inOptions, MenuRef* outMenu);

// Ends the process at once (exit status 0).
[[noreturn]] void ExitToShell();
