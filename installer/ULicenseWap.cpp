// ULicenseWap.cpp — CLicenseWap: the agreement page.
#include "installer/ULicenseWap.h"

#include "installer/UInstallerMain.h"

// Shows the agreement in the chosen language and keeps the next button tied to the accept box. The
// box's state is kept in the shared CSaveInfo, so it is still there when the user returns to the
// page.
void CLicenseWap::WAPInitOW()
{
    BindPage({1, kDocument, kAccept, kBack, kNext, kCancel}, 1, 20005);
}

void CLicenseWap::WAPLoadItemDataOW()
{
    CInstallerMain* main = BoundMain();
    if (main == nullptr)
        return;
    CSaveInfo& info = main->GetInfo();
    CString& document = main->GetLanguage() == kInstLangGerman ? info.mLicenseGer : info.mLicenseEng;
    if (document.Len() > 0)
        LoadDocument(kDocument, document.Get());
    SetCheckState(kAccept, info.mAccepted);
    // Must follow SetCheckState, as it reads the box to set the next button.
    WAPItemStateOW();
}

void CLicenseWap::WAPItemStateOW()
{
    if (mBound)
        Enable(kNext, CheckState(kAccept) != 0);
}

void CLicenseWap::WAPUserActionOW(long item, short)
{
    CInstallerMain* main = BoundMain();
    if (main == nullptr)
        return;
    switch (item) {
    case kNext:
        // Stored before leaving, because the following page is opened before this one closes.
        main->GetInfo().mAccepted = CheckState(kAccept);
        LeaveForward(kInstDlogLicense);
        break;
    case kBack:
        main->GetInfo().mAccepted = CheckState(kAccept);
        LeaveBack(kInstDlogLicense);
        break;
    case kCancel:
        main->DialogCancelSelected();
        break;
    default:
        break;
    }
}
