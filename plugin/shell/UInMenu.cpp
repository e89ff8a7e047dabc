// UInMenu.cpp — CInMenu: the core's menus as host menu paths, its items as host actions of
// the plug-in's range.
#include "InMenu.h"

#include <algorithm>
#include <cstring>

#include "ShellIds.h"
#include "layouthost/LHHostString.h"
#include "layouthost/LHInterface.h"
#include "layouthost/LHSession.h"

namespace {

// The path is built from parts joined by colons; submenu and item paths in this class are made by
// appending ":" and a name to a path such as this.
const char kMainMenuPath[] = "Main:Plugin_Menu";
const char kShortcutContext[] = "DefaultContext";

MenuRef Handle(const std::string* path)
{
    // A MenuRef here is the address of a path string held by the class, cast and never owned by
    // the caller. PathOf finds a menu by comparing addresses, so two menus with equal paths are
    // still different menus.
    return reinterpret_cast<MenuRef>(const_cast<std::string*>(path));
}

// The host's form of an item's text: the core's 8-bit text is Mac Roman.
std::string HostText(const std::string& text)
{
    return lh::HostString::FromSystem(text.c_str()).GetUTF8();
}

}  // namespace

CInMenu::~CInMenu() = default;

// Answers only for id 0. The main path is created once and kept, so repeated calls give the same
// handle; each call also turns on translation for the entries added afterwards.
MenuRef CInMenu::GetMenuHandleByID(long id)
{
    if (id != 0)
        return nullptr;
    if (!mMainPath)
        mMainPath = std::make_unique<std::string>(kMainMenuPath);
    mTranslatable = 1;
    return Handle(mMainPath.get());
}

const std::string* CInMenu::PathOf(MenuRef menu) const
{
    if (menu == nullptr)
        return nullptr;
    if (mMainPath && Handle(mMainPath.get()) == menu)
        return mMainPath.get();
    // The strings sit behind unique_ptr, so a handle stays valid when mPaths grows and moves its
    // elements.
    for (const auto& p : mPaths)
        if (Handle(p.get()) == menu)
            return p.get();
    return nullptr;
}

bool CInMenu::IsMenuAction(long id) const
{
    return std::any_of(mItems.begin(), mItems.end(), [id](const CInMenuItem& i) { return i.action == id; });
}

CInMenuItem* CInMenu::GetMenuItemByID(long id)
{
    for (CInMenuItem& i : mItems)
        if (i.action == id)
            return &i;
    return nullptr;
}

// Takes the lowest identifier in the range that is neither a separator's, nor an item's, nor known
// to the host, or -1 when the range is used up. Separators need their own list because
// AddMenuSeperator registers no host action for them.
long CInMenu::GetFreeMenuActionID() const
{
    lh::Application& app = lh::Application::Get();
    for (long id = kTolvaneFirstMenuActionID; id <= kTolvaneLastMenuActionID; ++id)
        if (std::find(mSeparators.begin(), mSeparators.end(), id) == mSeparators.end() && !IsMenuAction(id) &&
            !app.IsKnownAction(static_cast<lh::ActionID>(id)))
            return id;
    return -1;
}

// Registers the action before the menu entry that refers to it. The host gets the converted text,
// while mItems keeps the core's 8-bit text for GetMenuItemText and for later conversion.
void CInMenu::AddMenuItem(MenuRef menu, const std::string& path, long id, const char* text)
{
    lh::Application& app = lh::Application::Get();
    auto action = static_cast<lh::ActionID>(id);
    // The path follows the translatable switch; the item's own text is never translated.
    std::string name = HostText(text);
    app.AddAction(action, name, mComponent);
    app.AddMenuEntry(path + ":" + name, action, mPosition, mTranslatable != 0);
    CInMenuItem item;
    item.menu = menu;
    item.action = id;
    item.text = text;
    item.position = mPosition;
    mItems.push_back(item);
}

void CInMenu::AddMenuSeperator(const std::string& path, long id)
{
    lh::Application::Get().AddMenuEntry(path + ":-", static_cast<lh::ActionID>(id), mPosition, mTranslatable != 0);
    mSeparators.push_back(id);
}

void CInMenu::RemoveMenuItem(long id)
{
    lh::Application& app = lh::Application::Get();
    auto action = static_cast<lh::ActionID>(id);
    app.RemoveMenuItem(action);
    app.RemoveAction(action);
}

// Returns the new item's identifier, which the other item methods take, or -1 for an unknown menu,
// null text or a full range. The text "-" makes a separator, which uses up an identifier but gets
// no entry in mItems.
long CInMenu::AppendMenuItemTxt(MenuRef menu, char* text)
{
    const std::string* path = PathOf(menu);
    if (path == nullptr || text == nullptr)
        return -1;
    long id = GetFreeMenuActionID();
    if (id < 0)
        return -1;
    if (strcmp(text, "-") == 0)
        AddMenuSeperator(*path, id);
    else
        AddMenuItem(menu, *path, id, text);
    // One counter serves all menus, so entries are placed in the order they were added.
    mPosition += 1.0;
    return id;
}

short CInMenu::SetMenuItemText(MenuRef, long id, char* text)
{
    // The host's menu takes the new text when it next asks for the items' states.
    CInMenuItem* item = GetMenuItemByID(id);
    if (item == nullptr || text == nullptr)
        return 0;
    item->text = text;
    return 1;
}

// At most `length` bytes are copied and a zero follows them, so the buffer must hold length + 1
// bytes. With length 4, "Export" comes back as "Expo" and text[4] is the zero.
short CInMenu::GetMenuItemText(MenuRef, long id, char* text, long& length)
{
    CInMenuItem* item = GetMenuItemByID(id);
    if (item == nullptr || text == nullptr || length < 0)
        return 0;
    size_t n = std::min<size_t>(item->text.size(), static_cast<size_t>(length));
    memcpy(text, item->text.data(), n);
    text[n] = 0;
    return 1;
}

// Only the stored flag changes here; the host sees it through UpdateMenuStates. The result is the
// flag passed in, so 0 means either disabled or not found.
short CInMenu::EnableMenuItem(MenuRef, long id, short enable)
{
    CInMenuItem* item = GetMenuItemByID(id);
    if (item == nullptr)
        return 0;
    item->enabled = enable;
    return enable;
}

short CInMenu::CheckMenuItem(MenuRef, long id, short check)
{
    CInMenuItem* item = GetMenuItemByID(id);
    if (item == nullptr)
        return 0;
    item->checked = check;
    return check;
}

short CInMenu::IsMenuItemChecked(MenuRef, long id)
{
    CInMenuItem* item = GetMenuItemByID(id);
    return item == nullptr ? 0 : item->checked;
}

short CInMenu::IsMenuItemEnabled(MenuRef, long id)
{
    CInMenuItem* item = GetMenuItemByID(id);
    return item == nullptr ? 0 : item->enabled;
}

// Only the path is recorded here; the host first meets it when an item is added under it.
MenuRef CInMenu::AppendMenu(char* title)
{
    mPaths.push_back(std::make_unique<std::string>(std::string("Main:&") + (title == nullptr ? "" : title)));
    return Handle(mPaths.back().get());
}

void CInMenu::DeleteEntry(size_t index)
{
    RemoveMenuItem(mItems[index].action);
    mItems.erase(mItems.begin() + static_cast<long>(index));
}

// Turns an existing item into a submenu: the item "Tools" under "Main:Plugin_Menu" gives the path
// "Main:Plugin_Menu:Tools". The item's action is removed, and the submenu is placed at the current
// position rather than the item's old one.
MenuRef CInMenu::CreateHierMenu(MenuRef, long id)
{
    CInMenuItem* item = GetMenuItemByID(id);
    const std::string* parent = item == nullptr ? nullptr : PathOf(item->menu);
    if (parent == nullptr)
        return nullptr;
    // The path must be built before DeleteEntry, since erasing from mItems invalidates `item`.
    auto path = std::make_unique<std::string>(*parent + ":" + HostText(item->text));
    DeleteEntry(static_cast<size_t>(item - mItems.data()));
    lh::Application::Get().AddMenuEntry(*path + ":", 0, mPosition, mTranslatable != 0);
    mPosition += 1.0;
    mPaths.push_back(std::move(path));
    return Handle(mPaths.back().get());
}

long CInMenu::CountMenuItems(MenuRef menu)
{
    return static_cast<long>(std::count_if(mItems.begin(), mItems.end(), [menu](const CInMenuItem& i) { return i.menu == menu; }));
}

// `n` counts from 1 among this menu's items in mItems, so separators and other menus' items are
// passed over, as in CountMenuItems.
short CInMenu::DeleteMenuItem(MenuRef menu, short n)
{
    short seen = 0;
    for (size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i].menu == menu && ++seen == n) {
            DeleteEntry(i);
            return 1;
        }
    return 0;
}

int32_t CInMenu::HostModifiers(long coreModifiers)
{
    // The bits are mapped one by one and others are dropped: 0x5 becomes 0x0010 | 0x0001, that is
    // 0x0011.
    int32_t host = 0;
    if (coreModifiers & 0x1)
        host |= 0x0010;
    if (coreModifiers & 0x2)
        host |= 0x0100;
    if (coreModifiers & 0x4)
        host |= 0x0001;
    return host;
}

short CInMenu::SetMenuItemShortCut(MenuRef, long id, long key, long modifiers)
{
    if (GetMenuItemByID(id) == nullptr || !lh::ShortcutManagerReady())
        return -1;
    // Binding takes the key from any host action that had it.
    int32_t hostKey = static_cast<int32_t>(key & 0xFF);
    if (lh::BindShortcut(kShortcutContext, hostKey, HostModifiers(modifiers), static_cast<lh::ActionID>(id)) != lh::kSuccess)
        return -1;
    return 0;
}

// Gives 0 for disabled and unchecked, 1 for enabled, 2 for disabled but checked, 3 for enabled and
// checked.
int CInMenu::MenuState(short enabled, short checked)
{
    return 1 + (checked ? 2 : 0) - (enabled ? 0 : 1);
}

void CInMenu::UpdateMenuStates(std::vector<lh::ActionState>& states)
{
    // Actions without an entry in mItems keep the state the host passed in.
    for (lh::ActionState& state : states)
        if (CInMenuItem* item = GetMenuItemByID(static_cast<long>(state.action))) {
            state.enabled = item->enabled != 0;
            state.checked = item->checked != 0;
            state.name = HostText(item->text);
        }
}

void CInMenu::RemoveAll()
{
    lh::Application& app = lh::Application::Get();
    // Walking the whole identifier range also reaches separators, which have no entry in mItems.
    // The root identifier loses its menu entry but keeps its action.
    for (long id = kTolvaneMenuRootActionID; id <= kTolvaneLastMenuActionID; ++id) {
        auto action = static_cast<lh::ActionID>(id);
        app.RemoveMenuItem(action);
        if (id != kTolvaneMenuRootActionID && app.IsKnownAction(action))
            app.RemoveAction(action);
    }
    for (const auto& path : mPaths)
        app.RemoveMenuPath(*path + ":");
    mItems.clear();
    mSeparators.clear();
    // This ends the life of the handles from AppendMenu and CreateHierMenu; the main menu's handle
    // survives, as mMainPath is kept.
    mPaths.clear();
}
