// UZIMX_StdUeberPicLogo_Tab.cpp — the picture logo page: the application's about picture (or
// none), and the update button hidden when the application asks so.
#include "dialog/UZIMX_StdUeberPicLogo_Tab.h"

#include <new>

#include "dialog/UOS_DlogItem_Uni_Btn.h"
#include "dialog/UOS_DlogItem_Uni_Picture.h"
#include "platform/UOS_ZIMMain.h"

void CZIMX_StdUeberPicLogo_Tab::WAPInitOW()
{
    if (BindItems(kDlogItem_Picture))
        static_cast<COS_DlogItem_Uni_Picture*>(mLogo)->SetPicture(static_cast<short>(30010));
}

void CZIMX_StdUeberPicLogo_Tab::WAPLoadItemDataOW()
{
    if (mLogo == nullptr || gOS_ZIMMainPtr == nullptr)
        return;
    long picture = gOS_ZIMMainPtr->GetAboutPictureResID();
    if (picture != 0)
        static_cast<COS_DlogItem_Uni_Picture*>(mLogo)->SetPicture(static_cast<short>(picture));
    else
        mLogo->VisibleOW(0);
    if (gOS_ZIMMainPtr->GetAboutUpdateBtnDisabled())
        mUpdate->VisibleOW(0);
}
