// UOS_ZIMMainShortCuts.cpp — the application object's temporary database and its list of
// menu-item shortcuts.
#include <new>

#include "platform/UOS_ApplicationMenu.h"
#include "platform/UOS_ZIMMain.h"
#include "platform/ZIM_AppHooks.h"
#include "foundation/ZIM_globale.h"

namespace {
const char* const kSourceFile = "zim3/Zim/OSHelpTools/UOS_ZIMMain";
constexpr long kHostInDesign = 3;
}  // namespace

CZIMdb* COS_ZIMMain::GetDynamicDatabase(long)
{
    if (mTempDatabase == nullptr)
        mTempDatabase = ZIM_GetAppHooks().openTemporaryDatabase();
    return mTempDatabase;
}

void COS_ZIMMain::AddToShortCutList(void* menu, long item, long key, long modifiers)
{
    if (CountHosts() == 0 || GetApplicationType() == kHostInDesign)
        return;
    CZIMShortcutItem* record = new (std::nothrow) CZIMShortcutItem{menu, item, key, modifiers};
    if (record == nullptr) {
        ZIM_TraceNewFailed(kSourceFile, __LINE__);
        return;
    }
    long before = mShortCuts.CountItems();
    mShortCuts.Add(record);
    if (mShortCuts.CountItems() == before)
        delete record;
}

short COS_ZIMMain::TranslateShortCutKey(long key, long modifiers)
{
    CZIMShortcutItem* found = nullptr;
    for (long i = 0; i < mShortCuts.CountItems() && found == nullptr; ++i) {
        CZIMShortcutItem* record = mShortCuts.Get(i);
        if (record->key == key && record->modifiers == modifiers)
            found = record;
    }
    if (found == nullptr)
        return 0;
    AppUpdatemenuitems(nullptr);
    {
        COS_ApplicationMenu menus(0);
        if (menus.IsMenuItemEnabled(static_cast<MenuRef>(found->menu), found->item) != 1)
            return 0;
    }
    AppDomenuitem(found->item, nullptr);
    return 1;
}
