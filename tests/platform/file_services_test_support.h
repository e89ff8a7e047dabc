// file_services_test_support.h — what the tests of the file-system service, the folder
// iterator, file access and date-time share: a fresh temporary folder (its real path) per
// test, the File Manager reset around it, wide-string helpers and small file helpers.
#pragma once
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <Carbon/Carbon.h>
#include <HIToolbox/testing_navigation.h>
#include "testing.h"

#include "IUNI_WString.h"

namespace fs_test {

// A wide string holding UTF-8 text, owned by the test.
class Wide {
public:
    Wide() = default;
    explicit Wide(const std::string& utf8) { mText.SetUTF8(const_cast<char*>(utf8.c_str())); }
    IOS_WString* get() { return &mText; }
    std::string utf8() { return mText.GetUTF8(); }

private:
    IUNI_WString mText;
};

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
        unlink(path.c_str());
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
        return "<missing>";
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        out.append(buf, static_cast<size_t>(n));
    close(fd);
    return out;
}

// mkdir -p, each new folder 0755.
inline void MakeFolders(const std::string& path)
{
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        mkdir(path.substr(0, slash).c_str(), 0755);
        if (slash == std::string::npos)
            break;
    }
}

inline bool Exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// An application bundle (package type given) with its information dictionary.
inline void MakeBundle(const std::string& path, const char* packageType, const char* creator)
{
    MakeFolders(path + "/Contents/MacOS");
    WriteBytes(path + "/Contents/Info.plist",
               std::string("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                           "<key>CFBundlePackageType</key><string>") +
                   packageType + "</string><key>CFBundleSignature</key><string>" + creator +
                   "</string></dict></plist>");
    WriteBytes(path + "/Contents/MacOS/program", "#!");
}

// Each test gets its own folder (its real path) and leaves no fork open.
class FileServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm_testing::ResetFiles();
        qm_testing::ResetChoosers();
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/qmfsservice-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        char real[PATH_MAX];
        ASSERT_NE(realpath(pattern.c_str(), real), nullptr);
        mRoot = real;
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        mSavedCwd = cwd;
    }
    void TearDown() override
    {
        EXPECT_EQ(qm_testing::OpenForkCount(), 0) << "a test left a fork open";
        EXPECT_EQ(chdir(mSavedCwd.c_str()), 0);
        qm_testing::ResetChoosers();
        qm_testing::ResetFiles();
        RemoveTree(mRoot);
    }

    std::string Path(const std::string& relative) const { return relative.empty() ? mRoot : mRoot + "/" + relative; }

    // The colon path of a POSIX path, as the system writes it (no trailing ':').
    static std::string Colon(const std::string& posix)
    {
        char out[4200];
        EXPECT_EQ(QMPosixToColonPath(posix.c_str(), out, sizeof out), noErr) << posix;
        std::string colon = out;
        if (colon.size() > 1 && colon.back() == ':')
            colon.pop_back();
        return colon;
    }

    std::string mRoot;
    std::string mSavedCwd;
};

}  // namespace fs_test
