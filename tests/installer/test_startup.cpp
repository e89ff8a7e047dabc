// test_startup.cpp — the installer program's start: the arguments that make the privileged
// instance, the administrator-rights warning and the rights request that starts the program
// again (never with more rights than it has), the event loop until the quit flag, and the
// command handler's close, quit and about commands.
#include <Security/Authorization.h>
#include <sys/stat.h>

#include <cstdio>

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
    qm_test::FrameworkResourceScope* mResources = nullptr;
};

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
    AnswerWarningWith(3);
    EXPECT_EQ(Main({"-start"}), 0);
    EXPECT_EQ(qm_testing::RightsRequestCount(), 0);
    EXPECT_TRUE(qm_testing::LaunchedTools().empty());
    EXPECT_EQ(qm_testing::BeepCount(), 1);  // the warning beeps as it opens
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
    EXPECT_EQ(Main({"-root1", "-root2"}), 0);
    EXPECT_EQ(gOS_ZIMMainPtr, nullptr);
    EXPECT_EQ(qm_testing::TakeToolkitCensus().windows, 0);
}

TEST_F(StartupTest, ThePrivilegedInstanceRunsTheLoopUntilTheQuitFlag)
{
    // The splash, the first page, then a quit Apple event.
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
    qm_test::WriteFileBytes(mInst + "/Instdata/license_en.html", "page");
    qm_test::WriteFileBytes(mInst + "/Instdata/license_de.html", "page");
    qm_test::WriteFileBytes(mInst + "/Instdata/run_en.html", "page");
    qm_test::WriteFileBytes(mInst + "/Instdata/run_de.html", "page");
    char colon[4096];
    ASSERT_EQ(QMPosixToColonPath((mInst + "/Instdata/Installer.inm").c_str(), colon, sizeof colon), noErr);
    ASSERT_EQ(tree.WriteToFile(colon, 0), 0);
    bool sawFirstPage = false;
    qm_testing::QueueUserAction([] {
        // A click closes the splash at once.
        COS_Dlog* splash = ZIM_GetDlogMgr()->FindDlogByResID(kInstDlogStartup);
        ASSERT_NE(splash, nullptr);
        splash->WAPUserAction(1, 1);
    });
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

}  // namespace
}  // namespace inst_test
