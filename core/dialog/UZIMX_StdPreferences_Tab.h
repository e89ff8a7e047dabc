// UZIMX_StdPreferences_Tab.h — the framework's settings page (dialog 30008), shown as a tab
// page of a product's settings window: the update-check interval, the new-version alert and
// the debug log file, edited straight in the application's preferences container.
#pragma once
#include "dialog/UOS_Dlog.h"

class CB_LLArray;
class COS_DlogItem_Uni_Check;
class COS_DlogItem_Uni_Popup;

enum : long {
    kZIMX_StdPreferencesDlogID = 30008,
    kStdPrefs_UpdateArray = -7,     // sub-array of the update check
    kStdPrefs_UpdateInterval = -6,  // 1 never, 2 daily, 3 weekly, 4 monthly
    kStdPrefs_UpdateAlert = -5,     // 1: alert the user about a new version
    kStdPrefs_SwitchArray = -5,     // sub-array of the framework's switches
    kStdPrefs_DebugLog = -4,        // 1: write the debug log file from the next start
};

class CZIMX_StdPreferences_Tab : public COS_Dlog {
public:
    // Takes (and makes when missing) the sub-arrays -7 and -5 of the application's
    // preferences, so that they exist even when the user changes nothing.
    CZIMX_StdPreferences_Tab(long resID, long openFlags, CB_Array<long>* params, COS_Dlog* parent);

    void WAPInitOW() override;
    void WAPLoadItemDataOW() override;
    // Writes all three values back after each change of an item.
    void WAPItemStateOW() override;
    void WAPFirstVisibleOW() override {}
    void WAPUserActionOW(long, short) override {}
    void WAPMsgHandlerOW(long, long, CB_Array<long>*) override {}
    void WAPCloseOW(long) override {}
    short WAPQueryCloseOW() override { return 0; }

private:
    COS_DlogItem_Uni_Popup* mInterval = nullptr;  // item 1
    COS_DlogItem_Uni_Check* mAlert = nullptr;     // item 2
    COS_DlogItem_Uni_Check* mDebugLog = nullptr;  // item 3
    CB_LLArray* mUpdatePrefs = nullptr;           // -7, owned by the container
    CB_LLArray* mSwitchPrefs = nullptr;           // -5, owned by the container
};
