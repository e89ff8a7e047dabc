// UInstallWap.cpp — CInstallWap: the install page and its copy engine (scan, one entry a tick,
// placeholders, removal of older copies, permissions, clean-up scripts, roll-back).
#include "installer/UInstallWap.h"

#include <ftw.h>
#include <sys/stat.h>

#include <new>
#include <string>
#include <vector>

#include "IOS_FolderIterator.h"
#include "ZIM_ObjectIds.h"
#include "foundation/OS_ColonPaths.h"
#include "foundation/UOS_FSSpec.h"
#include "foundation/UOS_FileSystem.h"
#include "foundation/ZIM_FileTools.h"
#include "foundation/ZIM_ObjectFactory.h"
#include "foundation/ZIM_globale.h"
#include "installer/UInstallerMain.h"
#include "platform/OS_Process.h"

namespace {

const char kSourceFile[] = "Dlog/UInstallWap";
const char kMissingSource[] = "Missing Dir: %s";
const char kSourceOutside[] = "Source outside the installer's folder: %s";
const char kCleanUpRefused[] =
    "Clean-up script not run: it lies neither in the installer's folder nor in a folder the installation "
    "writes to: %s";

// The copy timer: every millisecond, id 0.
constexpr unsigned long kCopyInterval = 1;
constexpr long kCopyTimerId = 0;

// Creating a folder that is already there is no failure.
constexpr short kNameExists = -48;
constexpr short kAlreadyExists = 183;

// The system folders a destination may name, in the order they are looked for.
const char* const kSystemPlaceholders[] = {
    "%SysPreferences%", "%SysUserPreferences%", "%SysTemporary%", "%System%", "%SysVolume%", "%SysApplication%",
};

// Names of entries that are never installed: the Finder's folder settings and custom icons,
// and the version-control markers of the source tree.
const char* const kSkippedNames[] = {"vssver.scc", ".DS_Store", "Icon\r", "Icon?"};

bool Skipped(CString& path)
{
    for (const char* name : kSkippedNames)
        if (path.Find(0, const_cast<char*>(name), static_cast<long>(strlen(name)), 1) >= 0)
            return true;
    return false;
}

std::string Posix(CString& colon)
{
    CString posix;
    if (colon.Get() == nullptr || OS_PosixPathOfColonPath(colon.Get(), posix) != 0 || posix.Get() == nullptr)
        return std::string();
    return posix.Get();
}

// Installed items get ordinary permissions: folders and programs 0755, other files 0644.
mode_t OrdinaryMode(const struct stat& st)
{
    if (S_ISDIR(st.st_mode) || (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0)
        return 0755;
    return 0644;
}

int SetOrdinaryModeEntry(const char* path, const struct stat* st, int type, FTW*)
{
    // Links are neither followed nor changed.
    if (type == FTW_F || type == FTW_D || type == FTW_DP)
        chmod(path, OrdinaryMode(*st));
    return 0;
}

// Sets ordinary permissions on the item at the colon path; a bundle with all its contents.
void SetOrdinaryModes(CString& colon, long kind)
{
    std::string path = Posix(colon);
    struct stat st;
    if (path.empty() || lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode))
        return;
    if ((kind & 4) != 0 && S_ISDIR(st.st_mode))
        nftw(path.c_str(), SetOrdinaryModeEntry, 16, FTW_PHYS);
    else
        chmod(path.c_str(), OrdinaryMode(st));
}

}  // namespace

CInstallWap::CInstallWap(long resID, long openFlags, CB_Array<long>* params, COS_Dlog* parent)
    : CInstallerPage(resID, openFlags, params, parent), mCopyList(new (std::nothrow) CB_LLArray())
{
}

CInstallWap::~CInstallWap()
{
    StopTimer();
    // A page that goes before its installation ended (the program quits under it) leaves
    // nothing half done: the older items it moved aside would stay hidden otherwise.
    if (!mFinished)
        mJournal.Undo();
}

void CInstallWap::WAPInitOW()
{
    BindPage({1, kStatusTitle, kStatusLine, kProgress, 5, kCancel}, 5, 20008);
}

void CInstallWap::WAPLoadItemDataOW()
{
    SetItemTitle(kStatusTitle, ZIM_Lit(""));
    SetItemTitle(kStatusLine, ZIM_Lit(""));
}

void CInstallWap::WAPFirstVisibleOW()
{
    StartTimer();
}

void CInstallWap::StartTimer()
{
    if (mTimer == nullptr)
        mTimer = OS_StartTimer(kCopyInterval, kCopyTimerId);
}

void CInstallWap::StopTimer()
{
    if (mTimer != nullptr) {
        OS_StopTimer(mTimer);
        mTimer = nullptr;
    }
}

void CInstallWap::WAPUserActionOW(long item, short)
{
    if (item != kCancel || mFinished)
        return;
    StopTimer();
    CInstallerMain* main = Main();
    if (main == nullptr || !main->DialogCancelSelected()) {
        // Declined: go on where the copying stopped.
        StartTimer();
        return;
    }
    FinishInstall(kZIMErr_Cancelled);
}

void CInstallWap::SetStatusLine(CString& path)
{
    CString name;
    if (!ZIM_ExtractFileName(path, &name))
        name.Set(path);
    SetItemTitle(kStatusLine, name.Get());
}

void CInstallWap::Progress(long maximum, long value)
{
    mProgressMax = maximum;
    mProgressValue = value;
    SetProgress(kProgress, maximum, value);
}

void CInstallWap::WAPTimerOW(long)
{
    if (mFinished)
        return;
    if (mScanPending == 1) {
        ScanFiles();
        return;
    }
    if (mNextEntry >= mEntries.size()) {
        FinishInstall(0);
        return;
    }
    CB_LLArray* entry = mEntries[mNextEntry++];
    CString source(entry->GetAsChar(kCopy_Source));
    CString destination(entry->GetAsChar(kCopy_Destination));
    long kind = entry->GetValue<long>(kCopy_Kind, 0);
    long duplicates = entry->GetValue<long>(kCopy_RemoveDuplicates, 0);

    if (duplicates == 1 && CInstallerMain::IsFileOrBundle(kind)) {
        CString name;
        ZIM_ExtractFileName(destination, &name);
        CString root(entry->GetAsChar(kCopy_Root));
        long at = root.Find(0, ZIM_Lit("Plug-Ins"), 8, 1);
        if (at > 0)
            root.ShrinkRight(root.Len() - (at + 8));
        // The older copies are moved aside, not deleted, so that a roll-back can put them back.
        short removed = CInstallerMain::RemoveSameFileInSubFolders(root, name, kind, &mJournal);
        if (removed != 0) {
            FinishInstall(removed);
            return;
        }
    }

    CString start(entry->GetAsChar(kCopy_StartFolder));
    if (start.Len() > 0)
        CreateStartFolder(start);

    short status = 0;
    if (CInstallerMain::IsFileOrBundle(kind)) {
        status = MakeRoomForCopy(destination, kind);
        if (status == 0)
            status = FileCopyBefore(destination, kind);
        if (status == 0)
            status = ZIM_FileCopy(destination.Get(), source.Get(), 0, static_cast<unsigned long>(kind));
        status = FileCopyAfter(destination, kind, status);
        if (status != 0)
            ZIM_AddErrorf(kSourceFile, 423, status, 0, "Could not copy: %s", destination.Get());
        else
            entry->SetWithInt32(kCopy_Copied, 1);
    } else if (kind == kFolderEntryFolder) {
        status = InstallerCreateFolder(destination);
    }
    Progress(mProgressMax, mProgressValue + 1);
    SetStatusLine(destination);
    if (status != 0)
        FinishInstall(status);
}

void CInstallWap::ScanFiles()
{
    CInstallerMain* main = Main();
    CB_LLArray* product = main != nullptr ? main->GetProduct(main->GetInfo().mProductIndex) : nullptr;
    if (product == nullptr)
        return;
    // What the scan finds wrong is recorded for the error list that ends a failed
    // installation; StartInstall begins the log afresh once the scan is complete.
    main->StartErrorLog();
    GetInstallPath(product);
    for (CB_LLArray* component : CInstallerMain::SubArrays(product, kInstKey_Component)) {
        if (component->GetValue<long>(kComp_Selected, 0) == 0)
            continue;
        CString source(component->GetAsChar(kComp_Source));
        CString destination(component->GetAsChar(kComp_Destination));
        CString script(component->GetAsChar(kComp_Script));
        if (script.Len() > 0)
            mCleanUp.push_back(component);
        if (CInstallerMain::IsRunExternalComponent(component))
            continue;
        short err = FillCopyList(source, destination, component);
        if (err != 0) {
            // A list that cannot be made complete ends the installation: scanning again on
            // the next tick would only add the entries made so far a second time.
            mScanPending = 0;
            FinishInstall(err);
            return;
        }
    }
    StartInstall();
}

void CInstallWap::GetInstallPath(CB_LLArray* product)
{
    CString host(product->GetAsChar(kProd_HostPath));
    mProgFolder.Set(ZIM_Lit(""));
    // Without a host application there is no program folder: an empty path would name the
    // folder above the installer's own.
    if (host.Len() == 0)
        return;
    CInstallerMain::MakeFullPath(host);
    COS_FSSpec spec(host.Get(), nullptr);
    spec.RemoveFilename();
    mProgFolder.Set(spec.GetPath());
}

short CInstallWap::ExpandDestinationDirectory(CString& path)
{
    if (path.Find(0, ZIM_Lit("%Prog%"), 6, 1) >= 0) {
        if (mProgFolder.Len() == 0)
            return ZIM_Fail(kZIMErr_NotFound);
        path.Replace(0, ZIM_Lit("%Prog%"), mProgFolder.Get(), 1);
        return 0;
    }
    for (const char* name : kSystemPlaceholders) {
        if (path.Find(0, const_cast<char*>(name), static_cast<long>(strlen(name)), 1) < 0)
            continue;
        CString folder;
        short err = OS_FindFolder(&folder, const_cast<char*>(name));
        if (err != 0)
            return err;
        if (folder.LastChar() != ':')
            folder.Add(ZIM_Lit(":"));
        path.Replace(0, const_cast<char*>(name), folder.Get(), 1);
        return 0;
    }
    return 0;
}

short CInstallWap::FillCopyList(CString& source, CString& destination, CB_LLArray* component)
{
    if (mCopyList == nullptr)
        return ZIM_Fail(kZIMErr_Missing);
    auto* walk = static_cast<IOS_FolderIterator*>(ZIM_CreateObject(kZIMObjFolderIterator, nullptr));
    if (walk == nullptr)
        return ZIM_Fail(kZIMErr_Missing);
    // A source must be a folder of the installer's own tree: one that is gone, or that
    // climbs or links out of the tree, would install nothing (the iterator lists the folder
    // that would hold a missing path) or another tree, and the user would be told of
    // success.
    CInstallerMain* main = Main();
    const char* refused = !ZIM_IsFolder(source.Get()) ? kMissingSource
                          : main == nullptr || main->OwnItem(source) != 0 ? kSourceOutside
                                                                           : nullptr;
    if (refused != nullptr) {
        walk->Release();
        ZIM_AddErrorf(kSourceFile, __LINE__, kZIMErr_NotFound, 0, refused, source.Get());
        return ZIM_Fail(kZIMErr_NotFound);
    }
    walk->Init(source.Get(), kFolderIterateSubfolders | kFolderIterateBundles);

    CString expanded(destination);
    // A placeholder whose folder cannot be found would leave its text in every destination
    // path; the component cannot be installed then.
    short err = ExpandDestinationDirectory(expanded);
    if (err != 0) {
        walk->Release();
        ZIM_AddErrorf(kSourceFile, __LINE__, err, 0, "Could not find: %s", destination.Get());
        return err;
    }
    CString start(expanded);
    CString own;
    if (gOS_ZIMMainPtr != nullptr)
        own.Set(gOS_ZIMMainPtr->GetApplicationFolder());
    long duplicates = component->GetValue<long>(kComp_RemoveDuplicates, 0);

    short result = 0;
    while (result == 0 && walk->NextEntry()) {
        CString path(walk->GetEntryPath());
        long type = walk->GetEntryType();
        if (Skipped(path))
            continue;
        CString target(path);
        target.Replace(0, source.Get(), ZIM_Lit(""), 1);
        target.Replace(0, own.Get(), expanded.Get(), 1);

        CB_LLArray* entry = mCopyList->InsArray(kCopyEntry, 0);
        if (entry == nullptr) {
            result = ZIM_Fail(kZIMErr_Missing);
            break;
        }
        entry->InsCString(kCopy_Source, path.Get());
        entry->InsCString(kCopy_Destination, target.Get());
        entry->AddInt32(kCopy_Kind, type);
        entry->InsCString(kCopy_StartFolder, start.Get());
        entry->AddInt32(kCopy_RemoveDuplicates, duplicates);
        entry->InsCString(kCopy_Root, expanded.Get());
        entry->AddInt32(kCopy_Copied, 0);
        mEntries.push_back(entry);
        start.Set(ZIM_Lit(""));
        if ((type & 2) == 0)
            SetStatusLine(path);
    }
    walk->Release();
    return result;
}

void CInstallWap::StartInstall()
{
    Progress(static_cast<long>(mEntries.size()), 0);
    mScanPending = 0;
    CString title(kInstStrings, kInstStrCopying);
    SetItemTitle(kStatusTitle, title.Get());
    mNextEntry = 0;
    if (gOS_ZIMMainPtr != nullptr)
        gOS_ZIMMainPtr->StartErrorLog();
}

short CInstallWap::FileCopyBefore(CString& path, long kind)
{
    // An item still in the way (one the copy cannot replace) is unlocked and made writable;
    // its mode comes back with a roll-back.
    mJournal.KeepMode(path);
    CInstallerMain::ClearLock(path);
    SetOrdinaryModes(path, kind);
    return 0;
}

short CInstallWap::FileCopyAfter(CString& path, long kind, short status)
{
    if (status != 0)
        return status;
    CInstallerMain::ClearLock(path);
    SetOrdinaryModes(path, kind);
    return 0;
}

short CInstallWap::CreateFolderBefore(CString& path)
{
    // An existing folder gets ordinary permissions too; a roll-back sets its mode back.
    mJournal.KeepMode(path);
    SetOrdinaryModes(path, kFolderEntryFolder);
    return 0;
}

short CInstallWap::CreateFolderAfter(CString& path, short status)
{
    if (status == kNameExists || status == kAlreadyExists)
        status = 0;
    if (status == 0)
        SetOrdinaryModes(path, kFolderEntryFolder);
    return status;
}

short CInstallWap::InstallerCreateFolder(CString& path)
{
    CreateFolderBefore(path);
    short status = ZIM_CreateFolder(path.Get());
    if (status == 0)
        mJournal.Added(path);   // made by this installation: a roll-back deletes it
    return CreateFolderAfter(path, status);
}

std::vector<std::string> CInstallWap::DestinationFolders()
{
    std::vector<std::string> folders;
    CInstallerMain* main = Main();
    CB_LLArray* product = main != nullptr ? main->GetProduct(main->GetInfo().mProductIndex) : nullptr;
    for (CB_LLArray* component : CInstallerMain::SubArrays(product, kInstKey_Component)) {
        CString destination(component->GetAsChar(kComp_Destination));
        if (CInstallerMain::IsRunExternalComponent(component) || destination.Len() == 0 ||
            ExpandDestinationDirectory(destination) != 0)
            continue;
        folders.push_back(destination.Get());
    }
    return folders;
}

short CInstallWap::CleanUpProgram(CString& script, std::string& program)
{
    CInstallerMain* main = Main();
    if (main == nullptr)
        return ZIM_Fail(kZIMErr_Missing);
    if (main->OwnProgram(script, program) == 0)
        return 0;
    for (const std::string& written : DestinationFolders()) {
        CString folder(const_cast<char*>(written.c_str()));
        if (main->ItemInside(script, folder, program) == 0)
            return 0;
    }
    return ZIM_Fail(kZIMErr_NotFound);
}

short CInstallWap::ExecuteCleanUpScripts()
{
    short status = 0;
    for (CB_LLArray* component : mCleanUp) {
        CString destination(component->GetAsChar(kComp_Destination));
        CString script(component->GetAsChar(kComp_Script));
        if (destination.Len() == 0 || script.Len() == 0)
            continue;
        ExpandDestinationDirectory(destination);
        ExpandDestinationDirectory(script);
        // A script runs with the installer's rights: only one that ships with the installer or
        // lies in a folder this installation writes to, reached without a climb or a link out
        // of that folder, may run. The others are named to the user, as a warning: the
        // installation itself is not worse for them.
        std::string program;
        if (CleanUpProgram(script, program) != 0) {
            ZIM_AddWarningf(kSourceFile, __LINE__, kZIMErr_NotFound, 0, kCleanUpRefused, script.Get());
            continue;
        }
        // The script and its one argument go to the program as they are: no command line is
        // built, so blanks or shell characters in either path change nothing.
        std::string argument = Posix(destination);
        if (argument.empty()) {
            status = kZIMErr_Missing;
            continue;
        }
        std::string output;
        status = OS_ExecuteToolArgv({program, argument}, output, kOSToolOutputCap, nullptr, nullptr);
    }
    return status;
}

short CInstallWap::MakeRoomForCopy(CString& destination, long kind)
{
    std::string path = Posix(destination);
    struct stat st;
    if (path.empty())
        return kZIMErr_PathConversion;
    if (lstat(path.c_str(), &st) == 0) {
        // Only what the copy would replace goes aside: a folder for a bundle, anything else
        // for a file. An item of the other kind stays, and the copy fails on it.
        bool bundle = (kind & 4) != 0;
        if (bundle != S_ISDIR(st.st_mode))
            return 0;
        short err = mJournal.MoveAside(destination);
        if (err != 0)
            return err;
    }
    mJournal.Added(destination);
    return 0;
}

short CInstallWap::RemoveCopiedFiles()
{
    return mJournal.Undo();
}

void CInstallWap::FinishInstall(short code)
{
    mFinished = true;
    StopTimer();
    ExecuteCleanUpScripts();
    Progress(static_cast<long>(mEntries.size()), static_cast<long>(mEntries.size()));
    CInstallerMain* main = Main();
    if (code == 0) {
        mJournal.Commit();
        if (main != nullptr) {
            main->StopErrorLog();
            // The installation succeeded; what the user must still know (a clean-up script
            // that was not run) is shown before the next page.
            if (main->CountErrors(kZIMErrorKind_Warning) > 0)
                main->ShowInstallerErrors();
        }
        LeaveForward(kInstDlogInstall);
        return;
    }
    if (code != kZIMErr_Cancelled) {
        CString text(kInstStrings, kInstStrInstallFailed);
        ZIM_AddErrorf(kSourceFile, 505, code, 0, "%s", text.Get());
    }
    // The roll-back comes before the error list, so that the list names every change that
    // could not be undone; a cancelled installation shows the list only for those.
    short undone = RemoveCopiedFiles();
    if (main != nullptr && (code != kZIMErr_Cancelled || undone != 0)) {
        main->StopErrorLog();
        main->ShowInstallerErrors();
    }
    if (main != nullptr)
        main->GetInfo().mRunPath.Set(ZIM_Lit(""));
    LeaveForward(kInstDlogFinish);
}
