// test_application_object.cpp — the application object: its start through
// CreateApplicationObject (no host, the default host, a layout host), folders per host kind,
// the bundle's resource map, later hosts, aborted starts, the host list, take-down, copies,
// and the built core bundle's exported entry.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <Carbon/Carbon.h>
#include <CoreFoundation/CFBundle.h>
#include "testing.h"

#include "foundation/UB_LLArray.h"
#include "platform/UIOS_ApplicationDefault.h"
#include "foundation/ZIM_FrameworkFolders.h"
#include "foundation/ZIM_ObjectFactory.h"
#include "ZIM_ObjectIds.h"
#include "foundation/ZIM_globale.h"
#include "application_test_support.h"
#include "cf_test_support.h"
#include "platform/testing_application.h"

using namespace app_test;

namespace {

// A loadPlugins hook that both logs an error and returns its code, so the start it runs in is
// expected to end. ErrorDuringStartEndsTheStartWarningDoesNot installs it.
short AddStartError(COS_ZIMMain*)
{
    ZIM_AddErrorf("zim3/Zim/Test", 10, 0, 29027, "plug-in %s failed", "X.XDLL");
    return 29027;
}

// The counterpart of AddStartError: it logs only a warning and returns 0, so the start must go on
// and the warning stays countable in the object.
short AddStartWarning(COS_ZIMMain*)
{
    ZIM_AddWarningf("zim3/Zim/Test", 11, 0, 0, "just a warning");
    return 0;
}

// A readVersionName hook that fails: it logs error 29003, leaves its string argument untouched and
// returns a nonzero code. FailedLaterStartLeavesTheObjectToTheEarlierHosts installs it after a
// first good start.
short AddVersionError(CString&)
{
    ZIM_AddErrorf("zim3/Zim/Test", 12, 0, 29003, "no version");
    return -192;
}

}  // namespace

class ApplicationObject : public AppTest {};

TEST_F(ApplicationObject, StartsWithoutHostAsStandAloneApplication)
{
    COS_ZIMMain* app = Start(nullptr);
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(TestProduct::sMade, 1);
    ASSERT_EQ(app->CountHosts(), 1);
    // No host was passed in, yet the list holds one: the start supplies a stand-alone host itself,
    // and the framework's global application object must be that same host.
    IOS_Application* host = app->AppGetIOS_Application(0, nullptr);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->AppGetType(), kZIMHostStandAlone);
    EXPECT_EQ(ZIM_GetApplicationObject(), host);
    EXPECT_EQ(COS_ZIMMain::GetApplicationType(), kZIMHostStandAlone);

    EXPECT_STREQ(app->GetPreferencesFolder().Get(), Colon(PrefsFolder("APP")).c_str());
    EXPECT_STREQ(app->GetTemporaryFolder().Get(), Colon(TempFolder("APP")).c_str());
    EXPECT_STREQ(app->GetApplicationFolder().Get(), Colon(mRoot + "/host").c_str());
    EXPECT_TRUE(Exists(PrefsFolder("APP")));
    EXPECT_TRUE(Exists(TempFolder("APP")));
    // The framework paths resolve through the application object's folders.
    CString through;
    ZIM_GetPreferencesFolderPath(through);
    EXPECT_STREQ(through.Get(), app->GetPreferencesFolder().Get());
    ZIM_GetTemporaryFolderPath(through);
    EXPECT_STREQ(through.Get(), app->GetTemporaryFolder().Get());
    ZIM_GetApplicationFolderPath(through);
    EXPECT_STREQ(through.Get(), app->GetApplicationFolder().Get());

    // No bundle resource file yet: not an error.
    EXPECT_EQ(gResNum, -1);
    EXPECT_EQ(app->CountErrors(kZIMErrorKind_Error), 0);
    EXPECT_EQ(gHooks.loadPlugins, 1);
    EXPECT_EQ(gHooks.startDebugLog, 1);
    EXPECT_EQ(app->GetLogging().GetMode(), 0);  // the product does not ask for its own log

    // A stand-alone host's take-down keeps the object; Release ends it.
    EXPECT_EQ(app->AppTakedown(nullptr), 0);
    // The global pointer and the end counter together show that the take-down did not destroy the
    // object, so calling Release through app is still valid.
    EXPECT_EQ(gOS_ZIMMainPtr, app);
    EXPECT_EQ(TestProduct::sEnded, 0);
    // From here on app is dangling; the remaining checks therefore use only globals and the static
    // counters of TestProduct.
    app->Release();
    EXPECT_EQ(gOS_ZIMMainPtr, nullptr);
    EXPECT_EQ(TestProduct::sEnded, 1);
    EXPECT_EQ(TestProduct::sDeactivateCalls, 1);
    EXPECT_EQ(TestProduct::sDeactivateParam, nullptr);
    EXPECT_EQ(gHooks.closeAllDialogs, 1);
    EXPECT_EQ(ZIM_GetApplicationObject(), nullptr);
    // With the object gone the factory must not answer either: even a plain string object, which
    // needs no host, comes back as null.
    EXPECT_EQ(ZIM_CreateObject(kZIMObjString, nullptr), nullptr);
}

TEST_F(ApplicationObject, StartsWithTheDefaultHostItIsGiven)
{
    CIOS_ApplicationDefault host;
    COS_ZIMMain* app = Start(&host);
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->AppGetIOS_Application(0, nullptr), &host);
    EXPECT_EQ(COS_ZIMMain::GetApplicationType(), kZIMHostStandAlone);
    EXPECT_STREQ(app->GetPreferencesFolder().Get(), Colon(PrefsFolder("APP")).c_str());
    // The host is a local variable, so the application object may drop its pointer to it but must
    // not delete it; the call on the next line still uses it.
    app->Release();  // the host stays the caller's
    EXPECT_EQ(host.AppGetType(), kZIMHostStandAlone);
}

TEST_F(ApplicationObject, LogConfigurationIsReadWhenTheProductAsks)
{
    // Must be set before Start, because the product is asked during the start whether it wants its
    // log configuration read.
    TestProduct::sUseLog = 1;
    COS_ZIMMain* app = Start(nullptr);
    ASSERT_NE(app, nullptr);
    // No configuration file: the read was asked for and the log stays off.
    EXPECT_EQ(static_cast<unsigned long>(app->GetLogging().GetMode()), 0x80000000ul);
    EXPECT_EQ(app->GetLogging().LogActive(), 0);
}

// One row of the folder table: what the host reports about itself, and the folder name and
// application folder that must follow from it.
struct FolderCase {
    long type;
    long hostCode;
    const char* kind;       // the host kind's folder below HARROWBY ("" for none)
    bool bundleProgram;     // the application folder is the one holding the host's bundle
};
// The host code refines the folder name only within its own kind. InDesign with code 0 falls back
// to "InDesign", and QuarkXPress reporting the InDesign CS4 code falls back to plain
// "QuarkXPress". Types 4 and 0 get no folder of their own and use HARROWBY directly.
const FolderCase kFolderCases[] = {
    {kZIMHostStandAlone, 0, "APP", true},
    {kZIMHostInDesign, kZIMHostCodeInDesignCS4, "InDesignCS4", true},
    {kZIMHostInDesign, kZIMHostCodeInDesignCS3, "InDesignCS3", true},
    {kZIMHostInDesign, 0, "InDesign", true},
    {kZIMHostQuarkXPress, kZIMHostCodeQuarkXPress7, "QuarkXPress7", false},
    {kZIMHostQuarkXPress, kZIMHostCodeQuarkXPress8, "QuarkXPress80", false},
    {kZIMHostQuarkXPress, kZIMHostCodeInDesignCS4, "QuarkXPress", false},
    {4, 0, "", false},
    {0, 0, "", false},  // a host that cannot name its kind still starts
};

TEST_F(ApplicationObject, FoldersFollowTheHostKind)
{
    for (const FolderCase& c : kFolderCases) {
        // The host kind is kept once it is known, so without this every row after the first would
        // still be treated as stand-alone.
        qm_testing::ForgetApplicationType();
        TestHost host("layout", c.type, c.hostCode);
        COS_ZIMMain* app = Start(&host);
        ASSERT_NE(app, nullptr) << c.kind;
        // The slash is added only when there is a name: "InDesignCS4" gives HARROWBY/InDesignCS4,
        // while "" gives HARROWBY without a trailing slash, which would change the colon path
        // compared below.
        std::string kind = c.kind[0] != 0 ? std::string("/") + c.kind : std::string();
        EXPECT_STREQ(app->GetPreferencesFolder().Get(), Colon(mPrefs + "/HARROWBY" + kind).c_str()) << c.type;
        EXPECT_STREQ(app->GetTemporaryFolder().Get(), Colon(mTemp + "/HARROWBY" + kind).c_str()) << c.type;
        EXPECT_TRUE(Exists(mPrefs + "/HARROWBY" + kind)) << c.kind;
        EXPECT_TRUE(Exists(mTemp + "/HARROWBY" + kind)) << c.kind;
        // With bundleProgram the expected folder is the one that contains Host.app; otherwise it
        // is the folder of the executable inside the bundle.
        std::string appFolder = c.bundleProgram ? mRoot + "/host" : mRoot + "/host/Host.app/Contents/MacOS";
        EXPECT_STREQ(app->GetApplicationFolder().Get(), Colon(appFolder).c_str()) << c.type;
        // Ends the object while its host is still in scope. If it stayed, the next row's start
        // would join it as a later host instead of choosing folders anew.
        delete app;
    }
}

TEST_F(ApplicationObject, ResourceMapOpensAtStartAndClosesAtTakedown)
{
    std::string bundleFolder = mRoot + "/Core.xdll";
    MakeFolders(bundleFolder + "/Contents/Resources");
    // The resource file has to exist before the start, since the start opens it; without one
    // gResNum stays -1, as the stand-alone test shows.
    ASSERT_EQ(QMCreateResFileAtPath((bundleFolder + "/Contents/Resources/Core.rsrc").c_str()), noErr);
    CFBundleRef bundle = MakeBundleRef(bundleFolder);
    ASSERT_NE(bundle, nullptr);

    TestHost host("indesign", kZIMHostInDesign, kZIMHostCodeInDesignCS4);
    COS_ZIMMain* app = Start(&host, bundle);
    ASSERT_NE(app, nullptr);
    EXPECT_GT(gResNum, 0);
    EXPECT_EQ(app->GetResNum(), gResNum);
    EXPECT_EQ(app->GetBundle(), bundle);
    // Exactly one open file also shows that the start did not open the map twice; the count must
    // stay 1 after the ignored take-down and fall to 0 after the real one.
    EXPECT_EQ(qm_testing::OpenResFileCount(), 1);

    // A take-down with a host parameter is not the real one.
    EXPECT_EQ(app->AppTakedown(T("not now")), 0);
    EXPECT_EQ(gOS_ZIMMainPtr, app);
    EXPECT_EQ(qm_testing::OpenResFileCount(), 1);

    // Inside a layout host the take-down also ends the object.
    EXPECT_EQ(app->AppTakedown(nullptr), 0);
    EXPECT_EQ(qm_testing::OpenResFileCount(), 0);
    EXPECT_EQ(gResNum, -1);
    EXPECT_EQ(gOS_ZIMMainPtr, nullptr);
    EXPECT_EQ(TestProduct::sEnded, 1);
    EXPECT_EQ(TestProduct::sDeactivateCalls, 1);
    EXPECT_EQ(gHooks.closeAllDialogs, 1);
    // This releases the test's own reference, and only after the take-down has ended the object
    // that was using the bundle.
    CFRelease(bundle);
}

TEST_F(ApplicationObject, LaterHostJoinsTheRunningObject)
{
    TestHost first("first", kZIMHostInDesign, kZIMHostCodeInDesignCS4);
    COS_ZIMMain* app = Start(&first);
    ASSERT_NE(app, nullptr);
    ASSERT_NE(app->GetProductPreferences(), nullptr);
    // Sets up two different values for key 100: 5 goes to the file through WriteXTPref, then 6 is
    // set only in memory. Reading 5 after the second start proves that the file was read again; 6
    // would mean that the old array was kept.
    app->GetProductPreferences()->AddInt32(100, 5);
    ASSERT_EQ(app->WriteXTPref(), 0);
    app->GetProductPreferences()->SetWithInt32(100, 6);  // a change not written yet
    app->AddErrorf(kZIMErrorKind_Warning, "zim3/Zim/Test", 1, 0, 0, "from the first start");
    COS_FSSpec* folder = app->GetApplicationFolderSpec();  // reference folder of specifications made meanwhile
    ASSERT_NE(folder, nullptr);

    TestHost second("second", kZIMHostQuarkXPress, kZIMHostCodeQuarkXPress8);
    // The creation function is called directly here. It must hand the second host the object that
    // is already running, not a new one, which sMade staying at 1 confirms below.
    EXPECT_EQ(COS_ZIMMain::CreateApplicationObject(&second, nullptr), app);
    ASSERT_EQ(app->CountHosts(), 2);
    EXPECT_EQ(app->AppGetIOS_Application(0, nullptr), &first);
    EXPECT_EQ(app->AppGetIOS_Application(1, nullptr), &second);
    // The first host stays the leading one: the global application object and the host kind still
    // come from it, although the second host is a QuarkXPress.
    EXPECT_EQ(ZIM_GetApplicationObject(), &first);
    EXPECT_EQ(COS_ZIMMain::GetApplicationType(), kZIMHostInDesign);
    EXPECT_EQ(TestProduct::sMade, 1);
    // The second start counts only its own errors ...
    EXPECT_EQ(app->CountErrors(kZIMErrorKind_Warning), 0);
    // ... reads the preferences afresh from the file (the change not written is gone), and
    // does not load the plug-ins a second time.
    EXPECT_EQ(TestProduct::sReadPrefsCalls, 2);
    ASSERT_NE(app->GetProductPreferences(), nullptr);
    EXPECT_EQ(app->GetProductPreferences()->GetValue<long>(100, 0), 5);
    EXPECT_EQ(gHooks.loadPlugins, 1);
    EXPECT_EQ(app->GetApplicationFolderSpec(), folder);
    delete app;  // while its hosts are still there: writing the preferences asks them
}

// Pairs a loadPlugins hook with the expected outcome: whether the application object survives the
// start.
struct StartProblem {
    short (*hook)(COS_ZIMMain*);
    bool starts;
};

TEST_F(ApplicationObject, ErrorDuringStartEndsTheStartWarningDoesNot)
{
    const StartProblem cases[] = {{AddStartError, false}, {AddStartWarning, true}};
    for (const StartProblem& c : cases) {
        // Both cases run inside one test, so the fixture does not reset anything between them. The
        // recorded calls, the end counter and the kept host kind are cleared by hand, or the
        // second round would count the first one's results.
        gHooks = HookRecord();
        TestProduct::sEnded = 0;
        qm_testing::ForgetApplicationType();
        ZIM_AppHooks hooks = RecordingHooks();
        // Only the plug-in hook is exchanged; the other hooks still record, which is how the
        // dialog and the debug log start are observed.
        hooks.loadPlugins = c.hook;
        ZIM_SetAppHooks(&hooks);

        std::string bundleFolder = mRoot + "/Core.xdll";
        MakeFolders(bundleFolder + "/Contents/Resources");
        // The result is not checked because the file already exists in the second round.
        QMCreateResFileAtPath((bundleFolder + "/Contents/Resources/Core.rsrc").c_str());
        CFBundleRef bundle = MakeBundleRef(bundleFolder);

        IOS_ApplicationHandler* handler = COS_ZIMMain::CreateApplicationObject(nullptr, bundle);
        if (c.starts) {
            EXPECT_NE(handler, nullptr);
            EXPECT_TRUE(gHooks.dialogs.empty());
            EXPECT_EQ(gOS_ZIMMainPtr->CountErrors(kZIMErrorKind_Warning), 1);
            EXPECT_EQ(gHooks.startDebugLog, 1);
            // A successful start leaves the object alive, so it is deleted here, before the bundle
            // reference is released.
            delete gOS_ZIMMainPtr;
        } else {
            EXPECT_EQ(handler, nullptr);
            EXPECT_EQ(gOS_ZIMMainPtr, nullptr);
            // Nothing in the test deletes the object in this branch: the failed start has to do
            // it, close the resource file and reset the globals itself.
            EXPECT_EQ(TestProduct::sEnded, 1);
            ASSERT_EQ(gHooks.dialogs.size(), 1u);
            EXPECT_EQ(gHooks.dialogs[0].dialogId, 30000);
            EXPECT_EQ(gHooks.dialogs[0].flags, 66);
            EXPECT_TRUE(gHooks.dialogs[0].params.empty());
            EXPECT_EQ(gHooks.startDebugLog, 0);  // a failed plug-in load skips the debug log
            // Nothing of the ended object stays reachable.
            EXPECT_EQ(ZIM_CreateObject(kZIMObjString, nullptr), nullptr);
            EXPECT_EQ(qm_testing::OpenResFileCount(), 0);
            EXPECT_EQ(gResNum, -1);
        }
        CFRelease(bundle);
    }
}

TEST_F(ApplicationObject, FailedLaterStartLeavesTheObjectToTheEarlierHosts)
{
    TestHost first("first", kZIMHostInDesign, kZIMHostCodeInDesignCS4);
    COS_ZIMMain* app = Start(&first);
    ASSERT_NE(app, nullptr);
    // The failing hook is installed only after the first start has succeeded, so that the error
    // belongs to the second start alone.
    ZIM_AppHooks hooks = RecordingHooks();
    hooks.readVersionName = AddVersionError;
    ZIM_SetAppHooks(&hooks);

    TestHost second("second", kZIMHostInDesign);
    // The second host gets null, but that must not end the object the first host is using. The
    // second host's entry is taken off the list again, leaving one.
    EXPECT_EQ(COS_ZIMMain::CreateApplicationObject(&second, nullptr), nullptr);
    EXPECT_EQ(gOS_ZIMMainPtr, app);
    EXPECT_EQ(TestProduct::sEnded, 0);
    ASSERT_EQ(app->CountHosts(), 1);
    EXPECT_EQ(app->AppGetIOS_Application(0, nullptr), &first);
    ASSERT_EQ(gHooks.dialogs.size(), 1u);
    EXPECT_EQ(gHooks.dialogs[0].dialogId, 30000);
}

// Without a function that makes the product object the start has nothing to build: it must answer
// null and leave the global pointer null.
TEST_F(ApplicationObject, NoProductObjectNoStart)
{
    gMakeProduct = nullptr;
    EXPECT_EQ(COS_ZIMMain::CreateApplicationObject(nullptr, nullptr), nullptr);
    EXPECT_EQ(gOS_ZIMMainPtr, nullptr);
}

TEST_F(ApplicationObject, HostTypeIsKeptOnceItIsKnown)
{
    EXPECT_EQ(COS_ZIMMain::GetApplicationType(), 0);  // no application object
    TestHost host("late", 0);
    // Made directly, without a start. The static GetApplicationType can still reach the host added
    // below, because constructing the object already makes it the global one.
    TestProduct* app = new TestProduct();
    EXPECT_EQ(COS_ZIMMain::GetApplicationType(), 0);  // no host
    app->AddToAppList(&host);
    EXPECT_EQ(COS_ZIMMain::GetApplicationType(), 0);
    EXPECT_EQ(COS_ZIMMain::GetApplicationType(), 0);
    EXPECT_EQ(host.mTypeCalls, 2);  // 0 is asked again every time
    host.mType = kZIMHostInDesign;
    // Third question to the host and the first nonzero answer, which is kept. The change to
    // QuarkXPress below is therefore never seen, and the call count stays at 3.
    EXPECT_EQ(COS_ZIMMain::GetApplicationType(), kZIMHostInDesign);
    host.mType = kZIMHostQuarkXPress;
    EXPECT_EQ(COS_ZIMMain::GetApplicationType(), kZIMHostInDesign);
    EXPECT_EQ(host.mTypeCalls, 3);
    delete app;
}

TEST_F(ApplicationObject, HostListKeepsRegistrationOrder)
{
    TestProduct* app = new TestProduct();
    TestHost a("a", 3), b("b", 3), c("c", 3), unknown("u", 3);
    app->AddToAppList(&a);
    app->AddToAppList(&b);
    app->AddToAppList(&c);
    app->AddToAppList(&a);  // no duplicate check
    EXPECT_EQ(app->CountHosts(), 4);
    // The list is a, b, c, a at this point. Removing the first a leaves b, c, a; removing a host
    // that is not in the list changes nothing.
    app->DeleteFromAppList(&a);  // the first entry only
    app->DeleteFromAppList(&unknown);
    ASSERT_EQ(app->CountHosts(), 3);
    EXPECT_EQ(app->AppGetIOS_Application(0, nullptr), &b);
    EXPECT_EQ(app->AppGetIOS_Application(1, nullptr), &c);
    EXPECT_EQ(app->AppGetIOS_Application(2, nullptr), &a);
    // An index one past the end and a negative index both answer null instead of reading outside
    // the list.
    EXPECT_EQ(app->AppGetIOS_Application(3, nullptr), nullptr);
    EXPECT_EQ(app->AppGetIOS_Application(-1, nullptr), nullptr);
    // The global application object is the first entry of the list, so it moved on to b when the
    // first a was removed.
    EXPECT_EQ(ZIM_GetApplicationObject(), &b);
    delete app;
}

TEST_F(ApplicationObject, ClosingAsksTheProductThenTheFirstHost)
{
    struct CloseCase {
        short query;
        bool withHost;
        short want;
        long hostQuits;
    };
    // A nonzero answer from the product, 5, is returned as it is and the host is not told to quit.
    // With 0 the first host is told once; with 0 and no host the result is
    // kZIMErr_NoHostApplication.
    const CloseCase cases[] = {{5, true, 5, 0}, {0, true, 0, 1}, {0, false, kZIMErr_NoHostApplication, 0}};
    for (const CloseCase& c : cases) {
        TestProduct::sCloseQuery = c.query;
        TestHost host("h", kZIMHostInDesign);
        TestProduct* app = new TestProduct();
        if (c.withHost)
            app->AddToAppList(&host);
        EXPECT_EQ(app->AppClose(), c.want) << c.query;
        EXPECT_EQ(host.mQuitCalls, c.hostQuits) << c.query;
        delete app;
    }
}

TEST_F(ApplicationObject, QuitSetsTheQuitFlag)
{
    TestProduct* app = new TestProduct();
    EXPECT_EQ(gQuit, 0);
    EXPECT_EQ(app->AppQuit(nullptr), 1);
    EXPECT_EQ(gQuit, 1);
    delete app;
}

TEST_F(ApplicationObject, PaletteAndAboutDialogsGoToTheDialogManager)
{
    // Static so that the lambda can write to them without capturing; a lambda without captures
    // converts to the plain function pointer that a hook needs.
    static long sAboutNumber = -1;
    static long sAboutTextLength = -1;
    static long sAboutParams = 0;
    ZIM_AppHooks hooks = RecordingHooks();
    hooks.openDialog = [](COS_ZIMMain* app, long flags, long dialogId, const long* params) -> IOS_Dlog* {
        if (dialogId == 30012) {
            // The about box reads what its two parameters point at while it is open.
            for (sAboutParams = 0; params[sAboutParams] != 0; ++sAboutParams) {}
            // The parameters are longs that carry addresses: the first points to a long, the
            // second to a CString. They are read inside the hook because the pointed-to values
            // need not outlive the call.
            sAboutNumber = *reinterpret_cast<long*>(params[0]);
            sAboutTextLength = reinterpret_cast<CString*>(params[1])->Len();
        }
        DialogCall call{flags, dialogId, {}};
        // The list ends at the first 0, which is not stored: the palette call passes 7 and then 0,
        // and the recorded vector is {7}.
        for (const long* p = params; *p != 0; ++p)
            call.params.push_back(*p);
        gHooks.dialogs.push_back(call);
        (void)app;
        return nullptr;
    };
    ZIM_SetAppHooks(&hooks);
    TestProduct* app = new TestProduct();

    EXPECT_EQ(app->AppAttachToPalette(7, 20003, 0x2, nullptr), nullptr);
    ASSERT_EQ(gHooks.dialogs.size(), 1u);
    // Attaching to a palette adds 0x1000 to the caller's flags: 0x2 becomes 0x1002. The palette
    // number 7 travels as the only parameter.
    EXPECT_EQ(gHooks.dialogs[0].flags, 0x1002);
    EXPECT_EQ(gHooks.dialogs[0].dialogId, 20003);
    EXPECT_EQ(gHooks.dialogs[0].params, std::vector<long>{7});

    EXPECT_EQ(app->AppOpenAboutDlog(), 0);
    ASSERT_EQ(gHooks.dialogs.size(), 2u);
    EXPECT_EQ(gHooks.dialogs[1].flags, 66);
    EXPECT_EQ(gHooks.dialogs[1].dialogId, 30012);
    EXPECT_EQ(sAboutParams, 2);
    EXPECT_EQ(sAboutNumber, 0);
    EXPECT_EQ(sAboutTextLength, 0);
    delete app;
}

TEST_F(ApplicationObject, LanguageIsKeptInTheApplicationObject)
{
    TestProduct* app = new TestProduct();
    IOS_ApplicationHandler* handler = app;
    // 0x10003 is wider than the stored language; keeping the low 16 bits leaves 3.
    EXPECT_EQ(handler->AppSetlanguage(0x10003, nullptr), 0);
    EXPECT_EQ(app->GetLanguage(), 3);  // 16 bits
    delete app;
}

TEST_F(ApplicationObject, UnhandledHooksAnswerNotImplemented)
{
    TestProduct* app = new TestProduct();
    IOS_ApplicationHandler* h = app;
    EXPECT_EQ(h->AppIdle(nullptr), kZIMErr_NotImplemented);
    EXPECT_EQ(h->AppDomenuitem(3, nullptr), kZIMErr_NotImplemented);
    EXPECT_EQ(h->AppDocumentEvent(100, T("Root:a.indd"), nullptr), kZIMErr_NotImplemented);
    EXPECT_EQ(h->AppGetPalettenNameByNo(1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), kZIMErr_NotSupported);
    EXPECT_EQ(h->AppAddMenuItemShortCuts(nullptr), -1);
    EXPECT_EQ(h->AppNewDlog(nullptr, 0, 20000, nullptr), nullptr);
    EXPECT_EQ(h->AppGetDevID(), 77);
    // Starts at a nonzero value so that the 0 checked below can only come from
    // WriteModulePreferences setting it.
    long length = 5;
    EXPECT_EQ(h->WriteModulePreferences(length), nullptr);
    EXPECT_EQ(length, 0);
    delete app;
}

TEST_F(ApplicationObject, CopyOwnsItsOwnPreferencesAndErrorLog)
{
    COS_ZIMMain* app = Start(nullptr);
    ASSERT_NE(app, nullptr);
    app->GetProductPreferences()->AddInt32(100, 7);
    app->AddErrorf(kZIMErrorKind_Warning, "zim3/Zim/Test", 3, 0, 0, "copied");

    // The cast is valid because the started product is a TestProduct. The copy takes over the
    // global pointer but none of the hosts.
    TestProduct* copy = new TestProduct(*static_cast<TestProduct*>(app));
    EXPECT_EQ(gOS_ZIMMainPtr, copy);
    EXPECT_EQ(copy->CountHosts(), 0);
    ASSERT_NE(copy->GetPreferences(), nullptr);
    EXPECT_NE(copy->GetPreferences(), app->GetPreferences());
    ASSERT_NE(copy->GetProductPreferences(), nullptr);
    EXPECT_NE(copy->GetProductPreferences(), app->GetProductPreferences());
    // The product and framework preferences are arrays inside the container, under the keys -2 and
    // -1. The copy's pointers must lead into its own container; pointing into the original's, they
    // would dangle once that is deleted.
    EXPECT_EQ(copy->GetProductPreferences(), copy->GetPreferences()->GetAsArray(-2));
    EXPECT_EQ(copy->GetFrameworkPreferences(), copy->GetPreferences()->GetAsArray(-1));
    EXPECT_EQ(copy->GetProductPreferences()->GetValue<long>(100, 0), 7);
    EXPECT_EQ(copy->CountErrors(kZIMErrorKind_Warning), 1);
    EXPECT_STREQ(copy->GetPreferencesFolder().Get(), app->GetPreferencesFolder().Get());
    EXPECT_EQ(copy->AppGetDevID(), 77);

    // Each ends its own container: no container is freed twice.
    delete copy;
    // Deleting the copy clears the global pointer although the original still lives; the pointer
    // does not go back to it.
    EXPECT_EQ(gOS_ZIMMainPtr, nullptr);
    delete app;
}

TEST_F(ApplicationObject, CompanionBundleIsFoundBelowThePlugInsFolder)
{
    COS_ZIMMain* app = Start(nullptr);
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(COS_ZIMMain::GetZIMMachOStuffVersion(), 29);
    EXPECT_EQ(COS_ZIMMain::LoadMachOCarbonStuff(), 0);
    // Filled beforehand so that the empty string after the failed search proves that the method
    // clears its output.
    CString path(T("left over"));
    MakeFolders(mRoot + "/host/Plug-Ins/Other.xdll");
    EXPECT_EQ(app->FindMachOCarbonStuff(path), fnfErr);
    EXPECT_STREQ(path.Get(), "");
    // Placed one level deeper, in Tools, so that finding it shows that the search goes into
    // subfolders and matches the bundle's name rather than just the xdll ending.
    MakeFolders(mRoot + "/host/Plug-Ins/Tools/ZIM.Mach-O.Stuff.xdll/Contents");
    EXPECT_EQ(app->FindMachOCarbonStuff(path), 0);
    EXPECT_STREQ(path.Get(), Colon(mRoot + "/host/Plug-Ins/Tools/ZIM.Mach-O.Stuff.xdll").c_str());
}

#ifdef QM_CORE_BUNDLE
TEST_F(ApplicationObject, CoreBundleExportsOnlyItsEntryAndStarts)
{
    CFBundleRef bundle = MakeBundleRef(QM_CORE_BUNDLE);
    ASSERT_NE(bundle, nullptr);
    typedef IOS_ApplicationHandler* (*Entry)(IOS_Application*, CFBundleRef);
    Entry entry = reinterpret_cast<Entry>(CFBundleGetFunctionPointerForName(bundle, CFSTR("CreateApplicationObject")));
    ASSERT_NE(entry, nullptr);
    // These three names must stay hidden: a C function, a C++ function looked up by its mangled
    // name, and a global variable.
    EXPECT_EQ(CFBundleGetFunctionPointerForName(bundle, CFSTR("ZIM_CreateAppMain")), nullptr);
    EXPECT_EQ(CFBundleGetFunctionPointerForName(bundle, CFSTR("_Z16ZIM_CreateObjectlPv")), nullptr);
    EXPECT_EQ(CFBundleGetFunctionPointerForName(bundle, CFSTR("gOS_ZIMMainPtr")), nullptr);

    // The bundle keeps its own application object: this program's stays untouched.
    IOS_ApplicationHandler* handler = entry(nullptr, bundle);
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(gOS_ZIMMainPtr, nullptr);
    // 33 instead of the 77 of TestProduct shows that the object was made by the bundle's own
    // product code.
    EXPECT_EQ(handler->AppGetDevID(), 33);
    EXPECT_EQ(handler->AppTakedown(nullptr), 0);  // stand-alone: the object stays
    // Ends the bundle's object, after which its preferences file must exist. This has to come
    // before the unload, since the object's code lives in the bundle.
    handler->Release();
    EXPECT_TRUE(Exists(PrefsFolder("APP") + "/Quillmoor.prf"));
    CFBundleUnloadExecutable(bundle);
    CFRelease(bundle);
}
#endif
