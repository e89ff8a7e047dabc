// UOS_DlogItem_Mac_Popup.cpp — COS_DlogItem_Mac_Popup: the popup item on a Carbon popup
// button whose menu entries carry a text and a data value (entries count from 0 here, from 1
// in the menu).
#include "carbon/UOS_DlogItem_Mac_Items.h"

#include <algorithm>
#include <cstring>

#include "carbon/ZIM_CarbonDialogs.h"
#include "dialog/UOS_Dlog.h"
#include "foundation/OS_DatatypeConverter.h"
#include "foundation/UString.h"
#include "foundation/UWString.h"
#include "foundation/ZIM_ErrorCodes.h"

namespace {

// The control sits two pixels below the top of the item's frame. kNoMenu, -2, is AddItemOW's
// answer without a menu, kept apart from the -1 it gives when appending fails.
enum : long { kPopupTopInset = 2, kNoMenu = -2 };

}  // namespace

// The menu is not stored in the item but asked from the control on each call, so null means that
// there is no control yet or that it did not hand out its menu. The callers in this file use the
// reference without releasing it.
MenuRef COS_DlogItem_Mac_Popup::Menu()
{
    if (mControl == nullptr)
        return nullptr;
    MenuRef menu = nullptr;
    if (GetControlData(mControl, 0, kControlPopupButtonMenuRefTag, sizeof menu, &menu, nullptr) != noErr)
        return nullptr;
    return menu;
}

// Has to follow a change in the number of entries: the control pins its value to its maximum, so
// an entry beyond an outdated maximum could not be chosen.
void COS_DlogItem_Mac_Popup::SyncWithMenu()
{
    MenuRef menu = Menu();
    if (menu == nullptr)
        return;
    SetControl32BitMaximum(mControl, CountMenuItems(menu));
}

// Takes back the inset that CreateOW and ReSizeOW add: a control top of 12 is reported as a frame
// top of 10.
void COS_DlogItem_Mac_Popup::GetFrameOW(Rect& frame)
{
    COS_DlogItem_Uni::GetFrameOW(frame);
    if (mControl != nullptr)
        frame.top = static_cast<short>(frame.top - kPopupTopInset);
}

// The inset goes into a copy, so the caller's frame stays as passed. A frame read with GetFrameOW
// and handed in here keeps its place instead of creeping by two pixels.
void COS_DlogItem_Mac_Popup::ReSizeOW(Rect& frame, short redraw)
{
    Rect bounds = frame;
    if (mControl != nullptr)
        bounds.top = static_cast<short>(bounds.top + kPopupTopInset);
    COS_DlogItem_Uni::ReSizeOW(bounds, redraw);
}

short COS_DlogItem_Mac_Popup::CreateOW(char*, long, long, long top, long left, long bottom, long right)
{
    WindowRef window = GetWindowRef();
    Rect bounds{static_cast<short>(top + kPopupTopInset), static_cast<short>(left), static_cast<short>(bottom),
                static_cast<short>(right)};
    OSStatus err = CreatePopupButtonControl(window, &bounds, nullptr, kPopupMenuID, true, -1, 0, 0, &mControl);
    // Success without a control counts as paramErr. mControl is null after a failure, which sends
    // the other methods down their paths for a missing control or menu.
    if (err != noErr || mControl == nullptr) {
        mControl = nullptr;
        return static_cast<short>(err != noErr ? err : paramErr);
    }
    // A new menu holds no entry: nothing is chosen yet.
    SyncWithMenu();
    // Menu numbers start at 1, so a value of 0 means no choice and GetCurItemOW reports it as -1.
    if (CountItemsOW() == 0)
        SetControl32BitValue(mControl, 0);
    return static_cast<short>(ZIM_TagItemControl(this));
}

// Index 2 becomes control value 3, and -1 becomes 0, which clears the choice. The result is 0 even
// without a control.
short COS_DlogItem_Mac_Popup::SetCurItemOW(long index)
{
    if (mControl != nullptr)
        SetControl32BitValue(mControl, static_cast<SInt32>(index + 1));
    return 0;
}

long COS_DlogItem_Mac_Popup::GetCurItemOW()
{
    return mControl != nullptr ? GetControl32BitValue(mControl) - 1 : -1;
}

// The entries behind the deleted one move up, so indexes a caller kept for them are one too high
// afterwards. Data attached to the entry is not freed here.
short COS_DlogItem_Mac_Popup::DeleteItemOW(long index)
{
    MenuRef menu = Menu();
    if (menu != nullptr) {
        DeleteMenuItem(menu, static_cast<MenuItemIndex>(index + 1));
        SyncWithMenu();
    }
    return 0;
}

long COS_DlogItem_Mac_Popup::CountItemsOW()
{
    MenuRef menu = Menu();
    return menu != nullptr ? CountMenuItems(menu) : 0;
}

// Returns the new entry's index from 0, -1 if appending fails or -2 without a menu. An empty entry
// is appended first and gets its text afterwards.
long COS_DlogItem_Mac_Popup::AddItemOW(char* text)
{
    MenuRef menu = Menu();
    if (menu == nullptr)
        return kNoMenu;
    // The text as it is: no metacharacters, at most 255 bytes.
    CFStringRef entry = CFStringCreateWithCString(nullptr, "", kCFStringEncodingMacRoman);
    OSStatus err = AppendMenuItemTextWithCFString(menu, entry, 0, 0, nullptr);
    CFRelease(entry);
    if (err != noErr)
        return -1;
    // The new entry is the last one, so the count is also its menu number: with three entries
    // present it is 4, and the result is 3.
    MenuItemIndex added = CountMenuItems(menu);
    Str255 pascal{};
    // A Pascal string keeps its length in one byte, so a text of 300 bytes is cut to 255. A null
    // text gives length 0.
    long length = text != nullptr ? std::min<long>(static_cast<long>(std::strlen(text)), 255) : 0;
    pascal[0] = static_cast<unsigned char>(length);
    if (length > 0)
        std::memcpy(pascal + 1, text, static_cast<size_t>(length));
    SetMenuItemText(menu, added, pascal);
    // Until SetItemDataOW is called, GetItemDataOW answers null for this entry.
    SetMenuItemRefCon(menu, added, 0);
    SyncWithMenu();
    return added - 1;
}

// Appends a placeholder through the char version, then replaces its text by index, because that
// path takes bytes and not wide text. A negative code from the append is passed on unchanged.
long COS_DlogItem_Mac_Popup::AddItemOW(CWString& text)
{
    long index = AddItemOW(const_cast<char*>("newitem"));
    if (index < 0)
        return index;
    SetItemTextOW(index, text);
    return index;
}

// A null text is set as an empty one. The string made here belongs to this method and is released
// once the menu has been given the text.
short COS_DlogItem_Mac_Popup::SetItemTextOW(long index, char* text)
{
    MenuRef menu = Menu();
    if (menu == nullptr)
        return static_cast<short>(menuNotFoundErr);
    CFStringRef entry = CFStringCreateWithCString(nullptr, text != nullptr ? text : "", kCFStringEncodingMacRoman);
    OSStatus err = SetMenuItemTextWithCFString(menu, static_cast<MenuItemIndex>(index + 1), entry);
    CFRelease(entry);
    InvalOW();
    return static_cast<short>(err);
}

short COS_DlogItem_Mac_Popup::SetItemTextOW(long index, CWString& text)
{
    MenuRef menu = Menu();
    if (menu == nullptr)
        return static_cast<short>(menuNotFoundErr);
    CFStringRef entry = ZIM_IOS_WString2CFString(text.GetIOS_WString());
    OSStatus err = SetMenuItemTextWithCFString(menu, static_cast<MenuItemIndex>(index + 1), entry);
    // The conversion may yield null, which CFRelease does not accept.
    if (entry != nullptr)
        CFRelease(entry);
    InvalOW();
    return static_cast<short>(err);
}

short COS_DlogItem_Mac_Popup::GetItemTextOW(long index, CString& text)
{
    text.SetSize(256);
    MenuRef menu = Menu();
    CFStringRef entry = nullptr;
    OSStatus err = menu != nullptr
                       ? CopyMenuItemTextAsCFString(menu, static_cast<MenuItemIndex>(index + 1), &entry)
                       : static_cast<OSStatus>(menuNotFoundErr);
    // The buffer starts empty, so after a failed lookup the caller's text becomes empty instead of
    // keeping its old content.
    char buffer[256] = {0};
    if (err == noErr && entry != nullptr)
        CFStringGetCString(entry, buffer, sizeof buffer, kCFStringEncodingMacRoman);
    if (entry != nullptr)
        CFRelease(entry);
    text.Set(buffer);
    return static_cast<short>(err);
}

// Unlike the CString version, this one leaves text untouched when the lookup fails.
short COS_DlogItem_Mac_Popup::GetItemTextOW(long index, CWString& text)
{
    MenuRef menu = Menu();
    CFStringRef entry = nullptr;
    OSStatus err = menu != nullptr
                       ? CopyMenuItemTextAsCFString(menu, static_cast<MenuItemIndex>(index + 1), &entry)
                       : static_cast<OSStatus>(menuNotFoundErr);
    if (err == noErr && entry != nullptr)
        ZIM_CFString2IOS_WString(text.GetIOS_WString(), entry);
    if (entry != nullptr)
        CFRelease(entry);
    return static_cast<short>(err);
}

// The entry keeps just the pointer's value, so whoever sets it remains responsible for the
// lifetime of what it points to.
short COS_DlogItem_Mac_Popup::SetItemDataOW(long index, void* data)
{
    MenuRef menu = Menu();
    if (menu == nullptr)
        return static_cast<short>(menuNotFoundErr);
    return static_cast<short>(SetMenuItemRefCon(menu, static_cast<MenuItemIndex>(index + 1),
                                                static_cast<URefCon>(reinterpret_cast<uintptr_t>(data))));
}

// Null can mean no menu, a failed lookup or an entry whose data is null; the caller cannot tell
// these apart.
void* COS_DlogItem_Mac_Popup::GetItemDataOW(long index)
{
    MenuRef menu = Menu();
    URefCon value = 0;
    if (menu == nullptr || GetMenuItemRefCon(menu, static_cast<MenuItemIndex>(index + 1), &value) != noErr)
        return nullptr;
    return reinterpret_cast<void*>(static_cast<uintptr_t>(value));
}
