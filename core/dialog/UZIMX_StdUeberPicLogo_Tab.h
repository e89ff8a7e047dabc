// UZIMX_StdUeberPicLogo_Tab.h — the about box's logo page with a picture (dialog 30015): the
// application's about picture, the update check and the buttons that reach the maker.
#pragma once
#include "dialog/UOS_Dlog.h"

class COS_DlogItem_Uni_Btn;
class COS_DlogItem_Uni_Picture;

class CZIMX_StdUeberPicLogo_Tab : public COS_Dlog {
public:
    using COS_Dlog::COS_Dlog;

    void WAPInitOW() override;
    void WAPLoadItemDataOW() override;
    void WAPUserActionOW(long item, short action) override;
    void WAPFirstVisibleOW() override {}
    void WAPMsgHandlerOW(long, long, CB_Array<long>*) override {}
    void WAPItemStateOW() override {}
    void WAPCloseOW(long) override {}
    short WAPQueryCloseOW() override { return 0; }
    short CheckForUpdate();

    static COS_Dlog* Make(long id, long flags, CB_Array<long>* params, COS_Dlog* parent);

private:
    COS_DlogItem_Uni_Btn* mUpdate = nullptr;     // item 1
    COS_DlogItem_Uni_Picture* mLogo = nullptr;   // item 4
};
