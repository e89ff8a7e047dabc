// URunExternalWap.cpp — CRunExternalWap: the run-external page.
#include "installer/URunExternalWap.h"

#include "installer/UInstallerMain.h"

// Shows the run-external page of the current language, English unless it is German. Item 3 starts
// the external installer, closes the page and then finishes the wizard; item 4 asks whether to
// abandon the installation.
void CRunExternalWap::WAPInitOW()
{
    BindPage({1, 2, 3, 4, 5}, 1, 20003);
}

void CRunExternalWap::WAPLoadItemDataOW()
{
    CInstallerMain* main = Main();
    if (main == nullptr)
        return;
    CSaveInfo& info = main->GetInfo();
    CString& document = main->GetLanguage() == kInstLangGerman ? info.mRunPageGer : info.mRunPageEng;
    if (document.Len() > 0)
        LoadDocument(2, document.Get());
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
