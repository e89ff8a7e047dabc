// UFileReplace.cpp — the host's safe replacement of a file (documents, libraries): the new
// text goes into an unnamed or uniquely named temporary file in the target's own folder,
// which takes the old file's owner, group and mode, reaches the disk and is then renamed
// over the target, unless the target is no longer the version the caller read; temporary
// files that killed saves of the target left are removed.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

#include "layouthost/LHDocumentFile.h"
#include "layouthost/LHFileWrite.h"
#include "layouthost/testing.h"

namespace {

lh_testing::FileWriteHook gWriteHook = nullptr;

// The file a path names once symbolic links in its last part are followed: saving a
// document opened through a link updates the document, not the link. ELOOP after too many.
bool FollowLinks(const std::string& path, std::string& target)
{
    constexpr int kMaxLinks = 40;
    target = path;
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        struct stat st;
        if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true;   // a file, a folder or nothing yet: that is the target
        char buffer[PATH_MAX];
        ssize_t n = readlink(target.c_str(), buffer, sizeof buffer);
        if (n < 0)
            return false;
        if (static_cast<size_t>(n) >= sizeof buffer) {
            errno = ENAMETOOLONG;
            return false;
        }
        std::string next(buffer, static_cast<size_t>(n));
        size_t slash = target.rfind('/');
        if (next.empty() || next[0] != '/')
            next = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + next;
        target = next;
    }
    errno = ELOOP;
    return false;
}

// Whether the file at target is still the version expected (or gone: there is nothing to
// lose by writing it again). A file that cannot be looked at for another reason is taken as
// changed.
bool StillTheVersion(const std::string& target, const lh::FileVersion& expected)
{
    struct stat now;
    if (stat(target.c_str(), &now) != 0)
        return errno == ENOENT;
    return lh::FileVersionOf(now) == expected;
}

std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The mode a new file gets from the process's mask.
mode_t NewFileMode()
{
    mode_t mask = umask(022);
    umask(mask);
    return 0666 & ~mask;
}

// A temporary file's name is the target's, this mark, and a suffix of letters and digits:
// eight of ours, or the six that mkostemp fills in.
constexpr char kTemporaryMark[] = ".lhtmp.";
constexpr size_t kOurSuffix = lh::kFileSuffixLength, kMkostempSuffix = 6;

// Whether name is that of a temporary file of a save of the file named base.
bool IsTemporaryOf(std::string_view name, std::string_view base)
{
    const size_t head = base.size() + sizeof kTemporaryMark - 1;
    if (name.size() != head + kOurSuffix && name.size() != head + kMkostempSuffix)
        return false;
    if (name.substr(0, base.size()) != base || name.substr(base.size(), sizeof kTemporaryMark - 1) != kTemporaryMark)
        return false;
    return name.find_first_not_of(std::string_view(lh::kFileSuffixLetters, sizeof lh::kFileSuffixLetters - 1), head) == std::string_view::npos;
}

// Removes the temporary files of saves of target that were killed after the file got its
// name and before it was renamed into place. A save holds a lock on its file from before
// the file has a name until it is renamed: a file that is locked belongs to a save still
// running and stays. Only regular files go, never what a link leads to.
void RemoveStaleTemporaries(const std::string& target, const std::string& folder)
{
    const size_t slash = target.rfind('/');
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    DIR* dir = fdopendir(dirFd);
    if (dir == nullptr) {
        close(dirFd);
        return;
    }
    while (const dirent* entry = readdir(dir)) {
        if (!IsTemporaryOf(entry->d_name, base))
            continue;
        int fd = openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held, named;
        // The name must still stand for the file locked: it goes, and nothing else.
        if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == held.st_dev &&
            named.st_ino == held.st_ino)
            unlinkat(dirFd, entry->d_name, 0);
        close(fd);
    }
    closedir(dir);
}

// Gives the new file the old file's owner and group, where the process may: a process that
// may not give the owner may still give a group it belongs to. Done before the mode is set,
// since a change of owner clears the set-id bits.
void KeepOwner(int fd, const struct stat& old)
{
    if (fchown(fd, old.st_uid, old.st_gid) != 0)
        (void)fchown(fd, static_cast<uid_t>(-1), old.st_gid);
}

// Gives the unnamed file open at fd a new unique name beside the target; linkat never
// follows a link planted at the new name, and an existing name is never reused.
int NameTemporary(int fd, const std::string& target, std::string& temp)
{
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = target + ".lhtmp." + lh::UniqueFileSuffix();
        if (linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return 0;
        if (errno != EEXIST) {
            int err = errno;
            temp.clear();
            return err;
        }
    }
    temp.clear();
    return EEXIST;
}

}  // namespace

namespace lh {

FileVersion FileVersionOf(const struct stat& st)
{
    FileVersion v;
    v.known = true;
    v.device = static_cast<uint64_t>(st.st_dev);
    v.inode = static_cast<uint64_t>(st.st_ino);
    v.size = static_cast<int64_t>(st.st_size);
    v.mtime = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    v.ctime = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return v;
}

ErrorCode WriteFileReplacing(std::string_view text, const std::string& path, std::string* error, const FileVersion* expected,
                             FileVersion* written)
{
    auto fail = [&](const std::string& file, int err) {
        if (error != nullptr)
            *error = "cannot write " + file + ": " + strerror(err);
        return kFailure;
    };
    std::string target;
    if (!FollowLinks(path, target))
        return fail(path, errno);
    // Another program's save since the caller read the file would be lost: it is said, and
    // nothing is written.
    const bool checked = expected != nullptr && expected->known;
    auto changed = [&] {
        if (error != nullptr)
            *error = "cannot write " + target + ": the file was changed by another program since it was read here; "
                     "save the document under another name";
        return kFailure;
    };
    if (checked && !StillTheVersion(target, *expected))
        return changed();
    struct stat old;
    const bool replacing = stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    const mode_t mode = replacing ? old.st_mode & 07777 : NewFileMode();

    // An unnamed file first: a save that is killed leaves nothing behind. Where the file
    // system has none, a new file of a unique name, made exclusively.
    std::string temp;
    const std::string folder = FolderOf(target);
    int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    const bool unnamed = fd >= 0;
    if (!unnamed) {
        temp = target + ".lhtmp.XXXXXX";
        fd = mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0)
            return fail(target, errno);
    }
    // Locked until it is renamed: a later save that finds it under its name leaves it alone.
    (void)flock(fd, LOCK_EX | LOCK_NB);
    int err = lh::WriteWhole(fd, text.data(), text.size(), gWriteHook);
    if (err == 0 && replacing)
        KeepOwner(fd, old);
    if (err == 0 && fchmod(fd, mode) != 0)
        err = errno;
    if (err == 0 && fsync(fd) != 0)
        err = errno;
    if (err == 0 && unnamed)
        err = NameTemporary(fd, target, temp);
    // Looked at again just before the rename: a save elsewhere while this text was written
    // is not lost either.
    const bool overtaken = err == 0 && checked && !StillTheVersion(target, *expected);
    if (err == 0 && !overtaken && rename(temp.c_str(), target.c_str()) != 0)
        err = errno;
    if ((err != 0 || overtaken) && !temp.empty())
        unlink(temp.c_str());
    // The version put in place is looked at once it has its name: naming the file and
    // renaming it move its change time. Should that fail, the file is in place all the same,
    // and the next save goes without a check.
    struct stat made;
    const bool madeKnown = err == 0 && !overtaken && written != nullptr && fstat(fd, &made) == 0;
    // Closed, and so unlocked, only once the file has its final name or is gone. Its bytes
    // reached the disk with the sync before: closing it has nothing left to fail.
    close(fd);
    if (overtaken)
        return changed();
    if (err != 0)
        return fail(target, err);
    if (written != nullptr)
        *written = madeKnown ? FileVersionOf(made) : FileVersion();
    RemoveStaleTemporaries(target, folder);
    // The rename itself reaches the disk with its folder.
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return kSuccess;
}

}  // namespace lh

namespace lh {

std::string UniqueFileSuffix()
{
    static std::mt19937 generator{std::random_device{}()};
    std::string suffix;
    for (size_t i = 0; i < kFileSuffixLength; ++i)
        suffix += kFileSuffixLetters[generator() % (sizeof kFileSuffixLetters - 1)];
    return suffix;
}

int WriteWhole(int fd, const void* data, size_t size, int (*beforeWrite)())
{
    const char* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
        if (beforeWrite != nullptr) {
            if (int injected = beforeWrite(); injected != 0)
                return injected;
        }
        ssize_t n = write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        done += static_cast<size_t>(n);
    }
    return 0;
}

}  // namespace lh

namespace lh_testing {

void SetFileWriteHook(FileWriteHook hook)
{
    gWriteHook = hook;
}

}  // namespace lh_testing
