// UZIMXAdminRightsWarnWap.h — the warning that administrator rights are missing (dialog
// 30011): button 2 answers 1 (obtain them), button 3 answers 0 (go on without).
#pragma once
#include "dialog/UOS_Dlog.h"

class CZIMXAdminRightsWarnWap : public COS_Dlog {
public:
    using COS_Dlog::COS_Dlog;
    void WAPInitOW() override;
    void WAPLoadItemDataOW() override;
    void WAPUserActionOW(long item, short action) override;
};
