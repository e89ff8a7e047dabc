// UOS_DlogItem_Uni_Check.h — COS_DlogItem_Uni_Check, the check box: its state, change
// tracking and its value in a container.
#pragma once

#include "dialog/UOS_DlogItem_Uni.h"

class CString;

class COS_DlogItem_Uni_Check : public COS_DlogItem_Uni {
public:
    COS_DlogItem_Uni_Check(COS_Dlog* dialog, long itemNo) : COS_DlogItem_Uni(dialog, itemNo) {}

    // --- Platform operations from slot 32; the defaults report "Not Implemted" (29015).
    virtual short SetTitleOW(char* title);
    virtual short GetStateOW();
    virtual short SetStateOW(short state);

    void CacheDirty() override;
    short IsDirty() override;
    // The title, then the state: on when option 22 is at least 1. 29002 without options.
    short WAPLoadItemDataOW() override;
    // The low 16 bits of the container's int32 item, else the default; answers 1.
    short LoadItemDataFromArrayOW(CB_LLArray* array, long id, long dflt) override;
    short WriteItemDataToArrayOW(CB_LLArray* array, long id) override;
    short WriteItemAsInt32DataToArrayOW(CB_LLArray* array, long id) override;
    long GetBaseLine() override;

    short SetTitle(CString& title);
    // Marks the dialog changed, then SetStateOW.
    short SetState(short state);

protected:
    short mCachedState = 0;
};
