// UInstallWap.h — CInstallWap, the install page (dialog 20004) and the copy engine behind it:
// its first timer tick lists every file, folder and bundle below the chosen components' source
// folders, each later tick installs one entry, and the end runs the clean-up scripts and, when
// the installation did not succeed, undoes every change it made.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "foundation/UB_LLArray.h"
#include "foundation/UString.h"
#include "installer/UInstallJournal.h"
#include "installer/UInstallerPage.h"

// Identifiers of a copy entry (a sub-array 100 of the copy list).
enum : long {
    kCopyEntry = 100,
    kCopy_Source = 1,
    kCopy_Destination = 2,
    kCopy_Kind = 3,
    kCopy_StartFolder = 4,
    kCopy_RemoveDuplicates = 5,
    kCopy_Root = 6,
    kCopy_Copied = 7,
};

class CInstallWap : public CInstallerPage {
public:
    CInstallWap(long resID, long openFlags, CB_Array<long>* params, COS_Dlog* parent);
    ~CInstallWap() override;

    void WAPInitOW() override;
    void WAPLoadItemDataOW() override;
    void WAPFirstVisibleOW() override;         // starts the copy timer
    void WAPUserActionOW(long item, short action) override;  // 6: cancel
    short WAPQueryCloseOW() override { return 3; }
    void WAPTimerOW(long id) override;         // one step of the engine

    // --- The engine.
    // Lists the selected components' entries; a component that cannot be listed ends the
    // installation (FinishInstall) with what the listing recorded in the error log.
    void ScanFiles();
    void GetInstallPath(CB_LLArray* product);
    // Appends the entries of the source folder's tree. 0; kZIMErr_NotFound, recorded as an
    // error ("Missing Dir" or "Source outside the installer's folder"), for a source that is
    // no folder inside the installer's folder (no climb, no link out of it); the placeholder
    // lookup's error; kZIMErr_Missing without a folder iterator or when an entry cannot be
    // added.
    short FillCopyList(CString& source, CString& destination, CB_LLArray* component);
    short ExpandDestinationDirectory(CString& path);
    void StartInstall();
    short FileCopyBefore(CString& path, long kind);
    short FileCopyAfter(CString& path, long kind, short status);
    short CreateFolderBefore(CString& path);
    short CreateFolderAfter(CString& path, short status);
    short InstallerCreateFolder(CString& path);
    short CreateStartFolder(CString& path) { return InstallerCreateFolder(path); }
    // Runs each clean-up script, placeholders resolved, that lies inside the installer's
    // folder or inside a destination folder of the chosen product's components (no climb, no
    // link out of that folder), with the component's destination as its one argument; a
    // script elsewhere is not run and is recorded as a warning. The status of the last run.
    short ExecuteCleanUpScripts();
    // The program a clean-up script may run as (see ExecuteCleanUpScripts): 0 and its
    // resolved POSIX path, or kZIMErr_NotFound.
    short CleanUpProgram(CString& script, std::string& program);
    // The chosen product's destination folders, placeholders resolved (those that cannot be
    // resolved are left out); run-external components name no folder.
    std::vector<std::string> DestinationFolders();
    // The roll-back: every change of the installation undone, newest first (copies deleted,
    // the items they replaced and the older copies removed put back, folders made deleted,
    // modes set back). 0, or the first change that could not be undone.
    short RemoveCopiedFiles();
    // Makes room for the copy of a file or bundle: the item it would replace is moved aside
    // (the roll-back puts it back) and the copy is recorded as new. 0, or the error of an
    // item that could not be moved aside, which fails the entry.
    short MakeRoomForCopy(CString& destination, long kind);
    void FinishInstall(short code);
    CInstallJournal& GetJournal() { return mJournal; }

    // --- State, for the page's readers.
    CB_LLArray* GetCopyList() { return mCopyList.get(); }
    CString& GetProgramFolder() { return mProgFolder; }
    short IsScanPending() const { return mScanPending; }
    long GetProgressMax() const { return mProgressMax; }
    long GetProgressValue() const { return mProgressValue; }

    // Items of the page.
    static constexpr long kStatusTitle = 2;
    static constexpr long kStatusLine = 3;
    static constexpr long kProgress = 4;
    static constexpr long kCancel = 6;

private:
    void SetStatusLine(CString& path);
    void Progress(long maximum, long value);
    void StartTimer();
    void StopTimer();

    std::vector<CB_LLArray*> mCleanUp;     // components that name a clean-up script
    CString mProgFolder;                   // the value of "%Prog%"
    std::unique_ptr<CB_LLArray> mCopyList;
    std::vector<CB_LLArray*> mEntries;     // the copy list's entries in order
    CInstallJournal mJournal;              // every change made to the disk, for the roll-back
    size_t mNextEntry = 0;
    __EventLoopTimer* mTimer = nullptr;
    short mScanPending = 1;
    bool mFinished = false;
    long mProgressMax = 0;
    long mProgressValue = 0;
};
