// UOS_DlogItem_Uni_Popup.h — COS_DlogItem_Uni_Popup, the popup menu whose entries each carry
// one pointer-sized data value: a number, or a CString the item owns.
#pragma once

#include <set>

#include "dialog/UOS_DlogItem_Uni.h"

class CString;
class CWString;

class COS_DlogItem_Uni_Popup : public COS_DlogItem_Uni {
public:
    COS_DlogItem_Uni_Popup(COS_Dlog* dialog, long itemNo) : COS_DlogItem_Uni(dialog, itemNo) {}
    // Frees the data strings the entries still hold.
    ~COS_DlogItem_Uni_Popup() override;

    // --- Platform operations from slot 32 (entries count from 0); the defaults report "Not
    // Implemted" and answer 29015 (GetItemDataOW: null). The platform keeps the entries.
    virtual short SetCurItemOW(long index);
    virtual long GetCurItemOW();
    virtual short DeleteItemOW(long index);
    virtual long CountItemsOW();
    virtual long AddItemOW(char* text);  // the new entry's index
    virtual long AddItemOW(CWString& text);
    virtual short SetItemTextOW(long index, char* text);
    virtual short SetItemTextOW(long index, CWString& text);
    virtual short GetItemTextOW(long index, CString& text);
    virtual short GetItemTextOW(long index, CWString& text) = 0;
    virtual short SetItemDataOW(long index, void* data);
    virtual void* GetItemDataOW(long index);
    virtual short EnableItemOW(long index, short enable);

    void CacheDirty() override;
    short IsDirty() override;
    // Entries from the option-24 arrays (key 25 text, key 26 data as a number; without 26 the
    // text's leading number), then option 23 current.
    void WAPInitOW() override;
    void WAPDeInitOW() override {}
    short WAPLoadItemDataOW() override { return 1; }
    // Makes current the entry whose data is the int32 item (or the default); answers 1.
    short LoadItemDataFromArrayOW(CB_LLArray* array, long id, long dflt) override;
    short WriteItemDataToArrayOW(CB_LLArray* array, long id) override;
    short WriteItemAsInt32DataToArrayOW(CB_LLArray* array, long id) override;
    long GetBaseLine() override;

    // --- Entry points; "index < 0" means the current entry where noted.
    long GetCurItem() { return GetCurItemOW(); }
    long CountItems() { return CountItemsOW(); }
    long SetCurItem(long index);  // the previous current entry
    long AddItem(char* text);
    long AddItem(CWString& text);
    short EnableItem(long index) { return EnableItemOW(index, 1); }
    short DisableItem(long index) { return EnableItemOW(index, 0); }
    short SetItem(char* text, long index);       // index < 0: current
    short SetItem(CWString& text, long index);   // index < 0: current
    short GetItem(CString& text, long index);    // index < 0: current
    short GetItem(CWString& text, long index);   // index < 0: current
    // At most 255 bytes (not cutting a UTF-8 sequence) and a 0: buffer of 256 bytes.
    short GetItem(char* buffer, long index);
    long FindItem(char* text);  // exact comparison; -1
    long FindItem(CWString& text);
    short SetItemData(long index, void* data, long size);  // index < 0: current
    // Writes the value (pointer-sized when size allows, else its low 32 bits); 0.
    short GetItemData(long index, void* buffer, long size);
    long GetItemData(long index);
    short SetItemDataString(CString* text, long index);  // takes ownership
    short SetItemDataString(char* text, long index);     // -108 when no string could be made
    CString* GetItemDataString(long index);              // null when the entry holds no string
    short GetItemDataString(CString& text, long index);  // 1, or 0 (text emptied)
    // The first entry whose value, as length bytes, equals the key; -1.
    long FindItemData(void* key, long length, void* buffer);
    short SelItemData(void* key, long length, void* buffer);
    short SelItemDataString(char* text);
    short DeleteItem(long index);  // index < 0: current; frees an owned data string
    // Deletes every entry; the first failure's code, else 0.
    short DeleteAllItems();
    // The first row of tabbed text: each non-empty cell an entry "text|data"; data of
    // digits only is a number unless dataAsText, other data an owned string.
    short AddTabbedArray(CWString& text, short dataAsText);
    short AddTabbedArray(CString& utf8Text, short dataAsText);
    short LoadFromString(char* utf8Text, short dataAsText);

    short HasStringData() const { return mStringData; }

protected:
    long Resolve(long index) { return index < 0 ? GetCurItemOW() : index; }
    // Frees the entry's data string when it holds one of ours.
    void ReleaseData(long index);

    long mCachedCur = 0;
    short mStringData = 0;
    // The data strings the entries hold: a value is a string only when it is listed here, so
    // numbers beside strings in one popup are never taken for strings.
    std::set<CString*> mOwnedStrings;
};
