// UOS_DlogResource.cpp — COS_DlogResource: loading, the typed accessors, the item cache, the
// builders, texts per language and the unit conversions of a dialog description.
#include "dialog/UOS_DlogResource.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "foundation/UB_LLArray.h"
#include "foundation/UOS_StringResource.h"
#include "foundation/UString.h"
#include "foundation/ZIM_ResourceRecords.h"
#include "foundation/ZIM_globale.h"
#include "platform/UOS_ZIMMain.h"

namespace {
// Holds a dialog description as a tree of records and reads or changes it by key: an info array
// for the whole dialog and one numbered array per item, with texts nested by language. The load
// paths replace or refill the tree, drop the cached item and then let Init derive the pixel
// factors from the info array. Item accessors go through SetCurDlogItemNo, which finds or adds the
// record and caches it, so runs of calls on one item skip the search. The builders are layered on
// the same setters. Sizes are stored in resource units and converted with the factors on the way
// in and out.
const char kSourceFile[] = "zim3/Zim/XDialog/UOS_DlogResource";
constexpr unsigned long kResTypeXDLG = 0x58444C47ul;  // 'XDLG'

// The nested array of a container item, or null for any other kind.
CB_LLArray* ArrayOf(CB_LLItem* item)
{
    // The item must not be null. Its type tag is tested before the second cast, because only a
    // container item may be treated as a CX_LLArray.
    auto* typed = static_cast<CX_LLTypeBase*>(item);
    if (typed->GetType() != kZIMTag_Array)
        return nullptr;
    return static_cast<CX_LLArray*>(typed)->GetValue<CB_LLArray*>();
}

long ItemNumberOf(CB_LLArray* record)
{
    // A record without a number reads as 0, so a search for item 0 would match it.
    return record->GetValue<long>(kItemKey_No, 0);
}

// A double into the 32-bit range, truncated toward zero; NaN reads 0.
long ClampToLong(double value)
{
    // NaN is the one value unequal to itself. It has to be caught first, since both range tests
    // below are false for it and converting it to an integer is undefined.
    if (!(value == value))
        return 0;
    // The limits are those of 32 bits even where long is wider, because the results are stored
    // through SetWithInt32.
    if (value >= static_cast<double>(INT32_MAX))
        return INT32_MAX;
    if (value <= static_cast<double>(INT32_MIN))
        return INT32_MIN;
    return static_cast<long>(std::trunc(value));
}

// The application's current language stands in for the argument 1.
long ResolveLanguage(long language)
{
    return language == 1 ? ZIM_GetCurrentLanguage() : language;
}
}  // namespace

// Folder that JUXLoadFromFile puts in front of its path; null selects the default folder there.
char* gJUXModuleFolder = nullptr;

COS_DlogResource::COS_DlogResource()
{
    // The result is not looked at: without a tree Init just leaves both factors at 1.0, and the
    // accessors answer with an error.
    CreateDefaultResourceData();
    Init();
}

COS_DlogResource::COS_DlogResource(CB_LLArray& tree)
{
    // Works on a copy, so later changes do not reach the caller's tree.
    mResource = ZIM_CopyRecordContainer(tree);
    if (mResource == nullptr)
        ZIM_CONSTRUCT_FAILED(this);
    Init();
}

// Borrows the caller's tree: the destructor leaves it alone, and it must outlive this object or
// its replacement by a load. Edits go straight into it, and even Init may add an empty info array.
COS_DlogResource::COS_DlogResource(CB_LLArray* tree) : mResource(tree), mOwnsResource(0)
{
    Init();
}

COS_DlogResource::~COS_DlogResource()
{
    if (mOwnsResource)
        delete mResource;
}

// The common answer when a tree, record or nested array is not there. The caller passes its own
// __LINE__, so the trace points at the failing method and not at this helper.
short COS_DlogResource::NoTree(long line)
{
    return ZIM_TraceFail(kZIMErr_Missing, kSourceFile, line);
}

// ---------------------------------------------------------------------------------------
// Loading and writing

short COS_DlogResource::CreateDefaultResourceData()
{
    // The new container is made before the old one is given up, so running out of memory leaves
    // the current tree in place.
    CB_LLArray* fresh = ZIM_NewRecordContainer(kSourceFile, __LINE__);
    if (fresh == nullptr)
        return kZIMErr_NewFailed;
    if (mOwnsResource)
        delete mResource;
    mResource = fresh;
    mOwnsResource = 1;
    // The cached item pointed into the tree just replaced.
    ResetItemCache();
    return 0;
}

void COS_DlogResource::Init()
{
    // Set first, so that each early return below leaves the plain scale and no factor from an
    // earlier tree survives a reload.
    mFactorX = mFactorY = 1.0;
    if (mResource == nullptr)
        return;
    long on = 0;
    // Goes through GetXRes_DLOG_Info_, which inserts the info array when it does not exist yet. A
    // missing switch reads 0 and means no scaling.
    GetDLOG_INFO(kDlogInfo_FactorOn, on);
    if (on == 0)
        return;
    CB_LLArray* info = mResource->GetAsArray(kDlogKey_Info);
    CString* text = info != nullptr ? info->GetAsCString(kDlogInfo_Factor) : nullptr;
    // The factor is stored as text, for example "1.25" gives 1.25. Missing text, or text that does
    // not start with a number, gives 0.0 and is turned down by the test below.
    double factor = text != nullptr && !text->IsNil() ? std::strtod(text->Get(), nullptr) : 0.0;
    // A factor that is not a positive finite number would give negative or meaningless
    // sizes: such a description keeps the plain scale.
    if (!std::isfinite(factor) || factor <= 0.0)
        return;
    mFactorX = mFactorY = factor;
}

short COS_DlogResource::LoadFromResource(long id)
{
    CB_LLArray* loaded = nullptr;
    short err = ZIM_ReadRecordResource(kResTypeXDLG, id, loaded);
    if (err != 0) {
        return ZIM_TRACE_FAIL(err);
    }
    // The old tree goes only after the read succeeded; a failed load returns above with the tree,
    // the cache and the factors unchanged.
    if (mOwnsResource)
        delete mResource;
    mResource = loaded;
    mOwnsResource = 1;
    ResetItemCache();
    Init();
    return 0;
}

short COS_DlogResource::ReadFile(const char* path)
{
    // Reads into the existing tree object and does not make a new one, so a tree must be there
    // already. Ownership stays as it was: with a borrowed tree the caller's own tree receives the
    // contents.
    if (mResource == nullptr)
        return NoTree(__LINE__);
    CString buffer;
    buffer.Set(const_cast<char*>(path));
    short err = mResource->ReadFromFile(buffer.Get());
    if (err != 0)
        ZIM_TraceErr(err, kSourceFile, __LINE__);
    // Done after a failed read too, since the read may already have changed the tree, which would
    // leave the cached item and the factors out of date.
    ResetItemCache();
    Init();
    return err;
}

short COS_DlogResource::JUXLoadFromFile(long id)
{
    // Folder names are separated by colons. With the folder "HD:Mod" and id 12 the path is
    // "HD:Mod:JUXResources:12.xdlg".
    CString path;
    if (gJUXModuleFolder != nullptr)
        path.Sprintf(const_cast<char*>("%s:JUXResources:%ld.xdlg"), gJUXModuleFolder, id);
    else
        path.Sprintf(const_cast<char*>(":XTension:JUX-Module:JUXResources:%ld.xdlg"), id);
    return ReadFile(path.Get());
}

short COS_DlogResource::LoadFromFile(long id)
{
    // 64 bytes are enough for any id: 15 characters before the number, at most 20 for a 64-bit
    // long with its sign, 5 after it and the closing zero make 41.
    char path[64];
    snprintf(path, sizeof path, ":DlogResources:%ld.xdlg", id);
    return ReadFile(path);
}

short COS_DlogResource::LoadFromArray(CB_LLArray* tree)
{
    if (tree == nullptr)
        return NoTree(__LINE__);
    // The copy is taken before the old tree is deleted. That keeps the old one on failure, and it
    // also lets the caller pass the tree this object already holds.
    CB_LLArray* copy = ZIM_CopyRecordContainer(*tree);
    if (copy == nullptr) {
        ZIM_TraceNewFailed(kSourceFile, __LINE__);
        return kZIMErr_NewFailed;
    }
    if (mOwnsResource)
        delete mResource;
    mResource = copy;
    mOwnsResource = 1;
    ResetItemCache();
    Init();
    return 0;
}

short COS_DlogResource::WriteToFile(long id)
{
    short err = ZIM_WriteRecordFile(mResource, "DlogResources", id);
    if (err != 0)
        return ZIM_TRACE_FAIL(err);
    return 0;
}

// ---------------------------------------------------------------------------------------
// Whole dialog

short COS_DlogResource::GetXRes_DLOG_ResID(long& id)
{
    if (mResource == nullptr)
        return NoTree(__LINE__);
    id = mResource->GetValue<long>(kDlogKey_ResID, 0);
    return 0;
}

short COS_DlogResource::SetXRes_DLOG_ResID(long id)
{
    if (mResource == nullptr)
        return NoTree(__LINE__);
    return mResource->SetWithInt32(kDlogKey_ResID, id) ? 0 : kZIMErr_Missing;
}

short COS_DlogResource::GetXRes_DLOG_Enum(CString& name)
{
    // Cleared before the tree is checked, so a failing call does not leave the caller's old text
    // in name.
    name.SetNil();
    if (mResource == nullptr)
        return NoTree(__LINE__);
    mResource->GetAsCString(kDlogKey_Enum, name);
    return 0;
}

short COS_DlogResource::SetXRes_DLOG_Enum(char* name)
{
    if (mResource == nullptr)
        return NoTree(__LINE__);
    return mResource->SetWithCString(kDlogKey_Enum, name) ? 0 : kZIMErr_Missing;
}

CB_LLArray* COS_DlogResource::GetXRes_DLOG_Info_()
{
    if (mResource == nullptr)
        return nullptr;
    // Inserts the array on first use, so even the getters built on this can change the tree. A
    // null result means that there is no tree or that the insertion failed.
    return mResource->InsArrayOnlyIfNotExist(kDlogKey_Info);
}

short COS_DlogResource::GetDLOG_INFO(long key, long& value)
{
    CB_LLArray* info = GetXRes_DLOG_Info_();
    if (info == nullptr)
        return NoTree(__LINE__);
    // An absent key reads 0 and is not an error, so the caller cannot tell it from a stored 0.
    value = info->GetValue<long>(key, 0);
    return 0;
}

short COS_DlogResource::SetDLOG_INFO(long key, long value)
{
    CB_LLArray* info = GetXRes_DLOG_Info_();
    if (info == nullptr)
        return NoTree(__LINE__);
    return info->SetWithInt32(key, value) ? 0 : kZIMErr_Missing;
}

// Converts the stored units with the horizontal factor. On an error pixels keeps the caller's
// value; the other size getters work the same way.
short COS_DlogResource::Get_DLOG_Width(long& pixels)
{
    long units = 0;
    short err = GetDLOG_INFO(kDlogInfo_Width, units);
    if (err == 0)
        pixels = MapResPosToPixel(units, mFactorX);
    return err;
}

short COS_DlogResource::Get_DLOG_Heigth(long& pixels)
{
    long units = 0;
    short err = GetDLOG_INFO(kDlogInfo_Height, units);
    if (err == 0)
        pixels = MapResPosToPixel(units, mFactorY);
    return err;
}

short COS_DlogResource::Set_DLOG_Width(long pixels)
{
    return SetDLOG_INFO(kDlogInfo_Width, MapPixelToResPos(pixels, mFactorX));
}

short COS_DlogResource::Set_DLOG_Heigth(long pixels)
{
    return SetDLOG_INFO(kDlogInfo_Height, MapPixelToResPos(pixels, mFactorY));
}

short COS_DlogResource::Get_DLOG_Max_Width(long& pixels)
{
    long units = 0;
    short err = GetDLOG_INFO(kDlogInfo_MaxWidth, units);
    if (err == 0)
        pixels = MapResPosToPixel(units, mFactorX);
    return err;
}

short COS_DlogResource::Get_DLOG_Max_Heigth(long& pixels)
{
    long units = 0;
    short err = GetDLOG_INFO(kDlogInfo_MaxHeight, units);
    if (err == 0)
        pixels = MapResPosToPixel(units, mFactorY);
    return err;
}

CB_LLArray* COS_DlogResource::Get_DLOG_Titel_Array()
{
    CB_LLArray* info = GetXRes_DLOG_Info_();
    return info != nullptr ? info->InsArrayOnlyIfNotExist(kDlogInfo_Title) : nullptr;
}

short COS_DlogResource::Get_DLOG_Title(CString& title, long language)
{
    title.SetNil();
    CB_LLArray* info = GetXRes_DLOG_Info_();
    if (info == nullptr)
        return NoTree(__LINE__);
    // Unlike the info array, the title array is not created by reading: a dialog without one gets
    // kZIMErr_Missing from GetLanguText.
    return GetLanguText(title, info, kDlogInfo_Title, language);
}

short COS_DlogResource::Set_DLOG_Title(char* title, long language)
{
    CB_LLArray* info = GetXRes_DLOG_Info_();
    if (info == nullptr)
        return NoTree(__LINE__);
    return SetLanguText(title, info, kDlogInfo_Title, language);
}

short COS_DlogResource::Get_DLOG_Factor(short& present, CString& factor)
{
    factor.SetNil();
    CB_LLArray* info = GetXRes_DLOG_Info_();
    if (info == nullptr)
        return NoTree(__LINE__);
    present = info->GetValue<short>(kDlogInfo_FactorOn, 0);
    info->GetAsCString(kDlogInfo_Factor, factor);
    return 0;
}

short COS_DlogResource::Set_DLOG_Factor(short present, CString& factor)
{
    CB_LLArray* info = GetXRes_DLOG_Info_();
    if (info == nullptr)
        return NoTree(__LINE__);
    if (!info->SetWithInt32(kDlogInfo_FactorOn, present) || !info->SetWithCString(kDlogInfo_Factor, factor))
        return kZIMErr_Missing;
    // The factors are derived values and must be worked out again. Stored units are not converted,
    // so a width of 100 units that gave 100 pixels at 1.0 gives 150 at 1.5.
    Init();
    return 0;
}

// ---------------------------------------------------------------------------------------
// Items

void COS_DlogResource::ResetItemCache()
{
    // Needed whenever the tree is replaced or refilled or the cached record is deleted, because
    // mCurItem points into the tree. The null pointer marks the cache as empty; the number alone
    // does not.
    mCurItemNo = 0;
    mCurItem = nullptr;
}

CB_LLArray* COS_DlogResource::GetDlogItemArray(long item)
{
    if (mResource == nullptr)
        return nullptr;
    // Walked by hand, so the tree's own cursor (SetupNextDlogItem) stays where it is.
    for (CB_LLItem* it = mResource->GetFirst(); it != nullptr; it = it->GetNext()) {
        if (static_cast<CX_LLTypeBase*>(it)->GetID() != kDlogKey_Item)
            continue;
        CB_LLArray* record = ArrayOf(it);
        // With duplicate numbers the first record in tree order wins.
        if (record != nullptr && ItemNumberOf(record) == item)
            return record;
    }
    return nullptr;
}

// Makes the item current and returns its record, which still belongs to the tree. With create set,
// an unknown number is added; the getters and setters for items pass 1, so merely reading an
// unknown item inserts it.
CB_LLArray* COS_DlogResource::SetCurDlogItemNo(long item, short create)
{
    if (mResource == nullptr)
        return nullptr;
    // The pointer is tested as well as the number, since an empty cache holds number 0 and would
    // otherwise match a request for item 0.
    if (mCurItem != nullptr && mCurItemNo == item)
        return mCurItem;
    CB_LLArray* record = GetDlogItemArray(item);
    if (record == nullptr && create) {
        record = mResource->InsArray(kDlogKey_Item, 0);
        if (record != nullptr && !record->AddInt32(kItemKey_No, item)) {
            // A record without its number could not be found again under that number, so the
            // half-made one is taken out of the tree.
            mResource->DeleteCB_LLArray(record);
            record = nullptr;
        }
    }
    if (record == nullptr) {
        // A failed lookup also drops the former current item, so AddPopupItemEntry cannot add to
        // the wrong one afterwards.
        ResetItemCache();
        return nullptr;
    }
    mCurItemNo = item;
    mCurItem = record;
    return record;
}

short COS_DlogResource::GetITEM_INFO(long item, long key, long& value)
{
    CB_LLArray* record = SetCurDlogItemNo(item, 1);
    if (record == nullptr)
        return NoTree(__LINE__);
    value = record->GetValue<long>(key, 0);
    return 0;
}

short COS_DlogResource::SetITEM_INFO(long item, long key, long value)
{
    CB_LLArray* record = SetCurDlogItemNo(item, 1);
    if (record == nullptr)
        return NoTree(__LINE__);
    return record->SetWithInt32(key, value) ? 0 : kZIMErr_Missing;
}

short COS_DlogResource::GetItemCoord(long item, long key, long& value, short scale, double factor)
{
    long units = 0;
    short err = GetITEM_INFO(item, key, units);
    // Only a scale of exactly 1 asks for pixels; any other value passes the stored units through
    // unchanged. SetItemCoord follows the same rule.
    if (err == 0)
        value = scale == 1 ? MapResPosToPixel(units, factor) : units;
    return err;
}

short COS_DlogResource::SetItemCoord(long item, long key, long value, short scale, double factor)
{
    return SetITEM_INFO(item, key, scale == 1 ? MapPixelToResPos(value, factor) : value);
}

short COS_DlogResource::Get_Item_Top(long item, long& value, short scale)
{
    // Top and bottom take the vertical factor, left and right the horizontal one. Init sets both
    // to the same number, but the pairing must hold should they ever differ.
    return GetItemCoord(item, kItemKey_Top, value, scale, mFactorY);
}
short COS_DlogResource::Get_Item_Left(long item, long& value, short scale)
{
    return GetItemCoord(item, kItemKey_Left, value, scale, mFactorX);
}
short COS_DlogResource::Get_Item_Bottom(long item, long& value, short scale)
{
    return GetItemCoord(item, kItemKey_Bottom, value, scale, mFactorY);
}
short COS_DlogResource::Get_Item_Right(long item, long& value, short scale)
{
    return GetItemCoord(item, kItemKey_Right, value, scale, mFactorX);
}
short COS_DlogResource::Set_Item_Top(long item, long value, short scale)
{
    return SetItemCoord(item, kItemKey_Top, value, scale, mFactorY);
}
short COS_DlogResource::Set_Item_Left(long item, long value, short scale)
{
    return SetItemCoord(item, kItemKey_Left, value, scale, mFactorX);
}
short COS_DlogResource::Set_Item_Bottom(long item, long value, short scale)
{
    return SetItemCoord(item, kItemKey_Bottom, value, scale, mFactorY);
}
short COS_DlogResource::Set_Item_Right(long item, long value, short scale)
{
    return SetItemCoord(item, kItemKey_Right, value, scale, mFactorX);
}

short COS_DlogResource::Get_Item_Enum(long item, CString& name)
{
    name.SetNil();
    CB_LLArray* record = SetCurDlogItemNo(item, 1);
    if (record == nullptr)
        return NoTree(__LINE__);
    // Item records keep their name under the same key as the dialog itself; the two do not clash
    // because they lie in different arrays.
    record->GetAsCString(kDlogKey_Enum, name);
    return 0;
}

short COS_DlogResource::Set_Item_Enum(long item, char* name)
{
    CB_LLArray* record = SetCurDlogItemNo(item, 1);
    if (record == nullptr)
        return NoTree(__LINE__);
    return record->SetWithCString(kDlogKey_Enum, name) ? 0 : kZIMErr_Missing;
}

CB_LLArray* COS_DlogResource::Get_Item_Options(long item)
{
    CB_LLArray* record = SetCurDlogItemNo(item, 1);
    // Created on first use like the info array, so reading a title or tool tip can add an empty
    // options array to the item.
    return record != nullptr ? record->InsArrayOnlyIfNotExist(kItemKey_Options) : nullptr;
}

short COS_DlogResource::Get_Item_Title(long item, CString& title, long language)
{
    title.SetNil();
    CB_LLArray* options = Get_Item_Options(item);
    if (options == nullptr)
        return NoTree(__LINE__);
    return GetLanguText(title, options, kItemOpt_Title, language);
}

short COS_DlogResource::Set_Item_Title(long item, char* title, long language)
{
    CB_LLArray* options = Get_Item_Options(item);
    if (options == nullptr)
        return NoTree(__LINE__);
    return SetLanguText(title, options, kItemOpt_Title, language);
}

short COS_DlogResource::Get_Item_ToolTip(long item, CString& text, long language)
{
    text.SetNil();
    CB_LLArray* options = Get_Item_Options(item);
    if (options == nullptr)
        return NoTree(__LINE__);
    return GetLanguText(text, options, kItemOpt_ToolTip, language);
}

short COS_DlogResource::Set_Item_ToolTip(long item, char* text, long language)
{
    CB_LLArray* options = Get_Item_Options(item);
    if (options == nullptr)
        return NoTree(__LINE__);
    return SetLanguText(text, options, kItemOpt_ToolTip, language);
}

short COS_DlogResource::Get_Item_OptionValue(long item, long& value, long dflt)
{
    CB_LLArray* options = Get_Item_Options(item);
    if (options == nullptr)
        return NoTree(__LINE__);
    value = options->GetValue<long>(item, dflt);
    return 0;
}

short COS_DlogResource::Set_Item_OptionValue(long item, long value)
{
    CB_LLArray* options = Get_Item_Options(item);
    if (options == nullptr)
        return NoTree(__LINE__);
    return options->SetWithInt32(item, value) ? 0 : kZIMErr_Missing;
}

short COS_DlogResource::AddPopupItemEntry(CString& text, long value)
{
    // Works on the current item and takes no number, so an item must have been made current first,
    // by SetCurDlogItemNo, NextDlogItem or an accessor called with its number.
    if (mCurItem == nullptr)
        return NoTree(__LINE__);
    CB_LLArray* options = mCurItem->InsArrayOnlyIfNotExist(kItemKey_Options);
    if (options == nullptr || !options->SetWithInt32(kItemOpt_Extra, 0))
        return NoTree(__LINE__);
    // InsArray adds a new entry on each call, so entries with equal text stay separate.
    CB_LLArray* entry = options->InsArray(kItemOpt_PopupEntry, 0);
    if (entry == nullptr)
        return NoTree(__LINE__);
    short err = SetLanguText(text.Get(), entry, kItemOpt_PopupText, 1);
    CString number;
    // The value is stored as decimal text, so 42 becomes "42", and a reader has to convert it
    // back.
    number.Sprintf(const_cast<char*>("%ld"), value);
    if (!entry->SetWithCString(kItemOpt_PopupValue, number))
        err = kZIMErr_Missing;
    return err;
}

short COS_DlogResource::Get_Item_SelectedInfo(long item, long& value)
{
    CB_LLArray* record = SetCurDlogItemNo(item, 1);
    // Here a missing key is an error, unlike in GetITEM_INFO: the caller can tell "nothing stored"
    // from a stored 0, and value stays untouched.
    if (record == nullptr || record->GetAsInt32(kItemKey_Selected) == nullptr)
        return kZIMErr_Missing;
    value = record->GetValue<long>(kItemKey_Selected, 0);
    return 0;
}

short COS_DlogResource::Remove_Items_SelectedInfo()
{
    if (mResource == nullptr)
        return NoTree(__LINE__);
    for (CB_LLItem* it = mResource->GetFirst(); it != nullptr; it = it->GetNext()) {
        CB_LLArray* record = static_cast<CX_LLTypeBase*>(it)->GetID() == kDlogKey_Item ? ArrayOf(it) : nullptr;
        // Deletes inside the item's own record only, so the outer walk over the tree stays valid.
        if (record != nullptr)
            record->DeleteAllItems(kItemKey_Selected);
    }
    return 0;
}

long COS_DlogResource::GetNextItemNo()
{
    // Starting at 0 makes the first item of an empty dialog number 1. Gaps are not filled: items 3
    // and 7 give 8.
    long largest = 0;
    if (mResource != nullptr) {
        for (CB_LLItem* it = mResource->GetFirst(); it != nullptr; it = it->GetNext()) {
            CB_LLArray* record =
                static_cast<CX_LLTypeBase*>(it)->GetID() == kDlogKey_Item ? ArrayOf(it) : nullptr;
            if (record != nullptr && ItemNumberOf(record) > largest)
                largest = ItemNumberOf(record);
        }
    }
    return largest + 1;
}

short COS_DlogResource::DeleteItemNo(long item)
{
    CB_LLArray* record = GetDlogItemArray(item);
    if (record == nullptr)
        return kZIMErr_Missing;
    // Must come before the deletion, or the cache would be left pointing at a freed record.
    if (record == mCurItem)
        ResetItemCache();
    mResource->DeleteCB_LLArray(record);
    return 0;
}

void COS_DlogResource::SetupNextDlogItem()
{
    // Rewinds the tree's own cursor; call it before the first NextDlogItem of a walk.
    if (mResource != nullptr)
        mResource->SetupNextItem();
}

CB_LLArray* COS_DlogResource::NextDlogItem()
{
    if (mResource == nullptr)
        return nullptr;
    CB_LLArray* record = mResource->NextCB_LLArray(kDlogKey_Item, nullptr);
    if (record == nullptr)
        return nullptr;
    // The item found becomes the current one, so accessors called with its number use this record
    // without a search. At the end of the walk the last item stays current.
    mCurItem = record;
    mCurItemNo = ItemNumberOf(record);
    return record;
}

short COS_DlogResource::GetItemTypeAsString(CString& name, long type)
{
    static const char* const kNames[] = {"Unknown", "Btn",         "Check", "Edit", "Text",
                                         "List",    "Picture",     "Popup", "ProgressBar",
                                         "Tab",     "Tree",        "Group", "SelControl",
                                         "Browser"};
    const long count = static_cast<long>(sizeof kNames / sizeof kNames[0]);
    // Types count from 1 while the table counts from 0: type 2 reads kNames[1], "Btn", and 14
    // reads "Browser". Values outside 1 to 14 give "Invalid".
    name.Set(const_cast<char*>(type >= 1 && type <= count ? kNames[type - 1] : "Invalid"));
    return 0;
}

// ---------------------------------------------------------------------------------------
// Builders

short COS_DlogResource::NewDialog(long& id)
{
    mBuildErr = 0;
    BuildStep(SetXRes_DLOG_ResID(id));
    BuildStep(Set_DLOG_Title(const_cast<char*>("Unknown"), 1));
    BuildStep(Set_DLOG_Heigth(200));
    BuildStep(Set_DLOG_Width(200));
    BuildStep(SetDLOG_INFO(kDlogInfo_Type, 1));
    return mBuildErr;
}

short COS_DlogResource::AddControl(long type)
{
    const bool wait = type == 16;  // the wait indicator is a small square
    return AddItemRecord(type, 4, 4, wait ? 16 : 56, wait ? 16 : 20);
}

long COS_DlogResource::AddItemRecord(long type, long top, long left, long width, long height)
{
    long item = GetNextItemNo();
    mBuildErr = 0;
    // The first step creates the record, because no item has this number yet; the following
    // setters then find it in the cache.
    BuildStep(SetITEM_INFO(item, kItemKey_Type, type));
    BuildStep(Set_Item_Top(item, top, 1));
    BuildStep(Set_Item_Left(item, left, 1));
    // Items store their edges and not their size. A top of 4 and a height of 20 give a bottom of
    // 24 pixels, which is stored as 12 units at a factor of 2.0.
    BuildStep(Set_Item_Bottom(item, top + height, 1));
    BuildStep(Set_Item_Right(item, left + width, 1));
    return mBuildErr;
}

void COS_DlogResource::BuildStep(short result)
{
    if (result != 0)
        ZIM_TraceErr(result, kSourceFile, __LINE__);
    mBuildErr = result;
}

short COS_DlogResource::AddControl(long type, long top, long left, long width, long height, char* title,
                                   char* enumName, long style)
{
    // Must be asked before AddItemRecord, which works out the same number for itself. With 7 as
    // the largest number both get 8; asked afterwards, this would give 9 and the title would go to
    // a new item.
    long item = GetNextItemNo();
    AddItemRecord(type, top, left, width, height);
    BuildStep(Set_Item_Title(item, title, 1));
    BuildStep(Set_Item_Enum(item, enumName != nullptr ? enumName : const_cast<char*>("")));
    BuildStep(SetITEM_INFO(item, kItemKey_Style, style));
    return mBuildErr;
}

// ---------------------------------------------------------------------------------------
// Texts per language: an array whose item ids are language numbers; 1 as an argument means
// the current language, 1 as a stored key holds the fallback.

short COS_DlogResource::GetLanguText(CString& text, CB_LLArray* parent, long key, long language)
{
    text.SetNil();
    language = ResolveLanguage(language);
    // Only looks the array up and does not create it, so a missing text array is reported as an
    // error.
    CB_LLArray* texts = parent != nullptr ? parent->GetAsArray(key) : nullptr;
    if (texts == nullptr) {
        return ZIM_TRACE_FAIL(kZIMErr_Missing);
    }
    // With current language 3 and argument 1, key 3 is tried first and then key 1. When neither is
    // stored the call still returns 0.
    if (!texts->GetAsCString(language, text))
        texts->GetAsCString(1, text);
    // Lets the application object replace parts of the text after the language is chosen; before
    // that object exists the text is returned as stored.
    if (gOS_ZIMMainPtr != nullptr)
        gOS_ZIMMainPtr->ResourceTxtReplace(text);
    return 0;
}

short COS_DlogResource::SetLanguText(char* text, CB_LLArray* parent, long key, long language)
{
    CB_LLArray* texts = parent != nullptr ? parent->InsArrayOnlyIfNotExist(key) : nullptr;
    if (texts == nullptr)
        return NoTree(__LINE__);
    // Argument 1 writes under the current language's number, so the fallback at key 1 is written
    // only while the current language is itself 1. Null text is stored as an empty string.
    return texts->SetWithCString(ResolveLanguage(language), text != nullptr ? text : const_cast<char*>(""))
               ? 0
               : kZIMErr_Missing;
}

// ---------------------------------------------------------------------------------------
// Units and pixels

long COS_DlogResource::MapResPosToPixel(long units, double factor)
{
    // Adding 0.5 before the cut rounds values from zero upward to the nearest pixel: 10 units at
    // 1.25 are 12.5, plus 0.5 is 13.
    return ClampToLong(static_cast<double>(units) * factor + 0.5);
}

long COS_DlogResource::MapPixelToResPos(long pixels, double factor)
{
    // Avoids a division by zero by returning the pixels unscaled.
    if (factor == 0.0)
        return pixels;
    // Both directions round, so a round trip need not be exact at every factor: at 0.5, 3 units
    // become 2 pixels, and these become 4 units.
    return ClampToLong(static_cast<double>(pixels) / factor + 0.5);
}
