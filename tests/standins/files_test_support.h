// files_test_support.h — what the File Manager and Folder Manager tests share: a fresh
// temporary folder per test, settings restored after a test, and small file helpers.
#pragma once
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include <Carbon/Carbon.h>
#include "qm_test_support.h"
#include "testing.h"
#include "QMExtensions.h"

namespace files_test {

using namespace qm_test;  // the temporary folder, settings and whole-file helpers

// Four-character codes, first character most significant.
constexpr OSType kTEXT = 0x54455854;
constexpr OSType kZIM2 = 0x5A494D32;
constexpr OSType kXRES = 0x58524553;

// The raw value of an extended attribute, or "<none>".
inline std::string Attribute(const std::string& path, const char* name)
{
    char buf[65536];
    ssize_t n = getxattr(path.c_str(), name, buf, sizeof buf);
    return n < 0 ? std::string("<none>") : std::string(buf, static_cast<size_t>(n));
}

// Whether the file system of the folder keeps user extended attributes.
inline bool AttributesSupported(const std::string& folder)
{
    std::string probe = folder + "/.attribute-probe";
    int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    close(fd);
    bool ok = setxattr(probe.c_str(), "user.qm.probe", "1", 1, 0) == 0;
    unlink(probe.c_str());
    return ok;
}

#define SKIP_WITHOUT_ATTRIBUTES()                                                                   \
    if (!files_test::AttributesSupported(mRoot))                                                    \
    GTEST_SKIP() << "the file system of " << mRoot << " refuses extended attributes"

inline std::string Pascal(const unsigned char* p)
{
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

inline std::vector<unsigned char> Str255(const std::string& text)
{
    std::vector<unsigned char> p(text.size() + 1);
    p[0] = static_cast<unsigned char>(text.size());
    memcpy(p.data() + 1, text.data(), text.size());
    return p;
}

// Each test gets its own folder (its real path, links resolved) and leaves no fork open.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm_testing::ResetFiles();
        ASSERT_TRUE(mFolder.Make("qmfiles-"));
        mRoot = mFolder.Path();
    }
    void TearDown() override
    {
        EXPECT_EQ(qm_testing::OpenForkCount(), 0) << "a test left a fork open";
        qm_testing::ResetFiles();
        mFolder.Remove();
    }

    std::string Path(const std::string& relative) const { return mRoot + "/" + relative; }

    // The colon path of a POSIX path (names taken as they are).
    static std::string Colon(const std::string& posix)
    {
        char out[4096];
        EXPECT_EQ(QMPosixToColonPath(posix.c_str(), out, sizeof out), noErr) << posix;
        return out;
    }

    // The file specification of a POSIX path through its full colon path.
    static OSErr SpecOf(const std::string& posix, FSSpec* spec)
    {
        std::string colon = Colon(posix);
        return FSpLocationFromFullPath(static_cast<short>(colon.size()), colon.data(), spec);
    }
    static FSSpec Spec(const std::string& posix)
    {
        FSSpec spec = {};
        OSErr err = SpecOf(posix, &spec);
        EXPECT_TRUE(err == noErr || err == fnfErr) << posix << " gave " << err;
        return spec;
    }

    // The directory id of an existing folder.
    static long DirIdOf(const std::string& posix)
    {
        FSSpec spec = Spec(posix);
        CInfoPBRec pb = {};
        pb.dirInfo.ioNamePtr = spec.name;
        pb.dirInfo.ioVRefNum = spec.vRefNum;
        pb.dirInfo.ioDrDirID = spec.parID;
        EXPECT_EQ(PBGetCatInfoSync(&pb), noErr) << posix;
        return pb.dirInfo.ioDrDirID;
    }

    static std::string PosixOf(const FSSpec& spec)
    {
        char out[4096];
        OSErr err = QMFSSpecToPosix(&spec, out, sizeof out);
        EXPECT_TRUE(err == noErr || err == fnfErr) << err;
        return out;
    }

    qm_test::TempFolder mFolder;
    std::string mRoot;  // mFolder's path
};

}  // namespace files_test
