// test_menus.cpp — the core's menu object over the toolkit's menus, the menu-id pools, the
// product's menu wrapper, the temporary database's opening and the shortcut list.
#include <gtest/gtest.h>

#include <Carbon/Carbon.h>

#include <string>
#include <vector>

#include "HIToolbox/testing_toolkit.h"
#include "ZIM_ObjectIds.h"
#include "application_test_support.h"
#include "foundation/UInPtr.h"
#include "foundation/ZIM_ObjectFactory.h"
#include "foundation/UString.h"
#include "platform/IMAC_ApplicationMenu.h"
#include "platform/OS_UserInterface.h"
#include "platform/UOS_ApplicationMenu.h"

using namespace app_test;

namespace {

// A product that records the menu calls the application object makes of it.
class MenuProduct : public TestProduct {
public:
    short AppUpdatemenuitems(void*) override
    {
        ++sUpdates;
        return 0;
    }
    short AppDomenuitem(long item, void*) override
    {
        sDone.push_back(item);
        return 0;
    }
    // Only code 2 is recorded. Its first argument is the new menu's reference carried in a long,
    // so it is cast back before it is stored.
    long AppDeveloperHelpMethode(long code, long a, long, long, long) override
    {
        if (code == 2)
            sNewMenus.push_back(reinterpret_cast<MenuRef>(a));
        return 0;
    }
    // The records are static because the product is made by a function that hands no pointer to
    // the test. They outlive each test, so SetUp has to clear them.
    static long sUpdates;
    static std::vector<long> sDone;
    static std::vector<MenuRef> sNewMenus;
};
long MenuProduct::sUpdates = 0;
std::vector<long> MenuProduct::sDone;
std::vector<MenuRef> MenuProduct::sNewMenus;

// Installed in gMakeProduct by SetUp, so that the application started by a test works with the
// recording product.
short MakeMenuProduct()
{
    return new MenuProduct() != nullptr ? 1 : 0;
}

class Menus : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        qm_testing::ResetToolkit();
        // The tests compare exact ids such as 1001 and 0, so the pools must start afresh each
        // time, whatever an earlier test took.
        ZIM_ResetMenuIdPools();
        gMakeProduct = MakeMenuProduct;
        MenuProduct::sUpdates = 0;
        MenuProduct::sDone.clear();
        MenuProduct::sNewMenus.clear();
    }
    void TearDown() override
    {
        AppTest::TearDown();
        qm_testing::ResetToolkit();
    }

    // Str255 holds its length in byte 0 and the characters from byte 1 on, with no terminator
    // needed. The bytes 3, 'E', 'n', 'd' give "End".
    static std::string Text(MenuRef menu, long item)
    {
        Str255 text = {};
        GetMenuItemText(menu, static_cast<MenuItemIndex>(item), text);
        return std::string(reinterpret_cast<char*>(text + 1), text[0]);
    }
};

}  // namespace

TEST_F(Menus, IdPoolsStartAt1001AndReuseFreedSubmenuIds)
{
    EXPECT_EQ(MAC_AllocMenuID(), 1001);
    EXPECT_EQ(MAC_AllocMenuID(), 1002);

    // For submenus 0 is a valid id, so it must not be read as a failure. This pool reports that it
    // is used up with 255.
    EXPECT_EQ(MAC_AllocHierID(), 0);
    EXPECT_EQ(MAC_AllocHierID(), 1);
    EXPECT_EQ(MAC_AllocHierID(), 2);
    MAC_FreeHierID(1);
    EXPECT_EQ(MAC_AllocHierID(), 1) << "the lowest free id comes back";
    MAC_FreeHierID(255);  // outside the pool: ignored
    MAC_FreeHierID(-1);
    // With 0, 1 and 2 taken, the loop takes 3 to 254. That makes 255 ids in use, and the next
    // request gets 255, which is no id.
    for (int i = 3; i < 255; ++i)
        ASSERT_EQ(MAC_AllocHierID(), i);
    EXPECT_EQ(MAC_AllocHierID(), 255) << "every id in use";
    EXPECT_EQ(MAC_AllocHierID(), 255);
    MAC_FreeHierID(200);
    EXPECT_EQ(MAC_AllocHierID(), 200);
}

TEST_F(Menus, MenuIdsStopBeforeTheBarsEndMark)
{
    short last = 0;
    // The menu pool signals its end with 0, unlike the submenu pool. The loop runs from 1001 until
    // that 0 and keeps the last real id.
    for (short id = MAC_AllocMenuID(); id != 0; id = MAC_AllocMenuID())
        last = id;
    EXPECT_EQ(last, 31999) << "never 32000 or a wrapped negative id";
}

TEST_F(Menus, ItemsReferencesSeparatorsAndTexts)
{
    Start(nullptr);
    COS_ApplicationMenu menus(1);
    ASSERT_FALSE(menus.IsConstructFailed());
    EXPECT_EQ(menus.GetMenuHandleByID(128), nullptr) << "the core knows no host menus";

    Str255 endTitle = {3, 'E', 'n', 'd'};
    MenuRef end = NewMenu(32000, endTitle);
    // Menu 32000 marks the end of the bar. It is put there first, so that AppendMenu has a menu to
    // insert before.
    InsertMenu(end, 0);
    MenuRef menu = menus.AppendMenu(T("Tools"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetMenuID(menu), 1001);
    EXPECT_EQ(qm_testing::MenuBarMenus(), (std::vector<MenuRef>{menu, end})) << "inserted before menu 32000";
    EXPECT_GE(qm_testing::MenuBarDrawCount(), 1);
    EXPECT_EQ(MenuProduct::sNewMenus, std::vector<MenuRef>{menu}) << "the product hears of the new menu";

    // An item reference has the item number in the upper half and the menu id in the lower one:
    // item 1 of menu 1001 is 65536 + 1001 = 66537. The toolkit's own AppendMenu would read the ';'
    // as a break between two items.
    EXPECT_EQ(menus.AppendMenuItemTxt(menu, T("Open;Save")), 1 * 65536 + 1001) << "one item, ';' kept";
    EXPECT_EQ(menus.AppendMenuItemTxt(menu, T("-")), 2 * 65536 + 1001);
    long third = menus.AppendMenuItemTxt(menu, T("Quit"));
    EXPECT_EQ(third, 3 * 65536 + 1001);
    EXPECT_EQ(menus.CountMenuItems(menu), 3);
    EXPECT_EQ(Text(menu, 1), "Open;Save");
    EXPECT_EQ(menus.IsMenuItemEnabled(menu, 2 * 65536 + 1001), 0) << "a separator cannot be chosen";

    menus.EnableMenuItem(menu, third, 0);
    EXPECT_EQ(menus.IsMenuItemEnabled(menu, third), 0);
    menus.EnableMenuItem(menu, third, 1);
    EXPECT_EQ(menus.IsMenuItemEnabled(menu, third), 1);
    menus.CheckMenuItem(menu, third, 1);
    EXPECT_EQ(menus.IsMenuItemChecked(menu, third), 1);
    menus.CheckMenuItem(menu, third, 0);
    EXPECT_EQ(menus.IsMenuItemChecked(menu, third), 0);

    EXPECT_EQ(menus.SetMenuItemText(menu, third, T("Leave")), 1);
    CString text;
    EXPECT_EQ(menus.GetMenuItemText(menu, third, text), 1);
    EXPECT_STREQ(text.Get(), "Leave");

    // A small buffer is never overrun: length - 1 characters and the terminator.
    InPtr<IOS_ApplicationMenu> raw(static_cast<IOS_ApplicationMenu*>(ZIM_CreateObject(kZIMObjMenu, nullptr)));
    ASSERT_TRUE(raw != nullptr);
    // The array has one byte more than the length passed. Two characters and the terminator fill
    // the three allowed bytes, and the 'x' in the fourth shows that nothing was written past them.
    char small[4] = {'x', 'x', 'x', 'x'};
    long length = 3;
    raw->GetMenuItemText(menu, third, small, length);
    EXPECT_STREQ(small, "Le");
    EXPECT_EQ(small[3], 'x');

    // A plain item number is accepted here as well as a full reference.
    EXPECT_EQ(menus.DeleteMenuItem(menu, 1), 1);
    EXPECT_EQ(menus.CountMenuItems(menu), 2);
}

TEST_F(Menus, SubmenusTakeAndGiveBackTheirIds)
{
    Start(nullptr);
    COS_ApplicationMenu menus(1);
    MenuRef menu = menus.AppendMenu(T("File"));
    long item = menus.AppendMenuItemTxt(menu, T("Recent"));
    MenuRef sub = menus.CreateHierMenu(menu, item);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(GetMenuID(sub), 0);
    MenuRef attached = nullptr;
    GetMenuItemHierarchicalMenu(menu, 1, &attached);
    EXPECT_EQ(attached, sub);
    EXPECT_EQ(qm_testing::SubmenuListMenus(), std::vector<MenuRef>{sub});
    // The menu has a single item, so a reference to item 9 gets no submenu.
    EXPECT_EQ(menus.CreateHierMenu(menu, ZIM_MenuItemRef(1001, 9)), nullptr) << "no such item";

    // Disposing of the submenu has three effects, checked in turn: it leaves the submenu list, its
    // id returns to the pool and the parent item no longer points to it.
    EXPECT_EQ(menus.DisposeMenu(sub), 1);
    EXPECT_TRUE(qm_testing::SubmenuListMenus().empty());
    EXPECT_EQ(MAC_AllocHierID(), 0) << "the submenu's id is free again";
    GetMenuItemHierarchicalMenu(menu, 1, &attached);
    EXPECT_EQ(attached, nullptr);
}

TEST_F(Menus, ShortcutsAreSetAndRegisteredOnlyWhenAccepted)
{
    COS_ZIMMain* app = Start(nullptr);
    COS_ApplicationMenu menus(1);
    MenuRef menu = menus.AppendMenu(T("Edit"));
    long copy = menus.AppendMenuItemTxt(menu, T("Copy"));
    long find = menus.AppendMenuItemTxt(menu, T("Find"));

    // The modifier bits 1 and 2 arrive at the toolkit as shift and option. With the value 16
    // below, the key is stored as a virtual key code instead, so it is read back with true.
    EXPECT_EQ(menus.SetMenuItemShortCut(menu, copy, 'C', 1 | 2), 0);
    UInt16 key = 0;
    UInt8 modifiers = 0;
    GetMenuItemCommandKey(menu, 1, false, &key);
    GetMenuItemModifiers(menu, 1, &modifiers);
    EXPECT_EQ(key, 'C');
    EXPECT_EQ(modifiers, kMenuShiftModifier | kMenuOptionModifier);
    EXPECT_EQ(menus.SetMenuItemShortCut(menu, find, 0x7A, 16), 0) << "a virtual key";
    GetMenuItemCommandKey(menu, 2, true, &key);
    EXPECT_EQ(key, 0x7A);
    EXPECT_EQ(app->CountShortCuts(), 2);

    // Refused: item 65535 and a missing item; nothing joins the list.
    EXPECT_NE(menus.SetMenuItemShortCut(menu, ZIM_MenuItemRef(1001, 65535), 'Z', 0), 0);
    // The menu has two items, so 40 matches neither a position nor a command id. A refused
    // shortcut must not be registered, and the count stays at 2.
    EXPECT_NE(menus.SetMenuItemShortCut(menu, ZIM_MenuItemRef(1001, 40), 'Z', 0), 0);
    EXPECT_EQ(app->CountShortCuts(), 2);

    // An item number that is a command id names the item carrying it.
    SetMenuItemCommandID(menu, 2, 7);
    // The menu has no seventh item, so 7 is looked up as a command id and leads to item 2, whose
    // key becomes 'F'.
    EXPECT_EQ(menus.SetMenuItemShortCut(menu, ZIM_MenuItemRef(1001, 7), 'F', 0), 0);
    GetMenuItemCommandKey(menu, 2, false, &key);
    EXPECT_EQ(key, 'F');
}

TEST_F(Menus, TranslateShortCutKeyRunsTheFirstEnabledMatch)
{
    COS_ZIMMain* app = Start(nullptr);
    COS_ApplicationMenu menus(1);
    MenuRef menu = menus.AppendMenu(T("Edit"));
    long first = menus.AppendMenuItemTxt(menu, T("One"));
    long second = menus.AppendMenuItemTxt(menu, T("Two"));
    // Both items are registered directly with the same key and modifier, so only the order of
    // registration can decide between them.
    app->AddToShortCutList(menu, first, 'K', 1);
    app->AddToShortCutList(menu, second, 'K', 1);

    EXPECT_EQ(app->TranslateShortCutKey('K', 1), 1);
    EXPECT_EQ(MenuProduct::sDone, std::vector<long>{first}) << "the first registered wins";
    EXPECT_EQ(MenuProduct::sUpdates, 1) << "menus updated before the enabled test";

    EXPECT_EQ(app->TranslateShortCutKey('K', 0), 0) << "modifiers must match";
    menus.EnableMenuItem(menu, first, 0);
    // The search ends at the first match even when that item is disabled. The second item has the
    // same shortcut and was never disabled, yet it is not run, and sDone still has one entry.
    EXPECT_EQ(app->TranslateShortCutKey('K', 1), 0) << "a disabled item is not consumed";
    EXPECT_EQ(MenuProduct::sDone.size(), 1u);
}

TEST_F(Menus, InDesignRegistersNoShortcuts)
{
    TestHost host("indesign", kZIMHostInDesign);
    COS_ZIMMain* app = Start(&host);
    // The null menu does no harm here, since under this host the list takes no entry and the later
    // key press finds nothing.
    app->AddToShortCutList(nullptr, ZIM_MenuItemRef(1001, 1), 'K', 0);
    EXPECT_EQ(app->CountShortCuts(), 0);
    EXPECT_EQ(app->TranslateShortCutKey('K', 0), 0);
}

namespace {
long gOpens = 0;
long gCloses = 0;
bool gOpenFails = false;
// The address of a counter serves as a recognisable value that is not null. There is no database
// behind it, so it may be compared but never used as one.
CZIMdb* FakeDatabase()
{
    return reinterpret_cast<CZIMdb*>(&gOpens);
}
CZIMdb* CountingOpen()
{
    // Failed attempts are counted too, so gOpens tells how often the hook was called, not how many
    // databases were opened.
    ++gOpens;
    return gOpenFails ? nullptr : FakeDatabase();
}
void CountingClose(CZIMdb* db)
{
    EXPECT_EQ(db, FakeDatabase());
    ++gCloses;
}
}  // namespace

TEST_F(Menus, TemporaryDatabaseIsOpenedOnceAndRetriedAfterAFailure)
{
    gOpens = gCloses = 0;
    gOpenFails = true;
    // Starts from the hooks in force and replaces only the two for the database, so the others
    // keep working. They are set before the application is started.
    ZIM_AppHooks hooks = ZIM_GetAppHooks();
    hooks.openTemporaryDatabase = CountingOpen;
    hooks.closeTemporaryDatabase = CountingClose;
    ZIM_SetAppHooks(&hooks);
    COS_ZIMMain* app = Start(nullptr);
    EXPECT_EQ(app->GetDynamicDatabase(0), nullptr);
    gOpenFails = false;
    EXPECT_EQ(app->GetDynamicDatabase(0), FakeDatabase()) << "the next call tries again";
    EXPECT_EQ(app->GetDynamicDatabase(0), FakeDatabase());
    // The first call fails and the second opens the database, which makes 2. The third gets the
    // kept pointer without calling the hook.
    EXPECT_EQ(gOpens, 2);
    delete app;
    // Two attempts but one close: only the successful opening is paired with a close.
    EXPECT_EQ(gCloses, 1) << "the application object's end closes it";
}

TEST_F(Menus, PlainMenuFunctionsUseThePoolsAndTheBar)
{
    // No application is started in this test, so the plain functions have to work from the toolkit
    // and the id pools alone.
    MenuRef menu = OS_AppendMenu(T("Extra"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetMenuID(menu), 1001);
    EXPECT_EQ(qm_testing::MenuBarMenus(), std::vector<MenuRef>{menu}) << "at the end without menu 32000";
    EXPECT_EQ(OS_AppendMenuItemTxt(menu, T("Recent")), 1 * 65536 + 1001);
    // Item numbers count from 1, so 0 names no item and gets no submenu.
    EXPECT_EQ(OS_CreateHierMenu(menu, 0), nullptr);
    EXPECT_EQ(OS_CreateHierMenu(menu, 2), nullptr) << "no such item";
    MenuRef submenu = OS_CreateHierMenu(menu, 1);
    ASSERT_NE(submenu, nullptr);
    MenuRef attached = nullptr;
    GetMenuItemHierarchicalMenu(menu, 1, &attached);
    EXPECT_EQ(attached, submenu);
    // The two refused calls above used up no submenu id, so the first real submenu still gets 0.
    EXPECT_EQ(GetMenuID(submenu), 0) << "the first submenu id";
}
