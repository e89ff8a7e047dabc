// UOS_DlogItem_Uni_Btn.cpp — COS_DlogItem_Uni_Btn: loading the title and picture from the
// description, the base line and the placeholders of the platform operations.
#include "dialog/UOS_DlogItem_Uni_Btn.h"

#include "dialog/UOS_Dlog.h"
#include "dialog/UOS_DlogResource.h"
#include "foundation/UB_LLArray.h"
#include "foundation/UString.h"

namespace {
// Moves a button's title and optional picture from the dialog description to the platform
// operations, whose placeholders here report an error. Loading sets the title first, then looks
// for a picture. The answers of both steps are dropped, so a failed title read does not show in
// the result.
constexpr const char* kUnit = "UOS_DlogItem_Uni_Btn";
}

short COS_DlogItem_Uni_Btn::SetTitleOW(char*)
{
    return NotImplemented(kUnit, __LINE__);
}

short COS_DlogItem_Uni_Btn::GetTitleOW(CString&)
{
    return NotImplemented(kUnit, __LINE__);
}

short COS_DlogItem_Uni_Btn::SetAsDefaultBtnOW()
{
    return NotImplemented(kUnit, __LINE__);
}

short COS_DlogItem_Uni_Btn::SetAsCancelBtnOW()
{
    return NotImplemented(kUnit, __LINE__);
}

short COS_DlogItem_Uni_Btn::SendClickOW()
{
    return NotImplemented(kUnit, __LINE__);
}

short COS_DlogItem_Uni_Btn::WAPLoadItemDataOW()
{
    CString title;
    ReadTitle(title);
    SetTitle(title);
    // Without style bit 4 the options are not searched: style 6 looks for a picture, style 3 does
    // not.
    CB_LLArray* options = (mStyle & 4) != 0 ? FindOptions() : nullptr;
    if (options != nullptr) {
        CString name;
        if (options->GetAsCString(kItemOpt_Extra, name) != 0) {
            short resID = TranslatePictureName(name.Get());
            // Id 0 means the application knows no picture for the name, so the button keeps its
            // title alone.
            if (resID != 0)
                SetPictureOW(resID);
        }
    }
    return 0;
}

long COS_DlogItem_Uni_Btn::GetBaseLine()
{
    return mDlog != nullptr && mDlog->IsSmallFont() ? 12 : 14;
}

short COS_DlogItem_Uni_Btn::SetTitle(CString& title)
{
    return SetTitleOW(title.Get());
}
