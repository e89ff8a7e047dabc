// test_run_loop.cpp — the run loop's timers on the frozen tick clock: firing by date and in
// order, setting a timer again, repeating timers, timers ended from a callback, and a nested
// run that leaves the running timer alone.
#include <gtest/gtest.h>

#include <CoreFoundation/CoreFoundation.h>
#include <CoreFoundation/CFAbsoluteTime.h>
#include <testing.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> gFired;

struct TimerNote {
    const char* name;
    CFRunLoopTimerRef other = nullptr;  // invalidated by this timer's callback
    bool nest = false;                  // runs the loop again from the callback
};

void Fire(CFRunLoopTimerRef, void* info)
{
    auto* note = static_cast<TimerNote*>(info);
    gFired.push_back(note->name);
    if (note->other != nullptr)
        CFRunLoopTimerInvalidate(note->other);
    if (note->nest)
        CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
}

class RunLoopTimers : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm_testing::SetVirtualClock(true);
        gFired.clear();
        mNow = CFAbsoluteTimeGetCurrent();
    }
    void TearDown() override
    {
        for (CFRunLoopTimerRef t : mTimers) {
            CFRunLoopTimerInvalidate(t);
            CFRelease(t);
        }
        qm_testing::SetVirtualClock(false);
    }

    CFRunLoopTimerRef Add(TimerNote* note, double after, double interval = 0)
    {
        CFRunLoopTimerContext context = {0, note, nullptr, nullptr, nullptr};
        CFRunLoopTimerRef t = CFRunLoopTimerCreate(nullptr, mNow + after, interval, 0, 0, Fire, &context);
        CFRunLoopAddTimer(CFRunLoopGetCurrent(), t, kCFRunLoopCommonModes);
        mTimers.push_back(t);
        return t;
    }

    static void Pass() { CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false); }

    CFAbsoluteTime mNow = 0;
    std::vector<CFRunLoopTimerRef> mTimers;
};

}  // namespace

TEST_F(RunLoopTimers, AbsoluteTimeFollowsTheFrozenTickClock)
{
    qm_testing::AdvanceTicks(90);
    EXPECT_DOUBLE_EQ(CFAbsoluteTimeGetCurrent() - mNow, 1.5);
}

TEST_F(RunLoopTimers, TimersFireWhenTheClockReachesThemEarliestFirst)
{
    TimerNote late{"late"}, early{"early"};
    CFRunLoopTimerRef lateTimer = Add(&late, 2.0);
    Add(&early, 1.0);
    Pass();
    EXPECT_TRUE(gFired.empty());
    qm_testing::AdvanceTicks(59);
    Pass();
    EXPECT_TRUE(gFired.empty());
    qm_testing::AdvanceTicks(61);
    Pass();
    EXPECT_EQ(gFired, (std::vector<std::string>{"early", "late"}));
    EXPECT_FALSE(CFRunLoopTimerIsValid(lateTimer));  // a one-shot timer ends after firing
    Pass();
    EXPECT_EQ(gFired.size(), 2u);
}

TEST_F(RunLoopTimers, SettingTheDateAgainPutsTheFiringOff)
{
    TimerNote idle{"idle"};
    CFRunLoopTimerRef t = Add(&idle, 30.0);
    qm_testing::AdvanceTicks(20 * 60);
    CFRunLoopTimerSetNextFireDate(t, CFAbsoluteTimeGetCurrent() + 30.0);
    qm_testing::AdvanceTicks(20 * 60);
    Pass();
    EXPECT_TRUE(gFired.empty());
    qm_testing::AdvanceTicks(10 * 60);
    Pass();
    EXPECT_EQ(gFired, (std::vector<std::string>{"idle"}));
}

TEST_F(RunLoopTimers, ARepeatingTimerFiresOncePerPassAndStaysValid)
{
    TimerNote tick{"tick"};
    CFRunLoopTimerRef t = Add(&tick, 1.0, 1.0);
    qm_testing::AdvanceTicks(60 * 5);
    Pass();  // missed firings are not made up
    EXPECT_EQ(gFired.size(), 1u);
    EXPECT_TRUE(CFRunLoopTimerIsValid(t));
    EXPECT_DOUBLE_EQ(CFRunLoopTimerGetNextFireDate(t) - mNow, 6.0);
}

TEST_F(RunLoopTimers, ATimerEndedByAnotherCallbackDoesNotFire)
{
    TimerNote second{"second"};
    TimerNote first{"first"};
    first.other = Add(&second, 2.0);
    first.nest = true;  // and the nested run must not fire "first" again
    Add(&first, 1.0);
    qm_testing::AdvanceTicks(3 * 60);
    Pass();
    EXPECT_EQ(gFired, (std::vector<std::string>{"first"}));
}

TEST_F(RunLoopTimers, RunningWithNothingInTheModeFinishesAtOnce)
{
    EXPECT_EQ(CFRunLoopRunInMode(CFSTR("qm.empty.mode"), 10.0, false), kCFRunLoopRunFinished);
    TimerNote far{"far"};
    Add(&far, 1000.0);
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, false), kCFRunLoopRunTimedOut);
}
