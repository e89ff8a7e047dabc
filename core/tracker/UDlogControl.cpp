// UDlogControl.cpp — CDlogControl: the entry actions of the main window's modes, the button
// groups, the timer, the progress bar and text, the pages and the HTML folder.
#include "tracker/UDlogControl.h"

#include <sys/stat.h>

#include <charconv>
#include <cstring>
#include <string>

#include "dialog/UOS_DlogItem_Uni_Browser.h"
#include "dialog/UOS_DlogItem_Uni_Btn.h"
#include "dialog/UOS_DlogItem_Uni_Picture.h"
#include "dialog/UOS_DlogItem_Uni_ProgressBar.h"
#include "dialog/UOS_DlogItem_Uni_Text.h"
#include "dialog/UOS_DlogItem_Uni_TreeList.h"
#include "foundation/OS_DataHelpers.h"
#include "foundation/UB_LLArray.h"
#include "foundation/UOS_BinaryResource.h"
#include "foundation/UOS_Handle.h"
#include "foundation/ZIM_FileTools.h"
#include "foundation/ZIM_StringLists.h"
#include "foundation/ZIM_globale.h"
#include "platform/ULogging.h"
#include "platform/UOS_ZIMMainLogging.h"
#include "tracker/UHtmlGen.h"
#include "tracker/UPictureArray.h"
#include "tracker/UPrefSettings.h"
#include "tracker/UPreviewFiles.h"
#include "tracker/UQuillmoorDlog.h"
#include "tracker/UQuillmoorMain.h"

namespace {
const char* const kSourceFile = "Quillmoor/UDlogControl";

void LogError(long line, const char* what, long code)
{
    CLogging::WriteValue(kZIMLog_Error, kZIMLogSource_Default, kSourceFile, line, what, code);
}

// Tree-list count mode: top-level rows only.
constexpr long kCountTopLevel = 2;

CPrefSettings* CurrentSet()
{
    CQuillmoorMain* product = QM_Product();
    return product != nullptr ? &product->GetPrefSettings() : nullptr;
}

short SetOn(CPrefSettings* set, short CPrefSettings::*option)
{
    return set != nullptr && set->*option != 0 ? 1 : 0;
}

// The format with the text at its slots (the places of its first and second "%ld", npos
// for none) replaced by first and second; nothing else of the text is read as a format, so
// a format from the resources can never reach an argument that is not there. The text is
// made in out, whose storage is reused from call to call.
void FillTwoNumbers(const std::string& format, const size_t (&slots)[2], long first, long second, std::string& out)
{
    out.clear();
    const long values[2] = {first, second};
    const char* text = format.data();
    size_t from = 0;
    for (int i = 0; i < 2 && slots[i] != std::string::npos; ++i) {
        out.append(text + from, slots[i] - from);
        char digits[24];
        out.append(digits, std::to_chars(digits, digits + sizeof digits, values[i]).ptr);
        from = slots[i] + 3;
    }
    out.append(text + from, format.size() - from);
}

// Builds one page of the HTML folder (build writes it through the generator it is handed,
// which knows the current settings set); a failed write is logged. The write's result.
template <class Build>
short WriteFolderPage(CString& folder, const char* name, Build build)
{
    CString path(folder);
    path.Add(const_cast<char*>(name));
    CHtmlGen page(CurrentSet());
    page.SetFileName(path);
    short err = build(page);
    if (err != 0)
        LogError(__LINE__, name, err);
    return err;
}

// The folder path with a ":" at its end.
void WithColon(CString& folder)
{
    long len = folder.Len();
    if (len == 0 || folder.Get()[len - 1] != ':')
        folder.Add(const_cast<char*>(":"));
}

}  // namespace

QMVSearchButtonStep QMV_SearchButtonStep(QMVDlogMode mode, short stopState, long rows)
{
    if (stopState == 0 && rows > 0)
        return {kQMVSearchHDFilesStart, 0, 0};
    if (mode >= kQMVVerifySearchFolderStart && mode <= kQMVVerifySearchFolderEnd)
        return {kQMVVerifySearchFolderEnd, 1, 0};
    if (mode == kQMVSearchBoxesStart || mode == kQMVSearchBoxes)
        return {kQMVSearchBoxesEnd, 1, 1};
    if (mode >= kQMVNextPictureSwap && mode <= kQMVAskPictureSwap)
        return {kQMVEndPictureSwap, 1, 0};
    return {kQMVEndHDScan, 1, 0};
}

namespace {

// The folder base + ":" + name in colon and POSIX form, when base is a folder path below a
// volume and name a plain name; kZIMErr_ParamErr otherwise.
short FolderInside(CString& base, const char* name, CString& folder, CString& posix)
{
    std::string b(base.Get() != nullptr ? base.Get() : "");
    while (!b.empty() && b.back() == ':')
        b.pop_back();
    // A base without a folder below its volume, or one with an empty element, is no place to
    // delete anything in; neither is a name that is no plain name.
    size_t colon = b.find(':');
    if (b.empty() || colon == 0 || colon == std::string::npos || colon + 1 >= b.size() ||
        b.find("::") != std::string::npos || name == nullptr || name[0] == 0 || strchr(name, ':') != nullptr ||
        strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
        return kZIMErr_ParamErr;
    folder.Set(const_cast<char*>((b + ":" + name).c_str()));
    posix.Set(folder);
    if (posix.ConvertMacPathToUnix(kCFURLHFSPathStyle, 1) != 0)
        return kZIMErr_PathConversion;
    return 0;
}

// The folder inside base whose contents are to go, as FolderInside finds it (a failure is
// recorded as the error). The preview files kept for reuse may be among those that go: they
// are forgotten first.
short FolderToClear(CString& base, const char* name, CString& folder, CString& posix)
{
    QM_ForgetPreviewFiles();
    short err = FolderInside(base, name, folder, posix);
    return err != 0 ? ZIM_Fail(err) : 0;
}

}  // namespace

short QM_EmptyFolderInside(CString& base, const char* name)
{
    CString folder, posix;
    short err = FolderToClear(base, name, folder, posix);
    if (err != 0)
        return err;
    // The folder itself must be a folder, not a link to one elsewhere.
    struct stat st;
    if (lstat(posix.Get(), &st) != 0 || !S_ISDIR(st.st_mode))
        return ZIM_Fail(kZIMErr_ParamErr);
    return FE_EmptyDirectoryW(folder.Get());
}

short QM_ResetFolderInside(CString& base, const char* name)
{
    CString folder, posix;
    short err = FolderToClear(base, name, folder, posix);
    if (err != 0)
        return err;
    struct stat st;
    if (lstat(posix.Get(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return FE_EmptyDirectoryW(folder.Get());
        // A link is removed itself, never what it leads to: files written into the folder
        // afterwards must land in a folder of ours.
        if (!S_ISLNK(st.st_mode))
            return ZIM_Fail(errFSNotAFolder);
        if (ZIM_FileDelete(folder.Get()) != 1) {
            short code = static_cast<short>(ZIM_GetError());
            return ZIM_Fail(code != 0 ? code : static_cast<short>(kZIMErr_ParamErr));
        }
    }
    return ZIM_Fail(ZIM_CreateFolder(folder.Get()));
}

CDlogControl::CDlogControl(CQuillmoorDlog* window) : mWindow(window)
{
    if (mWindow == nullptr)
        return;
    mWindow->mTimer = nullptr;
    mHtmlFolderError = InitHtmlFolder();
    mPhase = kQMVIdle;
}

CDlogControl::~CDlogControl()
{
    WritePendingSearchPage();
    if (mWindow != nullptr && mWindow->mTimer != nullptr) {
        mWindow->OS_StopTimer(mWindow->mTimer);
        mWindow->mTimer = nullptr;
    }
}

// ---------------------------------------------------------------------------------------
// Modes

short CDlogControl::SetMode(QMVDlogMode mode)
{
    if (CheckNull(kZIMLog_Error, kZIMLogSource_Default, kSourceFile, __LINE__, "mWindow", mWindow) != 0)
        return 0;
    // The search's last page is in the file before the mode leaves it (or enters it anew).
    WritePendingSearchPage();
    // A value outside the modes is stored and nothing else happens: no entry action, and a
    // tick in it does nothing (no table is indexed by the mode).
    mMode = mode;
    // The search page's file is kept open only while the search writes it.
    if (mode != kQMVSearchHDFilesStart && mode != kQMVSearchHDFiles)
        mSearchPage.Close();
    switch (mode) {
        case kQMVVerifySearchFolderStart: return VerifySearchFolderStart();
        case kQMVVerifySearchFolder: return VerifySearchFolder();
        case kQMVSearchBoxesStart: return StartBoxScan();
        case kQMVSearchBoxesEnd: return EndBoxScan();
        case kQMVSearchHDFilesStart: return StartHDScan();
        case kQMVSearchHDFiles: {
            CWString folder, file;
            ShowHDSearchInformation(folder, file, 1);
            return 0;
        }
        case kQMVEndHDScan: return EndHDScan(mWindow->mAbort);
        case kQMVStartHDPicPreviewCreation: return StartHDPicPreviewCreation();
        case kQMVEndHDPicPreviewCreation: return EndHDPicPreviewCreation(mWindow->mAbort);
        case kQMVSwapPictureStart: return StartPictureSwap();
        case kQMVPictureSwap: EnableAskPicSwapGrp(0); return 0;
        case kQMVAskPictureSwap: EnableAskPicSwapGrp(SetOn(CurrentSet(), &CPrefSettings::mAskAssign)); return 0;
        case kQMVEndPictureSwap: return EndPictureSwap();
        case kQMVClose: OnClose(); return 0;
        default: return 0;  // 102, 104, 106, 111, 113, 115, 119: no entry action
    }
}

short CDlogControl::VerifySearchFolderStart()
{
    ShowItem(kMainItemFilesFound, 0);
    return ApplyFlags(1, 0, 0, 1, 0, 1, 0, 1);
}

short CDlogControl::VerifySearchFolder()
{
    return ApplyFlags(1, 1, 0, 1, 0, 1, 0, 1);
}

short CDlogControl::StartBoxScan()
{
    return ApplyFlags(1, 1, 0, 1, 0, 0, 0, 1);
}

short CDlogControl::EndBoxScan()
{
    mMode = kQMVIdle;
    mPhase = kQMVBoxScanDone;
    // A stopped scan leaves the search button off: only a change of the settings or a new
    // opening of the window scans again.
    if (mWindow->mAbort != 0)
        return ApplyFlags(0, 0, 0, 0, 1, 0, 0, 0);
    return ApplyFlags(0, CountTopRows() > 0 ? 1 : 0, 0, 0, 1, 0, 0, 0);
}

short CDlogControl::StartHDScan()
{
    ShowItem(kMainItemFilesFound, 1);
    mPhase = kQMVSearchHDFilesStart;
    return ApplyFlags(1, 1, 0, 1, 0, 0, 0, 1);
}

short CDlogControl::EndHDScan(short abort)
{
    ShowExtendedPictureInformation();
    mMode = kQMVIdle;
    return ApplyFlags(0, 1, abort == 0 ? 1 : 0, 0, 1, 0, 0, 0);
}

short CDlogControl::StartHDPicPreviewCreation()
{
    ShowExtendedPictureInformation();
    return ApplyFlags(0, 1, 0, 1, 0, 1, 0, 1);
}

short CDlogControl::EndHDPicPreviewCreation(short abort)
{
    mPhase = kQMVHDSearchDone;
    return ApplyFlags(0, 1, abort == 0 ? 1 : 0, 0, 1, 0, 0, 0);
}

short CDlogControl::StartPictureSwap()
{
    mPhase = kQMVSwapPictureStart;
    return ApplyFlags(0, 1, 0, 1, 0, 1, 0, 1);
}

short CDlogControl::EndPictureSwap()
{
    mPhase = kQMVEndPictureSwap;
    ShowItem(kMainItemFilesFound, 0);
    return ApplyFlags(0, 1, 1, 0, 1, 0, 0, 0);
}

// ---------------------------------------------------------------------------------------
// Button groups, timer, progress

short CDlogControl::ApplyFlags(short busy, short search, short reassign, short stop, short settings,
                               short progress, short ask, short timer)
{
    return SetDlogState(busy, 0, search, reassign, stop, settings, progress, ask, timer);
}

short CDlogControl::SetDlogState(short busy, short idle, short search, short reassign, short stop, short settings,
                                 short progress, short ask, short timer)
{
    (void)idle;  // set only while the window is idle; it switches nothing
    if (CheckNull(kZIMLog_Error, kZIMLogSource_Default, kSourceFile, __LINE__, "mWindow", mWindow) != 0)
        return 0;
    ShowItem(kMainItemBusy, busy);
    EnableItem(kMainItemSearch, search);
    EnableItem(kMainItemReassign, reassign);
    SetStopBtn(stop);
    EnablePreferencesGrp(settings);
    EnableProgressGrp(progress);
    EnableAskPicSwapGrp(ask);
    if (timer != 0)
        SetTimer();
    return 1;
}

__EventLoopTimer* CDlogControl::SetTimer()
{
    if (mWindow == nullptr || mWindow->mTimer != nullptr)
        return nullptr;
    mWindow->mTimer = mWindow->OS_StartTimer(kDlogControlTimerMs, kDlogControlTimerID);
    return mWindow->mTimer;
}

void CDlogControl::SetStopBtn(short stop)
{
    if (mWindow == nullptr)
        return;
    auto* button = dynamic_cast<COS_DlogItem_Uni_Btn*>(mWindow->GetDlogItem(kMainItemSearch));
    if (button != nullptr) {
        button->SetPictureOW(stop != 0 ? kMainPictStop : kMainPictSearch);
        button->Draw();
    }
    mWindow->mStopState = stop != 0 ? 1 : 0;
    mWindow->OS_RedrawDlog();
}

void CDlogControl::SetProgressBar(long current, long total)
{
    if (mWindow == nullptr)
        return;
    COS_DlogItem_Uni_ProgressBar* bar = mBar.Of(mWindow->GetDlogItem(kMainItemProgressBar));
    if (bar != nullptr)
        bar->SetUpProgress(total, current);
    COS_DlogItem_Uni_Text* text = mBarText.Of(mWindow->GetDlogItem(kMainItemProgressText));
    if (text == nullptr)
        return;
    // A tick that leaves the numbers it shows as they were (a bar scaled to 16 bits moves
    // less often than its count) sets nothing. The text set is drawn with the window's next
    // display, as the bar is: ticks come far more often than the window is shown.
    const long item = ProgressTextItem();
    const bool numbers = item != 0 && bar != nullptr;   // a mode without a format shows no text
    const ShownProgress shown{item, numbers ? bar->GetValue() : 0, numbers ? bar->GetMax() : 0};
    if (mShownProgress == shown)
        return;
    FillProgressText(item, bar);
    mProgressText.Set(const_cast<char*>(mProgressChars.c_str()));
    text->SetTitleForDisplay(mProgressText);
    mShownProgress = shown;
}

// The format item of the current mode's progress text, or 0 for none.
long CDlogControl::ProgressTextItem()
{
    long item = 0;
    if (mMode >= kQMVVerifySearchFolderStart && mMode <= kQMVVerifySearchFolderEnd)
        item = kProgressFolders;
    else if (mMode == kQMVStartHDPicPreviewCreation || mMode == kQMVHDPicPreviewCreation)
        item = SetOn(CurrentSet(), &CPrefSettings::mShowPicturePreview) != 0 ? kProgressPreviews
                                                                              : kProgressInformation;
    else if (mMode == kQMVNextPictureSwap || mMode == kQMVPictureSwap)
        item = kProgressRelink;
    return item;
}

// The format text of the item, read once and kept while the same item is asked for; null
// when it cannot be read.
const std::string* CDlogControl::ProgressFormat(long item)
{
    if (item != mProgressFormatItem) {
        CString format;
        if (GetXSTRItem(format, kHtmlTextsList, item) != 0) {
            mProgressFormatItem = 0;
            return nullptr;
        }
        mProgressFormat.assign(format.Get() != nullptr ? format.Get() : "");
        mProgressSlots[0] = mProgressFormat.find("%ld");
        mProgressSlots[1] = mProgressSlots[0] != std::string::npos ? mProgressFormat.find("%ld", mProgressSlots[0] + 3)
                                                                   : std::string::npos;
        mProgressFormatItem = item;
    }
    return &mProgressFormat;
}

bool CDlogControl::FillProgressText(long item, COS_DlogItem_Uni_ProgressBar* bar)
{
    mProgressChars.clear();
    const std::string* format = item != 0 ? ProgressFormat(item) : nullptr;
    if (format == nullptr)
        return false;
    long value = bar != nullptr ? bar->GetValue() : 0;
    long range = bar != nullptr ? bar->GetMax() : 0;
    FillTwoNumbers(*format, mProgressSlots, value, range, mProgressChars);
    return true;
}

void CDlogControl::GetProgressText(CString& out)
{
    out.SetNil();
    const long item = ProgressTextItem();
    if (item == 0 || mWindow == nullptr)
        return;
    if (FillProgressText(item, mBar.Of(mWindow->GetDlogItem(kMainItemProgressBar))))
        out.Set(const_cast<char*>(mProgressChars.c_str()));
}

void CDlogControl::EnablePreferencesGrp(short on)
{
    for (long item : {kMainItemSetPopup, kMainItemEditSet, kMainItemDeleteSet, kMainItemNewSet, kMainItemCopySet})
        EnableItem(item, on);
}

void CDlogControl::EnableProgressGrp(short on)
{
    for (long item : {kMainItemProgressBar, kMainItemProgressText, kMainItemProgressGroup})
        ShowItem(item, on);
}

void CDlogControl::EnableAskPicSwapGrp(short on)
{
    for (long item : {kMainItemYes, kMainItemNo, kMainItemAsk})
        ShowItem(item, on);
}

void CDlogControl::ShowItem(long item, short show)
{
    COS_DlogItem_Uni* it = mWindow != nullptr ? mWindow->GetDlogItem(item) : nullptr;
    if (it != nullptr)
        it->VisibleOW(show != 0 ? 1 : 0);
}

void CDlogControl::EnableItem(long item, short enable)
{
    COS_DlogItem_Uni* it = mWindow != nullptr ? mWindow->GetDlogItem(item) : nullptr;
    if (it != nullptr)
        it->EnableOW(enable != 0 ? 1 : 0);
}

long CDlogControl::CountTopRows()
{
    auto* list = dynamic_cast<COS_DlogItem_Uni_TreeList*>(mWindow->GetDlogItem(kMainItemTreeList));
    return list != nullptr ? list->CountRows(nullptr, kCountTopLevel) : 0;
}

// ---------------------------------------------------------------------------------------
// Pages

void CDlogControl::PagePath(const char* page, CString& path)
{
    path.Set(mHtmlFolder);
    path.Add(const_cast<char*>(page));
}

short CDlogControl::LoadPage(long browser, const char* page)
{
    auto* item = dynamic_cast<COS_DlogItem_Uni_Browser*>(mWindow->GetDlogItem(browser));
    if (item == nullptr)
        return ZIM_Fail(kZIMErr_Missing);
    CString path;
    PagePath(page, path);
    return item->LoadURLFile(path.Get());
}

short CDlogControl::WritePicInfoBrowser(CPictureArray* picture, CB_LLArray* file)
{
    if (CheckNull(kZIMLog_Error, kZIMLogSource_Default, kSourceFile, __LINE__, "mWindow", mWindow) != 0)
        return kZIMErr_Missing;
    WriteFolderPage(mHtmlFolder, kHtmlPicInfoPage, [&](CHtmlGen& page) {
        return picture != nullptr ? page.WritePicInfo(picture) : page.WritePicInfo(file);
    });
    return LoadPage(kMainItemInfoBrowser, kHtmlPicInfoPage);
}

short CDlogControl::ShowCfgBrowserInfo()
{
    if (CheckNull(kZIMLog_Error, kZIMLogSource_Default, kSourceFile, __LINE__, "mWindow", mWindow) != 0)
        return kZIMErr_Missing;
    WriteFolderPage(mHtmlFolder, kHtmlConfigPage, [&](CHtmlGen& page) {
        return page.WriteCfgInfo();
    });
    return LoadPage(kMainItemCfgBrowser, kHtmlConfigPage);
}

short CDlogControl::ShowHDSearchInformation(CWString& folder, CWString& file, short load)
{
    if (mWindow == nullptr || (mMode != kQMVSearchHDFilesStart && mMode != kQMVSearchHDFiles))
        return 0;
    PagePath(kHtmlHDSearchPage, mSearchPagePath);
    short err = mSearchPage.Write(mSearchPagePath, folder, file);
    ++mSearchPageWrites;
    mSearchPageTick = OS_TickCount();
    mSearchPagePending = false;   // this page is newer
    if (err != 0)
        LogError(__LINE__, kHtmlHDSearchPage, err);
    return load != 0 ? LoadPage(kMainItemInfoBrowser, kHtmlHDSearchPage) : err;
}

void CDlogControl::ShowHDSearchTick(CWString& folder, CWString& file)
{
    if (mWindow == nullptr || (mMode != kQMVSearchHDFilesStart && mMode != kQMVSearchHDFiles))
        return;
    if (mSearchPageWrites != 0 && OS_TickCount() == mSearchPageTick) {
        mPendingFolder.Set(folder);
        mPendingFile.Set(file);
        mSearchPagePending = true;
        return;
    }
    ShowHDSearchInformation(folder, file, 0);
}

void CDlogControl::WritePendingSearchPage()
{
    if (mSearchPagePending)
        ShowHDSearchInformation(mPendingFolder, mPendingFile, 0);
    mSearchPagePending = false;
}

short CDlogControl::ShowHDCreatePreviewInformation(CWString& file)
{
    if (mWindow == nullptr || mMode != kQMVHDPicPreviewCreation)
        return 0;
    WriteFolderPage(mHtmlFolder, kHtmlLoadHDPicPage, [&](CHtmlGen& page) {
        CString label(kHtmlTextsList, SetOn(CurrentSet(), &CPrefSettings::mShowPicturePreview) != 0
                                          ? kHtmlTextPreviewLoad
                                          : kHtmlTextInfoLoad);
        return page.WriteLoadHDPic(label, file);
    });
    return LoadPage(kMainItemInfoBrowser, kHtmlLoadHDPicPage);
}

void CDlogControl::ShowPreview(CString* path)
{
    if (SetOn(CurrentSet(), &CPrefSettings::mShowPicturePreview) == 0)
        return;
    auto* preview = dynamic_cast<COS_DlogItem_Uni_Picture*>(mWindow->GetDlogItem(kMainItemPreview));
    if (preview != nullptr) {
        if (path != nullptr && path->Len() != 0)
            preview->SetPicture(path->Get());
        else
            preview->SetPicture(static_cast<short>(kMainPictNoPreview));
    }
    mWindow->OS_RedrawDlog();
}

void CDlogControl::ShowExtendedPictureInformation()
{
    if (CheckNull(kZIMLog_Error, kZIMLogSource_Default, kSourceFile, __LINE__, "mWindow", mWindow) != 0)
        return;
    auto* list = dynamic_cast<COS_DlogItem_Uni_TreeList*>(mWindow->GetDlogItem(kMainItemTreeList));
    PLItem* row = nullptr;
    if (list != nullptr) {
        list->SetupNextSelRow();
        row = list->NextSelRow();
    }
    long data = row != nullptr ? list->GetRowData(row) : 0;
    if (row == nullptr || data == 0 || data == -1) {
        ShowPreview(nullptr);
        if (mMode != kQMVSearchHDFiles)
            WritePicInfoBrowser(nullptr, nullptr);
        return;
    }
    // A top-level row carries a wanted picture, a child row one of its found files; the row
    // data is the object's address, which a long holds whole here.
    CPictureArray* picture = row->mParent == nullptr ? reinterpret_cast<CPictureArray*>(data) : nullptr;
    CB_LLArray* file = row->mParent != nullptr ? reinterpret_cast<CB_LLArray*>(data) : nullptr;
    CString previewPath;
    if (picture != nullptr)
        previewPath.Set(picture->mPreviewPath);
    else
        file->GetAsCString(kPreviewPath, previewPath);
    ShowPreview(&previewPath);
    if (mMode != kQMVSearchHDFiles && mMode != kQMVHDPicPreviewCreation)
        WritePicInfoBrowser(picture, file);
}

// ---------------------------------------------------------------------------------------
// Folders

short CDlogControl::InitHtmlFolder()
{
    mHtmlFolder.SetNil();
    if (gOS_ZIMMainPtr == nullptr || gOS_ZIMMainPtr->GetTemporaryFolder().Len() == 0) {
        LogError(__LINE__, "InitHtmlFolder: no temporary folder", kZIMErr_NoDefaultFolder);
        return ZIM_Fail(kZIMErr_NoDefaultFolder);
    }
    CString temp(gOS_ZIMMainPtr->GetTemporaryFolder());
    mHtmlFolder.Set(temp);
    WithColon(mHtmlFolder);
    mHtmlFolder.Add(const_cast<char*>(kHtmlFolderName));
    // A link in the folder's place is replaced by a folder of ours; a file there is not
    // ours to delete, so the pages cannot be written and the user is told.
    short err = QM_ResetFolderInside(temp, kHtmlFolderName);
    WithColon(mHtmlFolder);
    if (err != 0) {
        LogError(__LINE__, "InitHtmlFolder: prepare", err);
        return ZIM_Fail(err);
    }
    err = SaveResourceToDisk(kHtmlBackgroundRes, mHtmlFolder.Get(), const_cast<char*>(kHtmlBackgroundFile));
    if (err == 0)
        err = SaveResourceToDisk(kHtmlBulletRes, mHtmlFolder.Get(), const_cast<char*>(kHtmlBulletFile));
    return err;
}

short CDlogControl::SaveResourceToDisk(long id, char* folder, char* name)
{
    if (folder == nullptr || folder[0] == 0 || name == nullptr || name[0] == 0)
        return ZIM_Fail(kZIMErr_NotSupported);
    COS_BinaryResource record;
    short err = record.LoadFromResource(id);
    if (err != 0) {
        LogError(__LINE__, "SaveResourceToDisk: load", err);
        return ZIM_Fail(err);
    }
    CTmpHandle bytes;
    err = record.GetBinaryData(bytes);
    if (err != 0) {
        LogError(__LINE__, "SaveResourceToDisk: read", err);
        return ZIM_Fail(err);
    }
    CString path(folder);
    WithColon(path);
    path.Add(name);
    err = ZIM_FileWriteData(path.Get(), bytes, const_cast<char*>("CWIE"));
    if (err != 0) {
        LogError(__LINE__, "SaveResourceToDisk: write", err);
        return ZIM_Fail(err);
    }
    return 0;
}

short CDlogControl::OnClose()
{
    CQuillmoorMain* product = QM_Product();
    if (product == nullptr || gOS_ZIMMainPtr->GetTemporaryFolder().Len() == 0)
        return 0;
    CString temp(gOS_ZIMMainPtr->GetTemporaryFolder());
    QM_EmptyFolderInside(temp, kQMVPreviewFolderName);
    return 0;
}
