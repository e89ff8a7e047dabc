// FilesCatalog.cpp — listing folders: the fixed listing order (bytewise by POSIX name, side
// files hidden), entries by index for PBGetCatInfoSync, and catalog iterators with their
// bulk reads (FSOpenIterator, FSGetCatalogInfoBulk, FSCloseIterator).
//
// A listing never follows a symbolic link: an entry's node flags come from the entry itself,
// so a link to a folder is no folder and a walk that descends by those flags cannot loop.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

#include "CoreServices/Files.h"
#include "CoreServices/FilesInternal.h"

struct OpaqueFSIterator {
    std::string folder;                // canonical POSIX path of the container
    int folderFd = -1;                 // the container, for stat calls relative to it
    std::vector<std::string> names;    // the listing, read when the iterator opened
    size_t next = 0;
    std::string entryPath;             // room for one entry's path, reused
};

namespace qm_files {

namespace {

std::set<FSIterator> gIterators;

// The last listing asked for by index, kept while the folder is unchanged, so that walking
// a folder entry by entry reads it once rather than once per entry.
struct CachedListing {
    std::string folder;
    dev_t dev = 0;
    ino_t ino = 0;
    struct timespec modified = {};
    std::vector<std::string> names;
};
CachedListing gCachedListing;

bool SameTime(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

OSErr ReadNames(DIR* dir, std::vector<std::string>* names)
{
    names->clear();
    errno = 0;
    while (dirent* d = readdir(dir)) {
        const char* name = d->d_name;
        if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0 || IsSideFileName(name))
            continue;
        names->emplace_back(name);
        errno = 0;
    }
    if (errno != 0)
        return ErrnoToOSErr(errno);
    // std::string compares its bytes as unsigned char: bytewise order.
    std::sort(names->begin(), names->end());
    return noErr;
}

UInt16 NodeFlagsOf(const struct stat& entry)
{
    UInt16 flags = 0;
    if (S_ISDIR(entry.st_mode)) {
        flags |= kFSNodeIsDirectoryMask;
        return flags;
    }
    if (S_ISREG(entry.st_mode) && (entry.st_mode & S_IWUSR) == 0)
        flags |= kFSNodeLockedMask;
    if (S_ISREG(entry.st_mode) && entry.st_nlink > 1)
        flags |= kFSNodeHardLinkMask;
    OpenState open = OpenForksOf(entry);
    if (open.data)
        flags |= kFSNodeDataOpenMask;
    if (open.resource)
        flags |= kFSNodeResOpenMask;
    if (open.data || open.resource)
        flags |= kFSNodeForkOpenMask;
    return flags;
}

}  // namespace

OSErr ListFolder(const std::string& posixFolder, std::vector<std::string>* names)
{
    DIR* dir = opendir(posixFolder.c_str());
    if (dir == nullptr)
        return errno == ENOTDIR ? OSErr(errFSNotAFolder) : ErrnoToOSErr(errno);
    OSErr err = ReadNames(dir, names);
    closedir(dir);
    return err;
}

OSErr ItemAtIndex(short vRefNum, long dirID, short index, Item* item)
{
    if (!IsRootVolume(vRefNum))
        return nsvErr;
    if (index <= 0)
        return paramErr;
    // Folder 0 is the default folder, or the volume's root when a volume is named.
    std::string folder;
    OSErr err = noErr;
    if (dirID == 0 && vRefNum == 0)
        err = DefaultFolder(&folder);
    else if (dirID == 0)
        folder = "/";
    else
        err = dirID == fsRtParID ? OSErr(dirNFErr) : FolderOfId(dirID, &folder);
    if (err != noErr)
        return err;
    struct stat fst;
    if (stat(folder.c_str(), &fst) != 0)
        return dirNFErr;
    CachedListing& cache = gCachedListing;
    if (cache.folder != folder || cache.dev != fst.st_dev || cache.ino != fst.st_ino ||
        !SameTime(cache.modified, fst.st_mtim)) {
        cache = CachedListing();
        err = ListFolder(folder, &cache.names);
        if (err != noErr)
            return err;
        cache.folder = folder;
        cache.dev = fst.st_dev;
        cache.ino = fst.st_ino;
        cache.modified = fst.st_mtim;
    }
    if (static_cast<size_t>(index) > cache.names.size())
        return fnfErr;
    item->posix = JoinPath(folder, cache.names[static_cast<size_t>(index) - 1]);
    if (lstat(item->posix.c_str(), &item->st) != 0)
        return fnfErr;   // gone since the folder was read
    item->exists = true;
    return SpecOfPosix(item->posix, &item->spec);
}

void CloseAllIterators()
{
    while (!gIterators.empty())
        FSCloseIterator(*gIterators.begin());
    gCachedListing = CachedListing();
}

}  // namespace qm_files

using namespace qm_files;

OSErr FSOpenIterator(const FSRef* container, FSIteratorFlags iteratorFlags, FSIterator* iterator)
{
    if (iterator == nullptr)
        return paramErr;
    *iterator = nullptr;
    if (iteratorFlags != kFSIterateFlat)
        return errFSBadIteratorFlags;
    std::string folder;
    OSErr err = PosixOfRef(container, &folder);
    if (err != noErr)
        return err;
    // The container itself is taken as the caller named it; only its entries are not followed.
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOTDIR ? OSErr(errFSNotAFolder) : ErrnoToOSErr(errno);
    int listFd = dup(fd);
    DIR* dir = listFd >= 0 ? fdopendir(listFd) : nullptr;
    if (dir == nullptr) {
        err = ErrnoToOSErr(errno);
        if (listFd >= 0)
            close(listFd);
        close(fd);
        return err;
    }
    auto* it = new OpaqueFSIterator;
    err = ReadNames(dir, &it->names);
    closedir(dir);
    if (err != noErr) {
        close(fd);
        delete it;
        return err;
    }
    it->folder = folder;
    it->folderFd = fd;
    gIterators.insert(it);
    *iterator = it;
    return noErr;
}

OSErr FSCloseIterator(FSIterator iterator)
{
    if (gIterators.erase(iterator) == 0)
        return errFSIteratorNotFound;
    close(iterator->folderFd);
    delete iterator;
    return noErr;
}

OSErr FSGetCatalogInfoBulk(FSIterator iterator, ItemCount maximumObjects, ItemCount* actualObjects,
                           Boolean* containerChanged, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfos,
                           FSRef* refs, FSSpec* specs, HFSUniStr255* names)
{
    if (actualObjects != nullptr)
        *actualObjects = 0;
    if (containerChanged != nullptr)
        *containerChanged = false;
    if (gIterators.count(iterator) == 0)
        return errFSIteratorNotFound;
    if (maximumObjects == 0)
        return errFSBadItemCount;
    if (actualObjects == nullptr)
        return paramErr;
    // Facts beyond the node flags come from the catalog call for one reference.
    const FSCatalogInfoBitmap otherInfo = whichInfo & ~static_cast<FSCatalogInfoBitmap>(kFSCatInfoNodeFlags);
    const bool wantInfo = catalogInfos != nullptr && whichInfo != kFSCatInfoNone;
    ItemCount done = 0;
    FSRef ref;
    while (done < maximumObjects && iterator->next < iterator->names.size()) {
        const std::string& name = iterator->names[iterator->next++];
        struct stat entry;
        if (fstatat(iterator->folderFd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
            continue;   // gone since the listing was read
        std::string& posix = iterator->entryPath;
        posix.assign(iterator->folder == "/" ? std::string() : iterator->folder);
        posix += '/';
        posix += name;
        FSRef* outRef = refs != nullptr ? &refs[done] : &ref;
        if (RefOfPosix(posix, outRef) != noErr)
            continue;   // a path too long for a reference cannot be handed out
        if (wantInfo) {
            FSCatalogInfo& info = catalogInfos[done];
            memset(&info, 0, sizeof info);
            if (otherInfo != kFSCatInfoNone &&
                FSGetCatalogInfo(outRef, otherInfo, &info, nullptr, nullptr, nullptr) != noErr)
                memset(&info, 0, sizeof info);   // a link that leads nowhere has no facts beyond its flags
            if (whichInfo & kFSCatInfoNodeFlags)
                info.nodeFlags = NodeFlagsOf(entry);
        }
        if (names != nullptr || specs != nullptr) {
            OSErr err = FSGetCatalogInfo(outRef, kFSCatInfoNone, nullptr, names != nullptr ? &names[done] : nullptr,
                                         specs != nullptr ? &specs[done] : nullptr, nullptr);
            if (err != noErr)
                continue;
        }
        ++done;
    }
    *actualObjects = done;
    return iterator->next >= iterator->names.size() ? OSErr(errFSNoMoreItems) : OSErr(noErr);
}
