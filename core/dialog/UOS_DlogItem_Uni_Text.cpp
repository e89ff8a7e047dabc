// UOS_DlogItem_Uni_Text.cpp — COS_DlogItem_Uni_Text: the text from the description, the
// base line and the placeholders.
#include "dialog/UOS_DlogItem_Uni_Text.h"

#include "dialog/UOS_Dlog.h"
#include "foundation/UString.h"

namespace {
// Lets SetTitle, SetText and the loading of the description end in SetTitleOW, whose two defaults
// only report that they are not implemented, so a platform class has to override them for a title
// to appear.
constexpr const char* kUnit = "UOS_DlogItem_Uni_Text";
}

short COS_DlogItem_Uni_Text::SetTitleOW(char*)
{
    return NotImplemented(kUnit, __LINE__);
}

short COS_DlogItem_Uni_Text::SetTitleOW(CWString&)
{
    return NotImplemented(kUnit, __LINE__);
}

short COS_DlogItem_Uni_Text::SetTitleForDisplayOW(char* text)
{
    return SetTitleOW(text);
}

short COS_DlogItem_Uni_Text::WAPLoadItemDataOW()
{
    CString title;
    short err = ReadTitle(title);
    // Runs even after a failed read; only the read's code is returned.
    SetTitle(title);
    return err;
}

long COS_DlogItem_Uni_Text::GetBaseLine()
{
    return mDlog != nullptr && mDlog->IsSmallFont() ? 9 : 11;
}

short COS_DlogItem_Uni_Text::SetTitle(CString& text)
{
    return SetTitleOW(text.Get());
}

short COS_DlogItem_Uni_Text::SetTitleForDisplay(CString& text)
{
    return SetTitleForDisplayOW(text.Get());
}
