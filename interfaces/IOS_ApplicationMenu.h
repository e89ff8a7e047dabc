// IOS_ApplicationMenu.h — the menu interface (object identifiers 1, the host's menus, and 16,
// the core's own): the product adds its items through it, whether they end in a stand-alone
// application's menu bar or in a layout host's menus. Core and hosts include this one header,
// so the 15 slots keep one order. Never reorder.
//
// An item reference names one item: the menu's id in the low 16 bits, the 1-based item
// number in the high 16 bits. Every operation takes an item in that form except
// DeleteMenuItem, which takes the bare item number. An item text "-" makes a separator.
#pragma once

typedef struct OpaqueMenuRef* MenuRef;

class IOS_ApplicationMenu {
public:
    virtual void Release() = 0;                                                   // slot 0
    virtual MenuRef GetMenuHandleByID(long id) = 0;                               // slot 1
    virtual long AppendMenuItemTxt(MenuRef menu, char* text) = 0;                 // slot 2
    virtual short SetMenuItemText(MenuRef menu, long item, char* text) = 0;       // slot 3
    virtual short GetMenuItemText(MenuRef menu, long item, char* text, long& length) = 0;  // slot 4
    // Both answer the state given, or 0 when the menu has no such item.
    virtual short EnableMenuItem(MenuRef menu, long item, short enable) = 0;      // slot 5
    virtual short CheckMenuItem(MenuRef menu, long item, short check) = 0;        // slot 6
    virtual MenuRef AppendMenu(char* title) = 0;                                  // slot 7
    virtual MenuRef CreateHierMenu(MenuRef menu, long item) = 0;                  // slot 8
    virtual long CountMenuItems(MenuRef menu) = 0;                                // slot 9
    virtual short DeleteMenuItem(MenuRef menu, short item) = 0;                   // slot 10
    virtual short DisposeMenu(MenuRef menu) = 0;                                  // slot 11
    virtual short IsMenuItemChecked(MenuRef menu, long item) = 0;                 // slot 12
    virtual short IsMenuItemEnabled(MenuRef menu, long item) = 0;                 // slot 13
    virtual short SetMenuItemShortCut(MenuRef menu, long item, long key, long modifiers) = 0;  // slot 14

protected:
    ~IOS_ApplicationMenu() = default;
};
