// UZIMXODBCRouterLoginWap.cpp — the router login: binding and state of its buttons, the
// delayed work of Login and Get DSN, and the data-source list from the router.
#include "dbdialogs/UZIMXODBCRouterLoginWap.h"

#include <new>

#include "database/UZIMdb.h"
#include "database/UZIMdb_RouterClient.h"
#include "dbdialogs/ZIMX_LoginDialogs.h"
#include "dialog/UOS_DlogItem_Uni_Edit.h"
#include "dialog/UOS_DlogMgr.h"
#include "foundation/UString.h"
#include "foundation/ZIM_Profile.h"
#include "foundation/ZIM_StringLists.h"
#include "foundation/ZIM_globale.h"

namespace {

constexpr char kSourceFile[] = "UZIMXODBCRouterLoginWap.cpp";

const ZIMX_LoginField kFields[] = {
    {2, "Login", "User", kZIMX_LoginKey_User, false},
    {4, "Login", "Pass", kZIMX_LoginKey_None, false},
    {6, "ODBC-Setup", "SystemDSN", kZIMX_LoginKey_DataSource, true},
    {8, "Login", "TCPIP", kZIMX_LoginKey_Host, false},
    {10, "Login", "Port", kZIMX_LoginKey_Port, false},
};
const ZIMX_LoginLayout kLayout = {kFields, 5, 0, CZIMXODBCRouterLoginWap::kItemCancel, 11, 30000, true, true};

constexpr long kSelectDlogID = 30004;
constexpr long kSelectUTF8 = 2;
constexpr long kRouterClientFlags = 2048;

CZIMdb* MakeRouterClient(long flags)
{
    return new (std::nothrow) CZIMdb_RouterClient(flags);
}

ZIMX_RouterClientMaker gRouterClientMaker = MakeRouterClient;

}  // namespace

void ZIMX_SetRouterClientMaker(ZIMX_RouterClientMaker maker)
{
    gRouterClientMaker = maker != nullptr ? maker : MakeRouterClient;
}

CZIMXODBCRouterLoginWap::CZIMXODBCRouterLoginWap(long resID, long openFlags, CB_Array<long>* params,
                                                 COS_Dlog* parent)
    : CZIMXLoginWap(kLayout, resID, openFlags, params, parent)
{
}

bool CZIMXODBCRouterLoginWap::BindMoreItems()
{
    mLoginBtn = GetItemOfType(kItemLogin, kDlogItem_Btn);
    mCancelBtn = GetItemOfType(kItemCancel, kDlogItem_Btn);
    mGetDSNBtn = GetItemOfType(kItemGetDSN, kDlogItem_Btn);
    mBusyItem = GetDlogItem(kItemBusy);
    return mLoginBtn != nullptr && mCancelBtn != nullptr && mGetDSNBtn != nullptr && mBusyItem != nullptr;
}

void CZIMXODBCRouterLoginWap::WAPLoadItemDataOW()
{
    CZIMXLoginWap::WAPLoadItemDataOW();
    mBusyFlag = 0;
}

void CZIMXODBCRouterLoginWap::WAPUserActionOW(long item, short action)
{
    if (!mReady)
        return;
    if (item != kItemLogin && item != kItemGetDSN) {
        CZIMXLoginWap::WAPUserActionOW(item, action);
        return;
    }
    // One piece of work at a time: a second timer would replace the handle of the first,
    // which then could never be stopped.
    if (mBusyFlag != 0 || mTimer != nullptr)
        return;
    mBusyFlag = 1;
    mTimer = OS_StartTimer(kWorkDelay, item);
    if (mTimer == nullptr)
        mBusyFlag = 0;
}

void CZIMXODBCRouterLoginWap::WAPTimerOW(long id)
{
    // Only the pending work's ticks count; a tick of any other timer leaves it waiting.
    if ((id != kItemLogin && id != kItemGetDSN) || mTimer == nullptr)
        return;
    // Stopped before the work runs: the select dialog's loop goes on ticking this dialog's
    // timers, and a second tick must not start the work again.
    OS_StopTimer(mTimer);
    mTimer = nullptr;
    if (mBusyFlag != 1)
        return;
    bool loggedIn = false;
    if (id == kItemGetDSN)
        OnGetDSNBtn();
    else
        loggedIn = OnLoginBtn() == 0;
    mBusyFlag = 0;
    if (loggedIn)
        OS_CloseDlog();
}

void CZIMXODBCRouterLoginWap::WAPItemStateOW()
{
    if (!mReady)
        return;
    const short idle = mBusyFlag == 0 ? 1 : 0;
    COS_DlogItem_Uni_Edit* host = Field(8);
    COS_DlogItem_Uni_Edit* port = Field(10);
    mGetDSNBtn->EnableOW(idle && host->ExistText() && port->ExistText() ? 1 : 0);
    mBusyItem->VisibleOW(idle ? 0 : 1);
    for (long i = 0; i < mLayout.count; ++i)
        mFields[i]->EnableOW(idle);
    mCancelBtn->EnableOW(idle);
    mLoginBtn->EnableOW(idle);
}

short CZIMXODBCRouterLoginWap::OnLoginBtn()
{
    return Accept();
}

short CZIMXODBCRouterLoginWap::GetDSN(CString& list)
{
    if (!mReady)
        return ZIM_Fail(kZIMErr_Missing);
    CZIMdb* client = gRouterClientMaker(kRouterClientFlags);
    if (client == nullptr || client->IsConstructFailed()) {
        delete client;
        return ZIM_TRACE_FAIL(kZIMErr_Missing);
    }
    CString profile;
    CString value;
    Field(8)->GetTextOW(value);
    ZIM_StrSetProfileString(const_cast<char*>("Login"), const_cast<char*>("TCPIP"),
                            value.Get() != nullptr ? value.Get() : const_cast<char*>(""), profile);
    Field(10)->GetTextOW(value);
    ZIM_StrSetProfileString(const_cast<char*>("Login"), const_cast<char*>("Port"),
                            value.Get() != nullptr ? value.Get() : const_cast<char*>(""), profile);
    list.SetEncoding(kZIMEncoding_UTF8);
    short result = client->doDBGetDSN(list, kZIMEncoding_UTF8, &profile);
    if (result != 0)
        ZIM_TraceErr(result, kSourceFile, __LINE__);
    delete client;
    return result;
}

void CZIMXODBCRouterLoginWap::OnGetDSNBtn()
{
    if (!mReady)
        return;
    CString list;
    list.SetEncoding(kZIMEncoding_UTF8);
    GetDSN(list);
    // Row 1 the current data source, row 2 the router's list.
    CString data;
    data.SetEncoding(kZIMEncoding_UTF8);
    COS_DlogItem_Uni_Edit* source = Field(6);
    source->GetTextUtf8OW(data);
    data.AddRow();
    if (list.Get() != nullptr)
        data.Add(list.Get());
    CString prompt;
    GetXSTRItem(prompt, 30003, 13);
    long flags = kSelectUTF8;
    char empty[1] = {0};
    COS_DlogMgr* manager = ZIM_GetDlogMgr();
    if (manager != nullptr)
        manager->OpenDlogf(kZIMX_LoginOpenFlags, kSelectDlogID, reinterpret_cast<long>(&flags),
                           reinterpret_cast<long>(&data), 5L,
                           reinterpret_cast<long>(prompt.Get() != nullptr ? prompt.Get() : empty), 0L);
    // A cancelled choice empties the data: the field keeps its text.
    CString chosen;
    if (!data.IsNil() && data.ExistCell(1, 1) && data.GetCellAsCString(chosen, 1, 1, 1))
        source->SetTextUtf8OW(chosen);
}
