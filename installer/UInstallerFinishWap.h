// UInstallerFinishWap.h — CInstallerFinishWap, the last page (dialog 20007): Finish ends the
// program, Back returns to the components page for another installation.
#pragma once
#include "installer/UInstallerPage.h"

class CInstallerFinishWap : public CInstallerPage {
public:
    using CInstallerPage::CInstallerPage;

    void WAPInitOW() override;
    void WAPUserActionOW(long item, short action) override;  // 3 finish, 4 back
    short WAPQueryCloseOW() override { return 0; }
};
