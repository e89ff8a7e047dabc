// UZIMX_StdUmbenennenWap.cpp — the rename dialog: prompt as window title, label, the value in
// the edit field, OK titled from string list 30002.
#include "dialog/UZIMX_StdUmbenennenWap.h"

#include <new>

#include "dialog/UOS_DlogItem_Uni_Btn.h"
#include "dialog/UOS_DlogItem_Uni_Edit.h"
#include "dialog/UOS_DlogItem_Uni_Picture.h"
#include "dialog/UOS_DlogItem_Uni_Text.h"
#include "dialog/ZIM_DlogMessages.h"
#include "foundation/UString.h"
#include "foundation/UWString.h"
#include "foundation/ZIM_StringLists.h"

namespace {
// Edits one text that belongs to the caller. The constructor unpacks the parameters, WAPInitOW
// finds the items and sets mReady, and the later handlers do nothing unless it is set. The answer
// goes back through the caller's own pointers, mValue and mConfirm, so what they point to must
// outlive the dialog.
constexpr long kButtonTitleList = 30002;
// Tested separately: this bit says how the incoming value and title are encoded, kOutUTF8 how the
// answer is written. Mode 0x0402 sets both, 0x1004 neither.
constexpr long kInUTF8 = 0x2;
constexpr long kOutUTF8 = 0x400;
}  // namespace

CZIMX_StdUmbenennenWap::CZIMX_StdUmbenennenWap(long resID, long openFlags, CB_Array<long>* params,
                                               COS_Dlog* parent)
    : COS_Dlog(resID, openFlags, params, parent)
{
    // Parameters 0, 1, 3, 4 and 5 are addresses carried as longs; parameter 2 is the plain index
    // of the OK title. The flags are copied here, while the texts are kept as pointers.
    long* flags = reinterpret_cast<long*>(GetParam(0));
    mFlags = flags != nullptr ? *flags : 0;
    mValue = reinterpret_cast<CString*>(GetParam(1));
    mButtonTitle = static_cast<short>(GetParam(2));
    mPrompt = reinterpret_cast<char*>(GetParam(3));
    mLabelText = reinterpret_cast<char*>(GetParam(4));
    // The sixth parameter is optional; without it mConfirm stays null and the caller gets no flag.
    if (CountParams() > 5)
        mConfirm = reinterpret_cast<short*>(GetParam(5));
    // Cleared at once, so that closing in any way other than OK leaves the caller with 0.
    if (mConfirm != nullptr)
        *mConfirm = 0;
}

void CZIMX_StdUmbenennenWap::WAPInitOW()
{
    mEdit = dynamic_cast<COS_DlogItem_Uni_Edit*>(GetItemOfType(1, kDlogItem_Edit));
    mLabel = dynamic_cast<COS_DlogItem_Uni_Text*>(GetItemOfType(2, kDlogItem_Text));
    mCancel = dynamic_cast<COS_DlogItem_Uni_Btn*>(GetItemOfType(3, kDlogItem_Btn));
    mOK = dynamic_cast<COS_DlogItem_Uni_Btn*>(GetItemOfType(4, kDlogItem_Btn));
    auto* picture = dynamic_cast<COS_DlogItem_Uni_Picture*>(GetItemOfType(5, kDlogItem_Picture));
    mReady = mEdit && mLabel && mCancel && mOK && picture;
    if (!mReady) {
        ZIM_ReportDlogItemMissing();
        return;
    }
    picture->SetPicture(static_cast<short>(30008));
}

void CZIMX_StdUmbenennenWap::WAPLoadItemDataOW()
{
    if (!mReady)
        return;
    CString okTitle;
    GetXSTRItem(okTitle, kButtonTitleList, mButtonTitle);
    mOK->SetTitleOW(okTitle.Get());
    // A null or empty prompt falls back to the OK button's title, which then goes through the same
    // encoding branch.
    char* title = mPrompt != nullptr && mPrompt[0] != 0 ? mPrompt : okTitle.Get();
    if (mFlags & kInUTF8) {
        CWString wide;
        wide.SetUTF8(title);
        OS_SetTitleW(wide);
    } else {
        OS_SetTitle(title);
    }
    char empty[1] = {0};
    mLabel->SetTitleOW(mLabelText != nullptr ? mLabelText : empty);
    if (mValue != nullptr) {
        if (mFlags & kInUTF8)
            mEdit->SetTextUtf8OW(*mValue);
        else
            mEdit->SetText(*mValue);
    }
    // Selects the first 2000 positions, so that typing replaces a name of up to that length.
    mEdit->SetSelectionOW(0, 2000);
}

void CZIMX_StdUmbenennenWap::WAPItemStateOW()
{
    if (mReady)
        mOK->EnableOW(1);
}

void CZIMX_StdUmbenennenWap::WAPUserActionOW(long item, short)
{
    if (!mReady)
        return;
    if (item == 3) {
        // Empties the caller's own text; a caller that wants the old one back must have kept a
        // copy, as Rename in ZIM_DlogInput.cpp does.
        if (mValue != nullptr)
            mValue->SetNil();
        OS_CloseCancel();
    } else if (item == 4) {
        // The text and the flag are written before OS_CloseOK, while the edit field is still there
        // to be read.
        if (mValue != nullptr) {
            if (mFlags & kOutUTF8)
                mEdit->GetTextUtf8OW(*mValue);
            else
                mEdit->GetTextOW(*mValue);
        }
        if (mConfirm != nullptr)
            *mConfirm = 1;
        OS_CloseOK();
    }
}
