// UZIMXODBCRouterLoginWap.h — CZIMXODBCRouterLoginWap, the login to a data source behind the
// database router (dialog 30007): user, password, data source, router host and port; Login
// and Get DSN run their work on the next tick of a dialog timer, the dialog busy meanwhile,
// and Get DSN lets the user choose the data source from the router's list.
#pragma once
#include "dbdialogs/UZIMXLoginWap.h"

class CZIMdb;
struct __EventLoopTimer;

// Makes a router client with the flag word given; null when none can be made. By default the
// database layer's router client; null returns to it.
typedef CZIMdb* (*ZIMX_RouterClientMaker)(long flags);
void ZIMX_SetRouterClientMaker(ZIMX_RouterClientMaker maker);

class CZIMXODBCRouterLoginWap : public CZIMXLoginWap {
public:
    enum : long {
        kItemCancel = 12,
        kItemLogin = 13,
        kItemGetDSN = 14,
        kItemBusy = 15,
        kWorkDelay = 1000,  // ms from a press to its work
    };

    CZIMXODBCRouterLoginWap(long resID, long openFlags, CB_Array<long>* params, COS_Dlog* parent);

    void WAPLoadItemDataOW() override;
    void WAPUserActionOW(long item, short action) override;
    void WAPTimerOW(long id) override;
    void WAPItemStateOW() override;

    // Fills the profile from the fields and remembers them: 0, or 29002 without a profile.
    short OnLoginBtn();
    // Offers the router's data sources in the select dialog; the choice goes into the field.
    void OnGetDSNBtn();
    // The router's data sources for the host and port in the fields, as UTF-8 table text:
    // 0, 29002 without a router client, or the client's code.
    short GetDSN(CString& list);

    short IsBusy() const { return mBusyFlag; }

protected:
    bool BindMoreItems() override;

    short mBusyFlag = 0;  // 1 from a press until its tick has run the work
    __EventLoopTimer* mTimer = nullptr;
    COS_DlogItem_Uni* mLoginBtn = nullptr;
    COS_DlogItem_Uni* mCancelBtn = nullptr;
    COS_DlogItem_Uni* mGetDSNBtn = nullptr;
    COS_DlogItem_Uni* mBusyItem = nullptr;
};
