// fuzz_dialog_description.cpp — reads any bytes as a dialog description, the way the loaders
// read an 'XDLG' resource or a ".xdlg" file, and asks it everything the platform open and the
// items ask: window settings, title, size limits, and every item's frame, texts and options.
#include <cstddef>
#include <cstdint>

#include <initializer_list>

#include "dialog/UOS_DlogResource.h"
#include "foundation/UB_Array.h"
#include "foundation/UB_LLArray.h"
#include "foundation/UOS_Handle.h"
#include "foundation/UString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    gZIM_StreamFlags = 0;
    CTmpHandle bytes(const_cast<uint8_t*>(data), static_cast<long>(size));
    CB_LLArray* tree = bytes.GetBytesAs_CB_LLArray();
    if (tree == nullptr)
        return 0;
    COS_DlogResource description(tree);
    long value = 0;
    CString text;
    for (long key : {2L, 3L, 5L, 6L, 11L, 12L, 13L, 14L, 16L, 19L})
        description.GetDLOG_INFO(key, value);
    description.Get_DLOG_Width(value);
    description.Get_DLOG_Heigth(value);
    description.Get_DLOG_Max_Width(value);
    description.Get_DLOG_Max_Heigth(value);
    for (long language : {1L, 2L, 0L})
        description.Get_DLOG_Title(text, language);
    description.GetXRes_DLOG_Enum(text);

    // The item numbers first, as the platform open takes them; then each item's facts.
    CB_Array<long> numbers(10);
    description.SetupNextDlogItem();
    while (CB_LLArray* record = description.NextDlogItem())
        numbers.Add(record->GetValue<long>(kItemKey_No, 0));
    for (long i = 0; i < numbers.CountItems(); ++i) {
        long item = numbers.Get(i);
        description.GetITEM_INFO(item, kItemKey_Type, value);
        description.Get_Item_Top(item, value, 1);
        description.Get_Item_Left(item, value, 1);
        description.Get_Item_Bottom(item, value, 1);
        description.Get_Item_Right(item, value, 1);
        description.GetITEM_INFO(item, kItemKey_Anchoring, value);
        description.GetITEM_INFO(item, kItemKey_Style, value);
        description.Get_Item_Title(item, text, 1);
        description.Get_Item_ToolTip(item, text, 2);
        description.Get_Item_Enum(item, text);
        description.Get_Item_OptionValue(item, value, 0);
        description.Get_Item_SelectedInfo(item, value);
    }
    numbers.Free();
    description.GetNextItemNo();
    description.Remove_Items_SelectedInfo();
    delete tree;
    return 0;
}
