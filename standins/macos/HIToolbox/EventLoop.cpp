// EventLoop.cpp — the event queue, event-loop timers on the toolkit clock (virtual, or real
// time for the host program), the loop and the modal loops with their scripted user.
#include <algorithm>
#include <cmath>
#include <ctime>
#include <deque>

#include "CoreFoundation/testing_cocoa.h"
#include "HIToolbox/QMToolkit.h"

struct OpaqueEventLoopTimerRef {
    int64_t due = 0;          // microseconds on the toolkit clock
    int64_t interval = 0;     // 0: fires once
    uint64_t order = 0;       // installation order
    EventLoopTimerUPP proc = nullptr;
    void* userData = nullptr;
    bool firing = false;
    bool removed = false;
};

namespace {

struct QueuedEvent {
    EventRef event;
    EventPriority priority;
};

struct ModalEntry {
    WindowRef window;
    bool quit = false;
};

constexpr long kDefaultPassLimit = 100000;

struct LoopState {
    bool realTime = false;
    int64_t virtualNow = 0;
    int64_t realStart = 0;
    std::deque<QueuedEvent> queue;
    std::vector<EventLoopTimerRef> timers;
    uint64_t nextOrder = 0;
    std::deque<std::vector<EventLoopTimerRef>> firedLists;   // per depth of FireDueTimers
    size_t firingDepth = 0;
    bool quitLoop = false;
    std::vector<ModalEntry> modal;        // innermost last
    long passLimit = kDefaultPassLimit;
    long starved = 0;
    std::deque<std::function<void()>> userActions;
    std::function<bool()> scriptedUser;
    std::function<void(WindowRef)> loopGivenUp;   // told when a modal loop gives up
    int64_t lastDisplay = INT64_MIN;      // toolkit time of the last redraw of the windows
    long displays = 0;                    // redraws of the windows since the reset
    unsigned long allCleanAt = 0;         // qm_toolkit::MarksSet() when no window had anything to draw
    bool displayDeferred = false;         // the last pass left its redraw to the frame's end
};

// The screen takes new drawing once a display frame (a sixtieth of a second).
constexpr int64_t kDisplayFrameMicros = 1000000 / 60;

LoopState& State()
{
    static LoopState state;
    return state;
}

// Stand-ins for the queue and loop references: callers only pass them back.
int sMainQueue;
int sMainLoop;

int64_t MonotonicMicros()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

int64_t ToMicros(EventTime seconds)
{
    return static_cast<int64_t>(std::llround(seconds * 1e6));
}

bool IsLiveTimer(EventLoopTimerRef timer)
{
    auto& timers = State().timers;
    return timer != nullptr && std::find(timers.begin(), timers.end(), timer) != timers.end();
}

void DropTimer(EventLoopTimerRef timer)
{
    auto& timers = State().timers;
    timers.erase(std::remove(timers.begin(), timers.end(), timer), timers.end());
    delete timer;
}

// The due timer that fires first: earliest due time, then earliest installation.
EventLoopTimerRef NextDueTimer(int64_t now, const std::vector<EventLoopTimerRef>& fired)
{
    EventLoopTimerRef best = nullptr;
    for (EventLoopTimerRef t : State().timers) {
        if (t->removed || t->due > now || std::find(fired.begin(), fired.end(), t) != fired.end())
            continue;
        if (best == nullptr || t->due < best->due || (t->due == best->due && t->order < best->order))
            best = t;
    }
    return best;
}

bool FireDueTimers()
{
    int64_t now = qm_toolkit::NowMicros();
    // Each timer at most once a pass. The list of those fired is one of the loop's, kept from
    // pass to pass (a timer's procedure may run a loop of its own, which takes the next one).
    LoopState& s = State();
    if (s.firedLists.size() <= s.firingDepth)
        s.firedLists.emplace_back();
    std::vector<EventLoopTimerRef>& fired = s.firedLists[s.firingDepth++];
    fired.clear();
    struct Depth {
        ~Depth() { --State().firingDepth; }
    } depth;
    bool any = false;
    while (EventLoopTimerRef timer = NextDueTimer(now, fired)) {
        fired.push_back(timer);
        any = true;
        if (timer->interval > 0)
            timer->due += timer->interval;
        else
            timer->due = INT64_MAX;                // a one-shot timer waits for a new fire time
        timer->firing = true;
        timer->proc(timer, timer->userData);
        timer->firing = false;
        if (timer->removed)
            DropTimer(timer);
    }
    return any;
}

bool DeliverQueuedEvents()
{
    LoopState& s = State();
    size_t count = s.queue.size();   // events posted while these run wait for the next pass
    bool any = false;
    for (size_t i = 0; i < count && !s.queue.empty(); ++i) {
        EventRef event = s.queue.front().event;
        s.queue.pop_front();
        any = true;
        if (EventTargetRef target = qm_toolkit::DeliveryTarget(event))
            SendEventToEventTarget(event, target);
        ReleaseEvent(event);
    }
    return any;
}

void RedrawVisibleWindows()
{
    LoopState& s = State();
    s.lastDisplay = qm_toolkit::NowMicros();
    ++s.displays;
    // No mark set (nor window shown) since every window was found with nothing to draw: the
    // windows are not looked at.
    const unsigned long marks = qm_toolkit::MarksSet();
    if (marks == s.allCleanAt)
        return;
    bool drawn = false;
    std::vector<WindowRef> windows = qm_toolkit::WindowList();
    for (WindowRef w : windows)
        if (qm_toolkit::IsLiveWindow(w) && w->visible && qm_toolkit::WindowNeedsRedraw(w)) {
            qm_toolkit::RedrawWindow(w);
            drawn = true;
        }
    if (!drawn)
        s.allCleanAt = marks;
}

void SleepMicros(int64_t micros)
{
    if (micros <= 0)
        return;
    timespec ts{static_cast<time_t>(micros / 1000000), static_cast<long>((micros % 1000000) * 1000)};
    nanosleep(&ts, nullptr);
}

// Waits for the next thing to do, up to the deadline (-1: none): on the virtual clock by
// moving it to the next due timer; false when nothing will ever happen.
bool WaitForWork(int64_t deadline)
{
    int64_t next = qm_toolkit::NextTimerDue();
    if (deadline >= 0 && (next < 0 || next > deadline))
        next = deadline;
    if (next < 0)
        return false;
    if (State().realTime)
        SleepMicros(std::min<int64_t>(next - qm_toolkit::NowMicros(), 50000));
    else
        qm_toolkit::AdvanceVirtualTo(next);
    return true;
}

ModalEntry* ModalFor(WindowRef window)
{
    auto& modal = State().modal;
    for (auto it = modal.rbegin(); it != modal.rend(); ++it)
        if (it->window == window && !it->quit)
            return &*it;
    return nullptr;
}

}  // namespace

// --- Queue ------------------------------------------------------------------------------

EventQueueRef GetMainEventQueue()
{
    return reinterpret_cast<EventQueueRef>(&sMainQueue);
}

EventQueueRef GetCurrentEventQueue()
{
    return GetMainEventQueue();
}

OSStatus PostEventToQueue(EventQueueRef, EventRef inEvent, EventPriority inPriority)
{
    if (!qm_toolkit::IsLiveEvent(inEvent))
        return paramErr;
    if (IsEventInQueue(nullptr, inEvent))
        return eventAlreadyPostedErr;
    auto& queue = State().queue;
    RetainEvent(inEvent);
    // Higher priorities go ahead of lower ones; equal priorities keep their order.
    auto at = std::find_if(queue.begin(), queue.end(), [&](const QueuedEvent& q) { return q.priority < inPriority; });
    queue.insert(at, QueuedEvent{inEvent, inPriority});
    return noErr;
}

Boolean IsEventInQueue(EventQueueRef, EventRef inEvent)
{
    auto& queue = State().queue;
    return std::any_of(queue.begin(), queue.end(), [&](const QueuedEvent& q) { return q.event == inEvent; }) ? 1 : 0;
}

OSStatus RemoveEventFromQueue(EventQueueRef, EventRef inEvent)
{
    auto& queue = State().queue;
    auto it = std::find_if(queue.begin(), queue.end(), [&](const QueuedEvent& q) { return q.event == inEvent; });
    if (it == queue.end())
        return eventNotInQueueErr;
    queue.erase(it);
    ReleaseEvent(inEvent);
    return noErr;
}

UInt32 GetCurrentEventKeyModifiers()
{
    return qm_toolkit::CurrentModifiers();
}

UInt32 GetCurrentKeyModifiers()
{
    return qm_toolkit::HeldModifiers();
}

EventTime GetCurrentEventTime()
{
    return static_cast<double>(qm_toolkit::NowMicros()) / 1e6;
}

// --- Timers -----------------------------------------------------------------------------

EventLoopRef GetMainEventLoop()
{
    return reinterpret_cast<EventLoopRef>(&sMainLoop);
}

EventLoopRef GetCurrentEventLoop()
{
    return GetMainEventLoop();
}

OSStatus InstallEventLoopTimer(EventLoopRef, EventTimerInterval inFireDelay, EventTimerInterval inInterval,
                               EventLoopTimerUPP inTimerProc, void* inTimerData, EventLoopTimerRef* outTimer)
{
    if (inTimerProc == nullptr || outTimer == nullptr)
        return paramErr;
    auto* timer = new OpaqueEventLoopTimerRef;
    timer->due = inFireDelay < 0 ? INT64_MAX : qm_toolkit::NowMicros() + ToMicros(inFireDelay);
    timer->interval = inInterval > 0 ? ToMicros(inInterval) : 0;
    timer->order = State().nextOrder++;
    timer->proc = inTimerProc;
    timer->userData = inTimerData;
    State().timers.push_back(timer);
    *outTimer = timer;
    return noErr;
}

OSStatus RemoveEventLoopTimer(EventLoopTimerRef inTimer)
{
    if (!IsLiveTimer(inTimer) || inTimer->removed)
        return paramErr;
    inTimer->removed = true;
    if (!inTimer->firing)
        DropTimer(inTimer);
    return noErr;
}

OSStatus SetEventLoopTimerNextFireTime(EventLoopTimerRef inTimer, EventTimerInterval inNextFire)
{
    if (!IsLiveTimer(inTimer) || inTimer->removed)
        return paramErr;
    inTimer->due = inNextFire < 0 ? INT64_MAX : qm_toolkit::NowMicros() + ToMicros(inNextFire);
    return noErr;
}

// --- Loops ------------------------------------------------------------------------------

OSStatus RunCurrentEventLoop(EventTimeout inTimeout)
{
    LoopState& s = State();
    int64_t deadline = inTimeout < 0 ? -1 : qm_toolkit::NowMicros() + ToMicros(inTimeout);
    s.quitLoop = false;
    for (long pass = 0;; ++pass) {
        bool worked = qm_toolkit::RunOnePass();
        if (s.quitLoop) {
            s.quitLoop = false;
            return eventLoopQuitErr;
        }
        if (deadline >= 0 && qm_toolkit::NowMicros() >= deadline)
            return eventLoopTimedOutErr;
        if (worked)
            continue;
        if (!WaitForWork(deadline) || pass >= s.passLimit) {
            ++s.starved;
            return qmEventLoopStarvedErr;
        }
    }
}

namespace qm_toolkit {
// The first queued classic event the mask takes (ClassicEvents.cpp).
bool TakeClassicEvent(EventMask mask, EventRecord* event);
}  // namespace qm_toolkit

Boolean WaitNextEvent(EventMask eventMask, EventRecord* theEvent, UInt32 sleep, RgnHandle)
{
    if (theEvent != nullptr)
        *theEvent = EventRecord{nullEvent, 0, 0, {0, 0}, 0};
    if (qm_toolkit::TakeClassicEvent(eventMask, theEvent))
        return true;
    if (qm_toolkit::RunOnePass() || qm_toolkit::RunScriptedUserStep())
        return qm_toolkit::TakeClassicEvent(eventMask, theEvent);
    // One tick is a sixtieth of a second.
    WaitForWork(qm_toolkit::NowMicros() + static_cast<int64_t>(sleep) * 1000000 / 60);
    qm_toolkit::RunOnePass();
    return qm_toolkit::TakeClassicEvent(eventMask, theEvent);
}

OSStatus QuitEventLoop(EventLoopRef)
{
    State().quitLoop = true;
    return noErr;
}

OSStatus RunAppModalLoopForWindow(WindowRef inWindow)
{
    if (!qm_toolkit::IsLiveWindow(inWindow))
        return errInvalidWindowRef;
    LoopState& s = State();
    s.modal.push_back(ModalEntry{inWindow});
    size_t depth = s.modal.size();
    OSStatus result = noErr;
    for (long pass = 0;; ++pass) {
        if (s.modal[depth - 1].quit || !qm_toolkit::IsLiveWindow(inWindow))
            break;
        if (pass >= s.passLimit) {
            result = qmEventLoopStarvedErr;
            break;
        }
        if (qm_toolkit::RunOnePass())
            continue;
        if (s.modal[depth - 1].quit || !qm_toolkit::IsLiveWindow(inWindow))
            break;
        if (qm_toolkit::RunScriptedUserStep())
            continue;
        if (!WaitForWork(-1)) {
            result = qmEventLoopStarvedErr;
            break;
        }
    }
    if (result == qmEventLoopStarvedErr) {
        ++s.starved;
        // A copy: the observer may set another one.
        std::function<void(WindowRef)> observer = s.loopGivenUp;
        if (observer)
            observer(inWindow);
    }
    s.modal.resize(depth - 1);
    return result;
}

OSStatus QuitAppModalLoopForWindow(WindowRef inWindow)
{
    ModalEntry* entry = ModalFor(inWindow);
    if (entry == nullptr)
        return paramErr;
    entry->quit = true;
    return noErr;
}

namespace qm_toolkit {

int64_t NowMicros()
{
    LoopState& s = State();
    if (!s.realTime)
        return s.virtualNow;
    return s.virtualNow + (MonotonicMicros() - s.realStart);
}

void AdvanceVirtualTo(int64_t micros)
{
    LoopState& s = State();
    if (s.realTime || micros <= s.virtualNow)
        return;
    // The tick count follows the toolkit clock, so code that reads both sees one time.
    long ticks = static_cast<long>(micros * 60 / 1000000 - s.virtualNow * 60 / 1000000);
    s.virtualNow = micros;
    if (qm_testing::IsVirtualClock())
        qm_testing::AdvanceTicks(ticks);
}

int64_t NextTimerDue()
{
    int64_t next = -1;
    for (EventLoopTimerRef t : State().timers)
        if (!t->removed && t->due != INT64_MAX && (next < 0 || t->due < next))
            next = t->due;
    if (next >= 0 && next < NowMicros())
        next = NowMicros();
    return next;
}

// Whether the windows are drawn at the end of this pass. A timer that fires every few
// milliseconds changes the windows far more often than the screen can show: their drawing
// waits for the end of the display frame, as long as the loop comes back before then. Events
// (the user's clicks and keys), windows just shown, and a loop that would wait past the
// frame's end draw at once, so nothing the user sees stays behind.
bool DisplayDue(bool events)
{
    LoopState& s = State();
    if (events || s.lastDisplay == INT64_MIN || qm_toolkit::WindowsShownNotDrawn())
        return true;
    const int64_t frameEnd = s.lastDisplay + kDisplayFrameMicros;
    if (qm_toolkit::NowMicros() >= frameEnd)
        return true;
    int64_t next = qm_toolkit::NextTimerDue();
    return next < 0 || next >= frameEnd;
}

bool RunOnePass()
{
    bool events = DeliverQueuedEvents();
    bool timers = FireDueTimers();
    LoopState& s = State();
    s.displayDeferred = !DisplayDue(events);
    if (!s.displayDeferred)
        RedrawVisibleWindows();
    qm_toolkit::TellShownWindowsDrawn();
    qm_toolkit::TellFinishedWork();
    return events || timers;
}

void FlushDisplay()
{
    LoopState& s = State();
    if (!s.displayDeferred)
        return;
    s.displayDeferred = false;
    RedrawVisibleWindows();
}

bool RunScriptedUserStep()
{
    auto& actions = State().userActions;
    if (actions.empty()) {
        // A copy: the step may set another scripted user.
        std::function<bool()> user = State().scriptedUser;
        return user ? user() : false;
    }
    // The user acts on what the windows show.
    FlushDisplay();
    std::function<void()> action = std::move(actions.front());
    actions.pop_front();
    action();
    return true;
}

long StarvedCount()
{
    return State().starved;
}

long ModalLoopCount()
{
    return static_cast<long>(State().modal.size());
}

long QueuedEventCount()
{
    return static_cast<long>(State().queue.size());
}

long TimerCount()
{
    return static_cast<long>(State().timers.size());
}

void ResetLoop()
{
    LoopState& s = State();
    while (!s.queue.empty()) {
        EventRef event = s.queue.front().event;
        s.queue.pop_front();
        ReleaseEvent(event);
    }
    for (EventLoopTimerRef t : s.timers)
        delete t;
    s.timers.clear();
    s.userActions.clear();
    s.scriptedUser = nullptr;
    s.loopGivenUp = nullptr;
    s.modal.clear();
    s.quitLoop = false;
    s.passLimit = kDefaultPassLimit;
    s.starved = 0;
    s.realTime = false;
    s.virtualNow = 0;
    s.realStart = MonotonicMicros();
    s.lastDisplay = INT64_MIN;
    s.displays = 0;
    s.displayDeferred = false;
}

}  // namespace qm_toolkit

namespace qm_testing {

void SetToolkitRealTime(bool on)
{
    LoopState& s = State();
    if (on == s.realTime)
        return;
    s.virtualNow = qm_toolkit::NowMicros();
    s.realStart = MonotonicMicros();
    s.realTime = on;
}

double ToolkitNow()
{
    return GetCurrentEventTime();
}

void SetModalPassLimit(long passes)
{
    State().passLimit = passes > 0 ? passes : kDefaultPassLimit;
}

void QueueUserAction(std::function<void()> action)
{
    State().userActions.push_back(std::move(action));
}

void SetScriptedUser(std::function<bool()> step)
{
    State().scriptedUser = std::move(step);
}

void SetModalLoopGivenUpObserver(std::function<void(WindowRef)> observer)
{
    State().loopGivenUp = std::move(observer);
}

long PendingUserActions()
{
    return static_cast<long>(State().userActions.size());
}

void RunPending()
{
    LoopState& s = State();
    for (long pass = 0; pass < s.passLimit; ++pass)
        if (!qm_toolkit::RunOnePass()) {
            qm_toolkit::FlushDisplay();   // what ran is on the screen when the caller looks
            return;
        }
    ++s.starved;
}

long DisplayCount()
{
    return State().displays;
}

void RunFor(long ms)
{
    int64_t end = qm_toolkit::NowMicros() + static_cast<int64_t>(ms) * 1000;
    LoopState& s = State();
    for (long pass = 0; pass < s.passLimit; ++pass) {
        if (qm_toolkit::RunOnePass())
            continue;
        int64_t next = qm_toolkit::NextTimerDue();
        if (next < 0 || next > end)
            break;
        qm_toolkit::AdvanceVirtualTo(next);
    }
    qm_toolkit::AdvanceVirtualTo(end);
    RunPending();
}

}  // namespace qm_testing
