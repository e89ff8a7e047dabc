// test_host_object.cpp — the main object in-process as the core's host: the factory, the
// fixed answers, modal-state counting, the developer hooks, sibling plug-ins, the schedule
// poll, the language hand-over, start-up, shut-down and the end of the main object.
#include "plugin_test_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

#include "FakeCore.h"
#include "fifo_guard.h"
#include "vtable_slots.h"
#include "IOS_Box.h"
#include "IOS_Color.h"
#include "IOS_Document.h"
#include "IOS_FixedValue.h"
#include "IOS_HiddenLink.h"
#include "IOS_Layer.h"
#include "IOS_LayoutHelpers.h"
#include "IOS_Library.h"
#include "IOS_PictureBox.h"
#include "IOS_PushTxtSelection.h"
#include "IOS_Slug.h"
#include "IOS_Special.h"
#include "IOS_SpreadAndPages.h"
#include "IOS_Styles.h"
#include "IOS_Table.h"
#include "IOS_TextBox.h"
#include "InLayoutHelpers.h"
#include "InPictureBox.h"
#include "InSlug.h"
#include "IndesignMain.h"
#include "PluginCommunicate.h"
#include "ShellIds.h"
#include "ShellServices.h"
#include "ZIM_ObjectIds.h"
#include "layouthost/LHCommands.h"
#include "layouthost/LHSessionFacts.h"

namespace {

using qm_test::SlotOf;

// Collects the calls the fake core receives, in order. Tests clear it before the step they look
// at, because binding already writes a line.
std::vector<std::string> gCoreLog;
// Points to the fake core made by the last Bind and is null before it. The main object is the one
// that takes the core down, so tests only borrow it.
FakeCore* gCore = nullptr;

// The identifiers the plug-in answers with an adapter, each with the interface it answers.
template <class Interface>
void ReleaseAs(void* object)
{
    // The factory hands out a bare void pointer, which carries no type. The cast must name the
    // very interface the identifier stands for, or the call would go through the wrong function
    // table.
    static_cast<Interface*>(object)->Release();
}

// Pairs an identifier with a plain function pointer, so adapters of unrelated interfaces can be
// released from one loop.
struct AdapterKind {
    long id;
    void (*release)(void*);
};

// An entry with the wrong interface would still compile and then misread the object, so identifier
// and type have to be changed together.
const AdapterKind kAdapters[] = {
    {2, &ReleaseAs<IOS_Special>},       {3, &ReleaseAs<IOS_Slug>},
    {4, &ReleaseAs<IOS_LayoutHelpers>}, {5, &ReleaseAs<IOS_PictureBox>},
    {6, &ReleaseAs<IOS_TextBox>},       {8, &ReleaseAs<IOS_HiddenLink>},
    {10, &ReleaseAs<IOS_Document>},     {11, &ReleaseAs<IOS_FixedValue>},
    {12, &ReleaseAs<IOS_Library>},      {13, &ReleaseAs<IOS_SpreadAndPages>},
    {14, &ReleaseAs<IOS_Box>},          {18, &ReleaseAs<IOS_Layer>},
    {22, &ReleaseAs<IOS_PushTxtSelection>}, {23, &ReleaseAs<IOS_Table>},
    {30, &ReleaseAs<IOS_Styles>},       {33, &ReleaseAs<IOS_Color>},
};

int gQuitRuns = 0;

// Stands for the host's quit command under class 307 and only counts its runs, which tells
// scheduling apart from running.
struct QuitCommand : lh::Command {
    QuitCommand() : lh::Command(307, "Quit") {}
    lh::ErrorCode Do() override
    {
        ++gQuitRuns;
        return 0;
    }
};

// Holds one main object per test, without a core until Bind is called, so tests can check both the
// answers given alone and those that reach the core.
class HostObject : public plugin_test::FreshHost {
protected:
    void SetUp() override
    {
        FreshHost::SetUp();
        gCoreLog.clear();
        gCore = nullptr;
        main = std::make_unique<CIndesignMain>();
    }
    void TearDown() override
    {
        // The main object ends before the host does, since its destructor still acts on the host,
        // for instance by leaving modal state.
        main.reset();
        FreshHost::TearDown();
    }
    void Bind()
    {
        // The sink is set before the core is made, because the creation itself is logged as
        // "create host type 3".
        gFakeCoreSink = &gCoreLog;
        main->BindCore(&MakeInProcessFakeCore, nullptr);
        gCore = gLastFakeCore;
    }

    std::unique_ptr<CIndesignMain> main;
};

TEST_F(HostObject, MenuObjectIsTheSameMemberEveryTimeAndReleaseKeepsIt)
{
    auto* first = static_cast<IOS_ApplicationMenu*>(main->AppCreateObject(kZIMObjHostMenu, nullptr));
    first->Release();
    auto* second = static_cast<IOS_ApplicationMenu*>(main->AppCreateObject(kZIMObjHostMenu, nullptr));
    EXPECT_EQ(first, second);
    // Both sides are turned into the menu interface before comparing, since the address of the
    // interface part may differ from that of the whole object.
    EXPECT_EQ(second, static_cast<IOS_ApplicationMenu*>(&main->Menu()));
    EXPECT_NE(second->GetMenuHandleByID(0), nullptr);  // still alive after Release
}

TEST_F(HostObject, AnsweredIdsGiveANewAdapterEachTimeAndOthersGoToTheCore)
{
    Bind();
    int marker = 0;
    // The address of a local variable serves as an answer no adapter could give, so getting it
    // back shows that the core's result is passed on unchanged.
    gCore->customAnswer = &marker;
    for (const AdapterKind& kind : kAdapters) {
        // Both objects are alive when they are compared. Releasing the first one earlier could let
        // the second reuse its address and make the check fail by chance.
        void* a = main->AppCreateObject(kind.id, nullptr);
        void* b = main->AppCreateObject(kind.id, nullptr);
        ASSERT_NE(a, nullptr) << kind.id;
        EXPECT_NE(a, b) << kind.id;
        // The caller owns each adapter and ends it with its Release.
        kind.release(a);
        kind.release(b);
    }
    EXPECT_EQ(gCoreLog, std::vector<std::string>{"create host type 3"}) << "answered ids never reach the core";
    // None of these identifiers is in the table above, and each must reach the core exactly once,
    // under its own number.
    for (long id : {7L, 9L, 20L, 25L, 48L}) {
        gCoreLog.clear();
        EXPECT_EQ(main->AppCreateObject(id, nullptr), &marker) << id;
        EXPECT_EQ(gCoreLog, std::vector<std::string>{"AppCreateObjectCustom " + std::to_string(id)});
    }
}

TEST_F(HostObject, TheColourAdapterComesFromTheFactory)
{
    // No core is bound here, so the adapter has to come from the plug-in itself. Its name list
    // accepts a null output and answers 0.
    auto* color = static_cast<IOS_Color*>(main->AppCreateObject(33, nullptr));
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->GetAllColorNames(nullptr), 0);
    color->Release();
}

TEST_F(HostObject, UnknownIdsWithoutACoreAnswerNull)
{
    // An identifier without an adapter is normally the core's to answer, and with no core bound
    // the result is null instead of a call through a null pointer.
    EXPECT_EQ(main->AppCreateObject(kZIMObjTolvApp, nullptr), nullptr);
    EXPECT_EQ(main->AppCreateObject(1000, nullptr), nullptr);
}

TEST_F(HostObject, FixedAnswersAndTheLoaderVersionSkippingNullPointers)
{
    EXPECT_EQ(main->AppGetType(), 3);
    EXPECT_EQ(main->AppGetTypeMask(), 0);
    EXPECT_EQ(main->AppGetStatus(), 4);
    EXPECT_EQ(main->AppGetVersion(), 0x30000);
    EXPECT_EQ(main->AppGetMainWindow(), nullptr);
    // The value -7 differs from every expected answer, so a field that was not written would be
    // noticed.
    long a = -7, b = -7, c = -7;
    main->AppGetLoaderVersion(nullptr, &b, nullptr);
    EXPECT_EQ(b, 1004);
    main->AppGetLoaderVersion(&a, nullptr, &c);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(c, 8);
    main->AppGetLoaderVersion(nullptr, nullptr, nullptr);  // nothing to write, nothing happens
}

// A class that continues an interface: its first own function follows the interface's last
// entry.
class ContinuedHost : public IOS_Application {
public:
    virtual void FirstOwnFunction() = 0;
};

TEST(HostInterface, EndsWithItsVirtualDestructor)
{
    EXPECT_TRUE(std::has_virtual_destructor_v<IOS_Application>);
    // Slots are counted from 0 in declaration order. The core calls these entries by position, so
    // inserting or moving a function in the interface would shift every later one.
    EXPECT_EQ(SlotOf(&IOS_Application::AppCreateObject), 0);
    EXPECT_EQ(SlotOf(&IOS_Application::AppPaletteSetTitleW), 20);
    // The destructor takes entries 21 and 22.
    EXPECT_EQ(SlotOf(&ContinuedHost::FirstOwnFunction), 23);
}

// Does for any interface what ContinuedHost does for the application: its one added function takes
// the first free slot, which shows where the interface ends.
template <class Interface>
class Continued : public Interface {
public:
    virtual void FirstOwnFunction() = 0;
};

// Each layout interface the adapters answer ends with its virtual destructor, in two entries
// after its operations; what an adapter adds comes after those.
TEST(AdapterInterfaces, EachEndsWithItsVirtualDestructorAfterItsOperations)
{
    // Keeps the measured slots beside the interface's name, so that a failure says which interface
    // has moved.
    struct Case {
        const char* name;
        bool virtualDestructor;
        long lastOperation, firstAfter;
    };
    const Case cases[] = {
        {"IOS_PictureBox", std::has_virtual_destructor_v<IOS_PictureBox>, SlotOf(&IOS_PictureBox::GetPictureInfo),
         SlotOf(&Continued<IOS_PictureBox>::FirstOwnFunction)},
        {"IOS_LayoutHelpers", std::has_virtual_destructor_v<IOS_LayoutHelpers>,
         SlotOf(&IOS_LayoutHelpers::ExtendedSave), SlotOf(&Continued<IOS_LayoutHelpers>::FirstOwnFunction)},
        {"IOS_Document", std::has_virtual_destructor_v<IOS_Document>, SlotOf(&IOS_Document::CopyCurboxToDocument),
         SlotOf(&Continued<IOS_Document>::FirstOwnFunction)},
        {"IOS_Special", std::has_virtual_destructor_v<IOS_Special>, SlotOf(&IOS_Special::GetCurBox),
         SlotOf(&Continued<IOS_Special>::FirstOwnFunction)},
        {"IOS_Slug", std::has_virtual_destructor_v<IOS_Slug>, SlotOf(&IOS_Slug::Dispose),
         SlotOf(&Continued<IOS_Slug>::FirstOwnFunction)},
        {"IOS_FixedValue", std::has_virtual_destructor_v<IOS_FixedValue>, SlotOf(&IOS_FixedValue::Truncate),
         SlotOf(&Continued<IOS_FixedValue>::FirstOwnFunction)},
        {"IOS_Styles", std::has_virtual_destructor_v<IOS_Styles>, SlotOf(&IOS_Styles::NextParaStyleInBox),
         SlotOf(&Continued<IOS_Styles>::FirstOwnFunction)},
        {"IOS_TextBox", std::has_virtual_destructor_v<IOS_TextBox>, SlotOf(&IOS_TextBox::Reserved17),
         SlotOf(&Continued<IOS_TextBox>::FirstOwnFunction)},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.virtualDestructor) << c.name;
        // With the last operation at 13, the two destructor entries take 14 and 15 and the next
        // function gets 16, hence the plus 3.
        EXPECT_EQ(c.firstAfter, c.lastOperation + 3) << c.name << ": two destructor entries after the operations";
    }
    EXPECT_EQ(SlotOf(&IOS_PictureBox::GetPictureInfo), 13) << "14 operations";
    EXPECT_EQ(SlotOf(&IOS_LayoutHelpers::ExtendedSave), 52);
    EXPECT_EQ(SlotOf(&IOS_TextBox::Reserved17), 17);
    // The adapters' own entries follow the destructor.
    EXPECT_EQ(SlotOf(&CInPictureBox::AdjustPictureContent), 16);
    // GetImageBlockInfo is overloaded, and the cast picks the version that takes an
    // IOS_CB_LLArray.
    EXPECT_EQ(SlotOf(static_cast<short (CInPictureBox::*)(IOS_CB_LLArray*)>(&CInPictureBox::GetImageBlockInfo)), 17);
    EXPECT_EQ(SlotOf(&CInLayoutHelpers::GetPageUIDForTextFrame), 55);
    EXPECT_EQ(SlotOf(&CInLayoutHelpers::IsImportablePictureType), 56);
    EXPECT_EQ(SlotOf(&CInSlug::CreateSlugModifyCmd), 9);
}

// A table host that keeps the interface's bodies of slots 12 and 13 answers "not implemented".
TEST(AdapterInterfaces, TheTableInterfacesOwnBodiesAnswerNotImplemented)
{
    // Overrides the other functions with empty answers and leaves ResetToTable and
    // GetAllTableCellStylesNames alone, so calls to those two reach the interface's own bodies.
    class BareTable final : public IOS_Table {
    public:
        void Release() override {}
        short Initalize(long) override { return 0; }
        short SetTableFlag(long) override { return 0; }
        long GetTableFlag() override { return 0; }
        short AdjustTable(IOS_TableInfo*) override { return 0; }
        long GetColFlag(long) override { return 0; }
        short HasFirstRowMergedCells() override { return 0; }
        short UnMergeFirstRow() override { return 0; }
        long GetPrevTable() override { return 0; }
        long GetNextTable() override { return 0; }
        short LinkTableTo(long) override { return 0; }
        short SetTableHeight(IOS_FixedValue*) override { return 0; }
    } table;
    IOS_Table& asInterface = table;
    EXPECT_EQ(asInterface.ResetToTable(7), 29015);
    EXPECT_EQ(asInterface.GetAllTableCellStylesNames(nullptr), 29015);
}

TEST_F(HostObject, ModalStateIsCountedAndEndsWithTheLastLeave)
{
    main->AppActivateModalState(1);
    main->AppActivateModalState(1);
    // Two enters make the host modal once: the main object counts them itself and passes on only
    // the first enter and the last leave.
    EXPECT_EQ(lh::ModalDepth(), 1);
    main->AppActivateModalState(0);
    EXPECT_EQ(lh::ModalDepth(), 1) << "one leave of two keeps the host modal";
    EXPECT_EQ(main->ModalCount(), 1);
    main->AppActivateModalState(0);
    EXPECT_EQ(lh::ModalDepth(), 0);
    main->AppActivateModalState(0);
    EXPECT_EQ(main->ModalCount(), 0) << "a further leave keeps the count at 0";
    // Shows why the count may not fall below 0. At -1 this enter would only bring it back to 0,
    // and the host would not become modal.
    main->AppActivateModalState(1);
    EXPECT_EQ(lh::ModalDepth(), 1);
    main.reset();
    EXPECT_EQ(lh::ModalDepth(), 0) << "the main object's end leaves modal state";
}

TEST_F(HostObject, DeveloperSelectors)
{
    int16_t flag = 0;
    int32_t value = 0;
    // The selector receives its output addresses as plain long values, so the types must match
    // what it writes: a 16-bit flag first, a 32-bit value second.
    EXPECT_EQ(main->AppDeveloperHelpMethode(20004, reinterpret_cast<long>(&flag), reinterpret_cast<long>(&value), 0, 0), 0);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(value, 1);

    // Selector 20006 turns a received drop into an abort: it sets sAbortDropTask and clears
    // sDropReceived.
    CIndesignMain::sDropReceived = 1;
    main->AppDeveloperHelpMethode(20006, 0, 0, 0, 0);
    EXPECT_EQ(CIndesignMain::sAbortDropTask, 1);
    EXPECT_EQ(CIndesignMain::sDropReceived, 0);
    // Set again so that both flags are 1 and selector 2 would be caught changing either. Selector
    // 20009 then clears the two together.
    CIndesignMain::sDropReceived = 1;
    main->AppDeveloperHelpMethode(2, 31500, 0, 0, 0);  // a palette taking the focus: nothing
    EXPECT_EQ(CIndesignMain::sAbortDropTask, 1);
    EXPECT_EQ(CIndesignMain::sDropReceived, 1);
    main->AppDeveloperHelpMethode(20009, 0, 0, 0, 0);
    EXPECT_EQ(CIndesignMain::sAbortDropTask, 0);
    EXPECT_EQ(CIndesignMain::sDropReceived, 0);
    // No document open: the drag handlers are not installed, and the call still answers 0.
    EXPECT_EQ(main->AppDeveloperHelpMethode(20007, 0, 0, 0, 0), 0);
}

TEST_F(HostObject, SiblingPlugInsAreFoundThroughTheWorkspace)
{
    TolvanePluginCommunicate door;
    EXPECT_EQ(main->AppGetIOS_ApplicationFromXTension(33, nullptr), nullptr) << "nothing published yet";
    // Product code 33 is looked up under workspace identifier 684304 and code 20 under 670480.
    // Publishing one leaves the other unanswered.
    lh::SetWorkspaceInterface(684304, static_cast<IPluginCommunicate*>(&door));
    EXPECT_EQ(main->AppGetIOS_ApplicationFromXTension(33, nullptr), main.get());
    EXPECT_EQ(main->AppGetIOS_ApplicationFromXTension(20, nullptr), nullptr);
    lh::SetWorkspaceInterface(670480, static_cast<IPluginCommunicate*>(&door));
    EXPECT_EQ(main->AppGetIOS_ApplicationFromXTension(20, nullptr), main.get());
    EXPECT_EQ(main->AppGetIOS_ApplicationFromXTension(5, nullptr), nullptr) << "unknown product code";
    // Only the argument 0 is shown to give the main object; 2 gives null.
    EXPECT_EQ(door.GetApplicationObject(0), main.get());
    EXPECT_EQ(door.GetApplicationObject(2), nullptr);
}

TEST_F(HostObject, SchedulePollInstallsTheIdleTaskOnceAndTellsWhetherATickPassed)
{
    EXPECT_EQ(main->AppWaitForScheduleCommand(), 0) << "no idle task to install";
    TolvaneIdleTask task;
    main->SetIdleTask(&task);
    // The first poll with a task installs it and answers 1, as no tick has passed yet. From then
    // on 0 means that a tick came since the last poll, and asking resets that.
    EXPECT_EQ(main->AppWaitForScheduleCommand(), 1);
    EXPECT_TRUE(lh::Application::Get().HasIdleTask(&task));
    EXPECT_EQ(main->AppWaitForScheduleCommand(), 1) << "no tick since the last poll";
    lh::Application::Get().IdlePass();  // the first run is delayed
    lh::Application::Get().IdlePass();
    EXPECT_EQ(main->AppWaitForScheduleCommand(), 0);
    EXPECT_EQ(main->AppWaitForScheduleCommand(), 1);
    // The task is a local variable, so shut-down must take it out of the host's list before the
    // test returns, or the host would keep a dangling pointer.
    main->OnShutDown();
    EXPECT_FALSE(lh::Application::Get().HasIdleTask(&task));
}

TEST_F(HostObject, IdleTaskSkipsBusyPassesAndGivesTheCoreItsIdleTime)
{
    Bind();
    TolvaneIdleTask task;
    gCoreLog.clear();
    // With flag 0x04 the task returns -2 and leaves the core alone. With 0x02 it passes the idle
    // time on and returns -3.
    EXPECT_EQ(task.RunTask(0x04), -2);
    EXPECT_TRUE(gCoreLog.empty());
    EXPECT_EQ(task.RunTask(0x02), -3);
    EXPECT_EQ(gCoreLog, std::vector<std::string>{"AppIdle"});
}

TEST_F(HostObject, HostLanguageMapsToTheCoresLanguage)
{
    Bind();
    struct Case {
        int32_t host;
        const char* core;
    };
    // 0x0213 has the low byte 0x13, which is 19, and gets the same answer as plain 19. The value 7
    // has no mapping of its own here and ends up with the core's language 2, like US English.
    for (const Case& c : {Case{19, "AppSetlanguage 1"}, Case{0x0213, "AppSetlanguage 1"}, Case{18, "AppSetlanguage 3"},
                          Case{lh::kLanguageEnglishUS, "AppSetlanguage 2"}, Case{7, "AppSetlanguage 2"}}) {
        lh::SetUILanguage(c.host);
        gCoreLog.clear();
        EXPECT_EQ(main->Initialize(), 1);
        EXPECT_EQ(gCoreLog, std::vector<std::string>{c.core}) << c.host;
    }
    // Without a host language Initialize answers 0 and the core is not told anything, so it keeps
    // the language it has.
    lh::SetUILanguage(lh::kLanguageNone);
    gCoreLog.clear();
    EXPECT_EQ(main->Initialize(), 0);
    EXPECT_TRUE(gCoreLog.empty());
}

TEST_F(HostObject, StartupWithoutACoreCallsNothing)
{
    // Start-up and shut-down both have to get by without a core, because nothing guarantees that
    // one was bound before the host calls them.
    main->OnStartup();
    main->OnShutDown();
    EXPECT_EQ(main->LinkService(), nullptr);
    EXPECT_EQ(main->Initialize(), 1) << "the language is looked up all the same";
}

TEST_F(HostObject, StartupAsksForTheLinkServiceAndShutDownTwiceReleasesItOnce)
{
    Bind();
    main->OnStartup();
    // Only the order is checked, so other calls may stand between these. The language is set
    // before the menus are added, and the link service, object 20, is asked for last.
    EXPECT_EQ(plugin_test::FirstMissingInOrder(gCoreLog, {"create host type 3", "AppSetlanguage 2", "AppAddmenuitems",
                                                          "AppCreateObject 20"}),
              "");
    ASSERT_NE(main->LinkService(), nullptr);
    EXPECT_FALSE(lh::Application::Get().MenuItems().empty());
    main->OnShutDown();
    // The second call finds the service pointer already null, which is what keeps the release
    // count at 1.
    main->OnShutDown();
    EXPECT_EQ(std::count(gCoreLog.begin(), gCoreLog.end(), std::string("link service released")), 1);
    EXPECT_EQ(main->LinkService(), nullptr);
    EXPECT_TRUE(lh::Application::Get().MenuItems().empty()) << "the core's menus are gone";
}

TEST_F(HostObject, StartupTwiceKeepsOneLinkService)
{
    Bind();
    main->OnStartup();
    main->OnStartup();
    // A second start-up asks for a new service and lets go of the one it held, hence one release
    // here and a second one at shut-down.
    EXPECT_EQ(std::count(gCoreLog.begin(), gCoreLog.end(), std::string("link service released")), 1);
    main->OnShutDown();
    EXPECT_EQ(std::count(gCoreLog.begin(), gCoreLog.end(), std::string("link service released")), 2);
}

TEST_F(HostObject, TheEndOfTheMainObjectTakesTheCoreDownOnceAndClearsTheGlobal)
{
    Bind();
    EXPECT_EQ(gIndesignMain, main.get());
    EXPECT_EQ(main->OnUnload(), 1);
    // A repeated unload still answers 1 but finds no core any more. Together with the destructor
    // below that makes three chances to take the core down, and the log may show only one.
    EXPECT_EQ(main->OnUnload(), 1);
    EXPECT_EQ(main->Core(), nullptr);
    main.reset();
    EXPECT_EQ(std::count(gCoreLog.begin(), gCoreLog.end(), std::string("AppTakedown")), 1);
    EXPECT_EQ(gIndesignMain, nullptr) << "nothing may name the freed main object";
}

// The main object's fields stand in the order that ends its strings first, then the menu
// adapter, then the panel manager (members end in the reverse of their order).
TEST_F(HostObject, FieldsEndTheStringsThenTheMenuAdapterThenThePanelManager)
{
    // Turned into integers because comparing pointers to different objects with less-than has no
    // specified result, while numeric addresses can be ordered.
    auto at = [](const void* field) { return reinterpret_cast<uintptr_t>(field); };
    EXPECT_LT(at(&main->Panels()), at(&main->Menu())) << "the panel manager first";
    EXPECT_LT(at(&main->Menu()), at(&main->KeptDocumentPath()));
    EXPECT_LT(at(&main->KeptDocumentPath()), at(&main->DocInfoName()));
    EXPECT_LT(at(&main->DocInfoName()), at(&main->DocInfoUser()));
}

// Loading finds the core bundle beside the plug-in's and keeps its entry in the global
// CreateApplicationObject until the core is unloaded.
TEST_F(HostObject, LoadingKeepsTheCoresEntryUntilTheCoreIsUnloaded)
{
    // The recording core's own bundle stands in for the plug-in: the core lies beside it.
    lh::RegisterPlugIn(kTolvanePluginID, std::string(QM_FAKE_CORES_DIR) + "/logging/Quillmoor.xdll");
    // Checked before loading, since a pointer left over from earlier would make the later non-null
    // check meaningless.
    EXPECT_EQ(CreateApplicationObject, nullptr);
    CSFile module;
    EXPECT_EQ(main->OnLoad(module), 1);
    EXPECT_NE(CreateApplicationObject, nullptr);
    EXPECT_NE(ghModule, nullptr);
    EXPECT_NE(main->Core(), nullptr);
    EXPECT_EQ(main->OnUnload(), 1);
    EXPECT_EQ(CreateApplicationObject, nullptr);
    EXPECT_EQ(ghModule, nullptr);
    lh::RegisterPlugIn(kTolvanePluginID, std::string());
}

TEST_F(HostObject, QuitSchedulesTheHostsQuitCommand)
{
    // Nothing is registered under 307 yet, so the call answers 0 and schedules nothing.
    EXPECT_EQ(main->AppQuit(nullptr), 0) << "the host has no quit command";
    lh::RegisterCommand(307, [] { return std::unique_ptr<lh::Command>(new QuitCommand); });
    gQuitRuns = 0;
    EXPECT_EQ(main->AppQuit(nullptr), 1);
    EXPECT_EQ(gQuitRuns, 0) << "scheduled, not run";
    // The host runs scheduled commands between events; the test does that step by hand and sees
    // exactly one run.
    lh::RunScheduledCommands();
    EXPECT_EQ(gQuitRuns, 1);
}

// The core's file is loaded only when nobody but its owner (root or this user) can change it.
TEST_F(HostObject, OnlyATrustedCoreFileIsLoaded)
{
    qm_test::TempFolder dir;
    ASSERT_TRUE(dir.Make("coretrust", qm_test::TestTempBase()));
    std::string file = dir.Path() + "/core";
    qm_test::WriteFileBytes(file, "x");
    ASSERT_EQ(symlink(file.c_str(), (dir.Path() + "/link").c_str()), 0);
    struct Case {
        std::string path;
        mode_t mode;
        bool trusted;
    };
    // 0775 lets the group write and 0757 lets everybody else write, so both are refused, while
    // 0755 and 0644 leave writing to the owner. A symbolic link, a folder, a relative path and a
    // missing file are refused whatever the mode.
    for (const Case& c : {Case{file, 0755, true}, Case{file, 0644, true}, Case{file, 0775, false},
                          Case{file, 0757, false}, Case{dir.Path() + "/link", 0755, false},
                          Case{dir.Path(), 0755, false}, Case{"core", 0755, false},
                          Case{dir.Path() + "/missing", 0755, false}}) {
        // The mode is set on the real file in every case. For the link this means its target would
        // pass on its own, so the refusal comes from the link itself.
        chmod(file.c_str(), c.mode);
        EXPECT_EQ(IsTrustedCoreFile(c.path.c_str()), c.trusted) << c.path << " " << std::oct << c.mode;
    }
    // A FIFO in the core's place is refused without waiting for a writer.
    qm_test::FifoGuard fifo(dir.Path() + "/fifo");
    // Opening a FIFO for reading normally blocks until someone opens it for writing. The guard
    // notes whether that happened, so a check that waits shows up as a failure instead of a
    // hanging test.
    ASSERT_TRUE(fifo.Made());
    EXPECT_FALSE(IsTrustedCoreFile(fifo.Path().c_str()));
    EXPECT_FALSE(fifo.Fired()) << "the check waited on the FIFO";
}

}  // namespace
