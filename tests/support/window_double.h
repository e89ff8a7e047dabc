// window_double.h — the in-memory window system every windows test shares: a virtual clock
// whose timers fire as the toolkit's do (the first time on the next pass, then every
// interval; the framework's redraw timer once, drawing the window's controls), dialogs whose windows were closed deleted only between events, and a scripted
// user who acts once per pass of a modal loop. The platform double of the dialog framework,
// DialogPlatform, opens and closes a dialog on an in-memory window as the toolkit binding
// does; a test's double derives from it and says only how items are made and what it records.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "dialog/UOS_Dlog.h"
#include "dialog/UOS_Dlog_Uni.h"

namespace window_double {

class LoopPlatform : public COS_Dlog_Uni {
public:
    LoopPlatform(long resID, COS_Dlog* owner) : COS_Dlog_Uni(resID, owner) {}
    // Stops its timers and leaves the loop.
    ~LoopPlatform() override;

    __EventLoopTimer* OS_StartTimerOW(unsigned long ms, long id) override;
    short OS_StopTimerOW(__EventLoopTimer* handle) override;
    // One scripted action per pass, else a millisecond of the clock; a window the script
    // leaves open after the pass limit is cancelled, as a user who gives up.
    short OS_RunModalLoopOW() override;

    // Closed: the next sweep deletes the dialog.
    bool mDeleteMarked = false;

protected:
    // Joins the loop's platforms (once): its closed dialog is swept, its timers fire.
    void Track();
    // Marks the window closed; the dialog goes at once outside an event, else after it.
    void MarkClosed();
    // A modal loop of this window starts.
    virtual void ModalStarts() {}
};

// What an in-memory window keeps that tests look at.
struct FakeWindow {
    std::string title;
    long top = 0, left = 0, width = 0, height = 0;
    bool shown = false;
    long placement = 0;  // the last OS_SetWindowPlacementOW
};

// A dialog's platform side on an in-memory window, opened and closed in the toolkit binding's
// steps, order and checks: no host application fails with kZIMErr_NoHostApplication (set as
// the error), a description that cannot be read or applied fails with its code, a tab page
// shares its parent's window, then the items are made (OS_CreateControlOW), made ready, the
// location remembered, the window shown (not a tab page's), the first-visible hook called, the
// redraw timer started and, for a modal window that is no tab page, the modal loop run.
// Closing marks the window closed with the tab pages that share it; the dialogs go with the
// next sweep.
class DialogPlatform : public LoopPlatform {
public:
    using LoopPlatform::LoopPlatform;

    short OS_OpenDlogOW(long resID, long flags, COS_DlogItem_Uni* tab) override;
    short OS_CloseDlogOW() override;

    // The window's place, size and title, kept as the toolkit's window keeps them.
    long OS_GetLocationTopOW() override { return mWindow.top; }
    long OS_GetLocationLeftOW() override { return mWindow.left; }
    short OS_SetLocationOW(long top, long left) override;
    long OS_GetWidthOW() override { return mWindow.width; }
    long OS_GetHeightOW() override { return mWindow.height; }
    short OS_SizeDlogOW(long height, long width) override;
    long OS_GetResourceWidthOW() override { return mWindow.width; }
    long OS_GetResourceHeightOW() override { return mWindow.height; }
    short OS_SetTitleOW(char* title) override;
    short OS_GetTitleOW(CString& title) override;
    // Placement 1 centres the window on a 1024 x 768 main screen, 2 puts it at the alert
    // position (a fifth down, centred across).
    short OS_SetWindowPlacementOW(long how) override;

    FakeWindow mWindow;
    bool mOwnWindow = false;  // false for a tab page, which shows in its parent's window

protected:
    // The window object is chosen (before the description is applied).
    virtual void WindowMade() {}
    // The window closes (before it and its pages are marked for the sweep).
    virtual void Closing() {}
};

// Every tracked platform, oldest first.
const std::vector<LoopPlatform*>& Platforms();

namespace loop {
long Now();
// One pass: sweeps closed dialogs, then fires every timer that is due, each as one event.
void Pass();
// Moves the clock on by ms, one pass at each moment a timer is due and one at the end.
void Advance(long ms);
// Moves the clock on to the next moment a timer is due and makes that one pass: one tick of
// each timer due then (only a pass when no timer runs).
void Step();
long CountTimers();
// Runs fn as one event of the window system: closed dialogs are deleted only after the
// outermost event returns.
void Event(const std::function<void()>& fn);
// Actions of the scripted user, taken one per modal pass, each with the modal dialog.
void Script(const std::function<void(COS_Dlog*)>& action);
long ModalPassLimit();
// Deletes the dialogs whose windows were closed, unless an event or a modal loop runs.
void Sweep();
// Drops the timers, the script and the platform list and sets the clock to 0.
void Reset();
}  // namespace loop

}  // namespace window_double
