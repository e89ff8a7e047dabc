// UZIMXLoginWap.h — CZIMXLoginWap, what the login dialogs share: edit fields bound to profile
// keys and to keys of the remembered login, a confirm button that fills the profile, a cancel
// button, and the picture.
#pragma once
#include "dialog/UOS_Dlog.h"

class CB_LLArray;
class COS_DlogItem_Uni_Edit;
class CString;

// One edit field: its item, where its text goes in the profile, and its key among the
// remembered values (kZIMX_LoginKey_None: never remembered).
struct ZIMX_LoginField {
    long item;
    const char* section;
    const char* key;
    long memoKey;
    bool utf8;  // remembered as UTF-8
};

struct ZIMX_LoginLayout {
    const ZIMX_LoginField* fields;
    long count;
    long okItem;  // 0: the dialog handles its confirm itself
    long cancelItem;
    long pictureItem;
    short picture;
    // false: nothing is remembered, the fields show the profile's values
    bool remember;
    // true: a confirmed login also empties ODBC-Setup/ConnectionString
    bool clearConnectionString;
};

class CZIMXLoginWap : public COS_Dlog {
public:
    static constexpr long kMaxFields = 5;

    // params: 0 the address of a CString* holding the profile, 1 the CString* result. The
    // result reads "false" until the user confirms: whatever else ends the dialog (its close
    // box, a failed open) is a cancel to the opener.
    CZIMXLoginWap(const ZIMX_LoginLayout& layout, long resID, long openFlags, CB_Array<long>* params,
                  COS_Dlog* parent);

    void WAPInitOW() override;
    void WAPLoadItemDataOW() override;
    void WAPUserActionOW(long item, short action) override;
    short WAPQueryCloseOW() override { return 0; }

protected:
    // The field bound to item; null when the layout has none.
    COS_DlogItem_Uni_Edit* Field(long item);
    // Binds the items a subclass adds; false when one is missing.
    virtual bool BindMoreItems() { return true; }
    // Remembers the fields (when the layout remembers), fills the profile and empties the
    // result: 0, or 29002 without a profile or its items (nothing is touched then).
    short Accept();
    void Cancel();

    const ZIMX_LoginLayout& mLayout;
    COS_DlogItem_Uni_Edit* mFields[kMaxFields] = {};
    CString* mProfile = nullptr;
    CString* mResult = nullptr;
    bool mReady = false;  // every item was found
};
