// UInstallerPage.cpp — CInstallerPage: the wizard pages' shared binding and close question.
#include "installer/UInstallerPage.h"

#include "dialog/UOS_DlogItem_Uni_Picture.h"
#include "dialog/ZIM_DlogMessages.h"
#include "installer/UInstallerMain.h"

CInstallerPage::CInstallerPage(long resID, long openFlags, CB_Array<long>* params, COS_Dlog* parent)
    : COS_Dlog(resID, openFlags, params, parent)
{
}

CInstallerMain* CInstallerPage::Main()
{
    return InstallerMain();
}

short CInstallerPage::WAPQueryCloseOW()
{
    CInstallerMain* main = Main();
    return main != nullptr && main->DialogCancelSelected() ? 0 : 3;
}

bool CInstallerPage::ItemsBound(std::initializer_list<COS_DlogItem_Uni*> items)
{
    for (COS_DlogItem_Uni* item : items)
        if (item == nullptr) {
            ZIM_ReportDlogItemMissing();
            return false;
        }
    return true;
}

void CInstallerPage::ShowPicture(long item, short resID)
{
    if (auto* picture = ItemAs<COS_DlogItem_Uni_Picture>(item))
        picture->SetPicture(resID);
}

void CInstallerPage::Show(COS_DlogItem_Uni* item, bool show)
{
    if (item != nullptr)
        item->VisibleOW(show ? 1 : 0);
}

void CInstallerPage::Enable(COS_DlogItem_Uni* item, bool enable)
{
    if (item != nullptr)
        item->EnableOW(enable ? 1 : 0);
}
