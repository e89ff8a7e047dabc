// application_test_support.cpp — the shared fixture, the test product and the tests' own
// ZIM_CreateAppMain (the product supplies it in the delivered core).
#include "application_test_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include <Carbon/Carbon.h>
#include "testing.h"

#include "UZIM_DebugLog.h"
#include "ZIM_globale.h"
#include "testing_application.h"

namespace app_test {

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
    mChildInstance = sChild;
}

short MakeTestProduct()
{
    return new TestProduct() != nullptr ? 1 : 0;
}

ProductMaker gMakeProduct = MakeTestProduct;
HookRecord gHooks;

namespace {

const char* const kFolderSettings[] = {"QM_PREFS_DIR", "QM_TEMP_DIR", "QM_APPS_DIR"};

IOS_Dlog* RecordDialog(COS_ZIMMain*, long flags, long dialogId, const long* params)
{
    DialogCall call{flags, dialogId, {}};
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

void RemoveTree(const std::string& path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode)) {
        chmod(path.c_str(), 0700);
        if (DIR* dir = opendir(path.c_str())) {
            std::vector<std::string> names;
            while (dirent* d = readdir(dir))
                if (strcmp(d->d_name, ".") != 0 && strcmp(d->d_name, "..") != 0)
                    names.push_back(d->d_name);
            closedir(dir);
            for (const std::string& name : names)
                RemoveTree(path + "/" + name);
        }
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

}  // namespace

ZIM_AppHooks RecordingHooks()
{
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
    char pattern[] = "/tmp/qm_appobj_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    char resolved[PATH_MAX];
    ASSERT_NE(realpath(pattern, resolved), nullptr);
    mRoot = resolved;
    mPrefs = mRoot + "/prefs";
    mTemp = mRoot + "/temp";
    mApps = mRoot + "/apps";
    MakeFolders(mPrefs);
    MakeFolders(mTemp);
    MakeFolders(mApps);
    for (const char* name : kFolderSettings) {
        const char* old = getenv(name);
        mSavedSettings.emplace_back(old != nullptr, old != nullptr ? old : "");
    }
    setenv("QM_PREFS_DIR", mPrefs.c_str(), 1);
    setenv("QM_TEMP_DIR", mTemp.c_str(), 1);
    setenv("QM_APPS_DIR", mApps.c_str(), 1);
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
    EXPECT_EQ(CountedObject::sLive, 0) << "objects from the factory that nobody released";
    CountedObject::sLive = 0;
    ZIM_CloseDebugLogSink();
    ZIM_SetAppHooks(nullptr);
    qm_testing::CloseAllResFiles();
    qm_testing::ResetFiles();
    qm_testing::ForgetApplicationType();
    for (size_t i = 0; i < mSavedSettings.size(); ++i) {
        if (mSavedSettings[i].first)
            setenv(kFolderSettings[i], mSavedSettings[i].second.c_str(), 1);
        else
            unsetenv(kFolderSettings[i]);
    }
    RemoveTree(mRoot);
}

std::string AppTest::Colon(const std::string& posix)
{
    char out[PATH_MAX];
    if (QMPosixToColonPath(posix.c_str(), out, sizeof out) != noErr)
        return std::string();
    std::string text(out);
    if (!text.empty() && text.back() == ':')
        text.pop_back();
    return text;
}

COS_ZIMMain* AppTest::Start(IOS_Application* host, CFBundleRef bundle)
{
    IOS_ApplicationHandler* handler = COS_ZIMMain::CreateApplicationObject(host, bundle);
    EXPECT_NE(handler, nullptr);
    EXPECT_EQ(static_cast<IOS_ApplicationHandler*>(gOS_ZIMMainPtr), handler);
    return gOS_ZIMMainPtr;
}

bool AppTest::Exists(const std::string& posix)
{
    struct stat st;
    return lstat(posix.c_str(), &st) == 0;
}

std::string AppTest::ReadFile(const std::string& posix)
{
    std::string out;
    int fd = open(posix.c_str(), O_RDONLY);
    if (fd < 0)
        return out;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<size_t>(n));
    close(fd);
    return out;
}

void AppTest::WriteFile(const std::string& posix, const std::string& bytes)
{
    int fd = open(posix.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << posix;
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
}

void AppTest::MakeFolders(const std::string& posix)
{
    for (size_t slash = posix.find('/', 1);; slash = posix.find('/', slash + 1)) {
        mkdir(posix.substr(0, slash).c_str(), 0755);
        if (slash == std::string::npos)
            break;
    }
}

}  // namespace app_test

// The product's entry as the core calls it; the tests choose what it makes.
short ZIM_CreateAppMain()
{
    return app_test::gMakeProduct != nullptr ? app_test::gMakeProduct() : 0;
}
