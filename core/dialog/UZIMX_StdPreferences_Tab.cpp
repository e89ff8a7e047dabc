// UZIMX_StdPreferences_Tab.cpp — the framework's settings page: loads its three items from the
// application's preferences and writes them back after every change.
#include "dialog/UZIMX_StdPreferences_Tab.h"

#include <new>

#include "dialog/UOS_DlogItem_Uni_Check.h"
#include "dialog/UOS_DlogItem_Uni_Popup.h"
#include "dialog/ZIM_DlogMessages.h"
#include "foundation/UB_LLArray.h"
#include "platform/UOS_ZIMMain.h"

CZIMX_StdPreferences_Tab::CZIMX_StdPreferences_Tab(long resID, long openFlags, CB_Array<long>* params,
                                                   COS_Dlog* parent)
    : COS_Dlog(resID, openFlags, params, parent)
{
    CB_LLArray* prefs = gOS_ZIMMainPtr != nullptr ? gOS_ZIMMainPtr->GetPreferences() : nullptr;
    if (prefs == nullptr)
        return;
    mUpdatePrefs = prefs->InsArrayOnlyIfNotExist(kStdPrefs_UpdateArray);
    mSwitchPrefs = prefs->InsArrayOnlyIfNotExist(kStdPrefs_SwitchArray);
}

void CZIMX_StdPreferences_Tab::WAPInitOW()
{
    mInterval = dynamic_cast<COS_DlogItem_Uni_Popup*>(GetItemOfType(1, kDlogItem_Popup));
    mAlert = dynamic_cast<COS_DlogItem_Uni_Check*>(GetItemOfType(2, kDlogItem_Check));
    mDebugLog = dynamic_cast<COS_DlogItem_Uni_Check*>(GetItemOfType(3, kDlogItem_Check));
    if (mInterval == nullptr || mAlert == nullptr || mDebugLog == nullptr) {
        // A page without all three items edits nothing.
        mInterval = nullptr;
        mAlert = mDebugLog = nullptr;
        ZIM_ReportDlogItemMissing();
    }
}

void CZIMX_StdPreferences_Tab::WAPLoadItemDataOW()
{
    if (mInterval == nullptr)
        return;
    mInterval->LoadItemDataFromArrayOW(mUpdatePrefs, kStdPrefs_UpdateInterval, 1);
    mAlert->LoadItemDataFromArrayOW(mUpdatePrefs, kStdPrefs_UpdateAlert, 1);
    mDebugLog->LoadItemDataFromArrayOW(mSwitchPrefs, kStdPrefs_DebugLog, 0);
}

void CZIMX_StdPreferences_Tab::WAPItemStateOW()
{
    if (mInterval == nullptr || mUpdatePrefs == nullptr || mSwitchPrefs == nullptr)
        return;
    // The data of the current entry: the popup reads no "current" out of a negative index.
    mUpdatePrefs->SetWithInt32(kStdPrefs_UpdateInterval, mInterval->GetItemData(mInterval->GetCurItem()));
    mUpdatePrefs->SetWithInt32(kStdPrefs_UpdateAlert,
                               static_cast<short>(mAlert->GetStateOW()));
    mSwitchPrefs->SetWithInt32(kStdPrefs_DebugLog,
                               static_cast<short>(mDebugLog->GetStateOW()));
}
