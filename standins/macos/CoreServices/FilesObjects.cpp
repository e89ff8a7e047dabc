// FilesObjects.cpp — making, renaming and deleting items named by file references, with
// Unicode names (FSCreateFileUnicode, FSCreateDirectoryUnicode, FSRenameUnicode,
// FSDeleteObject).
#include <fcntl.h>
#include <sys/stat.h>
#include <unicode/ustring.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <vector>

#include "CoreServices/Files.h"
#include "CoreServices/FilesInternal.h"

namespace qm_files {

// Creates, renames and deletes disk items that callers name by FSRef and UTF-16 name, turning each
// request into POSIX calls and their failures into OSErr codes. A reference becomes a path through
// PosixOfRef, and a new name must pass PosixNameOfUnicode before it is joined to its folder. Both
// create calls share NewItemPath before the system call and AnswerNewItem after it. Renaming or
// removing a folder also drops the cached folder paths, and a renamed file takes its "._" side
// file along.
OSErr PosixNameOfUnicode(UniCharCount length, const UniChar* name, std::string* posixName)
{
    if (name == nullptr || length == 0 || length > 255)
        return bdNamErr;
    std::vector<UChar> units(name, name + length);
    if (std::find(units.begin(), units.end(), 0) != units.end())
        return bdNamErr;
    UErrorCode status = U_ZERO_ERROR;
    int32_t bytes = 0;
    // With no buffer this call only measures: ICU sets bytes and reports U_BUFFER_OVERFLOW_ERROR,
    // so that one error is expected here.
    u_strToUTF8(nullptr, 0, &bytes, units.data(), static_cast<int32_t>(length), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return bdNamErr;   // an unpaired surrogate has no UTF-8 form
    std::string utf8(static_cast<size_t>(bytes), '\0');
    status = U_ZERO_ERROR;
    // The buffer holds exactly the counted bytes with no room for a closing zero, which ICU
    // answers with a warning and not a failure.
    u_strToUTF8(utf8.data(), bytes, nullptr, units.data(), static_cast<int32_t>(length), &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING)
        return bdNamErr;
    std::replace(utf8.begin(), utf8.end(), '/', ':');
    // NAME_MAX counts UTF-8 bytes, so a name within 255 units can still be too long: 200 units of
    // "é" make 400 bytes.
    if (utf8 == "." || utf8 == ".." || utf8.size() > NAME_MAX)
        return bdNamErr;
    *posixName = utf8;
    return noErr;
}

}  // namespace qm_files

namespace {

using namespace qm_files;

// The folder a reference names; errFSNotAFolder when it is something else.
OSErr FolderOfRef(const FSRef* ref, std::string* folder)
{
    OSErr err = PosixOfRef(ref, folder);
    if (err != noErr)
        return err;
    struct stat st;
    if (stat(folder->c_str(), &st) != 0)
        return dirNFErr;
    return S_ISDIR(st.st_mode) ? OSErr(noErr) : OSErr(errFSNotAFolder);
}

// Runs once the item is on disk, so an error from here means the reference or specification could
// not be given; the item stays.
OSErr AnswerNewItem(const std::string& posix, FSRef* newRef, FSSpec* newSpec)
{
    if (newRef != nullptr) {
        OSErr err = RefOfPosix(posix, newRef);
        if (err != noErr)
            return err;
    }
    return newSpec != nullptr ? SpecOfPosix(posix, newSpec) : OSErr(noErr);
}

// "/a/b.txt" gives "/a/._b.txt".
std::string SideFileName(const std::string& posixPath)
{
    return JoinPath(ParentOf(posixPath), "._" + LastElementOf(posixPath));
}

// The path of a new item of the name in the folder parentRef; no catalog information may be
// asked to be set (paramErr).
OSErr NewItemPath(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                  FSCatalogInfoBitmap whichInfo, std::string* posix)
{
    if (whichInfo != kFSCatInfoNone)
        return paramErr;
    std::string folder, posixName;
    OSErr err = FolderOfRef(parentRef, &folder);
    if (err == noErr)
        err = PosixNameOfUnicode(nameLength, name, &posixName);
    if (err == noErr)
        *posix = JoinPath(folder, posixName);
    return err;
}

}  // namespace

OSErr FSCreateFileUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                          FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo, FSRef* newRef,
                          FSSpec* newSpec)
{
    std::string posix;
    OSErr err = NewItemPath(parentRef, nameLength, name, whichInfo, &posix);
    if (err != noErr)
        return err;
    // O_EXCL makes the existence test and the creation one step: a taken name, even a dangling
    // link, fails with EEXIST, reported as dupFNErr.
    int fd = open(posix.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0644);
    if (fd < 0)
        return ErrnoToOSErr(errno);
    close(fd);
    return AnswerNewItem(posix, newRef, newSpec);
}

OSErr FSCreateDirectoryUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                               FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo, FSRef* newRef,
                               FSSpec* newSpec, UInt32* newDirID)
{
    std::string posix;
    OSErr err = NewItemPath(parentRef, nameLength, name, whichInfo, &posix);
    if (err != noErr)
        return err;
    if (mkdir(posix.c_str(), 0755) != 0)
        return ErrnoToOSErr(errno);
    if (newDirID != nullptr) {
        struct stat st;
        SInt32 id = 0;
        if (stat(posix.c_str(), &st) != 0)
            return ErrnoToOSErr(errno);
        // Registers the folder by device and inode, so that FolderOfId can find it by this number.
        // Fresh ids run from 16 to below INT32_MAX, so the cast loses nothing.
        if ((err = IdOfNode(posix, st, &id)) != noErr)
            return err;
        *newDirID = static_cast<UInt32>(id);
    }
    return AnswerNewItem(posix, newRef, newSpec);
}

OSErr FSRenameUnicode(const FSRef* ref, UniCharCount nameLength, const UniChar* name,
                      TextEncoding textEncodingHint, FSRef* newRef)
{
    std::string posix, posixName;
    OSErr err = PosixOfRef(ref, &posix);
    if (err == noErr)
        err = PosixNameOfUnicode(nameLength, name, &posixName);
    if (err != noErr)
        return err;
    struct stat st;
    if (lstat(posix.c_str(), &st) != 0)
        return fnfErr;
    if (posix == "/")
        return bdNamErr;   // the volume's root keeps the volume's name
    // The missing owner write bit stands for the lock. It must be tested here, as rename does not
    // look at a file's own write bit.
    if (S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0)
        return fLckdErr;
    std::string target = JoinPath(ParentOf(posix), posixName);
    // An unchanged name skips the rename, since RENAME_NOREPLACE would find the item itself at the
    // target and fail with EEXIST.
    if (target != posix) {
        // Never over another item, not even in the moment between a check and the rename.
        if (renameat2(AT_FDCWD, posix.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
            // A file system that does not support RENAME_NOREPLACE answers EINVAL; only then do
            // the lstat check and plain rename below run.
            if (errno != EINVAL)
                return ErrnoToOSErr(errno);
            struct stat taken;
            if (lstat(target.c_str(), &taken) == 0)
                return dupFNErr;
            if (rename(posix.c_str(), target.c_str()) != 0)
                return ErrnoToOSErr(errno);
        }
        if (S_ISDIR(st.st_mode))
            ForgetResolvedFolders();
        // The side file of a file on a file system without attributes goes with it.
        std::string side = SideFileName(posix);
        struct stat sst;
        // The result is not reported, because the item itself has already moved.
        if (!S_ISDIR(st.st_mode) && lstat(side.c_str(), &sst) == 0 && S_ISREG(sst.st_mode))
            rename(side.c_str(), SideFileName(target).c_str());
    }
    return newRef != nullptr ? RefOfPosix(target, newRef) : OSErr(noErr);
}

OSErr FSDeleteObject(const FSRef* ref)
{
    std::string posix;
    OSErr err = PosixOfRef(ref, &posix);
    if (err != noErr)
        return err;
    struct stat st;
    if (lstat(posix.c_str(), &st) != 0)
        return fnfErr;
    if (S_ISDIR(st.st_mode)) {
        // A folder with contents may give ENOTEMPTY or EEXIST. ErrnoToOSErr would turn EEXIST into
        // dupFNErr, so it is answered as fBsyErr here.
        if (rmdir(posix.c_str()) != 0)
            return errno == EEXIST ? OSErr(fBsyErr) : ErrnoToOSErr(errno);
        ForgetResolvedFolders();
        return noErr;
    }
    // A link is removed as itself, so the state of what it leads to does not matter. For other
    // items unlink would succeed even while they are open or read-only, hence these checks first.
    if (!S_ISLNK(st.st_mode)) {
        OpenState open = OpenForksOf(st);
        if (open.data || open.resource)
            return fBsyErr;
        if (S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0)
            return fLckdErr;
    }
    if (unlink(posix.c_str()) != 0)
        return ErrnoToOSErr(errno);
    // Comes after unlink, so a failed delete leaves the side file in place.
    if (!S_ISLNK(st.st_mode))
        RemoveSideFile(posix);
    return noErr;
}
