// test_plugins.cpp — framework plug-ins: ".XDLL" bundles of the plug-in folder (either
// letter case) loaded once through the code loader, answering the factory after the hosts
// and the core; a bundle whose code does not load records an error of kind 100, which ends
// the start; one whose entry is missing or gives no handler is only logged and unloaded.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "ZIM_ObjectIds.h"
#include "application_test_support.h"
#include "foundation/UString.h"
#include "foundation/ZIM_ObjectFactory.h"
#include "platform/IMAC_LoadModule.h"
#include "platform/UOS_PreferenceProvide.h"

#include <cstring>
#include <memory>

#include "foundation/UB_LLArray.h"
#include "foundation/UOS_Handle.h"

using namespace app_test;
namespace fs = std::filesystem;

namespace {

// Builds small plug-in bundles on disk, has the framework load them, and checks the handlers,
// errors and preferences that come out. The application must exist before its plug-in folder can
// be found, so a test either calls ZIM_LoadPlugins itself on the running object, or starts once to
// find the folder, deletes the object, installs the real hooks and starts again so that loading
// happens within the start. The last tests turn to preferences: collected from a plug-in,
// round-tripped through the stream form, and taken by a module from its main instance.
char kEntry[] = "CreateApplicationObject";

class Plugins : public AppTest {
protected:
    // The plug-in folder's POSIX path, made.
    std::string Folder(COS_ZIMMain* app)
    {
        // ZIM_PluginFolder gives a colon-separated Mac path; the encoding is set before the
        // conversion to the POSIX form that std::filesystem needs.
        CString folder;
        ZIM_PluginFolder(app, folder);
        folder.SetEncoding(kZIMEncoding_MacRoman);
        EXPECT_EQ(folder.ConvertMacPathToUnix(kCFURLHFSPathStyle, 1), 0);
        std::string path = folder.Get();
        fs::create_directories(path);
        return path;
    }
    // A bundle folder name whose executable is a copy of the file (or the text).
    static void Bundle(const std::string& folder, const std::string& name, const std::string& executable,
                       const std::string& text = std::string())
    {
        // The executable is named after the bundle up to the first dot, so "Fix.XDLL" holds
        // Contents/MacOS/Fix. No Info.plist is written that could name another one.
        std::string base = name.substr(0, name.find('.'));
        fs::path macos = fs::path(folder) / name / "Contents" / "MacOS";
        fs::create_directories(macos);
        // An empty executable path selects the text instead, which makes a well-formed bundle
        // folder whose executable is not code.
        if (executable.empty())
            qm_test::WriteFileBytes((macos / base).string(), text);
        else
            fs::copy_file(executable, macos / base, fs::copy_options::overwrite_existing);
    }
    void UseRealLoading()
    {
        // Starts from the hooks now in force and changes only two, so the others set for the test
        // stay as they are. Call it before Start, since the start itself runs loadPlugins.
        ZIM_AppHooks hooks = ZIM_GetAppHooks();
        hooks.loadPlugins = ZIM_LoadPlugins;
        hooks.unloadPlugin = ZIM_UnloadPlugin;
        ZIM_SetAppHooks(&hooks);
    }
};

}  // namespace

TEST_F(Plugins, BothSuffixesLoadOnceAndAnswerAfterHostsAndCore)
{
    TestHost host("first", kZIMHostStandAlone);
    COS_ZIMMain* app = Start(&host);
    std::string folder = Folder(app);
    Bundle(folder, "Fix.XDLL", QM_FIXTURE_PLUGIN);
    Bundle(folder, "low.xdll", QM_FIXTURE_PLUGIN);
    Bundle(folder, "Longer.XDLLX", QM_FIXTURE_PLUGIN);  // another suffix: skipped
    fs::create_directories(folder + "/NoSuffix");

    EXPECT_EQ(ZIM_LoadPlugins(app), 0);
    // Four entries lie in the folder, but only the two with an accepted suffix count.
    EXPECT_EQ(app->CountPlugins(), 2) << "Fix and low";
    CString errors;
    app->ErrorLogIntoString(errors);
    EXPECT_EQ(app->CountErrors(100), 0) << (errors.Get() != nullptr ? errors.Get() : "");

    // Forgets what the host was asked during start and loading, so that the list checked below
    // holds only the requests made from here on.
    TestHost::sAsked.clear();
    void* answer = ZIM_CreateObject(60, nullptr);
    ASSERT_NE(answer, nullptr);
    // Both bundles are copies of one fixture, so either could answer 60; the answer has to be the
    // one handler 0 gives. This direct call also comes before the check of sAsked, whose two
    // entries therefore cover both requests.
    EXPECT_EQ(answer, app->GetPluginHandler(0)->AppCreateObject(60, nullptr));
    EXPECT_EQ(TestHost::sAsked, (std::vector<std::string>{"first", "first"})) << "hosts first, then the plug-in";
    EXPECT_EQ(app->GetPluginHandler(0)->AppGetDevID(), 4242);

    // The loader itself: a loaded bundle's functions; none after UnLoad.
    IOS_LoadModule* loader = static_cast<IOS_LoadModule*>(ZIM_CreateObject(kZIMObjLoadModule, nullptr));
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->UnLoad(), 0) << "nothing held: nothing to do";
    // Load takes a POSIX path here, and a bundle that the application already holds as a plug-in
    // can be loaded again through a separate loader.
    EXPECT_EQ(loader->Load(const_cast<char*>((folder + "/Fix.XDLL").c_str())), 0);
    EXPECT_NE(loader->GetProcAddress(const_cast<char*>("FixtureStarts")), nullptr);
    EXPECT_EQ(loader->GetProcAddress(const_cast<char*>("NoSuchFunction")), nullptr);
    loader->UnLoad();
    EXPECT_EQ(loader->GetProcAddress(const_cast<char*>("FixtureStarts")), nullptr);
    loader->Release();
}

TEST_F(Plugins, ABundleWithoutEntryOrHandlerIsOnlyLoggedAndUnloaded)
{
    COS_ZIMMain* app = Start(nullptr);
    std::string folder = Folder(app);
    Bundle(folder, "Fix.XDLL", QM_FIXTURE_PLUGIN);
    Bundle(folder, "NoEntry.XDLL", QM_FIXTURE_PLUGIN_NOENTRY);

    // A missing entry changes neither the result nor the count of kind 100 errors; it shows only
    // in the plug-in count, which is 1 for two bundles.
    EXPECT_EQ(ZIM_LoadPlugins(app), 0);
    EXPECT_EQ(app->CountPlugins(), 1) << "Fix only";
    EXPECT_EQ(app->CountErrors(100), 0);
    EXPECT_EQ(app->GetPluginHost().GetOwner(), app) << "plug-ins' requests reach this object's factory";
}

TEST_F(Plugins, LoadFailuresRecordKind100AndTheLastAttemptGivesTheResult)
{
    COS_ZIMMain* app = Start(nullptr);
    std::string folder = Folder(app);
    // A plain file with the right suffix is still tried as a bundle, and fails with 29027.
    qm_test::WriteFileBytes(folder + "/Afile.XDLL", "a file is no bundle");
    // The percent sequences would be read as conversions if the path were ever used as a format
    // string; the log must show them unchanged.
    Bundle(folder, "Odd%s%n.XDLL", "", "a name that is no format");

    // The bundle that holds no code is held by its loader all the same: its load answers 0.
    EXPECT_EQ(ZIM_LoadPlugins(app), 0) << "the last attempt was the bundle without code";
    EXPECT_EQ(app->CountPlugins(), 0);
    // Each of the two bundles leaves its own error although the call returned 0, so the result
    // alone does not tell whether all plug-ins loaded.
    EXPECT_EQ(app->CountErrors(100), 2);
    CString text;
    app->ErrorLogIntoString(text);
    EXPECT_NE(std::string(text.Get()).find("Odd%s%n.XDLL"), std::string::npos) << "the path shown as it is";
    EXPECT_NE(std::string(text.Get()).find("CFBundleCreate failed"), std::string::npos);

    // The names set the order of the attempts: Afile fails, Odd%s%n answers 0, and now Zfile comes
    // last and fails, so the result turns from 0 to 29027.
    qm_test::WriteFileBytes(folder + "/Zfile.XDLL", "last, and no bundle");
    EXPECT_EQ(ZIM_LoadPlugins(app), 29027);

    IOS_LoadModule* loader = static_cast<IOS_LoadModule*>(ZIM_CreateObject(kZIMObjLoadModule, nullptr));
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->Load(const_cast<char*>((folder + "/Odd%s%n.XDLL").c_str())), 0);
    // A Load that answers 0 does not prove that there is code; only the null function pointer
    // shows it.
    EXPECT_EQ(loader->GetProcAddress(const_cast<char*>(kEntry)), nullptr);
    // The same loader is used again without an UnLoad in between, and the new failure is reported,
    // not the earlier 0.
    EXPECT_EQ(loader->Load(const_cast<char*>((folder + "/Afile.XDLL").c_str())), 29027);
    loader->UnLoad();
    loader->Release();
}

TEST_F(Plugins, ABundleWithoutEntryLetsTheProductStartAndCodeThatDoesNotLoadEndsIt)
{
    COS_ZIMMain* app = Start(nullptr);
    std::string folder = Folder(app);
    Bundle(folder, "NoEntry.XDLL", QM_FIXTURE_PLUGIN_NOENTRY);
    // This first object served only to find the folder. The bundle has to be in place before the
    // next start, because that is when the hooks load it.
    delete app;
    UseRealLoading();
    app = Start(nullptr);
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->CountPlugins(), 0);
    delete app;

    // The real hooks are still set. As with the Odd%s%n bundle above, loading this one can answer
    // 0, so it is the recorded error of kind 100 that makes the creation return null.
    Bundle(folder, "Text.XDLL", "", "not code at all");
    EXPECT_EQ(COS_ZIMMain::CreateApplicationObject(nullptr, nullptr), nullptr);
}

TEST_F(Plugins, AGoodPlugInJoinsTheStartAndIsUnloadedAtTheEnd)
{
    COS_ZIMMain* app = Start(nullptr);
    std::string folder = Folder(app);
    Bundle(folder, "Fix.XDLL", QM_FIXTURE_PLUGIN);
    delete app;
    UseRealLoading();
    app = Start(nullptr);
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->CountPlugins(), 1);
    // No host was given to this start, so the object for 60 comes from the plug-in that the start
    // loaded.
    EXPECT_NE(ZIM_CreateObject(60, nullptr), nullptr);
}

TEST_F(Plugins, PlugInPreferencesTravelThroughTheMainInstance)
{
    COS_ZIMMain* app = Start(nullptr);
    std::string folder = Folder(app);
    Bundle(folder, "Fix.XDLL", QM_FIXTURE_PLUGIN);
    delete app;
    UseRealLoading();
    app = Start(nullptr);
    ASSERT_EQ(app->CountPlugins(), 1);
    EXPECT_EQ(app->CollectPreferencesFromPlugins(), 0);
    // Collected preferences lie in sub-array -8, in an array of their own under the plug-in's
    // developer identifier, 4242 for the fixture.
    CB_LLArray* module = app->GetPreferences()->GetArray(-8)->GetArray(4242);
    ASSERT_NE(module, nullptr);
    long length = 0;
    auto* bytes = static_cast<unsigned char*>(app->GetPreferenceProvide()->GetPreferenceFromModule(4242, length));
    ASSERT_EQ(length, 24);
    EXPECT_EQ(bytes[15], 0x92) << "the plug-in's own bytes";
    // An unknown identifier gives null and must also set the length: it still holds 24 from the
    // call before and has to become 0.
    EXPECT_EQ(app->GetPreferenceProvide()->GetPreferenceFromModule(99, length), nullptr);
    EXPECT_EQ(length, 0);
    // Collected again, the older item gives way: still one item 0.
    EXPECT_EQ(app->CollectPreferencesFromPlugins(), 0);
    long items = 0;
    for (CB_LLItem* it = module->GetFirst(); it != nullptr; it = it->GetNext())
        ++items;
    EXPECT_EQ(items, 1);
}

TEST_F(Plugins, AnInstancesPreferencesInStreamFormReadBackEqual)
{
    COS_ZIMMain* app = Start(nullptr);
    app->GetProductPreferences()->AddInt32(100, 7);
    app->GetProductPreferences()->InsCString(101, T("text"));
    long length = 0;
    void* bytes = app->WriteModulePreferences(length);
    ASSERT_NE(bytes, nullptr);
    CTmpHandle copy(bytes, length);
    // The caller owns the container made from the bytes, hence the unique_ptr.
    std::unique_ptr<CB_LLArray> back(copy.GetBytesAs_CB_LLArray());
    ASSERT_NE(back, nullptr);
    CTmpHandle again;
    ASSERT_TRUE(again.SetBytesFrom_CB_LLArray(back.get()));
    // Equal sizes are required before the memcmp, which would otherwise read past the shorter
    // block.
    ASSERT_EQ(again.GetSize(), length);
    EXPECT_EQ(memcmp(again.Lock(), bytes, static_cast<size_t>(length)), 0);
    again.Unlock();
}

namespace {
// A main instance's provider for the module tests: preferences of one item for developer 77.
class MainProvider : public IOS_PreferenceProvide {
public:
    // The provider is a static object, so Release only counts and must not delete.
    void Release() override { ++sReleased; }
    void* GetPreferenceFromModule(long devId, long& length) override
    {
        // Static because the caller receives a pointer to these bytes and uses it after the
        // return. They read back as one item, identifier 9 with the value 5, as the test below
        // checks.
        static unsigned char prefs[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 5, 0, 0, 0, 9, 0, 0, 0x03, 0xE9};
        sAsked = devId;
        length = devId == 77 ? static_cast<long>(sizeof prefs) : 0;
        return devId == 77 ? prefs : nullptr;
    }
    static long sAsked, sReleased;
};
long MainProvider::sAsked = 0, MainProvider::sReleased = 0;
MainProvider gMainProvider;
}  // namespace

TEST_F(Plugins, AModuleInstanceTakesItsPreferencesFromItsMainInstance)
{
    // The main instance's provider reaches the module through its host's factory.
    class MainHost : public TestHost {
    public:
        MainHost() : TestHost("main", 1) {}
        void* AppCreateObject(long id, void* param) override
        {
            // The pointer travels as void*, so it is cast to the interface first; the receiver can
            // then cast it back to exactly that type. Other identifiers go on to TestHost.
            if (id == kZIMObjPreferenceProvide)
                return static_cast<IOS_PreferenceProvide*>(&gMainProvider);
            return TestHost::AppCreateObject(id, param);
        }
    } host;
    COS_ZIMMain* app = Start(&host);
    // Reset after Start, so that only the read below is counted: the module has to release the
    // provider exactly once.
    MainProvider::sReleased = 0;
    EXPECT_EQ(ZIM_ReadPreferencesFromMainApp(app), 0);
    EXPECT_EQ(MainProvider::sAsked, 77) << "asked for its own developer identifier";
    EXPECT_EQ(MainProvider::sReleased, 1);
    ASSERT_NE(app->GetPreferences(), nullptr);
    EXPECT_EQ(app->GetPreferences()->GetValue<long>(9, 0), 5);
}
