// The dialog manager: opening by id with parameters, the application before the framework,
// failures, the front dialog, messages to one and to all, the group closes, the modal open
// with its scripted user, and the window-location memory.
#include <Carbon/Carbon.h>

#include "dialog_test_support.h"
#include "framework_test_support.h"
#include "foundation/UOS_Handle.h"
#include "foundation/UZIM_DebugLog.h"
#include "foundation/ZIM_globale.h"

using namespace dlg_test;

namespace {

class DialogManagerTest : public DialogTest {
protected:
    // The name is set only after the open has returned, so log lines written during the open don't
    // carry it yet. Registering the id with nullptr replaces any setup callback a test had stored
    // for it. The description is a local that ends with this call; a test that wants to alter or
    // reuse one builds its own.
    RecordingDlog* OpenNamed(long id, const char* name, long flags = 0)
    {
        CB_LLArray tree;
        FillDescription(tree, id, 120, 80, {});
        mApp->mDialogs[id] = nullptr;
        RecordingDlog* dlg = OpenFromTree(tree, flags);
        if (dlg != nullptr)
            dlg->mName = name;
        return dlg;
    }
};

TEST_F(DialogManagerTest, ParametersEndAtZeroAndAtThirty)
{
    // The tree's address is itself parameter 0, so 11 and 12 land at indexes 1 and 2 and the count
    // is 3. The 0L ends the list, and the 13 behind it is not taken.
    COS_Dlog* dlg = Mgr().OpenDlogf(kDlogOpen_FromObj, 500, reinterpret_cast<long>(&mTree), 11L, 12L, 0L, 13L);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->CountParams(), 3);
    EXPECT_EQ(dlg->GetParam(2), 12);
    EXPECT_EQ(dlg->GetParam(3), 0) << "beyond the list reads 0";

    long p = reinterpret_cast<long>(&mTree);
    // The address and the values 2 to 31 make 31 non-zero entries, one more than the limit. Value
    // n sits at index n - 1, so index 29 holds 30 and the 31 is dropped.
    COS_Dlog* full = Mgr().OpenDlogf(kDlogOpen_FromObj, 500, p, 2L, 3L, 4L, 5L, 6L, 7L, 8L, 9L, 10L, 11L, 12L, 13L,
                                     14L, 15L, 16L, 17L, 18L, 19L, 20L, 21L, 22L, 23L, 24L, 25L, 26L, 27L, 28L, 29L,
                                     30L, 31L, 0L);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->CountParams(), 30);
    EXPECT_EQ(full->GetParam(29), 30L);
}

TEST_F(DialogManagerTest, TheApplicationIsAskedFirstAndFailuresLeaveNothing)
{
    // An id of the framework's range that the application answers never reaches the table.
    mApp->mDialogs[30006] = nullptr;
    CB_LLArray tree;
    FillDescription(tree, 30006, 100, 100, {});
    COS_Dlog* dlg = OpenFromTree(tree);
    ASSERT_NE(dlg, nullptr);
    // RecordingDlog is the tests' own class, so the type of the result shows that the application
    // made this dialog although the id belongs to the framework.
    EXPECT_NE(dynamic_cast<RecordingDlog*>(dlg), nullptr);
    EXPECT_EQ(mApp->mAsked.back(), 30006);

    // Unknown id: null, nothing recorded, the INFO trace when the debug log is open.
    std::vector<std::string> lines;
    // A lambda without captures converts to a plain function pointer and may still use a static
    // local, so the sink reaches the test's vector through this pointer.
    static std::vector<std::string>* sink = nullptr;
    sink = &lines;
    ZIM_OpenDebugLogSink([](const char* text) { sink->push_back(text); });
    // Clearing the register first makes the 0 checked below a result of this open and not a
    // leftover. An unknown id is reported by the null and the trace alone.
    ZIM_ClearError();
    EXPECT_EQ(Mgr().OpenDlogf(0x42, 4711, 0L), nullptr);
    EXPECT_EQ(ZIM_GetError(), 0);
    // Calling back() on an empty vector is undefined, so the test has to stop here if nothing was
    // traced.
    ASSERT_FALSE(lines.empty());
    // The search allows for text around the trace, but the doubled quotes, the path and the line
    // number must match character for character.
    EXPECT_NE(lines.back().find("\"\"Dlog 4711 nicht vorhanden.\"\" in File: zim3/Zim/XDialog/UOS_DlogMgr Line: 183"),
              std::string::npos)
        << lines.back();

    // No description source: 29015 in the register, the dialog deleted, the trace line.
    lines.clear();
    // The first dialog is still open, so the live count is compared with its value before the call
    // and not with zero.
    long before = RecordingDlog::sLive;
    EXPECT_EQ(Mgr().OpenDlogf(0, 500, 0L), nullptr);
    EXPECT_EQ(ZIM_GetError(), kZIMErr_NotImplemented);
    EXPECT_EQ(RecordingDlog::sLive, before);
    // Other lines may follow the error trace, so every captured line is searched instead of just
    // the last one.
    bool traced = false;
    for (const std::string& line : lines)
        traced |= line.find("iErr: \"29015\" in File: zim3/Zim/XDialog/UOS_DlogMgr Line: 215") != std::string::npos;
    EXPECT_TRUE(traced);
    // The sink writes into a vector that is local to this test, so it has to be closed before the
    // test returns.
    ZIM_CloseDebugLogSink();

    // A missing 'XDLG' resource: 29003; a container flag without its parameter fails cleanly.
    ZIM_ClearError();
    EXPECT_EQ(Mgr().OpenDlogf(kDlogOpen_FromResource, 500, 0L), nullptr);
    EXPECT_EQ(ZIM_GetError(), kZIMErr_NotFound);
    // Each list consists of the closing 0 only, so the parameter that the flag calls for is
    // absent. The last pair expects kZIMErr_Missing and not the kZIMErr_NotFound that the resource
    // flag alone gave above: the absent host decides the error.
    for (long flags : std::vector<long>{kDlogOpen_FromObj, kDlogOpen_FromObjTab, kDlogOpen_HostWindow | kDlogOpen_FromResource}) {
        ZIM_ClearError();
        EXPECT_EQ(Mgr().OpenDlogf(flags, 500, 0L), nullptr) << flags;
        EXPECT_EQ(ZIM_GetError(), kZIMErr_Missing) << flags;
    }
    EXPECT_EQ(Mgr().Count(), 1) << "only the first dialog is open";
}

TEST_F(DialogManagerTest, FrontDialogAndMessages)
{
    EXPECT_EQ(Mgr().GetFrontDialog(), nullptr);
    // A null target stands for the front dialog; with no dialog open there is nobody to receive
    // the message, and that is an error.
    EXPECT_EQ(Mgr().SendMsgf(nullptr, 20, 0, 0L), kZIMErr_Missing);

    RecordingDlog* a = OpenNamed(501, "a");
    RecordingDlog* b = OpenNamed(502, "b");
    EXPECT_EQ(Mgr().GetFrontDialog(), b) << "without activation the last one wins";
    Mgr().SetFrontDialog(a);
    EXPECT_EQ(Mgr().GetFrontDialog(), a);
    Mgr().SetFrontDialog(b);
    // After this call b is both the last dialog activated and the last one opened, so the message
    // to a null target reaches b on either ground.
    Mgr().SetFrontDialog(nullptr);
    EXPECT_EQ(Mgr().SendMsgf(nullptr, 20, 5, 1L, 2L, 0L), 0);
    EXPECT_EQ(b->mMessages, std::vector<long>{20});
    EXPECT_TRUE(a->mMessages.empty());

    // A tab page activated last resolves to the owner of its window.
    auto* tab = new RecordingDlog(600, kDlogOpen_TabPage, nullptr, a);
    // The tab page was built directly and not opened, so the test gives it the window of a by
    // hand. The lookups below depend on both dialogs sharing that window.
    tab->GetOS_Dlog()->GetWindowRef() = a->GetOS_Dlog()->GetWindowRef();
    Mgr().SetFrontDialog(tab);
    EXPECT_EQ(Mgr().GetFrontDialog(), a);
    EXPECT_EQ(Mgr().FindDlog(*a->Get_OS_ID()), a);
    // Two dialogs now answer to the same window. The forward search meets a, which was entered
    // first, and the backward search meets the tab page, which came last.
    EXPECT_EQ(Mgr().FindDlogBackwards(*a->Get_OS_ID()), tab);
    EXPECT_EQ(Mgr().FindDlogByResID(502), b);
    EXPECT_EQ(Mgr().FindCOS_Dlog_Uni(b->GetOS_Dlog()), b);
    EXPECT_EQ(Mgr().FindBaseDialog(b->GetOS_Dlog()->GetWindowObject()), b);
    EXPECT_EQ(Mgr().ExistDlog(b), 1);
    delete tab;
}

TEST_F(DialogManagerTest, BroadcastSkipsDialogsClosedMeanwhileAndNewOnes)
{
    RecordingDlog* a = OpenNamed(501, "a");
    RecordingDlog* b = OpenNamed(502, "b");
    // c stands behind the dialog that gets removed and shows that the broadcast goes on past the
    // gap.
    RecordingDlog* c = OpenNamed(503, "c");
    (void)c;
    // a's handler closes b (deleted at once: no event runs) and opens a new dialog.
    a->mOnMessage = [this, b](RecordingDlog*, long) {
        // From here on b points to a deleted object, so the checks below read the log and do not
        // touch the pointer.
        b->OS_CloseDlog();
        // OpenNamed names the new dialog before the broadcast continues, so a message reaching it
        // would be logged as "msg d:30".
        OpenNamed(504, "d");
    };
    // Remembering the log length keeps the lines of the three opens out of the comparison.
    size_t mark = Log().size();
    EXPECT_EQ(Mgr().SendMsgToAll(30, 0, 0L), 0);
    std::string log = Joined(Log(), mark);
    EXPECT_NE(log.find("msg a:30"), std::string::npos);
    EXPECT_NE(log.find("deleted b"), std::string::npos);
    EXPECT_EQ(log.find("msg b:30"), std::string::npos);
    EXPECT_NE(log.find("msg c:30"), std::string::npos);
    EXPECT_EQ(log.find("msg d:30"), std::string::npos) << "opened during the broadcast";
}

TEST_F(DialogManagerTest, ClosingOneAndGroups)
{
    RecordingDlog* a = OpenNamed(501, "a");
    EXPECT_EQ(Mgr().HandleCloseDlog(nullptr, 1), 0);
    a->mQueryAnswer = 3;
    // The 1 asks the dialog first, and its answer 3 is a refusal: the caller gets
    // kZIMErr_Cancelled and the dialog stays open.
    EXPECT_EQ(Mgr().HandleCloseDlog(a, 1), kZIMErr_Cancelled);
    EXPECT_EQ(Mgr().ExistDlog(a), 1);
    EXPECT_EQ(Mgr().HandleCloseDlog(a, 0), 0) << "0 closes without asking";
    EXPECT_EQ(Mgr().Count(), 0);

    // With no main dialog open the group close has nothing to do and counts as a success.
    EXPECT_EQ(Mgr().CloseAllMainDlogs(1), 0);
    RecordingDlog* m1 = OpenNamed(501, "m1");
    RecordingDlog* plain = OpenNamed(502, "plain");
    RecordingDlog* m2 = OpenNamed(503, "m2");
    m1->mMain = m2->mMain = 1;
    m2->mQueryAnswer = 3;
    // The group close is not all or nothing. Of three dialogs m1 is gone although m2 refused,
    // which leaves m2 and plain.
    EXPECT_EQ(Mgr().CloseAllMainDlogs(1), kZIMErr_Cancelled);
    EXPECT_EQ(Mgr().Count(), 2) << "m1 closed, m2 refused, plain untouched";
    m2->mQueryAnswer = 1;
    // A main dialog whose close waits for its own running handler is not picked again.
    m2->mOnMessage = [this](RecordingDlog*, long) { EXPECT_EQ(Mgr().CloseAllMainDlogs(1), 0); };
    // The message runs m2's handler, which calls the group close on m2 itself. That close can only
    // be noted while the handler runs, so the call must return 0 without choosing m2 over and
    // over; the real close follows as the handler unwinds.
    Mgr().SendMsgf(m2, 40, 0, 0L);
    EXPECT_EQ(Mgr().ExistDlog(m2), 0) << "closed when its handler returned";
    EXPECT_EQ(Mgr().ExistDlog(plain), 1);

    RecordingDlog* parent = OpenNamed(510, "parent");
    CB_LLArray tree;
    FillDescription(tree, 511, 50, 50, {});
    mApp->mDialogs[511] = nullptr;
    COS_Dlog* child1 = Mgr().OpenDlogChildf(parent, kDlogOpen_FromObj, 511, reinterpret_cast<long>(&tree), 0L);
    // The same id and the same description may be open twice; the two children are separate
    // dialogs with one parent.
    COS_Dlog* child2 = Mgr().OpenDlogChildf(parent, kDlogOpen_FromObj, 511, reinterpret_cast<long>(&tree), 0L);
    ASSERT_NE(child1, nullptr);
    ASSERT_NE(child2, nullptr);
    EXPECT_EQ(child1->GetParent(), parent);
    EXPECT_EQ(Mgr().CloseDependentDlogs(parent, 0), 0);
    // Four dialogs were open: plain, the parent and two children. Only the children go.
    EXPECT_EQ(Mgr().Count(), 2) << "plain and the parent stay";
    EXPECT_EQ(parent->mCloses, std::vector<long>{});
}

TEST_F(DialogManagerTest, ModalOpenRunsTheScriptedUser)
{
    long result = 0;
    // The setup callback installs the handler on the new dialog before the modal loop starts. The
    // handler yields 5 only if parameter 1 arrived, then closes the dialog, which is what lets the
    // modal open return.
    mApp->mDialogs[500] = [&result](RecordingDlog* d) {
        d->mOnUserAction = [&result](RecordingDlog* self) {
            result = self->GetParam(1) == 0 ? -1 : 5;
            self->OS_CloseOK();
        };
    };
    // The user's action must be scripted before the open, because the modal call does not return
    // until the dialog is closed.
    loop::Script([](COS_Dlog* d) { d->WAPUserAction(1, 1); });
    COS_Dlog* dlg = Mgr().OpenDlogf(kDlogOpen_FromObj | kDlogOpen_Modal, 500, reinterpret_cast<long>(&mTree),
                                    reinterpret_cast<long>(&result), 0L);
    EXPECT_EQ(result, 5);
    EXPECT_NE(Joined(Log()).find("first-visible 500 modal 500 item-action 1:1"), std::string::npos);
    // The returned pointer may be null or may name a closed dialog that still awaits its deletion,
    // and the test accepts both.
    if (dlg != nullptr) {
        EXPECT_EQ(Platform(dlg)->IsClosed(), 1) << "returned only after the window closed";
    }
    // The pass carries out the pending deletion, so the manager's count is zero only afterwards.
    loop::Pass();
    EXPECT_EQ(Mgr().Count(), 0);

    // Without a script the user gives up at the pass limit: the dialog is cancelled.
    mApp->mDialogs[500] = [](RecordingDlog* d) { d->mName = "idle"; };
    // Without this, lines of the first modal run would still be in the log that is searched below.
    Log().clear();
    Mgr().OpenDlogf(kDlogOpen_FromObj | kDlogOpen_Modal, 500, reinterpret_cast<long>(&mTree), 0L);
    EXPECT_NE(Joined(Log()).find("closing idle:0 close idle"), std::string::npos);
    loop::Pass();
    EXPECT_EQ(Mgr().Count(), 0);
}

TEST_F(DialogManagerTest, WindowLocationsAreSavedAndRestored)
{
    RecordingDlog* first = OpenNamed(700, "w");
    EXPECT_EQ(Platform(first)->mWindow.placement, 1) << "no stored place: centred";
    // The window is moved away from its centred place, so that the values found after the close
    // can only be the ones set here.
    Platform(first)->OS_SetLocationOW(33, 44);
    first->OS_CloseDlog();
    CB_LLArray* locations = mApp->GetPreferences()->GetAsArray(kDlogPrefs_WindowLocations);
    ASSERT_NE(locations, nullptr);
    long top = 0, left = 0, width = 0, height = 0;
    ASSERT_TRUE(locations->GetXRect32(700, top, left, width, height));
    // One comparison covers three values: 33 * 1000000 + 44 * 1000 + 120 = 33044120. This works
    // because left and width stay below 1000.
    EXPECT_EQ(top * 1000000 + left * 1000 + width, 33044120);
    EXPECT_EQ(height, 80);

    // This is a new object with the old id: the place is remembered by resource id 700 and not by
    // dialog.
    RecordingDlog* again = OpenNamed(700, "w");
    EXPECT_EQ(Platform(again)->mWindow.top, 33);
    EXPECT_EQ(Platform(again)->mWindow.left, 44);
    EXPECT_EQ(Platform(again)->mWindow.placement, 0);
    EXPECT_EQ(Platform(again)->mWindow.width, 120) << "the stored size is not applied";
    again->OS_CloseDlog();

    // Placement 2: the alert position every time, never stored.
    CB_LLArray tree;
    FillDescription(tree, 701, 100, 60, {});
    tree.GetAsArray(kDlogKey_Info)->AddInt32(kDlogInfo_Placement, 2);
    mApp->mDialogs[701] = nullptr;
    // The second round would show a place kept by the first close, since a stored location opens
    // with placement 0 instead of 2.
    for (int round = 0; round < 2; ++round) {
        RecordingDlog* alert = OpenFromTree(tree);
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(Platform(alert)->mWindow.placement, 2);
        alert->OS_CloseDlog();
    }
    EXPECT_FALSE(locations->GetXRect32(701, top, left, width, height));
}

TEST_F(DialogManagerTest, ResizablePalettesAreClampedAndKeepTheHostsPlace)
{
    CB_LLArray tree;
    FillDescription(tree, 800, 100, 50, {{1, kDlogItem_Btn, 0, 0, 10, 20, "B"}});
    CB_LLArray* info = tree.GetAsArray(kDlogKey_Info);
    // Only the width is made resizable and given a maximum. No minimum is set, so the
    // description's own 100 by 50 serves as the lower limit.
    info->AddInt32(kDlogInfo_WidthResizable, 1);
    info->AddInt32(kDlogInfo_MaxWidth, 300);
    tree.GetAsArray(kDlogKey_Item)->AddInt32(kItemKey_Anchoring, 8);
    CB_LLArray* locations = mApp->GetPreferences()->GetArray(kDlogPrefs_WindowLocations);
    // The order is top, left, width, height. This entry acts as the memory of an earlier session
    // and must be in place before the open.
    locations->InsXRect32(800, 5, 6, 900, 10);  // too wide, too low
    mApp->mDialogs[800] = nullptr;

    RecordingDlog* palette = OpenFromTree(tree, kDlogOpen_HostPalette);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(Platform(palette)->mWindow.width, 300) << "clamped to the maximum width";
    EXPECT_EQ(Platform(palette)->mWindow.height, 50) << "clamped up to the minimum height";
    EXPECT_EQ(Platform(palette)->mWindow.top, 0) << "a palette's place is the host's";
    Rect frame;
    palette->GetDlogItem(1)->GetFrameOW(frame);
    // The item's right edge is 20 in a window 100 wide. At width 300 the difference is 200, and
    // the anchored edge moves to 220.
    EXPECT_EQ(frame.right, 220) << "items follow the difference to the current width";

    // A non-resizable palette keeps its description size.
    info->DeleteAllItems(kDlogInfo_WidthResizable);
    tree.SetWithInt32(kDlogKey_ResID, 801);
    // The stored width of 250 lies within the maximum of 300, so the 100 expected below comes from
    // the missing resizable entry and not from clamping.
    locations->InsXRect32(801, 5, 6, 250, 70);
    mApp->mDialogs[801] = nullptr;
    RecordingDlog* fixed = OpenFromTree(tree, kDlogOpen_HostPalette);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(Platform(fixed)->mWindow.width, 100);
}

TEST_F(DialogManagerTest, TheApplicationReachesTheManagerThroughItsHooks)
{
    CB_LLArray tree;
    FillDescription(tree, 500, 100, 100, {});
    // The array form follows the same rule as the argument list: the 0 ends it, so the address and
    // the 9 count and the 10 does not.
    const long params[] = {reinterpret_cast<long>(&tree), 9, 0, 10};
    IOS_Dlog* opened = ZIM_DlogMgrOpenDialog(mApp, kDlogOpen_FromObj, 500, params);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->GetResID(), 500);
    // The flags are masked because the dialog may carry further bits besides the one passed in.
    EXPECT_EQ(opened->GetOpenFlags() & kDlogOpen_FromObj, kDlogOpen_FromObj);
    EXPECT_STREQ(opened->GetDialogResTitle(), "Title");
    // The cast is unchecked and relies on the application having created this dialog as a
    // RecordingDlog.
    auto* dlg = static_cast<RecordingDlog*>(opened);
    EXPECT_EQ(dlg->CountParams(), 2);
    ZIM_DlogMgrCloseAllDialogs(mApp);
    // The dialogs are gone as soon as the call returns, without a loop pass; opened and dlg must
    // not be used any more.
    EXPECT_EQ(RecordingDlog::sLive, 0);
    EXPECT_EQ(ZIM_GetDlogMgr()->Count(), 0) << "a fresh manager after the old one ended";
}

}  // namespace

namespace {

TEST_F(DialogManagerTest, MessageBoxIsModalAndAnswersThroughItsParameters)
{
    // The application stands in for the message box: it reads [flags, title, text, result].
    mApp->mDialogs[30006] = [](RecordingDlog* d) {
        d->mOnUserAction = [](RecordingDlog* self) {
            // The parameters are addresses passed as long. The flags and the result are reached
            // through pointers, so the handler can write its answer straight into the caller's
            // variable.
            long flags = *reinterpret_cast<long*>(self->GetParam(0));
            EXPECT_STREQ(reinterpret_cast<char*>(self->GetParam(1)), "Message");
            EXPECT_STREQ(reinterpret_cast<char*>(self->GetParam(2)), "Disk full");
            *reinterpret_cast<long*>(self->GetParam(3)) = flags == 0x90 ? 5 : 4;
            self->OS_CloseOK();
        };
    };
    CB_LLArray box;
    FillDescription(box, 30006, 300, 120, {});
    CTmpHandle bytes;
    ASSERT_TRUE(bytes.SetBytesFrom_CB_LLArray(&box));
    // The box's description comes from the 'XDLG' resource (flag 0x2): here a resource file.
    qm_test::TempFolder folder("qmdlgmsg-");
    // The string is built with an explicit length because the flattened description may contain
    // zero bytes. The folder is declared before this scope and so outlives it.
    qm_test::FrameworkResourceScope resources(
        folder.Path() + "/box.rsrc",
        {{0x58444C47, 30006, std::string(*bytes.Get_OS_Handle(), static_cast<size_t>(bytes.GetSize()))}});

    loop::Script([](COS_Dlog* d) { d->WAPUserAction(1, 1); });
    // The call takes the text before the title, while the dialog receives the title as parameter 1
    // and the text as parameter 2. The handler answers 5 only if the flags arrive as 0x90, and 4
    // otherwise.
    EXPECT_EQ(Mgr().ZIMX_StrMessage(0x90, T("Disk full"), T("Message")), 5);
    loop::Pass();
    EXPECT_EQ(Mgr().Count(), 0);
}

TEST_F(DialogManagerTest, DetachedPalettesAnswerTheCloseAndGoAtTheSweep)
{
    RecordingDlog* palette = OpenNamed(900, "p", kDlogOpen_HostPalette);
    ASSERT_NE(palette, nullptr);
    palette->mQueryAnswer = 3;  // cannot refuse here
    size_t mark = Log().size();
    EXPECT_EQ(palette->DlogDetach(&mHost), 0);
    // The palette is still asked and its 3 is passed on to the closing hook, but the detach
    // follows regardless.
    EXPECT_EQ(Joined(Log(), mark), "query p closing p:3 detach p");
    EXPECT_EQ(Platform(palette)->IsClosed(), 1);
    palette->WAPItemState();  // a closed window gets no item-state calls
    EXPECT_EQ(Joined(Log(), mark), "query p closing p:3 detach p");
    // Until this pass the closed palette is still a live object, which is why the calls above may
    // use it.
    loop::Pass();
    EXPECT_EQ(Mgr().Count(), 0);
}

}  // namespace
