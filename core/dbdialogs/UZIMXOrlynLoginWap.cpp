// UZIMXOrlynLoginWap.cpp — the database-file login's fields, buttons and picture, and the
// path of a dropped file.
#include "dbdialogs/UZIMXOrlynLoginWap.h"

#include <cstring>
#include <new>
#include <string>

#include "dbdialogs/ZIMX_LoginDialogs.h"
#include "dialog/UOS_DlogItem_Uni_Edit.h"
#include "foundation/UString.h"

namespace {

const ZIMX_LoginField kFields[] = {
    {2, "Login", "User", kZIMX_LoginKey_None, false},
    {4, "Login", "Pass", kZIMX_LoginKey_None, false},
    {6, "Login", "TCPIP", kZIMX_LoginKey_None, false},
};
const ZIMX_LoginLayout kLayout = {kFields, 3, 8, 7, 9, 30008, false, false};

}  // namespace

CZIMXOrlynLoginWap::CZIMXOrlynLoginWap(long resID, long openFlags, CB_Array<long>* params, COS_Dlog* parent)
    : CZIMXLoginWap(kLayout, resID, openFlags, params, parent)
{
}

void CZIMXOrlynLoginWap::WAPDragFileOW(long, CString& paths)
{
    COS_DlogItem_Uni_Edit* path = Field(6);
    const char* text = paths.Get();
    if (!mReady || path == nullptr || text == nullptr)
        return;
    // One path per row: the first row is the path.
    std::string first(text, strcspn(text, "\r\n"));
    path->SetTextOW(first.data());
}
