// IOS_FileSystem.h — the interface of the file-system service (object identifier 36): one
// location on disk, file or folder, existing or not, held as URL, file reference and path
// text; path forms, names, kinds, sizes and dates; creating, renaming, copying and deleting;
// walking a folder; relative paths; the file and folder choosers. Core, plug-in and
// installer include this one header, so the 31 slots keep one order. Never reorder.
//
// Texts cross as IOS_WString objects the caller owns; an operation that gives a path
// replaces the caller's text. Results are short codes (0 success) unless a slot says else.
#pragma once
#include <CoreFoundation/CFURL.h>
#include <CoreServices/Files.h>

class IOS_WString;
class IOS_DateTime;

// Path styles of the path operations.
enum : long {
    kOSPathStyleSlash = 0,       // /home/anna/a.tif
    kOSPathStyleColon = 1,       // Root:home:anna:a.tif (volume first)
    kOSPathStyleBackslash = 2,   // \home\anna\a.tif
};

// Information bits of Information and NextIterator.
enum : long {
    kOSInfoFile = 1,
    kOSInfoFolder = 2,       // also set for bundles
    kOSInfoBundle = 4,       // a folder with a non-empty information dictionary
    kOSInfoLocked = 8,
    kOSInfoForkOpen = 16,
    kOSInfoApplication = 32, // a bundle of package type "APPL"
    kOSInfoHardLink = 64,
};

// Walk modes of SetupIterator (other bits are ignored).
enum : long {
    kOSIterateDescend = 1,        // enter subfolders, depth-first, a folder before its contents
    kOSIterateSkipBundles = 2,    // do not enter bundles
};

// A pure interface with Release in slot 0: no base class and no virtual destructor ahead of
// it. The object ends itself in Release; it is never deleted through this type.
class IOS_FileSystem {
public:
    virtual void Release() = 0;                                                            // slot 0
    virtual IOS_FileSystem* Clone() = 0;                                                   // slot 1
    virtual short Initialize(IOS_WString* path, CFURLRef url, FSRef* ref) = 0;             // slot 2
    virtual short GetParentPath(IOS_WString* out, long style) = 0;                         // slot 3
    virtual short AbsoluteToRelative(IOS_WString* out, IOS_WString* target, IOS_FileSystem* other) = 0;  // slot 4
    virtual short RelativeToAbsolute(IOS_WString* out, IOS_WString* target) = 0;           // slot 5
    virtual short GetParentFSRef(FSRef* out) = 0;                                          // slot 6
    virtual short GetFullPath(IOS_WString* out, long style) = 0;                           // slot 7
    virtual short GetPath(IOS_WString* out, long style) = 0;                               // slot 8
    virtual short GetFSRef(FSRef* out) = 0;                                                // slot 9
    virtual short GetCFURLRef(CFURLRef* out) = 0;                                          // slot 10
    virtual short GetFileName(IOS_WString* out) = 0;                                       // slot 11
    virtual short GetSuffix(IOS_WString* out) = 0;                                         // slot 12
    virtual short DeleteFile() = 0;                                                        // slot 13
    virtual short RenameFile(IOS_WString* newName) = 0;                                    // slot 14
    virtual short CreateFolder() = 0;                                                      // slot 15
    virtual short DeleteFolder(short contentsOnly) = 0;                                    // slot 16
    virtual short RenameFolder(IOS_WString* newName) = 0;                                  // slot 17
    virtual short CopyFile(IOS_FileSystem* destination, IOS_WString* newName) = 0;         // slot 18
    virtual short CopyFolder(IOS_FileSystem* destination, IOS_WString* newName) = 0;       // slot 19
    virtual short GetModifyDate(IOS_DateTime* date) = 0;                                   // slot 20
    virtual short Information(long& info) = 0;                                             // slot 21
    virtual short Touch() = 0;                                                             // slot 22
    virtual short GetSize(unsigned long long& size) = 0;                                   // slot 23
    virtual short SetCurDir() = 0;                                                         // slot 24
    virtual short Chmod(long mode) = 0;                                                    // slot 25
    virtual short SetupIterator(long mode) = 0;                                            // slot 26
    virtual short NextIterator(long& info) = 0;                                            // slot 27
    virtual short SelectFile(IOS_WString* out, IOS_WString* title, IOS_WString* filter, short several) = 0;  // slot 28
    virtual short AskForFile(IOS_WString* out, IOS_WString* title, IOS_WString* defaultName,
                             IOS_WString* filter) = 0;                                     // slot 29
    virtual short SelectFolder(IOS_WString* out, IOS_WString* title) = 0;                  // slot 30

protected:
    ~IOS_FileSystem() = default;
};
