// UDocCfgTab.h — CDocCfgTab, the settings window's document page (dialog 20004): which
// documents, pages, layers and pictures the box scan takes.
#pragma once
#include "tracker/UCfgTab.h"

class COS_DlogItem_Uni;
class COS_DlogItem_Uni_Check;

// Items of dialog 20004: the checks 1-6, and the frame around them.
enum : long {
    kDocItem_MasterPages = 1,
    kDocItem_AllDocs = 2,
    kDocItem_VisibleLayers = 3,
    kDocItem_ProtectedLayers = 4,
    kDocItem_IgnoreLinked = 5,
    kDocItem_Embedded = 6,
    kDocItem_Frame = 7,
};

class CDocCfgTab : public CCfgTab {
public:
    using CCfgTab::CCfgTab;

    void WAPInitOW() override;
    void WAPUserActionOW(long item, short action) override;

    void UpdateDialog() override;
    void CacheDirtyDlog() override;  // items 1, 2, 3, 4, 6, 5
    // Item 1; item 2 only while more than one document is open; items 3, 4, 6, 5.
    short IsBoxScanDirty();

private:
    COS_DlogItem_Uni_Check* mChecks[6] = {};
    COS_DlogItem_Uni* mFrame = nullptr;
};
