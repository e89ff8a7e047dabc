// UOS_ApplicationMenu.cpp — COS_ApplicationMenu: the menu object from the factory and the
// operations forwarded to it.
#include "platform/UOS_ApplicationMenu.h"

#include "ZIM_ObjectIds.h"
#include "foundation/UString.h"
#include "foundation/ZIM_ObjectFactory.h"
#include "foundation/ZIM_StringLists.h"
#include "foundation/ZIM_globale.h"
#include "platform/UOS_ZIMMain.h"

namespace {
// Wraps one menu object, which the constructor gets from the factory and the destructor releases,
// and passes the menu calls on to it. Without that object the calls answer null or 0. The variants
// that take a list and an index first read the text from a string list and then go through their
// plain counterparts. Adding a menu or a shortcut also tells the application object, once the menu
// object has done its part.
const char* const kSourceFile = "zim3/Zim/OSHelpTools/UOS_ApplicationMenu";

// The longest item text a menu object writes, terminator not counted.
constexpr long kMenuItemTextMax = 255;
}  // namespace

COS_ApplicationMenu::COS_ApplicationMenu(short coreMenu)
{
    mMenu = static_cast<IOS_ApplicationMenu*>(ZIM_CreateObject(coreMenu != 0 ? kZIMObjMenu : kZIMObjHostMenu, nullptr));
    if (mMenu == nullptr)
        ZIM_CONSTRUCT_FAILED(this);
}

COS_ApplicationMenu::~COS_ApplicationMenu()
{
    // The object came from the factory, so it is handed back through its own Release and not
    // deleted here.
    if (mMenu != nullptr)
        mMenu->Release();
    mMenu = nullptr;
}

MenuRef COS_ApplicationMenu::GetMenuHandleByID(long id)
{
    return mMenu != nullptr ? mMenu->GetMenuHandleByID(id) : nullptr;
}

long COS_ApplicationMenu::AppendMenuItemTxt(MenuRef menu, char* text)
{
    return mMenu != nullptr ? mMenu->AppendMenuItemTxt(menu, text) : 0;
}

long COS_ApplicationMenu::AppendMenuItemTxtRes(MenuRef menu, short list, short index)
{
    CString text;
    ZIM_GetCSTRItem(text, list, index);
    // Get gives null when the CString holds no text; the empty literal keeps that null from
    // reaching the menu object.
    return AppendMenuItemTxt(menu, text.Get() != nullptr ? text.Get() : const_cast<char*>(""));
}

short COS_ApplicationMenu::SetMenuItemText(MenuRef menu, long item, char* text)
{
    return mMenu != nullptr ? mMenu->SetMenuItemText(menu, item, text) : 0;
}

short COS_ApplicationMenu::SetMenuItemTextRes(MenuRef menu, long item, short list, short index)
{
    CString text;
    ZIM_GetCSTRItem(text, list, index);
    // An entry without text is sent as an empty string, so the item is still written to and not
    // skipped.
    return SetMenuItemText(menu, item, text.Get() != nullptr ? text.Get() : const_cast<char*>(""));
}

short COS_ApplicationMenu::GetMenuItemText(MenuRef menu, long item, CString& text)
{
    // On this early return text keeps whatever the caller had in it.
    if (mMenu == nullptr)
        return 0;
    // The array has 256 bytes, one more than the 255 passed as length. It starts zeroed, so a call
    // that writes nothing yields an empty text.
    char buffer[kMenuItemTextMax + 1] = {};
    long length = kMenuItemTextMax;
    short result = mMenu->GetMenuItemText(menu, item, buffer, length);
    // Ends the text at byte 255 even if the menu object filled all the room before it; a shorter
    // text keeps its own terminator.
    buffer[kMenuItemTextMax] = 0;
    text.Set(buffer);
    return result;
}

short COS_ApplicationMenu::EnableMenuItem(MenuRef menu, long item, short enable)
{
    return mMenu != nullptr ? mMenu->EnableMenuItem(menu, item, enable) : 0;
}

short COS_ApplicationMenu::CheckMenuItem(MenuRef menu, long item, short check)
{
    return mMenu != nullptr ? mMenu->CheckMenuItem(menu, item, check) : 0;
}

short COS_ApplicationMenu::IsMenuItemEnabled(MenuRef menu, long item)
{
    return mMenu != nullptr ? mMenu->IsMenuItemEnabled(menu, item) : 0;
}

short COS_ApplicationMenu::IsMenuItemChecked(MenuRef menu, long item)
{
    return mMenu != nullptr ? mMenu->IsMenuItemChecked(menu, item) : 0;
}

MenuRef COS_ApplicationMenu::CreateHierMenu(MenuRef menu, long item)
{
    return mMenu != nullptr ? mMenu->CreateHierMenu(menu, item) : nullptr;
}

long COS_ApplicationMenu::CountMenuItems(MenuRef menu)
{
    return mMenu != nullptr ? mMenu->CountMenuItems(menu) : 0;
}

short COS_ApplicationMenu::DeleteMenuItem(MenuRef menu, short item)
{
    return mMenu != nullptr ? mMenu->DeleteMenuItem(menu, item) : 0;
}

short COS_ApplicationMenu::DisposeMenu(MenuRef menu)
{
    return mMenu != nullptr ? mMenu->DisposeMenu(menu) : 0;
}

MenuRef COS_ApplicationMenu::AppendMenu(char* title)
{
    if (mMenu == nullptr)
        return nullptr;
    MenuRef menu = mMenu->AppendMenu(title != nullptr ? title : const_cast<char*>(""));
    if (menu != nullptr && gOS_ZIMMainPtr != nullptr)
        gOS_ZIMMainPtr->AppDeveloperHelpMethode(2, reinterpret_cast<long>(menu), 0, 0, 0);
    return menu;
}

MenuRef COS_ApplicationMenu::AppendMenuRes(short list, short index)
{
    CString text;
    ZIM_GetCSTRItem(text, list, index);
    // No fallback is needed for a null text, since AppendMenu itself turns a null title into an
    // empty one.
    return AppendMenu(text.Get());
}

short COS_ApplicationMenu::SetMenuItemShortCut(MenuRef menu, long item, long key, long modifiers)
{
    if (mMenu == nullptr)
        return 0;
    short result = mMenu->SetMenuItemShortCut(menu, item, key, modifiers);
    if (result == 0 && gOS_ZIMMainPtr != nullptr)
        gOS_ZIMMainPtr->AddToShortCutList(menu, item, key, modifiers);
    return result;
}
