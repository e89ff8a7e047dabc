// UOS_DlogItem_Uni_Btn.h — COS_DlogItem_Uni_Btn, the push button: title, default and cancel
// roles, clicks and an optional picture named in the description.
#pragma once

#include "dialog/UOS_DlogItem_Uni.h"

class CString;
struct OpaqueMenuRef;

class COS_DlogItem_Uni_Btn : public COS_DlogItem_Uni {
public:
    COS_DlogItem_Uni_Btn(COS_Dlog* dialog, long itemNo) : COS_DlogItem_Uni(dialog, itemNo) {}

    // --- Platform operations from slot 32; the defaults report "Not Implemted".
    virtual short SetTitleOW(char* title);
    virtual short GetTitleOW(CString& title);
    virtual short SetAsDefaultBtnOW();
    virtual short SetAsCancelBtnOW();
    virtual short SendClickOW();
    virtual void SetPictureOW(long resID) {}
    virtual OpaqueMenuRef* GetMenuHandle() { return nullptr; }

    // The title (option 21); with style bit 4 also the picture named by option 23, when the
    // application translates the name into a resource id. Answers 0.
    short WAPLoadItemDataOW() override;
    long GetBaseLine() override;

    short SetTitle(CString& title);
};
