// InMenu.h — CInMenu, the core's host menu (object 1): menus are paths of the host's menu
// manager and items are host actions from the plug-in's own range, registered for the
// plug-in's action component. A member of the main object; Release does nothing.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "IOS_ApplicationMenu.h"

namespace lh {
class ActionComponent;
struct ActionState;
}

// One item of the core's menu: the menu it belongs to, its host action, its text (the core's
// 8-bit text), its states and its menu position.
struct CInMenuItem {
    MenuRef menu = nullptr;
    long action = 0;
    std::string text;
    short enabled = 1;
    short checked = 0;
    short visible = 1;  // set for every item; nothing reads it
    double position = 0;
};

class CInMenu : public IOS_ApplicationMenu {
public:
    CInMenu() = default;
    ~CInMenu();

    void Release() override {}
    MenuRef GetMenuHandleByID(long id) override;
    long AppendMenuItemTxt(MenuRef menu, char* text) override;
    short SetMenuItemText(MenuRef menu, long id, char* text) override;
    short GetMenuItemText(MenuRef menu, long id, char* text, long& length) override;
    short EnableMenuItem(MenuRef menu, long id, short enable) override;
    short CheckMenuItem(MenuRef menu, long id, short check) override;
    MenuRef AppendMenu(char* title) override;
    MenuRef CreateHierMenu(MenuRef menu, long id) override;
    long CountMenuItems(MenuRef menu) override;
    short DeleteMenuItem(MenuRef menu, short item) override;
    short DisposeMenu(MenuRef) override { return 0; }
    short IsMenuItemChecked(MenuRef menu, long id) override;
    short IsMenuItemEnabled(MenuRef menu, long id) override;
    short SetMenuItemShortCut(MenuRef menu, long id, long key, long modifiers) override;

    // The component the host runs the items' actions on (the plug-in's action component).
    void SetActionComponent(lh::ActionComponent* component) { mComponent = component; }
    // Hands the host the items' states and names; other actions of the list are left alone.
    void UpdateMenuStates(std::vector<lh::ActionState>& states);
    // Takes every menu entry and action of the core's items away from the host.
    void RemoveAll();
    // The host's state of an item: 1 enabled, plus 2 when checked, minus 1 when disabled.
    static int MenuState(short enabled, short checked);
    // The host's modifier bits for the core's (0x1 shift, 0x2 option, 0x4 control).
    static int32_t HostModifiers(long coreModifiers);
    bool IsMenuAction(long id) const;
    // Whether menu paths given to the host are marked translatable: set once the main menu
    // was asked for.
    short IsTranslatable() const { return mTranslatable; }

    // The item of an action id; null for an unknown id.
    CInMenuItem* GetMenuItemByID(long id);
    // The first id of the plug-in's range that no separator holds and the host does not know;
    // -1 when the range is used up.
    long GetFreeMenuActionID() const;

private:
    // Registers the action and its menu entry at the current position and keeps the item.
    void AddMenuItem(MenuRef menu, const std::string& path, long id, const char* text);
    // A menu entry without action at the path followed by ":-"; the id stays taken.
    void AddMenuSeperator(const std::string& path, long id);
    // Takes the item's menu entries and its action away from the host.
    void RemoveMenuItem(long id);
    const std::string* PathOf(MenuRef menu) const;
    // Removes the item from the host and from the items.
    void DeleteEntry(size_t index);

    // Paths live on the heap so that the handles (their addresses) stay put.
    std::vector<std::unique_ptr<std::string>> mPaths;
    std::unique_ptr<std::string> mMainPath;
    std::vector<CInMenuItem> mItems;
    std::vector<long> mSeparators;
    double mPosition = 1.0;
    short mTranslatable = 0;
    lh::ActionComponent* mComponent = nullptr;
};
