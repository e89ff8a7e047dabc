// ULicenseWap.h — CLicenseWap, the agreement page (dialog 20001): the licence agreement of the
// chosen language and the box that must be ticked before the wizard goes on.
#pragma once
#include "installer/UInstallerPage.h"

class COS_DlogItem_Uni_Browser;
class COS_DlogItem_Uni_Check;

class CLicenseWap : public CInstallerPage {
public:
    using CInstallerPage::CInstallerPage;

    void WAPInitOW() override;
    void WAPLoadItemDataOW() override;
    void WAPUserActionOW(long item, short action) override;  // 4 back, 5 next, 6 cancel
    void WAPItemStateOW() override;                         // next only while accepted

private:
    COS_DlogItem_Uni_Browser* mDocument = nullptr;
    COS_DlogItem_Uni_Check* mAccept = nullptr;
    COS_DlogItem_Uni* mNext = nullptr;
};
