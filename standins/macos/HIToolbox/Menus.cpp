// Menus.cpp — in-memory menus and their items, the commands' enabled states, and the
// pop-up and contextual menus answered by the scripted user.
#include "HIToolbox/Menus.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <utility>

#include "HIToolbox/QMToolkit.h"

// Keeps menus as heap objects in one list, and membership of that list is what makes a MenuRef
// valid: calls look a handle up there before touching the memory behind it, so a disposed or null
// handle gets an error or a neutral answer. Item calls go on through Item(), which turns the
// 1-based item number into a place in the menu's vector. Menu bar, submenu list and submenu links
// hold plain pointers that DisposeMenu clears. Command states set without a menu are remembered
// and applied to items made later, while choices queued by a test are used up one by one by the
// selection calls.
struct QMMenuItem {
    std::u16string text;
    URefCon refCon = 0;
    MenuCommand command = 0;
    CharParameterMark mark = noMark;
    bool enabled = true;
    bool separator = false;
    UInt16 commandKey = 0;       // 0: no command key
    bool virtualKey = false;     // commandKey is a virtual key code
    UInt8 modifiers = 0;         // kMenu*Modifier bits
    MenuRef submenu = nullptr;   // not owned
};

// One menu, created by Make and freed by DisposeMenu. It owns its items; the menus its items link
// to as submenus have lives of their own.
struct OpaqueMenuRef {
    MenuID id = 0;
    std::u16string title;
    MenuAttributes attributes = 0;
    SInt16 fontID = 0;
    UInt16 fontSize = 0;
    // Separate from the items' flags: disabling the menu leaves each item's own state as it was,
    // so enabling it again brings back the earlier mix.
    bool enabled = true;
    // Hold what CalcMenuSize last worked out; 0 until it is called, and not updated when items
    // change.
    SInt16 width = 0, height = 0;
    std::vector<QMMenuItem> items;
    // Part of the menu object, so event handlers must be detached before the menu is deleted.
    OpaqueEventTargetRef target;
};

namespace {

// Every live menu. The list outlives the program's static objects: menus a program still has
// at its exit (its menu bar) stay reachable through it to the end.
std::vector<MenuRef>& Menus()
{
    // Allocated once and never deleted, so no destructor empties the list during program exit.
    static auto* menus = new std::vector<MenuRef>;
    return *menus;
}

// States set for a command across all menus, kept so that MakeItem can give them to items created
// afterwards. A command without an entry has never been set that way.
std::map<MenuCommand, bool>& CommandStates()
{
    static std::map<MenuCommand, bool> states;
    return states;
}

// Scripted choices in the order they will be used, first in, first out. An entry of 0 stands for
// leaving a menu without choosing.
std::deque<MenuItemIndex>& Choices()
{
    static std::deque<MenuItemIndex> choices;
    return choices;
}

// The menu bar, left to right, and the submenu list (menus reachable as submenus).
std::vector<MenuRef>& MenuBar()
{
    static std::vector<MenuRef> bar;
    return bar;
}

std::vector<MenuRef>& SubmenuList()
{
    static std::vector<MenuRef> list;
    return list;
}

long MenuBarDraws = 0;

// Takes the menu out of the bar and the submenu list without disposing of it. Removing one match
// per list is enough because InsertMenu calls this before adding, so a menu is never listed twice.
void ForgetMenuInBars(MenuRef menu)
{
    for (auto* list : {&MenuBar(), &SubmenuList()}) {
        auto at = std::find(list->begin(), list->end(), menu);
        if (at != list->end())
            list->erase(at);
    }
}

// Compares addresses only and does not read through the pointer, so it can be asked about a handle
// whose menu is already deleted.
bool Known(MenuRef menu)
{
    return qm_toolkit::IsLiveMenu(menu);
}

// Finds an item by its 1-based number: item 1 is items[0], and 0 or a number past the end gives
// null. A non-null result also proves that the menu is live. The pointer leads into the vector, so
// it must not be kept across an insertion or deletion of items.
QMMenuItem* Item(MenuRef menu, MenuItemIndex item)
{
    if (!Known(menu) || item < 1 || item > menu->items.size())
        return nullptr;
    return &menu->items[item - 1u];
}

// Shared by both creation calls. Ids are not checked for duplicates; GetMenuHandle settles those
// by taking the newest. The menu stays in the live list until DisposeMenu.
MenuRef Make(MenuID id)
{
    auto* menu = new OpaqueMenuRef;
    menu->id = id;
    menu->target.kind = QMTargetKind::Menu;
    // Leads from the event target back to the menu that contains it.
    menu->target.owner = menu;
    qm_toolkit::RegisterTarget(&menu->target);
    Menus().push_back(menu);
    return menu;
}

// Builds an item for the append and insert calls. "-" gives a separator that stays enabled, "(-" a
// disabled one; the text is stored whole in either case.
QMMenuItem MakeItem(std::u16string text, MenuCommand command)
{
    QMMenuItem item;
    item.separator = !text.empty() && text[0] == u'-';
    // "(-": a separator line drawn disabled.
    if (text.size() >= 2 && text[0] == u'(' && text[1] == u'-') {
        item.separator = true;
        item.enabled = false;
    }
    // The move must follow the checks on the leading characters, since it gives the text away.
    item.text = std::move(text);
    item.command = command;
    // A remembered state wins over the default, so an item added after its command was disabled
    // everywhere starts disabled. Command 0 means no command and takes no state.
    auto known = CommandStates().find(command);
    if (command != 0 && known != CommandStates().end())
        item.enabled = known->second;
    return item;
}

// Reads the Pascal string as MacRoman; a null pointer gives empty text.
std::u16string FromPascal(ConstStr255Param text)
{
    if (text == nullptr)
        return std::u16string();
    CFStringRef s = CFStringCreateWithPascalString(nullptr, text, kCFStringEncodingMacRoman);
    std::u16string out = qm_toolkit::ToU16(s);
    if (s != nullptr)
        CFRelease(s);
    return out;
}

// With no menu, records the state for later items and changes the matching items of every live
// menu. With a menu, changes that menu's items alone and records nothing. The menu is found by
// comparing it with the live list, so a disposed one matches nothing and is never read.
void SetCommand(MenuRef inMenu, MenuCommand command, bool enabled)
{
    if (inMenu == nullptr)
        CommandStates()[command] = enabled;
    for (MenuRef menu : Menus()) {
        if (inMenu != nullptr && menu != inMenu)
            continue;
        for (QMMenuItem& item : menu->items)
            if (item.command == command)
                item.enabled = enabled;
    }
}

// Sets one field of an item; menuItemNotFoundErr when the menu or the item is unknown.
template <typename Field, typename Value>
OSStatus SetItemField(MenuRef menu, MenuItemIndex index, Field QMMenuItem::*field, Value value)
{
    // Passing a pointer to member lets one lookup and one error rule serve the setters of text,
    // reference, command and modifiers.
    QMMenuItem* item = Item(menu, index);
    if (item == nullptr)
        return menuItemNotFoundErr;
    item->*field = std::move(value);
    return noErr;
}

// Reads one field of an item into *out. An unknown item answers menuItemNotFoundErr; a null
// out answers noOutErr (menuItemNotFoundErr for the item's text, reference and command,
// paramErr for its submenu and modifiers, as callers of each expect).
template <typename Field>
OSStatus GetItemField(MenuRef menu, MenuItemIndex index, Field QMMenuItem::*field, Field* out, OSStatus noOutErr)
{
    QMMenuItem* item = Item(menu, index);
    if (item == nullptr)
        return menuItemNotFoundErr;
    if (out == nullptr)
        return noOutErr;
    *out = item->*field;
    return noErr;
}

// Item 0 stands for the whole menu.
void SetItemEnabled(MenuRef menu, MenuItemIndex index, bool enabled)
{
    // An unknown menu with index 0 falls through to Item, which refuses 0, so nothing happens.
    if (index == 0 && Known(menu))
        menu->enabled = enabled;
    else if (QMMenuItem* entry = Item(menu, index))
        entry->enabled = enabled;
}

}  // namespace

// --- Menus ------------------------------------------------------------------------------

MenuRef NewMenu(MenuID menuID, ConstStr255Param menuTitle)
{
    MenuRef menu = Make(menuID);
    menu->title = FromPascal(menuTitle);
    return menu;
}

OSStatus CreateNewMenu(MenuID inMenuID, MenuAttributes inMenuAttributes, MenuRef* outMenuRef)
{
    // Checked before Make, because a menu created without a place to return it would stay in the
    // live list with no handle for the caller.
    if (outMenuRef == nullptr)
        return paramErr;
    *outMenuRef = Make(inMenuID);
    (*outMenuRef)->attributes = inMenuAttributes;
    return noErr;
}

// Frees the menu after removing what points to it: event handlers, the live list, the bar or
// submenu list, and the submenu links of other menus. Its own submenus are not disposed. A second
// call with the same handle does nothing as long as the handle is no longer in the live list.
void DisposeMenu(MenuRef theMenu)
{
    if (!Known(theMenu))
        return;
    qm_toolkit::DetachHandlers(&theMenu->target);
    auto& menus = Menus();
    menus.erase(std::find(menus.begin(), menus.end(), theMenu));
    ForgetMenuInBars(theMenu);
    // Without this, GetMenuItemHierarchicalMenu could hand out a pointer to freed memory.
    for (MenuRef menu : menus)
        for (QMMenuItem& item : menu->items)
            if (item.submenu == theMenu)
                item.submenu = nullptr;
    delete theMenu;
}

Boolean IsValidMenu(MenuRef inMenu)
{
    return Known(inMenu) ? 1 : 0;
}

MenuRef GetMenuHandle(MenuID menuID)
{
    auto& menus = Menus();
    // Searches from the back, as Make appends, so the newest of several menus with the same id is
    // found.
    for (auto it = menus.rbegin(); it != menus.rend(); ++it)
        if ((*it)->id == menuID)
            return *it;
    return nullptr;
}

MenuID GetMenuID(MenuRef menu)
{
    return Known(menu) ? menu->id : 0;
}

void SetMenuID(MenuRef menu, MenuID menuID)
{
    if (Known(menu))
        menu->id = menuID;
}

OSStatus SetMenuTitleWithCFString(MenuRef inMenu, CFStringRef inString)
{
    if (!Known(inMenu))
        return menuNotFoundErr;
    inMenu->title = qm_toolkit::ToU16(inString);
    return noErr;
}

// The caller gets a new string and must release it. A null outString is answered with the same
// error as an unknown menu.
OSStatus CopyMenuTitleAsCFString(MenuRef inMenu, CFStringRef* outString)
{
    if (!Known(inMenu) || outString == nullptr)
        return menuNotFoundErr;
    *outString = qm_toolkit::FromU16(inMenu->title);
    return noErr;
}

// The font is stored for GetMenuFont; CalcMenuSize does not take it into account.
OSStatus SetMenuFont(MenuRef menu, SInt16 inFontID, UInt16 inFontSize)
{
    if (!Known(menu))
        return menuNotFoundErr;
    menu->fontID = inFontID;
    menu->fontSize = inFontSize;
    return noErr;
}

OSStatus GetMenuFont(MenuRef menu, SInt16* outFontID, UInt16* outFontSize)
{
    if (!Known(menu))
        return menuNotFoundErr;
    if (outFontID != nullptr)
        *outFontID = menu->fontID;
    if (outFontSize != nullptr)
        *outFontSize = menu->fontSize;
    return noErr;
}

// The size follows the text metrics the toolkit uses everywhere: 7 pixels a character,
// 18 pixels an item, plus room for the mark and the margins.
void CalcMenuSize(MenuRef theMenu)
{
    if (!Known(theMenu))
        return;
    size_t longest = 0;
    for (const QMMenuItem& item : theMenu->items)
        longest = std::max(longest, item.text.size());
    // Items "Cut" and "Paste" give 5 * 7 + 36 = 71 wide and 2 * 18 + 8 = 44 high; a menu without
    // items gives 36 by 8.
    theMenu->width = static_cast<SInt16>(longest * 7 + 36);
    theMenu->height = static_cast<SInt16>(theMenu->items.size() * 18 + 8);
}

SInt16 GetMenuWidth(MenuRef menu)
{
    return Known(menu) ? menu->width : 0;
}

SInt16 GetMenuHeight(MenuRef menu)
{
    return Known(menu) ? menu->height : 0;
}

// --- Items ------------------------------------------------------------------------------

void AppendMenu(MenuRef menu, ConstStr255Param data)
{
    if (!Known(menu) || data == nullptr)
        return;
    std::u16string text = FromPascal(data);
    size_t start = 0;
    // The <= keeps the last entry even when it is empty. "Cut;Copy" yields "Cut" from 0 to 3 and
    // "Copy" from 4 to 8, then start is 9 and the loop ends; "Cut;" yields "Cut" and an empty
    // item, and empty text yields one empty item.
    while (start <= text.size()) {
        size_t end = text.find_first_of(u";\r", start);
        if (end == std::u16string::npos)
            end = text.size();
        menu->items.push_back(MakeItem(text.substr(start, end - start), 0));
        start = end + 1;
    }
}

void InsertMenuItem(MenuRef theMenu, ConstStr255Param itemString, MenuItemIndex afterItem)
{
    if (!Known(theMenu) || itemString == nullptr)
        return;
    // The number of the item to insert after equals the zero-based place of the new one: after
    // item 2 means index 2, which becomes item 3. 0 inserts at the front, and a number past the
    // end is cut back to an append.
    size_t at = std::min<size_t>(afterItem, theMenu->items.size());
    theMenu->items.insert(theMenu->items.begin() + static_cast<long>(at), MakeItem(FromPascal(itemString), 0));
}

// The attributes are accepted but not used. An item's command is given to MakeItem so that a
// remembered state applies at once.
OSStatus AppendMenuItemTextWithCFString(MenuRef inMenu, CFStringRef inString, MenuItemAttributes,
                                        MenuCommand inCommandID, MenuItemIndex* outNewItem)
{
    if (!Known(inMenu))
        return menuNotFoundErr;
    inMenu->items.push_back(MakeItem(qm_toolkit::ToU16(inString), inCommandID));
    // The size after appending is the 1-based number of the new item.
    if (outNewItem != nullptr)
        *outNewItem = static_cast<MenuItemIndex>(inMenu->items.size());
    return noErr;
}

OSStatus InsertMenuItemTextWithCFString(MenuRef inMenu, CFStringRef inString, MenuItemIndex inAfterItem,
                                        MenuItemAttributes, MenuCommand inCommandID)
{
    if (!Known(inMenu))
        return menuNotFoundErr;
    size_t at = std::min<size_t>(inAfterItem, inMenu->items.size());
    inMenu->items.insert(inMenu->items.begin() + static_cast<long>(at),
                         MakeItem(qm_toolkit::ToU16(inString), inCommandID));
    return noErr;
}

// Later items move up by one number. An item number out of range is ignored.
void DeleteMenuItem(MenuRef theMenu, MenuItemIndex item)
{
    if (Item(theMenu, item) != nullptr)
        theMenu->items.erase(theMenu->items.begin() + (item - 1));
}

OSStatus DeleteMenuItems(MenuRef inMenu, MenuItemIndex inFirstItem, UInt32 inNumItems)
{
    if (!Known(inMenu))
        return menuNotFoundErr;
    if (Item(inMenu, inFirstItem) == nullptr)
        return menuItemNotFoundErr;
    // Item has confirmed that first lies inside the vector, so the subtraction below cannot wrap.
    // With 5 items, first item 4 and a count of 10, first is 3 and count becomes 2, which deletes
    // items 4 and 5.
    size_t first = inFirstItem - 1u;
    size_t count = std::min<size_t>(inNumItems, inMenu->items.size() - first);
    inMenu->items.erase(inMenu->items.begin() + static_cast<long>(first),
                        inMenu->items.begin() + static_cast<long>(first + count));
    return noErr;
}

UInt16 CountMenuItems(MenuRef theMenu)
{
    return Known(theMenu) ? static_cast<UInt16>(theMenu->items.size()) : 0;
}

// Replaces the text alone; the enabled state, command and separator flag from MakeItem stay as
// they are.
void SetMenuItemText(MenuRef theMenu, MenuItemIndex item, ConstStr255Param itemString)
{
    if (QMMenuItem* entry = Item(theMenu, item))
        entry->text = FromPascal(itemString);
}

void GetMenuItemText(MenuRef theMenu, MenuItemIndex item, Str255 itemString)
{
    if (itemString == nullptr)
        return;
    // Sets the length byte to 0 first, so an unknown item reads as an empty string and not as
    // leftover bytes.
    itemString[0] = 0;
    QMMenuItem* entry = Item(theMenu, item);
    if (entry == nullptr)
        return;
    CFStringRef s = qm_toolkit::FromU16(entry->text);
    // 256 is the whole Str255: one length byte and up to 255 characters.
    CFStringGetPascalString(s, itemString, 256, kCFStringEncodingMacRoman);
    CFRelease(s);
}

OSStatus SetMenuItemTextWithCFString(MenuRef inMenu, MenuItemIndex inItem, CFStringRef inString)
{
    return SetItemField(inMenu, inItem, &QMMenuItem::text, qm_toolkit::ToU16(inString));
}

OSStatus CopyMenuItemTextAsCFString(MenuRef inMenu, MenuItemIndex inItem, CFStringRef* outString)
{
    QMMenuItem* entry = Item(inMenu, inItem);
    if (entry == nullptr || outString == nullptr)
        return menuItemNotFoundErr;
    *outString = qm_toolkit::FromU16(entry->text);
    return noErr;
}

OSStatus SetMenuItemRefCon(MenuRef inMenu, MenuItemIndex inItem, URefCon inRefCon)
{
    return SetItemField(inMenu, inItem, &QMMenuItem::refCon, inRefCon);
}

OSStatus GetMenuItemRefCon(MenuRef inMenu, MenuItemIndex inItem, URefCon* outRefCon)
{
    return GetItemField(inMenu, inItem, &QMMenuItem::refCon, outRefCon, menuItemNotFoundErr);
}

OSStatus SetMenuItemCommandID(MenuRef inMenu, MenuItemIndex inItem, MenuCommand inCommandID)
{
    return SetItemField(inMenu, inItem, &QMMenuItem::command, inCommandID);
}

OSStatus GetMenuItemCommandID(MenuRef inMenu, MenuItemIndex inItem, MenuCommand* outCommandID)
{
    return GetItemField(inMenu, inItem, &QMMenuItem::command, outCommandID, menuItemNotFoundErr);
}

// Check marks share the item's single mark field, so unchecking also removes a different mark set
// by SetItemMark.
void CheckMenuItem(MenuRef theMenu, MenuItemIndex item, Boolean checked)
{
    SetItemMark(theMenu, item, checked ? checkMark : noMark);
}

void SetItemMark(MenuRef theMenu, MenuItemIndex item, CharParameterMark markChar)
{
    if (QMMenuItem* entry = Item(theMenu, item))
        entry->mark = markChar;
}

void GetItemMark(MenuRef theMenu, MenuItemIndex item, CharParameterMark* markChar)
{
    if (markChar == nullptr)
        return;
    QMMenuItem* entry = Item(theMenu, item);
    *markChar = entry != nullptr ? entry->mark : static_cast<CharParameterMark>(noMark);
}

void EnableMenuItem(MenuRef theMenu, MenuItemIndex item)
{
    SetItemEnabled(theMenu, item, true);
}

void DisableMenuItem(MenuRef theMenu, MenuItemIndex item)
{
    SetItemEnabled(theMenu, item, false);
}

// An item counts as enabled only when its menu is enabled too; item 0 asks about the menu alone.
Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex item)
{
    if (item == 0)
        return Known(menu) && menu->enabled ? 1 : 0;
    QMMenuItem* entry = Item(menu, item);
    return entry != nullptr && entry->enabled && menu->enabled ? 1 : 0;
}

void EnableMenuCommand(MenuRef inMenu, MenuCommand inCommandID)
{
    SetCommand(inMenu, inCommandID, true);
}

void DisableMenuCommand(MenuRef inMenu, MenuCommand inCommandID)
{
    SetCommand(inMenu, inCommandID, false);
}

// Without a menu, answers from the remembered states, and a command with no entry reads as 0. With
// a menu, the first item carrying the command decides, without regard to the menu's own enabled
// flag; no such item reads as 0.
Boolean IsMenuCommandEnabled(MenuRef inMenu, MenuCommand inCommandID)
{
    if (inMenu == nullptr) {
        auto it = CommandStates().find(inCommandID);
        return it != CommandStates().end() && it->second ? 1 : 0;
    }
    if (!Known(inMenu))
        return 0;
    for (const QMMenuItem& item : inMenu->items)
        if (item.command == inCommandID)
            return item.enabled ? 1 : 0;
    return 0;
}

// --- Choosing ---------------------------------------------------------------------------

long PopUpMenuSelect(MenuRef menu, short, short, short)
{
    // Taken before the menu is checked, so a call with an unknown menu still uses up one scripted
    // choice.
    MenuItemIndex choice = qm_toolkit::TakeScriptedMenuChoice();
    if (!Known(menu) || choice == 0 || choice > menu->items.size())
        return 0;
    // Menu id 128 and item 3 give 128 * 65536 + 3 = 8388611. The cast to UInt16 keeps a negative
    // id within its 16 bits, where sign extension would fill the bits above.
    return (static_cast<long>(static_cast<UInt16>(menu->id)) << 16) | choice;
}

OSStatus ContextualMenuSelect(MenuRef inMenu, Point, Boolean, UInt32, ConstStr255Param, const void*,
                              UInt32* outUserSelectionType, MenuID* outMenuID, MenuItemIndex* outMenuItem)
{
    // The outputs are set to "nothing selected" before any return, so a caller that ignores the
    // error reads defined values. Each output may be null.
    if (outUserSelectionType != nullptr)
        *outUserSelectionType = kCMNothingSelected;
    if (outMenuID != nullptr)
        *outMenuID = 0;
    if (outMenuItem != nullptr)
        *outMenuItem = 0;
    if (!Known(inMenu))
        return paramErr;
    // Taken after the menu check, unlike in PopUpMenuSelect: a call with an unknown menu leaves
    // the queue as it was.
    MenuItemIndex choice = qm_toolkit::TakeScriptedMenuChoice();
    if (choice == 0 || choice > inMenu->items.size())
        return userCanceledMenuErr;
    if (outUserSelectionType != nullptr)
        *outUserSelectionType = kCMMenuItemSelected;
    if (outMenuID != nullptr)
        *outMenuID = inMenu->id;
    if (outMenuItem != nullptr)
        *outMenuItem = choice;
    return noErr;
}

// The target belongs to the menu, so the reference is good only until DisposeMenu.
EventTargetRef GetMenuEventTarget(MenuRef inMenu)
{
    return Known(inMenu) ? &inMenu->target : nullptr;
}

namespace qm_toolkit {

bool IsLiveMenu(MenuRef menu)
{
    auto& menus = Menus();
    return menu != nullptr && std::find(menus.begin(), menus.end(), menu) != menus.end();
}

// Removes and returns the oldest scripted choice. An empty queue answers 0, which the callers
// treat as the user leaving the menu.
MenuItemIndex TakeScriptedMenuChoice()
{
    auto& choices = Choices();
    if (choices.empty())
        return 0;
    MenuItemIndex choice = choices.front();
    choices.pop_front();
    return choice;
}

// Returns the module to its starting state. Command states must go as well, or items made
// afterwards would inherit them, and leftover choices would answer later menus.
void ResetMenus()
{
    MenuBar().clear();
    SubmenuList().clear();
    MenuBarDraws = 0;
    // DisposeMenu removes the menu from this same list, so the loop asks for the last entry afresh
    // each time and ends when none is left.
    while (!Menus().empty())
        DisposeMenu(Menus().back());
    CommandStates().clear();
    Choices().clear();
}

long LiveMenuCount()
{
    return static_cast<long>(Menus().size());
}

}  // namespace qm_toolkit

namespace qm_testing {

void ChooseMenuItem(short item)
{
    // A negative item becomes 0, a scripted cancel that keeps its turn: after 2, -1, 3 the second
    // menu is left without a choice and the third gets item 3.
    Choices().push_back(static_cast<MenuItemIndex>(item < 0 ? 0 : item));
}

}  // namespace qm_testing

// --- Menu bar, submenus, command keys -----------------------------------------------------

void InsertMenu(MenuRef theMenu, MenuID beforeID)
{
    if (!Known(theMenu))
        return;
    // Must come before the search below, since erasing would invalidate the position found. It
    // also makes a second insertion a move: with ids 1, 2, 3 in the bar, inserting menu 3 before 1
    // gives 3, 1, 2.
    ForgetMenuInBars(theMenu);
    if (beforeID == hierMenu) {
        SubmenuList().push_back(theMenu);
        return;
    }
    auto& bar = MenuBar();
    // When no menu has beforeID this is the end of the bar, so the insertion appends.
    auto at = std::find_if(bar.begin(), bar.end(), [beforeID](MenuRef m) { return m->id == beforeID; });
    bar.insert(at, theMenu);
}

// Removes the first menu with the id, looking in the bar before the submenu list, and stops after
// one. The menu stays live and can be inserted again.
void DeleteMenu(MenuID menuID)
{
    for (auto* list : {&MenuBar(), &SubmenuList()}) {
        auto at = std::find_if(list->begin(), list->end(), [menuID](MenuRef m) { return m->id == menuID; });
        if (at != list->end()) {
            list->erase(at);
            return;
        }
    }
}

void DrawMenuBar()
{
    ++MenuBarDraws;
}

// Links a live menu as the item's submenu, or removes the link when inHierMenu is null. The link
// does not own the menu and does not add it to the submenu list, which is InsertMenu's task.
OSStatus SetMenuItemHierarchicalMenu(MenuRef inMenu, MenuItemIndex inItem, MenuRef inHierMenu)
{
    QMMenuItem* item = Item(inMenu, inItem);
    if (item == nullptr)
        return menuItemNotFoundErr;
    if (inHierMenu != nullptr && !Known(inHierMenu))
        return paramErr;
    item->submenu = inHierMenu;
    return noErr;
}

OSStatus GetMenuItemHierarchicalMenu(MenuRef inMenu, MenuItemIndex inItem, MenuRef* outHierMenu)
{
    return GetItemField(inMenu, inItem, &QMMenuItem::submenu, outHierMenu, paramErr);
}

OSStatus SetMenuItemCommandKey(MenuRef inMenu, MenuItemIndex inItem, Boolean inSetVirtualKey, UInt16 inKey)
{
    QMMenuItem* item = Item(inMenu, inItem);
    if (item == nullptr)
        return menuItemNotFoundErr;
    // An item has one key, either a character or a virtual key code, so setting one kind replaces
    // the other.
    item->commandKey = inKey;
    item->virtualKey = inSetVirtualKey != 0;
    return noErr;
}

OSStatus GetMenuItemCommandKey(MenuRef inMenu, MenuItemIndex inItem, Boolean inGetVirtualKey, UInt16* outKey)
{
    QMMenuItem* item = Item(inMenu, inItem);
    if (item == nullptr || outKey == nullptr)
        return item == nullptr ? menuItemNotFoundErr : paramErr;
    // A key set the other way reads as none.
    *outKey = (item->virtualKey == (inGetVirtualKey != 0)) ? item->commandKey : 0;
    return noErr;
}

OSStatus SetMenuItemModifiers(MenuRef inMenu, MenuItemIndex inItem, UInt8 inModifiers)
{
    return SetItemField(inMenu, inItem, &QMMenuItem::modifiers, inModifiers);
}

OSStatus GetMenuItemModifiers(MenuRef inMenu, MenuItemIndex inItem, UInt8* outModifiers)
{
    return GetItemField(inMenu, inItem, &QMMenuItem::modifiers, outModifiers, paramErr);
}

// Counts matches through the live menus in creation order and through each menu's items from the
// top. A disposed inMenu matches no list entry and ends as menuItemNotFoundErr.
OSStatus GetIndMenuItemWithCommandID(MenuRef inMenu, MenuCommand inCommandID, UInt32 inItemIndex,
                                     MenuRef* outMenu, MenuItemIndex* outIndex)
{
    // Items without a command carry 0, so searching for 0 would match those.
    if (inCommandID == 0)
        return menuItemNotFoundErr;
    UInt32 seen = 0;
    for (MenuRef menu : Menus()) {
        if (inMenu != nullptr && menu != inMenu)
            continue;
        for (size_t i = 0; i < menu->items.size(); ++i) {
            // The counter rises only on a match, because || skips the right side when the command
            // differs. For index 2 the first match makes seen 1 and is passed over, the second
            // makes it 2 and is returned. Index 0 is treated as 1.
            if (menu->items[i].command != inCommandID || ++seen < std::max<UInt32>(inItemIndex, 1))
                continue;
            if (outMenu != nullptr)
                *outMenu = menu;
            if (outIndex != nullptr)
                *outIndex = static_cast<MenuItemIndex>(i + 1);
            return noErr;
        }
    }
    return menuItemNotFoundErr;
}

namespace qm_testing {

// Returns a copy of the list, so later changes to the bar do not show in it; the menus it points
// to are the live ones, not copies.
std::vector<MenuRef> MenuBarMenus()
{
    return MenuBar();
}

std::vector<MenuRef> SubmenuListMenus()
{
    return SubmenuList();
}

long MenuBarDrawCount()
{
    return MenuBarDraws;
}

}  // namespace qm_testing
