// UZIMXFileMakerLoginWap.cpp — the FileMaker connector login's fields, buttons and picture,
// and the connector's data source as the default.
#include "dbdialogs/UZIMXFileMakerLoginWap.h"

#include <new>

#include "dbdialogs/ZIMX_LoginDialogs.h"
#include "dialog/UOS_DlogItem_Uni_Edit.h"

namespace {

// Sets up a three-field login that CZIMXLoginWap binds, loads and confirms from this table, and
// adds one step of its own after loading: a default data source for item 6.
const ZIMX_LoginField kFields[] = {
    {2, "Login", "User", kZIMX_LoginKey_User, false},
    {4, "Login", "Pass", kZIMX_LoginKey_None, false},
    {6, "ODBC-Setup", "SystemDSN", kZIMX_LoginKey_DataSource, false},
};
const ZIMX_LoginLayout kLayout = {kFields, 3, 8, 7, 9, 30008, true, true};

}  // namespace

CZIMXFileMakerLoginWap::CZIMXFileMakerLoginWap(long resID, long openFlags, CB_Array<long>* params,
                                               COS_Dlog* parent)
    : CZIMXLoginWap(kLayout, resID, openFlags, params, parent)
{
}

void CZIMXFileMakerLoginWap::WAPLoadItemDataOW()
{
    CZIMXLoginWap::WAPLoadItemDataOW();
    COS_DlogItem_Uni_Edit* source = Field(6);
    // The base has loaded the remembered text by now, so the default only fills a field that is
    // still empty and never replaces a remembered source.
    if (mReady && source != nullptr && source->ExistText() == 0)
        source->SetTextOW(const_cast<char*>("TolvaneConnectFileMaker(6)"));
}
