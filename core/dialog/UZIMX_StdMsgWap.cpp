// UZIMX_StdMsgWap.cpp — the message box: icon, title, buttons and text from the flag word,
// the pressed button's text number as the result, command-key mnemonics.
#include "dialog/UZIMX_StdMsgWap.h"

#include <initializer_list>
#include <new>

#include "dialog/UOS_DlogItem_Uni_Btn.h"
#include "dialog/UOS_DlogItem_Uni_Edit.h"
#include "dialog/UOS_DlogItem_Uni_Picture.h"
#include "dialog/ZIM_DlogMessages.h"
#include "foundation/OS_DataHelpers.h"
#include "foundation/UString.h"
#include "foundation/ZIM_CString.h"
#include "foundation/ZIM_StringLists.h"

namespace {

// Drives a message box from one flag word. The constructor reads flags, title, message and result
// address from the parameters, WAPInitOW binds the eight items, and WAPLoadItemDataOW fills them.
// The same button table labels the buttons and later turns the pressed item into a result, so both
// must see the same mFlags. When an item is missing, mReady stays false, loading and keys do
// nothing, and a timer closes the box.
long ButtonSet(long flags)
{
    for (long bit : {0x1L, 0x2L, 0x4L, 0x8L, 0x10L, 0x20L})
        if (flags & bit)
            return bit;
    return kMsgFlag_OneButton;
}

}  // namespace

// The lowest set bit decides, so flags 0x6 select set 0x2 and give 4, 0, 0. A text number of 0
// means the button is not used. The table needs a row for every value ButtonSet can return,
// because texts is written only on a match.
void ZIM_MsgButtonTexts(long flags, long texts[3])
{
    static const struct {
        long set, a, b, c;
    } kSets[] = {{0x1, 1, 2, 3}, {0x2, 4, 0, 0}, {0x4, 4, 1, 0}, {0x8, 2, 1, 0}, {0x10, 5, 6, 0}, {0x20, 5, 6, 1}};
    long set = ButtonSet(flags);
    for (const auto& s : kSets)
        if (s.set == set) {
            texts[0] = s.a;
            texts[1] = s.b;
            texts[2] = s.c;
            return;
        }
}

CZIMX_StdMsgWap::CZIMX_StdMsgWap(long resID, long openFlags, CB_Array<long>* params, COS_Dlog* parent)
    : COS_Dlog(resID, openFlags, params, parent)
{
    long* flags = reinterpret_cast<long*>(GetParam(0));
    mFlags = flags != nullptr ? static_cast<int32_t>(*flags) : 0;
    // Title, message and result are kept as pointers, not copied, so the caller's storage must
    // last as long as the box uses it.
    mTitle = reinterpret_cast<char*>(GetParam(1));
    mMessage = reinterpret_cast<char*>(GetParam(2));
    mResult = reinterpret_cast<long*>(GetParam(3));
}

void CZIMX_StdMsgWap::WAPInitOW()
{
    // An item counts only as an object of its kind's class: a platform binding may make
    // objects of other classes for a type, and those cannot be called as buttons or texts.
    mIcon1 = dynamic_cast<COS_DlogItem_Uni_Picture*>(GetItemOfType(1, kDlogItem_Picture));
    mIcon2 = dynamic_cast<COS_DlogItem_Uni_Picture*>(GetItemOfType(2, kDlogItem_Picture));
    mIcon3 = dynamic_cast<COS_DlogItem_Uni_Picture*>(GetItemOfType(3, kDlogItem_Picture));
    mText = dynamic_cast<COS_DlogItem_Uni_Edit*>(GetItemOfType(4, kDlogItem_Edit));
    // The item numbers run against the letters: 5 is C, 6 is B and 7 is A. WAPUserActionOW relies
    // on this same mapping.
    mBtnC = dynamic_cast<COS_DlogItem_Uni_Btn*>(GetItemOfType(5, kDlogItem_Btn));
    mBtnB = dynamic_cast<COS_DlogItem_Uni_Btn*>(GetItemOfType(6, kDlogItem_Btn));
    mBtnA = dynamic_cast<COS_DlogItem_Uni_Btn*>(GetItemOfType(7, kDlogItem_Btn));
    mBottom = dynamic_cast<COS_DlogItem_Uni_Picture*>(GetItemOfType(8, kDlogItem_Picture));
    mReady = mIcon1 && mIcon2 && mIcon3 && mText && mBtnA && mBtnB && mBtnC && mBottom;
    if (!mReady) {
        ZIM_ReportDlogItemMissing();
        return;
    }
    mIcon3->SetPicture(static_cast<short>(30002));
    mIcon2->SetPicture(static_cast<short>(30003));
    mIcon1->SetPicture(static_cast<short>(30001));
    mBottom->SetPicture(static_cast<short>(30008));
}

void CZIMX_StdMsgWap::WAPLoadItemDataOW()
{
    if (!mReady)
        return;
    // All three icons are hidden first so that exactly one shows; caution wins when the note flag
    // is set as well.
    mIcon1->VisibleOW(0);
    mIcon2->VisibleOW(0);
    mIcon3->VisibleOW(0);
    // The text number of the fallback title, used only when the caller gave no title or an empty
    // one.
    long titleText = 7;
    if (mFlags & kMsgFlag_IconCaution) {
        mIcon3->VisibleOW(1);
        titleText = 8;
    } else if (mFlags & kMsgFlag_IconNote) {
        mIcon2->VisibleOW(1);
        titleText = 9;
    } else {
        mIcon1->VisibleOW(1);
    }
    if (mTitle != nullptr && mTitle[0] != 0) {
        OS_SetTitle(mTitle);
    } else {
        CString title;
        GetXSTRItem(title, kZIMX_StdMsgTextList, titleText);
        OS_SetTitle(title);
    }

    if (ButtonSet(mFlags) == kMsgFlag_OneButton)
        mFlags |= kMsgFlag_OneButton;  // also when no set bit was given
    long texts[3];
    ZIM_MsgButtonTexts(mFlags, texts);
    COS_DlogItem_Uni_Btn* buttons[3] = {mBtnA, mBtnB, mBtnC};
    for (int i = 0; i < 3; ++i) {
        // Set 0x8 gives 2, 1, 0: A is labelled with text 2, B with text 1, and C is hidden.
        if (texts[i] == 0) {
            buttons[i]->VisibleOW(0);
            continue;
        }
        CString text;
        GetXSTRItem(text, kZIMX_StdMsgTextList, texts[i]);
        buttons[i]->SetTitleOW(text.Get());
    }

    // A is the default when no default flag is set, and the first flag in the order A, B, C wins
    // when several are.
    COS_DlogItem_Uni_Btn* dflt = mBtnA;
    if (mFlags & kMsgFlag_DefaultA)
        dflt = mBtnA;
    else if (mFlags & kMsgFlag_DefaultB)
        dflt = mBtnB;
    else if (mFlags & kMsgFlag_DefaultC)
        dflt = mBtnC;
    dflt->SetAsDefaultBtnOW();
    // Kept for WAPFirstVisibleOW, which puts the focus on this item.
    mDefaultItem = static_cast<int32_t>(dflt->GetItemNo());

    char empty[1] = {0};
    char* message = mMessage != nullptr ? mMessage : empty;
    if (mFlags & kMsgFlag_UTF8)
        mText->SetTextUTF8(message);
    else
        mText->SetTextOW(message);
}

void CZIMX_StdMsgWap::WAPFirstVisibleOW()
{
    if (!mReady) {
        // Nothing to press: the box goes away with the result 0 as soon as its loop runs.
        OS_StartTimer(1, kCloseTimerID);
        return;
    }
    OS_SetFocusItem(mDefaultItem);
    OS_Beep();
}

void CZIMX_StdMsgWap::WAPTimerOW(long id)
{
    // The mReady test keeps a timer with this number from closing a box that works.
    if (id == kCloseTimerID && !mReady)
        OS_CloseCancel();
}

void CZIMX_StdMsgWap::WAPUserActionOW(long item, short)
{
    // Stays 0 for an item that is no button or a button the set leaves unused. With set 0x8, item
    // 7 gives 2, item 6 gives 1 and item 5 gives 0.
    long value = 0;
    long texts[3];
    ZIM_MsgButtonTexts(mFlags, texts);
    if (item == 7)
        value = texts[0];
    else if (item == 6)
        value = texts[1];
    else if (item == 5)
        value = texts[2];
    if (mResult != nullptr)
        *mResult = value;
    // The result is stored on every action, but only a nonzero one closes the box.
    if (value != 0)
        OS_CloseOK();
}

long CZIMX_StdMsgWap::WAPKeyboardActionOW(long modifiers, long, long character)
{
    if (!mReady || (modifiers & 8) == 0)
        return 0;
    COS_DlogItem_Uni_Btn* hit = nullptr;
    for (COS_DlogItem_Uni_Btn* button : {mBtnC, mBtnB, mBtnA}) {
        // Hidden buttons are passed over, so a key cannot press one that the set leaves out.
        if (!button->IsVisibleOW())
            continue;
        CString title;
        button->GetTitleOW(title);
        if (title.Len() == 0)
            continue;
        char first[2] = {title.Get()[0], 0};
        char typed[2] = {static_cast<char>(character), 0};
        if (ZIM_StrCmp(first, typed, 1) == 0)
            hit = button;  // the last match wins: A before B before C
    }
    if (hit != nullptr)
        hit->SendClickOW();
    // Returns 0 even after a click was sent.
    return 0;
}
