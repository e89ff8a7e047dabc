// UOS_DlogItem_Uni_Text.h — COS_DlogItem_Uni_Text, the static text.
#pragma once

#include "dialog/UOS_DlogItem_Uni.h"

class CString;
class CWString;

class COS_DlogItem_Uni_Text : public COS_DlogItem_Uni {
public:
    COS_DlogItem_Uni_Text(COS_Dlog* dialog, long itemNo) : COS_DlogItem_Uni(dialog, itemNo) {}

    // --- Platform operations from slot 32; the defaults report "Not Implemted" (29015).
    virtual short SetTitleOW(char* text);
    virtual short SetTitleOW(CWString& text);
    // Sets the title to be drawn with the window's next display rather than at once, for a
    // text that may change many times before the window is shown again (a count or a
    // progress text set on every timer tick). The default draws at once, as SetTitleOW.
    virtual short SetTitleForDisplayOW(char* text);

    // The title from the description; the read's code.
    short WAPLoadItemDataOW() override;
    long GetBaseLine() override;

    short SetTitle(CString& text);
    short SetTitleForDisplay(CString& text);
    short SetText(CString& text) { return SetTitle(text); }
};
