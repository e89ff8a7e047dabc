// test_windows.cpp — the window list stand-in: front-to-back order, selection, highlighting
// and disposal.
#include <gtest/gtest.h>

#include <Carbon/Carbon.h>
#include "testing.h"

namespace {
class WindowsTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        while (qm_testing::WindowCount() > 0)
            DisposeWindow(qm_testing::WindowAtDepth(0));
    }
};
}  // namespace

TEST_F(WindowsTest, NewWindowsOpenInFrontAndBringToFrontReorders)
{
    EXPECT_EQ(FrontWindow(), nullptr);
    WindowRef a = qm_testing::CreateTestWindow();
    WindowRef b = qm_testing::CreateTestWindow();
    WindowRef c = qm_testing::CreateTestWindow();
    EXPECT_EQ(FrontWindow(), c);
    ASSERT_EQ(qm_testing::WindowCount(), 3);
    BringToFront(a);
    EXPECT_EQ(qm_testing::WindowAtDepth(0), a);
    EXPECT_EQ(qm_testing::WindowAtDepth(1), c);
    EXPECT_EQ(qm_testing::WindowAtDepth(2), b);
    EXPECT_EQ(qm_testing::WindowAtDepth(3), nullptr);
}

TEST_F(WindowsTest, SelectWindowMovesTheHighlightToTheNewFront)
{
    WindowRef a = qm_testing::CreateTestWindow();
    EXPECT_FALSE(IsWindowHilited(a));
    SelectWindow(a);
    EXPECT_TRUE(IsWindowHilited(a));
    WindowRef b = qm_testing::CreateTestWindow();
    SelectWindow(b);
    EXPECT_TRUE(IsWindowHilited(b));
    EXPECT_FALSE(IsWindowHilited(a));
    SelectWindow(a);
    EXPECT_EQ(FrontWindow(), a);
    EXPECT_TRUE(IsWindowHilited(a));
    EXPECT_FALSE(IsWindowHilited(b));
    HiliteWindow(a, false);
    EXPECT_FALSE(IsWindowHilited(a));
}

TEST_F(WindowsTest, DisposedWindowsLeaveTheListAndAreNoLongerValid)
{
    WindowRef a = qm_testing::CreateTestWindow();
    WindowRef b = qm_testing::CreateTestWindow();
    EXPECT_TRUE(IsValidWindowPtr(b));
    DisposeWindow(b);
    EXPECT_FALSE(IsValidWindowPtr(b));
    EXPECT_EQ(FrontWindow(), a);
    EXPECT_EQ(qm_testing::WindowCount(), 1);
    SelectWindow(b);  // a stale window is ignored
    HiliteWindow(b, true);
    EXPECT_EQ(FrontWindow(), a);
}
