// paths_test_support.h — what the framework-path, file-specification and file-object tests
// share: a fresh temporary folder with the special folders inside it, settings restored
// after each test, fixed application folders on request, and a recorder of the error log.
#pragma once
#include <gtest/gtest.h>

#include <cstdarg>
#include <memory>
#include <string>
#include <vector>

#include <Carbon/Carbon.h>
#include "qm_test_support.h"
#include "testing.h"

#include "foundation/UOS_FSSpec.h"
#include "foundation/UString.h"
#include "foundation/ZIM_FrameworkFolders.h"
#include "foundation/ZIM_globale.h"
#include "QMExtensions.h"

namespace paths_test {

using namespace qm_test;  // the temporary folder, settings and whole-file helpers

// The colon path of a POSIX path, by the platform's own text conversion.
inline std::string Colon(const std::string& posix)
{
    char out[4096];
    EXPECT_EQ(QMPosixToColonPath(posix.c_str(), out, sizeof out), noErr) << posix;
    return out;
}

inline std::string Pascal(const unsigned char* p)
{
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

// The volume name of the root file system.
inline std::string Volume()
{
    std::string root = Colon("/");
    return root.substr(0, root.size() - 1);
}

// Entries handed to the application's error log while a recorder is installed.
struct ErrorEntry {
    short kind;
    long line;
    short osErr;
    short zimErr;
};
inline std::vector<ErrorEntry>& RecordedErrors()
{
    static std::vector<ErrorEntry> entries;
    return entries;
}
inline void RecordError(short kind, const char*, long line, short osErr, short zimErr, const char*, va_list)
{
    RecordedErrors().push_back({kind, line, osErr, zimErr});
}

// Fixed answers for the application's folders: preferences "Disk:Prefs", temporary
// "Disk:Tmp", application "Disk:A:B" (its specification "Disk:A:B:"), and a host type.
struct FixedFolders {
    static COS_FSSpec*& Spec()
    {
        static COS_FSSpec* spec = nullptr;
        return spec;
    }
    static long& Type()
    {
        static long type = 1;
        return type;
    }
    static void Prefs(CString& out) { out.Set(T("Disk:Prefs")); }
    static void Temp(CString& out) { out.Set(T("Disk:Tmp")); }
    static void App(CString& out) { out.Set(T("Disk:A:B")); }
    static COS_FSSpec* AppSpec() { return Spec(); }
    static long AppType() { return Type(); }
};

// A fresh folder per test with the special folders inside it (prefs, temp, apps, sysprefs,
// made when first asked for); the program taken to run from <root>/bin; the default answers
// for the application's folders.
class PathsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm_testing::ResetFiles();
        ZIM_SetFrameworkFolders(nullptr);
        ZIM_SetVAddErrorHook(nullptr);
        RecordedErrors().clear();
        ZIM_ClearError();
        ASSERT_TRUE(mFolder.Make("qmpaths-"));
        mRoot = mFolder.Path();
        MakeFolders(mRoot + "/bin");
        qm_testing::SetProgramFolder((mRoot + "/bin").c_str());
        mSettings.emplace_back(new ScopedEnv("QM_PREFS_DIR", Path("prefs").c_str()));
        mSettings.emplace_back(new ScopedEnv("QM_TEMP_DIR", Path("temp").c_str()));
        mSettings.emplace_back(new ScopedEnv("QM_APPS_DIR", Path("apps").c_str()));
        mSettings.emplace_back(new ScopedEnv("XDG_CONFIG_DIRS", Path("sysprefs").c_str()));
    }
    void TearDown() override
    {
        EXPECT_EQ(qm_testing::OpenForkCount(), 0) << "a test left a fork open";
        qm_testing::ResetFiles();
        ZIM_SetFrameworkFolders(nullptr);
        ZIM_SetVAddErrorHook(nullptr);
        delete FixedFolders::Spec();
        FixedFolders::Spec() = nullptr;
        mFolder.Remove();
    }

    // Answers from FixedFolders instead of the defaults.
    void UseFixedFolders(long type = 1)
    {
        delete FixedFolders::Spec();
        FixedFolders::Spec() = new COS_FSSpec(T("Disk:A:B:"), nullptr);
        FixedFolders::Type() = type;
        ZIM_FrameworkFolders folders = {FixedFolders::Prefs, FixedFolders::Temp, FixedFolders::App,
                                        FixedFolders::AppSpec, FixedFolders::AppType};
        ZIM_SetFrameworkFolders(&folders);
    }
    void RecordErrors() { ZIM_SetVAddErrorHook(RecordError); }

    std::string Path(const std::string& relative) const { return mRoot + "/" + relative; }
    std::string ColonOf(const std::string& relative) const { return Colon(Path(relative)); }

    qm_test::TempFolder mFolder;
    std::string mRoot;  // mFolder's path
    // The special folders (preferences, temporary, applications, system preferences) lie
    // in mRoot while the test runs.
    std::vector<std::unique_ptr<ScopedEnv>> mSettings;
};

}  // namespace paths_test
