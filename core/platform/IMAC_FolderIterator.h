// IMAC_FolderIterator.h — the folder iterator (object identifier 17): lists one folder
// through a catalog iterator, one entry per call, depth-first through a chain of child
// iterators when asked, with each entry's colon path (Mac Roman, no trailing colon), kind,
// file type and creator ("0000" where there are none).
#pragma once
#include <CoreServices/Files.h>

#include "IOS_FolderIterator.h"
#include "foundation/UString.h"
#include "foundation/UZIM_Debug.h"

class IMAC_FolderIterator : public IOS_FolderIterator, public virtual CZIM_Debug {
public:
    IMAC_FolderIterator() = default;
    ~IMAC_FolderIterator() override;   // ends the listing and deletes the children

    IMAC_FolderIterator(const IMAC_FolderIterator&) = delete;
    IMAC_FolderIterator& operator=(const IMAC_FolderIterator&) = delete;

    // Sets the folder to list from a colon path (framework paths translated): a folder is
    // listed itself, an existing file's folder lists the file and its siblings. A path that
    // names nothing lists the folder that would hold it when that folder exists; a path whose
    // folder is missing too, a null path, or one that cannot be turned into a file
    // specification lists nothing. Always 0; nothing is recorded. Any listing in progress is
    // ended.
    short Init(char* colonPath, long mode) override;
    void Release() override;   // deletes the object with its children
    // 1 when there is a next entry (it becomes current), 0 at the end and ever after.
    short NextEntry() override;
    // While a child lists, these answer for the child's current entry.
    char* GetEntryPath() override;
    long GetEntryType() override;
    long GetMacFileType() override;
    long GetMacFileCreator() override;

protected:
    // Lists the folder a reference names.
    short InitWithFolder(const FSRef& folder, long mode);
    void StopListing();
    // Reads the next entry of this folder level; false at its end.
    bool NextOwnEntry();

    FSRef mFolder;
    bool mHasFolder = false;
    FSIterator mIterator = nullptr;    // open while the level is listed
    bool mEnded = false;               // the level is used up
    long mMode = 0;
    unsigned long mIndex = 0;          // entries read from this level (no 16-bit cap)
    CString mEntryPath;
    long mEntryType = 0;
    long mFileType = 0;
    long mCreator = 0;
    IMAC_FolderIterator* mPendingChild = nullptr;   // owned: made for the folder entry just returned
    IMAC_FolderIterator* mCurrentChild = nullptr;   // owned: the child whose entries are returned
};
