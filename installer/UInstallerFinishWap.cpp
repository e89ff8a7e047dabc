// UInstallerFinishWap.cpp — CInstallerFinishWap: the finish page.
#include "installer/UInstallerFinishWap.h"

#include "installer/UInstallerMain.h"

void CInstallerFinishWap::WAPInitOW()
{
    BindPage({1, 2, 3, 4}, 1, 20009);
}

void CInstallerFinishWap::WAPUserActionOW(long item, short)
{
    CInstallerMain* main = Main();
    if (main == nullptr)
        return;
    if (item == 3) {
        LeaveForward(kInstDlogFinish);
    } else if (item == 4) {
        // The id passed on is the install page's, not this page's own: DialogBackSelected has no
        // case for the finish page and answers the install id with the components page.
        LeaveBack(kInstDlogInstall);
    }
}
