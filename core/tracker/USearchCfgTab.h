// USearchCfgTab.h — CSearchCfgTab, the settings window's search page (dialog 20003): the
// search folders (move up and down, remove, add through the folder chooser or by a drop) and
// the name options (suffix, case, wildcard pattern and match count).
#pragma once
#include "tracker/UCfgTab.h"

class COS_DlogItem_Uni;
class COS_DlogItem_Uni_Btn;
class COS_DlogItem_Uni_Check;
class COS_DlogItem_Uni_Edit;
class COS_DlogItem_Uni_TreeList;
class PLItem;
class CPrefSettings;
class CString;
class CWString;

// Items of dialog 20003.
enum : long {
    kSearchItem_Folders = 1,
    kSearchItem_Up = 2,
    kSearchItem_Down = 3,
    kSearchItem_Remove = 4,
    kSearchItem_Add = 5,
    kSearchItem_IgnoreSuffix = 6,
    kSearchItem_FirstDot = 7,
    kSearchItem_Case = 8,
    kSearchItem_Wildcard = 9,
    kSearchItem_MatchCount = 10,
    kSearchItem_Pattern = 11,
};

// The folder rows' pictures: found and not found; and the chooser's prompt.
enum : long { kSearchPict_Found = 20017, kSearchPict_Missing = 20018, kSearchText_ChooseFolder = 1 };

class CSearchCfgTab : public CCfgTab {
public:
    using CCfgTab::CCfgTab;

    void WAPInitOW() override;
    void WAPUserActionOW(long item, short action) override;
    void WAPItemStateOW() override;
    // Drops on the folder list: each row of the text, as UTF-8, is added as a folder.
    void WAPDragFileOW(long item, CWString& files) override;

    void UpdateDialog() override;  // the record's values into the items
    void CacheDirtyDlog() override;  // items 6, 8, 7, 9, 10, 11 remember their state
    short IsBoxScanDirty();  // items 6, 8, 7, 9
    short IsHDScanDirty();   // while item 9 is on: item 11 or 10
    // The list's sort order: column 0 by path, column 1 by the found flag (found first);
    // 1 when row1 sorts after row2. Equal rows answer 0 both ways.
    short TreeListSortItem(long item, PLItem* row1, PLItem* row2, long column) override;

    void MoveRowUp();
    void MoveRowDown();
    short MoveRowUpOK();    // a selection whose first row is not selected
    short MoveRowDownOK();  // a selection whose last row is not selected
    // Adds a folder (the folder part of a path that is no folder, without a trailing ":")
    // unless it is listed; then the list goes into the record.
    void AddPathArrayW(CWString& path);
    void AddPathArray(CString& rows);  // each non-empty row of an 8-bit text of rows
    short ExistPathInTreeList(unsigned short* path);
    void WritePathListToSet();

private:
    void AddFolderRow(CWString& path, long valid);
    void MoveRows(bool up);

    COS_DlogItem_Uni_TreeList* mList = nullptr;
    COS_DlogItem_Uni_Btn* mUpBtn = nullptr;
    COS_DlogItem_Uni_Btn* mDownBtn = nullptr;
    COS_DlogItem_Uni_Btn* mRemoveBtn = nullptr;
    COS_DlogItem_Uni_Btn* mAddBtn = nullptr;
    COS_DlogItem_Uni_Check* mIgnoreSuffixChk = nullptr;
    COS_DlogItem_Uni_Check* mFirstDotChk = nullptr;
    COS_DlogItem_Uni_Check* mCaseChk = nullptr;
    COS_DlogItem_Uni_Check* mWildcardChk = nullptr;
    COS_DlogItem_Uni_Edit* mCountEdit = nullptr;
    COS_DlogItem_Uni_Edit* mPatternEdit = nullptr;
};
