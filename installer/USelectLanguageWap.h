// USelectLanguageWap.h — CSelectLanguageWap, the first wizard page (dialog 20000): the choice of
// the interface language, which also chooses the description's product list.
#pragma once
#include "installer/UInstallerPage.h"

class COS_DlogItem_Uni_Popup;

class CSelectLanguageWap : public CInstallerPage {
public:
    using CInstallerPage::CInstallerPage;

    void WAPInitOW() override;
    void WAPLoadItemDataOW() override;
    void WAPUserActionOW(long item, short action) override;  // 5 language, 6 next, 7 cancel
    // Names the two entries in the language and selects the language's own.
    void SetPopupLanguage(short language);

private:
    COS_DlogItem_Uni_Popup* mLanguage = nullptr;
};
