// test_router_path.cpp — where the remote client finds the router's application: below the
// application's folder, whatever the process's current folder holds.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "database/UZIMdb_RemoteClient.h"
#include "foundation/UString.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "framework_test_support.h"
#include "qm_test_support.h"

namespace {

// Two folders stand in for the application's folder and the process's current one, and fake router
// bundles are planted in either to see which the lookup picks. The fixture points both
// process-wide settings at them before each test and puts them back afterwards. One test checks
// the returned path and error code, the other that a start attempt runs nothing.
const char kRouterBelow[] = "/b/729/rdbms/lib/ZIM.Oracle.Router.Instant.app";

// A router bundle under base whose program leaves a file "launched" in base when it runs.
void PutRouter(const std::string& base)
{
    std::string program = base + kRouterBelow + "/Contents/MacOS/ZIM.Oracle.Router.Instant";
    qm_test::MakeFolders(base + kRouterBelow + "/Contents/MacOS");
    qm_test::WriteFileBytes(program, "#!/bin/sh\ntouch '" + base + "/launched'\n");
    // Without the execute bit the script could not run at all, and a missing "launched" file would
    // prove nothing.
    chmod(program.c_str(), 0755);
    qm_test::WriteFileBytes(base + kRouterBelow + "/Contents/Info.plist",
                            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                            "<key>CFBundleExecutable</key><string>ZIM.Oracle.Router.Instant</string>"
                            "</dict></plist>\n");
}

// The lookup answers with a colon path, so expected POSIX paths are converted before they are
// compared.
std::string Colon(const std::string& posix)
{
    char colon[4096];
    EXPECT_EQ(QMPosixToColonPath(posix.c_str(), colon, sizeof colon), noErr) << posix;
    return colon;
}

class RouterPathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mApp.Make("qm_router_app"));
        ASSERT_TRUE(mCurrent.Make("qm_router_cwd"));
        ASSERT_NE(getcwd(mSavedCwd, sizeof mSavedCwd), nullptr);
        ASSERT_EQ(chdir(mCurrent.Path().c_str()), 0);
        mScope = std::make_unique<qm_test::ApplicationFolderScope>(mApp.Path());
    }
    void TearDown() override
    {
        mScope.reset();
        // The current folder belongs to the whole process, so later tests would inherit it if it
        // were not restored.
        EXPECT_EQ(chdir(mSavedCwd), 0);
    }

    qm_test::TempFolder mApp, mCurrent;
    char mSavedCwd[4096] = {0};
    std::unique_ptr<qm_test::ApplicationFolderScope> mScope;
};

TEST_F(RouterPathTest, TheRouterIsFoundBelowTheApplicationsFolderNotTheCurrentOne)
{
    PutRouter(mCurrent.Path());
    CString path;
    EXPECT_EQ(ZIMdb_RouterApplicationPath(path), kZIMErr_NotFound) << "the current folder's router does not count";
    // The path is filled in even when nothing is found there.
    EXPECT_STREQ(path.Get(), Colon(mApp.Path() + kRouterBelow).c_str());

    // The current folder's router is still present, so the lookup now has both to choose from.
    PutRouter(mApp.Path());
    EXPECT_EQ(ZIMdb_RouterApplicationPath(path), 0);
    EXPECT_STREQ(path.Get(), Colon(mApp.Path() + kRouterBelow).c_str());
}

TEST_F(RouterPathTest, AClientNeverLaunchesARouterFromTheCurrentFolder)
{
    PutRouter(mCurrent.Path());
    CZIMdb_RemoteClient client(0);
    EXPECT_EQ(client.StartDatabaseRouterRunning(), kZIMErr_NotFound);
    EXPECT_FALSE(qm_test::Exists(mCurrent.Path() + "/launched")) << "nothing was started";
}

}  // namespace
