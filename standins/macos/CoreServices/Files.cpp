// Files.cpp — the File Manager's calls on items and forks: creating, deleting, Finder
// information and locks, opening forks with permissions and deny modes, reading, writing,
// positions and lengths, catalog information, and file references.
//
// The data fork is the file; reads and writes go through the path's own mark (pread and
// pwrite), so two paths to one file keep separate positions. A resource fork is held in
// memory while open, shared by every path to it, and stored when a path with write access
// closes or flushes it. Sharing rules hold inside this process only.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <atomic>
#include <cstring>
#include <map>
#include <string>

#include "CoreServices/AppleDouble.h"
#include "CoreServices/DateTimeUtils.h"
#include "CoreServices/Files.h"
#include "CoreServices/FilesInternal.h"
#include "testing.h"
#include "QMExtensions.h"

// Callers read the ids, dates and parent of either view of a catalog parameter block.
static_assert(offsetof(HFileInfo, ioDirID) == offsetof(DirInfo, ioDrDirID));
static_assert(offsetof(HFileInfo, ioFlCrDat) == offsetof(DirInfo, ioDrCrDat));
static_assert(offsetof(HFileInfo, ioFlMdDat) == offsetof(DirInfo, ioDrMdDat));
static_assert(offsetof(HFileInfo, ioFlParID) == offsetof(DirInfo, ioDrParID));
static_assert(sizeof(FInfo) == 16 && sizeof(DInfo) == 16 && sizeof(FXInfo) == 16 && sizeof(DXInfo) == 16);

namespace qm_files {

namespace {

struct NodeKey {
    dev_t dev;
    ino_t ino;
    bool operator<(const NodeKey& o) const { return dev != o.dev ? dev < o.dev : ino < o.ino; }
    bool operator==(const NodeKey& o) const { return dev == o.dev && ino == o.ino; }
};

NodeKey KeyOf(const struct stat& st)
{
    return NodeKey{st.st_dev, st.st_ino};
}

struct ResourceBuffer {
    std::string posix;
    std::string bytes;
    bool dirty = false;
    int users = 0;
};

struct Fork {
    bool resource = false;
    int fd = -1;
    NodeKey key{};
    std::string posix;
    bool canRead = false;
    bool canWrite = false;
    bool sharedWrite = false;
    bool denyRead = false;
    bool denyWrite = false;
    long mark = 0;
};

std::map<short, Fork> gForks;
std::map<NodeKey, ResourceBuffer> gResourceBuffers;
short gLastRefNum = 0;

// Reference numbers are handed out in rising order and wrap, so a number that was just
// closed is not given out again at once and a stale one is caught rather than reaching
// another file.
OSErr NewRefNum(short* refNum)
{
    for (int tries = 0; tries < SHRT_MAX; ++tries) {
        gLastRefNum = gLastRefNum == SHRT_MAX ? 1 : static_cast<short>(gLastRefNum + 1);
        if (gForks.count(gLastRefNum) == 0) {
            *refNum = gLastRefNum;
            return noErr;
        }
    }
    return tmfoErr;
}

Fork* ForkOf(short refNum)
{
    auto found = gForks.find(refNum);
    return found == gForks.end() ? nullptr : &found->second;
}

bool IsLocked(const struct stat& st)
{
    return S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
}

struct Wanted {
    bool read = false;
    bool write = false;
    bool shared = false;
    bool denyRead = false;
    bool denyWrite = false;
};

// Whether another path of this process keeps the new one out: a writer beside a writer is
// opWrErr (unless both share), a deny mode on either side is permErr.
OSErr CheckSharing(const NodeKey& key, bool resource, const Wanted& want)
{
    for (const auto& entry : gForks) {
        const Fork& f = entry.second;
        if (!(f.key == key) || f.resource != resource)
            continue;
        if (want.write && f.canWrite && !(want.shared && f.sharedWrite))
            return opWrErr;
        if ((want.write && f.denyWrite) || (want.read && f.denyRead))
            return permErr;
        if ((want.denyWrite && f.canWrite) || (want.denyRead && f.canRead))
            return permErr;
    }
    return noErr;
}

OSErr DecodePermission(SInt8 permission, const Item& item, bool resource, Wanted* want)
{
    int mode = permission & 0x0F;
    if ((permission & ~(0x0F | fsRdDenyPerm | fsWrDenyPerm)) != 0 || mode > fsRdWrShPerm)
        return paramErr;
    want->denyRead = (permission & fsRdDenyPerm) != 0;
    want->denyWrite = (permission & fsWrDenyPerm) != 0;
    want->read = mode != fsWrPerm;
    want->write = mode != fsRdPerm;
    want->shared = mode == fsRdWrShPerm;
    if (mode == fsCurPerm) {
        // Read and write when nothing stands against writing, else read only.
        want->write = !IsLocked(item.st) && access(item.posix.c_str(), W_OK) == 0 &&
                      CheckSharing(KeyOf(item.st), resource, *want) == noErr;
    }
    return noErr;
}

OSErr OpenItemFork(const Item& item, bool resource, SInt8 permission, short* refNum)
{
    if (refNum == nullptr)
        return paramErr;
    if (!item.exists)
        return fnfErr;
    if (S_ISDIR(item.st.st_mode))
        return notAFileErr;
    if (!S_ISREG(item.st.st_mode))
        return notAFileErr;   // devices and pipes are no files of this platform
    Wanted want;
    OSErr err = DecodePermission(permission, item, resource, &want);
    if (err != noErr)
        return err;
    if (want.write && IsLocked(item.st))
        return permErr;
    NodeKey key = KeyOf(item.st);
    err = CheckSharing(key, resource, want);
    if (err != noErr)
        return err;
    short newRefNum;
    err = NewRefNum(&newRefNum);
    if (err != noErr)
        return err;
    Fork fork;
    fork.resource = resource;
    fork.key = key;
    fork.posix = item.posix;
    fork.canRead = want.read;
    fork.canWrite = want.write;
    fork.sharedWrite = want.shared;
    fork.denyRead = want.denyRead;
    fork.denyWrite = want.denyWrite;
    if (!resource) {
        int flags = want.read && want.write ? O_RDWR : want.write ? O_WRONLY : O_RDONLY;
        // Opened as a regular file only: the item may have been swapped for a pipe since it
        // was looked at, and opening a pipe would wait for a writer.
        fork.fd = QMOpenRegularFile(item.posix.c_str(), flags);
        if (fork.fd < 0)
            return ErrnoToOSErr(errno);
        // Other processes learn the share mode through locks on the file (FilesLocks.cpp).
        err = ShareLock(fork.fd, want.write, want.denyWrite);
        if (err != noErr && (permission & 0x0F) == fsCurPerm && want.write) {
            close(fork.fd);   // the default permission settles for reading
            fork.canWrite = want.write = false;
            fork.fd = QMOpenRegularFile(item.posix.c_str(), O_RDONLY);
            if (fork.fd < 0)
                return ErrnoToOSErr(errno);
            err = ShareLock(fork.fd, false, want.denyWrite);
        }
        if (err != noErr) {
            close(fork.fd);
            return err;
        }
    } else {
        auto found = gResourceBuffers.find(key);
        if (found == gResourceBuffers.end()) {
            ResourceBuffer buffer;
            buffer.posix = item.posix;
            err = ReadResourceFork(item.posix, &buffer.bytes);
            if (err != noErr)
                return err;
            found = gResourceBuffers.emplace(key, std::move(buffer)).first;
        }
        ++found->second.users;
    }
    gForks[newRefNum] = std::move(fork);
    *refNum = newRefNum;
    return noErr;
}

// Stores a resource fork's pending bytes through the given path when it may write.
OSErr StoreResourceFork(const Fork& fork)
{
    auto found = gResourceBuffers.find(fork.key);
    if (found == gResourceBuffers.end() || !found->second.dirty || !fork.canWrite)
        return noErr;
    OSErr err = WriteResourceFork(found->second.posix, found->second.bytes);
    if (err == noErr)
        found->second.dirty = false;
    return err;
}

long ForkLength(const Fork& fork)
{
    if (fork.resource) {
        auto found = gResourceBuffers.find(fork.key);
        return found == gResourceBuffers.end() ? 0 : static_cast<long>(found->second.bytes.size());
    }
    struct stat st;
    return fstat(fork.fd, &st) == 0 ? static_cast<long>(st.st_size) : 0;
}

// --- Finder information in its stored form: big-endian, type and creator first ---

void Put16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}
void Put32(uint8_t* p, uint32_t v)
{
    Put16(p, static_cast<uint16_t>(v >> 16));
    Put16(p + 2, static_cast<uint16_t>(v));
}
uint16_t Get16(const uint8_t* p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
uint32_t Get32(const uint8_t* p)
{
    return (static_cast<uint32_t>(Get16(p)) << 16) | Get16(p + 2);
}

void EncodeFInfo(const FInfo& info, uint8_t* out)
{
    Put32(out, info.fdType);
    Put32(out + 4, info.fdCreator);
    Put16(out + 8, info.fdFlags);
    Put16(out + 10, static_cast<uint16_t>(info.fdLocation.v));
    Put16(out + 12, static_cast<uint16_t>(info.fdLocation.h));
    Put16(out + 14, static_cast<uint16_t>(info.fdFldr));
}

void DecodeFInfo(const uint8_t* in, FInfo* info)
{
    info->fdType = Get32(in);
    info->fdCreator = Get32(in + 4);
    info->fdFlags = Get16(in + 8);
    info->fdLocation.v = static_cast<short>(Get16(in + 10));
    info->fdLocation.h = static_cast<short>(Get16(in + 12));
    info->fdFldr = static_cast<SInt16>(Get16(in + 14));
}

// --- Catalog facts ---

struct Facts {
    bool folder = false;
    bool locked = false;
    OpenState open;
    SInt32 id = 0;
    SInt32 parentId = 0;
    long long dataLength = 0;
    long long dataPhysical = 0;
    long long resourceLength = 0;
    struct timespec created = {};
    struct timespec modified = {};
    uint8_t finderInfo[32] = {};
    UInt32 valence = 0;
};

UInt32 VisibleEntries(const std::string& folder)
{
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return 0;
    UInt32 count = 0;
    while (dirent* d = readdir(dir)) {
        std::string name = d->d_name;
        if (name != "." && name != ".." && !IsSideFileName(name))
            ++count;
    }
    closedir(dir);
    return count;
}

// The facts of an existing item; its Finder information, resource fork length and creation
// date (each a further look at disk) only when wanted.
// The facts of item; which (catalog bits) says which of the costly ones are wanted: node ids
// (which register the item and its folder for good), a folder's entry count, the Finder
// information, the resource fork's length and the creation date.
OSErr GatherFacts(const Item& item, FSCatalogInfoBitmap which, Facts* facts)
{
    const bool wantFinderInfo = (which & kFSCatInfoFinderInfo) != 0;
    const bool wantResourceLength = (which & kFSCatInfoRsrcSizes) != 0;
    const bool wantCreated = (which & kFSCatInfoCreateDate) != 0;
    const struct stat& st = item.st;
    facts->folder = S_ISDIR(st.st_mode);
    facts->locked = IsLocked(st);
    facts->open = OpenForksOf(st);
    OSErr err = noErr;
    if (which & (kFSCatInfoNodeID | kFSCatInfoParentDirID)) {
        err = IdOfNode(item.posix, st, &facts->id);
        if (err != noErr)
            return err;
        if (item.posix == "/") {
            facts->parentId = fsRtParID;
        } else {
            struct stat pst;
            std::string parent = ParentOf(item.posix);
            CountStatusCall();
            if (stat(parent.c_str(), &pst) != 0)
                return dirNFErr;
            err = IdOfNode(parent, pst, &facts->parentId);
            if (err != noErr)
                return err;
        }
    }
    facts->modified = st.st_mtim;
    facts->created = st.st_mtim;
    struct statx sx;
    if (wantCreated)
        CountStatusCall();
    if (wantCreated && statx(AT_FDCWD, item.posix.c_str(), 0, STATX_BTIME, &sx) == 0 &&
        (sx.stx_mask & STATX_BTIME) != 0) {
        facts->created.tv_sec = sx.stx_btime.tv_sec;
        facts->created.tv_nsec = sx.stx_btime.tv_nsec;
    }
    if (facts->folder) {
        if (which & kFSCatInfoValence)
            facts->valence = VisibleEntries(item.posix);
        return noErr;
    }
    facts->dataLength = st.st_size;
    facts->dataPhysical = static_cast<long long>(st.st_blocks) * 512;
    if (wantFinderInfo) {
        err = ReadFinderInfo(item.posix, facts->finderInfo);
        if (err != noErr)
            return err;
    }
    if (wantResourceLength) {
        // An open resource fork counts with the bytes not yet stored.
        auto buffered = gResourceBuffers.find(KeyOf(st));
        if (buffered != gResourceBuffers.end())
            facts->resourceLength = static_cast<long long>(buffered->second.bytes.size());
        else if ((err = ResourceForkLength(item.posix, &facts->resourceLength)) != noErr)
            return err;
    }
    return noErr;
}

SInt32 Clamp32(long long v)
{
    return v > INT32_MAX ? INT32_MAX : static_cast<SInt32>(v);
}

UTCDateTime UTCDateOf(const struct timespec& ts)
{
    return QMUTCDateOfPosixTime(ts);
}

// --- File references: a marker and the absolute POSIX path ---

constexpr UInt8 kRefMarker[4] = {'Q', 'M', 'F', 'R'};

OSErr MakeRef(const std::string& posix, FSRef* ref)
{
    if (posix.size() + 1 > kQMFSRefPathCapacity)
        return bdNamErr;
    memset(ref->hidden, 0, sizeof ref->hidden);
    memcpy(ref->hidden, kRefMarker, 4);
    memcpy(ref->hidden + 4, posix.c_str(), posix.size() + 1);
    return noErr;
}

OSErr PathOfRef(const FSRef* ref, std::string* posix)
{
    if (ref == nullptr || memcmp(ref->hidden, kRefMarker, 4) != 0)
        return paramErr;
    const UInt8* path = ref->hidden + 4;
    const void* end = memchr(path, 0, kQMFSRefPathCapacity);
    if (end == nullptr || path[0] != '/')
        return paramErr;
    posix->assign(reinterpret_cast<const char*>(path), static_cast<const UInt8*>(end) - path);
    return noErr;
}

// The existing item a reference names.
OSErr ItemOfRef(const FSRef* ref, Item* item)
{
    OSErr err = PathOfRef(ref, &item->posix);
    if (err != noErr)
        return err;
    // The item as its link leads, else the entry itself (a link that leads nowhere): where the
    // link leads somewhere the entry is there too, so only a failed look needs the second.
    CountStatusCall();
    if (stat(item->posix.c_str(), &item->st) != 0) {
        CountStatusCall();
        if (lstat(item->posix.c_str(), &item->st) != 0)
            return fnfErr;
    }
    item->exists = true;
    return noErr;
}

// The absolute path with its folders resolved and its last element kept as it is, so a
// reference to a link stays a reference to the link.
OSErr CanonicalPath(const std::string& given, std::string* canonical)
{
    std::string path = given;
    if (path.empty())
        return fnfErr;
    if (path[0] != '/') {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd) == nullptr)
            return ErrnoToOSErr(errno);
        path = JoinPath(cwd, path);
    }
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    std::string leaf = LastElementOf(path);
    char resolved[PATH_MAX];
    if (path == "/" || leaf == "." || leaf == "..") {
        if (realpath(path.c_str(), resolved) == nullptr)
            return errno == ENOENT ? OSErr(fnfErr) : ErrnoToOSErr(errno);
        *canonical = resolved;
        return noErr;
    }
    std::string folder;
    if (!RealFolderPath(ParentOf(path), &folder))
        return errno == ENOENT || errno == ENOTDIR ? OSErr(fnfErr) : ErrnoToOSErr(errno);
    *canonical = JoinPath(folder, leaf);
    struct stat st;
    CountStatusCall();
    if (lstat(canonical->c_str(), &st) != 0)
        return fnfErr;
    return noErr;
}

HFSUniStr255 UniNameOf(const std::string& posix)
{
    std::string shown = posix == "/" ? MacRomanToUtf8(RootVolumeName()) : LastElementOf(posix);
    for (char& c : shown)
        if (c == ':')
            c = '/';
    HFSUniStr255 name;
    memset(&name, 0, sizeof name);
    name.length = static_cast<UInt16>(Utf8ToUtf16(shown, name.unicode, 255));
    return name;
}

const UniChar kResourceForkName[] = {'R', 'E', 'S', 'O', 'U', 'R', 'C', 'E', '_', 'F', 'O', 'R', 'K'};

}  // namespace

OSErr RefOfPosix(const std::string& posixPath, FSRef* ref)
{
    return MakeRef(posixPath, ref);
}

OSErr PosixOfRef(const FSRef* ref, std::string* posixPath)
{
    return PathOfRef(ref, posixPath);
}

OpenState OpenForksOf(const struct stat& st)
{
    OpenState state;
    NodeKey key = KeyOf(st);
    for (const auto& entry : gForks) {
        if (entry.second.key == key) {
            if (entry.second.resource)
                state.resource = true;
            else
                state.data = true;
        }
    }
    return state;
}

UInt16 NodeFlagsOf(const struct stat& st)
{
    UInt16 flags = 0;
    if (IsLocked(st))
        flags |= kFSNodeLockedMask;
    if (S_ISDIR(st.st_mode))
        flags |= kFSNodeIsDirectoryMask;
    else if (st.st_nlink > 1)
        flags |= kFSNodeHardLinkMask;
    if (!gForks.empty()) {
        OpenState open = OpenForksOf(st);
        if (open.resource)
            flags |= kFSNodeResOpenMask;
        if (open.data)
            flags |= kFSNodeDataOpenMask;
        if (open.data || open.resource)
            flags |= kFSNodeForkOpenMask;
    }
    return flags;
}

void CloseAllForks()
{
    while (!gForks.empty())
        FSClose(gForks.begin()->first);
}

}  // namespace qm_files

using namespace qm_files;

// --- Items ---

namespace {

// Creates the file of an item that was looked up and found missing.
OSErr CreateItem(const Item& item, OSType creator, OSType fileType)
{
    int fd = open(item.posix.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0)
        return ErrnoToOSErr(errno);
    close(fd);
    if (creator == 0 && fileType == 0)
        return noErr;
    FInfo info = {};
    info.fdType = fileType;
    info.fdCreator = creator;
    uint8_t stored[32] = {};
    EncodeFInfo(info, stored);
    OSErr err = WriteFinderInfo(item.posix, stored);
    if (err != noErr)
        unlink(item.posix.c_str());   // a file is created whole or not at all
    return err;
}

// Removes the item that was looked up: a folder when empty, a link itself, a file that is
// neither open nor locked.
OSErr DeleteItem(const Item& item)
{
    struct stat lst;
    if (lstat(item.posix.c_str(), &lst) != 0)
        return ErrnoToOSErr(errno);
    if (S_ISDIR(lst.st_mode)) {
        if (rmdir(item.posix.c_str()) != 0)
            return errno == EEXIST ? OSErr(fBsyErr) : ErrnoToOSErr(errno);
        ForgetResolvedFolders();
        return noErr;
    }
    // A link is removed itself; only a file is checked for open forks and its lock.
    if (!S_ISLNK(lst.st_mode)) {
        OpenState open = OpenForksOf(lst);
        if (open.data || open.resource)
            return fBsyErr;
        if (IsLocked(lst))
            return fLckdErr;
    }
    if (unlink(item.posix.c_str()) != 0)
        return ErrnoToOSErr(errno);
    RemoveSideFile(item.posix);
    return noErr;
}

}  // namespace

OSErr FSpCreate(const FSSpec* spec, OSType creator, OSType fileType, ScriptCode scriptTag)
{
    Item item;
    OSErr err = NewItemOfSpec(spec, &item);
    if (err != noErr)
        return err;
    return CreateItem(item, creator, fileType);
}

OSErr QMCreateFileOfFullPath(short fullPathLength, const void* fullPath, OSType creator, OSType fileType,
                             OSErr* lookup)
{
    Item item;
    OSErr err = ItemOfFullPath(fullPathLength, fullPath, &item);
    if (lookup != nullptr)
        *lookup = err;
    if (err == noErr)
        return dupFNErr;
    if (err == fnfErr)
        return CreateItem(item, creator, fileType);
    // A path that gives no specification leaves the caller the empty one to create with.
    FSSpec none = {};
    return FSpCreate(&none, creator, fileType, smSystemScript);
}

OSErr FSpDelete(const FSSpec* spec)
{
    Item item;
    OSErr err = ItemOfSpec(spec, &item);
    return err != noErr ? err : DeleteItem(item);
}

OSErr QMDeleteOfFullPath(short fullPathLength, const void* fullPath)
{
    Item item;
    OSErr err = ItemOfFullPath(fullPathLength, fullPath, &item);
    return err != noErr ? err : DeleteItem(item);
}

namespace {

// The file an item names for an exchange: a file (no folder, no link) that is not locked and
// has no fork open in this process.
OSErr FileForExchange(const Item* item, struct stat* st)
{
    if (lstat(item->posix.c_str(), st) != 0)
        return ErrnoToOSErr(errno);
    if (!S_ISREG(st->st_mode))
        return notAFileErr;
    OpenState open = OpenForksOf(*st);
    if (open.data || open.resource)
        return fBsyErr;
    return IsLocked(*st) ? OSErr(fLckdErr) : OSErr(noErr);
}

// Swaps what two names stand for; where the file system cannot do it in one step, through
// a third name beside the first, so that every step is a rename and nothing is lost.
bool ExchangeNames(const std::string& a, const std::string& b)
{
    if (renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return false;
    std::string middle = JoinPath(ParentOf(a), "._qmexchange-" + std::to_string(getpid()));
    if (renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, middle.c_str(), RENAME_NOREPLACE) != 0)
        return false;
    if (rename(b.c_str(), a.c_str()) != 0) {
        rename(middle.c_str(), a.c_str());
        return false;
    }
    return rename(middle.c_str(), b.c_str()) == 0;
}

// Swaps the contents of two files that were looked up.
OSErr ExchangeItems(const Item& a, const Item& b)
{
    struct stat ast, bst;
    OSErr err = FileForExchange(&a, &ast);
    if (err == noErr)
        err = FileForExchange(&b, &bst);
    if (err != noErr)
        return err;
    if (ast.st_dev != bst.st_dev)
        return paramErr;   // only files of one volume
    if (ast.st_ino == bst.st_ino)
        return noErr;
    if (!ExchangeNames(a.posix, b.posix))
        return ErrnoToOSErr(errno);
    // The permissions stay with the name: a file kept for its owner alone stays so. Files of
    // the same permissions need nothing done.
    if ((ast.st_mode & 07777) != (bst.st_mode & 07777)) {
        chmod(a.posix.c_str(), ast.st_mode & 07777);
        chmod(b.posix.c_str(), bst.st_mode & 07777);
    }
    // Side files (where the file system refuses attributes) go with their contents.
    std::string sideA = JoinPath(ParentOf(a.posix), "._" + LastElementOf(a.posix));
    std::string sideB = JoinPath(ParentOf(b.posix), "._" + LastElementOf(b.posix));
    struct stat sst;
    bool hasA = lstat(sideA.c_str(), &sst) == 0, hasB = lstat(sideB.c_str(), &sst) == 0;
    if (hasA && hasB)
        ExchangeNames(sideA, sideB);
    else if (hasA)
        rename(sideA.c_str(), sideB.c_str());
    else if (hasB)
        rename(sideB.c_str(), sideA.c_str());
    return noErr;
}

}  // namespace

OSErr FSpExchangeFiles(const FSSpec* source, const FSSpec* dest)
{
    Item a, b;
    OSErr err = ItemOfSpec(source, &a);
    if (err == noErr)
        err = ItemOfSpec(dest, &b);
    return err != noErr ? err : ExchangeItems(a, b);
}

OSErr QMExchangeFilesOfFullPaths(short sourceLength, const void* source, short destLength, const void* dest)
{
    Item a, b;
    OSErr err = ItemOfFullPath(sourceLength, source, &a);
    if (err == noErr)
        err = ItemOfFullPath(destLength, dest, &b);
    return err != noErr ? err : ExchangeItems(a, b);
}

namespace {

// The file whose Finder information a call reads or writes through info: paramErr without
// info, fnfErr for a folder (Finder information of files only).
OSErr FileForFinderInfo(const FSSpec* spec, const void* info, Item* item)
{
    if (info == nullptr)
        return paramErr;
    OSErr err = ItemOfSpec(spec, item);
    if (err != noErr)
        return err;
    if (S_ISDIR(item->st.st_mode))
        return fnfErr;
    return noErr;
}

}  // namespace

namespace {

OSErr ReadFInfo(const Item& item, FInfo* fndrInfo)
{
    if (S_ISDIR(item.st.st_mode))
        return fnfErr;
    uint8_t stored[32];
    OSErr err = ReadFinderInfo(item.posix, stored);
    if (err != noErr)
        return err;
    DecodeFInfo(stored, fndrInfo);
    return noErr;
}

}  // namespace

OSErr QMGetFInfoOfFullPath(short fullPathLength, const void* fullPath, FInfo* fndrInfo)
{
    if (fndrInfo == nullptr)
        return paramErr;
    Item item;
    OSErr err = ItemOfFullPath(fullPathLength, fullPath, &item);
    return err != noErr ? err : ReadFInfo(item, fndrInfo);
}

OSErr FSpGetFInfo(const FSSpec* spec, FInfo* fndrInfo)
{
    Item item;
    OSErr err = FileForFinderInfo(spec, fndrInfo, &item);
    return err != noErr ? err : ReadFInfo(item, fndrInfo);
}

OSErr FSpSetFInfo(const FSSpec* spec, const FInfo* fndrInfo)
{
    Item item;
    OSErr err = FileForFinderInfo(spec, fndrInfo, &item);
    if (err != noErr)
        return err;
    if (IsLocked(item.st))
        return fLckdErr;
    uint8_t stored[32];
    err = ReadFinderInfo(item.posix, stored);
    if (err != noErr)
        return err;
    EncodeFInfo(*fndrInfo, stored);
    return WriteFinderInfo(item.posix, stored);
}

namespace {

// A file's lock is its owner's write permission: locking takes every write bit away,
// unlocking gives the owner's back.
OSErr SetFileLock(const FSSpec* spec, bool locked)
{
    Item item;
    OSErr err = ItemOfSpec(spec, &item);
    if (err != noErr)
        return err;
    if (!S_ISREG(item.st.st_mode))
        return fnfErr;
    mode_t mode = locked ? (item.st.st_mode & 07555) : ((item.st.st_mode & 07777) | S_IWUSR);
    if (chmod(item.posix.c_str(), mode) != 0)
        return ErrnoToOSErr(errno);
    return noErr;
}

OSErr OpenSpecFork(const FSSpec* spec, bool resource, SInt8 permission, short* refNum)
{
    Item item;
    OSErr err = ItemOfSpec(spec, &item);
    if (err != noErr)
        return err;
    return OpenItemFork(item, resource, permission, refNum);
}

}  // namespace

OSErr FSpSetFLock(const FSSpec* spec)
{
    return SetFileLock(spec, true);
}

OSErr FSpRstFLock(const FSSpec* spec)
{
    return SetFileLock(spec, false);
}

// --- Forks ---

OSErr QMOpenForkOfFullPath(short fullPathLength, const void* fullPath, bool resourceFork, SInt8 permission,
                           short* refNum)
{
    Item item;
    OSErr err = ItemOfFullPath(fullPathLength, fullPath, &item);
    return err != noErr ? err : OpenItemFork(item, resourceFork, permission, refNum);
}

OSErr FSpOpenDF(const FSSpec* spec, SInt8 permission, short* refNum)
{
    return OpenSpecFork(spec, false, permission, refNum);
}

OSErr FSpOpenRF(const FSSpec* spec, SInt8 permission, short* refNum)
{
    return OpenSpecFork(spec, true, permission, refNum);
}

OSErr FSClose(short refNum)
{
    Fork* fork = ForkOf(refNum);
    if (fork == nullptr)
        return rfNumErr;
    OSErr err = noErr;
    if (fork->resource) {
        err = StoreResourceFork(*fork);
        auto found = gResourceBuffers.find(fork->key);
        if (found != gResourceBuffers.end() && --found->second.users <= 0)
            gResourceBuffers.erase(found);
    } else if (close(fork->fd) != 0) {
        err = ErrnoToOSErr(errno);
    }
    gForks.erase(refNum);
    return err;
}

namespace {

// The checks a read and a write share: the count asked for is taken into *want and the
// count done starts at 0 before anything can fail.
OSErr StartTransfer(short refNum, long* count, const void* buffer, Fork** fork, long* want)
{
    if (count == nullptr)
        return paramErr;
    *want = *count;
    *count = 0;
    *fork = ForkOf(refNum);
    if (*fork == nullptr)
        return rfNumErr;
    if (*want < 0 || (buffer == nullptr && *want > 0))
        return paramErr;
    return noErr;
}

// The fork a position or length is read from; *answer is 0 until it is known.
OSErr ForkToAnswer(short refNum, long* answer, Fork** fork)
{
    if (answer == nullptr)
        return paramErr;
    *answer = 0;
    *fork = ForkOf(refNum);
    if (*fork == nullptr)
        return rfNumErr;
    return noErr;
}

}  // namespace

OSErr FSRead(short refNum, long* count, void* buffPtr)
{
    Fork* fork = nullptr;
    long want = 0;
    OSErr started = StartTransfer(refNum, count, buffPtr, &fork, &want);
    if (started != noErr)
        return started;
    if (!fork->canRead)
        return permErr;
    long done = 0;
    OSErr err = noErr;
    if (fork->resource) {
        const std::string& bytes = gResourceBuffers[fork->key].bytes;
        long available = static_cast<long>(bytes.size()) - fork->mark;
        done = available < want ? (available > 0 ? available : 0) : want;
        if (done > 0)
            memcpy(buffPtr, bytes.data() + fork->mark, static_cast<size_t>(done));
    } else {
        char* out = static_cast<char*>(buffPtr);
        while (done < want) {
            ssize_t n = pread(fork->fd, out + done, static_cast<size_t>(want - done), fork->mark + done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                err = ErrnoToOSErr(errno);
            if (n <= 0)
                break;
            done += n;
        }
    }
    fork->mark += done;
    *count = done;
    if (err == noErr && done < want)
        err = eofErr;
    return err;
}

OSErr FSWrite(short refNum, long* count, const void* buffPtr)
{
    Fork* fork = nullptr;
    long want = 0;
    OSErr started = StartTransfer(refNum, count, buffPtr, &fork, &want);
    if (started != noErr)
        return started;
    if (!fork->canWrite)
        return wrPermErr;
    long done = 0;
    OSErr err = noErr;
    if (fork->resource) {
        ResourceBuffer& buffer = gResourceBuffers[fork->key];
        if (static_cast<unsigned long>(fork->mark) + static_cast<unsigned long>(want) > kMaxResourceForkSize)
            return dskFulErr;
        size_t end = static_cast<size_t>(fork->mark + want);
        if (end > buffer.bytes.size())
            buffer.bytes.resize(end);
        if (want > 0) {
            memcpy(buffer.bytes.data() + fork->mark, buffPtr, static_cast<size_t>(want));
            buffer.dirty = true;
        }
        done = want;
    } else {
        const char* in = static_cast<const char*>(buffPtr);
        while (done < want) {
            ssize_t n = pwrite(fork->fd, in + done, static_cast<size_t>(want - done), fork->mark + done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                err = ErrnoToOSErr(errno);
                break;
            }
            done += n;
        }
    }
    fork->mark += done;
    *count = done;
    return err;
}

OSErr GetFPos(short refNum, long* filePos)
{
    Fork* fork = nullptr;
    OSErr err = ForkToAnswer(refNum, filePos, &fork);
    if (err != noErr)
        return err;
    *filePos = fork->mark;
    return noErr;
}

OSErr SetFPos(short refNum, short posMode, long posOff)
{
    Fork* fork = ForkOf(refNum);
    if (fork == nullptr)
        return rfNumErr;
    long eof = ForkLength(*fork);
    long base;
    switch (posMode) {
    case fsAtMark: return noErr;   // the offset is not looked at
    case fsFromStart: base = 0; break;
    case fsFromLEOF: base = eof; break;
    case fsFromMark: base = fork->mark; break;
    default: return paramErr;
    }
    long target;
    if (__builtin_add_overflow(base, posOff, &target) || target < 0)
        return posErr;
    if (target > eof) {
        fork->mark = eof;
        return eofErr;
    }
    fork->mark = target;
    return noErr;
}

OSErr GetEOF(short refNum, long* logEOF)
{
    Fork* fork = nullptr;
    OSErr err = ForkToAnswer(refNum, logEOF, &fork);
    if (err != noErr)
        return err;
    if (fork->resource) {
        *logEOF = ForkLength(*fork);
        return noErr;
    }
    struct stat st;
    if (fstat(fork->fd, &st) != 0)
        return ErrnoToOSErr(errno);
    *logEOF = static_cast<long>(st.st_size);
    return noErr;
}

OSErr SetEOF(short refNum, long logEOF)
{
    Fork* fork = ForkOf(refNum);
    if (fork == nullptr)
        return rfNumErr;
    if (logEOF < 0)
        return paramErr;
    if (!fork->canWrite)
        return wrPermErr;
    if (fork->resource) {
        if (static_cast<unsigned long>(logEOF) > kMaxResourceForkSize)
            return dskFulErr;
        ResourceBuffer& buffer = gResourceBuffers[fork->key];
        buffer.bytes.resize(static_cast<size_t>(logEOF));
        buffer.dirty = true;
    } else if (ftruncate(fork->fd, logEOF) != 0) {
        return ErrnoToOSErr(errno);
    }
    if (fork->mark > logEOF)
        fork->mark = logEOF;
    return noErr;
}

OSErr GetVRefNum(short refNum, short* vRefNum)
{
    if (vRefNum == nullptr)
        return paramErr;
    if (ForkOf(refNum) == nullptr)
        return rfNumErr;
    *vRefNum = kRootVRefNum;
    return noErr;
}

namespace {
bool gSkipDiskSync = false;   // test face: flushing leaves data-fork bytes to the system
long gFailingDiskSyncs = 0;   // test face: data-fork flushes still to fail
}  // namespace

void qm_testing::SkipDiskSync(bool on)
{
    gSkipDiskSync = on;
}

void qm_testing::FailNextDiskSyncs(long count)
{
    gFailingDiskSyncs = count > 0 ? count : 0;
}

OSErr FSFlushFork(FSIORefNum forkRefNum)
{
    Fork* fork = ForkOf(forkRefNum);
    if (fork == nullptr)
        return rfNumErr;
    if (fork->resource)
        return StoreResourceFork(*fork);
    if (gFailingDiskSyncs > 0) {
        --gFailingDiskSyncs;
        return ioErr;
    }
    if (!gSkipDiskSync && fsync(fork->fd) != 0 && errno != EINVAL)
        return ErrnoToOSErr(errno);
    return noErr;
}

OSErr FlushVol(ConstStr63Param volName, short vRefNum)
{
    if (volName != nullptr && volName[0] > 0) {
        std::string name(reinterpret_cast<const char*>(volName + 1), volName[0]);
        if (name.back() == ':')
            name.pop_back();
        if (!IsRootVolumeName(name))
            return nsvErr;
    } else if (!IsRootVolume(vRefNum)) {
        return nsvErr;
    }
    OSErr first = noErr;
    for (const auto& entry : gForks) {
        OSErr err = FSFlushFork(entry.first);
        if (first == noErr)
            first = err;
    }
    return first;
}

// --- Catalog information ---

OSErr PBGetCatInfoSync(CInfoPBPtr paramBlock)
{
    if (paramBlock == nullptr)
        return paramErr;
    HFileInfo& file = paramBlock->hFileInfo;
    DirInfo& dir = paramBlock->dirInfo;
    short index = file.ioFDirIndex;
    OSErr err = noErr;
    Item item;
    if (index > 0) {
        err = ItemAtIndex(file.ioVRefNum, file.ioDirID, index, &item);
    } else {
        std::string name;
        if (index == 0 && file.ioNamePtr != nullptr)
            name.assign(reinterpret_cast<const char*>(file.ioNamePtr + 1), file.ioNamePtr[0]);
        err = ResolvePath(file.ioVRefNum, file.ioDirID, name, &item);
    }
    Facts facts;
    if (err == noErr)
        err = GatherFacts(item, ~FSCatalogInfoBitmap{0}, &facts);
    if (err != noErr) {
        file.ioResult = err;
        return err;
    }
    if (index != 0 && file.ioNamePtr != nullptr) {
        memcpy(file.ioNamePtr, item.spec.name, static_cast<size_t>(item.spec.name[0]) + 1);
    }
    file.ioVRefNum = kRootVRefNum;
    file.ioFRefNum = 0;
    file.ioACUser = 0;
    if (facts.folder) {
        dir.ioFlAttrib = kioFlAttribDirMask;
        memset(&dir.ioDrUsrWds, 0, sizeof dir.ioDrUsrWds);
        dir.ioDrDirID = facts.id;
        dir.ioDrNmFls = static_cast<UInt16>(facts.valence > 0xFFFF ? 0xFFFF : facts.valence);
        dir.ioDrCrDat = QMMacLocalSecondsFromPosix(facts.created.tv_sec);
        dir.ioDrMdDat = QMMacLocalSecondsFromPosix(facts.modified.tv_sec);
        dir.ioDrBkDat = 0;
        memset(&dir.ioDrFndrInfo, 0, sizeof dir.ioDrFndrInfo);
        dir.ioDrParID = facts.parentId;
    } else {
        int attrib = 0;
        if (facts.locked)
            attrib |= kioFlAttribLockedMask;
        if (facts.open.resource)
            attrib |= kioFlAttribResOpenMask;
        if (facts.open.data)
            attrib |= kioFlAttribDataOpenMask;
        if (facts.open.data || facts.open.resource)
            attrib |= static_cast<UInt8>(kioFlAttribFileOpenMask);
        file.ioFlAttrib = static_cast<SInt8>(attrib);
        DecodeFInfo(facts.finderInfo, &file.ioFlFndrInfo);
        file.ioDirID = facts.id;
        file.ioFlStBlk = 0;
        file.ioFlLgLen = Clamp32(facts.dataLength);
        file.ioFlPyLen = Clamp32(facts.dataPhysical);
        file.ioFlRStBlk = 0;
        file.ioFlRLgLen = Clamp32(facts.resourceLength);
        file.ioFlRPyLen = Clamp32(facts.resourceLength);
        file.ioFlCrDat = QMMacLocalSecondsFromPosix(facts.created.tv_sec);
        file.ioFlMdDat = QMMacLocalSecondsFromPosix(facts.modified.tv_sec);
        file.ioFlBkDat = 0;
        memset(&file.ioFlXFndrInfo, 0, sizeof file.ioFlXFndrInfo);
        file.ioFlParID = facts.parentId;
        file.ioFlClpSiz = 0;
    }
    file.ioResult = noErr;
    return noErr;
}

// --- File references ---

OSErr FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory)
{
    if (path == nullptr || ref == nullptr)
        return paramErr;
    std::string canonical;
    OSErr err = CanonicalPath(reinterpret_cast<const char*>(path), &canonical);
    if (err != noErr)
        return err;
    err = MakeRef(canonical, ref);
    if (err != noErr)
        return err;
    if (isDirectory != nullptr) {
        struct stat st;
        *isDirectory = stat(canonical.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    return noErr;
}

OSErr QMFSRefFromResolvedPath(const char* posixPath, FSRef* ref)
{
    if (posixPath == nullptr || ref == nullptr || posixPath[0] != '/')
        return paramErr;
    return MakeRef(posixPath, ref);
}

OSErr FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize)
{
    std::string posix;
    OSErr err = PathOfRef(ref, &posix);
    if (err != noErr)
        return err;
    if (path == nullptr || posix.size() + 1 > maxPathSize)
        return paramErr;
    memcpy(path, posix.c_str(), posix.size() + 1);
    return noErr;
}

OSErr FSpMakeFSRef(const FSSpec* source, FSRef* newRef)
{
    if (newRef == nullptr)
        return paramErr;
    Item item;
    OSErr err = ItemOfSpec(source, &item);
    if (err != noErr)
        return err;
    std::string canonical;
    err = CanonicalPath(item.posix, &canonical);
    if (err != noErr)
        return err;
    return MakeRef(canonical, newRef);
}

OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfo,
                       HFSUniStr255* outName, FSSpec* fsSpec, FSRef* parentRef)
{
    Item item;
    OSErr err = ItemOfRef(ref, &item);
    if (err != noErr)
        return err;
    if (catalogInfo != nullptr && whichInfo != kFSCatInfoNone) {
        Facts facts;
        err = GatherFacts(item, whichInfo, &facts);
        if (err != noErr)
            return err;
        if (whichInfo & kFSCatInfoNodeFlags)
            catalogInfo->nodeFlags = NodeFlagsOf(item.st);
        if (whichInfo & kFSCatInfoVolume)
            catalogInfo->volume = kRootVRefNum;
        if (whichInfo & kFSCatInfoParentDirID)
            catalogInfo->parentDirID = static_cast<UInt32>(facts.parentId);
        if (whichInfo & kFSCatInfoNodeID)
            catalogInfo->nodeID = static_cast<UInt32>(facts.id);
        if (whichInfo & kFSCatInfoCreateDate)
            catalogInfo->createDate = UTCDateOf(facts.created);
        if (whichInfo & kFSCatInfoContentMod)
            catalogInfo->contentModDate = UTCDateOf(facts.modified);
        if (whichInfo & kFSCatInfoFinderInfo)
            memcpy(catalogInfo->finderInfo, facts.finderInfo, 16);
        if (whichInfo & kFSCatInfoValence)
            catalogInfo->valence = facts.valence;
        if (whichInfo & kFSCatInfoDataSizes) {
            catalogInfo->dataLogicalSize = static_cast<UInt64>(facts.dataLength);
            catalogInfo->dataPhysicalSize = static_cast<UInt64>(facts.dataPhysical);
        }
        if (whichInfo & kFSCatInfoRsrcSizes) {
            catalogInfo->rsrcLogicalSize = static_cast<UInt64>(facts.resourceLength);
            catalogInfo->rsrcPhysicalSize = static_cast<UInt64>(facts.resourceLength);
        }
    }
    if (outName != nullptr)
        *outName = UniNameOf(item.posix);
    if (fsSpec != nullptr && (err = SpecOfPosix(item.posix, fsSpec)) != noErr)
        return err;
    if (parentRef != nullptr) {
        if (item.posix == "/")
            memset(parentRef->hidden, 0, sizeof parentRef->hidden);   // the root has no parent
        else if ((err = MakeRef(ParentOf(item.posix), parentRef)) != noErr)
            return err;
    }
    return noErr;
}

OSErr FSGetDataForkName(HFSUniStr255* dataForkName)
{
    if (dataForkName == nullptr)
        return paramErr;
    dataForkName->length = 0;
    return noErr;
}

OSErr FSGetResourceForkName(HFSUniStr255* resourceForkName)
{
    if (resourceForkName == nullptr)
        return paramErr;
    resourceForkName->length = sizeof kResourceForkName / sizeof kResourceForkName[0];
    memcpy(resourceForkName->unicode, kResourceForkName, sizeof kResourceForkName);
    return noErr;
}

OSErr FSOpenFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName, SInt8 permissions,
                 FSIORefNum* forkRefNum)
{
    bool resource;
    const size_t resourceLength = sizeof kResourceForkName / sizeof kResourceForkName[0];
    if (forkNameLength == 0)
        resource = false;
    else if (forkName != nullptr && forkNameLength == resourceLength &&
             memcmp(forkName, kResourceForkName, sizeof kResourceForkName) == 0)
        resource = true;
    else
        return paramErr;   // no named forks besides these two
    Item item;
    OSErr err = ItemOfRef(ref, &item);
    if (err != noErr)
        return err;
    return OpenItemFork(item, resource, permissions, forkRefNum);
}

OSErr FSCloseFork(FSIORefNum forkRefNum)
{
    return FSClose(forkRefNum);
}

UTCDateTime QMUTCDateOfPosixTime(const struct timespec& time)
{
    // Seconds since 1904 in UTC: 1904 to 1970 is 2,082,844,800 seconds.
    long long secs = static_cast<long long>(time.tv_sec) + 2082844800LL;
    if (secs < 0)
        secs = 0;
    UTCDateTime d;
    d.highSeconds = static_cast<UInt16>(secs >> 32);
    d.lowSeconds = static_cast<UInt32>(secs);
    d.fraction = static_cast<UInt16>((static_cast<unsigned long long>(time.tv_nsec) << 16) / 1000000000ULL);
    return d;
}

// --- Test face ---

namespace {
std::atomic<long> gStatusCalls{0};
}  // namespace

void qm_files::CountStatusCall()
{
    gStatusCalls.fetch_add(1, std::memory_order_relaxed);
}

long qm_testing::FileStatusCalls()
{
    return gStatusCalls.load(std::memory_order_relaxed);
}

void qm_testing::ResetFileStatusCalls()
{
    gStatusCalls.store(0, std::memory_order_relaxed);
}

long qm_testing::OpenForkCount()
{
    return static_cast<long>(gForks.size());
}

void qm_testing::ResetFiles()
{
    CloseAllForks();
    CloseAllIterators();
    ResetPaths();
    SetAppleDoubleForced(false);
    SetListingKindsHidden(false);
    gSkipDiskSync = false;
    gFailingDiskSyncs = 0;
}
