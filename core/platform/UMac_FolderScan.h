// UMac_FolderScan.h — CMac_FolderScan: a resumable walk over the catalog of a folder and its
// sub-folders, handing every file (and on request every folder) to overridable hooks, a few
// entries per call so that it can run from idle time.
#pragma once
#include <CoreServices/Files.h>

#include "foundation/UStack.h"

class CMac_FolderScan {
public:
    // Size of one folder record on the folder stack: volume (2), folder id (4), name (64).
    enum : long { kSpecRecordSize = 70 };

    CMac_FolderScan(char* path, short& ok);          // ok: SetScanPath's answer
    CMac_FolderScan(FSSpec& folder, short& err);     // folder: the inside of a folder
    CMac_FolderScan();
    CMac_FolderScan(CMac_FolderScan& other);
    ~CMac_FolderScan();

    CMac_FolderScan& operator=(const CMac_FolderScan&) = delete;

    virtual short DoFile(FSSpec& file);
    virtual short DoFolder(FSSpec& folder);

    // Locates the full colon path; a folder becomes the folder to read. 1 when located.
    short SetScanPath(char* path);
    // Reads the next catalog entry of the folder: the file hook's result for a file, else 0.
    short Scanner(FSSpec& folder, short& isFile, short& done);
    // Scans until one file was handed out (1) or the scan ended or a hook refused (0).
    short Idle(short skipFolderHook);

    void SetDescend(short descend) { mDescend = descend; }
    long GetFileCount() const { return mFileCount; }
    long GetFolderCount() const { return mFolderCount; }
    FSSpec& GetLastFile() { return mLastFile; }
    FSSpec& GetCurrentFolder() { return mCurrent; }
    long GetUserValue() const { return mUserValue; }
    void SetUserValue(long value) { mUserValue = value; }
    // The last catalog error other than the end of a folder's entries (0 when none): such an
    // error ends that folder, and the caller can see here that the walk was not complete.
    short GetCatalogError() const { return mCatalogError; }

private:
    short PushFolder(const FSSpec& folder);
    bool PopFolder(FSSpec& folder);

    FSSpec mCurrent{};
    CStack* mStack = nullptr;
    long mIndex = 0;
    long mFileCount = 0;
    long mFolderCount = 0;
    short mDescend = 1;
    FSSpec mLastFile{};
    long mUserValue = 0;
    short mCatalogError = 0;
};
