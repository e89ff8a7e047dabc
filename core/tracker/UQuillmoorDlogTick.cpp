// UQuillmoorDlogTick.cpp — CQuillmoorDlog's tick work: one slice of the folder check, the box
// scan, the disk search, the result check or the relink per timer tick, the search and relink
// buttons, and the whole chain run without modes.
#include <string>

#include "dialog/UOS_DlogItem_Uni_TreeList.h"
#include "dialog/ZIM_DlogMessages.h"
#include "foundation/UB_LLArray.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "foundation/ZIM_FileToolsW.h"
#include "foundation/ZIM_Format.h"
#include "foundation/ZIM_GlobalHelpers.h"
#include "foundation/ZIM_globale.h"
#include "platform/OS_UserInterface.h"
#include "platform/ULogging.h"
#include "platform/UOS_ZIMMain.h"
#include "platform/UOS_ZIMMainLogging.h"
#include "tracker/UPictureArray.h"
#include "tracker/UPrefSettings.h"
#include "tracker/UQuillmoorDlog.h"
#include "tracker/UQuillmoorMain.h"

namespace {
const char* const kSourceFile = "Quillmoor/UQuillmoorDlogTick";

constexpr long kMainTextsList = 20001;
constexpr long kMessageFlags = 0x102;
constexpr long kCountTopLevel = 2;
constexpr short kCautionAlert = 30000;   // the framework's caution alert
constexpr unsigned long kFolderTimeoutMs = 1000;

void LogInfo(long line, const char* text)
{
    CLogging::WriteTagInfo(kZIMLog_Info, kZIMLogSource_Default, kSourceFile, line, "", text);
}

void LogError(long line, const char* what, long code)
{
    CLogging::WriteValue(kZIMLog_Error, kZIMLogSource_Default, kSourceFile, line, what, code);
}

}  // namespace

short CQuillmoorDlog::IsAutomatic()
{
    CPrefSettings* settings = GetPrefSet();
    return settings != nullptr && settings->mShowPictureInformation != 0 && settings->mAutoSearchAndAssign != 0 ? 1
                                                                                                               : 0;
}

void CQuillmoorDlog::WAPTimerOW(long id)
{
    (void)id;
    // A tick that comes while the last one's work still runs (a message it shows runs a modal
    // loop, and the window's timer goes on firing there) does nothing: the work would start
    // again from the same step and show its message once more, nested in the first.
    if (mDlogControl == nullptr || mTickDepth > 0)
        return;
    ++mTickDepth;
    switch (mDlogControl->GetMode()) {
        case kQMVVerifySearchFolderStart: OnVerifySearchFolderStart(); break;
        case kQMVVerifySearchFolder: OnVerifySearchFolder(); break;
        case kQMVVerifySearchFolderEnd: OnVerifySearchFolderEnd(); break;
        case kQMVSearchBoxesStart: OnSearchBoxesStart(); break;
        case kQMVSearchBoxes: OnSearchBoxes(); break;
        case kQMVSearchHDFilesStart: OnSearchHDFilesStart(); break;
        case kQMVSearchHDFiles: OnSearchHDFiles(); break;
        case kQMVEndHDScan: OnEndHDScan(); break;
        case kQMVStartHDPicPreviewCreation: OnStartHDPicPreviewCreation(); break;
        case kQMVHDPicPreviewCreation: OnHDPicPreviewCreation(); break;
        case kQMVEndHDPicPreviewCreation: OnEndHDPicPreviewCreation(); break;
        case kQMVSwapPictureStart: OnSwapPictureStart(); break;
        case kQMVNextPictureSwap: OnNextPictureSwap(); break;
        case kQMVPictureSwap: OnPictureSwap(); break;
        case kQMVEndPictureSwap: OnEndPictureSwap(); break;
        case kQMVIdle:
            if (mTimer != nullptr)
                OS_StopTimer(mTimer);
            mTimer = nullptr;
            break;
        default: break;  // 105, 106, 113, 117, 120
    }
    --mTickDepth;
    if (mTickDepth == 0 && !mDeferredActions.empty()) {
        std::vector<std::pair<long, short>> actions;
        actions.swap(mDeferredActions);
        for (auto [item, action] : actions)
            WAPUserActionOW(item, action);
    }
}

// ---------------------------------------------------------------------------------------
// The folder check

void CQuillmoorDlog::OnVerifySearchFolderStart()
{
    mAbort = 0;
    CPrefSettings* settings = GetPrefSet();
    long count = 0;
    if (settings != nullptr) {
        settings->mPathArray.SetupNextItem();
        while (CB_LLArray* entry = settings->mPathArray.NextCB_LLArray(kPrefPathEntry, nullptr)) {
            entry->SetWithInt32(_kPathValid, 0);
            ++count;
        }
        settings->mPathArray.SetupNextItem();
    }
    mCurrent = 0;
    mTotal = count;
    mDlogControl->SetMode(kQMVVerifySearchFolder);
    mDlogControl->SetProgressBar(mCurrent, mTotal);
}

void CQuillmoorDlog::OnVerifySearchFolder()
{
    CPrefSettings* settings = GetPrefSet();
    CB_LLArray* entry = nullptr;
    if (mAbort == 0 && settings != nullptr)
        entry = settings->mPathArray.NextCB_LLArray(kPrefPathEntry, nullptr);
    if (entry != nullptr) {
        ++mCurrent;
        mDlogControl->SetProgressBar(mCurrent, mTotal);
        CWString path;
        entry->GetAsCWString(_kPathWString, path);
        short error = 0;
        entry->SetWithInt32(_kPathValid, ZIM_IsFolderTimeoutW(path, kFolderTimeoutMs, &error) != 0 ? 1 : 0);
        return;
    }
    // Stopped or done: the folders not checked are not valid (each once: the walk goes on
    // from where it stopped).
    if (settings != nullptr)
        while (CB_LLArray* rest = settings->mPathArray.NextCB_LLArray(kPrefPathEntry, nullptr))
            rest->SetWithInt32(_kPathValid, 0);
    mDlogControl->SetMode(kQMVVerifySearchFolderEnd);
}

void CQuillmoorDlog::OnVerifySearchFolderEnd()
{
    CPrefSettings* settings = GetPrefSet();
    if (settings != nullptr)
        settings->SaveToSet(settings->mCurSet);
    // A check the user stopped leaves folders unchecked rather than missing: nothing is said.
    if (mAbort == 0)
        SaySearchFolderFailures();
    mDlogControl->ShowCfgBrowserInfo();
    if (mBoxScanPending != 0) {
        mBoxScanPending = 0;
        mDlogControl->SetMode(kQMVSearchBoxesStart);
    } else {
        mDlogControl->SetMode(kQMVSearchBoxesEnd);
    }
}

// ---------------------------------------------------------------------------------------
// The box scan

void CQuillmoorDlog::OnSearchBoxesStart()
{
    CPrefSettings* settings = GetPrefSet();
    if (settings != nullptr && settings->mShowPicturePreview != 0)
        ShowNoPreview();
    HandSettings();
    if (mTreeList != nullptr)
        mTreeList->DeleteAllRows();
    mRecordRows.clear();
    mAbort = 0;
    mFoundCount = 0;
    InitStaticTextInfo();
    mFoundRows = 0;
    ZIMErr err = mPicScanners.SetupNextBox();
    if (err != 0) {
        LogError(__LINE__, "SetupNextBox", err);
        mDlogControl->SetMode(kQMVSearchBoxesEnd);
        return;
    }
    // The count before a relink takes the boxes from this scan rather than walking again.
    mPicScanners.KeepScannedBoxes();
    // The whole collection in this tick; the host handles its pending events after each box,
    // so that the stop button keeps working. A press handled there only sets the abort flag:
    // its mode change waits until this tick is over (see WAPUserActionOW).
    while (mAbort == 0 && mPicScanners.NextBox(nullptr) != 0)
        OS_DispatcheEvents();
    err = mPicScanners.SetupNextBoxPicPreview();
    if (err != 0) {
        LogError(__LINE__, "SetupNextBoxPicPreview", err);
        mDlogControl->SetMode(kQMVSearchBoxesEnd);
        return;
    }
    mDlogControl->SetMode(kQMVSearchBoxes);
}

void CQuillmoorDlog::OnSearchBoxes()
{
    CPrefSettings* settings = GetPrefSet();
    const long batch =
        settings != nullptr && settings->mShowPicturePreview != 0 ? kMainBoxBatchPreview : kMainBoxBatch;
    long steps = 0;
    const long counted = mFoundCount;
    if (mTreeList != nullptr)
        mTreeList->EnableWindowRedraw(0);
    for (; steps < batch && mAbort == 0; ++steps) {
        CPictureArray* picture = nullptr;
        if (mPicScanners.NextBoxPicPreview(&picture) == 0)
            break;
        if (picture != nullptr) {
            ++mFoundCount;
            AddBoxPic(picture);
        }
    }
    // The count is shown once a tick, as the batch leaves it: nothing is seen of the window
    // before the tick ends, so the counts in between would only be drawn over.
    if (mFoundCount != counted)
        SetStaticTextInfoFromRes(kMainItemPictures, kMainTextPictures, mFoundCount);
    if (mTreeList != nullptr)
        mTreeList->EnableWindowRedraw(1);
    if (steps > 0 && mAbort == 0)
        return;
    // Pictures the host gave no information on are not listed; the user learns how many and
    // why: no facts kept, or a size kept that the host does not take. Pictures listed without
    // a preview are said unless the preview folder's failure was said already. An automatic
    // run goes on: each count goes where its other findings go, as a failure said.
    auto sayCount = [this](long textId, long count) {
        if (IsAutomatic() != 0) {
            CString format, text;
            format.Set(kMainTextsList, textId);
            ZIM_Sprintf(text, format.Get(), count);
            SayFailure(0, text);
        } else {
            ZIM_StrMessage(kMessageFlags, kMainTextsList, textId, count);
        }
    };
    const long refused = mPicScanners.GetRefusedCount();
    const long noFacts = mPicScanners.GetLeftOutCount() - refused;
    if (mAbort == 0 && noFacts > 0)
        sayCount(kMainTextLeftOut, noFacts);
    if (mAbort == 0 && refused > 0)
        sayCount(kMainTextLeftOutRefused, refused);
    if (mAbort == 0 && mPicScanners.GetPreviewsNotWrittenCount() > 0 && mPicScanners.GetTempFolderError() == 0)
        sayCount(kMainTextNoPreviews, mPicScanners.GetPreviewsNotWrittenCount());
    if (mAbort == 0 && mPicScanners.GetPreviewsTooLargeCount() > 0)
        sayCount(kMainTextPreviewsTooLarge, mPicScanners.GetPreviewsTooLargeCount());
    if (IsAutomatic() != 0 && mAutoSearchPending != 0 && mAbort == 0) {
        mAutoSearchPending = 0;
        mDlogControl->SetStopBtn(0);
        OnSearchBtn();
        return;
    }
    SelectFirstTreeListItem();
    mDlogControl->SetMode(kQMVSearchBoxesEnd);
}

// ---------------------------------------------------------------------------------------
// The disk search

// ---------------------------------------------------------------------------------------
// Failures the user is told of

void CQuillmoorDlog::SayFailure(short err, CString& text)
{
    LogError(__LINE__, text.Get(), err);
    ZIM_AddWarningf(kSourceFile, __LINE__, 0, err, "%s", text.Get());
    AlertCStr(kCautionAlert, 0, 0, ZIM_Lit("%s"), text.Get());
}

void CQuillmoorDlog::SayFolderFailures()
{
    CString format, text;
    const short previewError = mPicScanners.GetTempFolderError();
    if (previewError != 0 && previewError != errFSNotAFolder && gOS_ZIMMainPtr != nullptr) {
        // Without the temporary folder the HTML folder fails too: one word for both.
        CString& temp = gOS_ZIMMainPtr->GetTemporaryFolder();
        format.Set(kMainTextsList, temp.Len() != 0 ? kMainTextTempFolder : kMainTextNoTempFolder);
        ZIM_Sprintf(text, format.Get(), temp.Get() != nullptr ? temp.Get() : ZIM_Lit(""));
        SayFailure(previewError, text);
        return;
    }
    if (previewError == errFSNotAFolder && gOS_ZIMMainPtr != nullptr) {
        // A file has the preview folder's name: it is the user's and stays, as in the HTML
        // folder's place; the pages may still be written.
        CString folder(gOS_ZIMMainPtr->GetTemporaryFolder());
        folder.Add(const_cast<char*>(":"));
        folder.Add(const_cast<char*>(kQMVPreviewFolderName));
        format.Set(kMainTextsList, kMainTextPreviewFolder);
        ZIM_Sprintf(text, format.Get(), folder.Get());
        SayFailure(previewError, text);
    }
    if (mDlogControl != nullptr && mDlogControl->GetHtmlFolderError() != 0) {
        format.Set(kMainTextsList, kMainTextHtmlFolder);
        ZIM_Sprintf(text, format.Get(), mDlogControl->GetHtmlFolder().Get());
        SayFailure(mDlogControl->GetHtmlFolderError(), text);
    }
}

void CQuillmoorDlog::SaySearchFolderFailures()
{
    CPrefSettings* settings = GetPrefSet();
    if (settings == nullptr)
        return;
    CString format, text, path;
    CWString folder;
    long valid = 0, folders = 0;
    format.Set(kMainTextsList, kMainTextSearchFolder);
    settings->SetupNextPath();
    while (settings->NextPath(folder, valid) != 0) {
        ++folders;
        if (valid != 0)
            continue;
        // The alert shows Mac Roman text; what that cannot hold is replaced there.
        if (!path.SetUTF(folder.GetUTF8(), 0, kZIMUTF_FromUTF8 | kZIMUTF_ToMacRoman))
            path.SetNil();
        ZIM_Sprintf(text, format.Get(), path.Get() != nullptr ? path.Get() : ZIM_Lit(""));
        SayFailureOnce(kZIMErr_FileNotFound, text);
    }
    settings->SetupNextPath();
    if (folders != 0)
        return;
    text.Set(kMainTextsList, kMainTextNothingToSearch);
    SayFailureOnce(0, text);
}

void CQuillmoorDlog::SayFailureOnce(short err, CString& text)
{
    const std::string said(text.Get() != nullptr ? text.Get() : "");
    if (std::find(mSaidOnce.begin(), mSaidOnce.end(), said) != mSaidOnce.end())
        return;
    mSaidOnce.push_back(said);
    SayFailure(err, text);
}

void CQuillmoorDlog::OnSearchHDFilesStart()
{
    mLastFoundFile.SetNil();
    HandSettings();
    mFoundCount = 0;
    ZIMErr err = mPicScanners.SetupNextHDFile();
    if (err != 0) {
        LogError(__LINE__, "SetupNextHDFile", err);
        mDlogControl->SetMode(kQMVEndHDScan);
        return;
    }
    mDlogControl->SetMode(kQMVSearchHDFiles);
}

void CQuillmoorDlog::OnSearchHDFiles()
{
    long matches = 0;
    // The count of files found is shown once a tick, as the tick leaves it (see OnSearchBoxes).
    const long counted = mFoundCount;
    auto showCount = [&] {
        if (mFoundCount != counted)
            SetStaticTextInfoFromRes(kMainItemFilesFound, kMainTextFiles, mFoundCount);
    };
    for (long calls = 0; calls < kMainFileBatch; ++calls) {
        CPictureArray* picture = nullptr;
        CB_LLArray* record = nullptr;
        if (mPicScanners.NextHDFile(&picture, &record) == 0) {
            showCount();
            if (mPicScanners.GetSearchError() != 0)
                LogError(__LINE__, "NextHDFile", mPicScanners.GetSearchError());
            if (mPicScanners.GetUnusableCount() > 0) {
                CString format, text;
                format.Set(kMainTextsList, kMainTextUnusable);
                ZIM_Sprintf(text, format.Get(), mPicScanners.GetUnusableCount());
                SayFailure(0, text);
            }
            // Every row's status icon follows at once, the chosen ones' included.
            AssignPicture(0);
            ApplyPicStatusIcon();
            mDlogControl->SetMode(kQMVEndHDPicPreviewCreation);
            return;
        }
        // A file the host cannot read as a picture is no candidate the window shows.
        ZIMErr err = 0;
        if (picture == nullptr || record == nullptr || mPicScanners.ConfirmAndLoadCandidate(picture, record, &err) == 0)
            continue;
        if (err != 0)
            LogError(__LINE__, "LoadHDPictureInformation", err);
        ++mFoundCount;
        AddHDPic(reinterpret_cast<PLItem*>(picture->mTreeRow), record);
        mFoundRows = 1;
        record->GetAsCWString(kFilePath, mLastFoundFile);
        if (++matches >= kMainMatchBatch)
            break;
    }
    showCount();
    // The tick ended by a limit: the page shows the folder being searched (that of the entry
    // looked at last) and the last match, without loading the page again.
    NoteSearchFolder(mPicScanners.GetEntryPath());
    mDlogControl->ShowHDSearchTick(mLastSearchFolder, mLastFoundFile);
}

void CQuillmoorDlog::NoteSearchFolder(CWString& entry)
{
    // The engine's entry path is already the folder being searched (the folder that holds
    // the entry looked at last, or that entry itself when it is a folder): it is taken as it
    // is, never cut to its parent.
    if (entry.Len() != 0 && entry.GetEngine().StrCmp(mLastSearchFolder.Get()) != 0)
        mLastSearchFolder.Set(entry);
}

// Never runs: entering 109 leaves the mode at 119 at once. Kept as the window has it.
void CQuillmoorDlog::OnEndHDScan()
{
    SelectFirstTreeListItem();
    ApplyPicStatusIcon();
    CheckSearchResults(mAbort);
    mDlogControl->SetMode(mTreeList != nullptr && mTreeList->CountRows(nullptr, kCountTopLevel) > 0
                              ? kQMVStartHDPicPreviewCreation
                              : kQMVIdle);
}

// Reached only from the tick of 109, which never runs.
void CQuillmoorDlog::OnStartHDPicPreviewCreation()
{
    if (mTreeList != nullptr)
        DeleteAllSubPic();
    if (mPicScanners.SetupNextHDPicPreview() != 0) {
        mDlogControl->SetMode(kQMVEndHDPicPreviewCreation);
        return;
    }
    mCurrent = 0;
    mTotal = mPicScanners.CntHDFoundPic();
    mDlogControl->SetMode(kQMVHDPicPreviewCreation);
}

void CQuillmoorDlog::OnHDPicPreviewCreation()
{
    CPictureArray* picture = nullptr;
    CB_LLArray* record = nullptr;
    if (mAbort != 0 || mPicScanners.NextHDPicPreview(&picture, &record) == 0) {
        mDlogControl->SetMode(kQMVEndHDPicPreviewCreation);
        return;
    }
    if (picture == nullptr || record == nullptr)
        return;
    ++mCurrent;
    mDlogControl->SetProgressBar(mCurrent, mTotal);
    CWString path;
    record->GetAsCWString(kFilePath, path);
    mDlogControl->ShowHDCreatePreviewInformation(path);
    picture->LoadHDPictureInformation(record);
    AddHDPic(reinterpret_cast<PLItem*>(picture->mTreeRow), record);
}

void CQuillmoorDlog::OnEndHDPicPreviewCreation()
{
    SelectFirstTreeListItem();
    mDlogControl->ShowExtendedPictureInformation();
    short complete = CheckSearchResults(mAbort);
    mAbort = complete != 0 ? 0 : 1;
    if (complete != 0 && IsAutomatic() != 0)
        OnReassignPicturesBtn();
    else
        mDlogControl->SetMode(kQMVIdle);
}

short CQuillmoorDlog::CheckSearchResults(short silent)
{
    const PictureCounts counts = CountPictures();
    const long missing = counts.missing, assigned = counts.assigned, total = counts.total;
    if (missing == 0 && silent == 0 && assigned == total) {
        if (IsAutomatic() == 0)
            ZIM_StrMessage(kMessageFlags, kMainTextsList, kMainTextAllChosen);
        return 1;
    }
    if (missing != 0 && silent == 0) {
        ZIM_StrMessage(kMessageFlags, kMainTextsList, kMainTextMissing, missing);
        return 0;
    }
    if (silent == 0 && assigned != total) {
        ZIM_StrMessage(kMessageFlags, kMainTextsList, kMainTextNotChosen, total - assigned);
        return 0;
    }
    return missing != 0 ? 0 : 1;
}

// ---------------------------------------------------------------------------------------
// Relinking

void CQuillmoorDlog::OnReassignPicturesBtn()
{
    mTotal = mPicScanners.CntPictureSwap();
    mCurrent = 0;
    mDlogControl->SetMode(kQMVSwapPictureStart);
    mDlogControl->SetProgressBar(mCurrent, mTotal);
}

void CQuillmoorDlog::OnSwapPictureStart()
{
    mAbort = 0;
    ZIMErr err = mPicScanners.SetupNextPictureSwap();
    if (err != 0) {
        LogError(__LINE__, "SetupNextPictureSwap", err);
        mDlogControl->SetMode(kQMVEndPictureSwap);
        return;
    }
    mSwapPicture = nullptr;
    mSwapRecord = nullptr;
    mDlogControl->SetMode(kQMVNextPictureSwap);
}

void CQuillmoorDlog::OnNextPictureSwap()
{
    if (mAbort != 0) {
        mDlogControl->SetMode(kQMVEndPictureSwap);
        return;
    }
    CPrefSettings* settings = GetPrefSet();
    const short ask = IsAutomatic() == 0 && settings != nullptr && settings->mAllOpenDocu == 0 &&
                              settings->mAskAssign != 0
                          ? 1
                          : 0;
    mSwapPicture = nullptr;
    mSwapRecord = nullptr;
    if (mPicScanners.NextPictureSwap(&mSwapPicture, &mSwapRecord, ask) == 0) {
        mDlogControl->SetMode(kQMVEndPictureSwap);
        return;
    }
    ++mCurrent;
    mDlogControl->SetProgressBar(mCurrent, mTotal);
    if (mSwapPicture == nullptr || mSwapRecord == nullptr)
        return;
    if (ask != 0) {
        SelectAndShowTreeListeRow(RecordRow(mSwapRecord));
        mDlogControl->SetMode(kQMVAskPictureSwap);
        return;
    }
    SwapAndShow(mSwapPicture, mSwapRecord);
}

void CQuillmoorDlog::OnPictureSwap()
{
    if (mSwapPicture != nullptr && mSwapRecord != nullptr)
        SwapAndShow(mSwapPicture, mSwapRecord);
    mDlogControl->SetMode(kQMVNextPictureSwap);
}

void CQuillmoorDlog::SwapAndShow(CPictureArray* picture, CB_LLArray* record)
{
    if (mPicScanners.PictureSwap(picture, record) != 0 || mTreeList == nullptr)
        return;
    // The relink changed the picture's record: the information page shown of it is written
    // again, so that it never shows the path it had before. The page shown is that of the
    // first selected row; only the picture's own row (the one top-level row holding it) can
    // show it, so while that row is not selected the selection is not walked.
    auto* own = reinterpret_cast<PLItem*>(picture->mTreeRow);
    if (own == nullptr || mTreeList->IsRowSelected(own) == 0)
        return;
    mTreeList->SetupNextSelRow();
    PLItem* shown = mTreeList->NextSelRow();
    if (shown != nullptr && shown->mParent == nullptr && RowPicture(shown) == picture)
        mDlogControl->WritePicInfoBrowser(picture, nullptr);
}

void CQuillmoorDlog::OnEndPictureSwap()
{
    if (mAbort != 0) {
        mDlogControl->SetMode(kQMVIdle);
        return;
    }
    CPrefSettings* settings = GetPrefSet();
    // The window closes itself after a finished relink: with the option off it says so
    // first. Pictures that could not be relinked are always said, in place of that message,
    // so that neither the closing window nor "reloaded" hides them. The settings record
    // keeps its option as it was.
    const long failed = mPicScanners.CntFailedPictureSwap();
    if (failed > 0)
        ZIM_StrMessage(kMessageFlags, kMainTextsList, kMainTextNotRelinked, failed);
    else if (settings != nullptr && settings->mAutoClose == 0)
        ZIM_StrMessage(kMessageFlags, kMainTextsList, kMainTextRelinked);
    mCloseAfterRelink = 1;
    mClosed = 1;
}

// ---------------------------------------------------------------------------------------
// The search button

void CQuillmoorDlog::OnSearchBtn()
{
    const long now = ZIM_Curtime();
    if (mLastSearchPress != 0 && ZIM_DifferenzTime(mLastSearchPress, now) < 1.0) {
        mLastSearchPress = now;
        return;
    }
    mLastSearchPress = now;
    QMVDlogMode mode = mDlogControl->GetMode();
    long rows = mTreeList != nullptr ? mTreeList->CountRows(nullptr, kCountTopLevel) : 0;
    QMVSearchButtonStep step = QMV_SearchButtonStep(mode, mStopState, rows);
    mAbort = step.abort;
    if (step.to == kQMVSearchHDFilesStart) {
        CPrefSettings* settings = GetPrefSet();
        if (settings != nullptr && settings->mShowPicturePreview != 0)
            ShowNoPreview();
        if (mFoundRows != 0)
            DeleteAllSubPic();
        mDlogControl->SetMode(kQMVSearchHDFilesStart);
        return;
    }
    if (step.to == kQMVEndPictureSwap)
        LogInfo(__LINE__, "User Abort PictureSwap");
    else if (step.to == kQMVSearchBoxesEnd)
        LogInfo(__LINE__, "User Abort BoxScan");
    else if (step.to == kQMVVerifySearchFolderEnd)
        LogInfo(__LINE__, "User Abort VerifySearchFolder");
    else
        LogInfo(__LINE__, "User Abort HD Search");
    if (step.boxScanPending != 0)
        mBoxScanPending = 1;
    mDlogControl->SetMode(step.to);
}

// ---------------------------------------------------------------------------------------
// The whole chain without modes

short CQuillmoorDlog::QMVClassTest()
{
    HandSettings();
    ZIMErr err = mPicScanners.SetupNextBox();
    if (err != 0)
        return err;
    while (mPicScanners.NextBox(nullptr) != 0) {
    }
    err = mPicScanners.SetupNextBoxPicPreview();
    if (err != 0)
        return err;
    CPictureArray* picture = nullptr;
    while (mPicScanners.NextBoxPicPreview(&picture) != 0) {
    }
    err = mPicScanners.SetupNextHDFile();
    if (err != 0)
        return err;
    CB_LLArray* record = nullptr;
    while (mPicScanners.NextHDFile(&picture, &record) != 0)
        if (picture != nullptr && record != nullptr)
            mPicScanners.ConfirmAndLoadCandidate(picture, record, nullptr);
    mPicScanners.SetupNextPictureAssignment();
    while (mPicScanners.NextPictureAssignment(&picture) != 0) {
    }
    err = mPicScanners.SetupNextPictureSwap();
    if (err != 0)
        return err;
    short last = 0;
    while (mPicScanners.NextPictureSwap(&picture, &record, 1) != 0)
        if (picture != nullptr && record != nullptr)
            last = mPicScanners.PictureSwap(picture, record);
    return last;
}
