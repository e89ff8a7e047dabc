// ZIMX_LoginDialogs.cpp — the login dialogs' entry in the dialog manager, the opener the back
// ends call, and the remembered login in the application's preferences.
#include "dbdialogs/ZIMX_LoginDialogs.h"

#include "database/ZIMdb_LoginDialog.h"
#include "dbdialogs/UZIMXFileMakerLoginWap.h"
#include "dbdialogs/UZIMXODBCRouterLoginWap.h"
#include "dbdialogs/UZIMXOracleLoginWap.h"
#include "dbdialogs/UZIMXOrlynLoginWap.h"
#include "dbdialogs/UZIMXmySQLLoginWap.h"
#include "dialog/UOS_DlogMgr.h"
#include "foundation/UB_LLArray.h"
#include "foundation/UString.h"
#include "platform/UOS_ZIMMain.h"

namespace {

const ZIM_FrameworkDlog kLoginDialogs[] = {
    {kZIMX_MySQLLoginDlogID, &ZIM_MakeDlog<CZIMXmySQLLoginWap>},
    {kZIMX_FileMakerLoginDlogID, &ZIM_MakeDlog<CZIMXFileMakerLoginWap>},
    {kZIMX_OracleLoginDlogID, &ZIM_MakeDlog<CZIMXOracleLoginWap>},
    {kZIMX_ODBCRouterLoginDlogID, &ZIM_MakeDlog<CZIMXODBCRouterLoginWap>},
    {kZIMX_OrlynLoginDlogID, &ZIM_MakeDlog<CZIMXOrlynLoginWap>},
    {0, nullptr},
};

}  // namespace

void ZIMX_InstallLoginDialogs()
{
    ZIM_AddFrameworkDialogs(kLoginDialogs);
    ZIMdb_SetLoginDialog(&ZIMX_OpenLoginDialog);
}

void ZIMX_RemoveLoginDialogs()
{
    ZIMdb_SetLoginDialog(nullptr);
    ZIM_RemoveFrameworkDialogs(kLoginDialogs);
}

void ZIMX_OpenLoginDialog(short id, long openFlags, CString* profile, CString& result)
{
    // Only the dialog's confirm empties the result: a dialog that cannot be made or opened
    // must not pass for a confirmed login.
    result.Set(const_cast<char*>("no login dialog"));
    COS_DlogMgr* manager = ZIM_GetDlogMgr();
    if (manager == nullptr)
        return;
    CString* target = profile;
    manager->OpenDlogf(openFlags, id, reinterpret_cast<long>(&target), reinterpret_cast<long>(&result), 0L);
}

CB_LLArray* ZIMX_LoginPrefs()
{
    CB_LLArray* prefs = gOS_ZIMMainPtr != nullptr ? gOS_ZIMMainPtr->GetPreferences() : nullptr;
    return prefs != nullptr ? prefs->InsArrayOnlyIfNotExist(kZIMX_LoginPrefsArray) : nullptr;
}
