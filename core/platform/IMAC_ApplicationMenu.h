// IMAC_ApplicationMenu.h — the core's menu object (object identifiers 16, and 1 when no host
// answers) over the toolkit's menus, and the menu-id pools of the core's menus.
#pragma once
#include "IOS_ApplicationMenu.h"

class IMAC_ApplicationMenu : public IOS_ApplicationMenu {
public:
    IMAC_ApplicationMenu() = default;
    virtual ~IMAC_ApplicationMenu() = default;

    IMAC_ApplicationMenu(const IMAC_ApplicationMenu&) = delete;
    IMAC_ApplicationMenu& operator=(const IMAC_ApplicationMenu&) = delete;

    void Release() override;                          // deletes the object
    MenuRef GetMenuHandleByID(long id) override;      // always null: the core knows no host menus
    // A text beginning with '-' becomes a separator that cannot be chosen; the item
    // reference of the new last item, 0 for a bad menu.
    long AppendMenuItemTxt(MenuRef menu, char* text) override;
    short SetMenuItemText(MenuRef menu, long item, char* text) override;
    // Copies at most length - 1 characters and the terminator (length taken as 256 when it
    // is not positive), so a buffer of the size given is never overrun; length receives the
    // number of characters copied.
    short GetMenuItemText(MenuRef menu, long item, char* text, long& length) override;
    short EnableMenuItem(MenuRef menu, long item, short enable) override;
    short CheckMenuItem(MenuRef menu, long item, short check) override;
    // A new menu with the next menu id, inserted into the menu bar before menu 32000.
    MenuRef AppendMenu(char* title) override;
    // A new submenu with a submenu id, attached to the item; null when the pool is used up.
    MenuRef CreateHierMenu(MenuRef menu, long item) override;
    long CountMenuItems(MenuRef menu) override;
    short DeleteMenuItem(MenuRef menu, short item) override;
    short DisposeMenu(MenuRef menu) override;
    short IsMenuItemChecked(MenuRef menu, long item) override;
    short IsMenuItemEnabled(MenuRef menu, long item) override;
    // Modifier bits: 1 Shift, 2 Option, 16 the key is a virtual key code. Item number 65535
    // and a missing item are refused with menuItemNotFoundErr (nothing set).
    short SetMenuItemShortCut(MenuRef menu, long item, long key, long modifiers) override;
};

// The factory's maker for objects 1 and 16.
IOS_ApplicationMenu* ZIM_NewApplicationMenuObject();

// Item references: the menu id in the low 16 bits, the 1-based item number in the high 16.
inline long ZIM_MenuItemRef(short menuId, long itemNumber)
{
    return static_cast<long>((static_cast<unsigned long>(itemNumber & 0xFFFF) << 16) |
                             static_cast<unsigned short>(menuId));
}
inline long ZIM_MenuItemNumber(long itemRef)
{
    return static_cast<long>((static_cast<unsigned long>(itemRef) >> 16) & 0xFFFF);
}

extern "C" {
// Menu ids of menus in the bar: 1001, 1002, ... . The pool refuses (answers 0) once the ids
// would leave the range below 32000, where the bar's insertion mark lives.
short MAC_AllocMenuID();
// Submenu ids: the lowest free id 0-254, marked used; 255 when every id is in use.
short MAC_AllocHierID();
// Marks a submenu id free again; ids outside 0-254 are ignored.
void MAC_FreeHierID(short id);
}

// For tests: both pools back to their start.
void ZIM_ResetMenuIdPools();
