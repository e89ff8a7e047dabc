// UComponentDestWap.h — CComponentDestWap, the components and destination page (dialog 20003):
// the chosen product's components as check boxes and the host application to install into,
// found by creator and version range or typed and browsed by hand.
#pragma once
#include "installer/UInstallerPage.h"

class COS_DlogItem_Uni_Popup;

class CComponentDestWap : public CInstallerPage {
public:
    using CInstallerPage::CInstallerPage;

    static constexpr long kFirstComponentBox = 3;
    static constexpr long kComponentBoxes = 8;
    static constexpr long kHosts = 11;
    static constexpr long kPath = 12;
    static constexpr long kBrowse = 13;
    static constexpr long kManual = 14;
    static constexpr long kBack = 16;
    static constexpr long kNext = 17;
    static constexpr long kHostsLabel = 18;
    static constexpr long kCancel = 19;
    static constexpr long kFrame = 20;

    void WAPInitOW() override;
    void WAPLoadItemDataOW() override;
    void WAPUserActionOW(long item, short action) override;  // 13 browse, 16 back, 17 next, 19 cancel
    void WAPItemStateOW() override;

    void SaveInfo();
    void BrowseForProgPath();
    // The old sibling plug-in beside the host application: 1 to go on (none there, or deleted
    // with the user's consent), 0 to stay on the page.
    short RemoveVORLIX();

    short HasHostSearch() const { return mHostSearch; }
    short IsRunExternalOnly() const { return mRunExternalOnly; }

private:
    COS_DlogItem_Uni_Popup* mHosts = nullptr;
    short mHostSearch = 1;
    short mRunExternalOnly = 0;
};
