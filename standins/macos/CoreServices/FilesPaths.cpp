// FilesPaths.cpp — the File Manager's naming side: the root volume, directory ids, platform
// names against POSIX names, resolving names and colon paths to items, file specifications,
// the default and application folders, and the text conversions between path forms.
#include "CoreFoundation/QMMacRoman.h"
#include <dirent.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <unistd.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "CoreServices/Files.h"
#include "CoreServices/FilesInternal.h"
#include "testing.h"
#include "QMExtensions.h"

namespace qm_files {

namespace {

int MacRomanByteOf(UniChar c)
{
    if (c < 0x80)
        return c;
    for (int i = 0; i < 128; ++i)
        if (kQMMacRomanHigh[i] == c)
            return 0x80 + i;
    return -1;
}

void AppendUtf8(std::string& out, uint32_t c)
{
    unsigned char bytes[4];
    out.append(reinterpret_cast<char*>(bytes), QMUTF8Put(c, bytes));
}

bool IsAscii(const std::string& s)
{
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}

void SetPascal(unsigned char* dst, const std::string& s, size_t max)
{
    size_t n = std::min(s.size(), max);
    dst[0] = static_cast<unsigned char>(n);
    memcpy(dst + 1, s.data(), n);
}

std::string FromPascal(const unsigned char* p)
{
    return p == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

// --- Node ids ---

struct NodeKey {
    dev_t dev;
    ino_t ino;
    bool operator<(const NodeKey& o) const { return dev != o.dev ? dev < o.dev : ino < o.ino; }
};
struct Node {
    NodeKey key;
    std::string path;
};

// Ids below 16 are left free, as the platform reserves its low catalog numbers.
constexpr SInt32 kFirstFreeId = 16;
std::map<NodeKey, SInt32> gIdOfNode;
std::map<SInt32, Node> gNodeOfId;
SInt32 gNextId = kFirstFreeId;

// Volume names fit the 27 bytes the platform allows them, so a Str31 holds one.
constexpr size_t kMaxVolumeName = 27;

std::string gProgramFolder;   // set by the test face; empty: /proc/self/exe
// The root volume's name, read from QM_ROOT_VOLUME once (again only when the test face asks):
// every conversion of a path names the volume.
bool gVolumeRead = false;
std::string gVolumeName;      // its Mac Roman form
std::string gVolumeUtf8;      // and its UTF-8 form, the first element of a colon path's text

void RegisterRoot()
{
    struct stat st;
    if (!gNodeOfId.empty() || stat("/", &st) != 0)
        return;
    NodeKey key{st.st_dev, st.st_ino};
    gIdOfNode[key] = fsRtDirID;
    gNodeOfId[fsRtDirID] = Node{key, "/"};
}

// --- Looking up an entry by its platform name ---

struct Entry {
    std::string posixName;
    std::string path;       // the folder joined with posixName
    struct stat st;
    bool literal = false;   // found under the POSIX form of its platform name
};

bool StatEntry(const std::string& path, struct stat* st)
{
    // Links are followed for what they lead to; a dangling one is still an entry. The entry
    // itself is looked at first: a missing entry then costs one status call instead of two,
    // and only a link needs the second look.
    if (lstat(path.c_str(), st) != 0)
        return false;
    if (!S_ISLNK(st->st_mode))
        return true;
    struct stat target;
    if (stat(path.c_str(), &target) == 0)
        *st = target;
    return true;
}

// The entry of a folder that the platform name stands for. Tries the name itself first;
// then, for names that may differ from their POSIX form (not ASCII, or a shortened form
// with '#'), compares the platform names of the folder's entries; of several matches the
// bytewise first POSIX name wins. fnfErr when none, bdNamErr for an impossible name.
OSErr FindEntry(const std::string& folder, const std::string& platformName, Entry* entry)
{
    std::string literal;
    OSErr err = PosixNameOf(platformName, &literal);
    if (err != noErr)
        return err;
    entry->path = JoinPath(folder, literal);
    if (StatEntry(entry->path, &entry->st)) {
        entry->posixName = std::move(literal);
        entry->literal = true;
        return noErr;
    }
    if (IsAscii(platformName) && platformName.find('#') == std::string::npos)
        return fnfErr;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return fnfErr;
    bool found = false;
    while (dirent* d = readdir(dir)) {
        std::string name = d->d_name;
        if (name == "." || name == ".." || IsSideFileName(name))
            continue;
        if (found && name >= entry->posixName)
            continue;
        struct stat st;
        std::string path = JoinPath(folder, name);
        if (!StatEntry(path, &st))
            continue;
        std::string candidate;
        if (PlatformNameOf(path, st, &candidate) != noErr || candidate != platformName)
            continue;
        entry->posixName = name;
        entry->path = std::move(path);
        entry->st = st;
        entry->literal = false;
        found = true;
    }
    closedir(dir);
    return found ? OSErr(noErr) : OSErr(fnfErr);
}

// The specification of an existing item; parentSt, when given, is the status of its folder
// as the caller has just looked at it, and parentPath, when given, that folder's path.
OSErr SpecOfExisting(const std::string& posix, const struct stat& st, FSSpec* spec,
                     const struct stat* parentSt = nullptr, const std::string* parentPath = nullptr)
{
    spec->vRefNum = kRootVRefNum;
    if (posix == "/") {
        spec->parID = fsRtParID;
        SetPascal(spec->name, RootVolumeName(), 63);
        return noErr;
    }
    std::string ownParent;
    if (parentPath == nullptr) {
        ownParent = ParentOf(posix);
        parentPath = &ownParent;
    }
    struct stat pst;
    if (parentSt != nullptr)
        pst = *parentSt;
    else if (stat(parentPath->c_str(), &pst) != 0)
        return dirNFErr;
    SInt32 parID;
    OSErr err = IdOfNode(*parentPath, pst, &parID);
    if (err != noErr)
        return err;
    std::string name;
    err = PlatformNameOf(posix, st, &name);
    if (err != noErr)
        return err;
    spec->parID = parID;
    SetPascal(spec->name, name, 63);
    return noErr;
}

OSErr ItemOfFolder(const std::string& folder, Item* item)
{
    item->posix = folder;
    if (stat(folder.c_str(), &item->st) != 0)
        return dirNFErr;
    item->exists = true;
    return SpecOfExisting(folder, item->st, &item->spec);
}

// Looks up the platform name in the folder and fills the item: the existing entry, or the
// item that would be created there (fnfErr). folderSt, when given, is the folder's status as
// the caller has just looked at it.
OSErr ItemInFolder(const std::string& folder, const std::string& platformName, Item* item,
                   const struct stat* folderSt = nullptr)
{
    Entry entry;
    OSErr err = FindEntry(folder, platformName, &entry);
    if (err == noErr) {
        item->posix = std::move(entry.path);
        item->exists = true;
        item->st = entry.st;
        return SpecOfExisting(item->posix, item->st, &item->spec, folderSt, &folder);
    }
    if (err != fnfErr)
        return err;
    if (platformName.size() > 63)
        return bdNamErr;
    std::string literal;
    PosixNameOf(platformName, &literal);
    struct stat fst;
    if (folderSt != nullptr)
        fst = *folderSt;
    else if (stat(folder.c_str(), &fst) != 0)
        return dirNFErr;
    SInt32 parID;
    OSErr idErr = IdOfNode(folder, fst, &parID);
    if (idErr != noErr)
        return idErr;
    item->posix = JoinPath(folder, literal);
    item->exists = false;
    item->spec.vRefNum = kRootVRefNum;
    item->spec.parID = parID;
    SetPascal(item->spec.name, platformName, 63);
    return fnfErr;
}

bool EndsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

OSErr CopyOut(const std::string& s, char* out, size_t outSize)
{
    if (out == nullptr || outSize == 0)
        return paramErr;
    if (s.size() + 1 > outSize) {
        out[0] = '\0';
        return paramErr;
    }
    memcpy(out, s.c_str(), s.size() + 1);
    return noErr;
}

bool SameAsciiFold(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x < 0x80 && y < 0x80 ? tolower(x) != tolower(y) : x != y)
            return false;
    }
    return true;
}

}  // namespace

// --- Volume ---

const std::string& RootVolumeName()
{
    if (!gVolumeRead) {
        gVolumeRead = true;
        const char* env = getenv("QM_ROOT_VOLUME");
        std::string wanted = env != nullptr ? env : "";
        std::string macRoman;
        // A volume name must be a usable first element of a colon path.
        if (wanted.empty() || wanted.find(':') != std::string::npos || wanted.find('/') != std::string::npos ||
            !Utf8ToMacRoman(wanted, &macRoman) || macRoman.size() > kMaxVolumeName)
            macRoman = "Root";
        gVolumeName = macRoman;
        gVolumeUtf8 = MacRomanToUtf8(macRoman);
    }
    return gVolumeName;
}

// The root volume's name in UTF-8.
const std::string& RootVolumeNameUtf8()
{
    RootVolumeName();
    return gVolumeUtf8;
}

bool IsRootVolumeName(const std::string& name)
{
    return SameAsciiFold(name, RootVolumeName());
}

bool IsRootVolume(short vRefNum)
{
    return vRefNum == 0 || vRefNum == kRootVRefNum;
}

OSErr ErrnoToOSErr(int err)
{
    switch (err) {
    case 0: return noErr;
    case ENOENT: return fnfErr;
    case ENOTDIR: return dirNFErr;
    case EEXIST: return dupFNErr;
    case EACCES:
    case EPERM: return permErr;
    case EROFS: return wPrErr;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return dskFulErr;
    case ENAMETOOLONG: return bdNamErr;
    case EISDIR:
    case ENXIO: return notAFileErr;   // ENXIO: no regular file (QMOpenRegularFile)
    case EBUSY:
    case ENOTEMPTY: return fBsyErr;
    case ENOMEM: return memFullErr;
    case EMFILE:
    case ENFILE: return tmfoErr;
    case EBADF: return rfNumErr;
    case EINVAL: return paramErr;
    default: return ioErr;
    }
}

// --- Names ---

std::string MacRomanToUtf8(const std::string& macRoman)
{
    if (IsAscii(macRoman))
        return macRoman;   // the same bytes in both
    std::string out;
    out.reserve(macRoman.size());
    for (unsigned char c : macRoman)
        AppendUtf8(out, c < 0x80 ? c : kQMMacRomanHigh[c - 0x80]);
    return out;
}

bool Utf8ToMacRoman(const std::string& utf8, std::string* macRoman)
{
    if (IsAscii(utf8)) {
        *macRoman = utf8;
        return true;
    }
    // Compose first: a name written decomposed (u + combining diaeresis) is still ü.
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strFromUTF8(nullptr, 0, &length, utf8.data(), static_cast<int32_t>(utf8.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return false;
    std::vector<UChar> units(static_cast<size_t>(length) + 1);
    status = U_ZERO_ERROR;
    u_strFromUTF8(units.data(), length + 1, nullptr, utf8.data(), static_cast<int32_t>(utf8.size()), &status);
    if (U_FAILURE(status))
        return false;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status))
        return false;
    std::vector<UChar> composed(static_cast<size_t>(length) + 1);
    int32_t composedLength = unorm2_normalize(nfc, units.data(), length, composed.data(), length + 1, &status);
    if (U_FAILURE(status))
        return false;
    std::string out;
    for (int32_t i = 0; i < composedLength; ++i) {
        int b = MacRomanByteOf(composed[static_cast<size_t>(i)]);
        if (b < 0)
            return false;
        out.push_back(static_cast<char>(b));
    }
    *macRoman = out;
    return true;
}

size_t Utf8ToUtf16(const std::string& utf8, UniChar* out, size_t capacity)
{
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    std::vector<UChar> units(utf8.size() + 1);
    u_strFromUTF8WithSub(units.data(), static_cast<int32_t>(units.size()), &length, utf8.data(),
                         static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status))
        return 0;
    size_t n = std::min(static_cast<size_t>(length), capacity);
    for (size_t i = 0; i < n; ++i)
        out[i] = units[i];
    return n;
}

OSErr PosixNameOf(const std::string& platformName, std::string* posixName)
{
    if (platformName.empty() || platformName.find('\0') != std::string::npos ||
        platformName.find(':') != std::string::npos)
        return bdNamErr;
    // Most names are ASCII without a '/': their POSIX form is the name itself.
    std::string name = MacRomanToUtf8(platformName);
    if (name.find('/') != std::string::npos)
        std::replace(name.begin(), name.end(), '/', ':');
    // "." and ".." cannot be names of their own on a POSIX file system.
    if (name == "." || name == ".." || name.size() > NAME_MAX)
        return bdNamErr;
    *posixName = std::move(name);
    return noErr;
}

OSErr PlatformNameOf(const std::string& posixPath, const struct stat& st, std::string* name)
{
    // Most names are short ASCII without a ':': their platform form is the name itself.
    size_t slash = posixPath.find_last_of('/');
    size_t from = slash == std::string::npos ? 0 : slash + 1;
    size_t length = posixPath.size() - from;
    if (length <= 63 && posixPath.find(':', from) == std::string::npos &&
        std::all_of(posixPath.begin() + static_cast<std::ptrdiff_t>(from), posixPath.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        name->assign(posixPath, from, length);
        return noErr;
    }
    std::string shown = posixPath.substr(from);
    std::replace(shown.begin(), shown.end(), ':', '/');
    std::string macRoman;
    if (Utf8ToMacRoman(shown, &macRoman) && macRoman.size() <= 63) {
        *name = std::move(macRoman);
        return noErr;
    }
    // Shortened form: the start of the name, '#', the node id in hex, and a short suffix,
    // 31 bytes at most. Characters Mac Roman lacks become '_'.
    SInt32 id;
    OSErr err = IdOfNode(posixPath, st, &id);
    if (err != noErr)
        return err;
    std::string suffix;
    size_t dot = shown.rfind('.');
    std::string base = shown;
    if (dot != std::string::npos && dot > 0 && Utf8ToMacRoman(shown.substr(dot), &suffix) && suffix.size() <= 8)
        base = shown.substr(0, dot);
    else
        suffix.clear();
    char idText[16];
    snprintf(idText, sizeof idText, "#%X", static_cast<unsigned>(id));
    size_t room = 31 - strlen(idText) - suffix.size();
    std::string start;
    for (size_t i = 0; i < base.size() && start.size() < room;) {
        QMUTF8Unit u = QMUTF8Read(reinterpret_cast<const unsigned char*>(base.data()) + i, base.size() - i);
        size_t n = u.length;
        std::string one;
        if (!u.complete || !Utf8ToMacRoman(base.substr(i, n), &one) || one.size() != 1)
            one = "_";
        start += one;
        i += n;
    }
    *name = start + idText + suffix;
    return noErr;
}

// --- Ids and paths ---

OSErr IdOfNode(const std::string& posixPath, const struct stat& st, SInt32* id)
{
    RegisterRoot();
    NodeKey key{st.st_dev, st.st_ino};
    auto found = gIdOfNode.find(key);
    if (found != gIdOfNode.end()) {
        if (found->second != fsRtDirID)
            gNodeOfId[found->second].path = posixPath;   // the item may have moved
        *id = found->second;
        return noErr;
    }
    if (gNextId == INT32_MAX)
        return memFullErr;   // never reuse or truncate: an id always means one node
    SInt32 fresh = gNextId++;
    gIdOfNode[key] = fresh;
    gNodeOfId[fresh] = Node{key, posixPath};
    *id = fresh;
    return noErr;
}

OSErr PutFolderLocation(const std::string& posixFolder, const struct stat& st, short* vRefNum, long* dirID)
{
    SInt32 id = 0;
    OSErr err = IdOfNode(posixFolder, st, &id);
    if (err != noErr)
        return err;
    if (vRefNum != nullptr)
        *vRefNum = kRootVRefNum;
    if (dirID != nullptr)
        *dirID = id;
    return noErr;
}

OSErr FolderOfId(long dirID, std::string* posixFolder, struct stat* folderSt)
{
    RegisterRoot();
    auto found = gNodeOfId.find(static_cast<SInt32>(dirID));
    if (dirID < fsRtDirID || dirID > INT32_MAX || found == gNodeOfId.end())
        return dirNFErr;
    struct stat st;
    const Node& node = found->second;
    if (stat(node.path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_dev != node.key.dev ||
        st.st_ino != node.key.ino)
        return dirNFErr;
    *posixFolder = node.path;
    if (folderSt != nullptr)
        *folderSt = st;
    return noErr;
}

std::string ParentOf(const std::string& posixPath)
{
    size_t slash = posixPath.find_last_of('/');
    if (slash == std::string::npos || slash == 0)
        return "/";
    return posixPath.substr(0, slash);
}

std::string LastElementOf(const std::string& posixPath)
{
    size_t slash = posixPath.find_last_of('/');
    return slash == std::string::npos ? posixPath : posixPath.substr(slash + 1);
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    std::string path;
    path.reserve(folder.size() + 1 + name.size());   // one allocation: paths are joined often
    if (folder != "/")
        path = folder;
    path += '/';
    path += name;
    return path;
}

// --- Resolved folders ---

// Paths name the same few folders again and again, and each folder element costs a status
// call and a name conversion. A run of leading folder elements that all matched their POSIX
// form literally is kept with the folder it led to, keyed by the starting folder and the
// elements. A kept folder is used only while one status call finds a folder of the same
// device and inode at its path: a literal lookup of each element then gives that very path
// again, so a folder renamed, removed or replaced from outside is looked up afresh. Elements
// matched by their platform names are never kept, as an entry added later may match first.
namespace {

struct ResolvedFolder {
    std::string posix;
    dev_t dev;
    ino_t ino;
};
constexpr size_t kMaxResolvedFolders = 64;
std::map<std::string, ResolvedFolder> gResolvedFolders;

// The kept folder of the key when it is still there; its status goes to st.
bool KeptFolder(const std::string& key, std::string* posix, struct stat* st)
{
    auto found = gResolvedFolders.find(key);
    if (found == gResolvedFolders.end())
        return false;
    const ResolvedFolder& kept = found->second;
    if (stat(kept.posix.c_str(), st) != 0 || !S_ISDIR(st->st_mode) || st->st_dev != kept.dev ||
        st->st_ino != kept.ino) {
        gResolvedFolders.erase(found);
        return false;
    }
    *posix = kept.posix;
    return true;
}

void KeepFolder(const std::string& key, const std::string& posix, const struct stat& st)
{
    if (gResolvedFolders.size() >= kMaxResolvedFolders)
        gResolvedFolders.clear();
    gResolvedFolders[key] = ResolvedFolder{posix, st.st_dev, st.st_ino};
}

// Folder texts with their links followed: paths of files in the same few folders are made
// canonical again and again, and realpath reads every element of the text as a link.
struct RealFolder {
    std::string posix;
    dev_t dev;
    ino_t ino;
};
std::map<std::string, RealFolder> gRealFolders;

bool SameFolder(const std::string& path, const RealFolder& kept)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_dev == kept.dev && st.st_ino == kept.ino;
}

}  // namespace

bool RealFolderPath(const std::string& text, std::string* resolved)
{
    auto found = gRealFolders.find(text);
    if (found != gRealFolders.end()) {
        const RealFolder& kept = found->second;
        if (SameFolder(text, kept) && (kept.posix == text || SameFolder(kept.posix, kept))) {
            *resolved = kept.posix;
            return true;
        }
        gRealFolders.erase(found);
    }
    char real[PATH_MAX];
    if (realpath(text.c_str(), real) == nullptr)
        return false;
    *resolved = real;
    struct stat st;
    if (stat(real, &st) == 0 && S_ISDIR(st.st_mode)) {
        if (gRealFolders.size() >= kMaxResolvedFolders)
            gRealFolders.clear();
        gRealFolders[text] = RealFolder{*resolved, st.st_dev, st.st_ino};
    }
    return true;
}

void ForgetResolvedFolders()
{
    gResolvedFolders.clear();
    gRealFolders.clear();
}

// --- Items ---

OSErr ResolvePath(short vRefNum, long dirID, const std::string& text, Item* item)
{
    if (!IsRootVolume(vRefNum))
        return nsvErr;
    // Paths are resolved again and again: the folder, the elements and the key are worked on
    // in storage kept from one resolution to the next instead of being allocated each time.
    // Nothing below resolves another path while these are in use.
    static thread_local std::string folder;
    static thread_local std::vector<std::string_view> parts;
    static thread_local std::string key;
    folder.clear();
    parts.clear();
    key.clear();
    size_t pos = 0;
    size_t colon = text.find(':');
    if (colon != std::string::npos && colon > 0) {
        // A full path: the volume first.
        if (!IsRootVolumeName(text.substr(0, colon)))
            return nsvErr;
        folder = "/";
        pos = colon + 1;
    } else if (dirID == fsRtParID) {
        // The folder above the volumes holds the volumes themselves.
        if (text.empty() || colon != std::string::npos)
            return bdNamErr;
        if (!IsRootVolumeName(text))
            return nsvErr;
        return ItemOfFolder("/", item);
    } else {
        // Folder 0 is the default folder, or the root of a volume named by its number.
        OSErr err = StartingFolder(vRefNum, dirID, &folder);
        if (err != noErr)
            return err;
        if (colon == 0)
            pos = 1;   // a partial path: relative to the folder
    }
    // The elements are looked at where they lie in the text; only those that are looked up
    // by name become strings of their own.
    if (pos < text.size()) {
        size_t start = pos;
        for (;;) {
            size_t next = text.find(':', start);
            size_t end = next == std::string::npos ? text.size() : next;
            parts.emplace_back(text.data() + start, end - start);
            if (next == std::string::npos)
                break;
            start = next + 1;
        }
        if (parts.back().empty())
            parts.pop_back();   // a trailing ':' only says "a folder"
    }
    // The leading folder elements (all but the last, up to the first climb) may be kept;
    // the key separates them by NUL, which neither a POSIX path nor a valid name holds.
    size_t leading = 0;
    while (leading + 1 < parts.size() && !parts[leading].empty() &&
           parts[leading].find('\0') == std::string_view::npos)
        ++leading;
    if (leading > 0) {
        key = folder;
        for (size_t i = 0; i < leading; ++i)
            key.append(1, '\0').append(parts[i]);
    }
    struct stat folderSt;
    bool knowFolderSt = false;
    size_t first = 0;
    if (leading > 0 && KeptFolder(key, &folder, &folderSt)) {
        first = leading;
        knowFolderSt = true;
    }
    bool allLiteral = true;
    for (size_t i = first; i < parts.size(); ++i) {
        bool last = i + 1 == parts.size();
        if (parts[i].empty()) {
            // Each further colon climbs one folder.
            if (folder == "/")
                return dirNFErr;
            folder = ParentOf(folder);
            knowFolderSt = false;
            continue;
        }
        std::string name(parts[i]);
        if (last)
            return ItemInFolder(folder, name, item, knowFolderSt ? &folderSt : nullptr);
        Entry entry;
        OSErr err = FindEntry(folder, name, &entry);
        if (err == fnfErr || (err == noErr && !S_ISDIR(entry.st.st_mode)))
            return dirNFErr;
        if (err != noErr)
            return err;
        folder = std::move(entry.path);
        folderSt = entry.st;
        knowFolderSt = true;
        allLiteral = allLiteral && entry.literal;
        if (i + 1 == leading && allLiteral)
            KeepFolder(key, folder, entry.st);
    }
    return ItemOfFolder(folder, item);
}

OSErr ItemOfSpec(const FSSpec* spec, Item* item)
{
    if (spec == nullptr)
        return paramErr;
    if (!IsRootVolume(spec->vRefNum))
        return nsvErr;
    if (spec->name[0] > 63)
        return bdNamErr;
    std::string name = FromPascal(spec->name);
    if (name.find(':') != std::string::npos)
        return bdNamErr;
    if (spec->parID == fsRtParID) {
        if (!IsRootVolumeName(name))
            return nsvErr;
        return ItemOfFolder("/", item);
    }
    std::string folder;
    struct stat folderSt;
    OSErr err = FolderOfId(spec->parID, &folder, &folderSt);
    if (err != noErr)
        return err;
    if (name.empty())
        return ItemOfFolder(folder, item);
    return ItemInFolder(folder, name, item, &folderSt);
}

OSErr NewItemOfSpec(const FSSpec* spec, Item* item)
{
    OSErr err = ItemOfSpec(spec, item);
    if (err == noErr)
        return dupFNErr;
    return err == fnfErr ? static_cast<OSErr>(noErr) : err;
}

OSErr SpecOfPosix(const std::string& posixPath, FSSpec* spec)
{
    struct stat st;
    if (!StatEntry(posixPath, &st))
        return fnfErr;
    return SpecOfExisting(posixPath, st, spec);
}

OSErr DefaultFolder(std::string* posixFolder)
{
    if (!gProgramFolder.empty()) {
        *posixFolder = gProgramFolder;
        return noErr;
    }
    char exe[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return fnfErr;
    exe[n] = '\0';
    *posixFolder = ParentOf(exe);
    return noErr;
}

OSErr StartingFolder(short vRefNum, long dirID, std::string* posixFolder)
{
    if (dirID == 0 && vRefNum == 0)
        return DefaultFolder(posixFolder);
    if (dirID == 0) {
        *posixFolder = "/";
        return noErr;
    }
    return FolderOfId(dirID, posixFolder);
}

void ResetPaths()
{
    ForgetResolvedFolders();
    gIdOfNode.clear();
    gNodeOfId.clear();
    gNextId = kFirstFreeId;
    gProgramFolder.clear();
    gVolumeRead = false;
}

}  // namespace qm_files

using namespace qm_files;

// --- Volumes and specifications ---

OSErr HGetVol(StringPtr volName, short* vRefNum, long* dirID)
{
    std::string folder;
    OSErr err = DefaultFolder(&folder);
    struct stat st;
    if (err == noErr && stat(folder.c_str(), &st) != 0)
        err = fnfErr;
    if (err == noErr)
        err = PutFolderLocation(folder, st, vRefNum, dirID);
    if (err == noErr && volName != nullptr)
        SetPascal(volName, RootVolumeName(), kMaxVolumeName);
    return err;
}

OSErr FSMakeFSSpec(short vRefNum, long dirID, ConstStr255Param fileName, FSSpec* spec)
{
    if (spec == nullptr)
        return paramErr;
    Item item;
    OSErr err = ResolvePath(vRefNum, dirID, FromPascal(fileName), &item);
    if (err == noErr || err == fnfErr)
        *spec = item.spec;
    return err;
}

OSErr qm_files::ItemOfFullPath(short fullPathLength, const void* fullPath, Item* item)
{
    if (fullPathLength < 0 || (fullPath == nullptr && fullPathLength > 0))
        return paramErr;
    // Kept from one call to the next, as the storage of the resolution itself is.
    static thread_local std::string text;
    text.assign(static_cast<const char*>(fullPath), static_cast<size_t>(fullPathLength));
    if (text.find(':') == std::string::npos)
        text += ':';   // a full path without a colon is a volume name
    return ResolvePath(0, 0, text, item);
}

OSErr FSpLocationFromFullPath(short fullPathLength, const void* fullPath, FSSpec* spec)
{
    if (spec == nullptr)
        return paramErr;
    Item item;
    OSErr err = ItemOfFullPath(fullPathLength, fullPath, &item);
    if (err == noErr || err == fnfErr)
        *spec = item.spec;
    return err;
}

OSErr QMFSSpecToPosix(const FSSpec* spec, char* out, size_t outSize)
{
    Item item;
    OSErr err = ItemOfSpec(spec, &item);
    if (err != noErr && err != fnfErr) {
        CopyOut("", out, outSize);
        return err;
    }
    OSErr copyErr = CopyOut(item.posix, out, outSize);
    return copyErr != noErr ? copyErr : err;
}

OSErr QMGetApplicationFolder(char* out, size_t outSize)
{
    std::string folder;
    OSErr err = DefaultFolder(&folder);
    if (err != noErr) {
        CopyOut("", out, outSize);
        return err;
    }
    // Name/Contents/MacOS/<program>: the application folder holds the bundle.
    if (EndsWith(folder, "/Contents/MacOS") && folder.size() > strlen("/Contents/MacOS"))
        folder = ParentOf(ParentOf(ParentOf(folder)));
    return CopyOut(folder, out, outSize);
}

// --- Text conversions ---

namespace {

// Whether a unit of a colon path given as units leaves the path to its UTF-8 route: one
// outside ASCII, and the zero unit (which ends the path's C text there).
// ASCII letters to lower case; every other value as it is. Inline, where the C library's
// tolower is a call per character.
constexpr unsigned AsciiLower(unsigned c)
{
    return c - 'A' < 26u ? c + ('a' - 'A') : c;
}

// Whether the name that starts at rest[at] (after a separator, or at the start) is an
// ordinary one: not empty, not "." and not "..". A separator at the very end, which closes a
// folder path, starts no name and is ordinary too.
template <typename In>
bool OrdinaryNameAt(const In* rest, size_t at, size_t length, char separator)
{
    if (at == length)
        return at > 0;
    const auto ends = [&](size_t k) { return k == length || rest[k] == static_cast<In>(separator); };
    if (rest[at] == static_cast<In>(separator))
        return false;
    return !(rest[at] == '.' && (ends(at + 1) || (rest[at + 1] == '.' && ends(at + 2))));
}

template <typename In>
bool LeavesAsciiRoute(In c)
{
    if constexpr (sizeof(In) == 1)
        return false;
    else
        return c == 0 || c >= 0x80;
}

// Writes a converted path straight into the caller's buffer, as bytes (char) or as UTF-16
// units: every box of a scan and a relink converts its path, so no copy of the text and no
// string per element is made. Whatever does not fit is counted, so that the result can say
// so at the end as CopyOut would have: paramErr and the empty text. `size` counts the room
// for the zero that ends a byte path; a path of units is written without one.
template <typename Unit>
class PathOut {
public:
    PathOut(Unit* out, size_t size) : mOut(out), mSize(out != nullptr ? size : 0) {}
    void Put(char c)
    {
        if (mUsed + 1 < mSize)
            mOut[mUsed++] = static_cast<Unit>(c);
        else
            mOver = true;
    }
    // The bytes or units of [from, to) with one separator swapped for the other. A byte name
    // without the separator that fits goes in as one copy: nearly every name of a path is
    // such a name.
    template <typename In>
    void PutName(const In* from, const In* to, char swapFrom, char swapTo)
    {
        const size_t length = static_cast<size_t>(to - from);
        if constexpr (sizeof(In) == 1 && sizeof(Unit) == 1) {
            if (mUsed + length < mSize && memchr(from, swapFrom, length) == nullptr) {
                memcpy(mOut + mUsed, from, length);
                mUsed += length;
                return;
            }
        }
        if (mUsed + length >= mSize) {
            mOver = true;
            return;
        }
        Unit* out = mOut + mUsed;
        for (size_t i = 0; i < length; ++i)
            out[i] = from[i] == static_cast<In>(swapFrom) ? static_cast<Unit>(swapTo) : static_cast<Unit>(from[i]);
        mUsed += length;
    }
    // The bytes from at up to the next '/' or the end, each ':' as '/'; the answer is where
    // they stop. Units are made of ASCII bytes only: another byte stops the copy there and
    // marks the path (NotAscii). Bytes are stored while the room lasts, counted in a local
    // (a store through the buffer might change members, so each would be read again after
    // every byte); the rest of a name that does not fit is only walked to its end.
    const char* PutPosixName(const char* at)
    {
        Unit* out = mOut + mUsed;
        Unit* const stop = mOut + (mSize > 0 ? mSize - 1 : 0);
        for (; out < stop; ++at) {
            const unsigned char c = static_cast<unsigned char>(*at);
            if (c == '/' || c == '\0')
                break;
            if constexpr (sizeof(Unit) > 1) {
                if (c >= 0x80) {
                    mNotAscii = true;
                    break;
                }
            }
            *out++ = static_cast<Unit>(c == ':' ? '/' : c);
        }
        mUsed = static_cast<size_t>(out - mOut);
        if (out == stop && *at != '/' && *at != '\0') {
            mOver = true;
            while (*at != '/' && *at != '\0')
                ++at;
        }
        return at;
    }
    // The units from at up to the next ':' or end, each '/' as ':'; the answer is where they
    // stop. A unit that leaves the path to its UTF-8 route (LeavesAsciiRoute) sets *leaves.
    template <typename In>
    const In* PutColonUnitsName(const In* at, const In* end, bool* leaves)
    {
        Unit* out = mOut + mUsed;
        Unit* const stop = mOut + (mSize > 0 ? mSize - 1 : 0);
        for (; at != end; ++at) {
            const In c = *at;
            if (c == ':')
                break;
            if (LeavesAsciiRoute(c)) {
                *leaves = true;
                return end;
            }
            if (out == stop) {
                mOver = true;
                continue;  // walked to its end, for the checks of the units beyond
            }
            *out++ = static_cast<Unit>(c == '/' ? ':' : c);
        }
        mUsed = static_cast<size_t>(out - mOut);
        return at;
    }
    // The rest of a path after its volume, [rest, rest + length), in the other form in one
    // piece, each separator swapped for the other: when every name in it is ordinary (see
    // OrdinaryNameAt, the separator being `separator`), every unit is ASCII and not 0 (a byte
    // may be anything but 0 when bytes are written), and it fits with the end. Nearly every
    // path a scan or relink converts is such a path. False with nothing taken otherwise (the
    // buffer may have been written past what is used): the caller then goes name by name,
    // which says what is wrong.
    template <typename In>
    bool PutOrdinaryRest(const In* rest, size_t length, char separator)
    {
        if (mUsed + length >= mSize || !OrdinaryNameAt(rest, 0, length, separator))
            return false;
        Unit* out = mOut + mUsed;
        size_t i = 0;
#if defined(__SSE2__)
        // ':' ^ '/' swaps either separator for the other.
        const __m128i swap = _mm_set1_epi8(':' ^ '/');
        if constexpr (sizeof(In) == 1) {
            for (; i + 16 <= length; i += 16) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rest + i));
                const __m128i own = _mm_cmpeq_epi8(v, _mm_set1_epi8(separator));
                const __m128i other = _mm_cmpeq_epi8(v, _mm_set1_epi8(separator == '/' ? ':' : '/'));
                if constexpr (sizeof(Unit) > 1) {
                    if (_mm_movemask_epi8(v) != 0)
                        return false;  // a byte of 0x80 or more
                }
                for (unsigned marks = static_cast<unsigned>(_mm_movemask_epi8(own)); marks != 0; marks &= marks - 1)
                    if (!OrdinaryNameAt(rest, i + static_cast<size_t>(__builtin_ctz(marks)) + 1, length, separator))
                        return false;
                const __m128i swapped = _mm_xor_si128(v, _mm_and_si128(_mm_or_si128(own, other), swap));
                if constexpr (sizeof(Unit) == 1) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), swapped);
                } else {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(swapped, _mm_setzero_si128()));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8),
                                     _mm_unpackhi_epi8(swapped, _mm_setzero_si128()));
                }
            }
        } else if constexpr (sizeof(Unit) == 1) {
            for (; i + 8 <= length; i += 8) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rest + i));
                // A unit of 0 or of 0x80 and more: 0, above 0x7F, or below 0 as a signed value.
                __m128i odd = _mm_or_si128(_mm_cmpeq_epi16(v, _mm_setzero_si128()), _mm_cmplt_epi16(v, _mm_setzero_si128()));
                odd = _mm_or_si128(odd, _mm_cmpgt_epi16(v, _mm_set1_epi16(0x7F)));
                if (_mm_movemask_epi8(odd) != 0)
                    return false;
                const __m128i bytes = _mm_packus_epi16(v, v);  // ASCII units: their low bytes
                const __m128i own = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(separator));
                const __m128i other = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(separator == '/' ? ':' : '/'));
                for (unsigned marks = static_cast<unsigned>(_mm_movemask_epi8(own)) & 0xFFu; marks != 0;
                     marks &= marks - 1)
                    if (!OrdinaryNameAt(rest, i + static_cast<size_t>(__builtin_ctz(marks)) + 1, length, separator))
                        return false;
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i),
                                 _mm_xor_si128(bytes, _mm_and_si128(_mm_or_si128(own, other), swap)));
            }
        }
#endif
        const char other = separator == '/' ? ':' : '/';
        for (; i < length; ++i) {
            const In c = rest[i];
            if constexpr (sizeof(In) > 1 || sizeof(Unit) > 1) {
                if (c == 0 || static_cast<unsigned>(c) >= 0x80)
                    return false;
            }
            if (c == static_cast<In>(separator)) {
                if (!OrdinaryNameAt(rest, i + 1, length, separator))
                    return false;
                out[i] = static_cast<Unit>(other);
            } else {
                out[i] = c == static_cast<In>(other) ? static_cast<Unit>(separator) : static_cast<Unit>(c);
            }
        }
        mUsed += length;
        return true;
    }
    void MarkNotAscii() { mNotAscii = true; }
    bool NotAscii() const { return mNotAscii; }
    size_t Used() const { return mUsed; }
    OSErr Finish()
    {
        if (mOut == nullptr || mSize == 0)
            return paramErr;
        if (mOver)
            return Fail(paramErr);
        if constexpr (sizeof(Unit) == 1)
            mOut[mUsed] = '\0';
        return noErr;
    }
    OSErr Fail(OSErr err)
    {
        if constexpr (sizeof(Unit) == 1) {
            if (mOut != nullptr && mSize > 0)
                mOut[0] = '\0';
        }
        mUsed = 0;
        return err;
    }

private:
    Unit* mOut;
    size_t mSize;
    size_t mUsed = 0;
    bool mOver = false;
    bool mNotAscii = false;
};

template <typename In>
bool IsDotName(const In* from, const In* to, bool alsoTwo)
{
    size_t n = static_cast<size_t>(to - from);
    return (n == 1 && from[0] == '.') || (alsoTwo && n == 2 && from[0] == '.' && from[1] == '.');
}

// The volume [from, to) of a colon path is the root volume's name, in any ASCII case.
template <typename In>
bool IsRootVolumeText(const In* from, const In* to)
{
    const std::string& root = qm_files::RootVolumeNameUtf8();
    if (static_cast<size_t>(to - from) != root.size())
        return false;
    if constexpr (sizeof(In) == 1) {
        return qm_files::SameAsciiFold(std::string_view(from, root.size()), root);
    } else {
        // Units that reach here are ASCII.
        for (size_t i = 0; i < root.size(); ++i) {
            const unsigned x = static_cast<unsigned>(from[i]), y = static_cast<unsigned char>(root[i]);
            if (y >= 0x80 || AsciiLower(x) != AsciiLower(y))
                return false;
        }
        return true;
    }
}

// The colon path of [colon, end) to POSIX bytes. A path of units meets a unit that leaves it
// to the UTF-8 route (*leaves set, nothing promised of the answer) or is converted whole.
template <typename In>
OSErr ColonToPosix(const In* colon, const In* end, char* out, size_t outSize, bool* leaves)
{
    PathOut<char> posix(out, outSize);
    auto nextColon = [&](const In* at) {
        if constexpr (sizeof(In) == 1) {
            const void* found = memchr(at, ':', static_cast<size_t>(end - at));
            return found != nullptr ? static_cast<const In*>(found) : end;
        }
        for (; at != end && *at != ':'; ++at)
            if (LeavesAsciiRoute(*at)) {
                *leaves = true;
                return end;
            }
        return at;
    };
    const In* stop = nextColon(colon);
    if (*leaves)
        return posix.Fail(paramErr);
    if (stop == colon)
        return posix.Fail(bdNamErr);  // relative, or empty
    if (!IsRootVolumeText(colon, stop))
        return posix.Fail(nsvErr);
    posix.Put('/');
    if (stop == end)
        return posix.Finish();
    if constexpr (sizeof(In) > 1) {
        if (posix.PutOrdinaryRest(stop + 1, static_cast<size_t>(end - stop - 1), ':'))
            return posix.Finish();
    }
    const In* name = stop + 1;
    bool first = true;
    while (name != end) {
        if (!first)
            posix.Put('/');
        // Units are checked and copied in one walk; bytes are found by the C library's
        // search and copied in one piece.
        const In* next = nullptr;
        if constexpr (sizeof(In) > 1)
            next = posix.PutColonUnitsName(name, end, leaves);
        else
            next = nextColon(name);
        if (*leaves)
            return posix.Fail(paramErr);
        if (next == name || IsDotName(name, next, true))
            return posix.Fail(bdNamErr);
        if constexpr (sizeof(In) == 1)
            posix.PutName(name, next, '/', ':');
        first = false;
        if (next == end)
            break;
        name = next + 1;
        if (name == end)
            posix.Put('/');  // a folder path keeps its mark
    }
    return posix.Finish();
}

// The POSIX path to its colon form, as bytes or units (see PathOut).
template <typename Unit>
OSErr PosixToColon(const char* posixPath, PathOut<Unit>& colon)
{
    if (posixPath[0] != '/')
        return colon.Fail(bdNamErr);
    const std::string& volume = qm_files::RootVolumeNameUtf8();
    if constexpr (sizeof(Unit) > 1) {
        for (char c : volume)
            if (static_cast<unsigned char>(c) >= 0x80)
                colon.MarkNotAscii();
    }
    colon.PutName(volume.data(), volume.data() + volume.size(), 0, 0);
    colon.Put(':');
    // One pass over the bytes: every box of a scan has its path converted. Empty names and
    // "." are left out, ".." is refused.
    if (!colon.NotAscii() && colon.PutOrdinaryRest(posixPath + 1, strlen(posixPath + 1), '/'))
        return colon.Finish();
    bool any = false;
    const char* at = posixPath + 1;
    while (*at != '\0' && !colon.NotAscii()) {
        if (*at == '/') {
            ++at;
            continue;
        }
        if (at[0] == '.' && (at[1] == '/' || at[1] == '\0')) {
            ++at;
            continue;
        }
        if (at[0] == '.' && at[1] == '.' && (at[2] == '/' || at[2] == '\0'))
            return colon.Fail(bdNamErr);  // cannot be resolved by text alone
        if (any)
            colon.Put(':');
        at = colon.PutPosixName(at);
        any = true;
    }
    if (colon.NotAscii())
        return colon.Fail(paramErr);
    if (any && at[-1] == '/')
        colon.Put(':');
    return colon.Finish();
}

}  // namespace

OSErr QMColonPathToPosix(const char* colonPath, char* out, size_t outSize)
{
    if (colonPath == nullptr)
        return paramErr;
    bool leaves = false;
    return ColonToPosix(colonPath, colonPath + strlen(colonPath), out, outSize, &leaves);
}

bool QMColonUnitsToPosix(const UniChar* units, size_t length, char* out, size_t outSize, OSErr* err)
{
    bool leaves = false;
    if (units == nullptr) {
        *err = paramErr;
        return true;
    }
    *err = ColonToPosix(units, units + length, out, outSize, &leaves);
    return !leaves;
}

OSErr QMPosixToColonPath(const char* posixPath, char* out, size_t outSize)
{
    if (posixPath == nullptr)
        return paramErr;
    PathOut<char> colon(out, outSize);
    return PosixToColon(posixPath, colon);
}

bool QMPosixToColonUnits(const char* posixPath, UniChar* out, size_t maxUnits, size_t* length, OSErr* err)
{
    *length = 0;
    if (posixPath == nullptr) {
        *err = paramErr;
        return true;
    }
    // Room for maxUnits and the end that a path of units is written without.
    PathOut<UniChar> colon(out, maxUnits + 1);
    *err = PosixToColon(posixPath, colon);
    if (colon.NotAscii())
        return false;
    if (*err == noErr)
        *length = colon.Used();
    return true;
}

// --- Test face ---

long qm_testing::RegisteredNodeCount()
{
    return static_cast<long>(qm_files::gIdOfNode.size());
}

void qm_testing::SetProgramFolder(const char* posixFolder)
{
    gProgramFolder = posixFolder != nullptr ? posixFolder : "";
}

void qm_testing::ReadRootVolumeNameAgain()
{
    qm_files::gVolumeRead = false;
}
