// USelectProductWap.cpp — CSelectProductWap: the product page and its system version check.
#include "installer/USelectProductWap.h"

#include <cstdlib>

#include "dialog/UOS_DlogItem_Uni_List.h"
#include "foundation/OS_DataHelpers.h"
#include "foundation/ZIM_globale.h"
#include "installer/UInstallerMain.h"

namespace {

// The first two dot-separated numbers of a version text ("10.4.11" gives 10 and 4).
void MajorMinor(CString& text, long& major, long& minor)
{
    // A null text is read as empty and gives 0 and 0. strtol leaves end at the first character it
    // did not use, so "11" gives 11 and 0, and a third number is ignored.
    const char* p = text.Get() != nullptr ? text.Get() : "";
    char* end = nullptr;
    major = std::strtol(p, &end, 10);
    minor = *end == '.' ? std::strtol(end + 1, nullptr, 10) : 0;
}

}  // namespace

CSelectProductWap::~CSelectProductWap()
{
    // The page can be destroyed between a passed check and the next tick, with the timer still
    // running.
    if (mTimer != nullptr)
        OS_StopTimer(mTimer);
}

void CSelectProductWap::WAPInitOW()
{
    mList = ItemAs<COS_DlogItem_Uni_List>(3);
    BindPage({1, 4, 5, 6, 7, 8}, 1, 20006, mList != nullptr);
}

void CSelectProductWap::WAPLoadItemDataOW()
{
    Show(4, false);
    Show(5, false);
    CInstallerMain* main = Main();
    if (main == nullptr || mList == nullptr)
        return;
    // The product walk is set up before the first NextProduct call. Rows must keep the order of
    // this walk, because SaveInfo stores the row number as the product index.
    main->SetupNextProduct();
    while (CB_LLArray* product = main->NextProduct()) {
        long row = mList->AddRow(-1);
        // The name is shown as it is written, never read as a format.
        mList->SetColText(product->GetAsChar(kProd_Name), 0, row);
    }
    // A saved index that does not fit the list falls back to the first row: -1, or 3 with only two
    // rows, selects row 0.
    long index = main->GetInfo().mProductIndex;
    if (mList->CountRows() > 0)
        mList->SelOnlyThisRowOW(index >= 0 && index < mList->CountRows() ? index : 0, 1);
}

void CSelectProductWap::SaveInfo()
{
    if (Main() != nullptr && mList != nullptr)
        Main()->GetInfo().mProductIndex = mList->GetFirstSelectionOW();
}

// Checks the product at mProductIndex, not the list's selection, so SaveInfo must run first. When
// the system version cannot be read or no product is found, the answer is 1 and the user may go
// on.
short CSelectProductWap::CheckSystemForProduct()
{
    long major = 0, minor = 0, revision = 0;
    if (OS_Version(&major, &minor, &revision) != 0)
        return 1;
    CInstallerMain* main = Main();
    CB_LLArray* product = main != nullptr ? main->GetProduct(main->GetInfo().mProductIndex) : nullptr;
    if (product == nullptr)
        return 1;
    CString lowest(product->GetAsChar(kProd_MinSystem));
    CString highest(product->GetAsChar(kProd_MaxSystem));
    long limitMajor = 0, limitMinor = 0;
    // An empty limit is not checked. The message is built before the comparison, so it has meaning
    // only together with the result 0. With a lowest version of "10.4", system 10.3 fails because
    // the majors are equal and 3 is below 4.
    if (lowest.Len() > 0) {
        mMessage.Set(ZIM_Lit("Product requires MacOSX "));
        mMessage.Add(lowest.Get());
        mMessage.Add(ZIM_Lit("!"));
        MajorMinor(lowest, limitMajor, limitMinor);
        if (major < limitMajor || (major == limitMajor && minor < limitMinor))
            return 0;
    }
    if (highest.Len() > 0) {
        mMessage.Set(ZIM_Lit("Product does not run above MacOSX "));
        mMessage.Add(highest.Get());
        MajorMinor(highest, limitMajor, limitMinor);
        // The revision is not compared: with a highest version of "10.4", system 10.4.11 still
        // passes, and 10.5 fails.
        if (major > limitMajor || (major == limitMajor && minor > limitMinor))
            return 0;
    }
    return 1;
}

void CSelectProductWap::WAPUserActionOW(long item, short)
{
    CInstallerMain* main = Main();
    if (main == nullptr)
        return;
    switch (item) {
    case 7:
        SaveInfo();
        if (CheckSystemForProduct()) {
            // The components page may search the whole applications folder while it loads:
            // items 4 and 5 say so, and the page moves on at the next tick.
            Show(4, true);
            Show(5, true);
            // A second click before the tick finds the timer set and does not start another.
            if (mTimer == nullptr)
                mTimer = OS_StartTimer(1, 0);
        } else {
            main->ShowMessage(kInstMsgInfo, mMessage, ZIM_Lit("Info"));
        }
        break;
    case 6:
        SaveInfo();
        LeaveBack(kInstDlogProduct);
        break;
    case 8:
        main->DialogCancelSelected();
        break;
    default:
        break;
    }
}

void CSelectProductWap::WAPTimerOW(long)
{
    if (mTimer == nullptr)
        return;
    // The timer is stopped and cleared before the page is left, so the move happens once and the
    // destructor has nothing left to stop.
    OS_StopTimer(mTimer);
    mTimer = nullptr;
    LeaveForward(kInstDlogProduct);
}
