// IMAC_FileSystem.h — the file-system service (object identifier 36): one location on disk
// held as URL, file reference and path text, each derived from the others on demand.
// Forms, paths and names live in IMAC_FileSystem.cpp; operations on the item in
// IMAC_FileSystemItems.cpp; the folder walk in IMAC_FileSystemWalk.cpp; relative paths in
// IMAC_FileSystemRelative.cpp; the choosers in IMAC_FileSystemChoosers.cpp.
#pragma once
#include <CoreFoundation/CFString.h>
#include <CoreFoundation/CFURL.h>
#include <CoreServices/Files.h>
#include <HIToolbox/Navigation.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "IOS_FileSystem.h"
#include "foundation/UZIM_Debug.h"

struct IMAC_FileSystemBatch;
struct QMListingFilter;

class IMAC_FileSystem : public IOS_FileSystem, public virtual CZIM_Debug {
public:
    IMAC_FileSystem() = default;
    // Releases the URL, the path text and the child, and stops a walk in progress.
    ~IMAC_FileSystem() override;

    IMAC_FileSystem(const IMAC_FileSystem&) = delete;
    IMAC_FileSystem& operator=(const IMAC_FileSystem&) = delete;

    // --- Interface operations, in slot order (see IOS_FileSystem.h and below).
    void Release() override;   // deletes the object
    // A new object for the same location, from the file reference when it resolves to one,
    // else from the path text; null only when nothing could be made.
    IOS_FileSystem* Clone() override;
    // Drops every form, then takes each one given: the path text (slash form when it holds
    // a '/' before any ':', else colon form), the URL (its reference taken over), a copy of
    // the file reference. Always 0.
    short Initialize(IOS_WString* path, CFURLRef url, FSRef* ref) override;
    // The folder that holds the location (a file's or a folder's, as the item itself is not
    // looked at): kZIMErr_NotFound without a form, kZIMErr_NoPathOrName for the volume's root.
    short GetParentPath(IOS_WString* out, long style) override;
    // The target's path relative to this object's folder (GetPath), in colon form: a
    // leading ':' for "here", one more ':' per folder up ("::b:f.tif" for ../b/f.tif). A
    // file keeps its name behind the folder part. kZIMErr_NotSupported without a target; kZIMErr_FileNotFound (out empty)
    // when no relative path can be made.
    short AbsoluteToRelative(IOS_WString* out, IOS_WString* target, IOS_FileSystem* other) override;
    // The absolute colon path of a relative path taken from this object's folder: the
    // colon form AbsoluteToRelative writes, or a slash form ("../b/f.tif"); an absolute
    // path is taken as it is. kZIMErr_FileNotFound (out empty) when it cannot be made.
    short RelativeToAbsolute(IOS_WString* out, IOS_WString* target) override;
    short GetParentFSRef(FSRef* out) override;   // kZIMErr_FileNotFound when the parent folder is not there
    // The location in the style: 0 slash, 1 colon (the volume's root is the volume name
    // alone), 2 backslash. kZIMErr_NotFound without a form, kZIMErr_NoPathOrName for an unknown style.
    short GetFullPath(IOS_WString* out, long style) override;
    // A plain folder itself; a file, an application bundle or a missing item: the folder
    // that holds it.
    short GetPath(IOS_WString* out, long style) override;
    short GetFSRef(FSRef* out) override;          // kZIMErr_FileNotFound when the item does not exist
    short GetCFURLRef(CFURLRef* out) override;    // the object's own URL; null and kZIMErr_NotFound when none
    short GetFileName(IOS_WString* out) override; // ':' shown as '/'; kZIMErr_NotFound, kZIMErr_NoPathOrName the root
    short GetSuffix(IOS_WString* out) override;   // after the last '.'; kZIMErr_NoPathOrName when none
    short DeleteFile() override;
    short RenameFile(IOS_WString* newName) override;
    short CreateFolder() override;
    short DeleteFolder(short contentsOnly) override;
    short RenameFolder(IOS_WString* newName) override;
    short CopyFile(IOS_FileSystem* destination, IOS_WString* newName) override;
    short CopyFolder(IOS_FileSystem* destination, IOS_WString* newName) override;
    short GetModifyDate(IOS_DateTime* date) override;
    short Information(long& info) override;
    short Touch() override;
    short GetSize(unsigned long long& size) override;
    short SetCurDir() override;
    // Applies the permission bits to the item itself; chmod's 0 or -1.
    short Chmod(long mode) override;
    short SetupIterator(long mode) override;
    // For the core's own walks that need of each entry only its name, path and whether it is
    // a folder (and, for a folder, whether it is a bundle): the entries' status is not read,
    // so NextIterator hands back the kind and bundle bits only, never the locked, open-fork
    // or hard-link bits. Set before SetupIterator; subfolders are walked the same way.
    void SetWalkKindsOnly(bool on) { mKindsOnly = on; }
    // For a core walk that tests each file by its name alone: the subfolders' listings keep
    // only the entries the filter may want (and every folder), so that the others are never
    // sorted nor handed out. Not owned; it must outlive the walk. Set before SetupIterator;
    // null lists every entry.
    void SetWalkNameFilter(const QMListingFilter* filter) { mNameFilter = filter; }
    // Of the entry NextIterator moved to last (also once the walk is over): its POSIX path
    // (UTF-8), which begins with '/', and the length of the part of it that names the folder
    // GetPath answers (the entry itself for a plain folder, else the folder that holds it). A
    // core walk that looks at every entry's name reads them here and makes the converted
    // forms only when needed.
    const std::string& WalkEntryPath() const { return mRefPath; }
    size_t WalkEntryFolderLength() const;
    // The name GetFileName gives that entry, as UTF-8 text; false (out then holds no name)
    // when the listed name is not well-formed UTF-8, whose broken bytes GetFileName replaces.
    bool WalkEntryNameUTF8(std::string& out) const;
    // Whether that entry's whole path is well-formed UTF-8, so that its colon path (GetPath
    // joined with GetFileName) names the same item.
    bool WalkEntryPathIsUTF8() const;
    // Entries the walk since SetupIterator has passed over: folders that could not be opened
    // and entries whose paths are too long to be handed out (counted as each folder's
    // listing is finished).
    long WalkPassedOver() const { return mWalkPassedOver; }
    // Entries the name filter has dropped from the listings of the walk since SetupIterator
    // (counted as each folder is opened, before its entries are handed out).
    long WalkFilteredOut() const { return mWalkFilteredOut; }
    // The modification date of the file the walk moved to last, from one status call relative
    // to its open folder (through a link, as opening it would): 0; fnfErr when it is gone;
    // notAFileErr when it is no regular file; kZIMErr_Missing when the walk is not at a file.
    short WalkEntryFileDate(UTCDateTime& date) const;
    // The descriptor of the open folder that holds the file the walk moved to last, for
    // opening the file by its name alone while the walk stays there (the walk keeps it); -1
    // when the walk is not at a file.
    int WalkEntryFolderDescriptor() const;
    // The listed name of the file `ahead` entries after the one the walk moved to last, in the
    // batch of its folder's listing the walk holds; null when that entry is no file or not in
    // the batch. Only a hint of what comes: the walk hands out entries as it always does.
    const char* WalkFileNameAhead(uint32_t ahead) const;
    short NextIterator(long& info) override;
    // 1 with the chosen files in out; 1 with out empty when the user cancelled or the chooser
    // could not be set up or run (an empty out is how callers tell a cancel); 0 (out empty)
    // only when the chooser's options could not be made.
    short SelectFile(IOS_WString* out, IOS_WString* title, IOS_WString* filter, short several) override;
    short AskForFile(IOS_WString* out, IOS_WString* title, IOS_WString* defaultName, IOS_WString* filter) override;
    short SelectFolder(IOS_WString* out, IOS_WString* title) override;

    // --- The implementation's own functions.
    void SetCFURL(CFURLRef url);          // replaces the URL, taking over its reference
    // Replaces the path text, taking over its reference; slash says which form it is in.
    void SetStrRef(CFStringRef text, bool slash);
    void SetFSRef(const FSRef* ref);      // copies the reference in; ignored when null
    CFURLRef GetCFURL();                  // the URL, made from another form when needed
    CFStringRef GetStrRef();              // the path text, made from the URL when needed
    // The information bits of an item from its catalog node flags (the item's URL is read
    // for a folder's bundle information).
    long GetInformation(UInt16 nodeFlags, const FSRef& item);
    // The same for an entry a walk listed, known by its POSIX path (a folder's information
    // dictionary is read through the URL of that path): every bit Information gives.
    // mayBeBundle false: the folder's own listing has no "Contents" entry, so it holds no
    // information dictionary and none is looked for.
    long EntryInformation(UInt16 nodeFlags, const std::string& posixPath, bool mayBeBundle = true);
    // The items of a chooser reply as colon paths, a carriage return after each when there
    // are several; with saveName, the name joined to the chosen folder.
    short GetPathArray(IOS_WString* out, NavReplyRecord& reply, CFStringRef saveName);
    void StopIterator();
    // The next entry of the walk with its information bits; false at the end. The entry
    // comes as the POSIX path its reference would hold (dest is written only when there is
    // an entry); the full reference is made only when a caller needs it.
    bool NextFSRef(std::string& dest, long& info);

    // The chooser's filter: items that are no classic file specification and folders are
    // shown; a file when its name ends in a suffix of the module's list or its type passes
    // MACOS_FILESYSTEM_TEST_FORTYPE.
    static Boolean MACOS_FILESYSTEM_FOLDER_FILTER_PROC(AEDesc* theItem, void* info, void* callBackUD,
                                                       NavFilterModes filterMode);
    static Boolean MACOS_FILESYSTEM_TEST_FORTYPE(OSType type);

protected:
    enum : uint32_t {
        kURLValid = 1,
        kRefValid = 2,
        kPathValid = 4,
        kPathSlash = 8,
    };
    // The location's absolute POSIX path (UTF-8, no trailing '/' but for the root): from
    // the reference, else the URL, else the path text. kZIMErr_NotFound when there is no usable form.
    short LocationPath(std::string& posix);
    // The folder GetPath answers, as a POSIX path.
    short FolderPath(std::string& posix);
    void DropForms();
    // After a deletion: the reference is dropped, the location kept as path text.
    void ForgetRef();
    // Only the reference remains, in slash form.
    void KeepOnlyRef(const FSRef& ref);
    // Makes the held reference from its path when a walk left only the path; false when it
    // cannot be made.
    bool MakeHeldRef();
    // Opens the catalog iterator on the folder of the held reference (SetupIterator once the
    // reference resolves); with a parent iterator, on the folder of its entry name, which a
    // walk's child holds as its path (the folder was just listed, so it is opened directly).
    short OpenWalk(FSIterator parent = nullptr, const char* name = nullptr);
    long* PassedOverCount();
    short RenameItem(IOS_WString* newName);
    short CopyItem(IOS_FileSystem* destination, IOS_WString* newName);

    CFURLRef mURL = nullptr;            // owned
    FSRef mRef;
    CFStringRef mPathText = nullptr;    // owned
    uint32_t mFlags = 0;
    // The information of the entry a walk just moved to, so that GetPath need not read the
    // catalog again; dropped whenever the location changes.
    long mWalkInfo = 0;
    bool mWalkInfoValid = false;
    // The POSIX path of the held reference, made once per reference.
    std::string mRefPath;
    bool mRefPathValid = false;
    // With kRefValid: the reference is held as mRefPath alone (an entry of a walk) and mRef
    // is made from it when first needed.
    bool mRefPending = false;
    // During a walk: the colon path of the last folder GetPath gave, as the entries of one
    // folder share it.
    std::string mColonFolder;
    std::vector<unsigned short> mColonText;   // the colon path as the caller gets it
    std::string mScratch;   // room for paths of the per-entry operations, reused

    // The walk: the walked folder's POSIX path as the prefix of its entries' paths (empty
    // for the root), catalog iterator, the current batch and its cursor (800: fetch a batch).
    std::string mWalkFolder;
    IMAC_FileSystemBatch* mBatch = nullptr;
    FSIterator mIterator = nullptr;
    uint32_t mBatchCount = 0;
    uint32_t mCursor = 800;
    long mIterationMode = 0;
    bool mKindsOnly = false;
    const QMListingFilter* mNameFilter = nullptr;
    long mWalkPassedOver = 0;
    long* mWalkPassedOverTo = nullptr;  // a child's count goes to the walk's first object
    long mWalkFilteredOut = 0;
    long* mWalkFilteredOutTo = nullptr;  // likewise
    IMAC_FileSystem* mChild = nullptr;   // owned: the walk of a subfolder
};

// Path conversions between POSIX path text and the other styles, shared by the service's
// files: the text of posix in the style (false for an unknown style).
bool IMAC_PathInStyle(const std::string& posix, long style, std::string& out);
// Sets a wide string to a POSIX path's text in a style, as GetPath gives a folder's:
// kZIMErr_NoPathOrName (out untouched) when the style gives no text.
short IMAC_SetPathInStyle(IOS_WString* out, const std::string& posix, long style);
// Sets a wide string from UTF-8 text (invalid bytes become U+FFFD); 0 or -108.
short IMAC_SetWideFromUTF8(IOS_WString* out, const std::string& utf8);
// The UTF-8 form of a wide string's text.
std::string IMAC_UTF8OfWide(IOS_WString* text);

// What a path names, as the service's Information would tell it, found with one status call
// (two when nothing is there) and no file-system object: the text in either form as
// Initialize takes it. A link counts as what it leads to; a link that leads nowhere is there
// and is no folder.
enum IMAC_PathKind : short { kIMAC_PathNothing = 0, kIMAC_PathFile = 1, kIMAC_PathFolder = 2 };
IMAC_PathKind IMAC_KindOfPath(IOS_WString* path);

// Relative slash paths: path relative to the folder base, and back. Both answer result, or
// null with errno EINVAL (a base that is not absolute, size 0) or ERANGE (no room).
char* abs2rel(const char* path, const char* base, char* result, size_t size);
char* rel2abs(const char* path, const char* base, char* result, size_t size);
