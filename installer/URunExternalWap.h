// URunExternalWap.h — CRunExternalWap, the run-external page (dialog 20005): the page of the
// current language about the external installer, and the button that starts it.
#pragma once
#include "installer/UInstallerPage.h"

class CRunExternalWap : public CInstallerPage {
public:
    using CInstallerPage::CInstallerPage;

    void WAPInitOW() override;
    void WAPLoadItemDataOW() override;
    void WAPUserActionOW(long item, short action) override;  // 3 run, 4 cancel
};
