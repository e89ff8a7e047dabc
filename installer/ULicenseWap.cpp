// ULicenseWap.cpp — CLicenseWap: the agreement page.
#include "installer/ULicenseWap.h"

#include "dialog/UOS_DlogItem_Uni_Browser.h"
#include "dialog/UOS_DlogItem_Uni_Check.h"
#include "installer/UInstallerMain.h"

void CLicenseWap::WAPInitOW()
{
    mDocument = ItemAs<COS_DlogItem_Uni_Browser>(2);
    mAccept = ItemAs<COS_DlogItem_Uni_Check>(3);
    mNext = GetDlogItem(5);
    if (ItemsBound({GetDlogItem(1), mDocument, mAccept, GetDlogItem(4), mNext, GetDlogItem(6)}))
        ShowPicture(1, 20005);
}

void CLicenseWap::WAPLoadItemDataOW()
{
    CInstallerMain* main = Main();
    if (main == nullptr || mDocument == nullptr || mAccept == nullptr)
        return;
    CSaveInfo& info = main->GetInfo();
    CString& document = main->GetLanguage() == kInstLangGerman ? info.mLicenseGer : info.mLicenseEng;
    if (document.Len() > 0)
        mDocument->LoadURLFile(document.Get());
    mAccept->SetState(info.mAccepted);
}

void CLicenseWap::WAPItemStateOW()
{
    if (mAccept != nullptr)
        Enable(mNext, mAccept->GetStateOW() != 0);
}

void CLicenseWap::WAPUserActionOW(long item, short)
{
    CInstallerMain* main = Main();
    if (main == nullptr || mAccept == nullptr)
        return;
    switch (item) {
    case 5:
        main->GetInfo().mAccepted = mAccept->GetStateOW();
        main->DialogNextSelected(kInstDlogLicense);
        OS_CloseOK();
        break;
    case 4:
        main->GetInfo().mAccepted = mAccept->GetStateOW();
        main->DialogBackSelected(kInstDlogLicense);
        OS_CloseOK();
        break;
    case 6:
        main->DialogCancelSelected();
        break;
    default:
        break;
    }
}
