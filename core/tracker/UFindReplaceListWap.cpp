// UFindReplaceListWap.cpp — CFindReplaceListWap: building the list of picture paths, plain and
// wildcard replacement, the in-place edit, the reload one box per tick, going to a box.
#include "tracker/UFindReplaceListWap.h"

#include <cstdint>
#include <new>
#include <vector>

#include "IOS_Document.h"
#include "IOS_LayoutHelpers.h"
#include "ZIM_ObjectIds.h"
#include "dialog/UOS_DlogItem_Uni_Btn.h"
#include "dialog/UOS_DlogItem_Uni_Check.h"
#include "dialog/UOS_DlogItem_Uni_Edit.h"
#include "dialog/UOS_DlogItem_Uni_TreeList.h"
#include "dialog/UOS_DlogItem_Uni_ProgressBar.h"
#include "foundation/UZIMUniNamedArray.h"
#include "foundation/ZIM_FileToolsW.h"
#include "foundation/ZIM_StringLists.h"
#include "foundation/ZIM_globale.h"
#include "platform/ULogging.h"
#include "platform/UOS_ZIMMainLogging.h"
#include "tracker/InXP_Functions.h"
#include "tracker/InXP_Owned.h"
#include "tracker/QM_WapItems.h"
#include "tracker/UInXPBoxScanner.h"
#include "tracker/UPicScanners.h"
#include "tracker/UPictureArray.h"
#include "tracker/UQuillmoorMain.h"

namespace {
const char* const kSourceFile = "Quillmoor/UFindReplaceListWap";

// Time limit handed to each file check. The checks run one after another while the list is built,
// so 20 paths that each used up the limit would hold the window for about 20 seconds.
constexpr unsigned long kFileTimeoutMs = 1000;
constexpr long kBoxKindPicture = 2;

void Log(const char* text)
{
    CLogging::WriteTagInfo(kZIMLog_Debug, kZIMLogSource_Default, kSourceFile, 0, "", text);
}

void LogValue(const char* name, long value)
{
    CLogging::WriteValue(kZIMLog_Debug, kZIMLogSource_Default, kSourceFile, 0, name, value);
}

void LogText(const char* name, CWString& text)
{
    CLogging::WriteValue(kZIMLog_Debug, kZIMLogSource_Default, kSourceFile, 0, name, &text);
}

}  // namespace

CFindReplaceListWap::CFindReplaceListWap(long resID, long flags, CB_Array<long>* params, COS_Dlog* parent)
    : COS_Dlog(resID, flags, params, parent)
{
    // The two presence words are read once and then copied by FileExists into column 1 of the
    // rows, so they have to be in place before the first InitList.
    GetXSTRItem(mFoundText, kPrefTextsList, kFRText_Found);
    GetXSTRItem(mMissingText, kPrefTextsList, kFRText_Missing);
    // Two scanners, because the two scans advance differently: InitList runs its scan to the end
    // in one call, while a reload moves its own forward by one box per timer tick.
    mListScanner.reset(new (std::nothrow) CInXPBoxScanner());
    mLoadScanner.reset(new (std::nothrow) CInXPBoxScanner());
    mPicList.reset(new (std::nothrow) CZIMUniNamedArray(1));
    if (mListScanner == nullptr || mLoadScanner == nullptr || mPicList == nullptr)
        ZIM_CONSTRUCT_FAILED(this);
}

CFindReplaceListWap::~CFindReplaceListWap()
{
    // The rows point at the records: empty the list before the records go.
    if (mList != nullptr)
        mList->DeleteAllRows();
    mList = nullptr;
}

void CFindReplaceListWap::WAPInitOW()
{
    // One flag is shared by all the fetches, so missing items lead to a single report after the
    // last of them.
    bool missing = false;
    QM_FetchItem(this, kFRItem_Find, mFindEdit, missing);
    QM_FetchItem(this, kFRItem_ReplaceWith, mReplaceEdit, missing);
    QM_FetchItem(this, kFRItem_Embedded, mEmbeddedCheck, missing);
    QM_FetchItem(this, kFRItem_MasterPages, mMasterCheck, missing);
    QM_FetchItem(this, kFRItem_AllDocs, mAllDocsCheck, missing);
    QM_FetchItem(this, kFRItem_Wildcard, mWildcardCheck, missing);
    QM_FetchItem(this, kFRItem_CaseSensitive, mCaseCheck, missing);
    QM_FetchItem(this, kFRItem_ReadAgain, mReadAgainBtn, missing);
    QM_FetchItem(this, kFRItem_ReplaceSelected, mReplaceSelBtn, missing);
    QM_FetchItem(this, kFRItem_ReplaceAll, mReplaceAllBtn, missing);
    QM_FetchItem(this, kFRItem_List, mList, missing);
    QM_FetchItem(this, kFRItem_Progress, mProgress, missing);
    QM_FetchItem(this, kFRItem_ReloadSelected, mReloadSelBtn, missing);
    QM_FetchItem(this, kFRItem_ReloadAll, mReloadAllBtn, missing);
    QM_FetchItem(this, kFRItem_Close, mCloseBtn, missing);
    mInitResult = QM_ReportMissingItems(missing);
}

void CFindReplaceListWap::WAPLoadItemDataOW()
{
    CQuillmoorMain* product = QM_Product();
    QM_Show(mEmbeddedCheck, product != nullptr && product->IsInDesign() != 0);
    // The first list covers the current document only, whatever the check boxes show.
    InitList(0, 0, 0);
}

// ---------------------------------------------------------------------------------------
// The list

CPictureArray* CFindReplaceListWap::GetRowRecord(PLItem* row)
{
    if (mList == nullptr || row == nullptr)
        return nullptr;
    // The row data is the record's address as InitList stored it. The record belongs to mPicList,
    // so the pointer must not be kept beyond the next InitList, which disposes of the records.
    long data = mList->GetRowData(row);
    return data != -1 ? reinterpret_cast<CPictureArray*>(data) : nullptr;  // -1: the platform has none
}

// Finds the record in two steps: by the name derived from the path, then by comparing the whole
// path, because two long paths can share one name. The comparison uses mPicPath, the path the box
// had when the list was built, so a record is still found after its new path was edited.
CPictureArray* CFindReplaceListWap::FindRecord(CWString& path)
{
    if (mPicList == nullptr)
        return nullptr;
    CString name;
    QM_RecordName(path, mPicList->IsCaseSensitive(), name);
    auto* record = dynamic_cast<CPictureArray*>(mPicList->GetAsZIMUniNamedArrayItem(name.Get()));
    if (record == nullptr || record->mPicPath.StrCmp(path) != 0)
        return nullptr;
    return record;
}

// Gives the flag and the matching word from one and the same check, so that a record's mFileExist
// and its row's column 1 agree.
short CFindReplaceListWap::FileExists(CWString& path, CString& text)
{
    short exists = ZIM_FileExistTimeoutW(path, kFileTimeoutMs, nullptr) != 0 ? 1 : 0;
    text.Set(exists ? mFoundText.Get() : mMissingText.Get());
    return exists;
}

void CFindReplaceListWap::InitList(short allDocs, short masterPages, short embedded)
{
    // The rows hold raw pointers to the records, so they are removed before DisposeData frees what
    // they point at.
    if (mList != nullptr)
        mList->DeleteAllRows();
    if (mPicList != nullptr)
        mPicList->DisposeData();
    LogValue("AllDocs", allDocs);
    LogValue("MasterPages", masterPages);
    LogValue("Embedded", embedded);
    // Counts every box the scan yields, including those skipped below, because a reload spends one
    // tick on each box and uses this number as its progress range. Ten boxes sharing four valid
    // paths give four rows and a range of 10.
    mBoxCount = 0;
    CQuillmoorMain* product = QM_Product();
    if (mListScanner == nullptr || mPicList == nullptr || product == nullptr)
        return;
    mListScanner->SetupNextBox(allDocs, masterPages, kBoxKindPicture, -1, 0, 1);
    while (mListScanner->NextBox()) {
        ++mBoxCount;
        long box = mListScanner->GetCurrentBox();
        CWString path;
        if (product->GetValidFilePathFromBoxW(box, path, embedded) != 0) {
            LogText("Not Valid FileName", path);
            continue;
        }
        CString name;
        QM_RecordName(path, mPicList->IsCaseSensitive(), name);
        if (mPicList->Exist(name.Get())) {
            // The same path again, or a long path whose name another long path took first:
            // neither gets a record of its own, and no box is ever loaded from another
            // path's record.
            LogText("Pic Allready in List", path);
            continue;
        }
        auto* record = new (std::nothrow) CPictureArray(box, mListScanner->GetCurrentDoc(),
                                                        mListScanner->GetMasterFlag(), nullptr, nullptr);
        if (record == nullptr)
            continue;
        CString presence;
        record->mFileExist = FileExists(path, presence);
        // Both paths start out equal. Edits and replacements change only mNewPath; mPicPath stays
        // as the key by which a reload recognises the box.
        record->mNewPath.Set(path);
        record->mPicPath.Set(path);
        // Until the array has accepted the record it is still owned here and must be released on
        // failure. Afterwards the array owns it, so a row that cannot be added below leaves the
        // record in the array without a row.
        if (!mPicList->AddZIMUniNamedArrayItem(name.Get(), record)) {
            record->Release();
            continue;
        }
        PLItem* row = mList != nullptr ? mList->AddRow(nullptr, kTLPos_Append, 0, nullptr) : nullptr;
        if (row == nullptr) {
            Log("Could not Add Row");
            continue;
        }
        mList->SetColText(path, row, 0, 0);
        mList->SetColText(presence.Get(), row, 1, 0);
        mList->SetRowData(row, reinterpret_cast<long>(record));
    }
}

// Rebuilds the list from the current state of the check boxes. New paths that were edited but not
// yet loaded are lost, since each record is made afresh from the path in its box.
void CFindReplaceListWap::InitWapList()
{
    InitList(QM_CheckOn(mAllDocsCheck), QM_CheckOn(mMasterCheck), QM_CheckOn(mEmbeddedCheck));
}

short CFindReplaceListWap::TreeListSortItem(long item, PLItem* row1, PLItem* row2, long column)
{
    // Another item, another column or a missing row is answered with 1 without comparing;
    // otherwise the shown text of the column decides.
    if (item != kFRItem_List || (column != 0 && column != 1) || row1 == nullptr || row2 == nullptr)
        return 1;
    return QM_TreeRowTextAfter(mList, column, row1, row2);
}

long CFindReplaceListWap::WAPTreeListEventOW(long event, COS_DlogItem_Uni_TreeList* source, COS_DlogItem_Uni_TreeList*,
                                             PLItem*, PLItem*, CString*, long*, void* data)
{
    if (source == nullptr || source != mList)
        return 1;
    if (event != kQM_TreeEventDragStart)
        return 0;
    if (data != nullptr)
        *static_cast<int32_t*>(data) = 0;  // nothing is dragged
    return 1;
}

// ---------------------------------------------------------------------------------------
// Replacing and editing

void CFindReplaceListWap::ReadEdit(COS_DlogItem_Uni_Edit* edit, CWString& text)
{
    // Cleared first, so a missing edit item yields an empty text and not whatever the caller had
    // in it.
    text.SetNil();
    if (edit == nullptr)
        return;
    CString utf8;
    edit->GetTextUtf8OW(utf8);
    text.SetUTF8(utf8.Get() != nullptr ? utf8.Get() : const_cast<char*>(""));
}

bool CFindReplaceListWap::EditHasText(COS_DlogItem_Uni_Edit* edit)
{
    CWString text;
    ReadEdit(edit, text);
    return text.Len() > 0;
}

// Checks the path and stores the outcome in the record, in column 1 and as the new path. Column 0
// is left to the caller. The row, the record and mList must not be null.
void CFindReplaceListWap::ShowPresence(PLItem* row, CPictureArray* record, CWString& path)
{
    CString presence;
    record->mFileExist = FileExists(path, presence);
    mList->SetColText(presence.Get(), row, 1, 0);
    record->mNewPath.Set(path);
}

void CFindReplaceListWap::Replace(PLItem* row)
{
    CPictureArray* record = GetRowRecord(row);
    if (record == nullptr)
        return;
    CWString find;
    CWString with;
    ReadEdit(mFindEdit, find);
    ReadEdit(mReplaceEdit, with);
    LogText("Replacing", find);
    LogText("With", with);
    // Works on a copy of the new path, not of the original one, so replacements build up:
    // "old/a.tif" with "old" to "new" and then "a" to "b" ends as "new/b.tif".
    CWString path(record->mNewPath);
    // Stays at -1 when the find text is empty; the path and its column then remain as they are.
    long replaced = -1;
    if (find.Len() > 0) {
        // Wildcard replacement takes no notice of the case check, which is why WAPItemStateOW
        // disables that check while wildcards are on. In plain mode the last argument is 0 with
        // the check on and 1 with it off.
        if (QM_CheckOn(mWildcardCheck))
            replaced = path.ReplaceWild(0, find.Get(), with.Get(), -1, nullptr);
        else
            replaced = path.Replace(0, find.Get(), with.Get(), QM_CheckOn(mCaseCheck) ? 0 : 1);
    }
    if (replaced >= 0)
        mList->SetColText(path, row, 0, 0);
    LogText("On Picture", path);
    // Runs even when nothing was replaced, so a file that has appeared or vanished since the last
    // check is shown correctly.
    ShowPresence(row, record, path);
}

void CFindReplaceListWap::ReplaceSelList()
{
    // Refused during a reload, because LoadPict reads the new paths tick by tick and boxes sharing
    // a path could otherwise be given different files.
    if (mList == nullptr || mLoading)
        return;
    for (PLItem* row : QM_TreeRows(mList, true))
        Replace(row);
}

void CFindReplaceListWap::ReplaceAllList()
{
    if (mList == nullptr || mLoading)
        return;
    // One of the two texts is enough to go on. With only the replacement filled in, no path
    // changes, but the presence of each row's file is checked again.
    if (!EditHasText(mFindEdit) && !EditHasText(mReplaceEdit))
        return;
    for (PLItem* row : QM_TreeRows(mList, false))
        Replace(row);
}

short CFindReplaceListWap::ValidateInplaceEdit(long item, long, PLItem* row, long column, CWString& text)
{
    // While a reload runs, a changed path would reach some of the boxes that share it and not
    // others, and unchecked: the edit is refused until the reload ends.
    if (item != kFRItem_List || column != 0 || mLoading)
        return 0;
    CPictureArray* record = GetRowRecord(row);
    if (record == nullptr)
        return 0;
    // A path without a file is accepted too: the row then shows it as missing, and CheckRows stops
    // a reload that includes it.
    ShowPresence(row, record, text);
    return 1;
}

// ---------------------------------------------------------------------------------------
// Reloading

short CFindReplaceListWap::IsAllValid(PLItem* row)
{
    // Relies on the flag from the last presence check; the disk is not asked again here.
    CPictureArray* record = GetRowRecord(row);
    return record != nullptr && record->mFileExist != 0 ? 1 : 0;
}

namespace {
// Checks rows in order: 1 when all pass; at the first row without an existing file the
// message (none for a row without a record) and 0.
short CheckRows(CFindReplaceListWap* window, const std::vector<PLItem*>& rows)
{
    // Stops at the first failing row, so at most one message appears however many files are
    // missing. An empty set of rows passes with 1.
    for (PLItem* r : rows) {
        if (window->GetRowRecord(r) == nullptr)
            return 0;
        if (!window->IsAllValid(r)) {
            ZIM_StrMessage(0x102, kPrefTextsList, kFRText_NoValidPath);
            Log("NoValidPathSelected");
            return 0;
        }
    }
    return 1;
}
}  // namespace

short CFindReplaceListWap::CheckSelectionList()
{
    if (mList == nullptr)
        return 0;
    return CheckRows(this, QM_TreeRows(mList, true));
}

short CFindReplaceListWap::CheckAllList()
{
    if (mList == nullptr)
        return 0;
    return CheckRows(this, QM_TreeRows(mList, false));
}

void CFindReplaceListWap::ResetReloadFlags()
{
    if (mPicList == nullptr)
        return;
    // The index runs until GetData answers null. Entries of another type are skipped before the
    // cast, since only item entries are treated as CZIMUniNamedArrayItem.
    for (long i = 0;; ++i) {
        ZIM_UNIVERSAL_NAMED_DATA_REC* rec = mPicList->GetData(i);
        if (rec == nullptr)
            break;
        if (rec->type != kZIMNamedData_Item)
            continue;
        auto* record = dynamic_cast<CPictureArray*>(static_cast<CZIMUniNamedArrayItem*>(rec->data));
        if (record != nullptr)
            record->mReloadMark = 0;
    }
}

void CFindReplaceListWap::CreateSelectedArray()
{
    // Earlier marks are cleared first, so that just the rows selected now are reloaded. The marks
    // fix the choice at the start: changing the selection during the reload has no effect on it.
    ResetReloadFlags();
    for (PLItem* row : QM_TreeRows(mList, true))
        if (CPictureArray* record = GetRowRecord(row))
            record->mReloadMark = 1;
}

void CFindReplaceListWap::CreateAllArray()
{
    // Goes through the rows and not the records, so a record whose row could not be added stays
    // unmarked and its boxes are left alone.
    ResetReloadFlags();
    for (PLItem* row : QM_TreeRows(mList, false))
        if (CPictureArray* record = GetRowRecord(row))
            record->mReloadMark = 1;
}

void CFindReplaceListWap::SetLoadMode(short loading)
{
    // Only the items listed here are switched. The edits, the list and the wildcard and case
    // checks stay usable during a reload, so the methods that change paths test mLoading
    // themselves.
    bool enable = loading == 0;
    // The casts give the braced list one common element type; the pointers are of different item
    // classes.
    for (COS_DlogItem_Uni* item :
         {static_cast<COS_DlogItem_Uni*>(mMasterCheck), static_cast<COS_DlogItem_Uni*>(mEmbeddedCheck),
          static_cast<COS_DlogItem_Uni*>(mAllDocsCheck), static_cast<COS_DlogItem_Uni*>(mReloadSelBtn),
          static_cast<COS_DlogItem_Uni*>(mReloadAllBtn), static_cast<COS_DlogItem_Uni*>(mCloseBtn),
          static_cast<COS_DlogItem_Uni*>(mReadAgainBtn), static_cast<COS_DlogItem_Uni*>(mReplaceSelBtn),
          static_cast<COS_DlogItem_Uni*>(mReplaceAllBtn)})
        QM_Enable(item, enable);
}

void CFindReplaceListWap::StartLoad()
{
    if (mLoadScanner == nullptr)
        return;
    if (mProgress != nullptr)
        mProgress->SetUpProgress(mBoxCount, 0);
    // Scans the boxes again instead of walking the rows, because a row stands for a path that
    // several boxes may share and its record keeps only the first box.
    mLoadScanner->SetupNextBox(QM_CheckOn(mAllDocsCheck), QM_CheckOn(mMasterCheck), kBoxKindPicture, -1, 0, 1);
    // Set before the timer starts, because a tick that finds it 0 stops the timer.
    mLoading = 1;
    mLoadFailures = 0;
    SetLoadMode(1);
    Log("CFindReplaceListWap: Starting FindReplace");
    mLoadTimer = OS_StartTimer(1, 0);
}

// Handles one box of the reload: reads the path it has now, finds the record of that path and
// loads the record's new path into the box. Errors before the mark is tested are returned for the
// log but not counted, as it is not known that the box belongs to this reload.
long CFindReplaceListWap::LoadPict(long box)
{
    CQuillmoorMain* product = QM_Product();
    if (product == nullptr)
        return kZIMErr_NotFound;
    CWString path;
    long err = product->GetValidFilePathFromBoxW(box, path, mLoadEmbedded);
    if (err != 0)
        return err;
    CPictureArray* record = FindRecord(path);
    if (record == nullptr)
        return kZIMErr_NotFound;
    // The box's path was not chosen for this reload, which counts as success.
    if (record->mReloadMark == 0)
        return 0;
    // An empty new path is counted as a failure and never reaches the loader.
    if (record->mNewPath.Len() == 0) {
        ++mLoadFailures;
        return kZIMErr_NotFound;
    }
    CLogging::WriteTagInfof(kZIMLog_Debug, kZIMLogSource_Default, kSourceFile, __LINE__, "",
                            "FR:LoadPicture Start: %s", record->mNewPath.GetUTF8());
    err = InXP_LoadPictureW(box, record->mNewPath.Get(), record->mMasterFlag);
    CLogging::WriteTagInfof(kZIMLog_Debug, kZIMLogSource_Default, kSourceFile, __LINE__, "",
                            "FR:LoadPicture End: Err: %ld", err);
    if (err != 0)
        ++mLoadFailures;  // a box of this reload that did not take its new path
    return err;
}

void CFindReplaceListWap::WAPTimerOW(long id)
{
    if (id != 0)
        return;
    // Reached on the tick after the last box: the reload has already ended, and only the timer
    // remains to be stopped.
    if (!mLoading) {
        OS_StopTimer(mLoadTimer);
        mLoadTimer = nullptr;
        return;
    }
    // One box per tick, so the window can handle other events between two pictures.
    if (mLoadScanner != nullptr && mLoadScanner->NextBox()) {
        long err = LoadPict(mLoadScanner->GetCurrentBox());
        if (err != 0)
            LogValue("LoadPict", err);
        // Advances for failed and unmarked boxes as well, matching mBoxCount, which counts them
        // all.
        if (mProgress != nullptr)
            mProgress->SetUpProgress(mProgress->GetMax(), mProgress->GetValue() + 1);
        return;
    }
    // Cleared before EndOfLoad shows its message: a tick arriving meanwhile then stops the timer
    // and does not run the end a second time.
    mLoading = 0;
    EndOfLoad();
}

void CFindReplaceListWap::EndOfLoad()
{
    if (mLoadFailures == 0)
        ZIM_StrMessage(0x102, kPrefTextsList, kFRText_LoadDone);
    else
        ZIM_StrMessage(0x102, kPrefTextsList, kFRText_LoadFailed, mLoadFailures);
    SetLoadMode(0);
    // The boxes now have new paths, so the old records no longer match them. The rebuilt list
    // shows what each box really holds, including the old path where loading failed.
    InitWapList();
    if (mProgress != nullptr)
        mProgress->SetUpProgress(mProgress->GetMax(), 0);
    Log("CFindReplaceListWap::Load Finished");
}

// ---------------------------------------------------------------------------------------
// Actions

void CFindReplaceListWap::ShowPict()
{
    // With several rows selected, only the first one is shown.
    std::vector<PLItem*> selected = QM_TreeRows(mList, true);
    CPictureArray* record = selected.empty() ? nullptr : GetRowRecord(selected.front());
    if (record == nullptr)
        return;
    // The record's document has to be current before GotoBox looks for the box. If it cannot be
    // made current, the method gives up and does not look for the box id in another document. An
    // id of -1 means no switch is made.
    if (record->mDocuId != -1) {
        InXP_Owned<IOS_Document> documents = InXP_Make<IOS_Document>(kZIMObjDocument);
        if (documents == nullptr || documents->SetCurrentDoc(record->mDocuId) != 0)
            return;
    }
    InXP_Owned<IOS_LayoutHelpers> layout = InXP_Make<IOS_LayoutHelpers>(kZIMObjLayoutHelpers);
    if (layout != nullptr)
        layout->GotoBox(record->mBoxId);
}

void CFindReplaceListWap::WAPUserActionOW(long item, short action)
{
    switch (item) {
    case kFRItem_Embedded:
    case kFRItem_MasterPages:
    case kFRItem_AllDocs:
    case kFRItem_ReadAgain:
        // Kept along with the rebuilt list, so that LoadPict asks for box paths with the same
        // embedded setting as the rows. A different setting could yield paths that have no record.
        mLoadEmbedded = QM_CheckOn(mEmbeddedCheck);
        InitWapList();
        break;
    case kFRItem_ReplaceSelected:
        ReplaceSelList();
        break;
    case kFRItem_ReplaceAll:
        ReplaceAllList();
        break;
    case kFRItem_ReloadSelected:
        // mLoading is tested first, so no message about missing files appears during a running
        // reload. The rows must then be marked before StartLoad, as LoadPict skips unmarked
        // records.
        if (mLoading || !CheckSelectionList())
            break;
        CreateSelectedArray();
        StartLoad();
        break;
    case kFRItem_ReloadAll:
        if (mLoading || !CheckAllList())
            break;
        CreateAllArray();
        StartLoad();
        break;
    case kFRItem_Close:
        OS_CloseCancel();
        break;
    case kFRItem_List:
        if (action != 0)
            ShowPict();
        break;
    default:
        break;
    }
}

void CFindReplaceListWap::WAPItemStateOW()
{
    bool selected = !QM_TreeRows(mList, true).empty();
    // Either text is enough: an empty replacement with a find text is a valid way to delete part
    // of a path.
    bool text = EditHasText(mFindEdit) || EditHasText(mReplaceEdit);
    QM_Enable(mReloadSelBtn, selected && !mLoading);
    QM_Enable(mReplaceSelBtn, selected && text && !mLoading);
    QM_Enable(mReplaceAllBtn, !mLoading);
    QM_Enable(mCaseCheck, !QM_CheckOn(mWildcardCheck));
}

void CFindReplaceListWap::WAPDragFileOW(long item, CWString& files)
{
    COS_DlogItem_Uni_Edit* edit = item == kFRItem_Find          ? mFindEdit
                                  : item == kFRItem_ReplaceWith ? mReplaceEdit
                                                                : nullptr;
    if (edit == nullptr)
        return;
    // The first row of the dropped text, one path a row.
    std::string utf8(files.GetUTF8() != nullptr ? files.GetUTF8() : "");
    // Cuts at the first line end of either kind: "a.tif\rb.tif" becomes "a.tif". Text without a
    // line end is taken whole.
    size_t end = utf8.find_first_of("\r\n");
    if (end != std::string::npos)
        utf8.resize(end);
    edit->SetTextUTF8(const_cast<char*>(utf8.c_str()));
}
