// USelectProductWap.h — CSelectProductWap, the product page (dialog 20002): the products of the
// chosen language, and the check of the running system against the chosen product's limits.
#pragma once
#include "foundation/UString.h"
#include "installer/UInstallerPage.h"

class COS_DlogItem_Uni_List;

class CSelectProductWap : public CInstallerPage {
public:
    using CInstallerPage::CInstallerPage;
    ~CSelectProductWap() override;

    void WAPInitOW() override;
    void WAPLoadItemDataOW() override;
    void WAPUserActionOW(long item, short action) override;  // 6 back, 7 next, 8 cancel
    void WAPTimerOW(long id) override;  // the tick after a passed check: the next page

    void SaveInfo();  // the first selected row becomes the product index (-1 for none)
    // 1 when the running system lies within the chosen product's limits; 0 with the
    // message text set when it does not.
    short CheckSystemForProduct();
    CString& GetMessageText() { return mMessage; }

private:
    CString mMessage;
    __EventLoopTimer* mTimer = nullptr;
    COS_DlogItem_Uni_List* mList = nullptr;
};
