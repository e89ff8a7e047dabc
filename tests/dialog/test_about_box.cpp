// test_about_box.cpp — the about box (dialog 30012) and its pages from the bundle's
// descriptions on the dialog tests' platform double: which pages the application admits, the
// version rows, the list as text and as a support mail, the movie's temporary file, the
// update button and the update check's address and failures.
#include <CoreServices/testing_launch.h>
#include <HIToolbox/testing_scrap.h>

#include <sys/utsname.h>

#include <string>

#include "bundle_dialog_test.h"
#include "dialog/UZIMX_StdUeberVersion_Tab.h"
#include "dialog/UZIMX_StdUeberVideoLogo_Tab.h"
#include "dialog/UZIMX_StdUeberWap.h"
#include "dialog/ZIMX_AboutActions.h"
#include "foundation/ZIM_FileTools.h"
#include "foundation/ZIM_ObjectFactory.h"
#include "platform/UOS_ZIMMain.h"

namespace dlg_test {
namespace {

// The application's answers that shape the about box.
class AboutApp : public TestApp {
public:
    // The window title and the support mail are checked against this name.
    char* GetApplicationName() override { return const_cast<char*>("Quillmoor"); }
    long GetAboutVideoResID() override { return mVideo; }
    long GetAboutPictureResID() override { return mPicture; }
    short GetAboutUpdateBtnDisabled() override { return mNoUpdate; }
    short AppAddVersionInformation(COS_DlogItem_Uni_List* list) override
    {
        // The tab separates the cells. This row is expected at the very end of the version list.
        list->AddRowSprintf(const_cast<char*>("%s\t%s"), "Catalogue", "7");
        return 0;
    }
    void SetProductNumber(long number) { mProductNumber = number; }
    long mVideo = 0, mPicture = 0;
    short mNoUpdate = 0;
};

class AboutBoxTest : public BundleDialogTest {
protected:
    void SetUp() override
    {
        BundleDialogTest::SetUp();
        // The base class has already made a plain TestApp. It is replaced here, and since mApp and
        // mAbout then point to the same object, the base TearDown deletes it.
        delete mApp;
        mAbout = new AboutApp();
        mApp = mAbout;
        // The hook, the preferences and the host entry were set on the deleted application, so the
        // new one needs them again.
        mApp->SetWritePrefsHook([](COS_ZIMMain*) -> short { return 0; });
        mApp->SetPreferences(new CB_LLArray());
        mApp->AddToAppList(&mHost);
        ZIM_SetApplicationObject(&mHost);
        qm_testing::ResetOpenedURLs();
    }
    void TearDown() override
    {
        // The global pointer refers to a member of this fixture and must not outlast it.
        ZIM_SetApplicationObject(nullptr);
        BundleDialogTest::TearDown();
    }

    // Opens the about box modally; look sees it and its tab item, then the box is closed
    // with its pages, as the platform's tab item ends them with their owner.
    void Show(const std::function<void(COS_Dlog*, FakeTab*)>& look)
    {
        // The script is handed over before the dialog opens because OpenDlogf runs the modal loop,
        // and the loop plays it. When Show returns, look has run and the box is closed, so tests
        // copy what they need into locals.
        loop::Script([look](COS_Dlog* d) {
            auto* tabs = dynamic_cast<FakeTab*>(d->GetDlogItem(1));
            ASSERT_NE(tabs, nullptr);
            look(d, tabs);
            // The pages are closed before the box that holds them, and the list is then emptied so
            // that it keeps no pointers to closed dialogs.
            for (COS_Dlog* page : tabs->mPages)
                page->OS_CloseDlog();
            tabs->mPages.clear();
            d->OS_CloseDlog();
        });
        Mgr().OpenDlogf(0x42, kZIMX_AboutDlogID, 0L);
    }
    static std::vector<long> PageIds(FakeTab* tabs)
    {
        std::vector<long> ids;
        for (COS_Dlog* page : tabs->mPages)
            ids.push_back(page->GetResID());
        return ids;
    }

    AboutApp* mAbout = nullptr;
};

TEST_F(AboutBoxTest, PagesFollowWhatTheApplicationOffers)
{
    struct Case {
        long video, picture;
        std::vector<long> pages;
    };
    // Page 30013 is there in each case; a video id adds 30014 and a picture id adds 30015.
    const Case cases[] = {{0, 0, {30013}}, {20002, 0, {30013, 30014}}, {0, 30010, {30013, 30015}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.video << "/" << c.picture);
        mAbout->mVideo = c.video;
        mAbout->mPicture = c.picture;
        std::vector<long> pages;
        std::string title;
        // Starts at a value that fails the check below if the script never runs.
        long current = -1;
        Show([&](COS_Dlog* d, FakeTab* tabs) {
            pages = PageIds(tabs);
            title = Platform(d)->mWindow.title;
            current = tabs->mCur;
        });
        EXPECT_EQ(pages, c.pages);
        EXPECT_EQ(title, "Quillmoor");
        EXPECT_EQ(current, 0);
    }
    // Closed dialogs are swept between events, so the loop has to pass once before the manager's
    // count can be 0.
    loop::Pass();
    EXPECT_EQ(Mgr().Count(), 0);
}

TEST_F(AboutBoxTest, VersionRowsFollowProductDebugLogAndHost)
{
    struct Case {
        long product, hostCode;
        std::string productRow;  // "" none
        std::string sdkRow;      // "" none
    };
    utsname names{};
    ASSERT_EQ(uname(&names), 0);
    // Built from the running system's own values, so the expected row fits whichever machine runs
    // the test.
    auto SystemRow = [&] { return std::string(names.sysname) + " " + names.release; };
    // 58 is shown as 29020058, which is 29020000 + 58, while 29020001 is shown unchanged and 2902
    // gives no row at all.
    const Case cases[] = {{2902, kZIMHostCodeNone, "", ""},
                          {58, kZIMHostCodeInDesignCS4, "Product No.,29020058,", "PlugIn SDK,CS4,"},
                          {29020001, kZIMHostCodeQuarkXPress7, "Product No.,29020001,", "XTension XDK,QXP 7,"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.product);
        mAbout->SetProductNumber(c.product);
        // The host hands this code out through AppGetLoaderVersion.
        mHost.mCode = c.hostCode;
        std::string rows;
        Show([&](COS_Dlog*, FakeTab* tabs) {
            ASSERT_FALSE(tabs->mPages.empty());
            auto* list = dynamic_cast<FakeList*>(tabs->mPages[0]->GetDlogItem(1));
            ASSERT_NE(list, nullptr);
            // Texts() ends cells with a comma and rows with a bar, the form the searches below
            // rely on.
            rows = list->Texts();
        });
        // rfind with position 0 matches only at the start, so the version has to be the first row.
        EXPECT_EQ(rows.rfind("Version,", 0), 0u) << rows;
        EXPECT_NE(rows.find("|Long Version,"), std::string::npos);
        EXPECT_NE(rows.find("|Patch ID,00000000,|"), std::string::npos);
        EXPECT_EQ(rows.find("Product No.") != std::string::npos, !c.productRow.empty());
        if (!c.productRow.empty())
            EXPECT_NE(rows.find(c.productRow), std::string::npos);
        EXPECT_EQ(rows.find("Debug Log"), std::string::npos) << "no debug log file is open";
        if (c.sdkRow.empty()) {
            EXPECT_EQ(rows.find("PlugIn SDK"), std::string::npos);
            EXPECT_EQ(rows.find("XTension XDK"), std::string::npos);
        } else {
            // The bars on both sides pin the whole row and its place directly before ZIM Header.
            EXPECT_NE(rows.find("|" + c.sdkRow + "|ZIM Header"), std::string::npos);
        }
        EXPECT_NE(rows.find("|ZIM Header,0,|Interface,0,|OS Version," + SystemRow() + ",|Processor," + names.machine +
                            ",|"),
                  std::string::npos)
            << "the system's own name, release and machine";
        EXPECT_EQ(rows.find("Svn"), std::string::npos) << "the bundle carries no version-control facts";
        // 13 is the length of "Catalogue,7,|".
        EXPECT_EQ(rows.substr(rows.size() - 13), "Catalogue,7,|") << "the application's rows come last";
    }
}

TEST_F(AboutBoxTest, ListCopiesAsTextAndMailsWithPaddedCells)
{
    // Clears the clipboard double, so the text read later can only come from this test.
    qm_testing::ResetScrap();
    std::string copied, mail, urlForm;
    short emptyMail = 0;
    Show([&](COS_Dlog*, FakeTab* tabs) {
        auto* page = dynamic_cast<CZIMX_StdUeberVersion_Tab*>(tabs->mPages[0]);
        ASSERT_NE(page, nullptr);
        auto* list = dynamic_cast<FakeList*>(page->GetDlogItem(1));
        // Fixed rows replace the real version rows, which makes the expected texts independent of
        // the machine. The names have 4, 5, 15 and 22 characters to get different amounts of
        // padding.
        list->DeleteAllRows();
        for (const char* name : {"Date", "Build", "Svn Commit Date", "A name of twenty-two.."})
            list->AddRowSprintf(const_cast<char*>("%s\t%s"), name, "v 1");
        // Item 3 copies the list; the clipboard read below picks the text up.
        page->WAPUserAction(3, 1);
        ASSERT_TRUE(qm_testing::ReadScrapFlavor('TEXT', copied));
        // Drops a terminator that may have been copied along with the text.
        if (!copied.empty() && copied.back() == 0)
            copied.pop_back();
        CString text;
        // With 1 as second argument the text comes ready for an address: tabs as %09 and line ends
        // as %0d%0a.
        EXPECT_EQ(page->GetListAsCString(&text, 1), 0);
        urlForm = text.Get();
        CString empty;
        // An empty text is refused with 29007 and opens nothing, so the single address counted
        // later comes from item 2.
        emptyMail = page->SendMailToSupport(empty);
        EXPECT_TRUE(qm_testing::OpenedURLs().empty());
        page->WAPUserAction(2, 1);
    });
    EXPECT_EQ(copied, "Date\tv 1\t\rBuild\tv 1\t\rSvn Commit Date\tv 1\t\rA name of twenty-two..\tv 1\t\r");
    auto tabs = [](int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += "%09";
        return out;
    };
    // The longer the name, the fewer tabs follow it: six after 4 characters, five after 5, three
    // after 15 and two after 22. The copied text above has one tab there instead.
    EXPECT_EQ(urlForm, "Date" + tabs(6) + "v 1" + tabs(2) + "%0d%0a" + "Build" + tabs(5) + "v 1" + tabs(2) + "%0d%0a" +
                           "Svn Commit Date" + tabs(3) + "v 1" + tabs(2) + "%0d%0a" + "A name of twenty-two.." +
                           tabs(2) + "v 1" + tabs(2) + "%0d%0a");
    EXPECT_EQ(emptyMail, 29007);
    ASSERT_EQ(qm_testing::OpenedURLs().size(), 1u);
    mail = qm_testing::OpenedURLs()[0];
    EXPECT_EQ(mail.rfind("mailto:support@quillmoor.invalid?subject=Support-Anfrage%20zu%20Quillmoor%20", 0), 0u)
        << mail;
    EXPECT_NE(mail.find("&body=Bitte%20beschreiben%20Sie%20Ihr%20Anliegen%20zu%20Quillmoor%20"), std::string::npos);
    EXPECT_NE(mail.find("%0d%0a%0d%0a%0d%0a%0d%0aVersionsinformationen:%0d%0aDate%09"), std::string::npos);
    // 18 is the length of the closing text compared here, counting each escape as three
    // characters.
    EXPECT_EQ(mail.substr(mail.size() - 18), "%0d%0a...%0d%0a---");
    // A bare space or carriage return would show that some part of the text went into the address
    // without escaping.
    EXPECT_EQ(mail.find_first_of(" \r"), std::string::npos);
}

TEST_F(AboutBoxTest, MovieGoesToATemporaryFileThatLeavesWithThePage)
{
    struct Case {
        long video;
        short noUpdate;
        // updateShown is not just the reverse of noUpdate: with 20001 there is no movie file, and
        // the button is expected although noUpdate is 1.
        bool fileWhileOpen, updateShown;
    };
    // 20002 is a binary record of the bundle; 20001 is none.
    const Case cases[] = {{20002, 1, true, false}, {20002, 0, true, true}, {20001, 1, false, true}};
    CString path;
    path.Set(const_cast<char*>(kZIMX_AboutMoviePath));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.video);
        mAbout->mVideo = c.video;
        mAbout->mNoUpdate = c.noUpdate;
        bool exists = false, updateShown = false;
        Show([&](COS_Dlog*, FakeTab* tabs) {
            ASSERT_EQ(PageIds(tabs), (std::vector<long>{30013, 30014}));
            // Looked up while the page is open, since the file is gone afterwards.
            exists = ZIM_FileExist(path.Get()) != 0;
            updateShown = tabs->mPages[1]->GetDlogItem(1)->IsVisibleOW() != 0;
        });
        // Lets the loop sweep the closed page before the file is looked for again.
        loop::Pass();
        EXPECT_EQ(exists, c.fileWhileOpen);
        EXPECT_EQ(updateShown, c.updateShown);
        EXPECT_EQ(ZIM_FileExist(path.Get()), 0) << "the page deletes its movie file";
    }
}

TEST_F(AboutBoxTest, UpdateCheckOpensTheUpdatePageOrSaysItCannot)
{
    // The picture id brings in page 30015, which becomes the second page and holds the items used
    // below.
    mAbout->mPicture = 30010;
    short checked = -1;
    Show([&](COS_Dlog*, FakeTab* tabs) {
        ASSERT_EQ(PageIds(tabs), (std::vector<long>{30013, 30015}));
        // Item 1 starts the update check and item 3 opens the web site; the addresses are recorded
        // in that order.
        tabs->mPages[1]->WAPUserAction(1, 1);
        tabs->mPages[1]->WAPUserAction(3, 1);
    });
    ASSERT_EQ(qm_testing::OpenedURLs().size(), 2u);
    const std::string& update = qm_testing::OpenedURLs()[0];
    EXPECT_EQ(update.rfind(std::string(kZIMX_MakerUpdateHost) + "/checkupdate.php?Name=", 0), 0u) << update;
    EXPECT_NE(update.find("&DevID="), std::string::npos);
    EXPECT_NE(update.find("&OS=MACOSX&Version="), std::string::npos);
    EXPECT_NE(update.find("&Fix="), std::string::npos);
    EXPECT_EQ(qm_testing::OpenedURLs()[1], kZIMX_MakerWebSite);

    // Without a host there is nothing to check with.
    mApp->DeleteFromAppList(&mHost);
    checked = ZIMX_AboutCheckForUpdate();
    EXPECT_EQ(checked, 29002);
    // The count is still the two from before, so the failed check opened no address.
    EXPECT_EQ(qm_testing::OpenedURLs().size(), 2u);
}

}  // namespace
}  // namespace dlg_test
