// MoreFilesX.cpp — deleting a folder's contents, bumping a modification date and copying
// files and folders with both forks, every step relative to a folder descriptor opened
// without following links (see MoreFilesX.h).
#include "CoreServices/MoreFilesX.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CoreServices/FilesInternal.h"
#include "QMExtensions.h"

namespace {

using namespace qm_files;

constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Closes a descriptor when the scope ends.
class Fd {
public:
    explicit Fd(int fd) : mFd(fd) {}
    ~Fd()
    {
        if (mFd >= 0)
            close(mFd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return mFd; }

private:
    int mFd;
};

void Keep(OSErr* first, OSErr err)
{
    if (*first == noErr && err != noErr)
        *first = err;
}

// Every name in the folder, side files included ("." and ".." left out).
OSErr RawNames(int dirFd, std::vector<std::string>* names)
{
    int listFd = dup(dirFd);
    DIR* dir = listFd >= 0 ? fdopendir(listFd) : nullptr;
    if (dir == nullptr) {
        OSErr err = ErrnoToOSErr(errno);
        if (listFd >= 0)
            close(listFd);
        return err;
    }
    errno = 0;
    while (dirent* d = readdir(dir)) {
        if (strcmp(d->d_name, ".") != 0 && strcmp(d->d_name, "..") != 0)
            names->emplace_back(d->d_name);
        errno = 0;
    }
    OSErr err = errno != 0 ? ErrnoToOSErr(errno) : OSErr(noErr);
    closedir(dir);
    return err;
}

// --- Deleting ---

OSErr DeleteInside(int dirFd, int depth);

OSErr DeleteEntry(int dirFd, const std::string& name, int depth)
{
    struct stat st;
    if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? OSErr(noErr) : ErrnoToOSErr(errno);
    if (S_ISDIR(st.st_mode)) {
        // A locked or unreadable folder is opened up first: its contents go too.
        if ((st.st_mode & S_IRWXU) != S_IRWXU)
            fchmodat(dirFd, name.c_str(), (st.st_mode & 07777) | S_IRWXU, AT_SYMLINK_NOFOLLOW);
        int sub = openat(dirFd, name.c_str(), kDirFlags);
        if (sub < 0)
            return ErrnoToOSErr(errno);
        OSErr err;
        {
            Fd guard(sub);
            err = DeleteInside(sub, depth + 1);
        }
        if (unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) != 0)
            Keep(&err, errno == EEXIST ? OSErr(fBsyErr) : ErrnoToOSErr(errno));
        return err;
    }
    if (S_ISREG(st.st_mode)) {
        OpenState open = OpenForksOf(st);
        if (open.data || open.resource)
            return fBsyErr;
    }
    if (unlinkat(dirFd, name.c_str(), 0) != 0)
        return errno == ENOENT ? OSErr(noErr) : ErrnoToOSErr(errno);
    return noErr;
}

OSErr DeleteInside(int dirFd, int depth)
{
    // Paths cannot nest deeper than the longest path; a deeper tree is not ours to walk.
    if (depth > PATH_MAX / 2)
        return bdNamErr;
    std::vector<std::string> names;
    OSErr first = RawNames(dirFd, &names);
    for (const std::string& name : names)
        Keep(&first, DeleteEntry(dirFd, name, depth));
    return first;
}

// Deletes one item of a folder, whatever it is.
OSErr DeleteItem(int dirFd, const std::string& name)
{
    return DeleteEntry(dirFd, name, 0);
}

// --- Copying ---

OSErr CopyBytes(int from, int to)
{
    for (;;) {
        ssize_t n = copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
        if (n == 0)
            return noErr;
        if (n > 0)
            continue;
        if (errno == EINTR)
            continue;
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
            return ErrnoToOSErr(errno);
        break;   // this pair of file systems cannot: copy by reading and writing
    }
    char buffer[65536];
    for (;;) {
        ssize_t n = read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return ErrnoToOSErr(errno);
        if (n == 0)
            return noErr;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(to, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0)
                return ErrnoToOSErr(errno);
            done += w;
        }
    }
}

bool AllZero(const uint8_t* bytes, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

// Finder information and resource fork go where the copy's file system keeps them.
OSErr CopyMetadata(const std::string& fromPosix, const std::string& toPosix)
{
    uint8_t finderInfo[32];
    OSErr err = ReadFinderInfo(fromPosix, finderInfo);
    if (err == noErr && !AllZero(finderInfo, sizeof finderInfo))
        err = WriteFinderInfo(toPosix, finderInfo);
    std::string fork;
    if (err == noErr)
        err = ReadResourceFork(fromPosix, &fork);
    if (err == noErr && !fork.empty())
        err = WriteResourceFork(toPosix, fork);
    return err;
}

void CopyTimes(int fd, const struct stat& st)
{
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    futimens(fd, times);
}

// The last step of copying a file or folder: the source's permissions and times on the copy.
OSErr FinishCopy(int to, const struct stat& st)
{
    if (fchmod(to, st.st_mode & 07777) != 0)
        return ErrnoToOSErr(errno);
    CopyTimes(to, st);
    return noErr;
}

OSErr CopyEntry(int fromDir, const std::string& fromName, const std::string& fromPosix, int toDir,
                const std::string& toName, const std::string& toPosix, int depth);

OSErr CopyFolderContents(int from, const std::string& fromPosix, int to, const std::string& toPosix, int depth)
{
    if (depth > PATH_MAX / 2)
        return bdNamErr;
    std::vector<std::string> names;
    OSErr err = RawNames(from, &names);
    for (size_t i = 0; err == noErr && i < names.size(); ++i) {
        if (IsSideFileName(names[i]))
            continue;   // a side file's contents travel with the file it belongs to
        err = CopyEntry(from, names[i], JoinPath(fromPosix, names[i]), to, names[i], JoinPath(toPosix, names[i]),
                        depth + 1);
    }
    return err;
}

OSErr CopyEntry(int fromDir, const std::string& fromName, const std::string& fromPosix, int toDir,
                const std::string& toName, const std::string& toPosix, int depth)
{
    struct stat st;
    if (fstatat(fromDir, fromName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return ErrnoToOSErr(errno);
    if (S_ISLNK(st.st_mode)) {
        std::vector<char> target(static_cast<size_t>(PATH_MAX) + 1);
        ssize_t n = readlinkat(fromDir, fromName.c_str(), target.data(), target.size() - 1);
        if (n < 0)
            return ErrnoToOSErr(errno);
        target[static_cast<size_t>(n)] = '\0';
        return symlinkat(target.data(), toDir, toName.c_str()) == 0 ? OSErr(noErr) : ErrnoToOSErr(errno);
    }
    if (S_ISDIR(st.st_mode)) {
        int from = openat(fromDir, fromName.c_str(), kDirFlags);
        if (from < 0)
            return ErrnoToOSErr(errno);
        Fd fromGuard(from);
        if (mkdirat(toDir, toName.c_str(), 0700) != 0)
            return ErrnoToOSErr(errno);
        int to = openat(toDir, toName.c_str(), kDirFlags);
        if (to < 0)
            return ErrnoToOSErr(errno);
        Fd toGuard(to);
        OSErr err = CopyFolderContents(from, fromPosix, to, toPosix, depth);
        if (err != noErr)
            return err;
        return FinishCopy(to, st);
    }
    if (!S_ISREG(st.st_mode))
        return notAFileErr;
    int from = QMOpenRegularFileAt(fromDir, fromName.c_str(), O_RDONLY | O_NOFOLLOW);
    if (from < 0)
        return ErrnoToOSErr(errno);
    Fd fromGuard(from);
    int to = openat(toDir, toName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (to < 0)
        return ErrnoToOSErr(errno);
    Fd toGuard(to);
    OSErr err = CopyBytes(from, to);
    if (err == noErr)
        err = CopyMetadata(fromPosix, toPosix);
    if (err != noErr)
        return err;
    // The permissions last: a locked source makes a locked copy, which could not take its
    // Finder information any more.
    return FinishCopy(to, st);
}

bool Inside(const std::string& path, const std::string& folder)
{
    if (folder == "/")
        return true;
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                              path[folder.size()] == '/');
}

std::atomic<unsigned> gCopySerial{0};

}  // namespace

OSErr FSDeleteContainerContents(const FSRef* container)
{
    std::string folder;
    OSErr err = PosixOfRef(container, &folder);
    if (err != noErr)
        return err;
    // A link in the folder's place is no folder: emptying it would empty whatever it leads
    // to, so it is refused like a file. Nothing inside the folder is followed either.
    int fd = open(folder.c_str(), kDirFlags);
    if (fd < 0)
        return errno == ENOTDIR || errno == ELOOP ? OSErr(errFSNotAFolder) : ErrnoToOSErr(errno);
    Fd guard(fd);
    struct stat st;
    if (fstat(fd, &st) == 0 && (st.st_mode & S_IRWXU) != S_IRWXU)
        fchmod(fd, (st.st_mode & 07777) | S_IRWXU);
    ForgetResolvedFolders();
    return DeleteInside(fd, 0);
}

OSErr FSBumpDate(const FSRef* ref)
{
    std::string posix;
    OSErr err = PosixOfRef(ref, &posix);
    if (err != noErr)
        return err;
    struct stat st;
    if (stat(posix.c_str(), &st) != 0)
        return fnfErr;
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    time_t when = now.tv_sec;
    if (st.st_mtim.tv_sec == when)
        ++when;
    struct timespec times[2] = {{0, UTIME_OMIT}, {when, 0}};
    if (utimensat(AT_FDCWD, posix.c_str(), times, 0) != 0)
        return ErrnoToOSErr(errno);
    return noErr;
}

OSErr FSCopyObject(const FSRef* source, const FSRef* destDir, UniCharCount nameLength, const UniChar* copyName,
                   FSRef* newRef)
{
    std::string from, folder, name;
    OSErr err = PosixOfRef(source, &from);
    if (err == noErr)
        err = PosixOfRef(destDir, &folder);
    if (err != noErr)
        return err;
    struct stat st, dst;
    if (lstat(from.c_str(), &st) != 0)
        return fnfErr;
    if (stat(folder.c_str(), &dst) != 0)
        return dirNFErr;
    if (!S_ISDIR(dst.st_mode))
        return errFSNotAFolder;
    if (from == "/")
        return paramErr;
    if (copyName != nullptr && nameLength > 0)
        err = PosixNameOfUnicode(nameLength, copyName, &name);
    else
        name = LastElementOf(from);
    if (err != noErr)
        return err;
    std::string target = JoinPath(folder, name);
    // A folder copied into itself would never end; replacing a folder that holds the source
    // would delete the source before it is copied.
    if (S_ISDIR(st.st_mode) && Inside(folder, from))
        return paramErr;
    struct stat existing;
    bool replacing = lstat(target.c_str(), &existing) == 0;
    if (replacing && target == from)
        return paramErr;
    if (replacing && S_ISDIR(existing.st_mode) && Inside(from, target))
        return paramErr;
    if (replacing && S_ISREG(existing.st_mode)) {
        OpenState open = OpenForksOf(existing);
        if (open.data || open.resource)
            return fBsyErr;
    }

    int toDir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (toDir < 0)
        return ErrnoToOSErr(errno);
    Fd toGuard(toDir);
    int fromDir = open(ParentOf(from).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fromDir < 0)
        return ErrnoToOSErr(errno);
    Fd fromGuard(fromDir);

    // The copy is made under a temporary name and takes the real name only when complete.
    char temporary[64];
    snprintf(temporary, sizeof temporary, ".qmcopy-%ld-%u", static_cast<long>(getpid()), gCopySerial++);
    err = CopyEntry(fromDir, LastElementOf(from), from, toDir, temporary, JoinPath(folder, temporary), 0);
    if (err != noErr) {
        DeleteItem(toDir, temporary);
        DeleteItem(toDir, std::string("._") + temporary);
        return err;
    }
    // A file's side file (where the file system refuses attributes) goes with it; one left
    // by the item being replaced must not lend the copy its Finder information.
    const bool plainFile = S_ISREG(st.st_mode);
    if (plainFile || (replacing && S_ISREG(existing.st_mode)))
        RemoveSideFile(target);
    bool done = renameat2(toDir, temporary, toDir, name.c_str(), RENAME_NOREPLACE) == 0;
    if (!done && (errno == EEXIST || errno == EINVAL)) {
        if (lstat(target.c_str(), &existing) != 0) {
            done = renameat(toDir, temporary, toDir, name.c_str()) == 0;
        } else if (!S_ISDIR(existing.st_mode) && !S_ISDIR(st.st_mode)) {
            done = renameat(toDir, temporary, toDir, name.c_str()) == 0;   // replaces in one step
        } else if (renameat2(toDir, temporary, toDir, name.c_str(), RENAME_EXCHANGE) == 0) {
            done = true;
            DeleteItem(toDir, temporary);   // now the replaced item
        } else {
            err = DeleteItem(toDir, name);
            done = err == noErr && renameat(toDir, temporary, toDir, name.c_str()) == 0;
        }
    }
    if (!done) {
        if (err == noErr)
            err = ErrnoToOSErr(errno);
        DeleteItem(toDir, temporary);
        DeleteItem(toDir, std::string("._") + temporary);
        return err;
    }
    std::string temporarySide = std::string("._") + temporary;
    struct stat side;
    if (plainFile && fstatat(toDir, temporarySide.c_str(), &side, AT_SYMLINK_NOFOLLOW) == 0)
        renameat(toDir, temporarySide.c_str(), toDir, ("._" + name).c_str());
    if (!plainFile)
        ForgetResolvedFolders();   // a folder may have taken another's place
    return newRef != nullptr ? RefOfPosix(target, newRef) : OSErr(noErr);
}
