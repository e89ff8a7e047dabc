// UOS_DlogItem_Uni_Popup.cpp — COS_DlogItem_Uni_Popup: entries with data from the
// description and from tabbed text, finding and selecting, owned data strings, container IO.
#include "dialog/UOS_DlogItem_Uni_Popup.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "dialog/UOS_Dlog.h"
#include "dialog/UOS_DlogResource.h"
#include "foundation/UB_LLArray.h"
#include "foundation/UString.h"
#include "foundation/UWString.h"
#include "foundation/ZIM_globale.h"

namespace {
// Runs a popup menu on platform operations that keep the entries, while this class keeps the
// cached selection and the set of data strings it owns. Each entry carries one pointer-sized
// value, and membership in that set, not the value itself, decides whether it is a string.
// Replacing or deleting data goes through ReleaseData first, or the set would keep strings that no
// entry refers to. The description and tabbed text both fill the menu through AddItem, then attach
// data at the index it returns.
constexpr const char* kUnit = "UOS_DlogItem_Uni_Popup";
constexpr const char* kSourceFile = "UOS_DlogItem_Uni_Popup";

// The number itself becomes the pointer's bits (42 is stored as address 42), so the result must
// never be dereferenced.
void* AsData(long value)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(value));
}
}  // namespace

COS_DlogItem_Uni_Popup::~COS_DlogItem_Uni_Popup()
{
    // Works from the set, not the entries: in this destructor the derived part is already gone, so
    // GetItemDataOW would run the default above and answer null.
    for (CString* text : mOwnedStrings)
        delete text;
    mOwnedStrings.clear();
}

short COS_DlogItem_Uni_Popup::SetCurItemOW(long)
{
    return NotImplemented(kUnit, __LINE__);
}

long COS_DlogItem_Uni_Popup::GetCurItemOW()
{
    return NotImplemented(kUnit, __LINE__);
}

short COS_DlogItem_Uni_Popup::DeleteItemOW(long)
{
    return NotImplemented(kUnit, __LINE__);
}

long COS_DlogItem_Uni_Popup::CountItemsOW()
{
    return NotImplemented(kUnit, __LINE__);
}

long COS_DlogItem_Uni_Popup::AddItemOW(char*)
{
    return NotImplemented(kUnit, __LINE__);
}

long COS_DlogItem_Uni_Popup::AddItemOW(CWString&)
{
    return NotImplemented(kUnit, __LINE__);
}

short COS_DlogItem_Uni_Popup::SetItemTextOW(long, char*)
{
    return NotImplemented(kUnit, __LINE__);
}

short COS_DlogItem_Uni_Popup::SetItemTextOW(long, CWString&)
{
    return NotImplemented(kUnit, __LINE__);
}

short COS_DlogItem_Uni_Popup::GetItemTextOW(long, CString& text)
{
    text.SetNil();
    return NotImplemented(kUnit, __LINE__);
}

short COS_DlogItem_Uni_Popup::SetItemDataOW(long, void*)
{
    return NotImplemented(kUnit, __LINE__);
}

void* COS_DlogItem_Uni_Popup::GetItemDataOW(long)
{
    return nullptr;
}

short COS_DlogItem_Uni_Popup::EnableItemOW(long, short)
{
    return NotImplemented(kUnit, __LINE__);
}

void COS_DlogItem_Uni_Popup::CacheDirty()
{
    // Only the index is remembered: moving from entry 0 to 2 counts as a change, and moving back
    // to 0 undoes it.
    mCachedCur = GetCurItemOW();
}

short COS_DlogItem_Uni_Popup::IsDirty()
{
    return mCachedCur != GetCurItemOW() ? 1 : 0;
}

void COS_DlogItem_Uni_Popup::WAPInitOW()
{
    CB_LLArray* options = FindOptions();
    if (options == nullptr)
        return;
    COS_DlogResource* description = mDlog->GetDlogResource();
    options->SetupNextItem();
    while (CB_LLArray* entry = options->NextCB_LLArray(kItemOpt_PopupEntry, nullptr)) {
        CString work;
        description->GetLanguText(work, entry, kItemOpt_PopupText, 1);
        long index = AddItem(work.Get());
        // The data text replaces the work string when present; else the entry's own text
        // gives its leading number.
        entry->GetAsCString(kItemOpt_PopupValue, work);
        // Text without a leading number gives 0, while "12 pt" gives 12. The entry is new and
        // holds no owned string, so ReleaseData is not needed.
        SetItemDataOW(index, AsData(std::strtol(work.Get(), nullptr, 10)));
    }
    // Comes after the loop because the entry must exist before it can be selected; without the
    // option, entry 0 is chosen.
    SetCurItemOW(options->GetValue<long>(kItemOpt_Extra, 0));
}

short COS_DlogItem_Uni_Popup::LoadItemDataFromArrayOW(CB_LLArray* array, long id, long dflt)
{
    long value = dflt;
    if (array != nullptr && array->GetItem(id, kZIMTag_Int32) != nullptr)
        value = array->GetValue<long>(id, dflt);
    long count = CountItemsOW();
    for (long i = 0; i < count; ++i) {
        // The first entry with the value wins. When none has it, the selection stays as it was and
        // the answer is still 1.
        if (GetItemData(i) == value) {
            SetCurItemOW(i);
            break;
        }
    }
    return 1;
}

short COS_DlogItem_Uni_Popup::WriteItemDataToArrayOW(CB_LLArray* array, long id)
{
    if (array == nullptr)
        return 0;
    long cur = GetCurItemOW();
    // An entry holding a string has no number to store; its address is not one.
    long value = GetItemDataString(cur) != nullptr ? 0 : GetItemData(cur);
    return array->SetWithInt32(id, value);
}

short COS_DlogItem_Uni_Popup::WriteItemAsInt32DataToArrayOW(CB_LLArray* array, long id)
{
    return WriteItemDataToArrayOW(array, id);
}

long COS_DlogItem_Uni_Popup::GetBaseLine()
{
    return mDlog != nullptr && mDlog->IsSmallFont() ? 13 : 15;
}

long COS_DlogItem_Uni_Popup::SetCurItem(long index)
{
    // Must be read before the change. Dirty() is not called here; a new selection shows up through
    // the comparison in IsDirty.
    long previous = GetCurItemOW();
    SetCurItemOW(index);
    return previous;
}

long COS_DlogItem_Uni_Popup::AddItem(char* text)
{
    Dirty();
    return AddItemOW(text);
}

long COS_DlogItem_Uni_Popup::AddItem(CWString& text)
{
    Dirty();
    return AddItemOW(text);
}

short COS_DlogItem_Uni_Popup::SetItem(char* text, long index)
{
    Dirty();
    return SetItemTextOW(Resolve(index), text);
}

short COS_DlogItem_Uni_Popup::SetItem(CWString& text, long index)
{
    Dirty();
    return SetItemTextOW(Resolve(index), text);
}

short COS_DlogItem_Uni_Popup::GetItem(CString& text, long index)
{
    return GetItemTextOW(Resolve(index), text);
}

short COS_DlogItem_Uni_Popup::GetItem(CWString& text, long index)
{
    return GetItemTextOW(Resolve(index), text);
}

short COS_DlogItem_Uni_Popup::GetItem(char* buffer, long index)
{
    if (buffer == nullptr)
        return ZIM_Fail(kZIMErr_ParamErr);
    CString text;
    short err = GetItemTextOW(Resolve(index), text);
    // The length is at most 255, so the closing 0 still fits a 256-byte buffer, and it is written
    // even when the text read fails.
    long length = ZIM_ShortStringLength(text.Get());
    if (length > 0)
        std::memcpy(buffer, text.Get(), static_cast<size_t>(length));
    buffer[length] = 0;
    return err;
}

long COS_DlogItem_Uni_Popup::FindItem(char* text)
{
    long count = CountItemsOW();
    for (long i = 0; i < count; ++i) {
        CString entry;
        if (GetItemTextOW(i, entry) == 0 && text != nullptr && std::strcmp(entry.Get(), text) == 0)
            return i;
    }
    return -1;
}

long COS_DlogItem_Uni_Popup::FindItem(CWString& text)
{
    long count = CountItemsOW();
    for (long i = 0; i < count; ++i) {
        CWString entry;
        // The lengths are compared first so that memcmp cannot read past the shorter text.
        if (GetItemTextOW(i, entry) == 0 && entry.Len() == text.Len() &&
            std::memcmp(entry.Get(), text.Get(), sizeof(unsigned short) * static_cast<size_t>(text.Len())) == 0)
            return i;
    }
    return -1;
}

void COS_DlogItem_Uni_Popup::ReleaseData(long index)
{
    // The value may be a plain number, so the cast pointer is only looked up by address and not
    // dereferenced until the set confirms it.
    auto* text = static_cast<CString*>(GetItemDataOW(index));
    auto it = mOwnedStrings.find(text);
    if (it == mOwnedStrings.end())
        return;
    mOwnedStrings.erase(it);
    delete text;
    // Clears the entry so that it does not keep the address of the freed string.
    SetItemDataOW(index, nullptr);
}

// The size argument is ignored: the pointer itself is the value, and the memory it may point to is
// not copied.
short COS_DlogItem_Uni_Popup::SetItemData(long index, void* data, long)
{
    Dirty();
    index = Resolve(index);
    // Storing the same value again must not free the string that the entry goes on holding.
    if (GetItemDataOW(index) != data)
        ReleaseData(index);
    short err = SetItemDataOW(index, data);
    if (err != 0)
        return ZIM_TRACE_FAIL(err);
    return 0;
}

short COS_DlogItem_Uni_Popup::GetItemData(long index, void* buffer, long size)
{
    void* value = GetItemDataOW(Resolve(index));
    if (buffer == nullptr)
        return ZIM_Fail(kZIMErr_ParamErr);
    // With 8-byte pointers, a size of 8 or more gets the whole value, 4 to 7 the low 32 bits, and
    // below 4 nothing is written though the answer is still 0.
    if (size >= static_cast<long>(sizeof(value))) {
        std::memcpy(buffer, &value, sizeof(value));
    } else if (size >= 4) {
        int32_t low = static_cast<int32_t>(reinterpret_cast<intptr_t>(value));
        std::memcpy(buffer, &low, sizeof(low));
    }
    return 0;
}

long COS_DlogItem_Uni_Popup::GetItemData(long index)
{
    return static_cast<long>(reinterpret_cast<intptr_t>(GetItemDataOW(index)));
}

short COS_DlogItem_Uni_Popup::SetItemDataString(CString* text, long index)
{
    index = Resolve(index);
    if (GetItemDataOW(index) != text)
        ReleaseData(index);
    short err = SetItemDataOW(index, text);
    if (err != 0) {
        ZIM_TraceErr(err, kSourceFile, __LINE__);
        delete text;
        return err;
    }
    // Listing the string is what makes it count as one; a null text leaves the entry without data
    // and is not listed.
    if (text != nullptr)
        mOwnedStrings.insert(text);
    mStringData = 1;
    return 0;
}

short COS_DlogItem_Uni_Popup::SetItemDataString(char* text, long index)
{
    // A null text becomes an empty string, so the entry still holds an owned string and not null
    // data.
    auto* copy = new (std::nothrow) CString(text != nullptr ? text : const_cast<char*>(""));
    if (copy == nullptr)
        return ZIM_Fail(kZIMErr_OutOfMemory);
    return SetItemDataString(copy, index);
}

CString* COS_DlogItem_Uni_Popup::GetItemDataString(long index)
{
    // Unlike the setters, this does not resolve a negative index to the current entry.
    auto* text = static_cast<CString*>(GetItemDataOW(index));
    return mOwnedStrings.count(text) != 0 ? text : nullptr;
}

short COS_DlogItem_Uni_Popup::GetItemDataString(CString& text, long index)
{
    text.SetNil();
    CString* data = GetItemDataString(index);
    if (data == nullptr)
        return 0;
    text.Set(data->Get());
    return 1;
}

long COS_DlogItem_Uni_Popup::FindItemData(void* key, long length, void* buffer)
{
    void* own = nullptr;
    // Without a buffer the caller's length is replaced by the pointer size, so the key must then
    // supply that many bytes.
    if (buffer == nullptr) {
        buffer = &own;
        length = sizeof(own);
    }
    if (key == nullptr || length <= 0)
        return -1;
    if (length > static_cast<long>(sizeof(void*)))
        length = sizeof(void*);
    long count = CountItemsOW();
    for (long i = 0; i < count; ++i) {
        void* value = GetItemDataOW(i);
        // The buffer ends up holding the matching value, or the last one tried when nothing
        // matches. Raw bytes are compared, so a string entry matches by its address and not by its
        // text.
        std::memcpy(buffer, &value, static_cast<size_t>(length));
        if (std::memcmp(buffer, key, static_cast<size_t>(length)) == 0)
            return i;
    }
    return -1;
}

short COS_DlogItem_Uni_Popup::SelItemData(void* key, long length, void* buffer)
{
    long index = FindItemData(key, length, buffer);
    if (index < 0)
        return 0;
    SetCurItemOW(index);
    return 1;
}

short COS_DlogItem_Uni_Popup::SelItemDataString(char* text)
{
    long count = CountItemsOW();
    for (long i = 0; i < count; ++i) {
        CString* data = GetItemDataString(i);
        // Entries with numbers give null here and are passed over.
        if (data != nullptr && text != nullptr && std::strcmp(data->Get(), text) == 0) {
            SetCurItemOW(i);
            return 1;
        }
    }
    return 0;
}

short COS_DlogItem_Uni_Popup::DeleteItem(long index)
{
    Dirty();
    index = Resolve(index);
    // Must precede the deletion, after which the index may name another entry and the string could
    // no longer be reached.
    ReleaseData(index);
    return DeleteItemOW(index);
}

short COS_DlogItem_Uni_Popup::DeleteAllItems()
{
    long count = CountItemsOW();
    for (long i = 0; i < count; ++i) {
        // Takes entry 0 each time because the remaining entries move down; counting the index up
        // would skip every second one.
        short err = DeleteItem(0);
        if (err != 0)
            return err;
    }
    return 0;
}

short COS_DlogItem_Uni_Popup::AddTabbedArray(CWString& text, short dataAsText)
{
    const unsigned short* units = text.Get();
    long length = text.Len();
    long rowEnd = 0;
    while (rowEnd < length && units[rowEnd] != '\r')
        ++rowEnd;
    for (long start = 0; start < rowEnd;) {
        long end = start;
        while (end < rowEnd && units[end] != '\t')
            ++end;
        // Two tabs in a row add no entry, but a cell such as "|5" adds one with empty text and the
        // data 5.
        if (end > start) {
            long bar = start;
            // The first bar splits the cell, and later ones belong to the data: "A|b|c" gives the
            // text "A" and the data "b|c".
            while (bar < end && units[bar] != '|')
                ++bar;
            CWString entryText;
            entryText.Set(const_cast<unsigned short*>(units + start), bar - start);
            long index = AddItem(entryText);
            if (bar < end) {
                CWString dataText;
                dataText.Set(const_cast<unsigned short*>(units + bar + 1), end - bar - 1);
                CString data(dataText.GetUTF8());
                // Only a non-empty run of 0 to 9 counts as a number: "12" is stored as 12, while
                // "-5", "2x" and empty data become strings.
                bool digits = data.Len() > 0;
                for (const char* c = data.Get(); digits && *c != 0; ++c)
                    digits = *c >= '0' && *c <= '9';
                if (dataAsText == 0 && digits)
                    SetItemDataOW(index, AsData(std::strtol(data.Get(), nullptr, 10)));
                else
                    SetItemDataString(data.Get(), index);
            }
        }
        start = end + 1;
    }
    // Entries already present are not removed first, so this selects entry 0 of the whole popup,
    // not necessarily the first one added.
    if (length > 0)
        SetCurItemOW(0);
    return 0;
}

short COS_DlogItem_Uni_Popup::AddTabbedArray(CString& utf8Text, short dataAsText)
{
    return LoadFromString(utf8Text.Get(), dataAsText);
}

// Both UTF-8 entry points end in the wide-character overload, so the row and cell rules are kept
// there alone.
short COS_DlogItem_Uni_Popup::LoadFromString(char* utf8Text, short dataAsText)
{
    CWString text;
    if (utf8Text != nullptr)
        text.SetUTF8(utf8Text);
    return AddTabbedArray(text, dataAsText);
}
