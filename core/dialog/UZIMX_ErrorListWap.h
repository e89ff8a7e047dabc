// UZIMX_ErrorListWap.h — the error list (dialog 30000): the application's error log as list
// rows, with a button that copies it as a table to the clipboard.
#pragma once
#include "dialog/UOS_Dlog.h"
#include "foundation/UString.h"

class CZIMX_ErrorListWap : public COS_Dlog {
public:
    using COS_Dlog::COS_Dlog;
    void WAPInitOW() override;
    void WAPLoadItemDataOW() override;
    void WAPUserActionOW(long item, short action) override;
    CString& CopyText() { return mCopyText; }

private:
    class COS_DlogItem_Uni_List* mList = nullptr;
    CString mCopyText;
};
