// OS_UserInterface.cpp — clipboard flavours over the Scrap Manager, modifier keys, code
// modules over CFBundle, literal menu item texts, and the pending-events pass.
#include "platform/OS_UserInterface.h"

#include <cstring>
#include <string>
#include <vector>

#include "foundation/UString.h"
#include "foundation/ZIM_globale.h"

namespace {

// Wraps Carbon and Core Foundation calls for the clipboard, modifier keys, code bundles, menus and
// event handling in small functions. Clipboard reads go through one helper that fetches a flavour
// into a byte vector, and menu texts are converted between Mac Roman and CFString. The menu
// functions that take a list id and index fetch the string and then call their plain counterparts.
// A loaded bundle belongs to the caller until it is given to OS_FreeLibrary, and function
// addresses taken from it must not be used after that.
const char kSourceFile[] = "OS_UserInterface.cpp";
const OSType kFlavorText = 0x54455854;      // 'TEXT'
const OSType kFlavorUnicode = 0x75747874;   // 'utxt'
const long kMenuTextMax = 2560;
const int kEventsPerDispatch = 11;

// The cast matters: kOSNoMenuItem is -1 as a short and would compare unequal to 65535 after
// promotion to int.
bool NoItem(short item)
{
    return static_cast<unsigned short>(item) == kOSNoMenuItemNumber;
}

// A null text counts as an empty one. The caller owns the returned string and must release it, and
// has to expect null.
CFStringRef MacRomanText(const char* text)
{
    return CFStringCreateWithCString(nullptr, text != nullptr ? text : "", kCFStringEncodingMacRoman);
}

// A flavour that is not on the clipboard gives false but leaves status at noErr, while a failed
// access leaves an error there. OS_GetClipboard relies on this difference.
bool ReadFlavor(OSType flavor, std::vector<char>& bytes, OSStatus& status)
{
    bytes.clear();
    ScrapRef scrap = nullptr;
    status = GetCurrentScrap(&scrap);
    if (status != noErr)
        return false;
    Size size = 0;
    if (GetScrapFlavorSize(scrap, flavor, &size) != noErr)
        return false;
    bytes.resize(static_cast<size_t>(size));
    status = GetScrapFlavorData(scrap, flavor, &size, bytes.data());
    // The call writes back the number of bytes it delivered, so the vector is trimmed to that, or
    // emptied on an error.
    bytes.resize(status == noErr ? static_cast<size_t>(size) : 0);
    return status == noErr;
}

}  // namespace

short OS_SetClipboardPtr(OSType flavor, void* bytes, long count)
{
    if (count < 0 || (count > 0 && bytes == nullptr))
        return 0;
    ScrapRef scrap = nullptr;
    // The order matters: clearing starts a new scrap, so a reference fetched before it would be
    // stale for the put below.
    if (ClearCurrentScrap() != noErr || GetCurrentScrap(&scrap) != noErr)
        return 0;
    return PutScrapFlavor(scrap, flavor, kScrapFlavorMaskNone, count, bytes) == noErr ? 1 : 0;
}

short OS_SetClipboard(OSType flavor, COS_Handle& data)
{
    char* bytes = data.Lock();
    long count = data.GetSize();
    // Text is cut at its first 0 byte, which is included: a 7-byte handle with "abc", a 0 and
    // three leftover bytes puts 3 + 1 = 4 bytes.
    if (flavor == kFlavorText && bytes != nullptr)
        count = static_cast<long>(strnlen(bytes, static_cast<size_t>(count < 0 ? 0 : count))) + (count > 0 ? 1 : 0);
    short ok = OS_SetClipboardPtr(flavor, bytes, count);
    data.Unlock();
    return ok;
}

short OS_GetClipboard(OSType flavor, COS_Handle& data)
{
    std::vector<char> bytes;
    OSStatus status = noErr;
    bool read = ReadFlavor(flavor, bytes, status);
    // Added even when nothing was read, so the handle then holds a single 0 byte, and a size above
    // 1 below means that the flavour had bytes.
    bytes.push_back(0);
    if (data.SetBytes(bytes.data(), static_cast<long>(bytes.size()), 0) == 0)
        return 0;
    data.Unlock();
    if (bytes.size() > 1)
        return 1;
    // An absent flavour also answers 1, because status is still noErr.
    return read || status == noErr ? 1 : 0;
}

short OS_GetClipboardAsCWString(CWString* out)
{
    if (out == nullptr)
        return 0;
    out->SetNil();
    std::vector<char> bytes;
    OSStatus status = noErr;
    if (ReadFlavor(kFlavorUnicode, bytes, status)) {
        // One extra zero unit terminates the text and keeps the vector from being empty. An odd
        // last byte is dropped: 7 bytes give 3 units.
        std::vector<unsigned short> units(bytes.size() / 2 + 1, 0);
        memcpy(units.data(), bytes.data(), bytes.size() / 2 * 2);
        out->Set(units.data(), static_cast<long>(bytes.size() / 2));
        return 1;
    }
    // Reached when Unicode text is absent and also when reading it failed.
    if (ReadFlavor(kFlavorText, bytes, status)) {
        bytes.push_back(0);
        out->Set(bytes.data());
        return 1;
    }
    return 0;
}

short OS_ShiftKeyPressed()
{
    return (GetCurrentKeyModifiers() & shiftKey) != 0 ? 1 : 0;
}

short OS_CtrlKeyPressed()
{
    return (GetCurrentKeyModifiers() & controlKey) != 0 ? 1 : 0;
}

short OS_AltKeyPressed()
{
    return (GetCurrentKeyModifiers() & optionKey) != 0 ? 1 : 0;
}

short OS_GetModifiers()
{
    // The shifts bind tighter than the ors, so shift and control together give 1 | 4 = 5.
    return static_cast<short>(OS_ShiftKeyPressed() | OS_AltKeyPressed() << 1 | OS_CtrlKeyPressed() << 2);
}

short OS_LoadLibrary(char* path, CFBundleRef* bundle)
{
    if (bundle != nullptr)
        *bundle = nullptr;
    if (path == nullptr || bundle == nullptr)
        return ZIM_Fail(kZIMErr_ParamErr);
    CFStringRef text = CFStringCreateWithCString(nullptr, path, kCFStringEncodingUTF8);
    CFURLRef url = text != nullptr ? CFURLCreateWithFileSystemPath(nullptr, text, kCFURLPOSIXPathStyle, true) : nullptr;
    if (text != nullptr)
        CFRelease(text);
    if (url == nullptr) {
        ZIM_AddErrorf(kSourceFile, __LINE__, 0, kZIMErr_ModuleLoad, "CFURLCreateWithFileSystemPath failed");
        return ZIM_Fail(kZIMErr_ModuleLoad);
    }
    CFBundleRef made = CFBundleCreate(nullptr, url);
    CFRelease(url);
    if (made == nullptr) {
        ZIM_AddErrorf(kSourceFile, __LINE__, 0, kZIMErr_ModuleLoad, "CFBundleCreate failed");
        return ZIM_Fail(kZIMErr_ModuleLoad);
    }
    if (!CFBundleLoadExecutable(made)) {
        // The path is data: it goes in as an argument of a fixed format.
        ZIM_AddErrorf(kSourceFile, __LINE__, 0, kZIMErr_ModuleLoad, "code of bundle not loaded: %s", path);
        CFRelease(made);
        return ZIM_Fail(kZIMErr_ModuleLoad);
    }
    *bundle = made;
    return 0;
}

void* OS_GetProcAddress(CFBundleRef bundle, char* name)
{
    if (bundle == nullptr || name == nullptr)
        return nullptr;
    CFStringRef text = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
    if (text == nullptr)
        return nullptr;
    void* address = CFBundleGetFunctionPointerForName(bundle, text);
    CFRelease(text);
    return address;
}

void OS_FreeLibrary(CFBundleRef bundle)
{
    if (bundle == nullptr)
        return;
    // Unloading comes first because it needs the reference that the release gives up.
    CFBundleUnloadExecutable(bundle);
    CFRelease(bundle);
}

long OS_MenuItemIdentifier(MenuRef menu, short item)
{
    unsigned long id = menu != nullptr ? static_cast<unsigned short>(GetMenuID(menu)) : 0;
    // Item 3 of menu 5 gives 0x00030005, or 196613. The menu id is narrowed to 16 unsigned bits so
    // a negative one cannot spill into the item half; item -1 without a menu gives -65536.
    return static_cast<long>(static_cast<int32_t>((static_cast<uint32_t>(static_cast<unsigned short>(item)) << 16) | id));
}

long OS_AppendMenuItemTxt(MenuRef menu, char* text)
{
    if (menu == nullptr)
        return OS_MenuItemIdentifier(menu, kOSNoMenuItem);
    if (text != nullptr && text[0] == '-') {
        // A Pascal string: length byte 1, then the dash that AppendMenu turns into a separator.
        // The rest of the caller's text is ignored.
        unsigned char separator[2] = {1, '-'};
        AppendMenu(menu, separator);
        // The new item is the last one, so the count is its number.
        short item = static_cast<short>(CountMenuItems(menu));
        DisableMenuItem(menu, static_cast<MenuItemIndex>(item));
        return OS_MenuItemIdentifier(menu, item);
    }
    // Appended as text, never as a menu definition: ';', '(', '!', '/' and the like stay
    // characters of the item's name.
    CFStringRef title = MacRomanText(text);
    MenuItemIndex item = 0;
    OSStatus err = title != nullptr ? AppendMenuItemTextWithCFString(menu, title, 0, 0, &item) : static_cast<OSStatus>(paramErr);
    if (title != nullptr)
        CFRelease(title);
    return OS_MenuItemIdentifier(menu, err == noErr ? static_cast<short>(item) : kOSNoMenuItem);
}

long OS_AppendMenuItemTxtRes(MenuRef menu, short listId, short index)
{
    CString text;
    text.Set(listId, index);
    return OS_AppendMenuItemTxt(menu, text.Get());
}

short OS_GetMenuItemText(MenuRef menu, short item, IOS_String* out)
{
    if (NoItem(item) || menu == nullptr || out == nullptr)
        return 0;
    CFStringRef title = nullptr;
    // Zero-filled, so an item whose title cannot be fetched yields an empty text, still with
    // answer 1.
    std::vector<char> buffer(kMenuTextMax, 0);
    if (CopyMenuItemTextAsCFString(menu, static_cast<MenuItemIndex>(item), &title) == noErr && title != nullptr) {
        CFStringGetCString(title, buffer.data(), kMenuTextMax, kCFStringEncodingMacRoman);
        CFRelease(title);
    }
    out->Set(buffer.data());
    return 1;
}

short OS_SetMenuItemText(MenuRef menu, short item, char* text)
{
    if (NoItem(item) || menu == nullptr)
        return 0;
    CFStringRef title = MacRomanText(text);
    if (title == nullptr)
        return 0;
    SetMenuItemTextWithCFString(menu, static_cast<MenuItemIndex>(item), title);
    CFRelease(title);
    return 1;
}

short OS_SetMenuItemTextRes(MenuRef menu, short item, short listId, short index)
{
    CString text;
    text.Set(listId, index);
    return OS_SetMenuItemText(menu, item, text.Get());
}

void OS_EnableMenuItem(MenuRef menu, short item, short enable)
{
    if (NoItem(item) || menu == nullptr)
        return;
    if (enable != 0)
        EnableMenuItem(menu, static_cast<MenuItemIndex>(item));
    else
        DisableMenuItem(menu, static_cast<MenuItemIndex>(item));
}

void OS_CheckMenuItem(MenuRef menu, short item, short check)
{
    if (NoItem(item) || menu == nullptr)
        return;
    CheckMenuItem(menu, static_cast<MenuItemIndex>(item), check != 0);
}

short OS_CountMenuItems(MenuRef menu)
{
    return menu != nullptr ? static_cast<short>(CountMenuItems(menu)) : 0;
}

short OS_DeleteMenuItem(MenuRef menu, short item)
{
    // Later items move up by one, so identifiers kept for them no longer match.
    if (!NoItem(item) && menu != nullptr)
        DeleteMenuItem(menu, static_cast<MenuItemIndex>(item));
    return 1;
}

short OS_DispatcheEvents()
{
    // Queued toolkit events and due timers first, then the run loop's sources and timers,
    // one at a time, until nothing is pending or the pass limit is reached.
    RunCurrentEventLoop(kEventDurationNoWait);
    for (int i = 0; i < kEventsPerDispatch; ++i) {
        // Each pass handles at most one source and never waits. The limit keeps a source that
        // signals itself again from holding the caller here.
        if (CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true) != kCFRunLoopRunHandledSource)
            break;
    }
    return 0;
}
