// test_push_savers.cpp — the scoped savers: a variable (plain and adjust), a handle's lock
// state, the front window and the current resource file, each restored at scope end.
#include <gtest/gtest.h>

#include <string>

#include <Carbon/Carbon.h>

#include "foundation/UOS_Handle.h"
#include "foundation/UPushHandleState.h"
#include "foundation/UPushMacFrontWindow.h"
#include "foundation/UPushResFile.h"
#include "foundation/UPushValue.h"
#include "qm_test_support.h"
#include "testing.h"

// Changes a variable, a lock state, the front window or the current resource file inside a block
// and checks what the end of that block leaves behind. The value tests compare a plain variable
// with numbers from a table or written in the test, while the other tests ask the handle, the
// window calls or the resource calls for the state. The window tests share a fixture that disposes
// the windows left over, because the window list outlives a test and would upset the counts and
// the front window of the next one.
struct PushCase {
    long start;
    long pushed;
    // Zero makes the push assign the new value and later put the old one back; nonzero makes it
    // add the amount and later subtract it.
    short adjust;
    long inside;       // what the scope sees right after the push
    long setInside;    // a change made during the scope: +1 in adjust cases, a value in plain ones
    long after;
};
const PushCase kPushCases[] = {
    {7, 4, 0, 4, 9, 7},    // plain: the old value comes back whatever the scope did
    {2, 1, 1, 3, 4, 3},    // adjust: only the push's own +1 is taken back
    {5, -2, 1, 3, 10, 12},  // adjust with a negative amount: 10 - (-2)
    {7, 4, 0, 4, 4, 7},
};

TEST(PushValue, RestoresInPlainModeAndTakesBackItsOwnAmountInAdjustMode)
{
    for (const auto& c : kPushCases) {
        long value = c.start;
        {
            CPushValue<long> push(&value, c.pushed, c.adjust);
            EXPECT_EQ(value, c.inside);
            // Assigned outright in both modes: in the second row the variable goes 2, 3, 4, and
            // taking back the pushed 1 leaves 3.
            value = c.setInside;
        }
        EXPECT_EQ(value, c.after) << "start " << c.start << " push " << c.pushed << " adjust " << c.adjust;
    }
    long value = 7;
    {
        // Without a third argument the push works in plain mode, so the 9 set below is dropped and
        // 7 returns.
        CPushValue<long> push(&value, 4);
        EXPECT_EQ(value, 4);
        value = 9;
    }
    EXPECT_EQ(value, 7);
}

TEST(PushValue, NestedPushesUnwindInReverseOrder)
{
    long counter = 0;
    long state = 1;
    {
        // The counter runs 0, 1, 2, 1, 0 and the state 1, 5, 6, 5, 1; the inner savers must end
        // first, because the inner one holds the 5 and the outer one the 1.
        CPushValue<long> nest(&counter, 1, 1);
        CPushValue<long> fixed(&state, 5);
        {
            CPushValue<long> inner(&counter, 1, 1);
            CPushValue<long> fixedAgain(&state, 6);
            EXPECT_EQ(counter, 2);
            EXPECT_EQ(state, 6);
        }
        EXPECT_EQ(counter, 1);
        EXPECT_EQ(state, 5);
    }
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(state, 1);
}

TEST(PushHandleState, LocksOrUnlocksForTheScopeOnly)
{
    CTmpHandle h(8L);
    // Starting from a known unlocked state makes the restore visible, since the push locks.
    h.Unlock();
    {
        CPushHandleState push(h, 1);
        EXPECT_TRUE(h.IsLocked());
        // The raw handle is asked too, so the object's answer and the real state of the block must
        // agree.
        EXPECT_TRUE(qm_testing::IsHandleLocked(h.Get_OS_Handle()));
    }
    EXPECT_FALSE(h.IsLocked());
    EXPECT_FALSE(qm_testing::IsHandleLocked(h.Get_OS_Handle()));

    h.Lock();
    {
        CPushHandleState push(h, 0);
        EXPECT_FALSE(h.IsLocked());
        EXPECT_TRUE(h.SetSize(64)) << "unlocked inside, so it may be resized";
    }
    EXPECT_TRUE(h.IsLocked());
    // Locking a locked handle again still answers the block's address, the same pointer the handle
    // leads to.
    EXPECT_EQ(h.Lock(), *h.Get_OS_Handle());
}

namespace {
class PushFrontWindowTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Disposing the window at depth 0 moves the next one there, so the loop takes the same
        // depth until the count is zero.
        while (qm_testing::WindowCount() > 0)
            DisposeWindow(qm_testing::WindowAtDepth(0));
    }
};
}  // namespace

TEST_F(PushFrontWindowTest, BringsTheSavedWindowBackWhenAnotherTookTheFront)
{
    WindowRef a = qm_testing::CreateTestWindow();
    SelectWindow(a);
    WindowRef b = nullptr;
    {
        // The saver must be made while a is in front and before b exists, since it records the
        // front window at construction.
        CPushMacFrontWindow push;
        b = qm_testing::CreateTestWindow();
        SelectWindow(b);
        EXPECT_EQ(FrontWindow(), b);
    }
    EXPECT_EQ(FrontWindow(), a);
    EXPECT_TRUE(IsWindowHilited(a));
    EXPECT_FALSE(IsWindowHilited(b));
}

TEST_F(PushFrontWindowTest, LeavesTheWindowsAloneWhenNothingChangedOrNothingWasSaved)
{
    {
        CPushMacFrontWindow push;  // no window at all
        qm_testing::CreateTestWindow();
    }
    WindowRef a = qm_testing::WindowAtDepth(0);
    EXPECT_FALSE(IsWindowHilited(a)) << "nothing was saved, nothing is selected";
    {
        // Selecting a window would highlight it, so the missing highlight afterwards shows that
        // the destructor made no selection.
        CPushMacFrontWindow push;
    }
    EXPECT_FALSE(IsWindowHilited(a)) << "the front did not change, so nothing happened";
}

TEST_F(PushFrontWindowTest, IgnoresASavedWindowThatWasClosedDuringTheScope)
{
    WindowRef a = qm_testing::CreateTestWindow();
    WindowRef b = qm_testing::CreateTestWindow();
    {
        CPushMacFrontWindow push;
        // Disposal makes this WindowRef invalid, so the saver has to find out whether its window
        // still exists before it selects it.
        DisposeWindow(b);
    }
    EXPECT_EQ(FrontWindow(), a);
    EXPECT_EQ(qm_testing::WindowCount(), 1);
}

TEST(PushResFile, NestedSaversRestoreTheFilesInReverseOrder)
{
    qm_test::TempFolder folder("qm_pushres_", "/tmp");
    ASSERT_FALSE(folder.Path().empty());
    std::string dir = folder.Path();
    std::string paths[2] = {dir + "/a.rsrc", dir + "/b.rsrc"};
    short refs[2];
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(QMCreateResFileAtPath(paths[i].c_str()), noErr);
        refs[i] = QMOpenResFileAtPath(paths[i].c_str(), 1);
        ASSERT_GT(refs[i], 0);
    }
    // Opening a file makes it current, so a third file is chosen here to tell the final restore
    // apart from either test file.
    UseResFile(kSystemResFile);
    {
        CPushResFile outer(refs[0]);
        EXPECT_EQ(CurResFile(), refs[0]);
        {
            // Without an argument the saver records the current file and switches nothing; the
            // UseResFile call below is what it undoes.
            CPushResFile keep;
            UseResFile(refs[1]);
            {
                CPushResFile inner(refs[0]);
                EXPECT_EQ(CurResFile(), refs[0]);
            }
            EXPECT_EQ(CurResFile(), refs[1]);
        }
        EXPECT_EQ(CurResFile(), refs[0]);
    }
    EXPECT_EQ(CurResFile(), kSystemResFile);
    qm_testing::CloseAllResFiles();
}
