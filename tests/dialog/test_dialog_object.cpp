// The dialog object: the order of the hooks on open, the deferred close, the busy counter,
// timers on the virtual clock, item dispatch, messages, resizing and the typed lookups.
#include "dialog_test_support.h"
#include "foundation/ZIM_globale.h"

using namespace dlg_test;

namespace {

class DialogObjectTest : public DialogTest {};

TEST_F(DialogObjectTest, OpenCallsTheHooksInTheBindingOrder)
{
    RecordingDlog* dlg = OpenFromTree(mTree);
    ASSERT_NE(dlg, nullptr);
    // The items are loaded twice: once before they are initialised and again after the dialog's
    // init hook, so a load hook must bear being repeated. The busy counter reads 1 inside init.
    EXPECT_EQ(Joined(Log()),
              "window 500 item-load 1 item-load 2 item-init 1 item-init 2 init 500 busy=1 item-load 1 "
              "item-load 2 load 500 state 500 state-ex 500:0 show 500 first-visible 500");
    EXPECT_EQ(dlg->GetBusy(), -1) << "a non-modal open leaves the busy counter at -1";
    EXPECT_EQ(dlg->GetItemsReady(), 1);
    EXPECT_EQ(Platform(dlg)->mWindow.title, "Title");
    EXPECT_EQ(Platform(dlg)->mWindow.width, 200);
    EXPECT_EQ(Platform(dlg)->mWindow.placement, 1) << "first open, no stored place: centred";
    EXPECT_EQ(mApp->mMenuUpdates, 1);

    // The one-shot redraw tick fires at the next pass, once, and never reaches WAPTimerOW.
    size_t mark = Log().size();
    loop::Pass();
    // The clock is moved on after the pass to show that the redraw does not repeat; a periodic
    // timer would add more entries to the log.
    loop::Advance(1000);
    EXPECT_EQ(Joined(Log(), mark), "draw 500");
    EXPECT_TRUE(dlg->mTimerTicks.empty());
    EXPECT_EQ(loop::CountTimers(), 0);
}

TEST_F(DialogObjectTest, ItemsAreBuiltFromTheDescription)
{
    RecordingDlog* dlg = OpenFromTree(mTree);
    ASSERT_NE(dlg, nullptr);
    auto* ok = static_cast<RecordingItem*>(dlg->GetDlogItem(1));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->mTitle, "OK");
    EXPECT_EQ(dlg->GetItemAsCheck(2), dlg->GetDlogItem(2));
    // A typed lookup returns null both for an item of another type and for an id that does not
    // exist.
    EXPECT_EQ(dlg->GetItemAsCheck(1), nullptr) << "item 1 is a button";
    EXPECT_EQ(dlg->GetItemAsEdit(9), nullptr);
    EXPECT_EQ(dlg->GetItemTabPos(1), 1);
    EXPECT_EQ(dlg->GetItemTabPos(2), 2);
    // Tab positions count from 1, and -1 stands for an unknown item.
    EXPECT_EQ(dlg->GetItemTabPos(9), -1);

    EXPECT_EQ(dlg->IsDirty(), 0);
    // The value is changed behind the dialog's back, without any notification, so IsDirty has to
    // find the difference by itself. ClearDirty then accepts the 1 as the clean state.
    static_cast<RecordingItem*>(dlg->GetDlogItem(2))->mValue = 1;
    EXPECT_EQ(dlg->IsDirty(), 1);
    dlg->ClearDirty();
    EXPECT_EQ(dlg->IsDirty(), 0);
}

TEST_F(DialogObjectTest, UserActionsPassEveryItemFirst)
{
    RecordingDlog* dlg = OpenFromTree(mTree);
    static_cast<RecordingItem*>(dlg->GetDlogItem(2))->mActionOverride = 7;
    size_t mark = Log().size();
    EXPECT_EQ(dlg->WAPUserAction(1, 3), 0);
    // Both items see the original action 3, although the action came from item 1. Item 2 replaces
    // it with 7, and the dialog's hook receives the replaced value.
    EXPECT_EQ(Joined(Log(), mark), "item-action 1:3 item-action 2:3 action 500:1:7");
}

TEST_F(DialogObjectTest, CloseInsideAHandlerWaitsForTheOutermostHandler)
{
    RecordingDlog* dlg = OpenFromTree(mTree);
    // This lets the one-shot redraw of the open fire now, so that it does not mix with the log or
    // the timers checked later.
    loop::Pass();
    dlg->mOnUserAction = [](RecordingDlog* d) {
        d->OS_CloseDlog();
        EXPECT_EQ(d->IsClosePending(), 1);
        EXPECT_EQ(Platform(d)->IsClosed(), 0) << "not closed while the handler runs";
        // A nested timer handler (depth 2) returning does not close either.
        d->WAPTimer(5);
        EXPECT_EQ(Platform(d)->IsClosed(), 0);
    };
    size_t mark = Log().size();
    // The dialog is closed and deleted inside this call, since no event is running. Afterwards dlg
    // may not be used, and the checks rely on the log and the counters.
    EXPECT_EQ(dlg->WAPUserAction(1, 1), 0);
    // The state entries belong to the nested timer, which refreshes the items after its tick. The
    // close comes only after the outer action has returned.
    EXPECT_EQ(Joined(Log(), mark), "item-action 1:1 item-action 2:1 action 500:1:1 tick 500:5 state 500 state-ex 500:3 close 500 deleted 500");
    EXPECT_EQ(RecordingDlog::sLive, 0);
    EXPECT_EQ(Mgr().Count(), 0);
}

TEST_F(DialogObjectTest, CloseRequestedByATimerDuringAUserActionWaits)
{
    RecordingDlog* dlg = OpenFromTree(mTree);
    loop::Pass();
    // The close is requested at depth 2, inside the timer handler, while the user action is still
    // running at depth 1.
    dlg->mOnTimer = [](RecordingDlog* d, long) { d->OS_CloseDlog(); };
    dlg->mOnUserAction = [](RecordingDlog* d) {
        d->WAPTimer(1);
        // The timer handler has returned and the depth is back at 1, yet the window must stay open
        // because the outer handler still uses the dialog.
        EXPECT_EQ(d->GetHandlerDepth(), 1);
        EXPECT_EQ(Platform(d)->IsClosed(), 0);
    };
    // Inside an event the deletion is put off to the end of the event, so the live count is read
    // after Event has returned.
    loop::Event([&] { dlg->WAPUserAction(1, 1); });
    EXPECT_EQ(RecordingDlog::sLive, 0) << "closed when the user action returned, deleted after the event";
}

TEST_F(DialogObjectTest, TimersRunOnTheVirtualClock)
{
    RecordingDlog* dlg = OpenFromTree(mTree);
    loop::Pass();
    __EventLoopTimer* timer = dlg->OS_StartTimer(1000, 77);
    __EventLoopTimer* twin = dlg->OS_StartTimer(1000, 77);
    ASSERT_NE(timer, nullptr);
    ASSERT_NE(twin, timer) << "two timers with one id are independent";
    loop::Pass();  // the first tick comes at the next pass, not after one interval
    EXPECT_EQ(dlg->mTimerTicks, (std::vector<long>{77, 77}));
    // Both timers ticked once in the pass. After 999 units nothing has changed, and the next unit
    // completes the interval of 1000 and brings the total from 2 to 4.
    loop::Advance(999);
    EXPECT_EQ(dlg->mTimerTicks.size(), 2u);
    loop::Advance(1);
    EXPECT_EQ(dlg->mTimerTicks.size(), 4u);

    __EventLoopTimer* stale = timer;
    EXPECT_EQ(dlg->OS_StopTimer(timer), 0);
    EXPECT_EQ(timer, stale) << "the caller's handle keeps its value";
    EXPECT_EQ(dlg->OS_StopTimer(timer), -108) << "it names no timer any more";
    loop::Advance(1000);
    // Only the twin is still running, so one interval adds a single tick: 4 becomes 5.
    EXPECT_EQ(dlg->mTimerTicks.size(), 5u);
    // Disposing of the manager deletes the dialog, so from here on only the timer count may be
    // checked.
    ZIM_DisposeDlogMgr();
    EXPECT_EQ(loop::CountTimers(), 0) << "a deleted dialog takes its timers along";
}

TEST_F(DialogObjectTest, BusyCounterDropsTicksWhileBuildingAndDuringItemState)
{
    // The hooks are installed by the setup callback because they have to be in place before the
    // open calls them; setting them on the returned dialog would be too late.
    mApp->mDialogs[500] = [](RecordingDlog* d) {
        d->mOnInit = [](RecordingDlog* self) {
            // The window is still being built: the tick is dropped, depth and kind restored.
            self->WAPTimer(8);
            EXPECT_EQ(self->GetHandlerDepth(), 0);
            EXPECT_EQ(self->GetHandlerKind(), kDlogHandler_None);
        };
        d->mOnItemState = [](RecordingDlog* self) {
            EXPECT_EQ(self->GetBusy(), 1);
            self->WAPTimer(9);     // dropped
            // Without the nesting check this call would run the same hook again and never come to
            // an end.
            self->WAPItemState();  // nested: skipped
        };
    };
    RecordingDlog* dlg = OpenFromTree(mTree);
    ASSERT_NE(dlg, nullptr);
    // Neither the 8 sent during init nor the 9 sent during the item-state hook was kept for later;
    // dropped ticks are lost.
    EXPECT_TRUE(dlg->mTimerTicks.empty());
    EXPECT_EQ(dlg->GetBusy(), -1);
    size_t mark = Log().size();
    // The hook would send its own tick 9 on the next refresh, so it is removed before the normal
    // case is logged.
    dlg->mOnItemState = nullptr;
    dlg->WAPTimer(8);
    EXPECT_EQ(Joined(Log(), mark), "tick 500:8 state 500 state-ex 500:3");

    // After a close the counter stands at 0: ticks still arrive until the timers are gone.
    loop::Event([&] {
        // The surrounding event holds back the deletion, so the dialog can still be questioned and
        // ticked after its close.
        dlg->OS_CloseDlog();
        EXPECT_EQ(dlg->GetBusy(), 0);
        dlg->WAPTimer(4);
        EXPECT_EQ(dlg->mTimerTicks.back(), 4);
    });
}

TEST_F(DialogObjectTest, StateGatesAndMessages)
{
    RecordingDlog* dlg = OpenFromTree(mTree);
    size_t mark = Log().size();
    dlg->SetItemStateMask(1);
    dlg->WAPItemState();
    dlg->WAPItemStateEx(1, 2, nullptr);
    dlg->SetItemStateMask(2);
    dlg->WAPItemState();
    dlg->WAPItemStateEx(1, 2, nullptr);
    dlg->SetItemStateMask(0);
    // Mask 1 silences the plain state hook and mask 2 the extended one. Of four calls one of each
    // kind gets through, in the order of the two rounds.
    EXPECT_EQ(Joined(Log(), mark), "state-ex 500:1 state 500");

    // Timer start and stop are reported as kinds 4 and 5.
    mark = Log().size();
    __EventLoopTimer* t = dlg->OS_StartTimer(10, 3);
    dlg->OS_StopTimer(t);
    EXPECT_EQ(Joined(Log(), mark), "state-ex 500:4 state-ex 500:5");

    // Message 9 redraws the controls and never reaches the hook.
    mark = Log().size();
    EXPECT_EQ(Mgr().SendMsgf(dlg, 9, 0, 0L), 0);
    EXPECT_EQ(Mgr().SendMsgf(dlg, 10, 0, 0L), 0);
    // The "draw 500" entry comes from message 9 and shows that it was handled by the dialog
    // itself; message 10 is the one that arrives at the hook.
    EXPECT_EQ(Joined(Log(), mark), "draw 500 msg 500:10");
}

TEST_F(DialogObjectTest, ResizeSkipsOnlyTheSecondCallUnlessHostWindow)
{
    CB_LLArray tree;
    FillDescription(tree, 500, 200, 100, {{1, kDlogItem_Btn, 10, 10, 30, 90, "OK"}});
    tree.GetAsArray(kDlogKey_Info)->AddInt32(kDlogInfo_WidthResizable, 1);
    tree.GetAsArray(kDlogKey_Item)->AddInt32(kItemKey_Anchoring, 8);  // the right edge follows
    RecordingDlog* dlg = OpenFromTree(tree);
    ASSERT_NE(dlg, nullptr);
    Rect frame;
    std::vector<long> rights;
    for (int call = 0; call < 3; ++call) {
        dlg->DlogResize(0, 5, nullptr);
        dlg->GetDlogItem(1)->GetFrameOW(frame);
        rights.push_back(frame.right);
    }
    // Each call widens the dialog by 5 and the right edge starts at 90. The second call is skipped
    // and its 5 is not made up later, so the third ends at 100 and not at 105.
    EXPECT_EQ(rights, (std::vector<long>{95, 95, 100}));

    long minW = 0, minH = 0, maxW = 0, maxH = 0;
    tree.GetAsArray(kDlogKey_Info)->AddInt32(kDlogInfo_MaxWidth, 400);
    // The maximum was added after the open, so the dialog reads the description again before its
    // limits are queried.
    dlg->GetZIMResourceFromObj(&tree);
    dlg->GetDlogResizeMinMax(&minW, &minH, &maxW, &maxH);
    EXPECT_EQ(minW * 1000 + minH, 200100);
    // The packed values are width * 1000 + height. The height is not resizable, so its maximum
    // equals its minimum of 100.
    EXPECT_EQ(maxW * 1000 + maxH, 400100) << "only the width may grow";
    // Each of the four outputs may be null; the call only has to return.
    dlg->GetDlogResizeMinMax(nullptr, nullptr, nullptr, nullptr);
}

TEST_F(DialogObjectTest, MenuUpdateAndTabPageClose)
{
    mApp->mMenuUpdates = 0;
    // Creating and deleting a tab page or a module-file dialog leaves the menu alone, while the
    // ordinary dialog below causes exactly one update.
    delete new RecordingDlog(1, kDlogOpen_TabPage, nullptr, nullptr);
    delete new RecordingDlog(1, kDlogOpen_ModuleFile, nullptr, nullptr);
    EXPECT_EQ(mApp->mMenuUpdates, 0);
    delete new RecordingDlog(1, 0, nullptr, nullptr);
    EXPECT_EQ(mApp->mMenuUpdates, 1);

    // A close on a tab page inside a tab page goes to the outermost tab page of the chain.
    RecordingDlog* owner = OpenFromTree(mTree);
    // The chain runs from inner to outer to owner. The close climbs through the tab pages and
    // stops at outer, because owner is not a tab page.
    auto* outerTab = new RecordingDlog(600, kDlogOpen_TabPage, nullptr, owner);
    auto* innerTab = new RecordingDlog(601, kDlogOpen_TabPage, nullptr, outerTab);
    outerTab->mName = "outer";
    innerTab->mName = "inner";
    outerTab->GetOS_Dlog()->GetWindowRef() = owner->GetOS_Dlog()->GetWindowRef();
    size_t mark = Log().size();
    loop::Event([&] { innerTab->OS_CloseDlog(); });
    // Only the first 11 characters, the length of "close outer", are compared; what is logged
    // after that is left open.
    EXPECT_EQ(Joined(Log(), mark).substr(0, 11), "close outer");
    ZIM_DisposeDlogMgr();
}

TEST_F(DialogObjectTest, CloseQueryAsksTheTabPagesOfTheWindow)
{
    RecordingDlog* owner = OpenFromTree(mTree);
    auto* tab = new RecordingDlog(600, kDlogOpen_TabPage, nullptr, owner);
    tab->mName = "tab";
    tab->GetOS_Dlog()->GetWindowRef() = owner->GetOS_Dlog()->GetWindowRef();
    tab->mQueryAnswer = 3;
    // The call returns 0 even when a tab page refuses, so the refusal is read from the live count:
    // owner and tab both still exist.
    EXPECT_EQ(owner->OS_CloseQuery(), 0);
    EXPECT_EQ(RecordingDlog::sLive, 2) << "the tab page refused";
    tab->mQueryAnswer = 1;
    size_t mark = Log().size();
    loop::Event([&] { owner->OS_CloseQuery(); });
    // The owner is asked first, then the tab page, and only then does the closing start. The 45
    // characters end one letter into the entry after "close 500".
    EXPECT_EQ(Joined(Log(), mark).substr(0, 45), "query 500 query tab closing 500:1 close 500 d");
    ZIM_DisposeDlogMgr();
}

}  // namespace

namespace {

TEST_F(DialogObjectTest, ChildrenForgetAParentThatWasDeleted)
{
    RecordingDlog* owner = OpenFromTree(mTree);
    auto* tab = new RecordingDlog(600, kDlogOpen_TabPage, nullptr, owner);
    tab->mName = "tab";
    owner->OS_CloseDlog();  // deleted at once: no event runs
    // The tab page outlives its parent, so its parent pointer must have been cleared; otherwise
    // the close below would follow it into a deleted object.
    EXPECT_EQ(tab->GetParent(), nullptr);
    // Its close goes to its own platform object now, which deletes it.
    EXPECT_EQ(tab->OS_CloseDlog(), 0);
    EXPECT_EQ(RecordingDlog::sLive, 0);
}

}  // namespace
