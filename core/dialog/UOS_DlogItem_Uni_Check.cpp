// UOS_DlogItem_Uni_Check.cpp — COS_DlogItem_Uni_Check: state from the description and from
// containers, change tracking, the base line and the placeholders.
#include "dialog/UOS_DlogItem_Uni_Check.h"

#include "dialog/UOS_Dlog.h"
#include "dialog/UOS_DlogResource.h"
#include "foundation/UB_LLArray.h"
#include "foundation/UString.h"
#include "foundation/ZIM_globale.h"

namespace {
// Carries a check box's state between the description, containers and the platform control. The
// control holds the live state; the only copy here is the cached one that IsDirty compares with,
// so CacheDirty must run after loading to set the starting point. Loads go through SetState, which
// also marks the dialog changed, while writes read GetStateOW directly.
constexpr const char* kUnit = "UOS_DlogItem_Uni_Check";
constexpr const char* kSourceFile = "UOS_DlogItem_Uni_Check";
}  // namespace

short COS_DlogItem_Uni_Check::SetTitleOW(char*)
{
    return NotImplemented(kUnit, __LINE__);
}

short COS_DlogItem_Uni_Check::GetStateOW()
{
    return NotImplemented(kUnit, __LINE__);
}

short COS_DlogItem_Uni_Check::SetStateOW(short)
{
    return NotImplemented(kUnit, __LINE__);
}

void COS_DlogItem_Uni_Check::CacheDirty()
{
    mCachedState = GetStateOW();
}

short COS_DlogItem_Uni_Check::IsDirty()
{
    return mCachedState != GetStateOW() ? 1 : 0;
}

short COS_DlogItem_Uni_Check::WAPLoadItemDataOW()
{
    CString title;
    short err = ReadTitle(title);
    SetTitle(title);
    // A failed title read ends here with the state untouched, though the title was already set.
    if (err != 0)
        return err;
    CB_LLArray* options = FindOptions();
    if (options == nullptr) {
        return ZIM_TRACE_FAIL(kZIMErr_Missing);
    }
    // Any positive number counts as on: 5 gives 1, while 0, -1 or a missing option gives 0.
    SetState(options->GetValue<long>(kItemOpt_Value, 0) >= 1 ? 1 : 0);
    return 0;
}

short COS_DlogItem_Uni_Check::LoadItemDataFromArrayOW(CB_LLArray* array, long id, long dflt)
{
    long value = dflt;
    // An item of another type is not converted; the default is used as if the item were missing.
    if (array != nullptr && array->GetItem(id, kZIMTag_Int32) != nullptr)
        value = array->GetValue<long>(id, dflt);
    // Only the low half survives: 65537 becomes 1, and 65536 becomes 0.
    SetState(static_cast<short>(value & 0xFFFF));
    return 1;
}

short COS_DlogItem_Uni_Check::WriteItemDataToArrayOW(CB_LLArray* array, long id)
{
    return array != nullptr ? array->SetWithInt32(id, GetStateOW()) : 0;
}

short COS_DlogItem_Uni_Check::WriteItemAsInt32DataToArrayOW(CB_LLArray* array, long id)
{
    return WriteItemDataToArrayOW(array, id);
}

long COS_DlogItem_Uni_Check::GetBaseLine()
{
    return mDlog != nullptr && mDlog->IsSmallFont() ? 9 : 11;
}

short COS_DlogItem_Uni_Check::SetTitle(CString& title)
{
    return SetTitleOW(title.Get());
}

short COS_DlogItem_Uni_Check::SetState(short state)
{
    Dirty();
    return SetStateOW(state);
}
