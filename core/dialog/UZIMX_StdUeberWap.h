// UZIMX_StdUeberWap.h — the framework's about box (dialog 30012): a tab control whose pages
// (version list 30013, video logo 30014, picture logo 30015) the application chooses, and the
// bottom picture.
#pragma once
#include "dialog/UOS_Dlog.h"

class COS_DlogItem_Uni_Tab;

enum : long {
    kZIMX_AboutDlogID = 30012,
    kZIMX_AboutVersionPageID = 30013,
    kZIMX_AboutVideoPageID = 30014,
    kZIMX_AboutPicturePageID = 30015,
};

class CZIMX_StdUeberWap : public COS_Dlog {
public:
    using COS_Dlog::COS_Dlog;

    void WAPInitOW() override;
    void WAPLoadItemDataOW() override;
    // Answers the tab control's question whether a page may be added (message 10).
    void WAPMsgHandlerOW(long msg, long value, CB_Array<long>* params) override;
    void WAPFirstVisibleOW() override {}
    void WAPUserActionOW(long, short) override {}
    void WAPItemStateOW() override {}
    void WAPCloseOW(long) override {}
    short WAPQueryCloseOW() override { return 0; }

private:
    COS_DlogItem_Uni_Tab* mTabs = nullptr;  // item 1
};
