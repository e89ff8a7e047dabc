// qm_test_support.h — what the tests of every area share: a temporary folder of the test's
// own, environment settings put back when a scope ends, and whole files written and read.
// The areas' own support headers build their fixtures on these.
#pragma once
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

// A literal passed where a legacy signature takes char* but only reads the text.
inline char* T(const char* text)
{
    return const_cast<char*>(text);
}

namespace qm_test {

// Removes a tree without following links and without leaving it. Folders are opened up
// first, so a test that took away the rights on one still leaves nothing behind.
inline void RemoveTree(const std::string& path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return;
    if (!S_ISDIR(st.st_mode)) {
        unlink(path.c_str());
        return;
    }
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

// Whether anything (a link too, without following it) stands at path.
inline bool Exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The names in a folder (hidden and side files included), bytewise sorted; none when it
// cannot be read.
inline std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* d = readdir(dir))
            if (strcmp(d->d_name, ".") != 0 && strcmp(d->d_name, "..") != 0)
                names.push_back(d->d_name);
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Writes bytes as the whole file, made 0644 when new; a failure fails the test.
inline void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
}

// The whole file's bytes; `missing` when the file cannot be opened.
inline std::string ReadFileBytes(const std::string& path, const std::string& missing = std::string())
{
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return missing;
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        out.append(buf, static_cast<size_t>(n));
    close(fd);
    return out;
}

// Where temporary folders go: $TMPDIR when it is an absolute path, else /tmp.
inline std::string SystemTempBase()
{
    const char* base = getenv("TMPDIR");
    return base != nullptr && base[0] == '/' ? base : "/tmp";
}

// The temporary folder the tests run with (QM_TEMP_DIR, made when it is missing), else /tmp.
inline std::string TestTempBase()
{
    const char* base = getenv("QM_TEMP_DIR");
    std::string root = base != nullptr && base[0] != 0 ? base : "/tmp";
    MakeFolders(root);
    return root;
}

// A new folder of the test's own, <base>/<prefix>XXXXXX, held by its real path (links
// resolved) and removed with everything in it by Remove() or when the object ends.
class TempFolder {
public:
    TempFolder() = default;
    explicit TempFolder(const std::string& prefix, const std::string& base = SystemTempBase()) { Make(prefix, base); }
    ~TempFolder() { Remove(); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Makes the folder (a folder made before is removed first); false when it cannot be made.
    bool Make(const std::string& prefix, const std::string& base = SystemTempBase())
    {
        Remove();
        std::string pattern = base + "/" + prefix + "XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            return false;
        char real[PATH_MAX];
        if (realpath(pattern.c_str(), real) == nullptr) {
            rmdir(pattern.c_str());
            return false;
        }
        mPath = real;
        return true;
    }
    void Remove()
    {
        if (!mPath.empty())
            RemoveTree(mPath);
        mPath.clear();
    }

    // Empty while there is no folder.
    const std::string& Path() const { return mPath; }

private:
    std::string mPath;
};

// Sets an environment setting (or, with no value, removes it) for the life of the object;
// afterwards the setting is as it was before.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : mName(name)
    {
        if (const char* old = getenv(name))
            mOld = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ScopedEnv(const char* name, const std::optional<std::string>& value)
        : ScopedEnv(name, value ? value->c_str() : nullptr)
    {
    }
    ~ScopedEnv() { Restore(); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    // Puts the setting back now; the end of the object then changes nothing more.
    void Restore()
    {
        if (mRestored)
            return;
        mRestored = true;
        if (mOld)
            setenv(mName.c_str(), mOld->c_str(), 1);
        else
            unsetenv(mName.c_str());
    }

private:
    std::string mName;
    std::optional<std::string> mOld;
    bool mRestored = false;
};

// Puts the process in a time zone (TZ, the zone rules read again) for the life of the object.
class ScopedZone {
public:
    explicit ScopedZone(const char* zone) : mZone("TZ", zone) { tzset(); }
    ~ScopedZone()
    {
        mZone.Restore();
        tzset();
    }
    ScopedZone(const ScopedZone&) = delete;
    ScopedZone& operator=(const ScopedZone&) = delete;

private:
    ScopedEnv mZone;
};

// A UTF-16 text as a 0-terminated buffer of units, and back.
inline std::vector<unsigned short> U(const std::u16string& text)
{
    std::vector<unsigned short> units(text.begin(), text.end());
    units.push_back(0);
    return units;
}

inline std::u16string FromUnits(const unsigned short* p)
{
    std::u16string out;
    for (; p != nullptr && *p != 0; ++p)
        out.push_back(static_cast<char16_t>(*p));
    return out;
}

// While it lives, no file of the process can grow beyond limit bytes: a write past it fails
// (EFBIG) as on a full disk, instead of raising the signal that would end the test.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        mOldHandler = signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &mOld);
        struct rlimit now = mOld;
        now.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &now);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &mOld);
        signal(SIGXFSZ, mOldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct rlimit mOld = {};
    sighandler_t mOldHandler = SIG_DFL;
};

}  // namespace qm_test
