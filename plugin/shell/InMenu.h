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

class CInMenu : public IOS_ApplicationMenu {
public:
    CInMenu() = default;
    ~CInMenu();

    void Release() override {}
    MenuRef GetMenuHandleByID(long id) override;
    long AppendMenuItemTxt(MenuRef menu, char* text) override;
    short SetMenuItemText(MenuRef menu, long id, char* text) override;
    short GetMenuItemText(MenuRef menu, long id, char* text, long& length) override;
    void EnableMenuItem(MenuRef menu, long id, short enable) override;
    void CheckMenuItem(MenuRef menu, long id, short check) override;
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

private:
    struct Item {
        MenuRef menu;
        long action;
        std::string text;
        short enabled = 1;
        short checked = 0;
    };
    Item* Find(long id);
    long FreeActionID() const;
    const std::string* PathOf(MenuRef menu) const;
    void DeleteEntry(size_t index);

    // Paths live on the heap so that the handles (their addresses) stay put.
    std::vector<std::unique_ptr<std::string>> mPaths;
    std::unique_ptr<std::string> mMainPath;
    std::vector<Item> mItems;
    std::vector<long> mSeparators;
    double mPosition = 1.0;
    lh::ActionComponent* mComponent = nullptr;
};
