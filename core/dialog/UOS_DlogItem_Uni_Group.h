// UOS_DlogItem_Uni_Group.h — COS_DlogItem_Uni_Group, the group box with its title.
#pragma once

#include "dialog/UOS_DlogItem_Uni.h"

class CString;

class COS_DlogItem_Uni_Group : public COS_DlogItem_Uni {
public:
    COS_DlogItem_Uni_Group(COS_Dlog* dialog, long itemNo) : COS_DlogItem_Uni(dialog, itemNo) {}

    virtual short SetTitleOW(char* title);  // "Not Implemted", 29015

    // The title from the description; the read's code.
    short WAPLoadItemDataOW() override;
    short SetTitle(CString& title);
};
