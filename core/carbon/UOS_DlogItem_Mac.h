// UOS_DlogItem_Mac.h — the dialog items whose control is a single standard control: push and
// bevel buttons, check boxes, password fields, static texts, group boxes, progress bars,
// chasing arrows and the web view; and COS_DlogItem_Mac_ControlOf, their shared base that
// sits on the item's framework kind and answers resizing and redrawing through its control.
#pragma once
#include <Carbon/Carbon.h>

#include "dialog/UOS_DlogItem_Uni.h"
#include "dialog/UOS_DlogItem_Uni_Browser.h"
#include "dialog/UOS_DlogItem_Uni_Btn.h"
#include "dialog/UOS_DlogItem_Uni_Check.h"
#include "dialog/UOS_DlogItem_Uni_Edit.h"
#include "dialog/UOS_DlogItem_Uni_Group.h"
#include "dialog/UOS_DlogItem_Uni_ProgressBar.h"
#include "dialog/UOS_DlogItem_Uni_Text.h"

class CString;
class CWString;

// Style bits of the items here.
enum : long {
    kBtnStyleDefault = 1,
    kBtnStyleCancel = 2,
    kBtnStyleBevel = 4,
    kBtnStyleBevelMenu = 8,
    kEditStylePassword = 8,
    kBrowserStyleNoScrolling = 1,
};
// The bevel buttons' picture and menu in the core's resources.
enum : SInt16 { kBevelPictureID = 30000, kBevelMenuID = 30000 };

// The base of the items here, derived from the item's framework kind (Kind), so that code
// holding an item as its kind (a button, a static text, a progress bar ...) reaches the
// control through the kind's operations. Activity, visibility and the frame are the item
// base's, which work on the control; resizing and redrawing go through the toolkit's redraw.
template <class Kind>
class COS_DlogItem_Mac_ControlOf : public Kind {
public:
    using Kind::Kind;

    void ReSizeOW(Rect& frame, short redraw) override;
    void InvalOW() override;

protected:
    // The control's window when made; the owner dialog's window otherwise.
    WindowRef OwnerWindow();
    // Tags a new control ({'zim3', number}, the item property); the creation result passes.
    OSStatus Tagged(OSStatus created);
};

extern template class COS_DlogItem_Mac_ControlOf<COS_DlogItem_Uni_Btn>;
extern template class COS_DlogItem_Mac_ControlOf<COS_DlogItem_Uni_Check>;
extern template class COS_DlogItem_Mac_ControlOf<COS_DlogItem_Uni_Edit>;
extern template class COS_DlogItem_Mac_ControlOf<COS_DlogItem_Uni_Text>;
extern template class COS_DlogItem_Mac_ControlOf<COS_DlogItem_Uni_Group>;
extern template class COS_DlogItem_Mac_ControlOf<COS_DlogItem_Uni_ProgressBar>;
extern template class COS_DlogItem_Mac_ControlOf<COS_DlogItem_Uni_Wait>;
extern template class COS_DlogItem_Mac_ControlOf<COS_DlogItem_Uni_Browser>;

class COS_DlogItem_Mac_Btn : public COS_DlogItem_Mac_ControlOf<COS_DlogItem_Uni_Btn> {
public:
    COS_DlogItem_Mac_Btn(COS_Dlog* dialog, long itemNo);

    short CreateOW(char* title, long options, long style, long top, long left, long bottom, long right) override;
    void GetFrameOW(Rect& frame) override;
    void ReSizeOW(Rect& frame, short redraw) override;
    short WAPUserActionOW(long itemNo, short& state) override;
    short SetTitleOW(char* title) override;
    short GetTitleOW(CString& title) override;
    short SetAsDefaultBtnOW() override;
    short SetAsCancelBtnOW() override;
    // Presses the button as the user would; a failed simulation reports the press directly.
    short SendClickOW() override;
    void SetPictureOW(long pictID) override { SetBevelPicture(pictID); }
    // The bevel content becomes the 'PICT' resource, centred; the Control Manager's result.
    short SetBevelPicture(long pictID);
    // The bevel button's menu, set to the system font at size 10; null without one.
    MenuRef GetMenuHandle() override;
    short IsPushButton() const { return mIsPushButton; }

private:
    short mIsPushButton = 0;
};

class COS_DlogItem_Mac_Check : public COS_DlogItem_Mac_ControlOf<COS_DlogItem_Uni_Check> {
public:
    using COS_DlogItem_Mac_ControlOf::COS_DlogItem_Mac_ControlOf;
    short CreateOW(char* title, long options, long style, long top, long left, long bottom, long right) override;
    short GetStateOW() override;
    // Checks for a state of 1 or more, clears otherwise; answers the previous state.
    short SetStateOW(short state) override;
    short SetTitleOW(char* title) override;
};

// A password field: the control sits 3 pixels inside the item's frame.
class COS_DlogItem_Mac_Edit : public COS_DlogItem_Mac_ControlOf<COS_DlogItem_Uni_Edit> {
public:
    using COS_DlogItem_Mac_ControlOf::COS_DlogItem_Mac_ControlOf;
    using COS_DlogItem_Uni_Edit::GetTextOW;
    using COS_DlogItem_Uni_Edit::SetTextOW;
    short CreateOW(char* title, long options, long style, long top, long left, long bottom, long right) override;
    void GetFrameOW(Rect& frame) override;
    void ReSizeOW(Rect& frame, short redraw) override;
    short GetTextOW(CString& text) override;       // Mac Roman
    short GetTextUtf8OW(CString& text) override;   // Mac Roman as well
    short SetTextOW(char* text) override;          // Mac Roman
    short SetTextUtf8OW(CString& text) override;   // the bytes as UTF-8
    short GetSelectionOW(long& start, long& end) override;
    short SetSelectionOW(long start, long end) override;

private:
    ResType TextTag() const;
};

class COS_DlogItem_Mac_Text : public COS_DlogItem_Mac_ControlOf<COS_DlogItem_Uni_Text> {
public:
    using COS_DlogItem_Mac_ControlOf::COS_DlogItem_Mac_ControlOf;
    short CreateOW(char* title, long options, long style, long top, long left, long bottom, long right) override;
    short SetTitleOW(char* title) override;
    short SetTitleOW(CWString& title) override;
    short SetTitleForDisplayOW(char* title) override;
};

class COS_DlogItem_Mac_Group : public COS_DlogItem_Mac_ControlOf<COS_DlogItem_Uni_Group> {
public:
    using COS_DlogItem_Mac_ControlOf::COS_DlogItem_Mac_ControlOf;
    short CreateOW(char* title, long options, long style, long top, long left, long bottom, long right) override;
    short SetTitleOW(char* title) override;
};

class COS_DlogItem_Mac_ProgressBar : public COS_DlogItem_Mac_ControlOf<COS_DlogItem_Uni_ProgressBar> {
public:
    using COS_DlogItem_Mac_ControlOf::COS_DlogItem_Mac_ControlOf;
    short CreateOW(char* title, long options, long style, long top, long left, long bottom, long right) override;
    short SetUpProgressOW(long maximum, long value) override;
    short SetCurValueOW(long value) override;
    // The bar's rectangle inside a frame: about 10 pixels high, centred.
    static Rect BarRect(const Rect& frame);
};

class COS_DlogItem_Mac_Wait : public COS_DlogItem_Mac_ControlOf<COS_DlogItem_Uni_Wait> {
public:
    using COS_DlogItem_Mac_ControlOf::COS_DlogItem_Mac_ControlOf;
    short CreateOW(char* title, long options, long style, long top, long left, long bottom, long right) override;
    // Showing animates the arrows, hiding stops them.
    void VisibleOW(short visible) override;
};

class COS_DlogItem_Mac_Browser : public COS_DlogItem_Mac_ControlOf<COS_DlogItem_Uni_Browser> {
public:
    COS_DlogItem_Mac_Browser(COS_Dlog* dialog, long itemNo);
    ~COS_DlogItem_Mac_Browser() override;
    using COS_DlogItem_Uni_Browser::LoadURL;
    short CreateOW(char* title, long options, long style, long top, long left, long bottom, long right) override;
    // CreateOW already showed the title's address; loading it again would load the page twice.
    short WAPLoadItemDataOW() override { return 0; }
    void ReSizeOW(Rect& frame, short redraw) override;
    void WAPDlogReSizeAdjustItemSizeOW(long dx, long dy, long width, long height) override;
    // Shows the address (Mac Roman); an address that makes no URL loads nothing.
    short LoadURL(char* url) override;
    short InstallControlProperty();
    void* GetWebView() { return mWebView; }

private:
    void* mWebView = nullptr;
};

// Help tags of items: the window's callback finds the item control under the mouse; the
// control's callback supplies the item's tooltip.
OSStatus MyHMWindowContentCallback(WindowRef window, Point globalMouse, HMContentRequest request,
                                   HMContentProvidedType* provided, HMHelpContentPtr content);
OSStatus MyHMControlContentCallback(ControlRef control, Point globalMouse, HMContentRequest request,
                                    HMContentProvidedType* provided, HMHelpContentPtr content);
// The frame drawn around a web view, and its structure region.
OSStatus DrawControlEventHandler(EventHandlerCallRef callRef, EventRef event, void* item);
