// The product's application object: made by the core's start with any host, its menu in the
// host's language, the items' states and actions, the product's dialog ids, take-down.
#include <string>
#include <vector>

#include "dialog/UOS_Dlog.h"
#include "foundation/ZIM_globale.h"
#include "tracker_test_support.h"

using namespace tracker_test;
using host_sim::HostSim;
using host_sim::Menu;

namespace {

// The texts of a menu's items, "-" for a separator.
std::vector<std::string> Texts(const Menu* menu)
{
    std::vector<std::string> texts;
    for (const auto& item : menu->items)
        texts.push_back(item.text);
    return texts;
}

// Every test makes its own host double and start, so a test can shape the host's answers,
// documents and menu failures before the product sees them.
class ProductObject : public TrackerTest {
protected:
    // Starts with the host, sets the host's language and lets the host ask for the menu.
    CQuillmoorMain* StartWithMenu(HostSim& host, long language)
    {
        // The language is set before the host asks for the menu, because the item texts are
        // expected in the language in force when the items are added.
        CQuillmoorMain* app = Start(&host);
        if (app == nullptr)
            return nullptr;
        app->AppSetlanguage(language, nullptr);
        EXPECT_EQ(app->AppAddmenuitems(nullptr), 0);
        return app;
    }
    // Gives null both when the host menu holds anything but one item and when that item has no
    // submenu, so callers assert on the result before they index into it.
    Menu* ProductMenu(HostSim& host)
    {
        Menu* hostMenu = host.HostMenu();
        if (hostMenu->items.size() != 1)
            return nullptr;
        return hostMenu->items[0].submenu;
    }
};

}  // namespace

TEST_F(ProductObject, EveryStartMakesTheProductWithItsNameAndDeveloperId)
{
    struct Case {
        const char* name;
        long hostType;  // 0: no host
        short inDesign;
    };
    // A host type of 0 makes the loop pass a null host to the start. Only the InDesign host may
    // answer 1 for being in InDesign; the other values must be the same in all three cases.
    const Case kCases[] = {{"no host", 0, 0}, {"stand-alone", kZIMHostStandAlone, 0}, {"InDesign", kZIMHostInDesign, 1}};
    for (const Case& c : kCases) {
        // Each round starts with another kind of host, so the application type remembered from the
        // round before has to be dropped first.
        qm_testing::ForgetApplicationType();
        HostSim host(c.hostType);
        CQuillmoorMain* app = Start(c.hostType != 0 ? &host : nullptr);
        ASSERT_NE(app, nullptr) << c.name;
        EXPECT_STREQ(app->GetApplicationName(), "Quillmoor") << c.name;
        EXPECT_EQ(app->AppGetDevID(), 33) << c.name;
        EXPECT_EQ(app->GetAboutVideoResID(), 20001) << c.name;
        EXPECT_EQ(app->UseThisLogInstance(), 1) << c.name;
        EXPECT_EQ(app->IsInDesign(), c.inDesign) << c.name;
        EXPECT_EQ(app->AppOpenDocument(T(":x")), 0) << c.name;
        CString temp;
        app->GetTempFolder(temp);
        // The expected path is the application's temporary folder with one more level, joined by a
        // colon as in the other Mac paths here.
        EXPECT_EQ(std::string(temp.Get()), std::string(app->GetTemporaryFolder().Get()) + ":TmpFiles") << c.name;
        // The object must be gone before the next round, which expects a fresh one for its own
        // host type.
        delete app;
    }
}

TEST_F(ProductObject, TheMenuHangsInTheHostMenuInTheHostsLanguage)
{
    struct Case {
        long language;
        std::vector<std::string> items;
    };
    // Byte 0x9F is the Mac Roman u with umlaut. The literal is split after it because a hex escape
    // takes every hex digit that follows, and the "be" of "ber" would be read as part of the
    // number.
    const Case kCases[] = {
        {1, {"Hauptfenster...", "Suchen und Ersetzen...", "Handbuch", "-", "\x9F" "ber Quillmoor..."}},
        {2, {"Main Window...", "Find and Replace...", "Manual", "-", "About Quillmoor..."}},
    };
    for (const Case& c : kCases) {
        qm_testing::ForgetApplicationType();
        // The manual of the tested language has to be on disk before the menu is built, or its
        // item would be left out and the list would be one text shorter.
        PutManual(c.language == 1);
        HostSim host(kZIMHostInDesign);
        CQuillmoorMain* app = StartWithMenu(host, c.language);
        ASSERT_NE(app, nullptr);
        ASSERT_EQ(Texts(host.HostMenu()), std::vector<std::string>{"Quillmoor"}) << c.language;
        Menu* product = ProductMenu(host);
        ASSERT_NE(product, nullptr);
        EXPECT_EQ(Texts(product), c.items) << c.language;
        EXPECT_FALSE(product->items[3].enabled) << "a separator cannot be chosen";
        // Item references count from 1 while the vector counts from 0: the manual is reference 3
        // but items[2], and items[3] above is the separator.
        EXPECT_EQ(app->GetManualItem(), HostSim::ItemRef(product, 3));
        EXPECT_EQ(std::string(app->GetManualPath().Get()), Colon(ManualPath(c.language == 1)));
        EXPECT_EQ(host.mLive, 0) << "every menu object released";
        delete app;
    }
}

TEST_F(ProductObject, WithoutTheManualOfTheLanguageThereIsNoManualItem)
{
    PutManual(true);  // only the German manual
    HostSim host(kZIMHostInDesign);
    CQuillmoorMain* app = StartWithMenu(host, 2);
    ASSERT_NE(app, nullptr);
    Menu* product = ProductMenu(host);
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(Texts(product), (std::vector<std::string>{"Main Window...", "Find and Replace...", "-", "About Quillmoor..."}));
    // The number -1 stands for an item that was not added. The path is still worked out for the
    // language, here the English one, even though no file lies there.
    EXPECT_EQ(app->GetManualItem(), -1);
    EXPECT_EQ(std::string(app->GetManualPath().Get()), Colon(ManualPath(false)));
}

TEST_F(ProductObject, WithoutASubmenuOnlyTheTitleIsAdded)
{
    HostSim host(kZIMHostInDesign);
    host.mMenuFails = true;
    CQuillmoorMain* app = StartWithMenu(host, 2);
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(Texts(host.HostMenu()), std::vector<std::string>{"Quillmoor"});
    EXPECT_EQ(host.HostMenu()->items[0].submenu, nullptr);
    EXPECT_EQ(app->GetMainWindowItem(), -1);
    EXPECT_EQ(app->AppUpdatemenuitems(nullptr), 0);
    // With no submenu the stored item numbers are -1, so a choice of -1 would match each of them.
    // It must be answered with 0 and open no window.
    EXPECT_EQ(app->AppDomenuitem(-1, nullptr), 0);
    EXPECT_TRUE(OpenedDialogs().empty());
}

TEST_F(ProductObject, ItemsNeedAnOpenDocumentExceptAboutAndTheManual)
{
    PutManual(false);
    HostSim host(kZIMHostInDesign);
    CQuillmoorMain* app = StartWithMenu(host, 2);
    ASSERT_NE(app, nullptr);
    Menu* product = ProductMenu(host);
    ASSERT_NE(product, nullptr);
    auto* main = host.ItemByRef(app->GetMainWindowItem());
    auto* findReplace = host.ItemByRef(app->GetFindReplaceItem());
    auto* manual = host.ItemByRef(app->GetManualItem());
    auto* about = host.ItemByRef(app->GetAboutItem());
    manual->enabled = false;  // its state belongs to nobody here
    about->enabled = false;

    // With no document open the update switches the two document windows off and turns the about
    // item back on. The manual item keeps the state given to it above, which shows that the update
    // leaves it alone.
    EXPECT_EQ(app->AppUpdatemenuitems(nullptr), 0);
    EXPECT_FALSE(main->enabled);
    EXPECT_FALSE(findReplace->enabled);
    EXPECT_TRUE(about->enabled);
    EXPECT_FALSE(manual->enabled);

    host.AddDocument("Root:docs:A.indd");
    app->AppUpdatemenuitems(nullptr);
    EXPECT_TRUE(main->enabled);
    EXPECT_TRUE(findReplace->enabled);
    EXPECT_FALSE(manual->enabled);
    EXPECT_EQ(host.mLive, 0);
}

TEST_F(ProductObject, ChoosingAnItemOpensItsWindowAndLeavesTheCurrentDocument)
{
    PutManual(false);
    HostSim host(kZIMHostInDesign);
    host.AddDocument("Root:docs:A.indd");
    host.AddDocument("Root:docs:B.indd");
    // Documents count from 1 in the order they were added, so 2 is document B.
    host.mCurrentDoc = 2;
    CQuillmoorMain* app = StartWithMenu(host, 2);
    ASSERT_NE(app, nullptr);
    app->AppUpdatemenuitems(nullptr);
    // The opened window makes document A current, as a window may while it opens.
    OnDialogOpen() = [&host] { host.mCurrentDoc = 1; };

    struct Case {
        long item;
        long dialog;
    };
    // The table is built after the menu, since the item references exist only then. The about
    // box's id 30012 lies outside the product's own ids 20000 to 20006.
    const Case kCases[] = {
        {app->GetMainWindowItem(), 20002},
        {app->GetFindReplaceItem(), 20001},
        {app->GetAboutItem(), 30012},
    };
    for (const Case& c : kCases) {
        // Both records are emptied in each round, so the checks below see one window and one log
        // entry from this choice alone.
        OpenedDialogs().clear();
        host.mLog.clear();
        EXPECT_EQ(host.Choose(app, c.item), 0);
        ASSERT_EQ(OpenedDialogs().size(), 1u) << c.dialog;
        EXPECT_EQ(OpenedDialogs()[0].id, c.dialog);
        EXPECT_EQ(OpenedDialogs()[0].flags, 0x42);
        EXPECT_EQ(OpenedDialogs()[0].params, 0);
        EXPECT_EQ(host.mCurrentDoc, 2) << "document B is current again";
        // The hook changes the current document directly and leaves no log entry, so the single
        // entry is the action's own call that brings document B back.
        EXPECT_EQ(host.mLog, std::vector<std::string>{"SetCurrentDoc 2"});
    }
    EXPECT_TRUE(qm_testing::OpenedURLs().empty());
    EXPECT_EQ(host.mLive, 0);
}

TEST_F(ProductObject, TheManualOpensWhileItsFileIsThere)
{
    PutManual(true);
    HostSim host(kZIMHostInDesign);
    CQuillmoorMain* app = StartWithMenu(host, 1);
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(host.Choose(app, app->GetManualItem()), 0);
    ASSERT_EQ(qm_testing::OpenedURLs().size(), 1u);
    EXPECT_EQ(qm_testing::OpenedURLs()[0], "file://" + ManualPath(true));
    EXPECT_TRUE(OpenedDialogs().empty());

    // The item stays in the menu after its file is deleted, so the file has to be looked for again
    // at the moment of choosing.
    qm_test::RemoveTree(ManualPath(true));
    EXPECT_EQ(host.Choose(app, app->GetManualItem()), 0);
    EXPECT_EQ(qm_testing::OpenedURLs().size(), 1u) << "a manual that went away opens nothing";
}

TEST_F(ProductObject, WithoutADocumentObjectTheActionStillRuns)
{
    HostSim host(kZIMHostInDesign);
    host.AddDocument("Root:docs:A.indd");
    CQuillmoorMain* app = StartWithMenu(host, 2);
    ASSERT_NE(app, nullptr);
    app->AppUpdatemenuitems(nullptr);
    // The document object is withdrawn only after the update, so the menu was prepared with a
    // document open and just the action itself fails to get one.
    host.mAnswers.erase(kZIMObjDocument);
    EXPECT_EQ(host.Choose(app, app->GetMainWindowItem()), 0);
    ASSERT_EQ(OpenedDialogs().size(), 1u);
    EXPECT_EQ(OpenedDialogs()[0].id, 20002);
    EXPECT_TRUE(host.mLog.empty()) << "no current document to restore";
}

TEST_F(ProductObject, OnlyTheProductsDialogIdsAreAnswered)
{
    CQuillmoorMain* app = Start(nullptr);
    ASSERT_NE(app, nullptr);
    // The ids are the neighbours of the range 20000 to 20006, two framework ids, zero, and a valid
    // id with its sign turned.
    for (long id : {19999L, 20007L, 30000L, 30012L, 0L, -20000L}) {
        // A null result alone could also mean a failure. Clearing the error first makes a
        // remaining 0 mean that the product simply does not know the id.
        ZIM_ClearError();
        EXPECT_EQ(app->AppNewDlog(nullptr, 0, id, nullptr), nullptr) << id;
        EXPECT_EQ(ZIM_GetError(), 0) << id << " is left to the framework";
    }
    for (long id : {20000L, 20001L, 20002L, 20003L, 20004L, 20005L, 20006L}) {
        COS_Dlog* window = app->AppNewDlog(nullptr, 0x42, id, nullptr);
        ASSERT_NE(window, nullptr) << id;
        EXPECT_EQ(window->GetResID(), id);
        // The caller owns the window it was given, so each one is deleted before the next is made.
        delete window;
    }
}

TEST_F(ProductObject, TakedownEndsTheObjectWhateverTheHostPassed)
{
    HostSim host(kZIMHostInDesign);
    CQuillmoorMain* app = StartWithMenu(host, 2);
    ASSERT_NE(app, nullptr);
    // The take-down deletes the application object itself. The pointer app is dangling from here
    // on, so the test neither uses nor deletes it and checks the global pointer instead.
    EXPECT_EQ(app->AppTakedown(T("the host's own")), 0);
    EXPECT_EQ(gOS_ZIMMainPtr, nullptr);
    EXPECT_TRUE(qm_test::Exists(PrefsFile("InDesignCS4"))) << "the preferences are written at the end";
}

TEST_F(ProductObject, EmptyingAFolderKeepsTheFolder)
{
    CQuillmoorMain* app = Start(nullptr);
    ASSERT_NE(app, nullptr);
    std::string folder = mTemp + "/previews";
    qm_test::MakeFolders(folder + "/sub");
    qm_test::WriteFileBytes(folder + "/a.jpg", "x");
    qm_test::WriteFileBytes(folder + "/sub/b.jpg", "y");
    // The function takes a colon path, while the file helpers around it work with slash paths. The
    // subfolder has a file in it, so emptying must go down into it before it can be removed.
    EXPECT_EQ(FE_EmptyDirectoryW(T(Colon(folder).c_str())), 0);
    EXPECT_TRUE(qm_test::Exists(folder));
    EXPECT_FALSE(qm_test::Exists(folder + "/a.jpg"));
    EXPECT_FALSE(qm_test::Exists(folder + "/sub"));
}

TEST_F(ProductObject, ASecondHostsStartLeavesTheSettingsInTheNewPreferences)
{
    // A later host's start reads the preferences file again and frees the container the
    // settings pointed into: the settings must follow the new one.
    qm_testing::ForgetApplicationType();
    HostSim first(kZIMHostInDesign);
    CQuillmoorMain* app = StartWithMenu(first, 2);
    ASSERT_NE(app, nullptr);
    ASSERT_NE(app->GetPrefSettings().GetPreferencesArray(), nullptr);
    HostSim second(kZIMHostInDesign);
    // The second start hands back the same object, which is why there is a single delete at the
    // end.
    ASSERT_EQ(Start(&second), app) << "one application object for both hosts";
    ASSERT_NE(app->GetPreferences(), nullptr);
    EXPECT_EQ(app->GetPrefSettings().GetPreferencesArray(), app->GetPreferences()->GetArray(kPrefSettingsArray));
    EXPECT_EQ(app->GetPrefSettings().SaveManualSet(), 0) << "writing the settings reaches the live container";
    delete app;
}
