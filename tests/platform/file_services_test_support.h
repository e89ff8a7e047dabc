// file_services_test_support.h — what the tests of the file-system service, the folder
// iterator, file access and date-time share: a fresh temporary folder (its real path) per
// test, the File Manager reset around it, wide-string helpers and small file helpers.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include <Carbon/Carbon.h>
#include <HIToolbox/testing_navigation.h>
#include "qm_test_support.h"
#include "testing.h"

#include "foundation/IUNI_WString.h"
#include "QMExtensions.h"

namespace fs_test {

using namespace qm_test;  // the temporary folder, settings and whole-file helpers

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

// The file's bytes; "<missing>" when it cannot be opened.
inline std::string ReadBytes(const std::string& path)
{
    return ReadFileBytes(path, "<missing>");
}

// An application bundle (package type given) with its information dictionary.
inline void MakeBundle(const std::string& path, const char* packageType, const char* creator)
{
    MakeFolders(path + "/Contents/MacOS");
    WriteFileBytes(path + "/Contents/Info.plist",
                   std::string("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                               "<key>CFBundlePackageType</key><string>") +
                       packageType + "</string><key>CFBundleSignature</key><string>" + creator +
                       "</string></dict></plist>");
    WriteFileBytes(path + "/Contents/MacOS/program", "#!");
}

// The colon path of a POSIX path, as the system writes it (no trailing ':').
inline std::string ColonOf(const std::string& posix)
{
    char out[4200];
    EXPECT_EQ(QMPosixToColonPath(posix.c_str(), out, sizeof out), noErr) << posix;
    std::string colon = out;
    if (colon.size() > 1 && colon.back() == ':')
        colon.pop_back();
    return colon;
}

// Each test gets its own folder (its real path) and leaves no fork open.
class FileServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm_testing::ResetFiles();
        qm_testing::ResetChoosers();
        ASSERT_TRUE(mFolder.Make("qmfsservice-"));
        mRoot = mFolder.Path();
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
        mFolder.Remove();
    }

    std::string Path(const std::string& relative) const { return relative.empty() ? mRoot : mRoot + "/" + relative; }

    static std::string Colon(const std::string& posix) { return ColonOf(posix); }

    qm_test::TempFolder mFolder;
    std::string mRoot;  // mFolder's path
    std::string mSavedCwd;
};

}  // namespace fs_test
