// USearchCfgTab.cpp — CSearchCfgTab: the folder list and the name options of the settings
// window's search page.
#include "tracker/USearchCfgTab.h"

#include <new>
#include <string>
#include <vector>

#include "dialog/UOS_DlogItem_Uni_Btn.h"
#include "dialog/UOS_DlogItem_Uni_Check.h"
#include "dialog/UOS_DlogItem_Uni_Edit.h"
#include "dialog/UOS_DlogItem_Uni_TreeList.h"
#include "foundation/UString.h"
#include "foundation/UWString.h"
#include "foundation/ZIM_FileToolsW.h"
#include "platform/OS_Choosers.h"
#include "platform/ULogging.h"
#include "platform/UOS_ZIMMainLogging.h"
#include "tracker/QM_WapItems.h"
#include "tracker/UPrefSettings.h"
#include "tracker/UPrefWap.h"

namespace {
const char* const kSourceFile = "Quillmoor/USearchCfgTab";

// Limit in milliseconds for the folder test in AddPathArrayW, which runs once for each added or
// dropped row, so a larger value can lengthen a drop of many rows.
constexpr unsigned long kFolderTimeoutMs = 1000;

// One folder row as the moves rebuild it.
struct FolderRow {
    // Text and flags are copied out of the list, since MoveRows deletes the rows they came from
    // before it builds the new ones.
    std::u16string path;
    long valid;
    bool selected;
};

// Cuts one colon at most, so "Disk:Pics:" becomes "Disk:Pics" and an empty path stays empty. Rows
// are stored and compared in this form, which keeps one folder from being listed twice.
void StripTrailingColon(CWString& path)
{
    long len = path.Len();
    if (len > 0 && path.GetChar(len - 1) == ':') {
        CWString cut;
        path.Extract(cut, 0, len - 1);
        path.Set(cut);
    }
}

// Calls fn with each non-empty row of the text (rows end at CR or LF).
template <class Fn>
void ForEachRow(const char* text, Fn fn)
{
    std::string all(text != nullptr ? text : "");
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = all.size();
        // Two row ends in a row give an empty piece, which is skipped. In "a\r\nb" the pieces are
        // "a" (0 to 1), nothing (2 to 2) and "b" (3 to 4), so CR LF counts as a single row end.
        if (end > start)
            fn(all.substr(start, end - start));
        start = end + 1;
    }
}

std::u16string Units(CWString& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.Get()), static_cast<size_t>(text.Len()));
}

}  // namespace

// Fetches the page's items into the members. One flag goes through all the fetches and is tested
// once after them, and the result is kept in mInitResult. CacheDirtyDlog, IsBoxScanDirty and
// IsHDScanDirty do nothing while that is not 0, because they use the item pointers without a test
// of their own.
void CSearchCfgTab::WAPInitOW()
{
    bool missing = false;
    COS_DlogItem_Uni* mustExist = nullptr;
    QM_FetchItem(this, kSearchItem_Folders, mList, missing);
    QM_FetchItem(this, kSearchItem_Up, mUpBtn, missing);
    QM_FetchItem(this, kSearchItem_Down, mDownBtn, missing);
    QM_FetchItem(this, kSearchItem_Remove, mRemoveBtn, missing);
    QM_FetchItem(this, kSearchItem_Add, mAddBtn, missing);
    QM_FetchItem(this, kSearchItem_IgnoreSuffix, mIgnoreSuffixChk, missing);
    QM_FetchItem(this, kSearchItem_FirstDot, mFirstDotChk, missing);
    QM_FetchItem(this, kSearchItem_Case, mCaseChk, missing);
    QM_FetchItem(this, kSearchItem_Wildcard, mWildcardChk, missing);
    QM_FetchItem(this, kSearchItem_MatchCount, mCountEdit, missing);
    QM_FetchItem(this, kSearchItem_Pattern, mPatternEdit, missing);
    // These three items are only checked for presence; no member keeps them.
    for (long n : {12L, 13L, 15L})
        QM_FetchItem(this, n, mustExist, missing);
    mInitResult = QM_ReportMissingItems(missing);
    if (missing)
        return;
    mUpBtn->SetPictureOW(20009);
    mDownBtn->SetPictureOW(20010);
    mRemoveBtn->SetPictureOW(20008);
    mAddBtn->SetPictureOW(20013);
}

// Appends one row: column 0 holds the path, column 1 the picture and, as its value, the valid
// flag. WritePathListToSet reads that value back and TreeListSortItem sorts by it, so picture and
// value must be set from the same flag.
void CSearchCfgTab::AddFolderRow(CWString& path, long valid)
{
    PLItem* row = mList->AddRow(nullptr, kTLPos_Append, 0, nullptr);
    if (row == nullptr)
        return;
    mList->SetColText(path, row, 0, 0);
    mList->SetPicture(row, 1, valid != 0 ? kSearchPict_Found : kSearchPict_Missing, const_cast<char*>(""), -1);
    mList->SetColValue(valid, row, 1);
}

void CSearchCfgTab::UpdateDialog()
{
    CPrefSettings* settings = Settings();
    if (settings == nullptr || mList == nullptr)
        return;
    mIgnoreSuffixChk->SetState(settings->mIgnoreSuffix != 0 ? 1 : 0);
    mFirstDotChk->SetState(settings->mFirstDotIsSuffixBegin != 0 ? 1 : 0);
    mCaseChk->SetState(settings->mCaseSensitive != 0 ? 1 : 0);
    mWildcardChk->SetState(settings->mWildcardSearchChk != 0 ? 1 : 0);
    mPatternEdit->SetTextUTF8(settings->mWildcardEdit.GetUTF8());
    CString count;
    // A count of 0 leaves the text empty instead of showing "0". The match count action stores any
    // entry below 1 as 0, so -3 comes back as an empty field.
    if (settings->mWildcardMatchCnt > 0)
        count.Sprintf(const_cast<char*>("%ld"), settings->mWildcardMatchCnt);
    mCountEdit->SetTextUTF8(count.Get() != nullptr ? count.Get() : const_cast<char*>(""));
    mCountEdit->CacheDirty();
    mPatternEdit->CacheDirty();
    mList->DeleteAllRows();
    settings->SetupNextPath();
    CWString path;
    long valid = 0;
    while (settings->NextPath(path, valid))
        AddFolderRow(path, valid);
    CLogging::WriteValue(kZIMLog_Debug, kZIMLogSource_Default, kSourceFile, __LINE__, "IgnoreSuffix",
                         static_cast<long>(settings->mIgnoreSuffix));
    CLogging::WriteValue(kZIMLog_Debug, kZIMLogSource_Default, kSourceFile, __LINE__, "WildcardSearchChk",
                         settings->mWildcardSearchChk);
    CLogging::WriteValue(kZIMLog_Debug, kZIMLogSource_Default, kSourceFile, __LINE__, "WildcardMatchCnt",
                         settings->mWildcardMatchCnt);
    CLogging::WriteValue(kZIMLog_Debug, kZIMLogSource_Default, kSourceFile, __LINE__, "WildcardEdit",
                         &settings->mWildcardEdit);
}

void CSearchCfgTab::CacheDirtyDlog()
{
    if (mInitResult != 0)
        return;
    // The casts give the list one common element type, without which the braces could not hold
    // both check boxes and edit fields.
    for (COS_DlogItem_Uni* item : {static_cast<COS_DlogItem_Uni*>(mIgnoreSuffixChk), static_cast<COS_DlogItem_Uni*>(mCaseChk),
                                   static_cast<COS_DlogItem_Uni*>(mFirstDotChk), static_cast<COS_DlogItem_Uni*>(mWildcardChk),
                                   static_cast<COS_DlogItem_Uni*>(mCountEdit), static_cast<COS_DlogItem_Uni*>(mPatternEdit)})
        item->CacheDirty();
}

// Answers for the four options that shape the match keys or their comparison:
// MakeValidFileKeyFromNameW reads suffix, first dot and wildcard, KeysCaseSensitive reads case and
// wildcard. An option added to those methods belongs here too.
short CSearchCfgTab::IsBoxScanDirty()
{
    if (mInitResult != 0)
        return 0;
    return mIgnoreSuffixChk->IsDirty() || mCaseChk->IsDirty() || mFirstDotChk->IsDirty() || mWildcardChk->IsDirty()
               ? 1
               : 0;
}

// Pattern and match count matter only while the wildcard box is on; with it off, edits to them
// give 0. Switching the box itself is reported by IsBoxScanDirty.
short CSearchCfgTab::IsHDScanDirty()
{
    if (mInitResult != 0 || !QM_CheckOn(mWildcardChk))
        return 0;
    return mPatternEdit->IsDirty() || mCountEdit->IsDirty() ? 1 : 0;
}

void CSearchCfgTab::WAPItemStateOW()
{
    CPrefSettings* settings = Settings();
    if (settings == nullptr)
        return;
    const bool wildcard = settings->mWildcardSearchChk != 0;
    QM_Enable(mAddBtn, true);
    QM_Enable(mRemoveBtn, !QM_TreeRows(mList, true).empty());
    QM_Enable(mUpBtn, MoveRowUpOK() != 0);
    QM_Enable(mDownBtn, MoveRowDownOK() != 0);
    // The first dot rule has no effect while mIgnoreSuffix or the wildcard is on, since the key
    // then keeps the whole name. For "a.b.tif" the key is "a" with the first dot rule, "a.b"
    // without it, and "a.b.tif" when mIgnoreSuffix is on. Each of the two boxes is therefore
    // locked while the other is set.
    QM_Enable(mFirstDotChk, settings->mIgnoreSuffix == 0 && !wildcard);
    QM_Enable(mIgnoreSuffixChk, !wildcard && settings->mFirstDotIsSuffixBegin == 0);
    // KeysCaseSensitive does not look at mCaseSensitive in wildcard mode, so the box is locked
    // there.
    QM_Enable(mCaseChk, !wildcard);
    QM_Enable(mCountEdit, wildcard);
    QM_Enable(mPatternEdit, wildcard);
}

// Carries each user action into the settings at once. The folder actions change the list first and
// then copy it whole through WritePathListToSet; the options write their own field and mark the
// set as changed.
void CSearchCfgTab::WAPUserActionOW(long item, short)
{
    CPrefSettings* settings = Settings();
    if (settings == nullptr)
        return;
    switch (item) {
    case kSearchItem_Up:
        MoveRowUp();
        WritePathListToSet();
        break;
    case kSearchItem_Down:
        MoveRowDown();
        WritePathListToSet();
        break;
    case kSearchItem_Remove:
        // The selected rows are collected once before the loop starts, so deleting rows does not
        // disturb the walk.
        for (PLItem* row : QM_TreeRows(mList, true))
            mList->DeleteRow(row);
        WritePathListToSet();
        break;
    case kSearchItem_Add: {
        CWString folder;
        if (OS_ResSelectFolderW(folder.GetIOS_WString(), kPrefTextsList, kSearchText_ChooseFolder))
            AddPathArrayW(folder);
        break;
    }
    case kSearchItem_IgnoreSuffix:
        settings->mIgnoreSuffix = QM_CheckOn(mIgnoreSuffixChk);
        settings->mSetDirty = 1;
        break;
    case kSearchItem_FirstDot:
        settings->mFirstDotIsSuffixBegin = QM_CheckOn(mFirstDotChk);
        settings->mSetDirty = 1;
        break;
    case kSearchItem_Case:
        settings->mCaseSensitive = QM_CheckOn(mCaseChk);
        settings->mSetDirty = 1;
        break;
    case kSearchItem_Wildcard:
        settings->mWildcardSearchChk = QM_CheckOn(mWildcardChk);
        settings->mSetDirty = 1;
        break;
    case kSearchItem_MatchCount: {
        long count = mCountEdit->GetAsInteger();
        settings->mWildcardMatchCnt = count < 1 ? 0 : count;
        // The value is stored in any case, but the set counts as changed only when the field
        // reports an edit. The pattern below follows the same rule.
        if (mCountEdit->IsDirty())
            settings->mSetDirty = 1;
        break;
    }
    case kSearchItem_Pattern: {
        CString utf8;
        mPatternEdit->GetTextUtf8OW(utf8);
        settings->mWildcardEdit.SetUTF8(utf8.Get() != nullptr ? utf8.Get() : const_cast<char*>(""));
        if (mPatternEdit->IsDirty())
            settings->mSetDirty = 1;
        break;
    }
    default:
        break;
    }
}

// Replaces the stored folders with the rows of the list, in list order, so a moved row also
// changes its place in the settings. The valid flags are taken from column 1 and no folder is
// tested again. Both guards must stay ahead of RemoveAllPathNames, or a page without its list
// would empty the stored folders.
void CSearchCfgTab::WritePathListToSet()
{
    CPrefSettings* settings = QM_ProductSettings();
    if (settings == nullptr || mList == nullptr)
        return;
    settings->RemoveAllPathNames();
    settings->mSetDirty = 1;
    for (PLItem* row : QM_TreeRows(mList, false)) {
        CWString path;
        mList->GetColText(path, row, 0);
        settings->AddPathName(path, mList->GetColValue(row, 1));
    }
}

// Both sides lose a trailing colon before the comparison, so "Disk:Pics:" is found when
// "Disk:Pics" is listed. A null path or a page without its list gives 0.
short CSearchCfgTab::ExistPathInTreeList(unsigned short* path)
{
    if (mList == nullptr || path == nullptr)
        return 0;
    CWString wanted(path);
    StripTrailingColon(wanted);
    for (PLItem* row : QM_TreeRows(mList, false)) {
        CWString listed;
        mList->GetColText(listed, row, 0);
        StripTrailingColon(listed);
        if (listed.StrCmp(wanted) == 0)
            return 1;
    }
    return 0;
}

// The common way in for chosen and dropped paths. It works on a copy, so the caller's string stays
// as it was, and it ignores empty paths and folders already listed.
void CSearchCfgTab::AddPathArrayW(CWString& path)
{
    if (path.Len() == 0 || mList == nullptr)
        return;
    CWString folder(path);
    // A path not confirmed as a folder within the time limit is reduced to the folder that
    // contains it, so dropping "Disk:Pics:a.tif" adds "Disk:Pics".
    if (!ZIM_IsFolderTimeoutW(folder, kFolderTimeoutMs, nullptr))
        ZIM_ExtractPathW(folder, nullptr);
    StripTrailingColon(folder);
    // Tested again because the steps above can leave nothing: ":" alone becomes empty.
    if (folder.Len() == 0 || ExistPathInTreeList(folder.Get()))
        return;
    AddFolderRow(folder, 1);
    WritePathListToSet();
}

void CSearchCfgTab::AddPathArray(CString& rows)
{
    // Each row is in the list before the next one is checked, so a folder named twice in the same
    // text is added once.
    ForEachRow(rows.Get(), [this](const std::string& row) {
        CString bytes(const_cast<char*>(row.c_str()));
        CWString wide(bytes);  // the 8-bit rows are Mac Roman
        AddPathArrayW(wide);
    });
}

void CSearchCfgTab::WAPDragFileOW(long item, CWString& files)
{
    if (item != kSearchItem_Folders)
        return;
    // Splitting the UTF-8 bytes at CR and LF is sound because neither byte occurs inside a
    // multibyte character.
    ForEachRow(files.GetUTF8(), [this](const std::string& row) {
        CWString wide;
        wide.SetUTF8(const_cast<char*>(row.c_str()));
        AddPathArrayW(wide);
    });
}

short CSearchCfgTab::TreeListSortItem(long item, PLItem* row1, PLItem* row2, long column)
{
    if (item != kSearchItem_Folders || mList == nullptr || row1 == nullptr || row2 == nullptr)
        return 0;
    if (column == 0)
        return QM_TreeRowTextAfter(mList, 0, row1, row2);
    if (column != 1)
        return 0;
    // Gives 1 only when row2 has the greater flag: 0 against 1 gives 1, while 1 against 0 and
    // equal flags give 0.
    return mList->GetColValue(row2, 1) > mList->GetColValue(row1, 1) ? 1 : 0;
}

// Up is possible when a row is selected and the first row is not; down likewise for the last.
short CSearchCfgTab::MoveRowUpOK()
{
    std::vector<PLItem*> rows = QM_TreeRows(mList, false);
    // The test for an empty list must come first, since front() on an empty vector is undefined.
    // The same holds for back() in MoveRowDownOK.
    return !rows.empty() && !QM_TreeRows(mList, true).empty() && mList->IsRowSelected(rows.front()) == 0 ? 1 : 0;
}

short CSearchCfgTab::MoveRowDownOK()
{
    std::vector<PLItem*> rows = QM_TreeRows(mList, false);
    return !rows.empty() && !QM_TreeRows(mList, true).empty() && mList->IsRowSelected(rows.back()) == 0 ? 1 : 0;
}

namespace {

// The rows of the list in display order.
std::vector<FolderRow> ReadRows(COS_DlogItem_Uni_TreeList* list)
{
    std::vector<FolderRow> rows;
    for (PLItem* row : QM_TreeRows(list, false)) {
        CWString path;
        list->GetColText(path, row, 0);
        rows.push_back({Units(path), list->GetColValue(row, 1), list->IsRowSelected(row) != 0});
    }
    return rows;
}

}  // namespace

void CSearchCfgTab::MoveRowUp()
{
    MoveRows(true);
}

void CSearchCfgTab::MoveRowDown()
{
    MoveRows(false);
}

// Rebuilds the list with the selected row exchanged with its neighbour. It changes the display
// only; WAPUserActionOW stores the new order afterwards.
void CSearchCfgTab::MoveRows(bool up)
{
    if (mList == nullptr)
        return;
    std::vector<FolderRow> rows = ReadRows(mList);
    std::vector<FolderRow> out;
    const FolderRow* moved = nullptr;
    for (size_t i = 0; i < rows.size();) {
        // Looks at rows i and i+1 together. Moving up with C selected in A, B, C: at i = 0 B is
        // not selected, so A is copied; at i = 1 C is, so C and B are written and the result is A,
        // C, B. The last row has no partner and is copied as it is.
        bool pair = i + 1 < rows.size() && (up ? rows[i + 1].selected : rows[i].selected);
        if (!pair) {
            out.push_back(rows[i]);
            ++i;
            continue;
        }
        // The selected row goes first when moving up, second when moving down.
        out.push_back(rows[i + 1]);
        out.push_back(rows[i]);
        // Points into rows, not out, because out may reallocate while it grows; rows must stay
        // unchanged until the selection is restored below.
        moved = up ? &rows[i + 1] : &rows[i];
        i += 2;
    }
    // From here the old PLItem pointers are no longer usable, so ReadRows has to run before this.
    mList->DeleteAllRows();
    for (FolderRow& row : out) {
        CWString path(reinterpret_cast<unsigned short*>(const_cast<char16_t*>(row.path.c_str())));
        AddFolderRow(path, row.valid);
    }
    if (moved == nullptr)
        return;
    for (PLItem* row : QM_TreeRows(mList, false)) {
        CWString path;
        mList->GetColText(path, row, 0);
        // The rebuilt rows are new items, so the moved one is found again by its path text. The
        // first match is selected and scrolled into view, which lets the user press the button
        // repeatedly.
        if (Units(path) == moved->path) {
            mList->SelOnlyThisRow(row);
            mList->EnsureVisible(row);
            break;
        }
    }
}
