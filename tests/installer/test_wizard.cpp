// test_wizard.cpp — the installer's start and its pages on the toolkit's windows: the error
// list or the splash and the first page, the page sequence with Next, Back and the cancel and
// quit questions, the language change, the agreement's accept box, the system version check,
// the components page's boxes and destination, and the last pages.
#include <unistd.h>

#include <WebKit/WebView.h>

#include "carbon/UOS_DlogItem_Mac.h"
#include "dialog/UOS_DlogItem_Uni_Edit.h"
#include "dialog/UOS_DlogItem_Uni_List.h"
#include "dialog/UOS_DlogItem_Uni_Popup.h"
#include "installer/UComponentDestWap.h"
#include "installer/UInstallWap.h"
#include "installer/UInstallerPage.h"
#include "installer/UInstallerStartupWap.h"
#include "installer/USelectProductWap.h"
#include "installer_test_support.h"

namespace inst_test {
namespace {

// Builds a small installer folder, a host program and a temporary folder on disk for each test,
// then drives the real pages by button presses and reported item actions. A test first writes its
// product lists with Describe, then calls Start, and from there walks the pages, often through
// ToComponents. A page is looked up again by its id after a step that replaces it, because the old
// pointer is then dead. The outcome is read from the recorded pages and messages, from gQuit and
// from the files on disk. In the prepared answers 5 means yes and 6 means no.
class WizardTest : public InstallerTest {
protected:
    void SetUp() override
    {
        // The base class goes first, since the files below are made under the root it provides.
        InstallerTest::SetUp();
        ShipDocuments();
        File("inst/Data/Plug/a.xnt", "A");
        File("inst/Extras/setup.bin", "#!/bin/sh\n");
        File("host/HostApp", "app");
        qm_test::MakeFolders(mRoot.Path() + "/host/Plug-Ins");
        qm_test::MakeFolders(mRoot.Path() + "/temp");
        // Points the temporary folder at temp, so the default destination "%SysTemporary%Mine"
        // ends up as temp/Mine, where the tests look for the installed files.
        mTemp = std::make_unique<qm_test::ScopedEnv>("QM_TEMP_DIR", (mRoot.Path() + "/temp").c_str());
    }
    void TearDown() override
    {
        InstallerTest::TearDown();
        // Released after the base class has torn down, so that the teardown still runs with the
        // test's own temporary folder.
        mTemp.reset();
    }
    std::unique_ptr<qm_test::ScopedEnv> mTemp;

    // An English and a German product list, each with the products given (English) or one.
    void Describe(std::vector<Product> products)
    {
        // The list is a copy, so filling in the page here leaves the caller's products as they
        // were. A product that already names its page keeps it.
        for (Product& p : products)
            if (p.field7.empty())
                p.field7 = ":Instdata:run_en.html";
        // The German list has its one product whatever the English list holds, even when that one
        // is empty.
        Product german{"Produkt"};
        german.field7 = ":Instdata:run_de.html";
        german.components = {Plug()};
        Description d;
        d.lists = {{kInstLangEnglish, products}, {kInstLangGerman, {german}}};
        WriteDescription(d);
    }
    // The source is relative to the installer's folder and leads to the inst/Data/Plug that SetUp
    // filled.
    static Component Plug(const std::string& name = "Plug", const std::string& destination = "%SysTemporary%Mine")
    {
        Component c;
        c.name = name;
        c.source = ":Data:Plug";
        c.destination = destination;
        return c;
    }
    // The source "%RUN%" marks a component that is a program to start, not files to copy; its
    // destination then names that program. It is off at first, so a test has to tick it.
    static Component RunExternal()
    {
        Component c;
        c.name = "Extra";
        c.selected = 0;
        c.source = "%RUN%";
        c.destination = ":Extras:setup.bin";
        return c;
    }
    // The order of the components sets their boxes on the components page, which start at item 3:
    // the plug-in is item 3 and the external installer item 4.
    static Product Simple(const std::string& name = "Product")
    {
        Product p{name};
        p.components = {Plug(), RunExternal()};
        p.defaultHost = "";
        return p;
    }
    // The start as main makes it; the splash runs out on its own.
    void Start()
    {
        mApp->AppAddmenuitems(nullptr);
        // Also runs the splash's timer, so on return the language page is up, or the program has
        // quit.
        qm_testing::RunPending();
    }
    // An action reported by the platform for an item whose value the test set first.
    void Act(COS_Dlog* dialog, long item)
    {
        // A failed assertion leaves this helper only; the calling test goes on.
        ASSERT_NE(dialog, nullptr);
        dialog->WAPUserAction(item, 1);
        qm_testing::RunPending();
    }
    CInstallerPage* PageAs(long id) { return static_cast<CInstallerPage*>(Page(id)); }
    bool Enabled(COS_Dlog* dialog, long item)
    {
        // A missing item, or one without a control, counts as disabled.
        COS_DlogItem_Uni* it = dialog->GetDlogItem(item);
        return it != nullptr && it->GetControl() != nullptr && IsControlActive(it->GetControl());
    }
    bool Visible(COS_Dlog* dialog, long item)
    {
        // A missing item counts as hidden.
        COS_DlogItem_Uni* it = dialog->GetDlogItem(item);
        return it != nullptr && it->IsVisibleOW() != 0;
    }
    // From the language page to the components page, the product chosen at row.
    COS_Dlog* ToComponents(long row = 0)
    {
        // The items used on the way are Next (6) on the language page, the accept box (3) and Next
        // (5) on the agreement, and the list (3) and Next (7) on the product page.
        Press(Page(kInstDlogLanguage), 6);
        COS_Dlog* license = Page(kInstDlogLicense);
        // The box has to come before Next, which stays disabled until the agreement is accepted.
        Press(license, 3);
        Press(license, 5);
        COS_Dlog* product = Page(kInstDlogProduct);
        // An expectation with an explicit return, because the fatal assertions of the test library
        // cannot be used in a function that returns a value.
        EXPECT_NE(product, nullptr);
        if (product == nullptr)
            return nullptr;
        static_cast<COS_DlogItem_Uni_List*>(product->GetDlogItem(3))->SelOnlyThisRow(row, 1);
        Press(product, 7);
        // The product page moves on at a tick after its system check, not within the press itself.
        Run(1);
        return Page(kInstDlogComponents);
    }
};

// With the first tick at 0 s, the fiftieth falls at 49 x 0.2 = 9.8 s and the fifty-first, which
// closes the splash, at 10.0 s.
TEST_F(WizardTest, StartShowsTheSplashForTenSecondsThenTheLanguagePage)
{
    Describe({Simple()});
    Start();
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(mApp->errorListsShown, 0);
    ASSERT_EQ(mApp->pages.size(), 2u);
    EXPECT_EQ(mApp->pages[0].id, kInstDlogStartup);
    // Looked up by address and serial together, so the closed splash is never read through its old
    // pointer.
    EXPECT_EQ(ZIM_GetDlogMgr()->FindLiveDlog(mApp->pages[0].dialog, mApp->pages[0].serial), nullptr);
    // The first tick comes at once: fifty ticks of 200 ms hide it, the next one closes it.
    EXPECT_NEAR(qm_testing::ToolkitNow(), 10.0, 0.01);
    EXPECT_NE(Page(kInstDlogLanguage), nullptr);
    EXPECT_EQ(mApp->GetAskBeforeQuit(), 1);
}

TEST_F(WizardTest, AClickClosesTheSplashAtOnce)
{
    Describe({Simple()});
    // Queued before Start, because Start returns only when the splash has already gone; the click
    // has to happen while it runs.
    qm_testing::QueueUserAction([this] {
        COS_Dlog* splash = Page(kInstDlogStartup);
        ASSERT_NE(splash, nullptr);
        splash->WAPUserAction(1, 1);
    });
    Start();
    EXPECT_LT(qm_testing::ToolkitNow(), 1.0);
    EXPECT_NE(Page(kInstDlogLanguage), nullptr);
}

TEST_F(WizardTest, AnUnusableDescriptionShowsTheErrorListAndQuits)
{
    // Only the English list is empty here; the product in the German list does not make up for it.
    Describe({});
    Start();
    EXPECT_EQ(mApp->errorListsShown, 1);
    EXPECT_EQ(Errors(), (std::vector<std::string>{"No Product to install specified in [Product]"}));
    EXPECT_TRUE(mApp->pages.empty());
    EXPECT_EQ(gQuit, 1);
}

TEST_F(WizardTest, FindingsThatOnlyWarnShowTheListAndTheWizardStarts)
{
    Product p{"Product"};
    Component missing = RunExternal();
    // SetUp makes no gone.bin, so the check of the description has something to report, yet the
    // plug-in can still be installed.
    missing.destination = ":Extras:gone.bin";
    p.components = {Plug(), missing};
    Describe({p});
    Start();
    EXPECT_EQ(mApp->errorListsShown, 1);
    EXPECT_NE(Page(kInstDlogLanguage), nullptr);
    EXPECT_EQ(gQuit, 0);
}

TEST_F(WizardTest, QuittingAsksOnTheSelectionPagesOnly)
{
    Describe({Simple()});
    Start();
    // The answer is set before the question comes up, as the application takes it from here
    // instead of waiting for a user.
    mApp->answers = {6};  // no
    mApp->AppClose();
    EXPECT_EQ(gQuit, 0);
    ASSERT_EQ(mApp->messages.size(), 1u);
    EXPECT_EQ(mApp->messages[0].text, "Do you want to cancel the installation?");
    EXPECT_NE(Page(kInstDlogLanguage), nullptr);

    // The window's close box asks the same.
    mApp->answers = {6};
    // The result 3 keeps the window open after a no, so the same page can still be pressed below.
    EXPECT_EQ(Page(kInstDlogLanguage)->WAPQueryCloseOW(), 3);
    mApp->answers = {5};
    Press(Page(kInstDlogLanguage), 7);  // cancel, yes
    EXPECT_EQ(gQuit, 1);
    // After the yes the question is switched off, so the quit that follows does not ask a second
    // time.
    EXPECT_EQ(mApp->GetAskBeforeQuit(), 0);
}

TEST_F(WizardTest, ChangingTheLanguageReopensTheFirstPage)
{
    Describe({Simple()});
    Start();
    COS_Dlog* first = Page(kInstDlogLanguage);
    auto* popup = static_cast<COS_DlogItem_Uni_Popup*>(first->GetDlogItem(5));
    CString text;
    // Index -1 reads the current entry; other indexes read the entry at that place.
    popup->GetItem(text, -1);
    EXPECT_STREQ(text.Get(), "English");
    popup->SetCurItem(0);
    // Setting the popup's entry does not report a choice by itself; the action does, and it makes
    // the page react.
    Act(first, 5);
    EXPECT_FALSE(Alive(first));
    EXPECT_EQ(mApp->GetLanguage(), kInstLangGerman);
    COS_Dlog* again = Page(kInstDlogLanguage);
    ASSERT_NE(again, nullptr);
    // The popup went with the first page, so it is fetched anew from the page that replaced it.
    popup = static_cast<COS_DlogItem_Uni_Popup*>(again->GetDlogItem(5));
    popup->GetItem(text, -1);
    EXPECT_STREQ(text.Get(), "Deutsch");
    // The entries keep their places but are named in the new language: entry 1 was "English" and
    // is now "Englisch".
    popup->GetItem(text, 1);
    EXPECT_STREQ(text.Get(), "Englisch");
}

TEST_F(WizardTest, TheAgreementMustBeAcceptedAndTheTickIsKept)
{
    Describe({Simple()});
    Start();
    Press(Page(kInstDlogLanguage), 6);
    COS_Dlog* license = Page(kInstDlogLicense);
    ASSERT_NE(license, nullptr);
    auto* browser = dynamic_cast<COS_DlogItem_Mac_Browser*>(license->GetDlogItem(2));
    ASSERT_NE(browser, nullptr);
    WebView* view = static_cast<WebView*>(static_cast<QMCFObject*>(browser->GetWebView()));
    ASSERT_NE(view, nullptr);
    std::vector<std::string> urls = view->mainFrame()->loadedURLs();
    ASSERT_FALSE(urls.empty());
    // Only the end of the address is compared, since the root folder before it belongs to the test
    // run.
    EXPECT_NE(urls.back().find("/inst/Instdata/license_en.html"), std::string::npos) << urls.back();
    EXPECT_FALSE(Enabled(license, 5));
    Press(license, 3);
    EXPECT_TRUE(Enabled(license, 5));
    Press(license, 4);  // back keeps the tick
    // The tick is kept in the application's info, not in the page, which is closed by Back. The
    // agreement page opened next takes its box from there, and so starts with Next enabled.
    EXPECT_EQ(mApp->GetInfo().mAccepted, 1);
    Press(Page(kInstDlogLanguage), 6);
    license = Page(kInstDlogLicense);
    EXPECT_TRUE(Enabled(license, 5));
    EXPECT_EQ(static_cast<CInstallerPage*>(license)->CheckState(3), 1);
}

TEST_F(WizardTest, TheProductPageListsNamesAsWrittenAndChecksTheSystem)
{
    // The name holds "% P" and "%s", which would come out changed if it were ever used as a format
    // string.
    Product percent{"100% Plug %s"};
    percent.components = {Plug()};
    Product limited{"Limited"};
    limited.components = {Plug()};
    Describe({percent, limited});
    Start();
    Press(Page(kInstDlogLanguage), 6);
    Press(Page(kInstDlogLicense), 3);
    Press(Page(kInstDlogLicense), 5);
    auto* page = static_cast<CSelectProductWap*>(Page(kInstDlogProduct));
    ASSERT_NE(page, nullptr);
    auto* list = static_cast<COS_DlogItem_Uni_List*>(page->GetDlogItem(3));
    ASSERT_EQ(list->CountRows(), 2);
    CString name;
    list->GetColText(name, 0, 0);
    EXPECT_STREQ(name.Get(), "100% Plug %s");
    EXPECT_EQ(list->GetFirstSelectionOW(), 0);
    EXPECT_FALSE(Visible(page, 4));

    struct Case {
        const char* system;
        const char* minimum;
        const char* maximum;
        short passes;
        const char* message;
    };
    // The versions are compared number by number: 9.2.2 is below 10.4.11, though as text "9" sorts
    // after "1". A maximum counts only as far as it is written, so 10.5.8 passes "10.5" while
    // 10.6.0 does not. An empty limit does not restrict anything.
    const std::vector<Case> cases = {
        {"10.4.0", "10.4", "", 1, nullptr},
        {"10.3.9", "10.4", "", 0, "Product requires MacOSX 10.4!"},
        {"10.6.0", "", "10.5", 0, "Product does not run above MacOSX 10.5"},
        {"10.5.8", "", "10.5", 1, nullptr},
        {"9.2.2", "10.4.11", "", 0, "Product requires MacOSX 10.4.11!"},
        {"11.0.1", "10.4", "10.6", 0, "Product does not run above MacOSX 10.6"},
        {"10.3.0", "", "", 1, nullptr},
    };
    // Product 1 is "Limited", the second row. Its limits are changed in place, so one open page
    // serves all the cases.
    CB_LLArray* product = mApp->GetProduct(1);
    for (const Case& c : cases) {
        // Lives for one round of the loop, so a case's system version does not reach the next.
        qm_test::ScopedEnv version("QM_OS_VERSION", c.system);
        product->SetWithCString(kProd_MinSystem, const_cast<char*>(c.minimum));
        product->SetWithCString(kProd_MaxSystem, const_cast<char*>(c.maximum));
        // The row is chosen and saved before the check, so that the check concerns the product
        // whose limits were just set.
        list->SelOnlyThisRow(1, 1);
        page->SaveInfo();
        EXPECT_EQ(page->CheckSystemForProduct(), c.passes) << c.system << " " << c.minimum << " " << c.maximum;
        // The text is looked at for failing cases only; what it holds after a pass is left open.
        if (c.message != nullptr) {
            EXPECT_STREQ(page->GetMessageText().Get(), c.message);
        }
    }

    // Next with a failing check explains and stays.
    qm_test::ScopedEnv version("QM_OS_VERSION", "10.6.0");
    product->SetWithCString(kProd_MinSystem, const_cast<char*>(""));
    product->SetWithCString(kProd_MaxSystem, const_cast<char*>("10.5"));
    Press(page, 7);
    // A single message shows that the failing checks in the table only prepared their text; it is
    // Next that puts it on the screen.
    ASSERT_EQ(mApp->messages.size(), 1u);
    EXPECT_EQ(mApp->messages[0].text, "Product does not run above MacOSX 10.5");
    EXPECT_TRUE(Alive(page));
    // A passing one moves on at the next tick, which comes at once.
    product->SetWithCString(kProd_MaxSystem, const_cast<char*>(""));
    Press(page, 7);
    Run(1);
    EXPECT_FALSE(Alive(page));
    EXPECT_NE(Page(kInstDlogComponents), nullptr);
    EXPECT_EQ(mApp->GetInfo().mProductIndex, 1);
}

TEST_F(WizardTest, ComponentsWithoutHostSearchDependOnTheBoxesAlone)
{
    Product p = Simple();
    // A third component takes the next box, item 5, and leaves item 6 hidden.
    p.components.push_back(Plug("Second"));
    Describe({p});
    Start();
    auto* page = static_cast<CComponentDestWap*>(ToComponents());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->HasHostSearch(), 0);
    EXPECT_TRUE(Visible(page, 3));
    EXPECT_TRUE(Visible(page, 5));
    EXPECT_FALSE(Visible(page, 6));
    EXPECT_EQ(page->CheckState(3), 1);
    EXPECT_EQ(page->CheckState(4), 0);
    // These items belong to the search for a host program and its path, which this product does
    // not need.
    for (long item : {11, 12, 13, 14, 18})
        EXPECT_FALSE(Visible(page, item)) << item;
    EXPECT_TRUE(Enabled(page, 17));
    Press(page, 3);
    Press(page, 5);
    // Item 4 was off from the start, so with items 3 and 5 off nothing is selected and Next is
    // disabled.
    EXPECT_FALSE(Enabled(page, 17));
    // The choices survive Back and Next.
    Press(page, 4);
    Press(page, 16);
    Press(Page(kInstDlogProduct), 7);
    Run(1);
    // This is a new page; its boxes come from the choices saved when the earlier one was left by
    // Back.
    page = static_cast<CComponentDestWap*>(Page(kInstDlogComponents));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->CheckState(3), 0);
    EXPECT_EQ(page->CheckState(4), 1);
    EXPECT_EQ(page->CheckState(5), 0);
}

TEST_F(WizardTest, AHostFoundNowhereLeavesTheDefaultPathToCorrect)
{
    Product p = Simple();
    // "%Prog%" stands for the folder of the host program, so with host/HostApp chosen the files go
    // to host/Plug-Ins/Mine.
    p.components[0] = Plug("Plug", "%Prog%Plug-Ins:Mine");
    p.creator = "QMhs";
    // A path that leads to no file: it is offered in the field, but Next stays disabled until it
    // is corrected.
    p.defaultHost = Colon("host") + ":NotThere";
    Describe({p});
    Start();
    auto* page = static_cast<CComponentDestWap*>(ToComponents());
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(mApp->messages.size(), 1u);
    EXPECT_EQ(mApp->messages[0].text, "The application was not found. Please give its path.");
    CString path;
    page->GetEditText(12, path);
    EXPECT_EQ(std::string(path.Get()), Colon("host") + ":NotThere");
    EXPECT_EQ(page->CheckState(14), 1);
    EXPECT_FALSE(Enabled(page, 14));  // no host name: the path is given by hand
    EXPECT_TRUE(Visible(page, 13));
    EXPECT_FALSE(Visible(page, 11));
    EXPECT_FALSE(Enabled(page, 17));
    page->SetEditText(12, const_cast<char*>((Colon("host") + ":HostApp").c_str()));
    // Setting the text from code does not refresh the buttons; this call works out their state
    // again from the new path.
    page->WAPItemStateOW();
    EXPECT_TRUE(Enabled(page, 17));

    // Next writes the destination and the selection, then installs.
    Press(page, 17);
    EXPECT_STREQ(mApp->GetProduct(0)->GetAsChar(kProd_HostPath), (Colon("host") + ":HostApp").c_str());
    EXPECT_EQ(mApp->GetAskBeforeQuit(), 0);
    // Runs the installation tick by tick until its page closes. The limit of 20 ends the loop even
    // if it never does, and the checks below then fail.
    for (int i = 0; i < 20 && Page(kInstDlogInstall) != nullptr; ++i)
        Run(1);
    EXPECT_EQ(Read("host/Plug-Ins/Mine/a.xnt"), "A");
    COS_Dlog* finish = Page(kInstDlogFinish);
    ASSERT_NE(finish, nullptr);
    // The external installer's box was left off, so its page does not come up.
    EXPECT_EQ(Page(kInstDlogRunExternal), nullptr);
    // Quitting on the finish page does not ask.
    mApp->AppClose();
    // Still the one message about the missing host: quitting added no question.
    EXPECT_TRUE(mApp->messages.size() == 1u);
    EXPECT_EQ(gQuit, 1);
}

TEST_F(WizardTest, TheOldSiblingPlugInGoesOnlyWithConsent)
{
    Product p = Simple();
    p.creator = "QMhs";
    p.defaultHost = Colon("host") + ":HostApp";
    Describe({p});
    // The XTENSION folder lies beside the host program, which is where the installer looks for the
    // older file.
    File("host/XTENSION/Vorlix.xnt", "old");
    Start();
    auto* page = static_cast<CComponentDestWap*>(ToComponents());
    ASSERT_NE(page, nullptr);
    // After a no the press has no effect on disk and the page stays open, so the same pointer can
    // be pressed again with a yes.
    mApp->answers = {6};  // keep it: the page stays
    Press(page, 17);
    EXPECT_TRUE(Alive(page));
    EXPECT_TRUE(Exists("host/XTENSION/Vorlix.xnt"));
    EXPECT_EQ(mApp->messages.back().text,
              "An older extension (Vorlix.xnt) is still in the XTENSION folder. Delete it?");
    mApp->answers = {5};
    Press(page, 17);
    EXPECT_FALSE(Exists("host/XTENSION/Vorlix.xnt"));
    EXPECT_NE(Page(kInstDlogInstall), nullptr);
}

TEST_F(WizardTest, OnlyTheRunExternalComponentSkipsTheInstallPage)
{
    Describe({Simple()});
    Start();
    auto* page = static_cast<CComponentDestWap*>(ToComponents());
    ASSERT_NE(page, nullptr);
    Press(page, 3);  // off
    Press(page, 4);  // the external installer on
    Press(page, 17);
    // With no files to copy, the last two pages come up together at once.
    EXPECT_EQ(Page(kInstDlogInstall), nullptr);
    EXPECT_NE(Page(kInstDlogRunExternal), nullptr);
    EXPECT_NE(Page(kInstDlogFinish), nullptr);
    // The path is kept as the description writes it; it is resolved only when the program is to be
    // started.
    EXPECT_STREQ(mApp->GetInfo().mRunPath.Get(), ":Extras:setup.bin");

    // Run starts the installer from the installer's folder and ends the program.
    Press(Page(kInstDlogRunExternal), 3);
    EXPECT_EQ(gQuit, 1);
    EXPECT_EQ(Page(kInstDlogRunExternal), nullptr);
}

TEST_F(WizardTest, AnExternalInstallerOutsideTheInstallersFolderIsNotStarted)
{
    File("elsewhere/tool.bin", "#!/bin/sh\n");
    // Links in the installer's folder: to a file and a folder outside it, and one to its own
    // installer.
    ASSERT_EQ(symlink((mRoot.Path() + "/elsewhere/tool.bin").c_str(), (mInst + "/Extras/out.bin").c_str()), 0);
    ASSERT_EQ(symlink((mRoot.Path() + "/elsewhere").c_str(), (mInst + "/Linked").c_str()), 0);
    ASSERT_EQ(symlink("setup.bin", (mInst + "/Extras/alias.bin").c_str()), 0);
    // Refused are paths that lead outside, directly or through a link, a missing file and a
    // folder. The last two paths would end at the real setup.bin, but they step up to a parent
    // ("..", or the doubled colon) on the way, which is refused whatever they lead to.
    const std::vector<std::string> refused = {Colon("elsewhere") + ":tool.bin", "..:elsewhere:tool.bin",
                                              ":Extras:missing.bin", ":Extras", ":Extras:out.bin", ":Linked:tool.bin",
                                              "..:inst:Extras:setup.bin", ":Extras::Extras:setup.bin"};
    for (const std::string& path : refused) {
        // Set directly, without going through the pages, so that only the start itself is tested.
        mApp->GetInfo().mRunPath.Set(const_cast<char*>(path.c_str()));
        EXPECT_NE(mApp->RunExternalInstaller(), 0) << path;
    }
    // The same rule holds for every program the installer starts; what starts is the
    // program the path leads to, once checked.
    struct Case {
        std::string path;
        std::string program;   // empty: refused
    };
    // The link alias.bin gives setup.bin as the program, since a link is followed to a target
    // within the folder. A full path into the folder is accepted as well.
    const std::vector<Case> cases = {
        {":Extras:setup.bin", mInst + "/Extras/setup.bin"},
        {":Extras:alias.bin", mInst + "/Extras/setup.bin"},
        {Colon("inst/Extras/setup.bin"), mInst + "/Extras/setup.bin"},
        {":Extras:out.bin", ""},
        {":Linked:tool.bin", ""},
        {"..:inst:Extras:setup.bin", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        CString path(const_cast<char*>(c.path.c_str()));
        // A text that no case expects, so a refusal has to empty the result and not merely leave
        // it alone.
        std::string program = "unchanged";
        EXPECT_EQ(mApp->OwnProgram(path, program) == 0, !c.program.empty()) << c.path;
        EXPECT_EQ(program, c.program) << c.path;
    }
}

// The texts of the framework's error list (dialog 30000) once it is up, which the user
// then closes; the rows stay empty when no list comes up.
void ReadErrorListWhenShown(std::vector<std::string>& rows)
{
    // Queued ahead of time, because the modal list holds up the caller until it is closed. The
    // rows are filled through a reference and must outlive the action.
    qm_testing::QueueUserAction([&rows] {
        COS_Dlog* list = ZIM_GetDlogMgr()->FindDlogByResID(30000);
        WindowRef window = GetUserFocusWindow();
        ASSERT_NE(list, nullptr) << "another modal window is up";
        auto* item = dynamic_cast<COS_DlogItem_Uni_List*>(
            ZIM_ControlItem(qm_testing::FindControl(window, kZIM3ControlSignature, 1)));
        ASSERT_NE(item, nullptr);
        // The messages are in column 2; a cell without text gives an empty string, so the number
        // of rows still shows.
        for (long row = 0; row < item->CountRows(); ++row) {
            CString text;
            item->GetColText(text, 2, row);
            rows.push_back(text.Get() != nullptr ? text.Get() : "");
        }
        // Closing comes last, as the list and its rows are gone afterwards.
        qm_testing::ClickControl(qm_testing::FindControl(window, kZIM3ControlSignature, 3));
    });
}

TEST_F(WizardTest, AComponentsPageWithoutItsPathFieldSaysSoAndDoesNothing)
{
    Describe({Simple()});
    // Declared before Start and alive to the end of the test, so the page is built from the
    // resource that lacks item 12.
    qm_test::FrameworkResourceScope withoutPath(ResourcesWithoutItem(kInstDlogComponents, 12), {});
    Start();
    // The note, in the framework's message box, which the user closes.
    std::string note;
    qm_testing::QueueUserAction([&note] {
        WindowRef window = GetUserFocusWindow();
        ASSERT_NE(ZIM_GetDlogMgr()->FindDlogByResID(30006), nullptr) << "no message box is up";
        auto* text = dynamic_cast<COS_DlogItem_Uni_Edit*>(
            ZIM_ControlItem(qm_testing::FindControl(window, kZIM3ControlSignature, 4)));
        ASSERT_NE(text, nullptr);
        CString shown;
        text->GetTextOW(shown);
        note = shown.Get() != nullptr ? shown.Get() : "";
        qm_testing::ClickControl(qm_testing::FindControl(window, kZIM3ControlSignature, 7));
    });
    COS_Dlog* page = ToComponents();
    EXPECT_EQ(note, "Error WAP Initalize ( Item is nil )");
    // Nothing left waiting shows that the message box did come up and the queued action ran.
    EXPECT_EQ(qm_testing::PendingUserActions(), 0);
    ASSERT_NE(page, nullptr);
    // The page's buttons do nothing.
    Press(page, 17);
    EXPECT_TRUE(Alive(page));
    EXPECT_EQ(Page(kInstDlogInstall), nullptr);
}

TEST_F(WizardTest, ARefusedCleanUpScriptIsShownInTheErrorListAndTheInstallationFinishes)
{
    // The script would leave ran.txt in the folder passed to it, so the absence of that file
    // proves it did not run.
    File("elsewhere/clean.sh", "#!/bin/sh\necho ran > \"$1/ran.txt\"\n");
    // Made executable, so that only its place can be the reason for the refusal.
    chmod((mRoot.Path() + "/elsewhere/clean.sh").c_str(), 0755);
    Product p = Simple();
    p.components[0].script = Colon("elsewhere") + ":clean.sh";
    Describe({p});
    Start();
    auto* page = static_cast<CComponentDestWap*>(ToComponents());
    ASSERT_NE(page, nullptr);
    // Shows the framework's own list from here on, which is why a user's action is queued to close
    // it.
    mApp->realErrorList = true;
    std::vector<std::string> shown;
    ReadErrorListWhenShown(shown);
    Press(page, 17);
    for (int i = 0; i < 20 && Page(kInstDlogInstall) != nullptr; ++i)
        Run(1);
    // The files are installed all the same; the refused script costs only its own step.
    EXPECT_EQ(Read("temp/Mine/a.xnt"), "A");
    EXPECT_FALSE(Exists("temp/Mine/ran.txt"));
    EXPECT_EQ(shown, std::vector<std::string>{"Clean-up script not run: it lies neither in the installer's folder nor "
                                              "in a folder the installation writes to: " +
                                              Colon("elsewhere") + ":clean.sh"});
    EXPECT_EQ(qm_testing::PendingUserActions(), 0);
    EXPECT_NE(Page(kInstDlogFinish), nullptr);
    EXPECT_EQ(gQuit, 0);
}

TEST_F(WizardTest, ASourceThatClimbsOutOfTheInstallersFolderIsShownAndNothingIsInstalled)
{
    // The source names a tree beside the installer's folder, through its parent (a form the
    // framework's paths resolve).
    File("elsewhere/Plug/b.xnt", "B");
    Product p = Simple();
    p.components[0].source = "..:elsewhere:Plug";
    Describe({p});
    // Set before Start, because this finding already comes up when the description is checked.
    mApp->realErrorList = true;
    std::vector<std::string> shown;
    ReadErrorListWhenShown(shown);
    Start();
    EXPECT_EQ(shown, std::vector<std::string>{"Source outside the installer's folder: [TAG] 001 ..:elsewhere:Plug"});
    EXPECT_EQ(qm_testing::PendingUserActions(), 0);
    EXPECT_EQ(Page(kInstDlogLanguage), nullptr);
    EXPECT_EQ(gQuit, 1);
    EXPECT_FALSE(Exists("temp/Mine"));
}

TEST_F(WizardTest, BackOnTheFinishPageAllowsASecondInstallation)
{
    Describe({Simple()});
    Start();
    auto* page = static_cast<CComponentDestWap*>(ToComponents());
    ASSERT_NE(page, nullptr);
    Press(page, 17);
    for (int i = 0; i < 20 && Page(kInstDlogInstall) != nullptr; ++i)
        Run(1);
    EXPECT_EQ(Read("temp/Mine/a.xnt"), "A");
    // Item 4 goes back from the finish page to the components page, which opens with the earlier
    // selection.
    Press(Page(kInstDlogFinish), 4);
    page = static_cast<CComponentDestWap*>(Page(kInstDlogComponents));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->CheckState(3), 1);
    Press(page, 17);
    // The second run writes to temp/Mine, where the files of the first already lie.
    for (int i = 0; i < 20 && Page(kInstDlogInstall) != nullptr; ++i)
        Run(1);
    Press(Page(kInstDlogFinish), 3);
    EXPECT_EQ(gQuit, 1);
}

}  // namespace
}  // namespace inst_test
