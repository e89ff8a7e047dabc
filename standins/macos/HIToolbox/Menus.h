// Menus.h — the Menu Manager: in-memory menus of items with texts, reference constants,
// marks, command ids and enabled states, and the pop-up and contextual menus. No menu is
// shown: the scripted user's choice (testing_toolkit.h ChooseMenuItem) answers them, and
// with no choice scripted the user leaves the menu without choosing.
#pragma once
#include "CoreFoundation/CFString.h"
#include "HIToolbox/CarbonEvents.h"
#include "MacTypes.h"

typedef MenuRef MenuHandle;
typedef UInt32 MenuAttributes;
typedef UInt32 MenuItemAttributes;
typedef UInt32 MenuItemDataFlags;
typedef SInt16 CharParameterMark;

enum : UInt16 { noMark = 0, checkMark = 0x12 };
enum : UInt32 { kCMHelpItemNoHelp = 0, kCMHelpItemRemoveHelp = 3 };
enum : UInt32 { kCMNothingSelected = 0, kCMMenuItemSelected = 1, kCMShowHelpSelected = 3 };
enum : OSStatus { menuItemNotFoundErr = -5620, menuNotFoundErr = -5621, userCanceledMenuErr = -128 };

// --- Menus ---
MenuRef NewMenu(MenuID menuID, ConstStr255Param menuTitle);
OSStatus CreateNewMenu(MenuID inMenuID, MenuAttributes inMenuAttributes, MenuRef* outMenuRef);
void DisposeMenu(MenuRef theMenu);
Boolean IsValidMenu(MenuRef inMenu);
// A live menu with the id (the most recently made first), or null.
MenuRef GetMenuHandle(MenuID menuID);
MenuID GetMenuID(MenuRef menu);
void SetMenuID(MenuRef menu, MenuID menuID);
OSStatus SetMenuTitleWithCFString(MenuRef inMenu, CFStringRef inString);
OSStatus CopyMenuTitleAsCFString(MenuRef inMenu, CFStringRef* outString);
OSStatus SetMenuFont(MenuRef menu, SInt16 inFontID, UInt16 inFontSize);
OSStatus GetMenuFont(MenuRef menu, SInt16* outFontID, UInt16* outFontSize);
void CalcMenuSize(MenuRef theMenu);
SInt16 GetMenuWidth(MenuRef menu);
SInt16 GetMenuHeight(MenuRef menu);

// --- Items (numbered from 1) ---
// Appends one item per entry of the text, entries separated by ';' or CR; a leading '-'
// makes a separator. No other metacharacters are read.
void AppendMenu(MenuRef menu, ConstStr255Param data);
void InsertMenuItem(MenuRef theMenu, ConstStr255Param itemString, MenuItemIndex afterItem);
OSStatus AppendMenuItemTextWithCFString(MenuRef inMenu, CFStringRef inString, MenuItemAttributes inAttributes,
                                        MenuCommand inCommandID, MenuItemIndex* outNewItem);
OSStatus InsertMenuItemTextWithCFString(MenuRef inMenu, CFStringRef inString, MenuItemIndex inAfterItem,
                                        MenuItemAttributes inAttributes, MenuCommand inCommandID);
void DeleteMenuItem(MenuRef theMenu, MenuItemIndex item);
OSStatus DeleteMenuItems(MenuRef inMenu, MenuItemIndex inFirstItem, UInt32 inNumItems);
UInt16 CountMenuItems(MenuRef theMenu);
void SetMenuItemText(MenuRef theMenu, MenuItemIndex item, ConstStr255Param itemString);
void GetMenuItemText(MenuRef theMenu, MenuItemIndex item, Str255 itemString);
OSStatus SetMenuItemTextWithCFString(MenuRef inMenu, MenuItemIndex inItem, CFStringRef inString);
OSStatus CopyMenuItemTextAsCFString(MenuRef inMenu, MenuItemIndex inItem, CFStringRef* outString);
// Reference values are pointer-sized.
typedef uintptr_t URefCon;
OSStatus SetMenuItemRefCon(MenuRef inMenu, MenuItemIndex inItem, URefCon inRefCon);
OSStatus GetMenuItemRefCon(MenuRef inMenu, MenuItemIndex inItem, URefCon* outRefCon);
OSStatus SetMenuItemCommandID(MenuRef inMenu, MenuItemIndex inItem, MenuCommand inCommandID);
OSStatus GetMenuItemCommandID(MenuRef inMenu, MenuItemIndex inItem, MenuCommand* outCommandID);
void CheckMenuItem(MenuRef theMenu, MenuItemIndex item, Boolean checked);
void SetItemMark(MenuRef theMenu, MenuItemIndex item, CharParameterMark markChar);
void GetItemMark(MenuRef theMenu, MenuItemIndex item, CharParameterMark* markChar);
void EnableMenuItem(MenuRef theMenu, MenuItemIndex item);    // item 0: the whole menu
void DisableMenuItem(MenuRef theMenu, MenuItemIndex item);
Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex item);
// Enables (disables) every item with the command id in the menu, or in every live menu
// when inMenu is null; the toolkit also keeps the command's state for menus made later.
void EnableMenuCommand(MenuRef inMenu, MenuCommand inCommandID);
void DisableMenuCommand(MenuRef inMenu, MenuCommand inCommandID);
Boolean IsMenuCommandEnabled(MenuRef inMenu, MenuCommand inCommandID);

// --- Menu bar and submenus ---
enum : MenuID { hierMenu = -1 };
// Inserts the menu into the menu bar before the menu with beforeID (at the end when no such
// menu is in the bar), or into the submenu list for hierMenu. A menu is in one list at most.
void InsertMenu(MenuRef theMenu, MenuID beforeID);
void DeleteMenu(MenuID menuID);  // takes the menu out of the bar or the submenu list
void DrawMenuBar();
OSStatus SetMenuItemHierarchicalMenu(MenuRef inMenu, MenuItemIndex inItem, MenuRef inHierMenu);
OSStatus GetMenuItemHierarchicalMenu(MenuRef inMenu, MenuItemIndex inItem, MenuRef* outHierMenu);

// --- Command keys ---
enum : UInt8 { kMenuNoModifiers = 0, kMenuShiftModifier = 1, kMenuOptionModifier = 2, kMenuControlModifier = 4,
               kMenuNoCommandModifier = 8 };
OSStatus SetMenuItemCommandKey(MenuRef inMenu, MenuItemIndex inItem, Boolean inSetVirtualKey, UInt16 inKey);
OSStatus GetMenuItemCommandKey(MenuRef inMenu, MenuItemIndex inItem, Boolean inGetVirtualKey, UInt16* outKey);
OSStatus SetMenuItemModifiers(MenuRef inMenu, MenuItemIndex inItem, UInt8 inModifiers);
OSStatus GetMenuItemModifiers(MenuRef inMenu, MenuItemIndex inItem, UInt8* outModifiers);
// The inItemIndex-th (from 1) item with the command id, in inMenu or in every live menu.
OSStatus GetIndMenuItemWithCommandID(MenuRef inMenu, MenuCommand inCommandID, UInt32 inItemIndex,
                                     MenuRef* outMenu, MenuItemIndex* outIndex);

// --- Choosing ---
// The scripted choice as (menu id << 16) | item; 0 when the user chose nothing.
long PopUpMenuSelect(MenuRef menu, short top, short left, short popUpItem);
// noErr with kCMMenuItemSelected and the menu id and item of the scripted choice;
// userCanceledMenuErr when the user chose nothing.
OSStatus ContextualMenuSelect(MenuRef inMenu, Point inGlobalLocation, Boolean inReserved, UInt32 inHelpType,
                              ConstStr255Param inHelpItemString, const void* inSelection,
                              UInt32* outUserSelectionType, MenuID* outMenuID, MenuItemIndex* outMenuItem);
