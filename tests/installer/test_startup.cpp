// test_startup.cpp — the installer program's start: the arguments that make the privileged
// instance, the administrator-rights warning and the rights request that starts the program
// again (never with more rights than it has), the event loop until the quit flag, the
// command handler's close, quit and about commands, and the program as built ending on the
// fatal alert when its menu bar is missing.
#include <Security/Authorization.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "AE/testing_ae.h"
#include "HIToolbox/testing_classic.h"
#include "carbon/UBaseWindow.h"

#include "Security/testing_authorization.h"
#include "installer/ZIM_InstallerStart.h"
#include "installer_test_support.h"

namespace inst_test {
namespace {

// The program's own start makes its application object; this fixture has none of its own.
class StartupTest : public qm_test::ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        ASSERT_TRUE(mRoot.Make("qm_installer_start_", qm_test::TestTempBase()));
        mInst = mRoot.Path() + "/inst";
        qm_test::MakeFolders(mInst + "/Installer.app/Contents/MacOS");
        qm_test::WriteFileBytes(mInst + "/Installer.app/Contents/MacOS/Installer", "#!/bin/sh\n");
        chmod((mInst + "/Installer.app/Contents/MacOS/Installer").c_str(), 0755);
        qm_testing::ResetBeepCount();
        mResources = BeginInstallerWorld(mInst);
    }
    void TearDown() override
    {
        EndInstallerWorld(mResources);
        ToolkitTest::TearDown();
    }
    int Main(std::vector<std::string> args)
    {
        args.insert(args.begin(), mInst + "/Installer.app/Contents/MacOS/Installer");
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        return InstallerMainEntry(static_cast<int>(args.size()), argv.data());
    }
    // The warning's button as the user presses it, once the warning is up.
    void AnswerWarningWith(long button)
    {
        qm_testing::QueueUserAction([button] {
            COS_Dlog* warning = ZIM_GetDlogMgr()->FindDlogByResID(30011);
            ASSERT_NE(warning, nullptr);
            qm_testing::ClickControl(warning->GetDlogItem(button)->GetControl());
        });
    }

    qm_test::TempFolder mRoot;
    std::string mInst;
    // A usable description of one product with its documents in the installer's folder.
    void WriteUsableDescription()
    {
        CB_LLArray tree;
        Description d;
        Product p{"Product"};
        Component c;
        c.name = "Plug";
        c.source = ":Data:Plug";
        c.destination = "%SysTemporary%Mine";
        p.components = {c};
        p.field7 = ":Instdata:run_en.html";
        Product g = p;
        g.field7 = ":Instdata:run_de.html";
        d.lists = {{kInstLangEnglish, {p}}, {kInstLangGerman, {g}}};
        BuildDescription(d, tree);
        qm_test::MakeFolders(mInst + "/Instdata");
        qm_test::MakeFolders(mInst + "/Data/Plug");
        for (const char* doc : {"license_en", "license_de", "run_en", "run_de"})
            qm_test::WriteFileBytes(mInst + "/Instdata/" + doc + ".html", "page");
        char colon[4096];
        ASSERT_EQ(QMPosixToColonPath((mInst + "/Instdata/Installer.inm").c_str(), colon, sizeof colon), noErr);
        ASSERT_EQ(tree.WriteToFile(colon, 0), 0);
    }
    // A click closes the splash at once.
    static void CloseSplash()
    {
        qm_testing::QueueUserAction([] {
            COS_Dlog* splash = ZIM_GetDlogMgr()->FindDlogByResID(kInstDlogStartup);
            ASSERT_NE(splash, nullptr);
            splash->WAPUserAction(1, 1);
        });
    }

    qm_test::FrameworkResourceScope* mResources = nullptr;
};

// The titles of the menus in the menu bar, left to right.
std::vector<std::string> MenuBarTitles()
{
    std::vector<std::string> titles;
    for (MenuRef menu : qm_testing::MenuBarMenus()) {
        CFStringRef title = nullptr;
        char text[256] = {};
        if (CopyMenuTitleAsCFString(menu, &title) == noErr && title != nullptr) {
            CFStringGetCString(title, text, sizeof text, kCFStringEncodingUTF8);
            CFRelease(title);
        }
        titles.push_back(text);
    }
    return titles;
}

TEST_F(StartupTest, ArgumentsOtherThanThePrivilegedOnesEndAtOnce)
{
    const std::vector<std::vector<std::string>> cases = {
        {}, {"-root1", "-root2x"}, {"-root1x", "-root2"}, {"-root", "-root2"}, {"-root2", "-root1"},
        {"-root1", "-root2", "more"}};
    for (const auto& args : cases) {
        EXPECT_EQ(Main(args), 0);
        EXPECT_EQ(qm_testing::TakeToolkitCensus().windows, 0);
        EXPECT_EQ(qm_testing::RightsRequestCount(), 0);
        EXPECT_EQ(gQuit, 0);
        gOS_ZIMMainPtr->Release();
        gOS_ZIMMainPtr = nullptr;
    }
}

TEST_F(StartupTest, TheWarningComesFirstAndItsCancelAsksForNothing)
{
    // Whatever the one argument is, an option included.
    for (const char* argument : {"-start", "--help", "-root1", ""}) {
        qm_testing::ResetBeepCount();
        bool warned = false;
        qm_testing::QueueUserAction([&warned] {
            COS_Dlog* warning = ZIM_GetDlogMgr()->FindDlogByResID(30011);
            ASSERT_NE(warning, nullptr);
            warned = true;
            qm_testing::ClickControl(warning->GetDlogItem(3)->GetControl());
        });
        testing::internal::CaptureStdout();
        EXPECT_EQ(Main({argument}), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << argument;
        EXPECT_TRUE(warned) << argument;
        EXPECT_EQ(qm_testing::RightsRequestCount(), 0);
        EXPECT_TRUE(qm_testing::LaunchedTools().empty());
        EXPECT_EQ(qm_testing::BeepCount(), 1);  // the warning beeps as it opens
        gOS_ZIMMainPtr->Release();
        gOS_ZIMMainPtr = nullptr;
    }
}

TEST_F(StartupTest, GrantedRightsStartTheProgramAgainAsThePrivilegedInstance)
{
    qm_testing::AnswerRightsWith(0);
    AnswerWarningWith(2);
    EXPECT_EQ(Main({"-start"}), 0);
    EXPECT_EQ(qm_testing::RightsRequestCount(), 1);
    ASSERT_EQ(qm_testing::LaunchedTools().size(), 1u);
    EXPECT_EQ(qm_testing::LaunchedTools()[0].path, mInst + "/Installer.app/Contents/MacOS/Installer");
    EXPECT_EQ(qm_testing::LaunchedTools()[0].arguments, (std::vector<std::string>{"-root1", "-root2"}));
    EXPECT_EQ(qm_testing::LiveAuthorizationCount(), 0);
}

TEST_F(StartupTest, RefusedRightsPrintTheStatusAndStartNothing)
{
    for (OSStatus answer : {errAuthorizationDenied, errAuthorizationCanceled}) {
        qm_testing::ResetAuthorization();
        qm_testing::AnswerRightsWith(answer);
        AnswerWarningWith(2);
        testing::internal::CaptureStdout();
        EXPECT_EQ(Main({"-start"}), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Status: " + std::to_string(answer) + "\n");
        EXPECT_TRUE(qm_testing::LaunchedTools().empty());
        gOS_ZIMMainPtr->Release();
        gOS_ZIMMainPtr = nullptr;
    }
}

TEST_F(StartupTest, ThePrivilegedInstanceEndsAtOnceWithAnUnusableDescription)
{
    // The findings are shown in the framework's error list, which the user closes.
    bool listShown = false;
    qm_testing::QueueUserAction([&listShown] {
        listShown = ZIM_GetDlogMgr()->FindDlogByResID(30000) != nullptr;
        WindowRef window = GetUserFocusWindow();
        ASSERT_NE(window, nullptr);
        qm_testing::ClickControl(qm_testing::FindControl(window, kZIM3ControlSignature, 3));
    });
    EXPECT_EQ(Main({"-root1", "-root2"}), 0);
    EXPECT_TRUE(listShown);
    EXPECT_EQ(gOS_ZIMMainPtr, nullptr);
    EXPECT_EQ(qm_testing::TakeToolkitCensus().windows, 0);
}

TEST_F(StartupTest, ThePrivilegedInstanceRunsTheLoopUntilTheQuitFlag)
{
    // The splash, the first page, then the quit flag.
    WriteUsableDescription();
    bool sawFirstPage = false;
    CloseSplash();
    // Once the first page is up (the closed splash goes at the next round), the quit event.
    long rounds = 0;
    std::function<void()> quit = [&] {
        sawFirstPage = ZIM_GetDlogMgr()->FindDlogByResID(kInstDlogLanguage) != nullptr;
        if (!sawFirstPage && ++rounds < 5)
            qm_testing::QueueUserAction(quit);
        else
            QuitEventHandler(nullptr, nullptr, 0);
    };
    qm_testing::QueueUserAction(quit);
    EXPECT_EQ(Main({"-root1", "-root2"}), 0);
    EXPECT_TRUE(sawFirstPage);
    EXPECT_EQ(gOS_ZIMMainPtr, nullptr);
    EXPECT_EQ(qm_testing::RightsRequestCount(), 0);
}

TEST_F(StartupTest, AUserStartRunsTheWizardUnderItsMenuBarAndTheQuitEventEndsIt)
{
    // The instance the user starts with one argument: the warning, the rights, the second start.
    qm_testing::AnswerRightsWith(0);
    AnswerWarningWith(2);
    EXPECT_EQ(Main({"-start"}), 0);
    ASSERT_EQ(qm_testing::LaunchedTools().size(), 1u);
    std::vector<std::string> privileged = qm_testing::LaunchedTools()[0].arguments;
    EXPECT_EQ(MenuBarTitles(), (std::vector<std::string>{"Installer", "File"})) << "the nib's menu bar";
    gOS_ZIMMainPtr->Release();
    gOS_ZIMMainPtr = nullptr;

    // The privileged instance: the wizard's first page under the menu bar with its Window menu;
    // File > Close from the menu bar beeps, then the quit event ends the program.
    WriteUsableDescription();
    qm_testing::ResetBeepCount();
    CloseSplash();
    std::vector<std::string> bar;
    bool sawFirstPage = false;
    long rounds = 0;
    std::function<void()> drive = [&] {
        sawFirstPage = ZIM_GetDlogMgr()->FindDlogByResID(kInstDlogLanguage) != nullptr;
        if (!sawFirstPage && ++rounds < 5) {
            qm_testing::QueueUserAction(drive);
            return;
        }
        bar = MenuBarTitles();
        qm_testing::ChooseMenuBarItem(129, 1);
        qm_testing::QueueUserAction([] {
            EXPECT_EQ(qm_testing::BeepCount(), 1) << "File > Close only beeps";
            EXPECT_EQ(QMHilitedMenu(), 0) << "the menu's title is unhighlighted";
            qm_testing::PostAppleEvent(kCoreEventClass, kAEQuitApplication);
        });
    };
    qm_testing::QueueUserAction(drive);
    EXPECT_EQ(Main(privileged), 0);
    EXPECT_TRUE(sawFirstPage);
    EXPECT_EQ(bar, (std::vector<std::string>{"Installer", "File", "Window"}));
    EXPECT_EQ(gQuit, 1);
    EXPECT_EQ(gOS_ZIMMainPtr, nullptr) << "taken down after the loop";
    EXPECT_EQ(qm_testing::QueuedClassicEventCount(), 0);
}

TEST_F(StartupTest, TheCursorMenuChoosesThemeCursorsAndTheirAnimation)
{
    struct Case {
        short item;
        short cursor;
        unsigned char animate;
    };
    // From a still cursor: 1 arrow, 8 and 12 animate, 9 keeps the animation state, 19 stops it.
    const Case cases[] = {{1, 0, 0}, {8, 7, 1}, {9, 8, 1}, {19, 8, 0}, {12, 11, 1}, {18, 17, 1}, {30, 17, 0}};
    gAnimateCursor = 0;
    for (const Case& c : cases) {
        gAnimationStep = 5;
        DoCursorMenu(c.item);
        EXPECT_EQ(gWhichCursor, c.cursor) << c.item;
        EXPECT_EQ(gAnimateCursor, c.animate) << c.item;
        if (c.item == 8 || c.item == 12) {
            EXPECT_EQ(gAnimationStep, 0) << c.item;
        }
    }
    // Through the menu bar: menu 149's items act only with a command id.
    MenuRef cursors = nullptr;
    ASSERT_EQ(CreateNewMenu(149, 0, &cursors), noErr);
    for (MenuCommand command : {QMFourChar("arro"), 0u})
        AppendMenuItemTextWithCFString(cursors, CFSTR("item"), 0, command, nullptr);
    InsertMenu(cursors, hierMenu);
    gWhichCursor = 9;
    HiliteMenu(149);
    HandleMenuCommand((149L << 16) | 2);
    EXPECT_EQ(gWhichCursor, 9) << "no command id";
    EXPECT_EQ(QMHilitedMenu(), 0);
    HandleMenuCommand((149L << 16) | 1);
    EXPECT_EQ(gWhichCursor, 0);
    DisposeMenu(cursors);
}

TEST_F(StartupTest, ControlDefinition500DrawsItsTitleInItsBoundsAndTakesItsTemplate)
{
    InitToolbox();
    ControlDefUPP definition = QMControlDefinition(500);
    ASSERT_EQ(definition, &MyControlDefProc);
    EXPECT_EQ(QMControlConversion(500), &MyControlCNTLToCollectionProc);

    WindowRef window = nullptr;
    Rect content = {50, 50, 250, 350};
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &content, &window), noErr);
    Rect bounds = {10, 20, 60, 220};
    ControlRef control = nullptr;
    ASSERT_EQ(CreatePushButtonControl(window, &bounds, CFSTR("Wrapped text"), &control), noErr);
    SetPortWindowPort(window);
    qm_testing::ClearDrawLog(window);
    EXPECT_EQ(definition(0, control, drawCntl, 0), 0);
    const std::vector<qm_testing::DrawOp>& drawn = qm_testing::DrawLog(window);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].kind, "tebx");
    EXPECT_EQ(drawn[0].text, "Wrapped text");
    EXPECT_TRUE(EqualRect(&drawn[0].rect, &bounds));
    // The region is the bounds; the newer messages are known; the rest answer 0.
    RgnHandle region = NewRgn();
    EXPECT_EQ(definition(0, control, calcCntlRgn, reinterpret_cast<intptr_t>(region)), 0);
    Rect got{};
    GetRegionBounds(region, &got);
    EXPECT_TRUE(EqualRect(&got, &bounds));
    DisposeRgn(region);
    EXPECT_EQ(definition(0, control, kControlMsgTestNewMsgSupport, 0), kControlSupportsNewMessages);
    for (ControlDefProcMessage m : {testCntl, initCntl, kControlMsgGetFeatures, dispCntl})
        EXPECT_EQ(definition(0, control, m, 0), 0) << m;
    DisposeWindow(window);

    // A template as a collection, every item in its place.
    Collection collection = NewCollection();
    Str255 title = {4, 'N', 'e', 'x', 't'};
    ASSERT_EQ(MyControlCNTLToCollectionProc(&bounds, 3, true, 9, 1, 500 * 16, 77, title, collection), noErr);
    EXPECT_EQ(CountCollectionItems(collection), 7);
    SInt32 value = 0, size = sizeof value;
    GetCollectionItem(collection, kControlCollectionTagRefCon, 0, &size, &value);
    EXPECT_EQ(value, 77);
    char text[8] = {};
    size = sizeof text;
    GetCollectionItem(collection, kControlCollectionTagTitle, 0, &size, text);
    EXPECT_EQ(std::string(text, static_cast<size_t>(size)), "Next");
    DisposeCollection(collection);
}

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs a copy of the installer program in a bundle of its own under root (Installer.app
// unless another name is given): its executable and compiled resources, and the menu bar's
// nib only when asked. No arguments: a start that ends at once once the toolbox is set up.
ProgramRun RunInstallerCopy(const std::string& root, bool withNib, std::vector<std::string> arguments = {},
                            const std::string& bundle = "Installer.app")
{
    const std::string built = QM_INSTALLER_PROGRAM;
    const std::string builtResources = built.substr(0, built.rfind("/MacOS/")) + "/Resources";
    const std::string contents = root + "/" + bundle + "/Contents";
    qm_test::MakeFolders(contents + "/MacOS");
    qm_test::MakeFolders(contents + "/Resources");
    qm_test::MakeFolders(root + "/prefs");
    qm_test::MakeFolders(root + "/temp");
    const std::string program = contents + "/MacOS/Installer";
    qm_test::WriteFileBytes(program, qm_test::ReadFileBytes(built));
    chmod(program.c_str(), 0755);
    qm_test::WriteFileBytes(contents + "/Resources/Installer.rsrc",
                            qm_test::ReadFileBytes(builtResources + "/Installer.rsrc"));
    if (withNib)
        qm_test::WriteFileBytes(contents + "/Resources/MacOSXMainMenu.nib",
                                qm_test::ReadFileBytes(builtResources + "/MacOSXMainMenu.nib"));
    qm_test::ScopedEnv prefs("QM_PREFS_DIR", (root + "/prefs").c_str());
    qm_test::ScopedEnv temp("QM_TEMP_DIR", (root + "/temp").c_str());
    const std::string outPath = root + "/stdout.txt";
    const std::string errPath = root + "/stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    ProgramRun run;
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int st = 0;
        waitpid(pid, &st, 0);
        run.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = qm_test::ReadFileBytes(outPath);
    run.err = qm_test::ReadFileBytes(errPath);
    return run;
}

TEST(InstallerProgram, AMissingMenuBarEndsOnTheFatalAlertAsAFailure)
{
    qm_test::TempFolder root;
    ASSERT_TRUE(root.Make("qm_installer_program_", qm_test::TestTempBase()));
    ProgramRun whole = RunInstallerCopy(root.Path() + "/whole", true);
    EXPECT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(whole.err.find("menu bar"), std::string::npos) << whole.err;

    ProgramRun bare = RunInstallerCopy(root.Path() + "/bare", false);
    EXPECT_EQ(bare.status, 1);
    EXPECT_EQ(bare.err, "The installer's menu bar could not be loaded.\n");
}

// The program as built takes no option of its own: one argument, whatever it is, leads to the
// warning and the rights request. The copy lies in a bundle of another name, so that the
// privileged instance the request would start is not there: the request's status tells that
// it was made (the stand-in grants rights only to a process already running as root).
TEST(InstallerProgram, OneArgumentOfAnyKindAsksForTheRights)
{
    qm_test::TempFolder root;
    ASSERT_TRUE(root.Make("qm_installer_program_", qm_test::TestTempBase()));
    const OSStatus status = geteuid() == 0 ? errAuthorizationToolExecuteFailure : errAuthorizationDenied;
    const std::string said = "Status: " + std::to_string(status) + "\n";
    // No user answers the warning in these processes: the stand-in gives its modal loop up and
    // the warning is still open when the process ends, holding what an open dialog holds. The
    // sanitizer build's leak check at the end would list that; it is left out here.
    const char* sanitizer = getenv("ASAN_OPTIONS");
    qm_test::ScopedEnv noLeakCheck("ASAN_OPTIONS",
                                   (std::string(sanitizer != nullptr ? sanitizer : "") + ":detect_leaks=0").c_str());
    int i = 0;
    for (const char* argument : {"--help", "-h", "-start"}) {
        ProgramRun run = RunInstallerCopy(root.Path() + "/" + std::to_string(i++), true, {argument}, "Setup.app");
        EXPECT_EQ(run.status, 0) << argument;
        EXPECT_EQ(run.out, said) << argument;
        EXPECT_EQ(run.err, "") << argument;
    }
}

// The alert itself, as the toolkit shows it to the user, in a process of its own: the fatal
// alert ends the process.
TEST_F(StartupTest, TheFatalAlertIsAStopAlertWithItsTextFromTheProgramsList)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    qm_testing::SetNibFolder(mRoot.Path() + "/no nib here");
    EXPECT_EXIT(
        {
            qm_testing::SetAlertAnswerSource([](const qm_testing::ShownAlert& alert, short*) {
                std::fprintf(stderr, "[alert kind %d: %s]", alert.kind, alert.error.c_str());
                return false;
            });
            Main({"-root1", "-root2"});
        },
        testing::ExitedWithCode(1), "\\[alert kind 0: The installer's menu bar could not be loaded.\\]");
}

class CommandTest : public InstallerTest {
protected:
    OSStatus Command(UInt32 id)
    {
        EventRef event = nullptr;
        EXPECT_EQ(CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, 0, 0, &event), noErr);
        HICommand command{};
        command.commandID = id;
        SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof command, &command);
        OSStatus result = AppCommandHandler(nullptr, event, nullptr);
        ReleaseEvent(event);
        return result;
    }
};

TEST_F(CommandTest, CloseBeepsQuitAsksAboutOpensTheBox)
{
    qm_testing::ResetBeepCount();
    EXPECT_EQ(Command(kHICommandClose), -9874);
    EXPECT_EQ(qm_testing::BeepCount(), 1);
    EXPECT_EQ(gQuit, 0);

    mApp->answers = {6};
    EXPECT_EQ(Command(kHICommandQuit), 0);
    EXPECT_EQ(gQuit, 0);  // refused: the selection pages ask first
    mApp->answers = {5};
    EXPECT_EQ(Command(kHICommandQuit), 0);
    EXPECT_EQ(gQuit, 1);
    EXPECT_EQ(mApp->messages.size(), 2u);

    EXPECT_EQ(Command(0x61626F75), 0);  // 'abou'
    EXPECT_EQ(Command(0x6F746872), -9874);  // any other command is left to the next handler
}

TEST_F(CommandTest, OpenDocumentsHandsTheFirstFileOverUnlessAParameterWasMissed)
{
    InitToolbox();
    std::string a = mRoot.Path() + "/a.inm", b = mRoot.Path() + "/b.inm";
    File("a.inm");
    File("b.inm");
    auto dispatch = [] {
        EventRecord event{};
        EXPECT_TRUE(WaitNextEvent(everyEvent, &event, 0, nullptr));
        EXPECT_EQ(event.what, kHighLevelEvent);
        return AEProcessAppleEvent(&event);
    };
    qm_testing::PostAppleEvent(kCoreEventClass, kAEOpenDocuments, {a, b});
    EXPECT_EQ(dispatch(), 0);
    EXPECT_EQ(mApp->openedDocuments, std::vector<std::string>{Colon("a.inm")});

    qm_testing::PostAppleEvent(kCoreEventClass, kAEOpenDocuments, {a}, true);
    EXPECT_EQ(dispatch(), errAEParamMissed);
    EXPECT_EQ(mApp->openedDocuments.size(), 1u);
    // No files: nothing to open. The quit event sets the flag without asking.
    qm_testing::PostAppleEvent(kCoreEventClass, kAEOpenDocuments);
    EXPECT_NE(dispatch(), 0) << "no direct object";
    qm_testing::PostAppleEvent(kCoreEventClass, kAEQuitApplication);
    EXPECT_EQ(dispatch(), 0);
    EXPECT_EQ(gQuit, 1);
    EXPECT_TRUE(mApp->messages.empty());
    EXPECT_EQ(qm_testing::LiveAEDescCount(), 0);
}

TEST_F(CommandTest, KeysGoToTheFrontFrameworkWindowUnlessTheCommandKeyIsHeld)
{
    struct KeyWindow : BaseWindow {
        KeyWindow() : BaseWindow(kDocumentWindowClass, 0, Rect{60, 60, 200, 300}) {}
        void HandleKeyDown(EventRecord& event) override { keys.push_back(static_cast<char>(event.message)); }
        std::string keys;
    };
    KeyWindow window;
    ShowWindow(window.GetWindowRef());
    SetWindowKind(window.GetWindowRef(), 2000);
    BaseWindow* found = nullptr;
    ASSERT_TRUE(GetObjectFromWindow(window.GetWindowRef(), &found));
    EXPECT_EQ(found, &window);
    EventRecord key{keyDown, 'a', 0, {0, 0}, 0};
    HandleEvent(&key);
    key.modifiers = cmdKey;
    key.message = 'b';
    HandleEvent(&key);
    key = EventRecord{autoKey, 'c', 0, {0, 0}, 0};
    HandleEvent(&key);
    EXPECT_EQ(window.keys, "ac");
    // A window of another kind is no framework window.
    SetWindowKind(window.GetWindowRef(), 8);
    EXPECT_FALSE(GetObjectFromWindow(window.GetWindowRef(), &found));
    EXPECT_EQ(found, nullptr);
}

}  // namespace
}  // namespace inst_test
