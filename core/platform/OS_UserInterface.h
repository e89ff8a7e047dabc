// OS_UserInterface.h — the clipboard, modifier keys, code modules, menu items and pending
// events, as plain OS_ functions over the toolkit.
#pragma once
#include <Carbon/Carbon.h>
#include <CoreFoundation/CoreFoundation.h>
#include <CoreFoundation/CFBundle.h>

#include "IOS_String.h"
#include "foundation/UOS_Handle.h"
#include "foundation/UWString.h"

// Item number that stands for no item: the item functions then do nothing.
enum : short { kOSNoMenuItem = -1 };  // 65535 as an unsigned item number
enum : unsigned short { kOSNoMenuItemNumber = 65535 };

// --- Clipboard ---
// Empties the clipboard and puts the bytes under the flavour: 1, else 0.
short OS_SetClipboardPtr(OSType flavor, void* bytes, long count);
// The handle's bytes ('TEXT': the C string and its terminator); the handle is unlocked after.
short OS_SetClipboard(OSType flavor, COS_Handle& data);
// The flavour's bytes followed by one 0 byte into the handle: 1 when the flavour had bytes or
// the clipboard was read, 0 on failure.
short OS_GetClipboard(OSType flavor, COS_Handle& data);
// Unicode text ('utxt'), else 'TEXT' as Mac Roman: 1 when either was read. Emptied first.
short OS_GetClipboardAsCWString(CWString* out);

// --- Modifier keys held now ---
short OS_ShiftKeyPressed();
short OS_CtrlKeyPressed();
short OS_AltKeyPressed();
short OS_GetModifiers();  // shift 1, option 2, control 4

// --- Code modules ---
// Loads the bundle at the POSIX path. 0 with the bundle; 29027 when no bundle can be made
// or its code does not load (the loader's message goes to the error log as data, never as
// a format), *bundle then null.
short OS_LoadLibrary(char* path, CFBundleRef* bundle);
void* OS_GetProcAddress(CFBundleRef bundle, char* name);
void OS_FreeLibrary(CFBundleRef bundle);

// --- Menu items (item identifier: item number << 16 | menu id) ---
// Texts are shown literally: no character of a text sets a shortcut, a style or a state.
long OS_MenuItemIdentifier(MenuRef menu, short item);
long OS_AppendMenuItemTxt(MenuRef menu, char* text);  // '-' first: a disabled separator
long OS_AppendMenuItemTxtRes(MenuRef menu, short listId, short index);
short OS_GetMenuItemText(MenuRef menu, short item, IOS_String* out);
short OS_SetMenuItemText(MenuRef menu, short item, char* text);
short OS_SetMenuItemTextRes(MenuRef menu, short item, short listId, short index);
void OS_EnableMenuItem(MenuRef menu, short item, short enable);
void OS_CheckMenuItem(MenuRef menu, short item, short check);
short OS_CountMenuItems(MenuRef menu);
short OS_DeleteMenuItem(MenuRef menu, short item);
// A new menu with an id from the menu-id pool, inserted into the menu bar before menu 32000
// (at the end without one) and the bar redrawn; null when none could be made.
MenuRef OS_AppendMenu(char* title);
MenuRef OS_AppendMenuRes(short listId, short index);  // the title from a string list
// A new untitled submenu with an id from the submenu pool, attached to the parent's item;
// null for an item the parent does not have or when no id is left.
MenuRef OS_CreateHierMenu(MenuRef parent, short item);

// --- Pending events ---
// Lets up to 11 pending events run without waiting for new ones; 0.
short OS_DispatcheEvents();
