// UZIMX_StdUeberWap.cpp — the about box: the application's name as title, the first page
// shown, and the pages admitted by what the application offers (a movie, a picture).
#include "dialog/UZIMX_StdUeberWap.h"

#include <new>

#include "dialog/UOS_DlogItem_Uni_Picture.h"
#include "dialog/UOS_DlogItem_Uni_Tab.h"
#include "dialog/ZIM_DlogMessages.h"
#include "foundation/UString.h"
#include "platform/UOS_ZIMMain.h"

// Sets up a tab control and a picture, titles the window, and decides for each page the tab
// control asks about whether it may be added. The two items are needed together: if one is
// missing, mTabs is cleared, and WAPLoadItemDataOW then leaves the tabs alone but still sets the
// title. The message handler does not use the items; its answer depends only on the page ID and on
// gOS_ZIMMainPtr.
void CZIMX_StdUeberWap::WAPInitOW()
{
    mTabs = dynamic_cast<COS_DlogItem_Uni_Tab*>(GetItemOfType(1, kDlogItem_Tab));
    auto* picture = dynamic_cast<COS_DlogItem_Uni_Picture*>(GetItemOfType(2, kDlogItem_Picture));
    if (mTabs == nullptr || picture == nullptr) {
        mTabs = nullptr;
        ZIM_ReportDlogItemMissing();
        return;
    }
    picture->SetPicture(static_cast<short>(30008));
}

void CZIMX_StdUeberWap::WAPLoadItemDataOW()
{
    if (gOS_ZIMMainPtr != nullptr) {
        CString title;
        title.Set(gOS_ZIMMainPtr->GetApplicationName());
        OS_SetTitle(title);
    }
    if (mTabs != nullptr && mTabs->CountTabsOW() > 0)
        mTabs->SetCurTabOW(0);
}

void CZIMX_StdUeberWap::WAPMsgHandlerOW(long msg, long, CB_Array<long>* params)
{
    if (msg != kDlogMsg_AddTab || params == nullptr || params->CountItems() < 2)
        return;
    // Parameter 0 is the address of a short carried as a long; the answer goes back through it.
    short* admit = reinterpret_cast<short*>(params->Get(0));
    if (admit == nullptr)
        return;
    long page = params->Get(1);
    // Starts at 0, so an unknown page, or a movie or picture page without the application object,
    // is refused. Page 30014 with a movie ID of 0 gives 0, with 500 it gives 1.
    long offered = 0;
    if (page == kZIMX_AboutVersionPageID)
        offered = 1;
    else if (page == kZIMX_AboutVideoPageID && gOS_ZIMMainPtr != nullptr)
        offered = gOS_ZIMMainPtr->GetAboutVideoResID();
    else if (page == kZIMX_AboutPicturePageID && gOS_ZIMMainPtr != nullptr)
        offered = gOS_ZIMMainPtr->GetAboutPictureResID();
    *admit = offered > 0 ? 1 : 0;
}
