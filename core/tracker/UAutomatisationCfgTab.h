// UAutomatisationCfgTab.h — CAutomatisationCfgTab, the settings window's automation page
// (dialog 20005): the search's date rule, the automatic choice by colour model or resolution,
// and the automatic search, assignment and close.
#pragma once
#include "tracker/UCfgTab.h"

class COS_DlogItem_Uni;
class COS_DlogItem_Uni_Check;
class COS_DlogItem_Uni_Edit;
class COS_DlogItem_Uni_Popup;

// Items of dialog 20005.
enum : long {
    kAutoItem_LastModified = 1,
    kAutoItem_SearchAll = 2,
    kAutoItem_AutoAssign = 3,
    kAutoItem_AssignBy = 4,     // popup: 0 by colour model, 1 by resolution
    kAutoItem_Model = 5,        // popup: 0 RGB, 1 CMYK, 2 Gray, 3 the box picture's own
    kAutoItem_DPIOperator = 6,  // popup: 0 equal, 1 at least, 2 at most, 3 the box picture's own
    kAutoItem_DPI = 7,
    kAutoItem_AutoSearch = 8,
    kAutoItem_AutoClose = 9,
    kAutoItem_Other = 11,
};

class CAutomatisationCfgTab : public CCfgTab {
public:
    using CCfgTab::CCfgTab;

    void WAPInitOW() override;
    void WAPUserActionOW(long item, short action) override;
    void WAPItemStateOW() override;

    void UpdateDialog() override;
    void CacheDirtyDlog() override;  // items 2 and 1
    short IsHDScanDirty();   // item 1 or 2

private:
    COS_DlogItem_Uni_Check* mLastModifiedChk = nullptr;
    COS_DlogItem_Uni_Check* mSearchAllChk = nullptr;
    COS_DlogItem_Uni_Check* mAutoAssignChk = nullptr;
    COS_DlogItem_Uni_Popup* mAssignByPopup = nullptr;
    COS_DlogItem_Uni_Popup* mModelPopup = nullptr;
    COS_DlogItem_Uni_Popup* mOperatorPopup = nullptr;
    COS_DlogItem_Uni_Edit* mDPIEdit = nullptr;
    COS_DlogItem_Uni_Check* mAutoSearchChk = nullptr;
    COS_DlogItem_Uni_Check* mAutoCloseChk = nullptr;
    COS_DlogItem_Uni* mOther = nullptr;
};
