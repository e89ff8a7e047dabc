// test_panels.cpp — core dialogs on host panels: a place for each dialog, a dialog already on
// screen, a closed panel that opens again on its place, every place taken, the size limits,
// the activation of a panel's window,
// titles and sizes by dialog id, the workspace's list in its persistent form, a panel the host
// restores in the next session, and a dialog the core has ended.
#include <memory>
#include <string>
#include <vector>

#include "FakeCore.h"
#include "IOS_Dlog.h"
#include "IndesignMain.h"
#include "TolvanePanels.h"
#include "plugin_test_support.h"

namespace {

// Runs core dialogs through the palette calls of CIndesignMain and compares what the host's panel
// manager shows with what reaches the dialog. A dialog handed to Open gets a numbered place, and
// the place leads to its host panel through the widget id, while the workspace's list ties the
// place to the dialog id. Host events such as resizing, activation and selection changes travel
// back through the panel's view and end up as strings in the fake dialog's call list. The panel
// view must be registered and the main object built before a dialog is opened, and the panels must
// be gone before the main object is.
class FakeDlog final : public IOS_Dlog {
public:
    FakeDlog(long id, short resizable = 0) : mID(id), mResizable(resizable) {}
    short DlogDetach(void*) override { return Note("detach"); }
    // The height comes first in the arguments, but the note is written width first: dy 115 and dx
    // 600 read "resize 600x115".
    short DlogResize(long dy, long dx, void*) override { return Note("resize " + std::to_string(dx) + "x" + std::to_string(dy)); }
    short DlogRedraw(void*) override { return Note("redraw"); }
    long GetResID() override { return mID; }
    long GetDialogType() override { return 0; }
    short IsDialogResizeable() override { return mResizable; }
    long GetOpenFlags() override { return 0x400; }
    short WAPItemState() override { return Note("item state"); }
    short GetDlogResizeMinMax(long* minW, long* minH, long* maxW, long* maxH) override
    {
        *minW = 200, *minH = 100, *maxW = 600, *maxH = 400;
        return 0;
    }
    // The pointer leads into the dialog's own string and is good only as long as the dialog lives.
    char* GetDialogResTitle() override { return mTitle.data(); }
    short WAPItemStateEx(long kind, long, void*) override { return Note("item state " + std::to_string(kind)); }
    long WAPSendInfoHelper(long, long, long, long) override { return 0; }

    std::vector<std::string> calls;

private:
    short Note(const std::string& call)
    {
        calls.push_back(call);
        return 0;
    }
    long mID;
    short mResizable;
    std::string mTitle = "Quillmoor";
};

class Panels : public plugin_test::FreshHost {
protected:
    void SetUp() override
    {
        FreshHost::SetUp();
        // The view is registered before the main object exists and before a test can open a panel
        // that needs it.
        TolvanePanelManager::RegisterPanelView();
        main = std::make_unique<CIndesignMain>();
    }
    void TearDown() override
    {
        // The panels go first, while the main object and the dialogs they may still call are
        // alive. The dialogs are members of the fixture and outlast this function.
        lh::PanelManager::Get().Reset();
        main.reset();
        // The sink may point at coreLog, which dies with the fixture, so it must not be left set
        // for the next test.
        gFakeCoreSink = nullptr;
        FreshHost::TearDown();
    }
    // The result is the panel's control as a number, or 0 when the dialog is already on screen or
    // no place can be had.
    long Open(FakeDlog& dialog) { return main->AppCreatePalette(0x400, &dialog, nullptr); }
    // A dialog that lives until the panels are gone.
    FakeDlog& NewDlog(long id, short resizable = 0)
    {
        // The vector holds pointers, so the references handed out stay valid when it grows.
        dialogs.push_back(std::make_unique<FakeDlog>(id, resizable));
        return *dialogs.back();
    }
    // Place n has the widget id kPanelWidgetBase + n. The result is null when the host has no such
    // panel.
    lh::Panel* PanelOf(long index) { return lh::PanelManager::Get().FindByWidget(kPanelWidgetBase + index); }

    std::vector<std::unique_ptr<FakeDlog>> dialogs;
    std::vector<std::string> coreLog;
    std::unique_ptr<CIndesignMain> main;
};

TEST_F(Panels, EachDialogGetsAPlaceAndAShownDialogIsNotOpenedTwice)
{
    FakeDlog& a = NewDlog(20002);
    FakeDlog& b = NewDlog(20004);
    ControlRef controlA = reinterpret_cast<ControlRef>(Open(a));
    ASSERT_NE(controlA, nullptr);
    EXPECT_FALSE(IsControlVisible(controlA)) << "the placeholder's widget is hidden";
    lh::Panel* panel = PanelOf(0);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->shown);
    EXPECT_EQ(panel->action, kPanelActionBase);
    EXPECT_EQ(panel->menuPath, "Main:&Window:.Quillmoor");
    EXPECT_FALSE(panel->inWindowMenu);
    EXPECT_EQ(panel->title.GetUTF8(), "Quillmoor");
    EXPECT_EQ(main->AppGetControlWindow(20002, nullptr), controlA);

    EXPECT_NE(Open(b), 0);
    EXPECT_NE(PanelOf(1), nullptr);
    EXPECT_EQ(Open(a), 0) << "already on screen";
    // The second dialog must be known at place 1 in the workspace's list and, with its live
    // pointer, in the panel manager.
    EXPECT_EQ(TolvanePanelUIDList::FromWorkspace().FindPanelIndexbyDlogID(20004), 1);
    EXPECT_EQ(main->Panels().FindPanelActiveInfobyDlogID(20004)->GetDlog(), &b);
}

TEST_F(Panels, ASelectionChangeReachesTheDialogOnEachPanel)
{
    FakeDlog& a = NewDlog(20002);
    FakeDlog& b = NewDlog(20004);
    ASSERT_NE(Open(a), 0);
    ASSERT_NE(Open(b), 0);
    a.calls.clear();
    b.calls.clear();
    lh::DeselectAll();
    // One selection change makes two calls in a fixed order: the plain item state, then the
    // extended one with kind 2.
    EXPECT_EQ(a.calls, (std::vector<std::string>{"item state", "item state 2"}));
    EXPECT_EQ(b.calls, (std::vector<std::string>{"item state", "item state 2"}));
    // A panel taken away no longer listens.
    lh::PanelManager::Get().RemovePanel(PanelOf(0)->uid);
    a.calls.clear();
    lh::DeselectAll();
    EXPECT_TRUE(a.calls.empty());
    // This list was not cleared after the first change, so two changes of two calls each make 4.
    EXPECT_EQ(b.calls.size(), 4u);
}

TEST_F(Panels, AClosedPanelOpensAgainOnItsPlaceWithoutANewPanel)
{
    FakeDlog& a = NewDlog(20002);
    ASSERT_NE(Open(a), 0);
    lh::UID first = PanelOf(0)->uid;
    // Closing only hides the panel: the host keeps it, and its place stays tied to dialog id
    // 20002.
    main->AppClosePalette(20002, nullptr);
    EXPECT_FALSE(PanelOf(0)->shown);
    FakeDlog& again = NewDlog(20002);
    EXPECT_NE(Open(again), 0);
    // The place is found by dialog id, not by object. The panel's uid is unchanged, but its view
    // now points at the new dialog.
    EXPECT_EQ(PanelOf(0)->uid, first);
    EXPECT_TRUE(PanelOf(0)->shown);
    EXPECT_EQ(lh::PanelManager::Get().Panels().size(), 1u);
    EXPECT_EQ(main->Panels().FindPanelActiveInfobyIndex(0)->GetDlog(), &again);
}

TEST_F(Panels, WithEveryPlaceUsedANewDialogTakesTheFirstPlaceNotShown)
{
    // Place i gets dialog id 21000 + i, so the ids closed below name places 5 and 3.
    for (long i = 0; i < kPanelPlaces; ++i)
        ASSERT_NE(Open(NewDlog(21000 + i)), 0) << i;
    FakeDlog& extra = NewDlog(22000);
    EXPECT_EQ(Open(extra), 0) << "every place taken and shown";
    main->AppClosePalette(21005, nullptr);
    main->AppClosePalette(21003, nullptr);
    EXPECT_NE(Open(extra), 0);
    long dialogId = 0, flags = 0;
    // Place 5 was closed first, yet place 3 is taken: the lowest hidden place wins, not the one
    // hidden longest.
    ASSERT_EQ(TolvanePanelUIDList::FromWorkspace().GetPanelInfo(3, dialogId, flags), 1);
    EXPECT_EQ(dialogId, 22000);
    EXPECT_EQ(flags, 0x400);
    // The new dialog's record overwrites that of 21003, so the list does not grow.
    EXPECT_EQ(TolvanePanelUIDList::FromWorkspace().Items().size(), static_cast<size_t>(kPanelPlaces));
}

TEST_F(Panels, SizeLimitsOfAResizableDialogAddTheTitleBarsHeight)
{
    FakeDlog& dialog = NewDlog(20002, 1);
    ASSERT_NE(Open(dialog), 0);
    TolvaneCustomView* view = main->Panels().FindPanelActiveInfobyIndex(0);
    long minW, minH, maxW, maxH;
    view->GetPanelDimensions(minW, minH, maxW, maxH);
    // Only the heights change, by 15 each: 100 becomes 115 and 400 becomes 415.
    EXPECT_EQ((std::vector<long>{minW, minH, maxW, maxH}), (std::vector<long>{200, 115, 600, 415}));

    // Both values lie outside the limits: width 700 is cut to 600, and height 50 is raised to 115.
    lh::PanelManager::Get().UserResizes(kPanelWidgetBase, 700, 50);
    EXPECT_EQ(PanelOf(0)->width, 600);
    EXPECT_EQ(PanelOf(0)->height, 115);
    // The user's resize changed the panel's window: the dialog is resized, then redrawn.
    ASSERT_GE(dialog.calls.size(), 2u);
    EXPECT_EQ((std::vector<std::string>(dialog.calls.end() - 2, dialog.calls.end())),
              (std::vector<std::string>{"resize 600x115", "redraw"}));

    // The core sizes the panel by dialog id; the extra height goes on top.
    main->AppSizePalette(20002, 300, 200);
    // 200 from the core plus 15 for the title bar.
    EXPECT_EQ(PanelOf(0)->height, 215);
    main->AppPaletteSetTitle(20002, const_cast<char*>("Suche"));
    EXPECT_EQ(PanelOf(0)->title.GetUTF8(), "Suche");
    main->AppSizePalette(99999, 10, 10);  // no such dialog: nothing
    EXPECT_EQ(PanelOf(0)->width, 300);
}

TEST_F(Panels, APanelShownOrClickedIntoIsActivatedAndItsDialogRedrawsOnce)
{
    // The activation comes through the event loop: by then the dialog is on its panel.
    FakeDlog& a = NewDlog(20002);
    FakeDlog& b = NewDlog(20004);
    ASSERT_NE(Open(a), 0);
    ASSERT_NE(Open(b), 0);
    // Opening does not redraw by itself: the activation waits until the host's next idle pass.
    EXPECT_TRUE(a.calls.empty());
    lh::Application::Get().IdlePass();
    EXPECT_EQ(a.calls, std::vector<std::string>{"redraw"});
    EXPECT_EQ(b.calls, std::vector<std::string>{"redraw"});
    a.calls.clear();
    b.calls.clear();
    lh::Application::Get().IdlePass();
    EXPECT_TRUE(a.calls.empty() && b.calls.empty()) << "each activation is heard once";

    // The user clicks into the first panel, and into the second once it is closed.
    main->AppClosePalette(20004, nullptr);
    lh::PanelManager::Get().ActivatePanel(kPanelWidgetBase);
    // The second panel is asked for although it is hidden, to show that the request leaves nothing
    // behind for the idle pass.
    lh::PanelManager::Get().ActivatePanel(kPanelWidgetBase + 1);
    lh::Application::Get().IdlePass();
    EXPECT_EQ(a.calls, std::vector<std::string>{"redraw"});
    EXPECT_TRUE(b.calls.empty()) << "a hidden panel is not activated";
}

TEST_F(Panels, ARestoredPanelGetsItsDialogFromTheCore)
{
    gFakeCoreSink = &coreLog;
    main->BindCore(&MakeInProcessFakeCore, nullptr);
    FakeDlog& a = NewDlog(20002);
    ASSERT_NE(Open(a), 0);
    // The session ends: the dialog detaches; the next session restores the panels.
    lh::PanelManager::Get().EndSession();
    EXPECT_EQ(a.calls.back(), "detach");
    FakeDlog& restored = NewDlog(20002);
    // The fake core hands out this dialog when it is asked to attach one, so the restored panel
    // must end up with it and not with the detached one.
    gLastFakeCore->attachAnswer = &restored;
    // The log is emptied so that it holds only what restoring causes: a single request with the
    // recorded dialog id.
    coreLog.clear();
    lh::PanelManager::Get().RestoreWorkspace();
    EXPECT_EQ(coreLog, std::vector<std::string>{"AppAttachToPalette 20002"});
    TolvaneCustomView* view = main->Panels().FindPanelActiveInfobyIndex(0);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDlog(), &restored);
    EXPECT_NE(view->GetControlWindow(), nullptr);
}

TEST_F(Panels, APanelRestoredWithoutItsDialogIsTakenAway)
{
    FakeDlog& a = NewDlog(20002);
    ASSERT_NE(Open(a), 0);
    // Place 0 is recorded, but the core is not bound in the next session.
    lh::PanelManager::Get().EndSession();
    lh::PanelManager::Get().RestoreWorkspace();
    // With no core to supply a dialog, restoring leaves no empty panel in the host and no entry
    // for place 0 in the manager.
    EXPECT_TRUE(lh::PanelManager::Get().Panels().empty());
    EXPECT_EQ(main->Panels().FindPanelActiveInfobyIndex(0), nullptr);
}

TEST_F(Panels, ADialogTheCoreEndedIsNotCalledAgain)
{
    // This dialog is not kept by the fixture, because it has to be deleted while its panel still
    // exists.
    auto dialog = std::make_unique<FakeDlog>(20002);
    ASSERT_NE(Open(*dialog), 0);
    // The panel stays in the host, but its view lets go of the dialog. This has to come before the
    // delete, or the calls below would use freed memory.
    main->AppRemovePalette(20002, nullptr);
    dialog.reset();  // the core deletes it
    // Resizing, activating and taking the panel away reach no dialog.
    lh::PanelManager::Get().ResizePanel(kPanelWidgetBase, 250, 250);
    PanelOf(0)->view->WindowActivated();
    PanelOf(0)->view->WindowChanged();
    lh::PanelManager::Get().RemovePanel(PanelOf(0)->uid);
    EXPECT_EQ(main->Panels().FindPanelActiveInfobyIndex(0), nullptr);
}

TEST(PanelList, PersistentFormAndAnyVersionReads)
{
    TolvanePanelUIDList list;
    list.SavePanelUIDInfo(4, 20002, 0x400);
    list.SavePanelUIDInfo(0, 20004, 0);
    // Saving to a used place replaces the record where it stands: place 4 stays first in the list,
    // now with 20006, and 20002 can no longer be found.
    list.SavePanelUIDInfo(4, 20006, 1);
    lh::Stream out = lh::Stream::ForWriting();
    list.ReadWrite(&out);
    // Numbers are big-endian: a 2-byte version 1, a 4-byte count 2, then 12 bytes per entry for
    // place, dialog id and flags. 0x4E26 is 20006 and 0x4E24 is 20004.
    EXPECT_EQ(out.Written(), (std::vector<uint8_t>{0, 1, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0x4E, 0x26, 0, 0, 0, 1,
                                                   0, 0, 0, 0, 0, 0, 0x4E, 0x24, 0, 0, 0, 0}));
    // Places 4 and 0 are taken, so the lowest gap is 1, whatever the order of saving.
    EXPECT_EQ(list.FindFreePanelIndex(), 1);
    EXPECT_EQ(list.FindPanelIndexbyDlogID(20002), -1);

    std::vector<uint8_t> v2 = out.Written();
    // A different version number does not stop the read: the entries are taken in the same layout.
    v2[1] = 2;
    TolvanePanelUIDList back;
    lh::Stream in = lh::Stream::ForReading(v2.data(), v2.size());
    back.ReadWrite(&in);
    ASSERT_EQ(back.Items().size(), 2u);
    EXPECT_EQ(back.FindPanelIndexbyDlogID(20006), 4);

    // A count beyond the data keeps the complete entries only.
    std::vector<uint8_t> cut(out.Written().begin(), out.Written().end() - 2);
    // The count now claims 127 entries, but the last of the two has only 10 of its 12 bytes. The
    // first alone is kept, and it replaces the two entries read before.
    cut[5] = 0x7F;
    lh::Stream shortIn = lh::Stream::ForReading(cut.data(), cut.size());
    back.ReadWrite(&shortIn);
    EXPECT_EQ(back.Items().size(), 1u);

    CPanelInfo info;
    info.DlogResID() = 20002;
    info.DlogVerifyInfo() = 7;
    lh::Stream infoOut = lh::Stream::ForWriting();
    info.ReadWrite(&infoOut);
    // After the version come three 4-byte fields: the dialog id 0x4E22 (20002), one that was not
    // set and is written as 0, and the verify value 7.
    EXPECT_EQ(infoOut.Written(), (std::vector<uint8_t>{0, 1, 0, 0, 0x4E, 0x22, 0, 0, 0, 0, 0, 0, 0, 7}));
}

}  // namespace
