// UFileReplace.cpp — the host's safe replacement of a file (documents, libraries): the new
// text goes into an unnamed or uniquely named temporary file in the target's own folder,
// which takes the old file's mode, reaches the disk and is then renamed over the target.
#include <fcntl.h>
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

std::string UniqueSuffix()
{
    static std::mt19937 generator{std::random_device{}()};
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string suffix;
    for (int i = 0; i < 8; ++i)
        suffix += kLetters[generator() % (sizeof kLetters - 1)];
    return suffix;
}

int WriteAll(int fd, std::string_view text)
{
    size_t done = 0;
    while (done < text.size()) {
        if (gWriteHook != nullptr) {
            if (int injected = gWriteHook(); injected != 0)
                return injected;
        }
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        done += static_cast<size_t>(n);
    }
    return 0;
}

// Gives the unnamed file open at fd a new unique name beside the target; linkat never
// follows a link planted at the new name, and an existing name is never reused.
int NameTemporary(int fd, const std::string& target, std::string& temp)
{
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = target + ".lhtmp." + UniqueSuffix();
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

ErrorCode WriteFileReplacing(std::string_view text, const std::string& path, std::string* error)
{
    auto fail = [&](const std::string& file, int err) {
        if (error != nullptr)
            *error = "cannot write " + file + ": " + strerror(err);
        return kFailure;
    };
    std::string target;
    if (!FollowLinks(path, target))
        return fail(path, errno);
    struct stat old;
    const mode_t mode = stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode) ? old.st_mode & 07777 : NewFileMode();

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
    int err = WriteAll(fd, text);
    if (err == 0 && fchmod(fd, mode) != 0)
        err = errno;
    if (err == 0 && fsync(fd) != 0)
        err = errno;
    if (err == 0 && unnamed)
        err = NameTemporary(fd, target, temp);
    if (close(fd) != 0 && err == 0)
        err = errno;
    if (err == 0 && rename(temp.c_str(), target.c_str()) != 0)
        err = errno;
    if (err != 0) {
        if (!temp.empty())
            unlink(temp.c_str());
        return fail(target, err);
    }
    // The rename itself reaches the disk with its folder.
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return kSuccess;
}

}  // namespace lh

namespace lh_testing {

void SetFileWriteHook(FileWriteHook hook)
{
    gWriteHook = hook;
}

}  // namespace lh_testing
