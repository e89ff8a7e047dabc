// IOS_FolderIterator.h — the interface of the folder iterator (object identifier 17): the
// entries of one folder, one per call, optionally its subfolders' too, with each entry's
// colon path, kind, file type and creator. Unlike most interfaces Init is slot 0 and
// Release slot 1. Core, plug-in and installer include this one header. Never reorder.
#pragma once

// Modes of Init (other bits are ignored).
enum : long {
    kFolderIterateSubfolders = 1,   // depth-first, a folder before its contents
    kFolderIterateBundles = 2,      // report bundles as such; with bit 1 do not enter them
};

// Entry types of GetEntryType.
enum : long {
    kFolderEntryFile = 1,
    kFolderEntryFolder = 2,
    kFolderEntryBundle = 6,   // a folder (2) that is a bundle (4)
};

class IOS_FolderIterator {
public:
    virtual short Init(char* colonPath, long mode) = 0;   // slot 0
    virtual void Release() = 0;                           // slot 1
    virtual short NextEntry() = 0;                        // slot 2
    virtual char* GetEntryPath() = 0;                     // slot 3
    virtual long GetEntryType() = 0;                      // slot 4
    virtual long GetMacFileType() = 0;                    // slot 5
    virtual long GetMacFileCreator() = 0;                 // slot 6

protected:
    ~IOS_FolderIterator() = default;
};
