// UZIMX_StdUeberPicLogo_Tab.h — the about box's logo page with a picture (dialog 30015): the
// application's about picture, the update check and the buttons that reach the maker.
#pragma once
#include "dialog/UZIMX_StdUeberLogo_Tab.h"

class CZIMX_StdUeberPicLogo_Tab : public CZIMX_StdUeberLogo_Tab {
public:
    using CZIMX_StdUeberLogo_Tab::CZIMX_StdUeberLogo_Tab;

    void WAPInitOW() override;
    void WAPLoadItemDataOW() override;
    void WAPFirstVisibleOW() override {}
};
