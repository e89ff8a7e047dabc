// FilesInternal.h — what the File Manager stand-in's source files share: the volume, the
// registry of directory and node ids, name conversion, lookup of items by platform name,
// the store of Finder information and resource forks, and the open-fork table's face.
#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CoreServices/Files.h"

namespace qm_files {

// The one volume: the root file system.
constexpr short kRootVRefNum = -100;
// Its name in Mac Roman, from QM_ROOT_VOLUME (default "Root").
const std::string& RootVolumeName();
// True when the text (Mac Roman, no colons) names the root volume; volume names compare
// without regard to ASCII case, as the platform's do.
bool IsRootVolumeName(const std::string& name);
// Accepts the volume numbers callers use for the one volume (0 = the default volume).
bool IsRootVolume(short vRefNum);

// --- Errors ---
OSErr ErrnoToOSErr(int err);

// --- Names ---
// Mac Roman bytes to UTF-8 (always possible).
std::string MacRomanToUtf8(const std::string& macRoman);
// UTF-8 (composed first) to Mac Roman; false when a character has no Mac Roman byte or the
// text is not UTF-8.
bool Utf8ToMacRoman(const std::string& utf8, std::string* macRoman);
// UTF-8 to UTF-16 with invalid bytes replaced; at most `capacity` units are written.
size_t Utf8ToUtf16(const std::string& utf8, UniChar* out, size_t capacity);
// A platform name (Mac Roman, '/' standing for ':') to the POSIX name, or bdNamErr.
OSErr PosixNameOf(const std::string& platformName, std::string* posixName);
// A name as the user sees it (UTF-16, '/' standing for ':') to the POSIX name, or bdNamErr
// for an empty name, ".", "..", a NUL, an unpaired surrogate or a name that is too long.
OSErr PosixNameOfUnicode(UniCharCount length, const UniChar* name, std::string* posixName);
// The platform name of an existing POSIX entry: its Mac Roman form with ':' shown as '/',
// or the shortened "start#ID.ext" form when that does not fit in 63 bytes.
OSErr PlatformNameOf(const std::string& posixName, const struct stat& st, std::string* name);

// --- Ids ---
// The 32-bit id of an existing node (2 for "/"); memFullErr when the ids ran out.
OSErr IdOfNode(const std::string& posixPath, const struct stat& st, SInt32* id);
// Writes where a folder lies, given its status: the root volume's reference number to
// vRefNum and the folder's id to dirID (each when not null); IdOfNode's failure, with
// nothing written.
OSErr PutFolderLocation(const std::string& posixFolder, const struct stat& st, short* vRefNum, long* dirID);
// The folder a directory id stands for, and its status when folderSt is given; dirNFErr
// when unknown or no longer there.
OSErr FolderOfId(long dirID, std::string* posixFolder, struct stat* folderSt = nullptr);
// The folder that holds an item (its POSIX path, "/" has none).
std::string ParentOf(const std::string& posixPath);
std::string LastElementOf(const std::string& posixPath);
std::string JoinPath(const std::string& folder, const std::string& name);

// --- Items ---
struct Item {
    std::string posix;        // POSIX path of the item (also when it is missing)
    bool exists = false;
    struct stat st = {};      // when it exists (links followed)
    FSSpec spec = {};
};
// Resolves a platform name or path (Mac Roman) against a starting folder, as FSMakeFSSpec
// describes it. The item is filled also for fnfErr.
OSErr ResolvePath(short vRefNum, long dirID, const std::string& text, Item* item);
// The item a file specification names (fnfErr when only it is missing).
OSErr ItemOfSpec(const FSSpec* spec, Item* item);
// The item a file specification names for a new file or folder: noErr when nothing is
// there yet, dupFNErr when something is, ItemOfSpec's other failures as they are.
OSErr NewItemOfSpec(const FSSpec* spec, Item* item);
// The item a full colon path names, as FSpLocationFromFullPath resolves it.
OSErr ItemOfFullPath(short fullPathLength, const void* fullPath, Item* item);
// The file specification of an existing POSIX path.
OSErr SpecOfPosix(const std::string& posixPath, FSSpec* spec);
// The default folder (the program's folder) as a POSIX path.
OSErr DefaultFolder(std::string* posixFolder);
// The folder a search by name or index starts from: directory id 0 is the default folder,
// or the volume's root when a volume is named by its number; any other id as FolderOfId
// finds it (dirNFErr for the folder above the volumes).
OSErr StartingFolder(short vRefNum, long dirID, std::string* posixFolder);
// Forgets the folders that path resolution keeps; called when this process renames, moves
// or removes a folder (a kept folder is checked before use all the same).
void ForgetResolvedFolders();
// The folder path text with every link in it followed, as realpath(3) gives it; false with
// errno set as realpath sets it. What a text led to is kept and used again only while the
// text and the kept path both still lead to a folder of the same device and inode.
bool RealFolderPath(const std::string& text, std::string* resolved);

// --- File references and listings ---
// The reference of an absolute POSIX path that is already canonical (its folders resolved),
// and the path a reference holds.
OSErr RefOfPosix(const std::string& posixPath, FSRef* ref);
OSErr PosixOfRef(const FSRef* ref, std::string* posixPath);
// The entries of a folder: POSIX names in bytewise order, side files, "." and ".." left out.
OSErr ListFolder(const std::string& posixFolder, std::vector<std::string>* names);
// The entry of that number (from 1) of folder dirID's listing, the entry itself (a link is
// not followed); fnfErr past the end.
OSErr ItemAtIndex(short vRefNum, long dirID, short index, Item* item);

// --- Finder information and resource forks ---
// 32 bytes of Finder information (zero when none is stored).
OSErr ReadFinderInfo(const std::string& posixFile, uint8_t finderInfo[32]);
OSErr WriteFinderInfo(const std::string& posixFile, const uint8_t finderInfo[32]);
OSErr ReadResourceFork(const std::string& posixFile, std::string* bytes);
OSErr WriteResourceFork(const std::string& posixFile, const std::string& bytes);
OSErr ResourceForkLength(const std::string& posixFile, long long* length);
// Removes the side file of a deleted file, if it has one.
void RemoveSideFile(const std::string& posixFile);
// Side files are hidden in listings and counts.
bool IsSideFileName(const std::string& posixName);

// --- Open forks ---
// Which forks of a node this process has open (for catalog flags and deletion).
struct OpenState {
    bool data = false;
    bool resource = false;
};
OpenState OpenForksOf(const struct stat& st);
// The catalog node flags of a node from its status: folder, locked, hard link (a node that is
// no folder with more than one name) and the forks this process has open (a look in the
// open-fork table, no system call). What FSGetCatalogInfo and the bulk reads give.
UInt16 NodeFlagsOf(const struct stat& st);
// Shows a data fork's share mode to other processes and honours theirs: permErr when this
// path would write while another process's path keeps writers out, or would keep writers
// out while another process's path writes. File systems without locks share freely.
OSErr ShareLock(int fd, bool write, bool denyWrite);

// --- Test face state ---
// Counts one status call (stat, lstat, fstat, statx) made to answer for an item by its
// reference or to open a regular file.
void CountStatusCall();
bool AppleDoubleForced();
void SetAppleDoubleForced(bool on);
void ResetPaths();
void CloseAllForks();
void CloseAllIterators();
// Listings as on a file system that does not tell the kind of its entries.
void SetListingKindsHidden(bool on);

}  // namespace qm_files
