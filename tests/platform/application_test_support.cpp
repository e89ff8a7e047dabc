// application_test_support.cpp — the shared fixture, the test product and the tests' own
// ZIM_CreateAppMain (the product supplies it in the delivered core).
#include "application_test_support.h"


#include <Carbon/Carbon.h>
#include "testing.h"
#include "cf_test_support.h"

#include "foundation/UZIM_DebugLog.h"
#include "foundation/ZIM_globale.h"
#include "platform/testing_application.h"
#include "QMExtensions.h"

namespace app_test {

// Backs the application tests with shared counters, a product maker and recorders for the hooks.
// SetUp builds folders under a temporary root, points the settings at them, installs the recorders
// and clears what earlier tests counted. Start then asks COS_ZIMMain for the application object,
// while ZIM_CreateAppMain passes the request for a product on to gMakeProduct. The recorders write
// into gHooks, and TearDown deletes the application object before it looks for leftovers and
// removes the folders.
long CountedObject::sLive = 0;
long CountedObject::sReleased = 0;
std::vector<std::string> TestHost::sAsked;

long TestProduct::sMade = 0;
long TestProduct::sEnded = 0;
long TestProduct::sReadPrefsCalls = 0;
long TestProduct::sDeactivateCalls = 0;
void* TestProduct::sDeactivateParam = nullptr;
short TestProduct::sUseLog = 0;
short TestProduct::sCloseQuery = 0;
short TestProduct::sChild = 0;

TestProduct::TestProduct()
{
    ++sMade;
    mAppName.Set(T("TestProduct"));
    mDevID = 77;
    // sChild is read once, at construction, so a test has to set it before the product is made.
    mChildInstance = sChild;
}

short MakeTestProduct()
{
    return new TestProduct() != nullptr ? 1 : 0;
}

ProductMaker gMakeProduct = MakeTestProduct;
HookRecord gHooks;

namespace {

IOS_Dlog* RecordDialog(COS_ZIMMain*, long flags, long dialogId, const long* params)
{
    DialogCall call{flags, dialogId, {}};
    // The list ends at its first zero, which is not stored: {5, 7, 0} records 5 and 7, and a null
    // pointer records an empty list.
    for (const long* p = params; p != nullptr && *p != 0; ++p)
        call.params.push_back(*p);
    gHooks.dialogs.push_back(call);
    return nullptr;
}

void RecordCloseAll(COS_ZIMMain*)
{
    ++gHooks.closeAllDialogs;
}

short RecordLoadPlugins(COS_ZIMMain*)
{
    ++gHooks.loadPlugins;
    return 0;
}

short RecordDebugLog(COS_ZIMMain*)
{
    ++gHooks.startDebugLog;
    return 0;
}

void RecordDump(COS_ZIMMain*)
{
    ++gHooks.dumps;
}

}  // namespace

ZIM_AppHooks RecordingHooks()
{
    // Members not assigned below stay null or zero.
    ZIM_AppHooks hooks = {};
    hooks.openDialog = RecordDialog;
    hooks.closeAllDialogs = RecordCloseAll;
    hooks.loadPlugins = RecordLoadPlugins;
    hooks.startDebugLog = RecordDebugLog;
    hooks.dumpPreferences = RecordDump;
    return hooks;
}

void AppTest::SetUp()
{
    ASSERT_TRUE(mFolder.Make("qm_appobj_", "/tmp"));
    mRoot = mFolder.Path();
    mPrefs = mRoot + "/prefs";
    mTemp = mRoot + "/temp";
    mApps = mRoot + "/apps";
    MakeFolders(mPrefs);
    MakeFolders(mTemp);
    MakeFolders(mApps);
    mSettings.emplace_back(new ScopedEnv("QM_PREFS_DIR", mPrefs.c_str()));
    mSettings.emplace_back(new ScopedEnv("QM_TEMP_DIR", mTemp.c_str()));
    mSettings.emplace_back(new ScopedEnv("QM_APPS_DIR", mApps.c_str()));
    MakeFolders(mRoot + "/host/Host.app/Contents/MacOS");
    qm_testing::SetProgramFolder((mRoot + "/host/Host.app/Contents/MacOS").c_str());

    qm_testing::ForgetApplicationType();
    qm_testing::ResetAlerts();
    qm_testing::ResetScrap();
    gHooks = HookRecord();
    ZIM_AppHooks hooks = RecordingHooks();
    ZIM_SetAppHooks(&hooks);
    gMakeProduct = MakeTestProduct;
    gQuit = 0;
    gResNum = -1;
    TestHost::sAsked.clear();
    // sLive is not reset here, because TearDown checks it and then sets it to zero.
    CountedObject::sReleased = 0;
    TestProduct::sMade = TestProduct::sEnded = 0;
    TestProduct::sReadPrefsCalls = TestProduct::sDeactivateCalls = 0;
    TestProduct::sDeactivateParam = nullptr;
    TestProduct::sUseLog = TestProduct::sCloseQuery = TestProduct::sChild = 0;
    ZIM_ClearError();
}

void AppTest::TearDown()
{
    if (gOS_ZIMMainPtr != nullptr) {
        COS_ZIMMain* app = gOS_ZIMMainPtr;
        delete app;
    }
    EXPECT_EQ(gOS_ZIMMainPtr, nullptr);
    // Counted after the delete, so that objects released while the application object ends do not
    // show up as leaks.
    EXPECT_EQ(CountedObject::sLive, 0) << "objects from the factory that nobody released";
    // Zeroed after the check, so a leak fails the test that caused it and not the ones that
    // follow.
    CountedObject::sLive = 0;
    ZIM_CloseDebugLogSink();
    ZIM_SetAppHooks(nullptr);
    qm_testing::CloseAllResFiles();
    qm_testing::ResetFiles();
    qm_testing::ForgetApplicationType();
    // The settings go back before the folder they point into is removed.
    mSettings.clear();
    mFolder.Remove();
}

std::string AppTest::Colon(const std::string& posix)
{
    return ColonPath(posix);
}

COS_ZIMMain* AppTest::Start(IOS_Application* host, CFBundleRef bundle)
{
    IOS_ApplicationHandler* handler = COS_ZIMMain::CreateApplicationObject(host, bundle);
    EXPECT_NE(handler, nullptr);
    // A failed expectation does not end the test, so the caller may still get null.
    EXPECT_EQ(static_cast<IOS_ApplicationHandler*>(gOS_ZIMMainPtr), handler);
    return gOS_ZIMMainPtr;
}

}  // namespace app_test

// The product's entry as the core calls it; the tests choose what it makes.
short ZIM_CreateAppMain()
{
    // A null gMakeProduct makes nothing and answers 0.
    return app_test::gMakeProduct != nullptr ? app_test::gMakeProduct() : 0;
}
