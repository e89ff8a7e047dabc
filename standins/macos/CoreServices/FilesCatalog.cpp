// FilesCatalog.cpp — listing folders: the fixed listing order (bytewise by POSIX name, side
// files hidden), entries by index for PBGetCatInfoSync, and catalog iterators with their
// bulk reads (FSOpenIterator, FSGetCatalogInfoBulk, FSCloseIterator, and the lighter
// QMGetCatalogEntriesBulk of walks).
//
// A listing never follows a symbolic link: an entry's node flags (and the kind the lighter
// bulk read gives, from the entry's status or else from the listing) describe the entry, so a
// link to a folder is no folder and a walk that descends by them cannot loop.
#include <dirent.h>
#include <endian.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "CoreServices/Files.h"
#include "CoreServices/FilesInternal.h"
#include "testing.h"
#include "QMExtensions.h"

// One entry of an iterator's listing: where its POSIX name starts in the listing's name
// buffer, the kind the listing told (DT_UNKNOWN when the file system did not say), and the
// name's first 16 bytes as two numbers that compare as the bytes do (zeros after the name's
// end), so that sorting seldom has to compare the names themselves.
struct QMListedEntry {
    size_t name = 0;
    unsigned char kind = DT_UNKNOWN;
    uint64_t head[2] = {0, 0};
};

struct OpaqueFSIterator {
    std::string folder;                   // canonical POSIX path of the container
    int folderFd = -1;                    // the container, for stat calls relative to it
    std::string names;                    // every name of the listing, each ending in a zero
    std::vector<QMListedEntry> entries;   // the listing, read when the iterator opened
    size_t next = 0;
    std::string entryPath;                // room for one entry's path, reused
    ItemCount passedOver = 0;             // entries left out: paths too long for a reference
    ItemCount filteredOut = 0;            // entries a listing filter dropped
};

namespace qm_files {

namespace {

// The open iterators, kept sorted by address: a walk holds a few at a time (one a folder
// level), and every call on an iterator looks it up here, which in a small contiguous list is
// a look at one or two lines rather than a walk through the nodes of a tree.
class IteratorRegistry {
public:
    bool empty() const { return mOpen.empty(); }
    FSIterator first() const { return mOpen.front(); }
    size_t count(FSIterator it) const
    {
        auto at = std::lower_bound(mOpen.begin(), mOpen.end(), it);
        return at != mOpen.end() && *at == it ? 1 : 0;
    }
    void insert(FSIterator it)
    {
        auto at = std::lower_bound(mOpen.begin(), mOpen.end(), it);
        if (at == mOpen.end() || *at != it)
            mOpen.insert(at, it);
    }
    size_t erase(FSIterator it)
    {
        auto at = std::lower_bound(mOpen.begin(), mOpen.end(), it);
        if (at == mOpen.end() || *at != it)
            return 0;
        mOpen.erase(at);
        return 1;
    }

private:
    std::vector<FSIterator> mOpen;
};
IteratorRegistry gIterators;
bool gListingKindsHidden = false;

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

// "." and "..", and the side files ("._name"), are no entries of a listing.
bool IsListed(const char* name)
{
    if (name[0] != '.')
        return true;
    return name[1] != '\0' && name[1] != '_' && !(name[1] == '.' && name[2] == '\0');
}

// Calls add(name, kind) for every entry of the listing, in the order the system reads them.
template <typename Add>
OSErr ReadListing(DIR* dir, Add add)
{
    errno = 0;
    while (dirent* d = readdir(dir)) {
        if (IsListed(d->d_name))
            add(d->d_name, gListingKindsHidden ? static_cast<unsigned char>(DT_UNKNOWN) : d->d_type);
        errno = 0;
    }
    return errno != 0 ? ErrnoToOSErr(errno) : OSErr(noErr);
}

OSErr ReadNames(DIR* dir, std::vector<std::string>* names)
{
    names->clear();
    OSErr err = ReadListing(dir, [names](const char* name, unsigned char) { names->emplace_back(name); });
    if (err != noErr)
        return err;
    // std::string compares its bytes as unsigned char: bytewise order.
    std::sort(names->begin(), names->end());
    return noErr;
}

// Whether a filtered listing keeps the entry (see QMListingFilter). Asked of every entry a
// filtered listing reads: made part of the reading loop.
inline __attribute__((always_inline)) bool KeepsEntry(const QMListingFilter* filter, const char* name, size_t length, unsigned char kind)
{
    if (filter == nullptr || kind == DT_DIR || kind == DT_UNKNOWN)
        return true;
    return (length == 8 && memcmp(name, "Contents", 8) == 0) || filter->test(filter->context, name, length);
}

// Reads the listing of an iterator straight from its folder's descriptor, the names into one
// buffer, and sorts it bytewise. The descriptor is read to its end and not used for reading
// again; the status calls of the bulk reads are relative to it. With a filter (and a folder
// path in UTF-8, whose entries' paths the caller can then name) only the entries it keeps are
// stored and sorted; of the others only those whose paths are too long are counted.
OSErr ReadEntries(OpaqueFSIterator* it, const QMListingFilter* filter)
{
    if (filter != nullptr && !QMUTF8IsValid(reinterpret_cast<const unsigned char*>(it->folder.data()), it->folder.size()))
        filter = nullptr;
    const size_t prefix = it->folder == "/" ? 0 : it->folder.size();
    it->names.clear();
    it->entries.clear();
    alignas(8) char buffer[32768];
    for (;;) {
        ssize_t n = getdents64(it->folderFd, buffer, sizeof buffer);
        if (n < 0)
            return ErrnoToOSErr(errno);
        if (n == 0)
            break;
        // Room for the usual folder, one buffer full, at once: a record takes at least 24
        // bytes, more than its name.
        if (it->entries.empty()) {
            it->entries.reserve(static_cast<size_t>(n) / 24 + 1);
            it->names.reserve(static_cast<size_t>(n));
        }
        for (ssize_t at = 0; at < n;) {
            const auto* d = reinterpret_cast<const struct dirent64*>(buffer + at);
            at += d->d_reclen;
            if (!IsListed(d->d_name))
                continue;
            const size_t length = strlen(d->d_name);
            QMListedEntry entry;
            entry.name = it->names.size();
            entry.kind = gListingKindsHidden ? static_cast<unsigned char>(DT_UNKNOWN) : d->d_type;
            if (!KeepsEntry(filter, d->d_name, length, entry.kind)) {
                ++it->filteredOut;
                if (prefix + 1 + length + 1 > kQMFSRefPathCapacity)
                    ++it->passedOver;   // as the bulk read would have counted it
                continue;
            }
            unsigned char head[16] = {};
            memcpy(head, d->d_name, std::min(length, sizeof head));
            memcpy(entry.head, head, sizeof head);
            entry.head[0] = be64toh(entry.head[0]);   // the first byte the most significant
            entry.head[1] = be64toh(entry.head[1]);
            it->entries.push_back(entry);
            it->names.append(d->d_name, length + 1);
        }
    }
    // Bytewise order, as unsigned char (as strcmp compares): the same order as every other
    // listing. Equal heads with a zero in them are equal names; else the rest decides.
    const char* names = it->names.data();
    std::sort(it->entries.begin(), it->entries.end(), [names](const QMListedEntry& a, const QMListedEntry& b) {
        if (a.head[0] != b.head[0])
            return a.head[0] < b.head[0];
        if (a.head[1] != b.head[1])
            return a.head[1] < b.head[1];
        return (a.head[1] & 0xFF) != 0 && strcmp(names + a.name + 16, names + b.name + 16) < 0;
    });
    return noErr;
}

// An iterator on a folder just opened (fd, or -1 with errno set), whose canonical path is
// folder, its listing filtered by filter when one is given.
OSErr OpenIteratorOn(int fd, std::string folder, FSIterator* iterator, const QMListingFilter* filter = nullptr)
{
    if (fd < 0)
        return errno == ENOTDIR ? OSErr(errFSNotAFolder) : ErrnoToOSErr(errno);
    auto* it = new OpaqueFSIterator;
    it->folderFd = fd;
    it->folder = std::move(folder);
    OSErr err = ReadEntries(it, filter);
    if (err != noErr) {
        close(fd);
        delete it;
        return err;
    }
    gIterators.insert(it);
    *iterator = it;
    return noErr;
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
    OSErr err = StartingFolder(vRefNum, dirID, &folder);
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
        FSCloseIterator(gIterators.first());
    gCachedListing = CachedListing();
}

void SetListingKindsHidden(bool on)
{
    gListingKindsHidden = on;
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
    return OpenIteratorOn(fd, std::move(folder), iterator);
}

OSErr QMOpenIteratorAt(FSIterator container, const char* name, FSIterator* iterator, const QMListingFilter* filter)
{
    if (iterator == nullptr)
        return paramErr;
    *iterator = nullptr;
    if (name == nullptr || name[0] == '\0' || strchr(name, '/') != nullptr)
        return paramErr;
    if (gIterators.count(container) == 0)
        return errFSIteratorNotFound;
    // One step from the open folder, rather than the whole path looked up again.
    std::string folder = container->folder == "/" ? std::string() : container->folder;
    folder += '/';
    folder += name;
    int fd = openat(container->folderFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return OpenIteratorOn(fd, std::move(folder), iterator, filter);
}

OSErr QMFilterIterator(FSIterator iterator, const QMListingFilter* filter)
{
    if (gIterators.count(iterator) == 0)
        return errFSIteratorNotFound;
    if (filter == nullptr)
        return paramErr;
    const std::string& folder = iterator->folder;
    if (!QMUTF8IsValid(reinterpret_cast<const unsigned char*>(folder.data()), folder.size()))
        return noErr;
    const size_t prefix = folder == "/" ? 0 : folder.size();
    const char* names = iterator->names.data();
    // Entries already handed out stay; the rest keep their order.
    auto from = iterator->entries.begin() + static_cast<std::ptrdiff_t>(iterator->next);
    auto kept = std::remove_if(from, iterator->entries.end(), [&](const QMListedEntry& e) {
        const size_t length = strlen(names + e.name);
        if (KeepsEntry(filter, names + e.name, length, e.kind))
            return false;
        ++iterator->filteredOut;
        if (prefix + 1 + length + 1 > kQMFSRefPathCapacity)
            ++iterator->passedOver;
        return true;
    });
    iterator->entries.erase(kept, iterator->entries.end());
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
    while (done < maximumObjects && iterator->next < iterator->entries.size()) {
        const char* name = iterator->names.data() + iterator->entries[iterator->next++].name;
        struct stat entry;
        if (fstatat(iterator->folderFd, name, &entry, AT_SYMLINK_NOFOLLOW) != 0)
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
    return iterator->next >= iterator->entries.size() ? OSErr(errFSNoMoreItems) : OSErr(noErr);
}

OSErr QMGetCatalogEntriesBulk(FSIterator iterator, ItemCount maximumObjects, ItemCount* actualObjects,
                              QMCatalogEntry* entries, FSCatalogInfoBitmap whichInfo)
{
    if (actualObjects != nullptr)
        *actualObjects = 0;
    if (gIterators.count(iterator) == 0)
        return errFSIteratorNotFound;
    if (maximumObjects == 0)
        return errFSBadItemCount;
    if (actualObjects == nullptr || entries == nullptr ||
        (whichInfo & ~static_cast<FSCatalogInfoBitmap>(kFSCatInfoNodeFlags)) != 0)
        return paramErr;
    const bool wantFlags = whichInfo != kFSCatInfoNone;
    // An entry's path is the folder's, a '/' and the name (the root's entries: '/' and name).
    const size_t prefix = iterator->folder == "/" ? 0 : iterator->folder.size();
    ItemCount done = 0;
    while (done < maximumObjects && iterator->next < iterator->entries.size()) {
        const QMListedEntry& entry = iterator->entries[iterator->next++];
        const char* name = iterator->names.data() + entry.name;
        if (prefix + 1 + strlen(name) + 1 > kQMFSRefPathCapacity) {
            ++iterator->passedOver;   // a path too long for a reference cannot be handed out
            continue;
        }
        QMCatalogEntry& out = entries[done];
        out.name = name;
        out.isFolder = entry.kind == DT_DIR;
        out.nodeFlags = 0;
        if (wantFlags || entry.kind == DT_UNKNOWN) {
            // One look at the entry itself, relative to the open folder: its kind and flags.
            struct stat st;
            if (fstatat(iterator->folderFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;   // gone since the listing was read
            out.isFolder = S_ISDIR(st.st_mode);
            if (wantFlags)
                out.nodeFlags = NodeFlagsOf(st);
        }
        ++done;
    }
    *actualObjects = done;
    return iterator->next >= iterator->entries.size() ? OSErr(errFSNoMoreItems) : OSErr(noErr);
}

ItemCount QMIteratorPassedOver(FSIterator iterator)
{
    return gIterators.count(iterator) != 0 ? iterator->passedOver : 0;
}

OSErr QMIteratorFileDate(FSIterator iterator, const char* name, UTCDateTime* modified)
{
    if (gIterators.count(iterator) == 0)
        return errFSIteratorNotFound;
    if (name == nullptr || name[0] == '\0' || strchr(name, '/') != nullptr || modified == nullptr)
        return paramErr;
    struct stat st;
    CountStatusCall();
    if (fstatat(iterator->folderFd, name, &st, 0) != 0)
        return fnfErr;
    if (!S_ISREG(st.st_mode))
        return notAFileErr;
    *modified = QMUTCDateOfPosixTime(st.st_mtim);
    return noErr;
}

int QMIteratorFolderDescriptor(FSIterator iterator)
{
    return gIterators.count(iterator) != 0 ? iterator->folderFd : -1;
}

ItemCount QMIteratorFilteredOut(FSIterator iterator)
{
    return gIterators.count(iterator) != 0 ? iterator->filteredOut : 0;
}

Boolean QMIteratorListsName(FSIterator iterator, const char* name)
{
    if (name == nullptr || gIterators.count(iterator) == 0)
        return false;
    const char* names = iterator->names.data();
    auto at = std::lower_bound(iterator->entries.begin(), iterator->entries.end(), name,
                               [names](const QMListedEntry& e, const char* n) { return strcmp(names + e.name, n) < 0; });
    return at != iterator->entries.end() && strcmp(names + at->name, name) == 0;
}

void qm_testing::HideListingKinds(bool on)
{
    SetListingKindsHidden(on);
}
