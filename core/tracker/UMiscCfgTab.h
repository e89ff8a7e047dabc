// UMiscCfgTab.h — CMiscCfgTab, the settings window's miscellaneous page (dialog 20006):
// previews, picture information, the question before assigning, and what a relink does with
// an embedded picture in InDesign.
#pragma once
#include "tracker/UCfgTab.h"

class COS_DlogItem_Uni;
class COS_DlogItem_Uni_Check;
class COS_DlogItem_Uni_Popup;

// Items of dialog 20006.
enum : long {
    kMiscItem_Preview = 1,
    kMiscItem_Information = 2,
    kMiscItem_AskAssign = 3,
    kMiscItem_Embedding = 4,  // popup by position: 0 keep, 1 embed, 2 link
    kMiscItem_EmbeddingLabel = 6,
};

class CMiscCfgTab : public CCfgTab {
public:
    using CCfgTab::CCfgTab;

    void WAPInitOW() override;
    void WAPUserActionOW(long item, short action) override;
    void WAPItemStateOW() override;

    void UpdateDialog() override;

private:
    COS_DlogItem_Uni_Check* mPreviewChk = nullptr;
    COS_DlogItem_Uni_Check* mInformationChk = nullptr;
    COS_DlogItem_Uni_Check* mAskAssignChk = nullptr;
    COS_DlogItem_Uni_Popup* mEmbeddingPopup = nullptr;
    COS_DlogItem_Uni* mEmbeddingLabel = nullptr;
};
