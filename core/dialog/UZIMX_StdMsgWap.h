// UZIMX_StdMsgWap.h — the framework's message box (dialog 30006): an icon, a title, a text and
// one to three buttons chosen by one flag word; it answers the string-list number of the text
// on the pressed button.
#pragma once
#include "dialog/UOS_Dlog.h"

class COS_DlogItem_Uni;
class COS_DlogItem_Uni_Btn;
class COS_DlogItem_Uni_Edit;
class COS_DlogItem_Uni_Picture;

enum : long {
    kZIMX_StdMsgDlogID = 30006,
    kZIMX_StdMsgTextList = 30000,  // string list of the button texts and default titles
    kMsgFlag_ThreeButtons = 0x1,   // 1 / 2 / 3
    kMsgFlag_OneButton = 0x2,      // 4
    kMsgFlag_OkCancel = 0x4,       // 4 / 1
    kMsgFlag_TwoButtons = 0x8,     // 2 / 1
    kMsgFlag_YesNo = 0x10,         // 5 / 6
    kMsgFlag_YesNoCancel = 0x20,   // 5 / 6 / 1
    kMsgFlag_IconCaution = 0x40,   // icon item 3, default title text 8
    kMsgFlag_IconNote = 0x80,      // icon item 2, default title text 9
    kMsgFlag_DefaultA = 0x200,
    kMsgFlag_DefaultB = 0x400,
    kMsgFlag_DefaultC = 0x800,
    kMsgFlag_UTF8 = 0x1000,
};

// The text numbers (string list 30000) on buttons A, B, C for a flag word; 0 for a hidden
// button. The button-set bits are tested in the order 0x1, 0x2, 0x4, 0x8, 0x10, 0x20; none set
// counts as 0x2.
void ZIM_MsgButtonTexts(long flags, long texts[3]);

class CZIMX_StdMsgWap : public COS_Dlog {
public:
    CZIMX_StdMsgWap(long resID, long openFlags, CB_Array<long>* params, COS_Dlog* parent);

    void WAPInitOW() override;
    void WAPLoadItemDataOW() override;
    void WAPFirstVisibleOW() override;
    void WAPUserActionOW(long item, short action) override;
    long WAPKeyboardActionOW(long modifiers, long key, long character) override;
    void WAPTimerOW(long id) override;

private:
    COS_DlogItem_Uni_Picture* mIcon3 = nullptr;
    COS_DlogItem_Uni_Picture* mIcon2 = nullptr;
    COS_DlogItem_Uni_Picture* mIcon1 = nullptr;
    COS_DlogItem_Uni_Btn* mBtnA = nullptr;  // item 7
    COS_DlogItem_Uni_Btn* mBtnB = nullptr;  // item 6
    COS_DlogItem_Uni_Btn* mBtnC = nullptr;  // item 5
    COS_DlogItem_Uni_Edit* mText = nullptr;
    COS_DlogItem_Uni_Picture* mBottom = nullptr;
    int32_t mFlags = 0;
    char* mTitle = nullptr;
    char* mMessage = nullptr;
    long* mResult = nullptr;
    int32_t mDefaultItem = 0;
    bool mReady = false;  // all eight items were found
    static constexpr long kCloseTimerID = 30006;
};
