// ULicenseWap.h — CLicenseWap, the agreement page (dialog 20001): the licence agreement of the
// chosen language and the box that must be ticked before the wizard goes on.
#pragma once
#include "installer/UInstallerPage.h"

class CLicenseWap : public CInstallerPage {
public:
    using CInstallerPage::CInstallerPage;

    static constexpr long kDocument = 2;
    static constexpr long kAccept = 3;
    static constexpr long kBack = 4;
    static constexpr long kNext = 5;
    static constexpr long kCancel = 6;

    void WAPInitOW() override;
    void WAPLoadItemDataOW() override;
    void WAPUserActionOW(long item, short action) override;
    void WAPItemStateOW() override;   // next only while accepted
};
