// test_history_menu.cpp — the recently used list in the preferences and its menu items:
// ranks, ageing out, items keeping their places, missing files skipped, letter case, marks,
// values, and the items made through the host's menu object.
#include <gtest/gtest.h>

#include <Carbon/Carbon.h>

#include <string>
#include <vector>

#include "HIToolbox/testing_toolkit.h"
#include "ZIM_ObjectIds.h"
#include "application_test_support.h"
#include "foundation/UB_LLArray.h"
#include "foundation/UString.h"
#include "platform/IMAC_ApplicationMenu.h"
#include "platform/UOS_HistoryMenu.h"
#include "platform/UOS_ZIMMain.h"

using namespace app_test;

namespace {

class HistoryMenu : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        qm_testing::ResetToolkit();
        ZIM_ResetMenuIdPools();
        Str255 title = {7, 'H', 'i', 's', 't', 'o', 'r', 'y'};
        mMenu = NewMenu(200, title);
    }
    void TearDown() override
    {
        AppTest::TearDown();
        qm_testing::ResetToolkit();
    }

    std::vector<std::string> Items() const
    {
        std::vector<std::string> out;
        for (UInt16 i = 1, n = CountMenuItems(mMenu); i <= n; ++i) {
            Str255 text = {};
            GetMenuItemText(mMenu, i, text);
            out.emplace_back(reinterpret_cast<char*>(text + 1), text[0]);
        }
        return out;
    }
    // A file that exists, by its colon path.
    std::string File(const std::string& name)
    {
        std::string posix = mRoot + "/" + name;
        qm_test::WriteFileBytes(posix, "x");
        return Colon(posix);
    }

    MenuRef mMenu = nullptr;
};

// A menu object over the toolkit's menus that writes down every item it makes or renames.
class RecordingMenu : public IMAC_ApplicationMenu {
public:
    explicit RecordingMenu(std::vector<std::string>& log) : mLog(log) {}
    long AppendMenuItemTxt(MenuRef menu, char* text) override
    {
        mLog.push_back(std::string("append ") + text);
        return IMAC_ApplicationMenu::AppendMenuItemTxt(menu, text);
    }
    short SetMenuItemText(MenuRef menu, long item, char* text) override
    {
        mLog.push_back(std::string("set ") + text);
        return IMAC_ApplicationMenu::SetMenuItemText(menu, item, text);
    }
    MenuRef CreateHierMenu(MenuRef menu, long item) override
    {
        mLog.push_back("submenu");
        return IMAC_ApplicationMenu::CreateHierMenu(menu, item);
    }

private:
    std::vector<std::string>& mLog;
};

// A host that answers the host's menu object, and nothing else, with a recording menu.
class MenuHost : public TestHost {
public:
    MenuHost() : TestHost("menus", kZIMHostInDesign) {}
    void* AppCreateObject(long id, void*) override
    {
        mAsked.push_back(id);
        if (id != kZIMObjHostMenu)
            return nullptr;
        return static_cast<IOS_ApplicationMenu*>(new RecordingMenu(mLog));
    }
    std::vector<std::string> mLog;
};

}  // namespace

TEST_F(HistoryMenu, NewEntriesComeFirstAgeTheOthersAndKeepTheItemsInPlace)
{
    Start(nullptr);
    COS_HistoryMenu history;
    EXPECT_EQ(history.GetMenuItem(T("A")), -1) << "before binding";
    EXPECT_EQ(history.ExistHistoryItem(T("A")), 0);
    ASSERT_EQ(history.AddMenuItems(mMenu, 7, 3, 0), 1);
    for (const char* text : {"C", "B", "A"})
        EXPECT_EQ(history.AddToHistorieList(const_cast<char*>(text), nullptr), 1);
    EXPECT_EQ(Items(), (std::vector<std::string>{"A", "B", "C"}));
    long itemOfA = history.GetMenuItem(T("A"));

    EXPECT_EQ(history.AddToHistorieList(T("D"), reinterpret_cast<void*>(42)), 1);
    EXPECT_EQ(Items(), (std::vector<std::string>{"D", "A", "B"})) << "C aged out; no item added";
    EXPECT_EQ(history.GetHistoryItem(4), nullptr);
    EXPECT_STREQ(history.GetHistoryItem(2)->GetAsChar(-497), "A");
    EXPECT_EQ(history.GetMenuItem(T("D")), itemOfA) << "the first item shows the newest entry";
    EXPECT_EQ(history.GetMenuItemValue(itemOfA), 42);
    EXPECT_STREQ(history.GetMenuItemText(itemOfA), "D");
    EXPECT_EQ(history.IsDoMenuItem(itemOfA), 1);
    EXPECT_EQ(history.IsDoMenuItem(itemOfA + 99 * 65536), 0);

    // Letter case: ignored when adding and asking, counted when looking up the item.
    EXPECT_EQ(history.AddToHistorieList(T("d"), nullptr), 0);
    EXPECT_EQ(history.ExistHistoryItem(T("b")), 1);
    EXPECT_EQ(history.GetMenuItem(T("b")), -1);

    // The list survives in the preferences: a new object over the same list shows it again.
    COS_HistoryMenu again;
    Str255 title = {1, 'X'};
    MenuRef other = NewMenu(201, title);
    ASSERT_EQ(again.AddMenuItems(other, 7, 3, 0), 1);
    EXPECT_EQ(CountMenuItems(other), 3);
    EXPECT_NE(gOS_ZIMMainPtr->GetFrameworkPreferences()->GetArray(-500), nullptr);
}

// The preferences are read afresh at every start, into a new container: a history menu made
// before goes on with the list as the new preferences hold it, and its additions land there.
TEST_F(HistoryMenu, TheListIsTheOneOfThePreferencesReadLast)
{
    COS_ZIMMain* app = Start(nullptr);
    COS_HistoryMenu history;
    ASSERT_EQ(history.AddMenuItems(mMenu, 7, 3, 0), 1);
    ASSERT_EQ(history.AddToHistorieList(T("A"), nullptr), 1);
    // The preferences read again, into a container made while the old one still lives (so
    // that it lies elsewhere), as a start reads them from the file.
    app->SetReadPrefsHook([](COS_ZIMMain* self) -> short {
        auto* fresh = new CB_LLArray();
        fresh->Set(self->GetPreferences());
        self->SetPreferences(fresh);
        return 0;
    });
    CB_LLArray* before = app->GetPreferences();
    ASSERT_EQ(app->ReadXTPref(), 0);
    app->SetReadPrefsHook(nullptr);
    ASSERT_NE(app->GetPreferences(), before) << "a new container";

    EXPECT_EQ(history.ExistHistoryItem(T("A")), 1);
    EXPECT_EQ(history.AddToHistorieList(T("B"), nullptr), 1);
    EXPECT_EQ(Items(), (std::vector<std::string>{"B", "A"}));
    EXPECT_STREQ(history.GetMenuItemText(history.GetMenuItem(T("B"))), "B");
    CB_LLArray* lists = app->GetFrameworkPreferences()->GetArray(-500);
    ASSERT_NE(lists, nullptr);
    CB_LLArray* list = lists->GetArray(7);
    ASSERT_NE(list, nullptr);
    std::vector<std::string> stored;
    for (long rank = 1; rank <= 2; ++rank)
        if (CB_LLArray* entry = history.GetHistoryItem(rank))
            stored.push_back(entry->GetAsChar(-497));
    EXPECT_EQ(stored, (std::vector<std::string>{"B", "A"}));
    long entries = 0;
    for (CB_LLItem* it = list->GetFirst(); it != nullptr; it = it->GetNext())
        ++entries;
    EXPECT_EQ(entries, 2) << "both entries in the preferences read last";
}

TEST_F(HistoryMenu, MissingFilesAreSkippedAndRaiseTheMaximum)
{
    Start(nullptr);
    std::string a = File("a.txt"), c = File("c.txt");
    std::string b = Colon(mRoot) + ":b-gone.txt";
    {
        COS_HistoryMenu first;
        ASSERT_EQ(first.AddMenuItems(mMenu, 3, 3, 0), 1);
        for (const std::string& text : {c, b, a})
            first.AddToHistorieList(const_cast<char*>(text.c_str()), nullptr);
    }
    qm_testing::ResetToolkit();
    Str255 title = {1, 'Y'};
    MenuRef menu = NewMenu(202, title);
    COS_HistoryMenu history;
    ASSERT_EQ(history.AddMenuItems(menu, 3, 3, 1), 1);
    EXPECT_EQ(CountMenuItems(menu), 2) << "ranks 1 and 3 shown";
    EXPECT_EQ(history.GetMaximum(), 4);
    EXPECT_EQ(history.GetMenuItem(const_cast<char*>(b.c_str())), -1);
}

TEST_F(HistoryMenu, MarksEnablingAndAddressValues)
{
    Start(nullptr);
    COS_HistoryMenu history;
    ASSERT_EQ(history.AddMenuItems(mMenu, 9, 5, 0), 1);
    int local = 0;
    history.AddToHistorieList(T("one"), &local);  // an address: kept, never cut
    history.AddToHistorieList(T("two"), reinterpret_cast<void*>(-5));
    long one = history.GetMenuItem(T("one"));
    long two = history.GetMenuItem(T("two"));
    EXPECT_EQ(history.GetMenuItemValue(one), reinterpret_cast<long>(&local));
    EXPECT_EQ(history.GetMenuItemValue(two), -5);

    CString text;
    EXPECT_EQ(history.CheckMenuItem(one, &text), 1);
    EXPECT_STREQ(text.Get(), "one");
    EXPECT_EQ(history.SwitchCheckMenuItem(two, nullptr), 1);
    MenuItemIndex oneIndex = static_cast<MenuItemIndex>(one >> 16), twoIndex = static_cast<MenuItemIndex>(two >> 16);
    CharParameterMark mark = 0;
    GetItemMark(mMenu, oneIndex, &mark);
    EXPECT_EQ(mark, 0) << "the other entry's mark cleared";
    EXPECT_EQ(history.SwitchCheckMenuItem(two, nullptr), 0) << "turned over again";
    EXPECT_EQ(history.CheckMenuItem(12345, nullptr), 0);

    history.EnableMenuItems(0);
    EXPECT_FALSE(IsMenuItemEnabled(mMenu, oneIndex));
    EXPECT_FALSE(IsMenuItemEnabled(mMenu, twoIndex));
    history.EnableMenuItems(1);
    EXPECT_TRUE(IsMenuItemEnabled(mMenu, twoIndex));
}

TEST_F(HistoryMenu, SubmenusAndNoPreferences)
{
    COS_HistoryMenu unbound;
    EXPECT_EQ(unbound.AddMenuItems(mMenu, 1, 3, 0), 0) << "no application, no preferences";
    EXPECT_EQ(unbound.AddToHistorieList(T("x"), nullptr), 0);

    Start(nullptr);
    COS_HistoryMenu history;
    ASSERT_NE(history.AddMenuItemsTxt(mMenu, T("Recent"), 4, 3, 0), 0);
    EXPECT_EQ(CountMenuItems(mMenu), 1);
    MenuRef submenu = nullptr;
    GetMenuItemHierarchicalMenu(mMenu, 1, &submenu);
    ASSERT_NE(submenu, nullptr);
    history.AddToHistorieList(T("first"), nullptr);
    EXPECT_EQ(CountMenuItems(submenu), 1);
}

// The history's items belong in the host's menus: they are made through the host's menu
// object, not through the core's own.
TEST_F(HistoryMenu, ItemsAreMadeThroughTheHostsMenuObject)
{
    MenuHost host;
    Start(&host);
    {
        COS_HistoryMenu history;
        ASSERT_NE(history.AddMenuItemsTxt(mMenu, T("Recent"), 4, 2, 0), 0);
        for (const char* text : {"a", "b", "c"})
            ASSERT_EQ(history.AddToHistorieList(const_cast<char*>(text), nullptr), 1);
    }
    // Each addition walks the list oldest first: the older entries move down an item, the new
    // one takes the first.
    EXPECT_EQ(host.mLog, (std::vector<std::string>{"append Recent", "submenu", "append a", "append a", "set b",
                                                   "set b", "set c"}));
    host.mLog.clear();
    COS_HistoryMenu again;
    ASSERT_EQ(again.AddMenuItems(mMenu, 4, 2, 0), 1);
    EXPECT_EQ(host.mLog, (std::vector<std::string>{"append c", "append b"})) << "newest first";
}
