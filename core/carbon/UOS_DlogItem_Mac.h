// UOS_DlogItem_Mac.h — the dialog items whose control is a single standard control: push and
// bevel buttons, check boxes, password fields, static texts, group boxes, progress bars,
// chasing arrows and the web view; and COS_DlogItem_Mac_Control, their shared base that
// answers the geometry, visibility and activity of an item through its control.
#pragma once
#include <Carbon/Carbon.h>

#include "dialog/UOS_DlogItem_Uni.h"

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

class COS_DlogItem_Mac_Control : public COS_DlogItem_Uni {
public:
    using COS_DlogItem_Uni::COS_DlogItem_Uni;

    void EnableOW(short enable) override;
    void VisibleOW(short visible) override;
    short IsVisibleOW() override;
    void GetFrameOW(Rect& frame) override;     // the control bounds
    void ReSizeOW(Rect& frame, short redraw) override;
    void InvalOW() override;

protected:
    // The control's window when made; the owner dialog's window otherwise.
    WindowRef OwnerWindow();
    // Tags a new control ({'zim3', number}, the item property); the creation result passes.
    OSStatus Tagged(OSStatus created);
};

class COS_DlogItem_Mac_Btn : public COS_DlogItem_Mac_Control {
public:
    COS_DlogItem_Mac_Btn(COS_Dlog* dialog, long itemNo);

    short CreateOW(char* title, long options, long style, long top, long left, long bottom, long right) override;
    void GetFrameOW(Rect& frame) override;
    void ReSizeOW(Rect& frame, short redraw) override;
    short WAPUserActionOW(long itemNo, short& state) override;
    short SetTitleOW(char* title);
    short GetTitleOW(CString& title);
    short SetAsDefaultBtnOW();
    short SetAsCancelBtnOW();
    // Presses the button as the user would; a failed simulation reports the press directly.
    OSStatus SendClickOW();
    short SetPictureOW(long pictID);
    // The bevel button's menu, set to the system font at size 10; null without one.
    MenuRef GetMenuHandle();
    short IsPushButton() const { return mIsPushButton; }

private:
    short mIsPushButton = 0;
};

class COS_DlogItem_Mac_Check : public COS_DlogItem_Mac_Control {
public:
    using COS_DlogItem_Mac_Control::COS_DlogItem_Mac_Control;
    short CreateOW(char* title, long options, long style, long top, long left, long bottom, long right) override;
    short GetStateOW();
    // Checks for a state of 1 or more, clears otherwise; answers the previous state.
    short SetStateOW(short state);
    short SetTitleOW(char* title);
};

// A password field: the control sits 3 pixels inside the item's frame.
class COS_DlogItem_Mac_Edit : public COS_DlogItem_Mac_Control {
public:
    using COS_DlogItem_Mac_Control::COS_DlogItem_Mac_Control;
    short CreateOW(char* title, long options, long style, long top, long left, long bottom, long right) override;
    void GetFrameOW(Rect& frame) override;
    void ReSizeOW(Rect& frame, short redraw) override;
    short GetTextOW(CString& text);       // Mac Roman
    short GetTextUtf8OW(CString& text);   // Mac Roman as well
    short SetTextOW(char* text);          // Mac Roman
    short SetTextUtf8OW(CString& text);   // the bytes as UTF-8
    short GetSelectionOW(long& start, long& end);
    short SetSelectionOW(long start, long end);

private:
    ResType TextTag() const;
};

class COS_DlogItem_Mac_Text : public COS_DlogItem_Mac_Control {
public:
    using COS_DlogItem_Mac_Control::COS_DlogItem_Mac_Control;
    short CreateOW(char* title, long options, long style, long top, long left, long bottom, long right) override;
    short SetTitleOW(char* title);
    short SetTitleOW(CWString& title);
};

class COS_DlogItem_Mac_Group : public COS_DlogItem_Mac_Control {
public:
    using COS_DlogItem_Mac_Control::COS_DlogItem_Mac_Control;
    short CreateOW(char* title, long options, long style, long top, long left, long bottom, long right) override;
    short SetTitleOW(char* title);
};

class COS_DlogItem_Mac_ProgressBar : public COS_DlogItem_Mac_Control {
public:
    using COS_DlogItem_Mac_Control::COS_DlogItem_Mac_Control;
    short CreateOW(char* title, long options, long style, long top, long left, long bottom, long right) override;
    short SetUpProgressOW(long maximum, long value);
    short SetCurValueOW(long value);
    // The bar's rectangle inside a frame: about 10 pixels high, centred.
    static Rect BarRect(const Rect& frame);
};

class COS_DlogItem_Mac_Wait : public COS_DlogItem_Mac_Control {
public:
    using COS_DlogItem_Mac_Control::COS_DlogItem_Mac_Control;
    short CreateOW(char* title, long options, long style, long top, long left, long bottom, long right) override;
    // Showing animates the arrows, hiding stops them.
    void VisibleOW(short visible) override;
};

class COS_DlogItem_Mac_Browser : public COS_DlogItem_Mac_Control {
public:
    COS_DlogItem_Mac_Browser(COS_Dlog* dialog, long itemNo);
    ~COS_DlogItem_Mac_Browser() override;
    short CreateOW(char* title, long options, long style, long top, long left, long bottom, long right) override;
    void ReSizeOW(Rect& frame, short redraw) override;
    void WAPDlogReSizeAdjustItemSizeOW(long dx, long dy, long width, long height) override;
    // Shows the address (Mac Roman); an address that makes no URL loads nothing.
    short LoadURL(char* url);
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
