// UZIMXmySQLLoginWap.cpp — the MySQL login's fields, buttons and picture.
#include "dbdialogs/UZIMXmySQLLoginWap.h"

#include <new>

#include "dbdialogs/ZIMX_LoginDialogs.h"

namespace {

// Describes the MySQL login as data only: binding, loading, confirming and cancelling are
// inherited from CZIMXLoginWap.
const ZIMX_LoginField kFields[] = {
    {2, "Login", "User", kZIMX_LoginKey_User, false},
    {4, "Login", "Pass", kZIMX_LoginKey_None, false},
    {6, "ODBC-Setup", "SystemDSN", kZIMX_LoginKey_DataSource, false},
    {8, "Login", "TCPIP", kZIMX_LoginKey_Host, false},
    {10, "Login", "Port", kZIMX_LoginKey_Port, false},
};
// The count 5 must match the table's rows and is also kMaxFields, so a sixth row would keep the
// dialog from becoming ready.
const ZIMX_LoginLayout kLayout = {kFields, 5, 12, 11, 13, 30008, true, true};

}  // namespace

CZIMXmySQLLoginWap::CZIMXmySQLLoginWap(long resID, long openFlags, CB_Array<long>* params, COS_Dlog* parent)
    : CZIMXLoginWap(kLayout, resID, openFlags, params, parent)
{
}

