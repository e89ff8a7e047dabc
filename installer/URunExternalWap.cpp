// URunExternalWap.cpp — CRunExternalWap: the run-external page.
#include "installer/URunExternalWap.h"

#include "dialog/UOS_DlogItem_Uni_Browser.h"
#include "installer/UInstallerMain.h"

void CRunExternalWap::WAPInitOW()
{
    if (ItemsBound({GetDlogItem(1), ItemAs<COS_DlogItem_Uni_Browser>(2), GetDlogItem(3), GetDlogItem(4),
                    GetDlogItem(5)}))
        ShowPicture(1, 20003);
}

void CRunExternalWap::WAPLoadItemDataOW()
{
    auto* page = ItemAs<COS_DlogItem_Uni_Browser>(2);
    CInstallerMain* main = Main();
    if (page == nullptr || main == nullptr)
        return;
    CSaveInfo& info = main->GetInfo();
    CString& document = main->GetLanguage() == kInstLangGerman ? info.mRunPageGer : info.mRunPageEng;
    if (document.Len() > 0)
        page->LoadURLFile(document.Get());
}

void CRunExternalWap::WAPUserActionOW(long item, short)
{
    CInstallerMain* main = Main();
    if (main == nullptr)
        return;
    if (item == 3) {
        main->RunExternalInstaller();
        OS_CloseOK();
        main->Finish();
    } else if (item == 4) {
        main->DialogCancelSelected();
    }
}
