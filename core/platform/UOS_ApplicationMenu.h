// UOS_ApplicationMenu.h — COS_ApplicationMenu, the wrapper through which a product builds and
// updates its menus: it obtains a menu object from the factory (the host's menus, object 1,
// or the core's own, object 16), forwards every operation to it and takes item texts from
// string lists when asked. Made on the stack where menus are built or updated.
#pragma once
#include "IOS_ApplicationMenu.h"
#include "foundation/UZIM_Debug.h"

class CString;

class COS_ApplicationMenu : public virtual CZIM_Debug {
public:
    // Asks the application object for object 16 when coreMenu is non-zero, else for object 1;
    // without an answer the object is marked construct-failed and every operation answers
    // "nothing" (null, 0).
    explicit COS_ApplicationMenu(short coreMenu);
    ~COS_ApplicationMenu() override;  // releases the menu object

    COS_ApplicationMenu(const COS_ApplicationMenu&) = delete;
    COS_ApplicationMenu& operator=(const COS_ApplicationMenu&) = delete;

    MenuRef GetMenuHandleByID(long id);
    long AppendMenuItemTxt(MenuRef menu, char* text);  // the new item's reference
    // As AppendMenuItemTxt with the text of entry index of string list list; an entry that
    // cannot be read appends an empty text.
    long AppendMenuItemTxtRes(MenuRef menu, short list, short index);
    short SetMenuItemText(MenuRef menu, long item, char* text);
    short SetMenuItemTextRes(MenuRef menu, long item, short list, short index);
    // text is sized to 255 characters and filled by the menu object.
    short GetMenuItemText(MenuRef menu, long item, CString& text);
    short EnableMenuItem(MenuRef menu, long item, short enable);
    short CheckMenuItem(MenuRef menu, long item, short check);
    short IsMenuItemEnabled(MenuRef menu, long item);
    short IsMenuItemChecked(MenuRef menu, long item);
    MenuRef CreateHierMenu(MenuRef menu, long item);  // null when no submenu could be made
    // A new menu in the menu bar; when one was made, the application object hears of it
    // (AppDeveloperHelpMethode(2, menu, 0, 0, 0)). Null when none could be made.
    MenuRef AppendMenu(char* title);
    // AppendMenu with the text of entry index of string list list.
    MenuRef AppendMenuRes(short list, short index);
    // Sets the item's shortcut; only a shortcut the menu object accepted (result 0) joins
    // the application object's shortcut list.
    short SetMenuItemShortCut(MenuRef menu, long item, long key, long modifiers);
    long CountMenuItems(MenuRef menu);
    short DeleteMenuItem(MenuRef menu, short item);
    short DisposeMenu(MenuRef menu);

    IOS_ApplicationMenu* GetMenuObject() const { return mMenu; }

private:
    IOS_ApplicationMenu* mMenu = nullptr;  // owned
};
