// UZIMXLoginWap.cpp — the login dialogs' shared work: binding the fields, showing the last
// login or the profile, filling the profile on confirm and the result on cancel.
#include "dbdialogs/UZIMXLoginWap.h"

#include "dbdialogs/ZIMX_LoginDialogs.h"
#include "dialog/UOS_DlogItem_Uni_Edit.h"
#include "dialog/UOS_DlogItem_Uni_Picture.h"
#include "dialog/ZIM_DlogMessages.h"
#include "foundation/UB_LLArray.h"
#include "foundation/UString.h"
#include "foundation/ZIM_Profile.h"
#include "foundation/ZIM_globale.h"

namespace {

// Runs a login dialog from a layout table. The constructor takes the profile and the result string
// from the open parameters, WAPInitOW binds the items, WAPLoadItemDataOW fills the fields from the
// profile or the remembered login, and a button press ends in Accept or Cancel. mReady is set only
// when every item was bound; the later steps test it because they use mFields without null checks.
char* Text(const char* text)
{
    return const_cast<char*>(text);
}

}  // namespace

CZIMXLoginWap::CZIMXLoginWap(const ZIMX_LoginLayout& layout, long resID, long openFlags, CB_Array<long>* params,
                             COS_Dlog* parent)
    : COS_Dlog(resID, openFlags, params, parent), mLayout(layout)
{
    // Parameter 0 is the address of a CString pointer, hence one more dereference than for the
    // result. GetParam answers 0 for a missing parameter, which leaves the pointer null.
    auto** profile = reinterpret_cast<CString**>(GetParam(0));
    mProfile = profile != nullptr ? *profile : nullptr;
    mResult = reinterpret_cast<CString*>(GetParam(1));
    if (mResult != nullptr)
        mResult->Set(Text("false"));
}

COS_DlogItem_Uni_Edit* CZIMXLoginWap::Field(long item)
{
    // Entry i of mFields belongs to entry i of the layout's table, so the item number found in one
    // picks the control in the other.
    for (long i = 0; i < mLayout.count && i < kMaxFields; ++i)
        if (mLayout.fields[i].item == item)
            return mFields[i];
    return nullptr;
}

void CZIMXLoginWap::WAPInitOW()
{
    // A layout with more than kMaxFields entries fails here. Loading and Accept loop up to the
    // layout's count without that limit, and mReady staying false keeps them from running past
    // mFields.
    bool found = mLayout.count <= kMaxFields;
    for (long i = 0; i < mLayout.count && i < kMaxFields; ++i) {
        mFields[i] = static_cast<COS_DlogItem_Uni_Edit*>(GetItemOfType(mLayout.fields[i].item, kDlogItem_Edit));
        found = found && mFields[i] != nullptr;
    }
    auto* picture = static_cast<COS_DlogItem_Uni_Picture*>(GetItemOfType(mLayout.pictureItem, kDlogItem_Picture));
    found = found && picture != nullptr && GetItemOfType(mLayout.cancelItem, kDlogItem_Btn) != nullptr;
    if (mLayout.okItem != 0)
        found = found && GetItemOfType(mLayout.okItem, kDlogItem_Btn) != nullptr;
    // BindMoreItems stands before the && so that the subclass binds its items even when one of the
    // base's is already missing.
    found = BindMoreItems() && found;
    if (!found) {
        ZIM_ReportDlogItemMissing();
        return;
    }
    picture->SetPicture(mLayout.picture);
    mReady = true;
}

void CZIMXLoginWap::WAPLoadItemDataOW()
{
    if (!mReady)
        return;
    char empty[1] = {0};
    if (!mLayout.remember) {
        CString value;
        CString none;
        for (long i = 0; i < mLayout.count; ++i) {
            const ZIMX_LoginField& field = mLayout.fields[i];
            // Without a profile an empty local string is read in its place, as the call needs a
            // string to refer to.
            ZIM_StrGetProfileString(Text(field.section), Text(field.key), empty, value,
                                    mProfile != nullptr ? *mProfile : none);
            mFields[i]->SetText(value);
        }
        return;
    }
    CB_LLArray* memo = ZIMX_LoginPrefs();
    if (memo == nullptr)
        return;
    for (long i = 0; i < mLayout.count; ++i) {
        const ZIMX_LoginField& field = mLayout.fields[i];
        // A field without a key, such as the password, is skipped and keeps the text it already
        // has.
        if (field.memoKey == kZIMX_LoginKey_None)
            continue;
        if (field.utf8)
            mFields[i]->LoadItemDataFromArrayUTF8OW(memo, field.memoKey, empty);
        else
            mFields[i]->LoadItemDataFromArrayOW(memo, field.memoKey, empty);
    }
}

short CZIMXLoginWap::Accept()
{
    if (mProfile == nullptr || !mReady)
        return ZIM_Fail(kZIMErr_Missing);
    // memo is null when the layout remembers nothing or the preferences cannot be had; the login
    // is still confirmed then, just not remembered.
    CB_LLArray* memo = mLayout.remember ? ZIMX_LoginPrefs() : nullptr;
    if (memo != nullptr) {
        for (long i = 0; i < mLayout.count; ++i) {
            const ZIMX_LoginField& field = mLayout.fields[i];
            if (field.memoKey == kZIMX_LoginKey_None)
                continue;
            if (field.utf8)
                mFields[i]->WriteItemDataToArrayUTF8OW(memo, field.memoKey);
            else
                mFields[i]->WriteItemDataToArrayOW(memo, field.memoKey);
        }
        // A password that an earlier version kept in the clear goes now.
        memo->DeleteAllItems(kZIMX_LoginKey_Pass);
    }
    CString text;
    for (long i = 0; i < mLayout.count; ++i) {
        const ZIMX_LoginField& field = mLayout.fields[i];
        mFields[i]->GetTextOW(text);
        // An empty field is written too, so a value left in the profile from before does not
        // survive a cleared field.
        ZIM_StrSetProfileString(Text(field.section), Text(field.key), text.Get() != nullptr ? text.Get() : Text(""),
                                *mProfile);
    }
    if (mLayout.clearConnectionString)
        ZIM_StrSetProfileString(Text("ODBC-Setup"), Text("ConnectionString"), Text(""), *mProfile);
    // Emptied last, once the profile is filled, because the opener takes an empty result for a
    // confirmed login. Closing the dialog is left to the caller.
    if (mResult != nullptr)
        mResult->Set(Text(""));
    return 0;
}

void CZIMXLoginWap::Cancel()
{
    if (mResult != nullptr)
        mResult->Set(Text("false"));
    OS_CloseDlog();
}

void CZIMXLoginWap::WAPUserActionOW(long item, short action)
{
    if (!mReady)
        return;
    if (item == mLayout.cancelItem) {
        Cancel();
    } else if (mLayout.okItem != 0 && item == mLayout.okItem) {
        // Without a profile there is nothing to fill: the dialog stays open.
        if (Accept() == 0)
            OS_CloseDlog();
    }
}
