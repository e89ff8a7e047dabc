// UOS_HistoryMenu.h — COS_HistoryMenu: a list of recently used texts (file paths, say) kept
// in the framework part of the preferences and shown as menu items, newest first, at most a
// given number. Every entry remembers the menu-item reference that shows it, so a menu choice
// maps back to its entry.
//
// Stored form, under sub-array -1 → -500 → the caller's list id: one sub-array -498 per entry
// with its text (-497), the caller's value (-495, 32 bits), the menu-item reference showing
// it (-496; -1 none, 0 not shown yet) and its rank (-494; 1 the newest). A value that does
// not fit in 32 bits (an address) is kept for the run of the program only: the entry then
// holds a number standing for it and the mark -493.
#pragma once

#include <Carbon/Carbon.h>

#include <memory>

#include "foundation/UZIM_Debug.h"

class CB_LLArray;
class CString;
class COS_ApplicationMenu;

class COS_HistoryMenu : public virtual CZIM_Debug {
public:
    COS_HistoryMenu();
    ~COS_HistoryMenu() override;  // the list stays in the preferences

    COS_HistoryMenu(const COS_HistoryMenu&) = delete;
    COS_HistoryMenu& operator=(const COS_HistoryMenu&) = delete;

    // Binds the object to the menu and the list and shows the entries, newest first; an
    // entry naming a file that is not there is skipped (with checkFiles) and the maximum
    // raised by one for it. 0 when the preferences have no framework part or the list cannot
    // be made, else 1.
    long AddMenuItems(MenuRef menu, long listId, long maximum, short checkFiles);
    // Appends an item with the title to parent, makes a submenu on it and shows the entries
    // there. 0 when the item or the submenu cannot be made.
    long AddMenuItemsTxt(MenuRef parent, char* title, long listId, long maximum, short checkFiles);
    long AddMenuItemsTxtRes(MenuRef parent, short list, short index, long listId, long maximum, short checkFiles);

    // A new newest entry; the others age by one and those beyond the maximum go. The menu
    // items keep their places, their texts move down by one. Nothing when an entry has the
    // text already (letter case ignored). 1 when added, 0 when not.
    short AddToHistorieList(char* text, void* value);
    short ExistHistoryItem(char* text);  // letter case ignored
    long GetMenuItem(char* text);        // letter case counts; -1 when none
    CB_LLArray* GetHistoryItem(long rank);
    short IsDoMenuItem(long item);
    char* GetMenuItemText(long item);  // the entry's own text (valid while the entry lives), or null
    long GetMenuItemValue(long item);  // the value given with the entry, or 0
    void EnableMenuItems(short enable);
    // Clears every entry's check mark; checks the item's entry (its text into text) and
    // answers 1, or 0 when no entry is shown by the item.
    short CheckMenuItem(long item, CString* text);
    // Turns the item's mark over and clears every other entry's; 1 when the item now carries
    // the mark.
    short SwitchCheckMenuItem(long item, CString* text);

    long GetMaximum() const { return mMaximum; }

private:
    // The wrapper over the host's menu object, made on first use; null when none came.
    COS_ApplicationMenu* MenuWrapper();
    CB_LLArray* EntryShownBy(long item);
    // The list in the preferences as they stand now, made when missing; null before
    // AddMenuItems or without preferences. The preferences are read afresh at every start,
    // so the list is looked up each time, never kept.
    CB_LLArray* List();

    std::unique_ptr<COS_ApplicationMenu> mMenuWrapper;
    long mMaximum = 0;
    MenuRef mMenu = nullptr;
    bool mBound = false;  // AddMenuItems has named the list
    short mCheckFiles = 1;
    long mListId = 0;
};
