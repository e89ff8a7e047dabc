// test_plugins.cpp — framework plug-ins: ".XDLL" bundles of the plug-in folder (either
// letter case) loaded once through the code loader, answering the factory after the hosts
// and the core; a bundle whose code does not load or whose entry is missing records an error
// of kind 100, which ends the start.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "ZIM_ObjectIds.h"
#include "application_test_support.h"
#include "foundation/UString.h"
#include "foundation/ZIM_ObjectFactory.h"
#include "platform/IMAC_LoadModule.h"

using namespace app_test;
namespace fs = std::filesystem;

namespace {

class Plugins : public AppTest {
protected:
    // The plug-in folder's POSIX path, made.
    std::string Folder(COS_ZIMMain* app)
    {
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
        std::string base = name.substr(0, name.find('.'));
        fs::path macos = fs::path(folder) / name / "Contents" / "MacOS";
        fs::create_directories(macos);
        if (executable.empty())
            qm_test::WriteFileBytes((macos / base).string(), text);
        else
            fs::copy_file(executable, macos / base, fs::copy_options::overwrite_existing);
    }
    void UseRealLoading()
    {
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
    EXPECT_EQ(app->CountPlugins(), 2) << "Fix and low";
    CString errors;
    app->ErrorLogIntoString(errors);
    EXPECT_EQ(app->CountErrors(100), 0) << (errors.Get() != nullptr ? errors.Get() : "");

    TestHost::sAsked.clear();
    void* answer = ZIM_CreateObject(60, nullptr);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer, app->GetPluginHandler(0)->AppCreateObject(60, nullptr));
    EXPECT_EQ(TestHost::sAsked, (std::vector<std::string>{"first", "first"})) << "hosts first, then the plug-in";
    EXPECT_EQ(app->GetPluginHandler(0)->AppGetDevID(), 4242);

    // The loader itself: a loaded bundle's functions; none after UnLoad.
    IOS_LoadModule* loader = static_cast<IOS_LoadModule*>(ZIM_CreateObject(kZIMObjLoadModule, nullptr));
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->UnLoad(), 0) << "nothing held: nothing to do";
    EXPECT_EQ(loader->Load(const_cast<char*>((folder + "/Fix.XDLL").c_str())), 0);
    EXPECT_NE(loader->GetProcAddress(const_cast<char*>("FixtureStarts")), nullptr);
    EXPECT_EQ(loader->GetProcAddress(const_cast<char*>("NoSuchFunction")), nullptr);
    loader->UnLoad();
    EXPECT_EQ(loader->GetProcAddress(const_cast<char*>("FixtureStarts")), nullptr);
    loader->Release();
}

TEST_F(Plugins, BrokenBundlesRecordKind100AndAreNotKept)
{
    COS_ZIMMain* app = Start(nullptr);
    std::string folder = Folder(app);
    Bundle(folder, "NoEntry.XDLL", QM_FIXTURE_PLUGIN_NOENTRY);
    Bundle(folder, "Text.XDLL", "", "not code at all");
    Bundle(folder, "Odd%s%n.XDLL", "", "a name that is no format");

    EXPECT_EQ(ZIM_LoadPlugins(app), 29027);
    EXPECT_EQ(app->CountPlugins(), 0);
    EXPECT_EQ(app->CountErrors(100), 3);
    CString text;
    app->ErrorLogIntoString(text);
    EXPECT_NE(std::string(text.Get()).find("Odd%s%n.XDLL"), std::string::npos) << "the path shown as it is";
}

TEST_F(Plugins, ABrokenPlugInEndsTheStart)
{
    COS_ZIMMain* app = Start(nullptr);
    std::string folder = Folder(app);
    Bundle(folder, "NoEntry.XDLL", QM_FIXTURE_PLUGIN_NOENTRY);
    delete app;
    UseRealLoading();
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
    EXPECT_NE(ZIM_CreateObject(60, nullptr), nullptr);
}
