// UZIMXAdminRightsWarnWap.cpp — the administrator-rights warning: a beep on loading and the
// answer written by its two buttons only.
#include "dialog/UZIMXAdminRightsWarnWap.h"

#include <new>

#include "dialog/UOS_DlogItem_Uni.h"
#include "dialog/UOS_DlogItem_Uni_Picture.h"
#include "dialog/ZIM_DlogMessages.h"
#include "foundation/OS_DataHelpers.h"

// Checks that both buttons and the picture exist, beeps on loading, and turns a press of item 2 or
// 3 into a short stored through the caller's pointer before closing.
void CZIMXAdminRightsWarnWap::WAPInitOW()
{
    COS_DlogItem_Uni* picture = GetItemOfType(4, kDlogItem_Picture);
    if (GetItemOfType(2, kDlogItem_Btn) == nullptr || GetItemOfType(3, kDlogItem_Btn) == nullptr || picture == nullptr) {
        ZIM_ReportDlogItemMissing();
        return;
    }
    static_cast<COS_DlogItem_Uni_Picture*>(picture)->SetPicture(static_cast<short>(30004));
}

void CZIMXAdminRightsWarnWap::WAPLoadItemDataOW()
{
    OS_Beep();
}

void CZIMXAdminRightsWarnWap::WAPUserActionOW(long item, short)
{
    if (item != 2 && item != 3)
        return;
    // Parameter 0 holds the address of the caller's short; when it is null the dialog still
    // closes, without storing an answer.
    short* answer = reinterpret_cast<short*>(GetParam(0));
    if (answer != nullptr)
        *answer = item == 2 ? 1 : 0;
    OS_CloseOK();
}
