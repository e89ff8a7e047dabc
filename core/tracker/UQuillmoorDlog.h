// UQuillmoorDlog.h — CQuillmoorDlog, the product's main window (dialog 20002): the wanted
// pictures of the open documents in a tree list (a top-level row per picture record, its
// found files as child rows), the settings-set popup and buttons, the check marks that choose
// a file, dropped files, and the tick work of its mode machine (UQuillmoorDlogTick.cpp). The
// window owns its mode controller (CDlogControl), made in the constructor (which prepares
// the HTML folder) and deleted in the destructor, and its picture engine.
#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dialog/UOS_Dlog.h"
#include "foundation/UWString.h"
#include "foundation/ZIM_StringLists.h"
#include "tracker/UDlogControl.h"
#include "tracker/UPicScanners.h"

class CB_LLArray;
class CPictureArray;
class CPrefSettings;
class COS_DlogItem_Uni_TreeList;
class PLItem;

// Items of dialog 20002.
enum : long {
    kMainItemLogo = 1,
    kMainItemProgressText = 2,
    kMainItemProgressBar = 3,
    kMainItemAsk = 4,
    kMainItemYes = 5,
    kMainItemNo = 6,
    kMainItemSplitList = 7,
    kMainItemReassign = 8,
    kMainItemBusy = 9,
    kMainItemTreeList = 10,
    kMainItemInfoBrowser = 11,
    kMainItemSearch = 12,
    kMainItemSplitColumn = 13,
    kMainItemSplitPreview = 14,
    kMainItemPreview = 15,
    kMainItemSetPopup = 16,
    kMainItemCfgBrowser = 17,
    kMainItemEditSet = 18,
    kMainItemDeleteSet = 19,
    kMainItemDocuments = 20,
    kMainItemPages = 21,
    kMainItemPictures = 22,
    kMainItemNewSet = 23,
    kMainItemCopySet = 24,
    kMainItemFilesFound = 25,
    kMainItemRightColumn = 27,
    kMainItemProgressGroup = 28,
};

// Pictures of the window.
enum : short {
    kMainPictLogo = 20016,
    kMainPictChosen = 20017,
    kMainPictNotChosen = 20018,
    kMainPictEditSet = 20022,
    kMainPictNewSet = 20023,
    kMainPictDeleteSet = 20024,
    kMainPictSearch = 20025,
    kMainPictCopySet = 20026,
    kMainPictStop = 20027,
    kMainPictRelink = 20028,
    kMainPictRelinkInDesign = 20029,
    kMainPictRelinkQuark = 20030,
    kMainPictNoPreview = 20032,
};

// Columns of the tree list.
enum : long {
    kMainColName = 0,
    kMainColCount = 1,
    kMainColSize = 2,
    kMainColFormat = 3,
    kMainColModel = 4,
    kMainColDPI = 5,
    kMainColPreview = 6,
    kMainColPresent = 7,
    kMainColStatus = 8,
    kMainColCheck = 9,
};

// Texts of list 20001 the window shows.
enum : long {
    kMainTextDeleteSet = 0,
    kMainTextMissing = 3,
    kMainTextSetName = 13,
    kMainTextRelinked = 17,
    kMainTextNotRelinked = 19,
    kMainTextAllChosen = 25,
    kMainTextDocuments = 28,
    kMainTextPages = 29,
    kMainTextPictures = 30,
    kMainTextFiles = 31,
    kMainTextNotChosen = 47,
    kMainTextOneDocument = 48,
    kMainTextPresent = 51,
    kMainTextAbsent = 52,
    kMainTextLeftOut = 53,
    kMainTextHtmlFolder = 54,    // the HTML folder cannot be used (%s its path)
    kMainTextTempFolder = 55,    // the temporary folder cannot be written (%s its path)
    kMainTextUnusable = 56,      // entries the disk search could not use (%ld)
    kMainTextNoTempFolder = 57,  // no temporary folder at all
    kMainTextPreviewFolder = 58, // the preview folder's name is taken by a file (%s its path)
    kMainTextLeftOutRefused = 59,  // pictures left out: their kept sizes refused (%ld)
    kMainTextNoPreviews = 60,      // pictures listed without a preview file (%ld)
    kMainTextSearchFolder = 62,    // a search folder that is not there or no folder (%s its path)
    kMainTextNothingToSearch = 63, // the set names no search folder
    kMainTextPreviewsTooLarge = 64,  // pictures listed without a preview, too large for one (%ld)
};

// The batch limits of the ticks.
enum : long {
    kMainBoxBatchPreview = 10,
    kMainBoxBatch = 30,
    kMainFileBatch = 300,
    kMainMatchBatch = 2,
};

class CQuillmoorDlog : public COS_Dlog {
public:
    CQuillmoorDlog(long flags, CB_Array<long>* params, COS_Dlog* parent);
    ~CQuillmoorDlog() override;

    CDlogControl* GetDlogControl() { return mDlogControl.get(); }
    CPicScanners& GetPicScanners() { return mPicScanners; }

    // --- Hooks.
    void WAPMsgHandlerOW(long msg, long value, CB_Array<long>* params) override {}
    void WAPInitOW() override;
    void WAPLoadItemDataOW() override;
    void WAPFirstVisibleOW() override;
    void WAPUserActionOW(long item, short action) override;
    void WAPItemStateOW() override;
    short WAPQueryCloseOW() override;
    void WAPCloseOW(long how) override;
    void WAPTimerOW(long id) override;
    // A drop reaches a window in both text forms, the wide one first: the window takes that
    // one only, so each dropped file is taken once.
    void WAPDragFileOW(long item, CWString& paths) override;
    long WAPTreeListEventOW(long event, COS_DlogItem_Uni_TreeList* source, COS_DlogItem_Uni_TreeList* target,
                            PLItem* row, PLItem* other, CString* text, long* value, void* data) override;
    long WAPTreeListActionOW(long item, PLItem* row, long column, short action, long value) override;
    short TreeListGetCellContentState(long item, PLItem* row, long column, TLCellContentInfo* info) override;
    void WAPResizeGetMaxMinValue(long& minHeight, long& b, long& c, long& minWidth) override;
    short TreeListSortItem(long item, PLItem* a, PLItem* b, long column) override;
    short GetDlogResizeMinMax(long* minWidth, long* minHeight, long* maxWidth, long* maxHeight) override;

    // --- Rows.
    CPrefSettings* GetPrefSet();
    COS_DlogItem_Uni_TreeList* GetTreeList() { return mTreeList; }
    void SelectFirstTreeListItem();
    void SelectAndShowTreeListeRow(PLItem* row);
    PLItem* AddBoxPic(CPictureArray* picture);
    PLItem* AddHDPic(PLItem* parent, CB_LLArray* record);
    // icon 0 leaves the parent's status icon to the caller.
    void UpdateUsedPicture(PLItem* parent, PLItem* used, short icon = 1);
    void TreeListSetPictureStatePic(PLItem* row);
    void ApplyPicStatusIcon();
    // icons 0: the status icons are left to the caller, who sets them all afterwards.
    void AssignPicture(short icons = 1);
    void DeleteAllSubPic();
    long CountMissingPic();
    long CountAssignedPicture(long& total);
    // The pictures without any candidate file, those with a chosen file, and all, in one walk.
    struct PictureCounts {
        long missing = 0, assigned = 0, total = 0;
    };
    PictureCounts CountPictures();
    void OnAssignYesBtn();
    void OnAssignNoBtn();
    void ClearSubPicList();
    void OnMsgCheckBoxClick(PLItem* row, long value);
    void ShowPictureBox(PLItem* row);
    static void MakeValidFileKeyFromPath(CWString& path, CWString& key, short suffix, short host);
    void SetStaticTextInfoFromRes(long item, long index, long value);
    void InitStaticTextInfo();
    // The picture of a row (its parent's for a child row), the record of a child row.
    CPictureArray* RowPicture(PLItem* row);
    CB_LLArray* RowRecord(PLItem* row);
    // The row of a candidate record, or null.
    PLItem* RecordRow(CB_LLArray* record);
    // The present (true) or absent text of a box row.
    CWString& PresenceText(bool present);

    // --- Settings sets.
    void UpdateSetList();
    void OnEditSet();
    void OnDeleteSet();
    void OnNewSet(short copy);
    void OnCfgSetChanged(long kind);

    // --- Tick work (UQuillmoorDlogTick.cpp).
    void OnVerifySearchFolderStart();
    void OnVerifySearchFolder();
    void OnVerifySearchFolderEnd();
    void OnSearchBoxesStart();
    void OnSearchBoxes();
    void OnSearchHDFilesStart();
    void OnSearchHDFiles();
    void OnEndHDScan();
    void OnStartHDPicPreviewCreation();
    void OnHDPicPreviewCreation();
    void OnEndHDPicPreviewCreation();
    void OnSwapPictureStart();
    void OnNextPictureSwap();
    void OnPictureSwap();
    void OnEndPictureSwap();
    void OnSearchBtn();
    void OnReassignPicturesBtn();
    // Relinks the picture's current box with the record's file; when the information page
    // shows that picture, writes it again with what the record now says.
    void SwapAndShow(CPictureArray* picture, CB_LLArray* record);
    short CheckSearchResults(short silent);
    // The engine's entry path, the folder being searched, becomes the last searched folder
    // when it is another one; an empty one changes nothing.
    void NoteSearchFolder(CWString& entry);
    // Tells the user of a failure that would otherwise go unnoticed: the text goes to the
    // error list and is shown in an alert.
    void SayFailure(short err, CString& text);
    // The preview and HTML folders that could not be made ready when the window opened.
    void SayFolderFailures();
    // After the folder check: each search folder of the set found not there (or no folder),
    // or, when the set names no search folder at all, that there is nothing to search. The
    // check runs again after each change of the settings: each text is said once while the
    // window is open.
    void SaySearchFolderFailures();
    void SayFailureOnce(short err, CString& text);
    short QMVClassTest();
    // Automatic mode: previews' information and automatic search both on.
    short IsAutomatic();

    // The texts the window shows tick after tick come from the string lists read once while
    // the window lives.
    CZIM_StringListScope mStringLists;
    __EventLoopTimer* mTimer = nullptr;  // the tick timer; null while it is not running
    short mAbort = 0;                    // the user stopped the running activity
    short mStopState = 0;                // the search button shows its stop picture

    // State read by the tests and the tick work.
    short mClosed = 0;
    short mCloseAfterRelink = 0;  // a finished relink closes the window whatever AutoClose says
    short mAutoSearchPending = 1;
    short mBoxScanPending = 1;
    short mFirstShowDone = 0;
    short mFoundRows = 0;
    long mSelectedSet = 0;
    long mLastSearchPress = 0;  // calendar seconds of the last accepted press; 0: none
    long mTotal = 0;
    long mCurrent = 0;
    long mFoundCount = 0;
    CWString mLastFoundFile;
    CWString mLastSearchFolder;
    CPictureArray* mSwapPicture = nullptr;
    CB_LLArray* mSwapRecord = nullptr;
    long mTickDepth = 0;  // 1 while a tick runs: events dispatched inside it see it

protected:
    std::unique_ptr<CDlogControl> mDlogControl;
    CPicScanners mPicScanners;
    COS_DlogItem_Uni_TreeList* mTreeList = nullptr;

private:
    // The two texts the list's sort compares, kept so that the many comparisons of a sort
    // make no new strings.
    CWString mSortTextA;
    CWString mSortTextB;
    void InitSplitter();
    void SetCheck(PLItem* row, long value);
    long GetCheck(PLItem* row);
    void ShowNoPreview();
    void HandSettings();
    void DropPaths(CWString& paths);
    // Candidate rows by the serial stored under key 1107 of their record. Serials are handed
    // out in order and never again after a clear, so the rows lie side by side from the first
    // serial since the last clear, and an older serial finds no row.
    class CRecordRows {
    public:
        long Add(PLItem* row)
        {
            mRows.push_back(row);
            return mFirst + static_cast<long>(mRows.size()) - 1;
        }
        PLItem* Find(long serial) const
        {
            return serial >= mFirst && serial - mFirst < static_cast<long>(mRows.size())
                       ? mRows[static_cast<size_t>(serial - mFirst)]
                       : nullptr;
        }
        void clear()
        {
            mFirst += static_cast<long>(mRows.size());
            mRows.clear();
        }

    private:
        std::vector<PLItem*> mRows;
        long mFirst = 1;
    };
    CRecordRows mRecordRows;
    // The texts of a row being added, kept so that rows added one after the other reuse them.
    CWString mRowText;
    CWString mRowTextB;
    // The present and absent texts of the box rows, read from the string list once (1: read).
    CWString mPresenceTexts[2];
    short mPresenceTextsRead = 0;
    // The formats of the counting texts by their index in the window's list, each read once;
    // null when it cannot be read.
    const std::string* StaticTextFormat(long index);
    std::vector<std::pair<long, std::string>> mStaticTextFormats;
    std::string mStaticTextShown;  // scratch of SetStaticTextInfoFromRes
    // The items it has set, each with itself as a text item (null: none); a window's items
    // live as long as it does.
    std::vector<std::pair<COS_DlogItem_Uni*, COS_DlogItem_Uni_Text*>> mCountTexts;
    CString mStaticTextTitle;
    // Item actions that arrived while a tick ran (the host's events handled inside the box
    // collection): they run when the tick is over, never inside its half-done work.
    std::vector<std::pair<long, short>> mDeferredActions;
    // The failures SayFailureOnce has said while the window is open.
    std::vector<std::string> mSaidOnce;
};

// A wide text as UTF-8 ("" for none).
std::string QM_WideUtf8(CWString& text);

// The dialog manager's maker of the main window.
COS_Dlog* QM_NewQuillmoorDlog(COS_Dlog* parent, long flags, long dialogId, CB_Array<long>* params);
