// test_ticks_and_beeps.cpp — the tick count on real and virtual time, and the beep counter.
#include <gtest/gtest.h>

#include <Carbon/Carbon.h>
#include <testing.h>

#include <ctime>

namespace {

// Leaves the clock in real mode whatever a test did.
class TickClock : public ::testing::Test {
protected:
    void TearDown() override { qm_testing::SetVirtualClock(false); }
};

}  // namespace

TEST_F(TickClock, VirtualTimeMovesOnlyWhenAdvanced)
{
    qm_testing::SetVirtualClock(true);
    UInt32 start = TickCount();
    timespec pause{0, 50 * 1000 * 1000};  // 50 ms would be 3 ticks of real time
    nanosleep(&pause, nullptr);
    EXPECT_EQ(TickCount(), start);
    qm_testing::AdvanceTicks(90);
    EXPECT_EQ(TickCount(), start + 90);
    qm_testing::AdvanceTicks(-30);  // the count never runs back
    EXPECT_EQ(TickCount(), start + 90);
}

TEST_F(TickClock, CountWrapsAt32Bits)
{
    qm_testing::SetVirtualClock(true);
    UInt32 start = TickCount();
    qm_testing::AdvanceTicks(static_cast<long>(0xFFFFFFFFu - start) + 5);
    EXPECT_EQ(TickCount(), 4u);
}

TEST_F(TickClock, RealTimeRunsAtSixtyTicksASecondAndResumesWithoutAJump)
{
    UInt32 before = TickCount();
    timespec pause{0, 100 * 1000 * 1000};
    nanosleep(&pause, nullptr);
    UInt32 after = TickCount();
    EXPECT_GE(after - before, 5u);  // 100 ms is 6 ticks; allow for rounding

    qm_testing::SetVirtualClock(true);
    UInt32 frozen = TickCount();
    nanosleep(&pause, nullptr);
    qm_testing::SetVirtualClock(false);
    UInt32 resumed = TickCount();
    EXPECT_GE(resumed, frozen);
    EXPECT_LT(resumed - frozen, 6u);  // the paused time is not counted
}

TEST(SystemBeep, EachBeepIsCounted)
{
    qm_testing::ResetBeepCount();
    SysBeep(10);
    SysBeep(0);
    EXPECT_EQ(qm_testing::BeepCount(), 2);
    qm_testing::ResetBeepCount();
    EXPECT_EQ(qm_testing::BeepCount(), 0);
}
