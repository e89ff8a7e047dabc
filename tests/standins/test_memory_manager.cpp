// The Memory Manager stand-in: precise sizes, locking, failure injection and moving blocks.
#include <gtest/gtest.h>

#include <cstring>

#include <Carbon/Carbon.h>
#include "testing.h"

TEST(MemoryManager, BlocksResizePreciselyAndKeepTheirBytes)
{
    long live = qm_testing::LiveHandleCount();
    Handle h = NewHandle(4);
    ASSERT_NE(h, nullptr);
    memcpy(*h, "abcd", 4);
    SetHandleSize(h, 10);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(GetHandleSize(h), 10);
    EXPECT_EQ(memcmp(*h, "abcd", 4), 0);
    SetHandleSize(h, 2);
    EXPECT_EQ(GetHandleSize(h), 2);
    EXPECT_EQ(memcmp(*h, "ab", 2), 0);
    EXPECT_EQ(qm_testing::LiveHandleCount(), live + 1);
    DisposeHandle(h);
    EXPECT_EQ(qm_testing::LiveHandleCount(), live);
}

TEST(MemoryManager, LockedBlocksRefuseToMoveAndKeepTheirAddress)
{
    Handle h = NewHandle(8);
    HLockHi(h);
    char* kept = *h;
    EXPECT_TRUE(qm_testing::IsHandleLocked(h));
    SetHandleSize(h, 4096);
    EXPECT_EQ(MemError(), memLockedErr);
    EXPECT_EQ(GetHandleSize(h), 8);
    EXPECT_EQ(*h, kept);
    HUnlock(h);
    qm_testing::SetAlwaysMoveOnResize(true);
    SetHandleSize(h, 8);
    EXPECT_NE(*h, kept) << "the debug switch moves the block on every resize";
    qm_testing::SetAlwaysMoveOnResize(false);
    DisposeHandle(h);
}

TEST(MemoryManager, InjectedFailuresReportMemFull)
{
    qm_testing::FailNextAllocations(1);
    EXPECT_EQ(NewHandle(16), nullptr);
    EXPECT_EQ(MemError(), memFullErr);
    Handle h = NewHandle(16);
    ASSERT_NE(h, nullptr);
    qm_testing::FailNextAllocations(1);
    SetHandleSize(h, 32);
    EXPECT_EQ(MemError(), memFullErr);
    EXPECT_EQ(GetHandleSize(h), 16);
    DisposeHandle(h);
    EXPECT_EQ(NewHandle(-1), nullptr);
}

TEST(MemoryManager, HandAndHandAppendsABlockToItself)
{
    Handle h = nullptr;
    ASSERT_EQ(PtrToHand("xy", &h, 2), noErr);
    EXPECT_EQ(HandAndHand(h, h), noErr);
    ASSERT_EQ(GetHandleSize(h), 4);
    EXPECT_EQ(memcmp(*h, "xyxy", 4), 0);
    DisposeHandle(h);
}
