// UZIMX_StdUmbenennenWap.h — the rename dialog (30001): one text to edit under a prompt and a
// label. Cancel empties the caller's text; OK writes the edit field into it.
#pragma once
#include "dialog/UOS_Dlog.h"

class COS_DlogItem_Uni_Btn;
class COS_DlogItem_Uni_Edit;
class COS_DlogItem_Uni_Text;
class CString;

class CZIMX_StdUmbenennenWap : public COS_Dlog {
public:
    CZIMX_StdUmbenennenWap(long resID, long openFlags, CB_Array<long>* params, COS_Dlog* parent);
    void WAPInitOW() override;
    void WAPLoadItemDataOW() override;
    void WAPItemStateOW() override;
    void WAPUserActionOW(long item, short action) override;

private:
    COS_DlogItem_Uni_Edit* mEdit = nullptr;
    COS_DlogItem_Uni_Text* mLabel = nullptr;
    COS_DlogItem_Uni_Btn* mCancel = nullptr;
    COS_DlogItem_Uni_Btn* mOK = nullptr;
    long mFlags = 0;
    CString* mValue = nullptr;
    short mButtonTitle = 0;
    char* mPrompt = nullptr;
    char* mLabelText = nullptr;
    short* mConfirm = nullptr;
    bool mReady = false;
};
