// testing_toolkit.h — test face and driver of the window-and-event toolkit: the clock, the
// scripted user (clicks, keys, typing, close box, resizing, dragging, menu choices), the
// running of the loop, and the inspection of windows, controls and what was drawn.
// Points are in the window's content coordinates.
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "MacTypes.h"

typedef struct OpaqueMenuRef* MenuRef;

typedef struct OpaqueWindowPtr* WindowRef;
typedef struct OpaqueControlRef* ControlRef;
typedef struct OpaqueDragRef* DragRef;

namespace qm_testing {

// One thing drawn into a window. A control's own drawing: kind is the control kind's four
// characters ("push", "cbox"...), rect its bounds, state its value, text its title (UTF-8).
struct DrawOp {
    std::string kind;
    Rect rect{};
    long state = 0;
    std::string text;
};

// What is alive in the toolkit world.
struct ToolkitCensus {
    long windows = 0;        // windows in the list
    long events = 0;         // event objects not yet released (queued ones included)
    long queued = 0;
    long timers = 0;
    long menus = 0;
    long starvedLoops = 0;   // loops that ended with nothing left to do since the last reset
    long unownedViews = 0;   // views made without a window and not yet added to one
    long modalLoops = 0;     // modal loops running, nested ones included
};

// Closes every window, empties the queue, removes timers and menus, forgets the script,
// sets the virtual clock to 0 and the pass limit to its default.
void ResetToolkit();
// Holds the modifier keys down (shiftKey, optionKey, controlKey ...) until changed or reset.
void HoldModifierKeys(UInt32 modifiers);
ToolkitCensus TakeToolkitCensus();

// --- Clock ---
// Real time serves the host program: loops sleep until the next timer. Virtual by default.
void SetToolkitRealTime(bool on);
double ToolkitNow();                    // seconds on the toolkit clock
// Passes a modal loop may run before it gives up (default 100000).
void SetModalPassLimit(long passes);

// --- The scripted user ---
// Steps the user takes while a modal loop has nothing else to do, in order.
void QueueUserAction(std::function<void()> action);
long PendingUserActions();
// The scripted user every modal loop (and WaitNextEvent) asks, once the queued steps are
// done, whenever it has nothing else to do; it answers true when it did something. An empty
// function (the default, and after a reset) does nothing.
void SetScriptedUser(std::function<bool()> step);
// Told, with its window, whenever a modal loop gives up (nothing left to do, or the pass
// limit), before the loop returns: the window then still waits for a user. An empty function
// (the default, and after a reset) tells no one.
void SetModalLoopGivenUpObserver(std::function<void(WindowRef)> observer);
// The item the user picks in the next menu that opens (0: leaves it without choice).
void ChooseMenuItem(short item);
// The menu bar left to right, the submenu list, and how often the bar was redrawn.
std::vector<MenuRef> MenuBarMenus();
std::vector<MenuRef> SubmenuListMenus();
long MenuBarDrawCount();
// The next DragWindow moves the window by this much.
void QueueWindowDrag(short dh, short dv);

// --- Input, delivered at once (events reach their targets before the call returns) ---
// Mouse-down and mouse-up at the point, sent to the window.
void Click(WindowRef window, Point where, UInt32 modifiers = 0, long clicks = 1);
// A click in the middle of the control's part (kind's default part when 0).
void ClickControl(ControlRef control, short part = 0, UInt32 modifiers = 0);
// A raw key to the focused control of the user focus window (or the window), then, when
// nothing handles it, a text-input event, then the control's own key handling.
void Key(short keyCode, UInt16 character, UInt32 modifiers = 0);
void Type(const std::u16string& text);
void CloseBox(WindowRef window);
// A user resize through the given content sizes (width, height): resize started, then for
// each size a bounds-changing and a bounds-changed event, then resize completed.
void UserResize(WindowRef window, const std::vector<std::pair<short, short>>& sizes);

// Drags the files (absolute POSIX paths; missing ones are left out) into the window along
// the points: the window's tracking handlers hear enter-handler, enter-window, one
// in-window a point, then its receive handlers are asked until one accepts (noErr), then
// leave-window and leave-handler. Each file is an item with an 'hfs ' flavour. The result
// of the accepting receive handler, or dragNotAcceptedErr (-1857).
short DragFiles(WindowRef window, const std::vector<Point>& points, const std::vector<std::string>& posixPaths,
                UInt32 modifiers = 0);
// The same with a drag the caller made and filled (it stays the caller's to dispose).
short DragOntoWindow(WindowRef window, const std::vector<Point>& points, DragRef drag);

// --- Running ---
// Runs queued events and timers due now until none is left (never advances the clock), and
// draws what waits for the end of the display frame.
void RunPending();
// How often the loop has redrawn the windows since the toolkit was reset.
long DisplayCount();
// Advances the virtual clock by ms, firing timers at their due times on the way.
void RunFor(long ms);
// Draws what is marked for redraw in the window.
void Redraw(WindowRef window);

// --- Inspection ---
const std::vector<DrawOp>& DrawLog(WindowRef window);   // empty for an unknown window
void ClearDrawLog(WindowRef window);
std::vector<Rect> InvalidRects(WindowRef window);
ControlRef FindControl(WindowRef window, UInt32 signature, long id);
// Moves on whenever a control is made or disposed of, embedded, moved among its siblings or
// given an ID: what a walk of the controls found holds until it moves.
unsigned long ControlTreeChanges();
std::string ControlTitle(ControlRef control);            // UTF-8
std::string WindowTitle(WindowRef window);               // UTF-8

}  // namespace qm_testing
