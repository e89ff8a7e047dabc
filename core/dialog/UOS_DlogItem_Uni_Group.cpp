// UOS_DlogItem_Uni_Group.cpp — COS_DlogItem_Uni_Group: the title from the description.
#include "dialog/UOS_DlogItem_Uni_Group.h"

#include "foundation/UString.h"

// Passes the description's title to the platform's SetTitleOW, even when reading it failed, and
// answers with the read's code, not the setter's.
short COS_DlogItem_Uni_Group::SetTitleOW(char*)
{
    return NotImplemented("UOS_DlogItem_Uni_Group", __LINE__);
}

short COS_DlogItem_Uni_Group::WAPLoadItemDataOW()
{
    CString title;
    short err = ReadTitle(title);
    SetTitle(title);
    return err;
}

short COS_DlogItem_Uni_Group::SetTitle(CString& title)
{
    return SetTitleOW(title.Get());
}
