// test_actions.cpp — chosen actions reaching the core, the host action the core may take
// over, the list of the components that registered such actions, the idle task's flags and
// the shut-down message that takes the panels' actions away.
#include "plugin_test_support.h"

#include <algorithm>
#include <memory>

#include "ActionRouting.h"
#include "FakeCore.h"
#include "IndesignMain.h"
#include "ShellIds.h"
#include "ShellServices.h"

namespace {

std::vector<std::string> gLog;
FakeCore* gFake = nullptr;

struct RecordingComponent : lh::ActionComponent {
    std::vector<lh::ActionID> done;
    int stateCalls = 0;
    void DoAction(lh::ActionID action) override { done.push_back(action); }
    void UpdateActionStates(std::vector<lh::ActionState>&) override { ++stateCalls; }
};

constexpr ClassID kOriginalClass = 0x5150;

class Actions : public plugin_test::FreshHost {
protected:
    void SetUp() override
    {
        FreshHost::SetUp();
        gLog.clear();
        TolvaneActionFilter::ResetSession();
        lh::SetWorkspaceInterface(kTolvaneActionSaveListIID, &list);
        lh::RegisterActionComponentClass(kOriginalClass, &original);
        main = std::make_unique<CIndesignMain>();
        gFakeCoreSink = &gLog;
        main->BindCore(&MakeInProcessFakeCore, nullptr);
        gFake = gLastFakeCore;
        gLog.clear();
    }
    void TearDown() override
    {
        main.reset();
        lh::RegisterActionComponentClass(kOriginalClass, nullptr);
        lh::SetWorkspaceInterface(kTolvaneActionSaveListIID, nullptr);
        FreshHost::TearDown();
    }
    // The host registers 2563 for its own component; the filter takes it over.
    void Redirect()
    {
        ClassID cls = kOriginalClass;
        lh::ActionID action = 2563;
        TolvaneActionFilter::FilterAction(&cls, &action);
        EXPECT_EQ(cls, kTolvaneActionComponentBoss);
    }

    TolvaneActionSaveList list;
    RecordingComponent original;
    TolvaneActionComponent component;
    std::unique_ptr<CIndesignMain> main;
};

TEST_F(Actions, MenuRangeReachesTheCoreAndTheFirstIdPastItDoesNot)
{
    struct Case {
        lh::ActionID action;
        bool toCore;
    } cases[] = {{684301, true}, {684487, true}, {684488, false}, {684300, false}};
    for (const Case& c : cases) {
        gLog.clear();
        component.DoAction(c.action);
        bool reached = std::find(gLog.begin(), gLog.end(), "AppDomenuitem " + std::to_string(c.action)) != gLog.end();
        EXPECT_EQ(reached, c.toCore) << c.action;
    }
}

TEST_F(Actions, RedirectedActionRunsTheOriginalComponentUnlessTheCoreTookItOver)
{
    Redirect();
    ASSERT_EQ(list.Items().size(), 1u);
    EXPECT_EQ(list.Items()[0], (CActionClassSaveItem{kOriginalClass, 2563}));

    gFake->docommandAnswer = 29015;  // not handled by the core
    component.DoAction(2563);
    EXPECT_EQ(original.done, std::vector<lh::ActionID>{2563});
    EXPECT_NE(std::find(gLog.begin(), gLog.end(), "AppDocommand 106"), gLog.end());

    gFake->docommandAnswer = 29014;  // the core took it over
    component.DoAction(2563);
    EXPECT_EQ(original.done.size(), 1u);

    // Without a core the registered component runs.
    main = std::make_unique<CIndesignMain>();
    EXPECT_EQ(main->HandleMasterMenuItem(2563), 1);
    EXPECT_EQ(original.done.size(), 2u);
    EXPECT_EQ(main->OnMenuAction(684301), 0) << "the core's item without a core";
    // An unknown class, or no list, runs nothing.
    lh::RegisterActionComponentClass(kOriginalClass, nullptr);
    EXPECT_EQ(main->HandleRedirectedAction(2563), 0);
    lh::SetWorkspaceInterface(kTolvaneActionSaveListIID, nullptr);
    EXPECT_EQ(main->HandleRedirectedAction(2563), 0);
}

// The main object answers a chosen action itself: its own core decides, whichever main object
// the services find.
TEST_F(Actions, TheMainObjectRoutesAnActionThroughItsOwnCore)
{
    CIndesignMain* bound = main.get();
    auto unbound = std::make_unique<CIndesignMain>();   // now the one the services find
    ASSERT_EQ(gIndesignMain, unbound.get());
    gLog.clear();
    EXPECT_EQ(bound->OnMenuAction(684301), 1);
    EXPECT_EQ(gLog, std::vector<std::string>{"AppDomenuitem 684301"});
    gLog.clear();
    EXPECT_EQ(unbound->OnMenuAction(684301), 0);
    EXPECT_TRUE(gLog.empty());

    Redirect();
    gFake->docommandAnswer = 29014;
    EXPECT_EQ(bound->HandleMasterMenuItem(2563), 1);
    EXPECT_TRUE(original.done.empty()) << "the core took it over";
    EXPECT_EQ(unbound->HandleMasterMenuItem(2563), 1);
    EXPECT_EQ(original.done, std::vector<lh::ActionID>{2563}) << "no core: the registered component";
    EXPECT_EQ(bound->OnMenuAction(1234), 0) << "neither a host action taken over nor the core's";
    unbound.reset();
}

TEST_F(Actions, FirstRedirectOfASessionEmptiesTheListAndLaterOnesAppend)
{
    list.SaveAction(0x7777, 2563);  // from an earlier session
    Redirect();
    Redirect();
    ASSERT_EQ(list.Items().size(), 2u);
    EXPECT_EQ(list.GetClassForAction(2563), kOriginalClass);
    EXPECT_EQ(list.GetClassForAction(0), kInvalidClass);
    EXPECT_EQ(list.GetClassForAction(1234), kInvalidClass);

    // Other actions pass the filter untouched.
    ClassID cls = 0x42;
    lh::ActionID action = 1234;
    TolvaneActionFilter::FilterAction(&cls, &action);
    EXPECT_EQ(cls, 0x42);
    EXPECT_EQ(list.Items().size(), 2u);
}

TEST_F(Actions, StatesAskTheRegisteredComponentThenTheCoreThenTheMenu)
{
    Redirect();
    std::vector<lh::ActionState> states{{2563, true, false}};
    component.UpdateActionStates(states);
    EXPECT_EQ(original.stateCalls, 1);
    EXPECT_NE(std::find(gLog.begin(), gLog.end(), "AppUpdatemenuitems"), gLog.end());

    // Each half on its own: the registered components, then the core and the menu adapter.
    gLog.clear();
    component.HandleStateOnRedirectedMenuActions(states);
    EXPECT_EQ(original.stateCalls, 2);
    EXPECT_TRUE(gLog.empty()) << "the core is not asked for the host's actions";
    long id = main->Menu().AppendMenuItemTxt(main->Menu().GetMenuHandleByID(0), const_cast<char*>("Item"));
    ASSERT_GT(id, 0);
    main->Menu().EnableMenuItem(nullptr, id, 0);
    std::vector<lh::ActionState> ours{{static_cast<lh::ActionID>(id), true, true}};
    main->OnMenuUpdateState(ours);
    EXPECT_EQ(gLog, std::vector<std::string>{"AppUpdatemenuitems"});
    EXPECT_FALSE(ours[0].enabled) << "the menu adapter's state";
    EXPECT_FALSE(ours[0].checked);
    EXPECT_EQ(original.stateCalls, 2) << "the registered components are not asked again";
    // A list with no workspace list behind it ends the walk.
    lh::SetWorkspaceInterface(kTolvaneActionSaveListIID, nullptr);
    component.HandleStateOnRedirectedMenuActions(states);
    EXPECT_EQ(original.stateCalls, 2);
}

TEST(ActionSaveList, WrittenAsVersionTwoAndAVersionOneListIsIgnored)
{
    TolvaneActionSaveList list;
    list.SaveAction(0x5150, 2563);
    list.SaveAction(0x6000, 2563);
    lh::Stream out = lh::Stream::ForWriting();
    list.ReadWrite(out);
    const std::vector<uint8_t>& bytes = out.Written();
    ASSERT_EQ(bytes.size(), 2u + 4u + 2 * 8u);

    TolvaneActionSaveList back;
    back.SaveAction(1, 1);
    lh::Stream in = lh::Stream::ForReading(bytes.data(), bytes.size());
    back.ReadWrite(in);
    EXPECT_EQ(back.Items(), list.Items());

    // Version 1: nothing more is read and the list stays.
    lh::Stream v1out = lh::Stream::ForWriting();
    int16_t one = 1;
    int32_t count = 1, cls = 9, action = 9;
    v1out.XferInt16(one);
    v1out.XferInt32(count);
    v1out.XferInt32(cls);
    v1out.XferInt32(action);
    std::vector<uint8_t> v1 = v1out.Written();
    lh::Stream v1in = lh::Stream::ForReading(v1.data(), v1.size());
    back.ReadWrite(v1in);
    EXPECT_EQ(back.Items(), list.Items());
    EXPECT_EQ(v1in.Position(), 2u);

    // The version as the first field, written as 2.
    lh::Stream check = lh::Stream::ForReading(bytes.data(), bytes.size());
    int16_t version = 0;
    check.XferInt16(version);
    EXPECT_EQ(version, 2);

    // A count larger than the data keeps only whole pairs.
    std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 4);
    lh::Stream cutIn = lh::Stream::ForReading(cut.data(), cut.size());
    back.ReadWrite(cutIn);
    EXPECT_EQ(back.Items().size(), 1u);
}

}  // namespace

namespace {

TEST_F(Actions, IdleFlagsSkipBusyPassesAndOtherwiseGiveTheCoreItsTime)
{
    TolvaneIdleTask task;
    struct Case {
        uint32_t flags;
        int32_t result;
        bool idle;
    } cases[] = {{0x00, -3, true}, {0x01, -2, false}, {0x04, -2, false}, {0x08, -2, false},
                 {0x10, -2, false}, {0x02, -3, true}, {0x20, -3, true}, {0x1D, -2, false}};
    for (const Case& c : cases) {
        gLog.clear();
        EXPECT_EQ(task.RunTask(c.flags), c.result) << c.flags;
        EXPECT_EQ(gLog == std::vector<std::string>{"AppIdle"}, c.idle) << c.flags;
    }
    main.reset();
    EXPECT_EQ(task.RunTask(0), -3);
}

TEST_F(Actions, UnloadWithoutShutDownGivesTheLinkServiceBackBeforeTheCoreGoes)
{
    main->OnStartup();
    gLog.clear();
    main.reset();
    EXPECT_EQ(plugin_test::FirstMissingInOrder(gLog, {"link service released", "AppTakedown"}), "");
}

// The host with the plug-in's start-up and palette services; the palette service's shut-down
// gives the core's objects back.
class ShellLifeCycle : public Actions {
protected:
    void Start()
    {
        app.AddStartupShutdown(&service);
        app.AddPaletteManagerService(&palettes);
        app.Startup();
    }
    lh::Application& app = lh::Application::Get();
    RecordingComponent panels;
    TolvaneStartupShutdown service;
    TolvanePalMgrService palettes;
};

TEST_F(ShellLifeCycle, QuittingMessageThroughTheStartUpServiceTakesThePanelActionsAwayOnce)
{
    app.AddAction(684488, "Panel 1", &panels);
    app.AddMenuItem("Main:Window:Panel 1", 684488);
    app.AddAction(684506, "Panel 19", &panels);
    Start();
    ASSERT_TRUE(app.IsAttached(&service.Observer(), TolvaneAppObserver::kProtocol));
    // Other changes, and the quitting change on another protocol, do nothing.
    app.Broadcast(259, TolvaneAppObserver::kProtocol);
    app.Broadcast(TolvaneAppObserver::kShutdownChange, 1);
    EXPECT_TRUE(app.IsKnownAction(684488));
    EXPECT_FALSE(service.Observer().Done());

    app.Broadcast(TolvaneAppObserver::kShutdownChange, TolvaneAppObserver::kProtocol);
    EXPECT_TRUE(service.Observer().Done());
    EXPECT_FALSE(app.IsKnownAction(684488));
    EXPECT_FALSE(app.IsKnownAction(684506));
    EXPECT_EQ(app.ActionForMenuPath("Main:Window:Panel 1"), 0);
    // Later messages do nothing.
    app.AddAction(684490, "Panel 3", &panels);
    app.Shutdown();
    EXPECT_TRUE(app.IsKnownAction(684490));
    EXPECT_FALSE(app.IsAttached(&service.Observer(), TolvaneAppObserver::kProtocol));
}

TEST_F(ShellLifeCycle, HostShutDownTellsTheObserverBeforeTheServicesShutDown)
{
    app.AddAction(684495, "Panel 8", &panels);
    Start();
    app.Shutdown();
    EXPECT_TRUE(service.Observer().Done());
    EXPECT_FALSE(app.IsKnownAction(684495));
}

TEST_F(ShellLifeCycle, TheHostsOwnActionIsTakenOverAtStartAndGivenBackWhenTheCoreDeclines)
{
    TolvaneActionFilter filter;
    lh::AddActionFilter(&filter);
    lh::RegisterActionComponentClass(kTolvaneActionComponentBoss, &component);
    Start();
    // The host registered its action through the filter: the plug-in's component has it, and
    // the workspace's list names the host's component.
    ASSERT_EQ(list.Items().size(), 1u);
    EXPECT_EQ(list.Items()[0], (CActionClassSaveItem{lh::kHostActionComponentClass, 2563}));
    TolvaneActionSaveList kept;
    kept.ReadFromWorkspace();
    EXPECT_EQ(kept.Items(), list.Items()) << "the list is kept with the workspace";

    gFake->docommandAnswer = 29015;
    gLog.clear();
    ASSERT_TRUE(app.DoAction(2563));
    EXPECT_EQ(gLog.front(), "AppDocommand 106");
    auto hostRuns = [&] {
        return std::count(app.NotedLines().begin(), app.NotedLines().end(), "host action 2563 done");
    };
    EXPECT_EQ(hostRuns(), 1) << "given back to the host's component";

    gFake->docommandAnswer = 29014;
    ASSERT_TRUE(app.DoAction(2563));
    EXPECT_EQ(hostRuns(), 1) << "the core took it over";
    app.Shutdown();
}

TEST_F(Actions, TheAboutActionAndTheLogoOfAPlugInDialogOpenTheAboutBox)
{
    lh::Application& app = lh::Application::Get();
    component.DoAction(kTolvaneAboutActionID);
    EXPECT_TRUE(app.IsDialogOpen("About"));
    EXPECT_NE(std::find(app.NotedLines().begin(), app.NotedLines().end(),
                        "about box of plug-in 684288 \"0xA7100kTolvaneAboutBoxStringKey\""),
              app.NotedLines().end());
    app.ClickDialogItem("About", 1);
    EXPECT_FALSE(app.IsDialogOpen("About"));

    long dialog = app.OpenDialog("Settings", [](long) { return false; });
    TolvaneDlgObserver observer;
    observer.AutoAttach(dialog);
    EXPECT_TRUE(lh::IsWidgetObserved(dialog, 684290, 1579));
    // Other changes and other widgets of the dialog show nothing.
    lh::ChangeDialogWidget(dialog, 684290, lh::kWidgetClickedChange + 1);
    lh::ChangeDialogWidget(dialog, 684291, lh::kWidgetClickedChange);
    EXPECT_FALSE(app.IsDialogOpen("About"));
    lh::ChangeDialogWidget(dialog, 684290, lh::kWidgetClickedChange);
    EXPECT_TRUE(app.IsDialogOpen("About"));
    app.ClickDialogItem("About", 1);
    observer.AutoDetach();
    lh::ChangeDialogWidget(dialog, 684290, lh::kWidgetClickedChange);
    EXPECT_FALSE(app.IsDialogOpen("About"));
}

TEST_F(Actions, DocumentEventsCarryTheDocumentAdaptersPathAndNeedADocument)
{
    EXPECT_STREQ(TolvaneIdleTask().TaskName(), "Tolvane_Idle_Service");
    lh::Application& app = lh::Application::Get();
    lh::Database* doc = app.NewDocument("Report");
    TolvaneDocResponder responder;
    gLog.clear();
    responder.Respond({lh::kAfterNewDocSignal, nullptr});
    responder.Respond({lh::kBeforeCloseDocSignal, nullptr});
    EXPECT_TRUE(gLog.empty()) << "no document data, no event";

    // The signals without an event pass.
    for (lh::ServiceID id : {3594, 3595, 3610})
        responder.Respond({id, doc});
    EXPECT_TRUE(gLog.empty());
    // Not saved yet: the document's name.
    responder.Respond({lh::kAfterNewDocSignal, doc});
    EXPECT_EQ(gLog.back(), "AppDocumentEvent 102 \"Report\"");
    // Saved under a new name: the new full colon path first, the name kept before second.
    qm_test::TempFolder dir;
    ASSERT_TRUE(dir.Make("docpath", qm_test::TestTempBase()));
    std::string file = dir.Path() + "/out.lhd";
    responder.Respond({lh::kBeforeSaveAsDocSignal, doc});
    doc->SetPath(file);
    responder.Respond({lh::kAfterSaveAsDocSignal, doc});
    std::string colon = plugin_test::ColonPathOf(file).GrabCString();
    EXPECT_EQ(gLog.back(), "AppDocumentEvent 104 \"" + colon + "\" \"Report\"");
    EXPECT_EQ(colon.find('/'), std::string::npos);
    // Without a string from the core the event still goes out, with an empty path.
    gFake->answerStrings = false;
    responder.Respond({lh::kBeforeCloseDocSignal, doc});
    EXPECT_EQ(gLog.back(), "AppDocumentEvent 101 \"\"");
}

}  // namespace
