// paths_test_support.h — what the framework-path, file-specification and file-object tests
// share: a fresh temporary folder with the special folders inside it, settings restored
// after each test, fixed application folders on request, and a recorder of the error log.
#pragma once
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <Carbon/Carbon.h>
#include "testing.h"

#include "UOS_FSSpec.h"
#include "UString.h"
#include "ZIM_FrameworkFolders.h"
#include "ZIM_globale.h"

namespace paths_test {

inline char* T(const char* text)
{
    return const_cast<char*>(text);
}

// Removes a tree without following links.
inline void RemoveTree(const std::string& path)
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
        chmod(path.c_str(), 0600);
        unlink(path.c_str());
    }
}

inline void MakeFolders(const std::string& path)
{
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        mkdir(path.substr(0, slash).c_str(), 0755);
        if (slash == std::string::npos)
            break;
    }
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
}

inline std::string ReadBytes(const std::string& path)
{
    std::string out;
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return out;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        out.append(buf, static_cast<size_t>(n));
    close(fd);
    return out;
}

inline bool Exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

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

// Sets or clears an environment setting for the life of the object.
class ScopedSetting {
public:
    ScopedSetting(const char* name, const char* value) : mName(name)
    {
        const char* old = getenv(name);
        mHad = old != nullptr;
        if (mHad)
            mOld = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedSetting()
    {
        if (mHad)
            setenv(mName.c_str(), mOld.c_str(), 1);
        else
            unsetenv(mName.c_str());
    }
    ScopedSetting(const ScopedSetting&) = delete;
    ScopedSetting& operator=(const ScopedSetting&) = delete;

private:
    std::string mName;
    std::string mOld;
    bool mHad = false;
};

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
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/qmpaths-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        char real[PATH_MAX];
        ASSERT_NE(realpath(pattern.c_str(), real), nullptr);
        mRoot = real;
        MakeFolders(mRoot + "/bin");
        qm_testing::SetProgramFolder((mRoot + "/bin").c_str());
        mSettings.emplace_back(new ScopedSetting("QM_PREFS_DIR", Path("prefs").c_str()));
        mSettings.emplace_back(new ScopedSetting("QM_TEMP_DIR", Path("temp").c_str()));
        mSettings.emplace_back(new ScopedSetting("QM_APPS_DIR", Path("apps").c_str()));
        mSettings.emplace_back(new ScopedSetting("XDG_CONFIG_DIRS", Path("sysprefs").c_str()));
    }
    void TearDown() override
    {
        EXPECT_EQ(qm_testing::OpenForkCount(), 0) << "a test left a fork open";
        qm_testing::ResetFiles();
        ZIM_SetFrameworkFolders(nullptr);
        ZIM_SetVAddErrorHook(nullptr);
        delete FixedFolders::Spec();
        FixedFolders::Spec() = nullptr;
        RemoveTree(mRoot);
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

    std::string mRoot;
    // The special folders (preferences, temporary, applications, system preferences) lie
    // in mRoot while the test runs.
    std::vector<std::unique_ptr<ScopedSetting>> mSettings;
};

}  // namespace paths_test
