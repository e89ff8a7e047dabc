// UOS_DlogItem_Uni_ProgressBar.h — COS_DlogItem_Uni_ProgressBar, the progress bar, whose
// platform control takes 16-bit values; and COS_DlogItem_Uni_Wait, the wait indicator.
#pragma once

#include "dialog/UOS_DlogItem_Uni.h"

class COS_DlogItem_Uni_ProgressBar : public COS_DlogItem_Uni {
public:
    COS_DlogItem_Uni_ProgressBar(COS_Dlog* dialog, long itemNo) : COS_DlogItem_Uni(dialog, itemNo) {}

    // --- Platform operations from slot 32; the defaults report "Not Implemted" (29015).
    virtual short SetUpProgressOW(long max, long value);
    virtual short SetCurValueOW(long value);

    short WAPLoadItemDataOW() override { return 0; }

    // A maximum above 32767 becomes 32767 with the value scaled by the same factor; a
    // negative maximum is an empty range (0, value 0). Stores both, then SetUpProgressOW.
    short SetUpProgress(long max, long value);
    long GetMax() const { return mMax; }
    long GetValue() const { return mValue; }

protected:
    long mMax = 0;
    long mValue = 0;
};

class COS_DlogItem_Uni_Wait : public COS_DlogItem_Uni {
public:
    COS_DlogItem_Uni_Wait(COS_Dlog* dialog, long itemNo) : COS_DlogItem_Uni(dialog, itemNo) {}
};
