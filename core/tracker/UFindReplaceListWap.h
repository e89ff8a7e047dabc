// UFindReplaceListWap.h — CFindReplaceListWap, the find-and-replace window (dialog 20001): it
// lists every distinct picture path of the boxes of the open documents, changes parts of those
// paths by plain or wildcard find and replace or by editing a row, and reloads the changed
// paths into every box that shows them, one box per timer tick.
//
// The rows live in a tree list (item 13), one top-level row per path: column 0 the path
// (editable in place), column 1 the presence text, the row's data the picture record.
#pragma once
#include <memory>

#include "dialog/UOS_Dlog.h"
#include "foundation/UString.h"
#include "foundation/UWString.h"

class CInXPBoxScanner;
class CPictureArray;
class CZIMUniNamedArray;
class COS_DlogItem_Uni_Btn;
class COS_DlogItem_Uni_Check;
class COS_DlogItem_Uni_Edit;
class COS_DlogItem_Uni_TreeList;
class PLItem;
class COS_DlogItem_Uni_ProgressBar;
struct __EventLoopTimer;

// Items of dialog 20001.
enum : long {
    kFRItem_Find = 1,
    kFRItem_ReplaceWith = 2,
    kFRItem_Embedded = 3,
    kFRItem_MasterPages = 4,
    kFRItem_AllDocs = 5,
    kFRItem_Wildcard = 8,
    kFRItem_CaseSensitive = 9,
    kFRItem_ReadAgain = 10,
    kFRItem_ReplaceSelected = 11,
    kFRItem_ReplaceAll = 12,
    kFRItem_List = 13,
    kFRItem_Progress = 14,
    kFRItem_ReloadSelected = 15,
    kFRItem_ReloadAll = 16,
    kFRItem_Close = 17,
};

// Texts of string list 20001 the window shows.
enum : long {
    kFRText_LoadDone = 17,
    kFRText_NoValidPath = 18,
    kFRText_LoadFailed = 19,
    kFRText_Found = 23,
    kFRText_Missing = 24,
};

class CFindReplaceListWap : public COS_Dlog {
public:
    CFindReplaceListWap(long resID, long flags, CB_Array<long>* params, COS_Dlog* parent);
    ~CFindReplaceListWap() override;

    // --- Hooks.
    void WAPInitOW() override;
    void WAPLoadItemDataOW() override;
    void WAPUserActionOW(long item, short action) override;
    void WAPItemStateOW() override;
    void WAPTimerOW(long id) override;
    void WAPDragFileOW(long item, CWString& files) override;
    short WAPQueryCloseOW() override { return 0; }

    // The in-place edit of a row's cell: for the list and column 0 the row's record takes the
    // text as its new path with its presence, and the edit is taken (1). Every other item or
    // column answers 0, and so does every edit while a reload runs.
    short ValidateInplaceEdit(long item, long, PLItem* row, long column, CWString& text) override;
    // Rows of the list cannot be dragged: before a drag (event 3) the answer is 1 and the value
    // data points to (32 bits) is 0. Other events of the list answer 0, any other list 1.
    long WAPTreeListEventOW(long event, COS_DlogItem_Uni_TreeList* source, COS_DlogItem_Uni_TreeList* target,
                            PLItem* row, PLItem* other, CString* text, long* value, void* data) override;
    // The sort order of the list: for columns 0 and 1 of the list and both rows given, 1 when
    // row1 sorts after row2 by the column's text, else 0 (equal rows answer 0 both ways, so
    // the order is strict); 1 for another item, another column or a missing row.
    short TreeListSortItem(long item, PLItem* row1, PLItem* row2, long column) override;

    // --- Own operations.
    // Frees every record and every row, then lists each distinct path of the picture boxes.
    void InitList(short allDocs, short masterPages, short embedded);
    void InitWapList();  // InitList with items 5, 4 and 3
    // Replaces in the row's new path (plain or wildcard by item 8) and tests its presence.
    void Replace(PLItem* row);
    void ReplaceSelList();
    void ReplaceAllList();
    // 1 when a file or folder is at the path; text becomes the presence text.
    short FileExists(CWString& path, CString& text);
    short IsAllValid(PLItem* row);  // 1 when the row has a record whose path exists
    short CheckSelectionList();
    short CheckAllList();
    void ResetReloadFlags();
    void CreateSelectedArray();
    void CreateAllArray();
    void SetLoadMode(short loading);
    void StartLoad();
    long LoadPict(long box);
    void EndOfLoad();
    // Makes the document of the first selected row current and shows its box.
    void ShowPict();

    // --- State, for the window's users and tests.
    CPictureArray* GetRowRecord(PLItem* row);
    CZIMUniNamedArray* GetPicList() { return mPicList.get(); }
    long GetBoxCount() const { return mBoxCount; }
    long IsLoading() const { return mLoading; }
    short GetLoadEmbedded() const { return mLoadEmbedded; }
    long GetLoadFailures() const { return mLoadFailures; }

private:
    // The record listed for the path, or null; a record under the same name whose path
    // differs (two long paths whose names share a hash) is not the path's record.
    CPictureArray* FindRecord(CWString& path);
    void ReadEdit(COS_DlogItem_Uni_Edit* edit, CWString& text);
    bool EditHasText(COS_DlogItem_Uni_Edit* edit);
    void ShowPresence(PLItem* row, CPictureArray* record, CWString& path);

    COS_DlogItem_Uni_Edit* mFindEdit = nullptr;
    COS_DlogItem_Uni_Edit* mReplaceEdit = nullptr;
    COS_DlogItem_Uni_Check* mEmbeddedCheck = nullptr;
    COS_DlogItem_Uni_Check* mMasterCheck = nullptr;
    COS_DlogItem_Uni_Check* mAllDocsCheck = nullptr;
    COS_DlogItem_Uni_Check* mWildcardCheck = nullptr;
    COS_DlogItem_Uni_Check* mCaseCheck = nullptr;
    COS_DlogItem_Uni_Btn* mReadAgainBtn = nullptr;
    COS_DlogItem_Uni_Btn* mReplaceSelBtn = nullptr;
    COS_DlogItem_Uni_Btn* mReplaceAllBtn = nullptr;
    COS_DlogItem_Uni_TreeList* mList = nullptr;
    COS_DlogItem_Uni_ProgressBar* mProgress = nullptr;
    COS_DlogItem_Uni_Btn* mReloadSelBtn = nullptr;
    COS_DlogItem_Uni_Btn* mReloadAllBtn = nullptr;
    COS_DlogItem_Uni_Btn* mCloseBtn = nullptr;

    CString mFoundText;
    CString mMissingText;
    std::unique_ptr<CInXPBoxScanner> mListScanner;
    std::unique_ptr<CInXPBoxScanner> mLoadScanner;
    long mBoxCount = 0;
    __EventLoopTimer* mLoadTimer = nullptr;  // null before the first reload
    long mLoading = 0;
    short mLoadEmbedded = 0;
    long mLoadFailures = 0;  // boxes of the running reload whose load failed
    std::unique_ptr<CZIMUniNamedArray> mPicList;
    long mInitResult = 0;
};
