// UZIMXOracleLoginWap.cpp — the Oracle login's fields, buttons and picture; the alias is
// remembered under a key of its own.
#include "dbdialogs/UZIMXOracleLoginWap.h"

#include <new>

#include "dbdialogs/ZIMX_LoginDialogs.h"

namespace {

const ZIMX_LoginField kFields[] = {
    {2, "Login", "User", kZIMX_LoginKey_User, false},
    {4, "Login", "Pass", kZIMX_LoginKey_None, false},
    {6, "Login", "Alias", kZIMX_LoginKey_Alias, false},
};
const ZIMX_LoginLayout kLayout = {kFields, 3, 8, 7, 9, 30008, true, true};

}  // namespace

CZIMXOracleLoginWap::CZIMXOracleLoginWap(long resID, long openFlags, CB_Array<long>* params, COS_Dlog* parent)
    : CZIMXLoginWap(kLayout, resID, openFlags, params, parent)
{
}

