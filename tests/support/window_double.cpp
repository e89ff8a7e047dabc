// window_double.cpp — the virtual clock, its timers, the deferred deletion of closed dialogs,
// the scripted user of modal loops and the dialog platform's open and close.
#include "window_double.h"

#include <algorithm>

#include "IOS_Application.h"
#include "dialog/ZIM_DlogPlatform.h"
#include "foundation/UString.h"
#include "foundation/ZIM_globale.h"
#include "platform/UOS_ZIMMain.h"

namespace window_double {

namespace {

// Each timer is heap-allocated and owned by gTimers. Its address also serves as the
// __EventLoopTimer handle given to callers.
struct Timer {
    LoopPlatform* platform;
    long id;
    long interval;
    long next;
};

long gNow = 0;
long gEventDepth = 0;
long gModalDepth = 0;
std::vector<Timer*> gTimers;
std::vector<LoopPlatform*> gPlatforms;
std::vector<std::function<void(COS_Dlog*)>> gScript;
constexpr long kModalPassLimit = 50;

// Compares addresses only and never reads the timer, so a pointer to one already deleted may be
// passed.
bool TimerAlive(Timer* timer)
{
    return std::find(gTimers.begin(), gTimers.end(), timer) != gTimers.end();
}

void RemoveTimer(Timer* timer)
{
    gTimers.erase(std::remove(gTimers.begin(), gTimers.end(), timer), gTimers.end());
    delete timer;
}

}  // namespace

// The live list, not a copy: deleting a dialog while walking it invalidates the walk.
const std::vector<LoopPlatform*>& Platforms()
{
    return gPlatforms;
}

// ---------------------------------------------------------------------------------------
// The platform base

LoopPlatform::~LoopPlatform()
{
    // Walks a copy, because RemoveTimer erases from gTimers.
    for (Timer* timer : std::vector<Timer*>(gTimers))
        if (timer->platform == this)
            RemoveTimer(timer);
    gPlatforms.erase(std::remove(gPlatforms.begin(), gPlatforms.end(), this), gPlatforms.end());
}

void LoopPlatform::Track()
{
    if (std::find(gPlatforms.begin(), gPlatforms.end(), this) == gPlatforms.end())
        gPlatforms.push_back(this);
}

void LoopPlatform::MarkClosed()
{
    mClosed = 1;
    mDeleteMarked = true;
    Track();  // also a window that was never opened goes with the sweep
    // Outside events and modal loops this deletes the owner and this platform with it, so no
    // member may be touched afterwards.
    loop::Sweep();
}

// An interval of 0 becomes 1: Advance repeats until each timer's next moment lies past its target,
// which a timer with no interval would never reach.
__EventLoopTimer* LoopPlatform::OS_StartTimerOW(unsigned long ms, long id)
{
    // As the toolkit's timers: no delay before the first firing.
    auto* timer = new Timer{this, id, std::max(1L, static_cast<long>(ms)), gNow};
    gTimers.push_back(timer);
    return reinterpret_cast<__EventLoopTimer*>(timer);
}

short LoopPlatform::OS_StopTimerOW(__EventLoopTimer* handle)
{
    for (Timer* timer : gTimers)
        if (reinterpret_cast<__EventLoopTimer*>(timer) == handle && timer->platform == this) {
            // The erase invalidates the loop's iterator, so the function must return at once.
            RemoveTimer(timer);
            return 0;
        }
    return -108;
}

short LoopPlatform::OS_RunModalLoopOW()
{
    // While this count is above 0 Sweep does nothing, which keeps this object alive for the
    // mClosed checks after a scripted action closes the window.
    ++gModalDepth;
    ModalStarts();
    for (long pass = 0; !mClosed && pass < kModalPassLimit; ++pass) {
        if (!gScript.empty()) {
            std::function<void(COS_Dlog*)> action = gScript.front();
            // Taken off the script before it runs, so a modal loop opened by the action goes on
            // with the next one.
            gScript.erase(gScript.begin());
            COS_Dlog* owner = mOwner;
            loop::Event([&] { action(owner); });
        } else {
            loop::Advance(1);
        }
    }
    if (!mClosed)
        mOwner->OS_CloseCancel();  // the scripted user gives up
    // No sweep follows here: the closed dialog outlives the return, so the caller can still read
    // it, and goes with a later sweep.
    --gModalDepth;
    return 0;
}

// ---------------------------------------------------------------------------------------
// The dialog platform

short DialogPlatform::OS_OpenDlogOW(long resID, long flags, COS_DlogItem_Uni* tab)
{
    Track();
    if (gOS_ZIMMainPtr == nullptr || gOS_ZIMMainPtr->AppGetIOS_Application(0, nullptr) == nullptr)
        return ZIM_Fail(kZIMErr_NoHostApplication);
    flags = OpenFlags(flags);
    const bool tabPage = (flags & kDlogOpen_TabPage) != 0;
    short err = OpenReadDescription(resID, flags, tab);
    if (err != 0)
        return err;
    COS_Dlog* parent = mOwner->GetParent();
    // A tab page whose parent has no platform object falls to the else branch and gets its own
    // window, but is still neither shown nor run modally.
    if (tabPage && parent != nullptr && parent->GetOS_Dlog() != nullptr) {
        mWindowRef = parent->GetOS_Dlog()->GetWindowRef();
        mWindowObject = parent->GetOS_Dlog()->GetWindowObject();
    } else {
        mWindowRef = reinterpret_cast<OpaqueWindowPtr*>(&mWindow);
        mWindowObject = &mWindow;
        mOwnWindow = true;
    }
    WindowMade();
    err = OpenApplyDescription(flags);
    if (err != 0)
        return err;
    OpenCreateItems(flags, 0, 0);
    OpenItemsReady();
    OpenRememberLocation(flags);
    if (!tabPage)
        OS_ShowDlogOW();
    mOwner->WAPFirstVisibleOW();
    // The 250 ms do not delay the drawing: the timer is due on the next pass, which removes it.
    OS_StartTimerOW(250, kDlogRedrawTimerID);
    if (!tabPage && (flags & kDlogOpen_Modal) != 0)
        return OS_RunModalLoopOW();
    return 0;
}

short DialogPlatform::OS_CloseDlogOW()
{
    if (mClosed)
        return 0;
    // Set before the Closing hook, so a close requested from inside the hook returns at the check
    // above.
    mClosed = 1;
    Closing();
    // The window goes with its tab pages, which share its window object.
    for (LoopPlatform* platform : Platforms())
        if (auto* page = dynamic_cast<DialogPlatform*>(platform);
            page != nullptr && page != this && page->mWindowObject == mWindowObject) {
            // Marked by hand rather than through MarkClosed, whose sweep could change the platform
            // list during this walk.
            page->mClosed = 1;
            page->mDeleteMarked = true;
        }
    MarkClosed();  // this object may go with its dialog here
    return 0;
}

short DialogPlatform::OS_SetLocationOW(long top, long left)
{
    mWindow.top = top;
    mWindow.left = left;
    return 0;
}

short DialogPlatform::OS_SizeDlogOW(long height, long width)
{
    mWindow.height = height;
    mWindow.width = width;
    return 0;
}

short DialogPlatform::OS_SetTitleOW(char* title)
{
    mWindow.title = title != nullptr ? title : "";
    return 0;
}

short DialogPlatform::OS_GetTitleOW(CString& title)
{
    title.Set(const_cast<char*>(mWindow.title.c_str()));
    return 0;
}

// Works from the current size, so the window must be sized first. At 300 high and 400 wide, 1
// gives top 234 and left 312; 2 gives top 93 and the same left. Other values are only recorded.
short DialogPlatform::OS_SetWindowPlacementOW(long how)
{
    mWindow.placement = how;
    if (how == 1) {
        mWindow.top = (768 - mWindow.height) / 2;
        mWindow.left = (1024 - mWindow.width) / 2;
    } else if (how == 2) {
        mWindow.top = (768 - mWindow.height) / 5;
        mWindow.left = (1024 - mWindow.width) / 2;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------
// The event loop

namespace loop {

long Now()
{
    return gNow;
}

void Sweep()
{
    if (gEventDepth > 0 || gModalDepth > 0)
        return;
    // A deletion changes gPlatforms, so the search restarts from the front after each one until
    // nothing marked is left.
    for (bool again = true; again;) {
        again = false;
        for (LoopPlatform* platform : gPlatforms)
            if (platform->mDeleteMarked) {
                delete platform->GetOwner();  // the platform goes with its dialog
                again = true;
                break;
            }
    }
}

void Event(const std::function<void()>& fn)
{
    ++gEventDepth;
    fn();
    --gEventDepth;
    Sweep();
}

void Pass()
{
    Sweep();
    // The due timers are collected first: one started by a callback waits for the next pass.
    std::vector<Timer*> due;
    for (Timer* timer : gTimers)
        if (timer->next <= gNow)
            due.push_back(timer);
    for (Timer* timer : due) {
        // An earlier callback in this pass may have stopped this timer or deleted its platform.
        if (!TimerAlive(timer))
            continue;
        LoopPlatform* platform = timer->platform;
        if (timer->id == kDlogRedrawTimerID) {
            RemoveTimer(timer);
            ZIM_DlogDrawControls(platform->GetWindowRef());
            continue;
        }
        // Moved on before the callback, which may delete the timer or run a nested pass that would
        // otherwise fire it again. The step counts from the planned moment, so a late timer
        // catches up one tick per pass.
        timer->next += timer->interval;
        long id = timer->id;
        Event([&] { platform->GetOwner()->WAPTimer(id); });
    }
}

// With a 10 ms timer started at 0, Advance(25) makes passes at 0, 10, 20 and 25, and the timer
// ticks in the first three.
void Advance(long ms)
{
    const long target = gNow + ms;
    for (;;) {
        long earliest = target + 1;
        for (Timer* timer : gTimers)
            earliest = std::min(earliest, timer->next);
        if (earliest > target) {
            gNow = target;
            Pass();
            return;
        }
        // An overdue timer's moment lies in the past; the clock then stays where it is.
        gNow = std::max(gNow, earliest);
        Pass();
    }
}

void Step()
{
    // Stays -1 when no timer runs, so the clock does not move.
    long earliest = -1;
    for (Timer* timer : gTimers)
        if (earliest < 0 || timer->next < earliest)
            earliest = timer->next;
    gNow = std::max(gNow, earliest);
    Pass();
}

// Includes redraw timers that have not fired yet.
long CountTimers()
{
    return static_cast<long>(gTimers.size());
}

void Script(const std::function<void(COS_Dlog*)>& action)
{
    gScript.push_back(action);
}

long ModalPassLimit()
{
    return kModalPassLimit;
}

// Dialogs still alive are forgotten, not deleted; their owners must still delete them.
void Reset()
{
    for (Timer* timer : gTimers)
        delete timer;
    gTimers.clear();
    gScript.clear();
    gPlatforms.clear();
    gNow = 0;
    gEventDepth = gModalDepth = 0;
}

}  // namespace loop

}  // namespace window_double
