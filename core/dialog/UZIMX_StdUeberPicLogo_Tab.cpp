// UZIMX_StdUeberPicLogo_Tab.cpp — the picture logo page: the application's about picture (or
// none), and the update button hidden when the application asks so.
#include "dialog/UZIMX_StdUeberPicLogo_Tab.h"

#include <new>

#include "dialog/UOS_DlogItem_Uni_Btn.h"
#include "dialog/UOS_DlogItem_Uni_Picture.h"
#include "dialog/ZIMX_AboutActions.h"
#include "dialog/ZIM_DlogMessages.h"
#include "platform/UOS_ZIMMain.h"

COS_Dlog* CZIMX_StdUeberPicLogo_Tab::Make(long id, long flags, CB_Array<long>* params, COS_Dlog* parent)
{
    return new (std::nothrow) CZIMX_StdUeberPicLogo_Tab(id, flags, params, parent);
}

void CZIMX_StdUeberPicLogo_Tab::WAPInitOW()
{
    mUpdate = static_cast<COS_DlogItem_Uni_Btn*>(GetItemOfType(1, kDlogItem_Btn));
    auto* mail = static_cast<COS_DlogItem_Uni_Btn*>(GetItemOfType(2, kDlogItem_Btn));
    auto* web = static_cast<COS_DlogItem_Uni_Btn*>(GetItemOfType(3, kDlogItem_Btn));
    mLogo = static_cast<COS_DlogItem_Uni_Picture*>(GetItemOfType(4, kDlogItem_Picture));
    auto* strip = static_cast<COS_DlogItem_Uni_Picture*>(GetItemOfType(5, kDlogItem_Picture));
    if (mUpdate == nullptr || mail == nullptr || web == nullptr || mLogo == nullptr || strip == nullptr) {
        mUpdate = nullptr;
        mLogo = nullptr;
        ZIM_ReportDlogItemMissing();
        return;
    }
    mUpdate->SetPictureOW(30013);
    mail->SetPictureOW(30011);
    web->SetPictureOW(30012);
    strip->SetPicture(static_cast<short>(30016));
    mLogo->SetPicture(static_cast<short>(30010));
}

void CZIMX_StdUeberPicLogo_Tab::WAPLoadItemDataOW()
{
    if (mLogo == nullptr || gOS_ZIMMainPtr == nullptr)
        return;
    long picture = gOS_ZIMMainPtr->GetAboutPictureResID();
    if (picture != 0)
        mLogo->SetPicture(static_cast<short>(picture));
    else
        mLogo->VisibleOW(0);
    if (gOS_ZIMMainPtr->GetAboutUpdateBtnDisabled())
        mUpdate->VisibleOW(0);
}

void CZIMX_StdUeberPicLogo_Tab::WAPUserActionOW(long item, short)
{
    if (item == 1)
        CheckForUpdate();
    else
        ZIMX_AboutContactMaker(item);
}

short CZIMX_StdUeberPicLogo_Tab::CheckForUpdate()
{
    return ZIMX_AboutCheckForUpdate();
}
