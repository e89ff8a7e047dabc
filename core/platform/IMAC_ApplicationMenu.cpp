// IMAC_ApplicationMenu.cpp — the core's menu object over the toolkit's menus, and the menu-id
// pools.
#include "platform/IMAC_ApplicationMenu.h"

#include <Carbon/Carbon.h>

#include <cstring>
#include <new>

#include "foundation/UString.h"
#include "foundation/ZIM_StringLists.h"
#include "foundation/ZIM_globale.h"
#include "platform/OS_UserInterface.h"

namespace {

// Wraps the Carbon Menu Manager in the core's menu object and hands out menu ids from two
// file-wide pools. Bar menus take theirs from a rising counter, submenus from a table of reusable
// slots, and the separate ranges let DisposeMenu tell the two apart. Appending an item yields a
// long reference made from menu id and item number, which ItemOf turns back into an index for the
// toolkit calls. Menu creation is delegated to the OS_ functions, and text goes to the toolkit as
// Pascal strings.
constexpr short kFirstMenuId = 1000;       // the first allocation answers 1001
constexpr short kMenuBarEndId = 32000;     // menus are inserted before this one
constexpr short kHierIdCount = 255;        // submenu ids 0-254; 255 means "none left"
constexpr long kRefusedItem = 65535;

// Holds the id handed out last, as MAC_AllocMenuID increments before it returns.
short gNextMenuId = kFirstMenuId;
// While false, the table's contents mean nothing; the next MAC_AllocHierID clears it.
bool gHierPoolReady = false;
unsigned char gHierUsed[kHierIdCount];

// The text as a length-prefixed string of at most 255 characters.
void ToPascal(const char* text, Str255 out)
{
    size_t length = text != nullptr ? std::strlen(text) : 0;
    // The length must fit the one byte in front of the text: of 300 characters the first 255 are
    // kept. A null text gives length 0.
    if (length > 255)
        length = 255;
    out[0] = static_cast<unsigned char>(length);
    if (length > 0)
        std::memcpy(out + 1, text, length);
}

MenuItemIndex ItemOf(long itemRef)
{
    return static_cast<MenuItemIndex>(ZIM_MenuItemNumber(itemRef));
}

}  // namespace

extern "C" short MAC_AllocMenuID()
{
    // The last id given is 31999, so no menu gets kMenuBarEndId itself; after that the answer is
    // 0.
    if (gNextMenuId >= kMenuBarEndId - 1)
        return 0;
    return ++gNextMenuId;
}

extern "C" short MAC_AllocHierID()
{
    if (!gHierPoolReady) {
        std::memset(gHierUsed, 0, sizeof gHierUsed);
        gHierPoolReady = true;
    }
    // The lowest free id wins: with 0, 1 and 2 taken and 1 freed, the next call answers 1.
    for (short id = 0; id < kHierIdCount; ++id) {
        if (!gHierUsed[id]) {
            gHierUsed[id] = 1;
            return id;
        }
    }
    return kHierIdCount;
}

extern "C" void MAC_FreeHierID(short id)
{
    // The range test makes a bar menu's id, or the 255 of a failed allocation, do nothing.
    if (id >= 0 && id < kHierIdCount)
        gHierUsed[id] = 0;
}

void ZIM_ResetMenuIdPools()
{
    // Menus that still exist keep their ids, so after a reset the same ids can be given out a
    // second time.
    gNextMenuId = kFirstMenuId;
    gHierPoolReady = false;
}

IOS_ApplicationMenu* ZIM_NewApplicationMenuObject()
{
    return new (std::nothrow) IMAC_ApplicationMenu();
}

void IMAC_ApplicationMenu::Release()
{
    // Pairs with the new in ZIM_NewApplicationMenuObject; the object must not be touched after
    // this call.
    delete this;
}

MenuRef IMAC_ApplicationMenu::GetMenuHandleByID(long)
{
    return nullptr;
}

long IMAC_ApplicationMenu::AppendMenuItemTxt(MenuRef menu, char* text)
{
    if (!IsValidMenu(menu))
        return 0;
    // InsertMenuItem interprets special characters in the text, and "(" disables the item. Any
    // text starting with "-" is replaced whole by the separator.
    Str255 item;
    // A separator line is disabled, so it cannot be chosen.
    ToPascal(text != nullptr && text[0] == '-' ? "(-" : text, item);
    ::InsertMenuItem(menu, item, ::CountMenuItems(menu));
    // Counted again after the insertion, so it is the number of the last item, the one the
    // reference names.
    MenuItemIndex count = ::CountMenuItems(menu);
    ::CalcMenuSize(menu);
    return ZIM_MenuItemRef(static_cast<short>(::GetMenuID(menu)), count);
}

short IMAC_ApplicationMenu::SetMenuItemText(MenuRef menu, long item, char* text)
{
    Str255 pascal;
    ToPascal(text, pascal);
    ::SetMenuItemText(menu, ItemOf(item), pascal);
    return 1;
}

short IMAC_ApplicationMenu::GetMenuItemText(MenuRef menu, long item, char* text, long& length)
{
    if (text == nullptr)
        return 1;
    // On entry length is the buffer's size including the terminator, and 0 or less is taken as
    // 256. On return it is the number of bytes copied: size 10 and a text of 20 characters give 9
    // bytes, a zero and length 9.
    long capacity = length > 0 ? length : 256;
    Str255 pascal = {};
    ::GetMenuItemText(menu, ItemOf(item), pascal);
    long copied = pascal[0];
    if (copied > capacity - 1)
        copied = capacity - 1;
    std::memcpy(text, pascal + 1, static_cast<size_t>(copied));
    text[copied] = 0;
    length = copied;
    return 1;
}

short IMAC_ApplicationMenu::EnableMenuItem(MenuRef menu, long item, short enable)
{
    if (enable)
        ::EnableMenuItem(menu, ItemOf(item));
    else
        ::DisableMenuItem(menu, ItemOf(item));
    // Echoes the request; it does not report the item's resulting state.
    return enable;
}

short IMAC_ApplicationMenu::CheckMenuItem(MenuRef menu, long item, short check)
{
    ::CheckMenuItem(menu, ItemOf(item), check != 0);
    return check;
}

MenuRef IMAC_ApplicationMenu::AppendMenu(char* title)
{
    return OS_AppendMenu(title);
}

MenuRef IMAC_ApplicationMenu::CreateHierMenu(MenuRef menu, long item)
{
    return OS_CreateHierMenu(menu, static_cast<short>(ItemOf(item)));
}

long IMAC_ApplicationMenu::CountMenuItems(MenuRef menu)
{
    return ::CountMenuItems(menu);
}

// Takes a plain item number, not an item reference, so ItemOf is not applied.
short IMAC_ApplicationMenu::DeleteMenuItem(MenuRef menu, short item)
{
    ::DeleteMenuItem(menu, static_cast<MenuItemIndex>(item));
    return 1;
}

short IMAC_ApplicationMenu::DisposeMenu(MenuRef menu)
{
    if (!IsValidMenu(menu))
        return 1;
    // Only a submenu's id belongs to the submenu pool; a bar menu's id is never given back.
    MenuID id = ::GetMenuID(menu);
    // The id had to be read while the menu still exists. Submenu id 7 is freed for reuse, while
    // bar menu 1001 leaves the table alone.
    if (id >= 0 && id < kHierIdCount)
        MAC_FreeHierID(id);
    ::DeleteMenu(id);
    ::DisposeMenu(menu);
    return 1;
}

short IMAC_ApplicationMenu::IsMenuItemChecked(MenuRef menu, long item)
{
    CharParameterMark mark = noMark;
    ::GetItemMark(menu, ItemOf(item), &mark);
    // Any mark counts as checked, not just the check mark.
    return mark != noMark ? 1 : 0;
}

short IMAC_ApplicationMenu::IsMenuItemEnabled(MenuRef menu, long item)
{
    return ::IsMenuItemEnabled(menu, ItemOf(item)) ? 1 : 0;
}

short IMAC_ApplicationMenu::SetMenuItemShortCut(MenuRef menu, long item, long key, long modifiers)
{
    long number = ZIM_MenuItemNumber(item);
    if (number == kRefusedItem || !IsValidMenu(menu))
        return menuItemNotFoundErr;
    // The number may be a command id given to an item of this menu.
    MenuRef found = nullptr;
    MenuItemIndex index = 0;
    if (::GetIndMenuItemWithCommandID(nullptr, static_cast<MenuCommand>(number), 1, &found, &index) != noErr)
        index = static_cast<MenuItemIndex>(number);
    // Bit 16 makes key a virtual key code instead of a character.
    OSStatus err = ::SetMenuItemCommandKey(menu, index, (modifiers & 16) != 0, static_cast<UInt16>(key));
    if (err != noErr)
        return static_cast<short>(err);
    // No modifiers means the Command key alone; bit 1 adds Shift and bit 2 Option. With modifiers
    // 19 (16 + 2 + 1) the shortcut is a virtual key with Command, Shift and Option.
    UInt8 keys = kMenuNoModifiers;
    if (modifiers & 1)
        keys |= kMenuShiftModifier;
    if (modifiers & 2)
        keys |= kMenuOptionModifier;
    // If this step fails, the command key set above stays in place.
    return static_cast<short>(::SetMenuItemModifiers(menu, index, keys));
}

// ---------------------------------------------------------------------------------------
// Menus and submenus

MenuRef OS_AppendMenu(char* title)
{
    short id = MAC_AllocMenuID();
    if (id == 0)
        return nullptr;
    Str255 pascal;
    ToPascal(title, pascal);
    MenuRef menu = ::NewMenu(id, pascal);
    // The id taken above is used up even when no menu could be made, as the counter does not go
    // back.
    if (menu == nullptr)
        return nullptr;
    ::InsertMenu(menu, kMenuBarEndId);
    ::DrawMenuBar();
    return menu;
}

MenuRef OS_AppendMenuRes(short listId, short index)
{
    CString title;
    ZIM_GetCSTRItem(title, listId, index);
    // title owns the text and outlives the call, which copies it into a Pascal string.
    return OS_AppendMenu(title.Get());
}

MenuRef OS_CreateHierMenu(MenuRef menu, short item)
{
    // Items count from 1. Checking before the allocation means a refused call takes no id from the
    // pool.
    if (!IsValidMenu(menu) || item < 1 || item > ::CountMenuItems(menu))
        return nullptr;
    short id = MAC_AllocHierID();
    if (id >= kHierIdCount)
        return nullptr;
    Str255 empty = {0};
    MenuRef submenu = ::NewMenu(id, empty);
    if (submenu == nullptr) {
        // Without this the slot would stay taken with no menu to free it through DisposeMenu.
        MAC_FreeHierID(id);
        return nullptr;
    }
    // The submenu takes over its parent's font and size. It must be in the menu list, where
    // hierMenu files it as a submenu outside the bar, as well as attached to its item.
    SInt16 font = 0;
    UInt16 size = 0;
    ::GetMenuFont(menu, &font, &size);
    ::SetMenuFont(submenu, font, size);
    ::InsertMenu(submenu, hierMenu);
    ::SetMenuItemHierarchicalMenu(menu, static_cast<MenuItemIndex>(item), submenu);
    ::CalcMenuSize(submenu);
    return submenu;
}
