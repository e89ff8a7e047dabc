// UZIMX_StdUeberLogo_Tab.cpp — the logo pages' shared items and buttons.
#include "dialog/UZIMX_StdUeberLogo_Tab.h"

#include "dialog/UOS_DlogItem_Uni_Btn.h"
#include "dialog/UOS_DlogItem_Uni_Picture.h"
#include "dialog/ZIMX_AboutActions.h"
#include "dialog/ZIM_DlogMessages.h"

// Sets up the items common to both logo pages and routes their button clicks, with the calling
// page naming the kind of logo item it expects.
bool CZIMX_StdUeberLogo_Tab::BindItems(long logoKind)
{
    mUpdate = dynamic_cast<COS_DlogItem_Uni_Btn*>(GetItemOfType(1, kDlogItem_Btn));
    auto* mail = dynamic_cast<COS_DlogItem_Uni_Btn*>(GetItemOfType(2, kDlogItem_Btn));
    auto* web = dynamic_cast<COS_DlogItem_Uni_Btn*>(GetItemOfType(3, kDlogItem_Btn));
    mLogo = GetItemOfType(4, logoKind);
    auto* strip = dynamic_cast<COS_DlogItem_Uni_Picture*>(GetItemOfType(5, kDlogItem_Picture));
    if (mUpdate == nullptr || mail == nullptr || web == nullptr || mLogo == nullptr || strip == nullptr) {
        // A null mLogo tells the derived page that binding failed, even if only a button was
        // missing, so both members are cleared together.
        mUpdate = nullptr;
        mLogo = nullptr;
        ZIM_ReportDlogItemMissing();
        return false;
    }
    mUpdate->SetPictureOW(30013);
    mail->SetPictureOW(30011);
    web->SetPictureOW(30012);
    strip->SetPicture(static_cast<short>(30016));
    return true;
}

void CZIMX_StdUeberLogo_Tab::WAPUserActionOW(long item, short)
{
    // Every item number other than 1 is passed on as it is, so the callee decides what it means.
    if (item == 1)
        CheckForUpdate();
    else
        ZIMX_AboutContactMaker(item);
}

short CZIMX_StdUeberLogo_Tab::CheckForUpdate()
{
    return ZIMX_AboutCheckForUpdate();
}
