// test_menu_and_helpers.cpp — the shared helpers (hex text, four-character codes, the system
// version, strings without a core) and the core's menu in the host: paths, action ids,
// shortcuts and the states the host reads.
#include "plugin_test_support.h"

#include <cstring>
#include <string>

#include "InHelpers.h"
#include "InMenu.h"
#include "IndesignMain.h"
#include "ShellServices.h"
#include "layouthost/LHInterface.h"
#include "layouthost/LHSession.h"

namespace {

using plugin_test::FreshHost;

// Checks the exact results of the helper functions and of CInMenu against the layout host in the
// test process. Checks that need no host session are plain TESTs, while the rest start from
// FreshHost. The menu tests append entries through a CInMenu and read the effect back from two
// sides: the menu's own getters, and the path list, action table and shortcuts of lh::Application.
// Those host tables are shared state, so each menu's entries are taken out again before a test is
// over.
TEST(InHelpers, HexTextBothWaysAndUnknownDigitsCountAsZero)
{
    const char bytes[] = {0x00, static_cast<char>(0xAB), static_cast<char>(0xFF)};
    char out[8];
    memset(out, '#', sizeof out);
    // The result counts bytes, not digits: 3 bytes fill 6 characters, and the '#' left in out[6]
    // shows that nothing is written behind them.
    EXPECT_EQ(inBytesToHexDump(out, bytes, 3), 3);
    EXPECT_EQ(std::string(out, 6), "00ABFF");
    EXPECT_EQ(out[6], '#');  // no terminator

    char back[4] = {};
    EXPECT_EQ(inHexDumpToBytes("00abff", back, 3), 3);
    EXPECT_EQ(0, memcmp(back, bytes, 3));
    // Each digit is judged on its own: 'z' and 'G' both count as 0 and give 0x00, while "1x" keeps
    // its valid high digit and gives 0x10.
    EXPECT_EQ(inHexDumpToBytes("zG1x", back, 2), 2);
    EXPECT_EQ(back[0], 0x00);
    EXPECT_EQ(back[1], 0x10);
    EXPECT_EQ(inCharToHex('f'), 15);
    EXPECT_EQ(inCharToHex('F'), 15);
    EXPECT_EQ(inCharToHex('g'), 0);
}

TEST(InHelpers, FourCharacterCodeBecomesTheNativeInt32)
{
    unsigned char code[4] = {'B', 'F', 'Q', 0x12};
    int32_t value = 0;
    // The four bytes are rearranged in place and the same pointer comes back. The first character
    // ends up as the most significant byte: 'B' 0x42, 'F' 0x46, 'Q' 0x51, then 0x12.
    EXPECT_EQ(inPackBitsInt32(code), code);
    memcpy(&value, code, 4);
    EXPECT_EQ(value, 0x42465112);
    EXPECT_EQ(inPackBitsInt32(nullptr), nullptr);
    EXPECT_STREQ(inSafeString(nullptr), "");
}

TEST_F(FreshHost, SystemVersionFieldsFromTheBinaryCodedValue)
{
    struct Case {
        int32_t bcd;
        // The high byte is read as two decimal digits and each low hex digit is one field: 0x1049
        // splits into 10, 4 and 9.
        long major, minor, patch;
    } cases[] = {{0x1049, 10, 4, 9}, {0x1058, 10, 5, 8}, {0x1040, 10, 4, 0}};
    for (const Case& c : cases) {
        lh::Application::Get().SetSystemVersion(c.bcd);
        // Starting from -1 proves that a field is really written, which matters for the patch of
        // 0x1040, where the right answer is 0.
        long major = -1, minor = -1, patch = -1;
        EXPECT_EQ(OS_Version(&major, &minor, &patch), 0);
        EXPECT_EQ(major, c.major) << std::hex << c.bcd;
        EXPECT_EQ(minor, c.minor) << std::hex << c.bcd;
        EXPECT_EQ(patch, c.patch) << std::hex << c.bcd;
        // A caller may pass null for the fields it does not want.
        EXPECT_EQ(OS_Version(nullptr, &minor, nullptr), 0);
    }
}

TEST_F(FreshHost, StringConversionsWithoutACoreLeaveTheOutputAlone)
{
    std::string utf8 = "kept";
    lh::WideString wide = u"kept";
    // No core is bound here, so both conversions report false. The preset "kept" shows that a
    // failed call neither clears nor half fills its output.
    EXPECT_FALSE(inConvertWideStringToUTF8(u"neu", utf8));
    EXPECT_FALSE(inConvertUTF8ToWideString("neu", wide));
    EXPECT_EQ(utf8, "kept");
    EXPECT_EQ(wide, u"kept");
    std::string name = "pic.tif";
    EXPECT_EQ(inFindFullFileName(name), -1);
    EXPECT_EQ(name, "pic.tif");
    // This conversion needs no core and replaces the old content: byte 0x8E becomes U+00E9 and
    // 0xDB becomes U+20AC.
    inGetWTextFromChar("caf\x8E \xDB", wide, 0);  // 8-bit text of the system encoding, Mac Roman
    EXPECT_EQ(wide, u"caf\u00E9 \u20AC");
}

class Menu : public FreshHost {
protected:
    CInMenu menu;
    lh::Application& app = lh::Application::Get();
    // Asking for handle 0 has a side effect: from then on the menu is translatable. Tests that
    // depend on the earlier state must not call this first.
    MenuRef Main() { return menu.GetMenuHandleByID(0); }
    long Add(MenuRef m, const char* text)
    {
        // The menu call takes a writable char pointer, so the text is copied first. The copy dies
        // on return, and the menu may not rely on this buffer afterwards.
        std::string copy = text;
        return menu.AppendMenuItemTxt(m, copy.data());
    }
    bool HasEntry(const std::string& path, lh::ActionID action)
    {
        // Path and action must match in the same entry, because a submenu's own entry carries
        // action 0 and the path alone would not show which kind it is.
        for (const auto& item : app.MenuItems())
            if (item.path == path && item.action == action)
                return true;
        return false;
    }
    void TearDown() override
    {
        // The entries leave the host before the base class tears its session down.
        menu.RemoveAll();
        FreshHost::TearDown();
    }
};

TEST_F(Menu, ItemsSeparatorsAndSubmenusGetPathsAndTheFirstFreeIds)
{
    EXPECT_EQ(menu.GetMenuHandleByID(1), nullptr);
    long title = Add(Main(), "Help");
    EXPECT_EQ(title, 684301);
    // Turning an item into a submenu replaces its entry: the path gains a closing colon, the
    // action becomes 0, and the title's id 684301 is no longer a known action.
    MenuRef sub = menu.CreateHierMenu(Main(), title);
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(HasEntry("Main:Plugin_Menu:Help:", 0));
    EXPECT_FALSE(app.IsKnownAction(684301));

    // The freed id is taken again; the separator's id stays taken without an action.
    EXPECT_EQ(Add(sub, "Alpha"), 684301);
    EXPECT_EQ(Add(sub, "-"), 684302);
    EXPECT_FALSE(app.IsKnownAction(684302));
    EXPECT_TRUE(HasEntry("Main:Plugin_Menu:Help:-", 684302));
    EXPECT_EQ(Add(sub, "Beta"), 684303);
    EXPECT_TRUE(app.IsKnownAction(684303));
    // Separators are not counted: of Alpha, "-" and Beta, two are items.
    EXPECT_EQ(menu.CountMenuItems(sub), 2);

    // An id the host already knows is skipped.
    app.AddAction(684304, "someone else's", nullptr);
    EXPECT_EQ(Add(sub, "Gamma"), 684305);
    app.RemoveAction(684304);

    // Each entry takes the next position: 1 went with the title item, 2 the submenu, then its entries.
    std::vector<double> positions;
    for (const auto& item : app.MenuItems())
        positions.push_back(item.position);
    EXPECT_EQ(positions, (std::vector<double>{2, 3, 4, 5, 6}));

    MenuRef other = menu.AppendMenu(const_cast<char*>("Extra"));
    // The handle is in fact a pointer to a std::string with the menu's path, and the new menu's
    // name gets an ampersand in front.
    EXPECT_EQ(*reinterpret_cast<std::string*>(other), "Main:&Extra");
    EXPECT_EQ(menu.CountMenuItems(other), 0);

    menu.RemoveAll();
    EXPECT_FALSE(app.IsKnownAction(684303));
    EXPECT_TRUE(app.MenuItems().empty());
}

TEST_F(Menu, TheRangeRunsOutAfter187Ids)
{
    // Separators use up ids just as items do, so the loop mixes 94 items with 93 separators.
    // Counted without gaps from 684301, the last id is 684487, and the next request gets -1.
    for (int i = 0; i < 187; ++i)
        ASSERT_GE(Add(Main(), i % 2 ? "-" : "x"), 684301);
    EXPECT_EQ(Add(Main(), "one too many"), -1);
}

TEST_F(Menu, TextsAndStatesOfItems)
{
    long id = Add(Main(), "Alpha");
    char out[4];
    // The length leaves out the terminator: 3 characters and the closing zero just fill the 4
    // bytes, so "Alpha" is cut to "Alp".
    long length = 3;
    EXPECT_EQ(menu.GetMenuItemText(Main(), id, out, length), 1);
    EXPECT_STREQ(out, "Alp");
    EXPECT_EQ(menu.SetMenuItemText(Main(), 999, const_cast<char*>("x")), 0);

    struct Case {
        short enabled, checked;
        int state;
    } cases[] = {{1, 0, 1}, {1, 1, 3}, {0, 0, 0}, {0, 1, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(menu.EnableMenuItem(Main(), id, c.enabled), c.enabled) << "the state given comes back";
        EXPECT_EQ(menu.CheckMenuItem(Main(), id, c.checked), c.checked);
        EXPECT_EQ(CInMenu::MenuState(menu.IsMenuItemEnabled(Main(), id), menu.IsMenuItemChecked(Main(), id)), c.state);
        // The first entry starts as enabled and unchecked, so the case {0, 1} passes only if
        // UpdateMenuStates writes both fields.
        std::vector<lh::ActionState> states{{static_cast<lh::ActionID>(id), true, false}, {2563, false, true}};
        menu.UpdateMenuStates(states);
        EXPECT_EQ(states[0].enabled, c.enabled != 0);
        EXPECT_EQ(states[0].checked, c.checked != 0);
        EXPECT_FALSE(states[1].enabled);  // not ours: left alone
        EXPECT_TRUE(states[1].checked);
    }
    // For an unknown id the getters and setters answer 0, which looks the same as a known item
    // that is disabled or unchecked.
    EXPECT_EQ(menu.IsMenuItemEnabled(Main(), 999), 0);
    EXPECT_EQ(menu.EnableMenuItem(Main(), 999, 1), 0) << "no such item";
    EXPECT_EQ(menu.CheckMenuItem(Main(), 999, 1), 0);
    EXPECT_EQ(menu.IsMenuItemChecked(Main(), 999), 0);
}

TEST_F(Menu, ARenamedItemIsChosenByItsNewPathInTheHostMenu)
{
    // The plug-in's own action component answers the host's state queries through the main
    // object's menu, as in the running host.
    CIndesignMain main;
    TolvaneActionComponent component;
    CInMenu& own = main.Menu();
    own.SetActionComponent(&component);
    std::string old = "Old", renamed = "Neu \x8E";  // 8-bit item texts are Mac Roman
    long id = own.AppendMenuItemTxt(own.GetMenuHandleByID(0), old.data());
    ASSERT_GT(id, 0);
    ASSERT_EQ(app.ActionForMenuPath("Main:Plugin_Menu:Old"), id);

    // The menu handle may be null here, because the id alone finds the item. Renaming keeps the id
    // but moves the host entry to a new path.
    ASSERT_EQ(own.SetMenuItemText(nullptr, id, renamed.data()), 1);
    EXPECT_EQ(app.ActionForMenuPath("Main:Plugin_Menu:Old"), 0) << "the old path no longer chooses it";
    EXPECT_EQ(app.ActionForMenuPath("Main:Plugin_Menu:Neu \u00E9"), id);
    EXPECT_EQ(app.ActionName(static_cast<lh::ActionID>(id)), "Neu \u00E9");
    char text[16];
    long length = 15;
    ASSERT_EQ(own.GetMenuItemText(nullptr, id, text, length), 1);
    // The host got the name converted to Unicode, yet the getter returns the single byte 0x8E as
    // it was passed in.
    EXPECT_EQ(std::string(text), renamed) << "the core reads back its own bytes";
    // These entries belong to the menu of the local main object, which the fixture's tear-down
    // does not touch, so they are removed while the main object and the component still exist.
    own.RemoveAll();
}

TEST_F(Menu, PathsAreTranslatableOnceTheMainMenuWasAskedFor)
{
    MenuRef extra = menu.AppendMenu(const_cast<char*>("Extra"));
    // Early is added before handle 0 is asked for, so its path stays untranslatable even after the
    // menu has switched over.
    long before = Add(extra, "Early");
    EXPECT_EQ(menu.IsTranslatable(), 0);
    long after = Add(Main(), "Late");
    EXPECT_EQ(menu.IsTranslatable(), 1);
    long separator = Add(Main(), "-");
    for (const auto& item : app.MenuItems()) {
        bool expected = item.action == static_cast<lh::ActionID>(after) || item.action == static_cast<lh::ActionID>(separator);
        EXPECT_EQ(item.translatable, expected) << item.path;
    }
    EXPECT_NE(menu.GetMenuItemByID(before), nullptr);
    EXPECT_EQ(menu.GetMenuItemByID(separator), nullptr) << "a separator is no item";
    // AppendMenu itself takes no position: Early has 1 and Late 2.
    EXPECT_EQ(menu.GetMenuItemByID(after)->position, 2.0);
    // Early, Late and the separator hold 684301 to 684303, so the next free id is 684304.
    EXPECT_EQ(menu.GetFreeMenuActionID(), separator + 1);
}

TEST_F(Menu, ShortcutsMapModifiersAndTakeTheKeyFromAnotherAction)
{
    long id = Add(Main(), "Alpha");
    EXPECT_EQ(menu.SetMenuItemShortCut(Main(), 999, 'K', 0x1), -1);

    struct Case {
        long core;
        int32_t host;
    } cases[] = {{0x1, 0x0010}, {0x2, 0x0100}, {0x4, 0x0001}, {0x7, 0x0111}, {0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CInMenu::HostModifiers(c.core), c.host) << c.core;

    ASSERT_TRUE(lh::ShortcutManagerReady());
    // The key starts out bound to another action in the same context. Setting it for the menu item
    // must move the binding, leaving action 2563 without a shortcut.
    lh::BindShortcut("DefaultContext", 'K', 0x0010, 2563);
    EXPECT_EQ(menu.SetMenuItemShortCut(Main(), id, 0x100 | 'K', 0x1), 0);  // the low byte is the key
    EXPECT_EQ(lh::ActionForShortcut("DefaultContext", 'K', 0x0010), id);
    EXPECT_TRUE(lh::ShortcutsOfAction(2563).empty());
}

}  // namespace
