// UFolderScan.h — CFolderScan: walks the entries of one folder, and with the recursive flag
// of every folder below it (depth first, a folder before its contents), one entry per call,
// reading the platform's catalog in batches of 512. A few file operations on paths forward
// to the file functions.
#pragma once
#include <cstdint>

#include <CoreServices/Files.h>

#include "foundation/UOS_Handle.h"
#include "foundation/UString.h"
#include "foundation/UZIM_Debug.h"

// Entries read from the catalog at a time.
enum : uint32_t { kFolderScanBatch = 512 };

class CFolderScan : public virtual CZIM_Debug {
public:
    // The folder path is translated (framework paths); the pattern is kept and handed to
    // sub-scanners, entries are not filtered by it. Nothing is read yet.
    CFolderScan(char* folder, char* pattern, short recursive);
    // The other's folder, pattern and flag; starts again from the first entry.
    CFolderScan(CFolderScan& other);
    ~CFolderScan() override;

    CFolderScan& operator=(const CFolderScan&) = delete;

    // Advances to the next entry: 1, or 0 when there is none (also when the folder cannot be
    // read; a catalog error ends the scan quietly).
    short NextEntry();
    // NextEntry until it gives 0, or this scanner has just descended into a folder: 1.
    short NextFolderEntry();
    // The current entry's name and full colon path (valid after NextEntry gave 1; empty
    // before).
    void GetFileName(CString& name);
    void GetFullFileName(CString& path);
    // Deletes every entry the scan hands out, in its order, after collecting them all. A
    // folder is handed out before its contents, so only folders that are empty at their turn
    // go. Symbolic links are deleted themselves, never entered. 0.
    short DeleteAllFilesInFolder();

    // Creates the folder (translated; its parent must exist): 0, dupFNErr when it exists, or the
    // platform's error.
    short CreateFolder(char* path);
    short ExistFile(char* path);    // ZIM_FileExist
    short DeleteFile(char* path);   // ZIM_FileDelete
    short CopyFile(char* destination, char* source, short noOverwrite);   // ZIM_FileCopy, file mode

    // Opens the catalog iterator and reads the first batch: 1, or 0 when the folder cannot
    // be opened (the scan then hands out nothing).
    short FindFirstFile_();
    // Steps within this scanner's own entries, reading further batches: 1 or 0 at the end.
    short FindNextFile_();
    // Closes the iterator and frees the buffers: 1.
    short FindClose_();

protected:
    // This scanner's own entry at the batch index minus one; null when there is none.
    FSSpec* CurrentSpec();
    // The scanner that handed out the current entry.
    CFolderScan* Innermost();
    // Reads the next batch into the buffers.
    void ReadBatch();

    short mDescended = 0;          // 1 when the last own entry was a folder descended into
    CString mFolder;               // translated folder path
    CString mPattern;
    short mRecursive = 0;
    CFolderScan* mSub = nullptr;   // owned: the scanner of the folder being descended
    COS_Handle mCatalogBuffer;     // kFolderScanBatch catalog records (node flags)
    FSCatalogInfo* mCatalog = nullptr;
    COS_Handle mSpecBuffer;        // kFolderScanBatch file specifications
    FSSpec* mSpecs = nullptr;
    FSIterator mIterator = nullptr;
    uint32_t mBatchCount = 0;      // entries in the buffers
    uint32_t mBatchIndex = 0;      // the next entry; the current one is the one before
    short mLastBatchResult = 0;
    short mNotStarted = 1;
    short mInSub = 0;              // 1 while the entry last handed out came from mSub
};
