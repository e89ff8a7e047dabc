// files_test_support.h — what the File Manager and Folder Manager tests share: a fresh
// temporary folder per test, settings restored after a test, and small file helpers.
#pragma once
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <Carbon/Carbon.h>
#include "testing.h"

namespace files_test {

// Removes a tree without following links and without leaving it.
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

private:
    std::string mName;
    std::string mOld;
    bool mHad = false;
};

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

// mkdir -p, each new folder 0755.
inline void MakeFolders(const std::string& path)
{
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        mkdir(path.substr(0, slash).c_str(), 0755);
        if (slash == std::string::npos)
            break;
    }
}

// Four-character codes, first character most significant.
constexpr OSType kTEXT = 0x54455854;
constexpr OSType kZIM2 = 0x5A494D32;
constexpr OSType kXRES = 0x58524553;

inline bool Exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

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
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/qmfiles-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        char real[PATH_MAX];
        ASSERT_NE(realpath(pattern.c_str(), real), nullptr);
        mRoot = real;
    }
    void TearDown() override
    {
        EXPECT_EQ(qm_testing::OpenForkCount(), 0) << "a test left a fork open";
        qm_testing::ResetFiles();
        RemoveTree(mRoot);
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

    std::string mRoot;
};

}  // namespace files_test
