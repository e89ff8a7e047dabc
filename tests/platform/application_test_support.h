// application_test_support.h — what the application-object, factory, preferences and
// error-log tests share: a fixture with fresh special folders and clean process state, a test
// product derived from CAppMain (made by the tests' ZIM_CreateAppMain), a scriptable host, a
// scriptable plug-in handler, objects that count their Release, and recorders for the hooks.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "IOS_Application.h"
#include "IOS_ApplicationHandler.h"
#include "platform/UAppMain.h"
#include "platform/UOS_ZIMMain.h"
#include "platform/ZIM_AppHooks.h"
#include "qm_test_support.h"
#include "stub_application.h"

namespace app_test {

using namespace qm_test;  // the temporary folder, settings and whole-file helpers

// --- Objects handed out by test hosts and plug-ins -----------------------------------------
class CountedObject {
public:
    explicit CountedObject(std::string origin) : mOrigin(std::move(origin)) { ++sLive; }
    virtual ~CountedObject() { --sLive; }
    virtual void Release()
    {
        ++sReleased;
        delete this;
    }
    const std::string& Origin() const { return mOrigin; }

    static long sLive;
    static long sReleased;

private:
    std::string mOrigin;
};

// --- A scriptable host ------------------------------------------------------------------------
// Answers the identifiers in `answers` with a new CountedObject named after the host, and
// records every identifier it was asked for (into its own list and the shared `sAsked`).
class TestHost : public qm_test::StubApplication {
public:
    TestHost(std::string name, long type, long hostCode = kZIMHostCodeNone)
        : mName(std::move(name)), mType(type), mHostCode(hostCode)
    {
    }
    // A host that ends leaves the application object's host list, as a host does when it
    // goes: an object that outlives it (the fixture ends it last) must not call it.
    ~TestHost()
    {
        if (gOS_ZIMMainPtr != nullptr)
            gOS_ZIMMainPtr->DeleteFromAppList(this);
    }

    void* AppCreateObject(long id, void*) override
    {
        mAsked.push_back(id);
        sAsked.push_back(mName);
        if (mAnswers.count(id) == 0)
            return nullptr;
        return new CountedObject(mName);
    }
    short AppQuit(void*) override
    {
        ++mQuitCalls;
        return 1;
    }
    long AppGetType() override
    {
        ++mTypeCalls;
        return mType;
    }
    IOS_Application* AppGetIOS_ApplicationFromXTension(long id, void*) override
    {
        return id == mExtensionId ? mExtension : nullptr;
    }

    void Answer(long id) { mAnswers[id] = true; }

    std::string mName;
    long mType;
    long mHostCode;
    std::map<long, bool> mAnswers;
    std::vector<long> mAsked;
    long mQuitCalls = 0;
    long mTypeCalls = 0;
    long mExtensionId = -1;
    IOS_Application* mExtension = nullptr;

    static std::vector<std::string> sAsked;  // every host's and plug-in's asks, in order

protected:
    long HostCode() override { return mHostCode; }
};

// --- A scriptable framework plug-in's handler ------------------------------------------------
class TestPluginHandler : public IOS_ApplicationHandler {
public:
    explicit TestPluginHandler(std::string name) : mName(std::move(name)) {}
    virtual ~TestPluginHandler() = default;

    void* AppCreateObject(long id, void*) override
    {
        TestHost::sAsked.push_back(mName);
        return mAnswers.count(id) != 0 ? new CountedObject(mName) : nullptr;
    }
    short AppAeactivate(void*) override { return 0; }
    short AppDeactivate(void*) override { return 0; }
    short AppSecurity(void*) override { return 0; }
    short AppTakedown(void*) override { return 0; }
    short AppAddmenuitems(void*) override { return 0; }
    short AppUpdatemenuitems(void*) override { return 0; }
    short AppDomenuitem(long, void*) override { return 0; }
    short AppSetlanguage(long, void*) override { return 0; }
    short AppIdle(void*) override { return 0; }
    short AppDocommand(long, void*) override { return 0; }
    short AppInterAppEvent(char*, long, void*, long, COS_Handle*, void*) override { return 0; }
    short AppReadPrefs(void*) override { return 0; }
    void* AppCreateObjectCustom(long, void*) override { return nullptr; }
    COS_Dlog* AppNewDlog(COS_Dlog*, long, long, CB_Array<long>*) override { return nullptr; }
    short AppOpenAboutDlog() override { return 0; }
    short AppKeyboardAction(long, long, long, void*) override { return 0; }
    IOS_Dlog* AppAttachToPalette(long, long, long, void*) override { return nullptr; }
    short AppDocumentEvent(long, char*, void*) override { return 0; }
    void Release() override {}
    short AppOpenDocument(char*) override { return 0; }
    short AppOpenPalette() override { return 0; }
    void AppStartupFinished() override {}
    short AppAddMenuItemShortCuts(void*) override { return 0; }
    long AppDeveloperHelpMethode(long, long, long, long, long) override { return 0; }
    short AppGetPalettenNameByNo(short, short*, IOS_String*, long*, long*, short*, void*) override { return 0; }
    long AppGetDevID() override { return 0; }
    void* WriteModulePreferences(long& length) override
    {
        length = 0;
        return nullptr;
    }
    short AppOPI_SwapperCallback(OPI_Swapper_CallbackRec*) override { return 0; }

    std::string mName;
    std::map<long, bool> mAnswers;
};

// --- The test product -------------------------------------------------------------------------
class TestProduct : public CAppMain {
public:
    TestProduct();
    TestProduct(TestProduct& other) : CAppMain(other) { ++sMade; }
    ~TestProduct() override { ++sEnded; }

    short AppReadPrefs(void*) override
    {
        ++sReadPrefsCalls;
        return 0;
    }
    short AppDeactivate(void* param) override
    {
        ++sDeactivateCalls;
        sDeactivateParam = param;
        return 0;
    }
    short UseThisLogInstance() override { return sUseLog; }
    short AppCloseQuery() override { return sCloseQuery; }

    // The fields a product sets in its constructor.
    void SetChild(short child) { mChildInstance = child; }
    void SetName(const char* name) { mAppName.Set(T(name)); }

    static long sMade;
    static long sEnded;
    static long sReadPrefsCalls;
    static long sDeactivateCalls;
    static void* sDeactivateParam;
    static short sUseLog;
    static short sCloseQuery;
    static short sChild;  // the next products are child instances
};

// How the tests' ZIM_CreateAppMain makes the product; null: it makes none.
typedef short (*ProductMaker)();
extern ProductMaker gMakeProduct;
short MakeTestProduct();

// --- Hook recorders ---------------------------------------------------------------------------
struct DialogCall {
    long flags;
    long dialogId;
    std::vector<long> params;
};
struct HookRecord {
    std::vector<DialogCall> dialogs;
    long closeAllDialogs = 0;
    long loadPlugins = 0;
    long startDebugLog = 0;
    long dumps = 0;
};
extern HookRecord gHooks;
// Recorders for the hooks tests watch (installed by the fixture); a test changes members of
// a copy and installs that with ZIM_SetAppHooks.
ZIM_AppHooks RecordingHooks();

// --- The fixture ------------------------------------------------------------------------------
// Every test gets fresh preferences, temporary and applications folders (the special-folder
// settings point there), clean hooks and counters, and no application object. An object
// still alive at the end is deleted.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // POSIX path of the framework's folder below a special folder: <special>/HARROWBY/<kind>.
    std::string PrefsFolder(const std::string& kind) const { return mPrefs + "/HARROWBY/" + kind; }
    std::string TempFolder(const std::string& kind) const { return mTemp + "/HARROWBY/" + kind; }
    // The colon form of a POSIX path.
    static std::string Colon(const std::string& posix);
    // Starts the application object (CreateApplicationObject) and expects success.
    COS_ZIMMain* Start(IOS_Application* host = nullptr, CFBundleRef bundle = nullptr);

    qm_test::TempFolder mFolder;
    std::string mRoot;  // mFolder's path
    std::string mPrefs;
    std::string mTemp;
    std::string mApps;
    std::vector<std::unique_ptr<qm_test::ScopedEnv>> mSettings;  // the folder settings, put back after the test
};

}  // namespace app_test
