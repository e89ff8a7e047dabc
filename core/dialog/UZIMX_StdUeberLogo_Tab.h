// UZIMX_StdUeberLogo_Tab.h — what the about box's two logo pages share: the update-check (1),
// mail (2) and web-site (3) buttons with their pictures, the logo item (4) and the bottom
// picture (5).
#pragma once
#include "dialog/UOS_Dlog.h"

class COS_DlogItem_Uni;
class COS_DlogItem_Uni_Btn;

class CZIMX_StdUeberLogo_Tab : public COS_Dlog {
public:
    using COS_Dlog::COS_Dlog;

    // Button 1 looks for a new version; buttons 2 and 3 reach the maker.
    void WAPUserActionOW(long item, short action) override;
    void WAPMsgHandlerOW(long, long, CB_Array<long>*) override {}
    void WAPItemStateOW() override {}
    void WAPCloseOW(long) override {}
    short WAPQueryCloseOW() override { return 0; }
    short CheckForUpdate();

protected:
    // Binds items 1-5 with the logo of that kind and sets the buttons' and the bottom
    // picture's pictures; false (reported, nothing bound) when an item is missing.
    bool BindItems(long logoKind);

    COS_DlogItem_Uni_Btn* mUpdate = nullptr;  // item 1
    COS_DlogItem_Uni* mLogo = nullptr;        // item 4
};
