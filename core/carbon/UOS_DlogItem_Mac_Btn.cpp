// UOS_DlogItem_Mac_Btn.cpp — COS_DlogItem_Mac_Btn: push buttons (default and cancel) and
// bevel buttons with picture and menu, and the help-tag callbacks of items.
#include "carbon/UOS_DlogItem_Mac.h"

#include "carbon/UBaseDialog.h"
#include "carbon/UOS_Dlog_Mac.h"
#include "carbon/ZIM_CarbonDialogs.h"
#include "dialog/UOS_Dlog.h"
#include "dialog/UOS_DlogResource.h"
#include "foundation/OS_DataHelpers.h"
#include "foundation/UOS_Handle.h"
#include "foundation/UPushResFile.h"
#include "foundation/UString.h"
#include "platform/UOS_ZIMMain.h"

namespace {

// Creates and runs the dialog's push buttons and picture bevel buttons, and supplies help tags for
// items. Creation picks one of the two kinds from the style bits and records the choice in
// mIsPushButton, which the frame, title and action methods test later. A bevel button's menu gets
// an ID derived from the item number, and a choice from it is read back from the control and
// passed to the dialog as a menu action. Help requests for a window are resolved to the control
// under the mouse and then answered by the control callback with the item's tooltip.
enum : UInt16 { kBevelBehaviorOffsetContents = 0x8000, kBevelMenuBehaviorCommand = 0x2000, kMenuPlacementBelow = 0 };
enum : SInt16 { kMenuSystemFont = 0, kMenuFontSize = 10 };

// The cast is unchecked, so it holds only while the dialog's platform object is a COS_Dlog_Mac. A
// dialog without a platform object yields null, which callers must test.
COS_Dlog_Mac* PlatformOf(COS_Dlog* dialog)
{
    return dialog != nullptr ? static_cast<COS_Dlog_Mac*>(dialog->GetOS_Dlog()) : nullptr;
}

// The item's tooltip (item key 100, language 1); empty without one.
void ToolTipOf(COS_DlogItem_Uni* item, CString& text)
{
    COS_Dlog* dialog = item->GetDlog();
    COS_DlogResource* description = dialog != nullptr ? dialog->GetDlogResource() : nullptr;
    // Without a dialog or its description the text stays as the caller passed it, so the help
    // callback hands in a fresh CString and treats null and empty alike.
    if (description != nullptr)
        description->Get_Item_ToolTip(item->GetItemNo(), text, 1);
}

}  // namespace

COS_DlogItem_Mac_Btn::COS_DlogItem_Mac_Btn(COS_Dlog* dialog, long itemNo) : COS_DlogItem_Mac_ControlOf(dialog, itemNo) {}

short COS_DlogItem_Mac_Btn::CreateOW(char* title, long, long style, long top, long left, long bottom, long right)
{
    // No control exists yet, so OwnerWindow takes the window from the dialog instead of from the
    // control.
    WindowRef window = OwnerWindow();
    Rect bounds{static_cast<short>(top), static_cast<short>(left), static_cast<short>(bottom),
                static_cast<short>(right)};
    OSStatus err;
    if ((style & kBtnStyleBevel) == 0) {
        mIsPushButton = 1;
        // A push button sits one pixel lower than its item frame: an item top of 20 puts the
        // control at 21. GetFrameOW and ReSizeOW apply the same shift, and all three must change
        // together.
        bounds.top = static_cast<short>(bounds.top + 1);
        CFStringRef text = ZIM_CopyItemTitle(title);
        // The create call is the argument of Tagged, so mControl is already filled when Tagged
        // links the control to this item or, on failure, clears it.
        err = Tagged(CreatePushButtonControl(window, &bounds, text, &mControl));
        CFRelease(text);
    } else {
        ControlButtonContentInfo content{};
        content.contentType = kControlContentPictRes;
        content.u.resID = kBevelPictureID;
        // Menu ID 0 creates the bevel button without a menu, and the menu setup below is then
        // skipped.
        SInt16 menuID = (style & kBtnStyleBevelMenu) != 0 ? kBevelMenuID : 0;
        CFStringRef empty = CFStringCreateWithCString(nullptr, "", kCFStringEncodingMacRoman);
        err = CreateBevelButtonControl(window, &bounds, empty, kControlBevelButtonSmallBevel,
                                       kBevelBehaviorOffsetContents, &content, menuID, kBevelMenuBehaviorCommand,
                                       kMenuPlacementBelow, &mControl);
        CFRelease(empty);
        err = Tagged(err);
        if (err == noErr && menuID != 0) {
            MenuRef menu = GetMenuHandle();
            // Bevel menus start from the same menu ID, so the item number is added to give each
            // item's menu an ID of its own within the dialog. Going through GetMenuHandle also
            // sets the menu's font and size here.
            if (menu != nullptr)
                SetMenuID(menu, static_cast<MenuID>(kBevelMenuID + mItemNo));
        }
        if (err == noErr) {
            HMWindowContentUPP installed = nullptr;
            HMGetWindowContentCallback(window, &installed);
            // The window callback is shared by the bevel buttons of a window, so it is installed
            // only if it isn't the current one. A different callback found there is replaced, not
            // chained.
            if (installed != &MyHMWindowContentCallback)
                HMInstallWindowContentCallback(window, &MyHMWindowContentCallback);
            // A failure here is returned although the button exists and works, so a nonzero result
            // doesn't prove that there is no control.
            err = HMInstallControlContentCallback(mControl, &MyHMControlContentCallback);
        }
    }
    // Tagged has reset mControl if creation failed, so nothing below registers a missing button
    // with the window.
    if (mControl == nullptr)
        return static_cast<short>(err);
    COS_Dlog_Mac* platform = PlatformOf(mDlog);
    // The default style wins: with both bits set, the button becomes the default button and the
    // cancel branch is not reached. The platform dialog is told as well as the window, so that
    // both refer to the same control.
    if (style & kBtnStyleDefault) {
        SetWindowDefaultButton(window, mControl);
        if (platform != nullptr)
            platform->SetDefaultBtn(mControl);
    } else if (style & kBtnStyleCancel) {
        SetWindowCancelButton(window, mControl);
        if (platform != nullptr)
            platform->SetCancelBtn(mControl);
    }
    return static_cast<short>(err);
}

// Takes back the one-pixel shift made at creation, so callers see the item's frame and not the
// control's. A control top of 21 is reported as 20, and passing that frame to ReSizeOW leaves the
// button where it was.
void COS_DlogItem_Mac_Btn::GetFrameOW(Rect& frame)
{
    COS_DlogItem_Mac_ControlOf::GetFrameOW(frame);
    if (mIsPushButton && mControl != nullptr)
        frame.top = static_cast<short>(frame.top - 1);
}

void COS_DlogItem_Mac_Btn::ReSizeOW(Rect& frame, short redraw)
{
    // The shift is made on a copy, which leaves the caller's frame unchanged.
    Rect bounds = frame;
    if (mIsPushButton && mControl != nullptr)
        bounds.top = static_cast<short>(bounds.top + 1);
    COS_DlogItem_Mac_ControlOf::ReSizeOW(bounds, redraw);
}

short COS_DlogItem_Mac_Btn::SetTitleOW(char* title)
{
    if (mControl == nullptr)
        return paramErr;
    if (!mIsPushButton)
        return 0;   // bevel buttons show their picture
    OSStatus err = ZIM_SetItemControlTitle(mControl, title);
    return static_cast<short>(err);
}

// Copies the title out of the control through a Mac Roman buffer of 1024 bytes, terminator
// included. The copied CFString belongs to this method and is released before the text is stored.
short COS_DlogItem_Mac_Btn::GetTitleOW(CString& title)
{
    CFStringRef text = nullptr;
    if (mControl == nullptr || CopyControlTitleAsCFString(mControl, &text) != noErr || text == nullptr)
        return paramErr;
    char buffer[1024] = {0};
    CFStringGetCString(text, buffer, sizeof buffer, kCFStringEncodingMacRoman);
    CFRelease(text);
    return title.Set(buffer);
}

short COS_DlogItem_Mac_Btn::SetAsDefaultBtnOW()
{
    return mControl != nullptr ? static_cast<short>(SetWindowDefaultButton(GetControlOwner(mControl), mControl))
                               : static_cast<short>(paramErr);
}

short COS_DlogItem_Mac_Btn::SetAsCancelBtnOW()
{
    return mControl != nullptr ? static_cast<short>(SetWindowCancelButton(GetControlOwner(mControl), mControl))
                               : static_cast<short>(paramErr);
}

// Sends the click through the control, so that it takes the path of a real mouse click. An
// inactive button, or one without a dialog, ignores the request and reports 0.
short COS_DlogItem_Mac_Btn::SendClickOW()
{
    if (!BaseDialog::IsControlActive(mControl))
        return 0;
    COS_Dlog* dialog = ZIM_ControlDialog(mControl);
    if (dialog == nullptr)
        return 0;
    OSStatus err = HIViewSimulateClick(mControl, kControlButtonPart, 0, nullptr);
    // If the click can't be simulated, the action goes straight to the dialog. The error is still
    // returned, so a nonzero result can mean that the action was delivered this way.
    if (err != noErr)
        dialog->WAPUserAction(mItemNo, 0);
    return static_cast<short>(err);
}

short COS_DlogItem_Mac_Btn::SetBevelPicture(long pictID)
{
    if (mControl == nullptr)
        return paramErr;
    // The resource file must be pushed before GetResource runs, because the lookup for the picture
    // starts at the current resource file.
    CPushResFile resources(gResNum);
    ControlButtonContentInfo content{};
    content.contentType = kControlContentPictHandle;
    content.u.picture = GetResource(QMFourChar("PICT"), static_cast<ResID>(pictID));
    OSErr err = SetControlData(mControl, 0, kControlBevelButtonContentTag, sizeof content, &content);
    if (err != noErr)
        return err;
    // Alignment is a separate control property and is set only after the new picture has been
    // accepted.
    SInt16 alignment = kControlBevelButtonAlignCenter;
    return SetControlData(mControl, 0, kControlBevelButtonGraphicAlignTag, sizeof alignment, &alignment);
}

// Returns the bevel button's menu, or null for a button without one. Each call also sets the
// menu's font, and CalcMenuSize has to follow because the new font changes the menu's dimensions.
MenuRef COS_DlogItem_Mac_Btn::GetMenuHandle()
{
    MenuRef menu = nullptr;
    if (mControl == nullptr ||
        GetControlData(mControl, 0, kControlBevelButtonMenuRefTag, sizeof menu, &menu, nullptr) != noErr ||
        menu == nullptr)
        return nullptr;
    SetMenuFont(menu, kMenuSystemFont, kMenuFontSize);
    CalcMenuSize(menu);
    return menu;
}

short COS_DlogItem_Mac_Btn::WAPUserActionOW(long itemNo, short&)
{
    // Actions of other items and of push buttons are not handled here; only a bevel button can
    // have a menu choice to report.
    if (itemNo != mItemNo || mControl == nullptr || mIsPushButton)
        return 0;
    SInt16 menuID = 0;
    SInt16 value = 0;
    OSErr err = GetControlData(mControl, 0, kControlBevelButtonLastMenuTag, sizeof menuID, &menuID, nullptr);
    if (err != noErr)
        return err;
    err = GetControlData(mControl, 0, kControlBevelButtonMenuValueTag, sizeof value, &value, nullptr);
    if (err != noErr)
        return err;
    // Menu items count from 1, so a value of 0 means nothing was chosen and no menu action is
    // sent. Otherwise menu ID and item travel packed in one number, the menu ID as first argument.
    if (value > 0 && mDlog != nullptr)
        mDlog->WAPUserMenuAction(mItemNo, OS_SetHiLo(static_cast<unsigned short>(menuID), static_cast<unsigned short>(value)));
    return 0;
}

// --- Help tags ----------------------------------------------------------------------------

OSStatus MyHMWindowContentCallback(WindowRef window, Point globalMouse, HMContentRequest request,
                                   HMContentProvidedType* provided, HMHelpContentPtr content)
{
    // Requests other than the one for content need no work, since nothing is kept between calls.
    if (request != kHMSupplyContent)
        return noErr;
    Rect bounds{};
    GetWindowBounds(window, kWindowContentRgn, &bounds);
    // The control search needs window coordinates. With the content area at top 100 and left 50, a
    // mouse at v 130, h 80 becomes v 30, h 30.
    Point local{static_cast<short>(globalMouse.v - bounds.top), static_cast<short>(globalMouse.h - bounds.left)};
    short part = 0;
    ControlRef control = FindZIM3ControlUnderMouse(local, window, &part, nullptr);
    // Only controls linked to a dialog item are passed on, because the control callback takes its
    // text from the item.
    if (control != nullptr && ZIM_ControlItem(control) != nullptr)
        return MyHMControlContentCallback(control, globalMouse, request, provided, content);
    return noErr;
}

OSStatus MyHMControlContentCallback(ControlRef control, Point, HMContentRequest request,
                                    HMContentProvidedType* provided, HMHelpContentPtr content)
{
    if (request != kHMSupplyContent || provided == nullptr || content == nullptr)
        return noErr;
    COS_DlogItem_Uni* item = ZIM_ControlItem(control);
    if (item == nullptr)
        return noErr;
    CString tip;
    ToolTipOf(item, tip);
    // Without tooltip text, provided is left untouched and no tag is filled in.
    if (tip.Get() == nullptr || tip.Get()[0] == 0)
        return noErr;
    content->version = kMacHelpVersion;
    Rect bounds{};
    GetControlBounds(control, &bounds);
    Rect window{};
    GetWindowBounds(GetControlOwner(control), kWindowContentRgn, &window);
    // The hot rectangle must be in screen coordinates, but the control's bounds are relative to
    // the window content. A control at left 10 in a window whose content starts at 50 gets a hot
    // rectangle from 60.
    OffsetRect(&bounds, window.left, window.top);
    content->absHotRect = bounds;
    content->tagSide = kHMOutsideBottomCenterAligned;
    content->content[kHMMinimumContentIndex].contentType = kHMCFStringContent;
    content->content[kHMMinimumContentIndex].tagCFString =
        CFStringCreateWithCString(nullptr, tip.Get(), kCFStringEncodingMacRoman);
    // There is no longer text for the expanded tag, so the maximum content is marked as absent.
    content->content[kHMMaximumContentIndex].contentType = kHMNoContent;
    *provided = kHMContentProvided;
    return noErr;
}
