// FilesMetadata.cpp — where a file's Finder information and resource fork are kept: in the
// extended attributes user.com.apple.FinderInfo and user.com.apple.ResourceFork, or in an
// AppleDouble "._name" file beside it where the file system refuses extended attributes.
//
// Rules: a file keeps both in one place. Reading prefers an attribute that is present, then
// the side file. Writing goes to the side file once one exists (or while the test switch
// forces side files, or when the file system refuses attributes); a resource fork too large
// for an attribute moves everything into a new side file and removes the attributes.
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "CoreServices/AppleDouble.h"
#include "CoreServices/FilesInternal.h"
#include "testing.h"
#include "QMExtensions.h"

namespace qm_files {

namespace {

constexpr char kFinderInfoAttr[] = "user.com.apple.FinderInfo";
constexpr char kResourceForkAttr[] = "user.com.apple.ResourceFork";
// Room for the largest resource fork and generous headers; anything larger is not ours.
constexpr off_t kMaxSideFileSize = static_cast<off_t>(kMaxResourceForkSize) + 1024 * 1024;

bool gForceAppleDouble = false;

enum class AttrState { Present, Absent, Unsupported };

std::string SideFileOf(const std::string& posixFile)
{
    return JoinPath(ParentOf(posixFile), "._" + LastElementOf(posixFile));
}

bool AllZero(const uint8_t* bytes, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

OSErr GetAttr(const std::string& path, const char* name, std::string* value, AttrState* state)
{
    // A small value (Finder information is 32 bytes) comes in one call; a larger one is
    // measured first, and measured again a few times when its size changes in between.
    char small[64];
    ssize_t got = getxattr(path.c_str(), name, small, sizeof small);
    if (got >= 0)
        value->assign(small, static_cast<size_t>(got));
    for (int attempt = 0; got < 0 && errno == ERANGE && attempt < 4; ++attempt) {
        ssize_t size = getxattr(path.c_str(), name, nullptr, 0);
        if (size < 0)
            break;   // errno says why
        value->resize(static_cast<size_t>(size));
        got = getxattr(path.c_str(), name, value->data(), value->size());
        if (got >= 0)
            value->resize(static_cast<size_t>(got));
    }
    if (got >= 0) {
        *state = AttrState::Present;
        return noErr;
    }
    if (errno == ENODATA) {
        *state = AttrState::Absent;
        return noErr;
    }
    if (errno == ENOTSUP) {
        *state = AttrState::Unsupported;
        return noErr;
    }
    return errno == ERANGE ? OSErr(ioErr) : ErrnoToOSErr(errno);
}

// Sets the attribute, or removes it when the value is empty. Answers the errno (0 on success).
int SetAttr(const std::string& path, const char* name, const std::string& value)
{
    if (value.empty()) {
        if (removexattr(path.c_str(), name) == 0 || errno == ENODATA)
            return 0;
        return errno;
    }
    return setxattr(path.c_str(), name, value.data(), value.size(), 0) == 0 ? 0 : errno;
}

OSErr LoadSideFile(const std::string& side, bool* exists, SideFileContents* contents)
{
    *exists = false;
    int fd = QMOpenRegularFile(side.c_str(), O_RDONLY | O_NOFOLLOW);
    if (fd < 0) {
        if (errno == ENOENT)
            return noErr;
        // A link, a folder or a pipe is no side file of ours.
        return errno == ELOOP || QMIsNotRegularFileError(errno) ? OSErr(ioErr) : ErrnoToOSErr(errno);
    }
    struct stat st;
    OSErr err = noErr;
    if (fstat(fd, &st) != 0 || st.st_size > kMaxSideFileSize)
        err = ioErr;
    std::string bytes;
    if (err == noErr) {
        bytes.resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        bytes.resize(done);
    }
    close(fd);
    if (err != noErr)
        return err;
    if (!ParseAppleDouble(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), contents))
        return ioErr;
    *exists = true;
    return noErr;
}

// Replaces the side file in one step (a new file renamed over the old), or removes it when
// there is nothing left to keep.
OSErr StoreSideFile(const std::string& side, const SideFileContents& contents)
{
    if (AllZero(contents.finderInfo, 32) && contents.resourceFork.empty()) {
        if (unlink(side.c_str()) == 0 || errno == ENOENT)
            return noErr;
        return ErrnoToOSErr(errno);
    }
    std::string bytes = MakeAppleDouble(contents);
    std::string temp = side + ".XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return ErrnoToOSErr(errno);
    OSErr err = noErr;
    if (fchmod(fd, 0644) != 0)
        err = ErrnoToOSErr(errno);
    size_t done = 0;
    while (err == noErr && done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            err = ErrnoToOSErr(errno);
        else
            done += static_cast<size_t>(n);
    }
    if (close(fd) != 0 && err == noErr)
        err = ErrnoToOSErr(errno);
    if (err == noErr && rename(temp.c_str(), side.c_str()) != 0)
        err = ErrnoToOSErr(errno);
    if (err != noErr)
        unlink(temp.c_str());
    return err;
}

bool SideFileExists(const std::string& posixFile)
{
    struct stat st;
    return lstat(SideFileOf(posixFile).c_str(), &st) == 0;
}

// Reads one attribute's value: the attribute when present, else the side file's entry.
OSErr ReadStored(const std::string& posixFile, bool finderInfo, std::string* value)
{
    value->clear();
    if (!gForceAppleDouble) {
        AttrState state;
        OSErr err = GetAttr(posixFile, finderInfo ? kFinderInfoAttr : kResourceForkAttr, value, &state);
        if (err != noErr || state == AttrState::Present)
            return err;
    }
    SideFileContents contents;
    bool exists;
    OSErr err = LoadSideFile(SideFileOf(posixFile), &exists, &contents);
    if (err != noErr || !exists)
        return err;
    if (finderInfo)
        value->assign(reinterpret_cast<const char*>(contents.finderInfo), 32);
    else
        *value = std::move(contents.resourceFork);
    return noErr;
}

OSErr WriteStored(const std::string& posixFile, const uint8_t* finderInfo, const std::string* resourceFork)
{
    bool useSideFile = gForceAppleDouble || SideFileExists(posixFile);
    if (!useSideFile) {
        int err = finderInfo != nullptr
                      ? SetAttr(posixFile, kFinderInfoAttr,
                                AllZero(finderInfo, 32) ? std::string()
                                                        : std::string(reinterpret_cast<const char*>(finderInfo), 32))
                      : SetAttr(posixFile, kResourceForkAttr, *resourceFork);
        if (err == 0)
            return noErr;
        bool tooLarge = resourceFork != nullptr && (err == E2BIG || err == ENOSPC || err == ERANGE);
        if (err != ENOTSUP && !tooLarge)
            return ErrnoToOSErr(err);
        useSideFile = true;
    }
    std::string side = SideFileOf(posixFile);
    SideFileContents contents;
    bool exists;
    OSErr err = LoadSideFile(side, &exists, &contents);
    if (err != noErr)
        return err;   // a damaged side file is left for the user, not overwritten
    if (!exists && !gForceAppleDouble) {
        // Moving to a side file: take along what the attributes hold.
        std::string value;
        AttrState state;
        if (GetAttr(posixFile, kFinderInfoAttr, &value, &state) == noErr && state == AttrState::Present)
            memcpy(contents.finderInfo, value.data(), value.size() < 32 ? value.size() : 32);
        if (GetAttr(posixFile, kResourceForkAttr, &value, &state) == noErr && state == AttrState::Present)
            contents.resourceFork = value;
    }
    if (finderInfo != nullptr)
        memcpy(contents.finderInfo, finderInfo, 32);
    else
        contents.resourceFork = *resourceFork;
    err = StoreSideFile(side, contents);
    if (err == noErr && !gForceAppleDouble) {
        removexattr(posixFile.c_str(), kFinderInfoAttr);
        removexattr(posixFile.c_str(), kResourceForkAttr);
    }
    return err;
}

}  // namespace

OSErr ReadFinderInfo(const std::string& posixFile, uint8_t finderInfo[32])
{
    memset(finderInfo, 0, 32);
    std::string value;
    OSErr err = ReadStored(posixFile, true, &value);
    if (err == noErr)
        memcpy(finderInfo, value.data(), value.size() < 32 ? value.size() : 32);
    return err;
}

OSErr WriteFinderInfo(const std::string& posixFile, const uint8_t finderInfo[32])
{
    return WriteStored(posixFile, finderInfo, nullptr);
}

OSErr ReadResourceFork(const std::string& posixFile, std::string* bytes)
{
    OSErr err = ReadStored(posixFile, false, bytes);
    if (err == noErr && bytes->size() > kMaxResourceForkSize)
        return ioErr;
    return err;
}

OSErr WriteResourceFork(const std::string& posixFile, const std::string& bytes)
{
    if (bytes.size() > kMaxResourceForkSize)
        return dskFulErr;
    return WriteStored(posixFile, nullptr, &bytes);
}

OSErr ResourceForkLength(const std::string& posixFile, long long* length)
{
    *length = 0;
    if (!gForceAppleDouble) {
        ssize_t size = getxattr(posixFile.c_str(), kResourceForkAttr, nullptr, 0);
        if (size >= 0) {
            *length = size;
            return noErr;
        }
        if (errno != ENODATA && errno != ENOTSUP)
            return ErrnoToOSErr(errno);
    }
    std::string bytes;
    OSErr err = ReadStored(posixFile, false, &bytes);
    *length = static_cast<long long>(bytes.size());
    return err;
}

void RemoveSideFile(const std::string& posixFile)
{
    unlink(SideFileOf(posixFile).c_str());
}

bool IsSideFileName(const std::string& posixName)
{
    return posixName.size() >= 2 && posixName[0] == '.' && posixName[1] == '_';
}

bool AppleDoubleForced()
{
    return gForceAppleDouble;
}

void SetAppleDoubleForced(bool on)
{
    gForceAppleDouble = on;
}

}  // namespace qm_files

void qm_testing::ForceAppleDouble(bool on)
{
    qm_files::SetAppleDoubleForced(on);
}
