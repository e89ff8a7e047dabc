// UInstallerPage.cpp — CInstallerPage: the wizard pages' shared binding, close question and
// item operations.
#include "installer/UInstallerPage.h"

#include "dialog/UOS_DlogItem_Uni_Browser.h"
#include "dialog/UOS_DlogItem_Uni_Check.h"
#include "dialog/UOS_DlogItem_Uni_Edit.h"
#include "dialog/UOS_DlogItem_Uni_Picture.h"
#include "dialog/UOS_DlogItem_Uni_ProgressBar.h"
#include "dialog/UOS_DlogItem_Uni_Text.h"
#include "dialog/ZIM_DlogMessages.h"
#include "foundation/UString.h"
#include "installer/UInstallerMain.h"

// Gives the wizard pages their common ground. A page calls BindPage from WAPInitOW, which sets
// mBound; BoundMain hands out the application object only after that succeeded. The item
// operations look their item up by number at each call and do nothing when it is missing or of the
// wrong kind. LeaveForward and LeaveBack pass the page's own id to the application object, which
// picks the page that follows.
CInstallerPage::CInstallerPage(long resID, long openFlags, CB_Array<long>* params, COS_Dlog* parent)
    : COS_Dlog(resID, openFlags, params, parent)
{
}

CInstallerMain* CInstallerPage::Main()
{
    return InstallerMain();
}

CInstallerMain* CInstallerPage::BoundMain()
{
    return mBound ? Main() : nullptr;
}

// Without an application object there is nobody to ask, and the page stays open.
short CInstallerPage::WAPQueryCloseOW()
{
    CInstallerMain* main = Main();
    return main != nullptr && main->DialogCancelSelected() ? 0 : 3;
}

// The argument is the id of the page being left, not of the one to open. With no application
// object the page just closes.
void CInstallerPage::LeaveForward(long pageLeft)
{
    if (CInstallerMain* main = Main())
        main->DialogNextSelected(pageLeft);
    OS_CloseOK();
}

void CInstallerPage::LeaveBack(long pageLeft)
{
    if (CInstallerMain* main = Main())
        main->DialogBackSelected(pageLeft);
    OS_CloseOK();
}

// Stops at the first missing item, so the note appears once however many are missing.
bool CInstallerPage::ItemsBound(std::initializer_list<long> items)
{
    for (long item : items)
        if (GetDlogItem(item) == nullptr) {
            ZIM_ReportDlogItemMissing();
            return false;
        }
    return true;
}

bool CInstallerPage::BindPage(std::initializer_list<long> items, long pictureItem, short pictureID, bool kindsFound)
{
    // When the page's own kind check failed, asking for item -1, which is not expected to exist,
    // brings up the same note and the answer false.
    mBound = kindsFound ? ItemsBound(items) : ItemsBound({-1});
    if (mBound)
        ShowPicture(pictureItem, pictureID);
    return mBound;
}

void CInstallerPage::ShowPicture(long item, short resID)
{
    if (auto* picture = ItemAs<COS_DlogItem_Uni_Picture>(item))
        picture->SetPicture(resID);
}

void CInstallerPage::Show(long item, bool show)
{
    if (COS_DlogItem_Uni* it = GetDlogItem(item))
        it->VisibleOW(show ? 1 : 0);
}

void CInstallerPage::Enable(long item, bool enable)
{
    if (COS_DlogItem_Uni* it = GetDlogItem(item))
        it->EnableOW(enable ? 1 : 0);
}

// The 0 for a missing box is the same as for an unticked one, so a caller cannot tell them apart.
short CInstallerPage::CheckState(long item)
{
    if (auto* check = ItemAs<COS_DlogItem_Uni_Check>(item))
        return check->GetStateOW();
    return 0;
}

void CInstallerPage::SetCheckState(long item, short state)
{
    if (auto* check = ItemAs<COS_DlogItem_Uni_Check>(item))
        check->SetState(state);
}

void CInstallerPage::SetCheckTitle(long item, char* title)
{
    if (auto* check = ItemAs<COS_DlogItem_Uni_Check>(item))
        check->SetTitleOW(title);
}

void CInstallerPage::SetItemTitle(long item, char* text)
{
    if (auto* it = ItemAs<COS_DlogItem_Uni_Text>(item))
        it->SetTitleOW(text);
}

void CInstallerPage::GetEditText(long item, CString& text)
{
    // Cleared first, so the caller's old text does not pass for the field's content.
    text.Set(ZIM_Lit(""));
    if (auto* edit = ItemAs<COS_DlogItem_Uni_Edit>(item))
        edit->GetTextOW(text);
}

void CInstallerPage::SetEditText(long item, char* text)
{
    if (auto* edit = ItemAs<COS_DlogItem_Uni_Edit>(item))
        edit->SetTextOW(text);
}

void CInstallerPage::SetProgress(long item, long maximum, long value)
{
    if (auto* bar = ItemAs<COS_DlogItem_Uni_ProgressBar>(item))
        bar->SetUpProgress(maximum, value);
}

void CInstallerPage::LoadDocument(long item, char* path)
{
    if (auto* browser = ItemAs<COS_DlogItem_Uni_Browser>(item))
        browser->LoadURLFile(path);
}
