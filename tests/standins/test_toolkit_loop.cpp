// test_toolkit_loop.cpp — timers on the virtual clock, the loop, and modal loops with their
// scripted user: firing order, rescheduling, removal while firing, nesting, and loops that
// run dry ending instead of hanging.
#include <functional>
#include <string>
#include <vector>

#include "toolkit_test_support.h"

using qm_test::ToolkitTest;

namespace {

struct Timer {
    std::vector<std::string>* log;
    std::string name;
    std::function<void(EventLoopTimerRef)> action;
    EventLoopTimerRef ref = nullptr;
};

void Fire(EventLoopTimerRef timer, void* data)
{
    auto* t = static_cast<Timer*>(data);
    char at[32];
    snprintf(at, sizeof at, "@%.3f", qm_testing::ToolkitNow());
    t->log->push_back(t->name + at);
    if (t->action)
        t->action(timer);
}

class LoopTest : public ToolkitTest {
protected:
    std::vector<std::string> mLog;
    std::vector<std::unique_ptr<Timer>> mTimers;

    Timer* Install(const std::string& name, double delay, double interval,
                   std::function<void(EventLoopTimerRef)> action = nullptr)
    {
        mTimers.push_back(std::make_unique<Timer>(Timer{&mLog, name, std::move(action)}));
        Timer* t = mTimers.back().get();
        EXPECT_EQ(InstallEventLoopTimer(GetMainEventLoop(), delay, interval, Fire, t, &t->ref), noErr);
        return t;
    }

    WindowRef MakeWindow()
    {
        Rect bounds{50, 50, 250, 350};
        WindowRef window = nullptr;
        CreateNewWindow(kMovableModalWindowClass, kWindowStandardHandlerAttribute, &bounds, &window);
        ShowWindow(window);
        return window;
    }

    // A push button in the window, drawn once, with its draws forgotten.
    static ControlRef MakeDrawnButton(WindowRef window)
    {
        Rect bounds{10, 10, 30, 90};
        ControlRef button = nullptr;
        CreatePushButtonControl(window, &bounds, nullptr, &button);
        qm_testing::RunPending();
        qm_testing::ClearDrawLog(window);
        return button;
    }

    static void Retitle(ControlRef button, const std::string& title)
    {
        CFStringRef text = CFStringCreateWithCString(nullptr, title.c_str(), kCFStringEncodingASCII);
        SetControlTitleWithCFString(button, text);
        CFRelease(text);
    }
};

}  // namespace

TEST_F(LoopTest, TimersFireByDueTimeThenByInstallation)
{
    Install("late", 0.2, 0);
    Install("first-of-two", 0.1, 0);
    Install("second-of-two", 0.1, 0);
    Install("now", 0, 0);
    EXPECT_TRUE(mLog.empty());   // a delay of 0 waits for the next pass of the loop
    qm_testing::RunPending();
    EXPECT_EQ(mLog, (std::vector<std::string>{"now@0.000"}));
    qm_testing::RunFor(300);
    EXPECT_EQ(mLog, (std::vector<std::string>{"now@0.000", "first-of-two@0.100", "second-of-two@0.100",
                                              "late@0.200"}));
    EXPECT_EQ(qm_testing::TakeToolkitCensus().timers, 4);   // one-shot timers stay until removed
}

TEST_F(LoopTest, ARepeatingTimerIsScheduledFromItsDueTimeNotFromWhenItFinished)
{
    // The first firing spends 30 ms in a nested loop; the next firing still comes at 100 ms.
    bool first = true;
    Install("tick", 0, 0.1, [&](EventLoopTimerRef) {
        if (first) {
            first = false;
            qm_testing::RunFor(30);
        }
    });
    qm_testing::RunFor(250);
    EXPECT_EQ(mLog, (std::vector<std::string>{"tick@0.000", "tick@0.100", "tick@0.200"}));
}

TEST_F(LoopTest, ATimerRemovedWhileFiringNeverFiresAgain)
{
    Install("self-removing", 0, 0.05, [](EventLoopTimerRef self) { EXPECT_EQ(RemoveEventLoopTimer(self), noErr); });
    Timer* victim = Install("victim", 0.1, 0);
    Install("remover", 0.1, 0);   // due with the victim but installed later, so it fires after it
    Install("remover-of-victim", 0.05, 0, [&](EventLoopTimerRef) { RemoveEventLoopTimer(victim->ref); });
    qm_testing::RunFor(500);
    EXPECT_EQ(mLog, (std::vector<std::string>{"self-removing@0.000", "remover-of-victim@0.050", "remover@0.100"}));
    EXPECT_EQ(RemoveEventLoopTimer(victim->ref), paramErr);
}

TEST_F(LoopTest, ANewFireTimeRearmsAOneShotTimer)
{
    Timer* t = Install("shot", 0.01, 0);
    qm_testing::RunFor(100);
    EXPECT_EQ(SetEventLoopTimerNextFireTime(t->ref, 0.5), noErr);
    qm_testing::RunFor(1000);
    EXPECT_EQ(mLog, (std::vector<std::string>{"shot@0.010", "shot@0.600"}));
}

// A timer that makes itself due again at once fires once a pass, not again and again in the
// same pass; a pass run from inside a timer's procedure is a pass of its own, and the pass
// around it still does not fire again what it fired before.
TEST_F(LoopTest, ATimerFiresAtMostOnceAPassAlsoAroundANestedPass)
{
    Install("again", 0, 0, [](EventLoopTimerRef self) { SetEventLoopTimerNextFireTime(self, 0); });
    Install("nested", 0, 0, [](EventLoopTimerRef) { RunCurrentEventLoop(0); });
    EXPECT_EQ(RunCurrentEventLoop(0), eventLoopTimedOutErr);   // one pass
    EXPECT_EQ(mLog, (std::vector<std::string>{"again@0.000", "nested@0.000", "again@0.000"}));
}

TEST_F(LoopTest, RunCurrentEventLoopEndsAtItsTimeoutOrWhenQuit)
{
    Install("tick", 0.1, 0.1);
    EXPECT_EQ(RunCurrentEventLoop(0.35), eventLoopTimedOutErr);
    EXPECT_EQ(mLog.size(), 3u);
    EXPECT_DOUBLE_EQ(qm_testing::ToolkitNow(), 0.35);
    Install("quitter", 0.1, 0, [](EventLoopTimerRef) { QuitEventLoop(GetMainEventLoop()); });
    EXPECT_EQ(RunCurrentEventLoop(kEventDurationForever), eventLoopQuitErr);
}

TEST_F(LoopTest, AModalLoopAdvancesTheClockToItsTimersAndEndsWhenQuit)
{
    WindowRef window = MakeWindow();
    Install("quit", 0.5, 0, [&](EventLoopTimerRef) { QuitAppModalLoopForWindow(window); });
    EXPECT_EQ(RunAppModalLoopForWindow(window), noErr);
    EXPECT_EQ(mLog, (std::vector<std::string>{"quit@0.500"}));
    EXPECT_EQ(QuitAppModalLoopForWindow(window), paramErr);   // no loop runs for it now
}

TEST_F(LoopTest, TheScriptedUserActsWhenNothingElseIsLeft)
{
    WindowRef window = MakeWindow();
    Rect bounds{10, 10, 30, 90};
    ControlRef ok = nullptr;
    CreatePushButtonControl(window, &bounds, nullptr, &ok);
    const EventTypeSpec kHit = {kEventClassControl, kEventControlHit};
    InstallControlEventHandler(
        ok,
        [](EventHandlerCallRef, EventRef, void* data) -> OSStatus {
            QuitAppModalLoopForWindow(static_cast<WindowRef>(data));
            return noErr;
        },
        1, &kHit, window, nullptr);
    Install("queued first", 0, 0);
    qm_testing::QueueUserAction([&] {
        mLog.push_back("user");
        qm_testing::ClickControl(ok);
    });
    EXPECT_EQ(RunAppModalLoopForWindow(window), noErr);
    EXPECT_EQ(mLog, (std::vector<std::string>{"queued first@0.000", "user"}));
    EXPECT_EQ(qm_testing::PendingUserActions(), 0);
}

TEST_F(LoopTest, AFastTimerIsDrawnOnceADisplayFrameAndItsLastChangeIsShown)
{
    // A 1 ms timer retitles a button 100 times: the screen takes the window's drawing once a
    // sixtieth of a second, and the last title when the timer stops.
    WindowRef window = MakeWindow();
    ControlRef button = MakeDrawnButton(window);
    long ticks = 0;
    const long before = qm_testing::DisplayCount();
    Install("tick", 0.001, 0.001, [&](EventLoopTimerRef timer) {
        Retitle(button, std::to_string(++ticks));
        if (ticks == 100) {
            RemoveEventLoopTimer(timer);
            QuitAppModalLoopForWindow(window);
        }
    });
    EXPECT_EQ(RunAppModalLoopForWindow(window), noErr);
    const long displays = qm_testing::DisplayCount() - before;
    EXPECT_GE(displays, 5);    // 100 ms of ticks: six frames
    EXPECT_LE(displays, 8);
    ASSERT_FALSE(qm_testing::DrawLog(window).empty());
    EXPECT_EQ(qm_testing::DrawLog(window).back().text, "100");
}

TEST_F(LoopTest, TheDrawingATimerLeftForTheFrameEndIsShownBeforeTheUserActsAndWhenRunPendingReturns)
{
    WindowRef window = MakeWindow();
    ControlRef button = MakeDrawnButton(window);
    // A repeating timer keeps the loop coming back within the frame: changes wait for its end.
    Install("busy", 0.001, 0.001);
    Install("retitle", 0.002, 0, [&](EventLoopTimerRef) { Retitle(button, "late"); });
    qm_testing::RunFor(3);
    ASSERT_FALSE(qm_testing::DrawLog(window).empty());
    EXPECT_EQ(qm_testing::DrawLog(window).back().text, "late");   // RunFor ends in RunPending
    Retitle(button, "later");
    std::string seen;
    qm_testing::QueueUserAction([&] {
        seen = qm_testing::DrawLog(window).back().text;
        QuitAppModalLoopForWindow(window);
    });
    EXPECT_EQ(RunAppModalLoopForWindow(window), noErr);
    EXPECT_EQ(seen, "later");
}

TEST_F(LoopTest, ModalLoopsNest)
{
    WindowRef outer = MakeWindow();
    WindowRef inner = MakeWindow();
    Install("open inner", 0.1, 0, [&](EventLoopTimerRef) {
        qm_testing::QueueUserAction([&] { QuitAppModalLoopForWindow(inner); });
        EXPECT_EQ(RunAppModalLoopForWindow(inner), noErr);
        mLog.push_back("inner returned");
    });
    Install("quit outer", 0.2, 0, [&](EventLoopTimerRef) { QuitAppModalLoopForWindow(outer); });
    EXPECT_EQ(RunAppModalLoopForWindow(outer), noErr);
    EXPECT_EQ(mLog, (std::vector<std::string>{"open inner@0.100", "inner returned", "quit outer@0.200"}));
}

TEST_F(LoopTest, AModalLoopEndsWhenItsWindowIsDisposed)
{
    WindowRef window = MakeWindow();
    qm_testing::QueueUserAction([&] { qm_testing::CloseBox(window); });
    EXPECT_EQ(RunAppModalLoopForWindow(window), noErr);
    EXPECT_FALSE(IsValidWindowPtr(window));
}

TEST_F(LoopTest, LoopsWithNothingLeftToDoEndStarvedInsteadOfHanging)
{
    WindowRef window = MakeWindow();
    EXPECT_EQ(RunAppModalLoopForWindow(window), qmEventLoopStarvedErr);
    EXPECT_EQ(RunCurrentEventLoop(kEventDurationForever), qmEventLoopStarvedErr);
    // A timer that never stops keeps the loop busy: the pass limit ends it.
    qm_testing::SetModalPassLimit(50);
    Install("forever", 0, 0.01);
    EXPECT_EQ(RunAppModalLoopForWindow(window), qmEventLoopStarvedErr);
    EXPECT_LE(mLog.size(), 50u);
    mExpectedStarvedLoops = 3;
}

TEST_F(LoopTest, TheTickCountFollowsTheToolkitClock)
{
    qm_testing::SetVirtualClock(true);
    UInt32 before = TickCount();
    qm_testing::RunFor(1000);
    EXPECT_EQ(TickCount() - before, 60u);
    qm_testing::SetVirtualClock(false);
}

TEST_F(LoopTest, InRealTimeTheLoopWaitsForItsTimersOnTheMonotonicClock)
{
    qm_testing::SetToolkitRealTime(true);
    double start = qm_testing::ToolkitNow();
    Install("soon", 0.02, 0);
    EXPECT_EQ(RunCurrentEventLoop(0.1), eventLoopTimedOutErr);
    EXPECT_EQ(mLog.size(), 1u);
    EXPECT_GE(qm_testing::ToolkitNow() - start, 0.1);
    qm_testing::SetToolkitRealTime(false);
    double frozen = qm_testing::ToolkitNow();
    EXPECT_EQ(qm_testing::ToolkitNow(), frozen);   // virtual again: time stands until moved
}
