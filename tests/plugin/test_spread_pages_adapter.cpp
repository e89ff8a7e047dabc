// test_spread_pages_adapter.cpp — the pages adapter over documents of the layout host: moving
// runs of pages, a move that fails, page positions in facing and single-sided documents, page
// sizes, master names, adding a page on a master, deleting pages of the front document and
// going to a page.
#include <string>
#include <vector>

#include "HostAdapterFactory.h"
#include "FakeCore.h"
#include "HidTxtCommands.h"
#include "IOS_HiddenLink.h"
#include "InHidTxtHelper.h"
#include "InHiddenLink.h"
#include "InAdapters.h"
#include "InFixedValue.h"
#include "InLayoutHelpers.h"
#include "InSpreadAndPages.h"
#include "ZIM_ObjectIds.h"
#include "ZMData.h"
#include "layouthost/LHLayout.h"
#include "layouthost/LHLinks.h"
#include "layouthost/LHPages.h"
#include "layouthost/LHSession.h"
#include "plugin_test_support.h"
#include "test_string.h"

namespace {

// A front document of six single-page spreads, each page with one frame naming it.
class PagesAdapter : public plugin_test::FreshHost {
protected:
    // Runs before each test, and MovePagesFollowsTheRunsAndDestinations also calls it by hand to
    // get a fresh document per case. It must therefore stay repeatable: db and pages are
    // overwritten, and the adapter is bound again at the end, once the six pages exist.
    void SetUp() override
    {
        FreshHost::SetUp();
        db = lh::Application::Get().NewDocument("six");
        // Starts at 1 because the new document already brings its first spread and page. Five more
        // make six, which the assertion below checks. Only that first page carries a master; pages
        // made here have none until a test sets one.
        for (int i = 1; i < 6; ++i) {
            lh::UID spread = lh::NewSpread(*db, false);
            lh::AddPage(*db, spread, 595, 842);
        }
        pages = lh::AllPages(*db);
        ASSERT_EQ(pages.size(), 6u);
        ASSERT_EQ(adapter.Initalize(-1), 0);
    }

    // The pages in document order, named by their first numbers.
    std::vector<int> Order()
    {
        // Turns the current page UIDs back into their numbers at set-up: a UID found at pages[2]
        // is reported as 3. A page that is not in the set-up list is skipped, so an added page
        // would not show up in the result.
        std::vector<int> out;
        for (lh::UID page : lh::AllPages(*db))
            for (size_t i = 0; i < pages.size(); ++i)
                if (pages[i] == page)
                    out.push_back(static_cast<int>(i) + 1);
        return out;
    }

    // The fixture does not delete this pointer. After CloseDocument it must not be used.
    lh::Database* db = nullptr;
    // The UIDs as they were at set-up, so pages[n - 1] is the page that was number n then. Moving
    // pages does not update this list, which is what lets Order name them.
    std::vector<lh::UID> pages;
    CInSpreadAndPages adapter;
};

TEST_F(PagesAdapter, MovePagesFollowsTheRunsAndDestinations)
{
    // The destination is the number the first moved page has afterwards, counted with the run
    // taken out. Moving 1-2 to 5 gives 3, 4, 5, 6, 1, 2, where page 1 now stands fifth.
    struct Case {
        long first, last, dest;
        short result;
        std::vector<int> order;
    };
    const Case cases[] = {
        {3, 4, 1, 0, {3, 4, 1, 2, 5, 6}},
        {1, 2, 3, 0, {3, 4, 1, 2, 5, 6}},
        {1, 2, 5, 0, {3, 4, 5, 6, 1, 2}},
        {6, 6, 1, 0, {6, 1, 2, 3, 4, 5}},
        {2, 2, 2, 0, {1, 2, 3, 4, 5, 6}},   // already there
        {2, 4, 3, -1, {1, 2, 3, 4, 5, 6}},  // into its own run
        {4, 3, 1, -1, {1, 2, 3, 4, 5, 6}},  // an empty run
    };
    for (const Case& c : cases) {
        // Each row expects to start from the order 1 to 6, so the document is rebuilt before its
        // move. Without this a row would see the result of the row before.
        SetUp();
        EXPECT_EQ(adapter.MovePages(c.first, c.last, c.dest, 0), c.result) << c.first << "-" << c.last << " to " << c.dest;
        EXPECT_EQ(Order(), c.order) << c.first << "-" << c.last << " to " << c.dest;
        EXPECT_EQ(db->Root().spreads.size(), 6u) << "one page a spread after the moves";
    }
}

TEST_F(PagesAdapter, FailedPageMoveIsAFailureWhateverTheReshuffle)
{
    // Arms the failure before the move. Moving page 1 to 3 is otherwise valid, so the -1 can only
    // come from the failed command, and the order has to be unchanged.
    lh_testing::FailNextCommand(lh::kMovePageCmdClass, lh::kFailure);
    EXPECT_EQ(adapter.MovePages(1, 1, 3, 0), -1);
    EXPECT_EQ(Order(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(PagesAdapter, PageLocationAndSize)
{
    // Single-sided: every page answers its place in its spread, page 1 too (one page per
    // spread here: 0, a left page to the core).
    for (long page = 1; page <= 6; ++page)
        EXPECT_EQ(adapter.GetPageLocation(page), 0) << page;
    // The second spread now holds two pages, so the new one becomes page 3 with index 1, and the
    // later pages move up by one.
    lh::UID added = lh::AddPage(*db, db->Root().spreads[1], 595, 842);
    EXPECT_EQ(adapter.GetPageLocation(3), 1) << "the second page of the second spread";
    // Back to six pages. Otherwise page 7 would exist in the next check, and the reshuffle below
    // would start from a spread with two pages.
    ASSERT_EQ(lh::DeletePages(*db, {added}), lh::kSuccess);
    EXPECT_EQ(adapter.GetPageLocation(7), -1);

    // Facing pages: page 1 alone on the right, then left and right.
    db->Root().facingPages = true;
    // Setting the flag alone does not rearrange anything in this test; the shuffle lays the pages
    // out again as 1, then 2-3, then 4-5. Hence the answers 1, 0, 1, with 1 for a right page and 0
    // for a left one.
    ASSERT_EQ(lh::ShufflePages(*db), lh::kSuccess);
    EXPECT_EQ(adapter.GetPageLocation(1), 1);
    EXPECT_EQ(adapter.GetPageLocation(2), 0);
    EXPECT_EQ(adapter.GetPageLocation(3), 1);

    // A width that differs from the 595 of the other pages shows that the size is read from page 3
    // itself. The height stays at 842.
    db->Get(pages[2])->width = 300;
    CInFixedValue width, height;
    ASSERT_EQ(adapter.GetPageSize(3, &width, &height), 0);
    EXPECT_EQ(width.GetAsDouble(), 300);
    EXPECT_EQ(height.GetAsDouble(), 842);
    // Page numbers start at 1, so 0 is refused.
    EXPECT_EQ(adapter.GetPageSize(0, &width, &height), -1);
}

TEST_F(PagesAdapter, MasterNamesOneARow)
{
    lh::NewSpread(*db, true, "B-Über");
    plugin_test::TestString names;
    ASSERT_EQ(adapter.GetAllMasterPageNames(&names), 0);
    // Names cross in the system's 8-bit encoding (Mac Roman: Ü is 0x86).
    EXPECT_EQ(names.Text(), "A-Master\rB-\x86" "ber\r");
    EXPECT_EQ(adapter.GetAllMasterPageNames(nullptr), -1);
}

TEST_F(PagesAdapter, AddNewPageAppliesTheMasterAndShowsThePage)
{
    // An unknown master and a null name are both refused before a page is made, which the
    // unchanged count of six confirms.
    EXPECT_EQ(adapter.AddNewPageWithMasterPage(const_cast<char*>("Z-None"), 0), -1);
    EXPECT_EQ(adapter.AddNewPageWithMasterPage(nullptr, 0), -1);
    EXPECT_EQ(adapter.GetPageCount(), 6);

    ASSERT_EQ(adapter.AddNewPageWithMasterPage(const_cast<char*>("A-Master"), 0), 0);
    ASSERT_EQ(adapter.GetPageCount(), 7);
    // The new page goes to the end of the document, so it is the last in document order and
    // becomes page 7.
    lh::UID added = lh::AllPages(*db).back();
    EXPECT_EQ(db->Get(added)->master, db->Root().masterSpreads.front());
    EXPECT_EQ(lh::Application::Get().ViewOf(db)->page, added);
    EXPECT_EQ(adapter.GetCurrentPageNum(), 7);
}

TEST_F(PagesAdapter, DeletePagesActsOnTheFrontDocument)
{
    // The adapter stays bound to the first document while this one is in front. The two have
    // different page counts, so a deletion in the wrong one would be noticed.
    lh::Database* other = lh::Application::Get().NewDocument("other");  // now in front
    lh::AddPage(*other, other->Root().spreads.front(), 595, 842);
    ASSERT_EQ(lh::AllPages(*other).size(), 2u);
    // The arguments are a first page and a count: one page from page 2 on. That leaves a single
    // page, which the refusals below depend on.
    EXPECT_EQ(adapter.DeletePages(2, 1), 0);
    EXPECT_EQ(lh::AllPages(*other).size(), 1u);
    EXPECT_EQ(lh::AllPages(*db).size(), 6u) << "the bound document keeps its pages";
    EXPECT_EQ(adapter.DeletePages(1, 1), -1) << "never the last page";
    EXPECT_EQ(adapter.DeletePages(2, 5), -1) << "beyond the pages";
}

TEST_F(PagesAdapter, GoToPageAndLookUps)
{
    ASSERT_EQ(adapter.GotToPage(4), 0);
    EXPECT_EQ(lh::Application::Get().ViewOf(db)->page, pages[3]);
    EXPECT_EQ(adapter.GetCurrentPageNum(), 4);
    EXPECT_EQ(adapter.GotToPage(9), -1);

    lh::UIDRef spread, page;
    long index = -1;
    // Takes a page number counted from 1 and fills all three outputs. The index is 0 because page
    // 5 is alone on its spread.
    ASSERT_EQ(adapter.GetPageDetails(spread, page, index, 5), 0);
    EXPECT_EQ(page.uid, pages[4]);
    EXPECT_EQ(index, 0);
    // GetPageNr counts from 0, unlike GetPageDetails above: the page asked for there as 5 is 4
    // here. A master spread is not a document page and gives -1.
    EXPECT_EQ(CInSpreadAndPages::GetPageNr(pages[4]), 4);
    EXPECT_EQ(CInSpreadAndPages::GetPageNr(db->Root().masterSpreads.front()), -1);

    // The frame sits on the first spread, whose page came with the document and has A-Master, so
    // that name is expected.
    lh::UID frame = lh::NewFrame(*db, db->Root().spreads.front(), db->Root().layers.front(), {10, 10, 50, 50});
    lh::HostString name;
    ASSERT_EQ(CInSpreadAndPages::GetMasterPageNameForGraphicFrame({db, frame}, name), 0);
    EXPECT_EQ(name.GetUTF8(), "A-Master");

    // The stubs.
    CInFixedValue v;
    EXPECT_EQ(adapter.SetPageSize(&v, &v), 29015);
    EXPECT_EQ(adapter.GetBaselineInfo(&v, &v), 29015);
    EXPECT_EQ(adapter.MakePreview(nullptr, 1, 0, &v, &v, &v, &v), -1);
}

TEST_F(PagesAdapter, OverrideLinkedMasterItemsTakesOnlyItemsWithPlugInData)
{
    lh::UID master = db->Root().masterSpreads.front();
    lh::UID layer = db->Root().layers.front();
    lh::UID linked = lh::NewFrame(*db, master, layer, {10, 10, 50, 50});
    // A second master item without stored data. It must stay on the master, so exactly one item is
    // expected on the spread below.
    lh::NewFrame(*db, master, layer, {100, 10, 150, 50});
    char bytes[] = "link";
    // Data in the default slot is what makes the item count as linked. The five bytes include the
    // terminating zero.
    ZMDataPersist::QueryFrom({db, linked})->SetBytes(kDefaultSlotID, bytes, sizeof bytes);
    db->Get(pages[1])->master = master;
    EXPECT_EQ(CInSpreadAndPages::OverrideLinkedMasterItems({db, pages[2]}), 0) << "no master: nothing to do";
    ASSERT_EQ(CInSpreadAndPages::OverrideLinkedMasterItems({db, pages[1]}), 0);
    std::vector<lh::UID> items = lh::TopLevelItems(*db, db->Root().spreads[1]);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(db->Get(items.front())->overrides, linked);

    CInLayoutHelpers helpers;
    EXPECT_EQ(helpers.OverrideLinkedMasterPageItems(0), -1);
    // The helper takes a page number, so 2 is pages[1], overridden above. A repeated call must not
    // make a second copy.
    EXPECT_EQ(helpers.OverrideLinkedMasterPageItems(2), 0) << "already overridden";
    EXPECT_EQ(lh::TopLevelItems(*db, db->Root().spreads[1]).size(), 1u);
}

TEST_F(PagesAdapter, AutoTextOverrideTakesTheItemsTheLinkServiceFlags)
{
    lh::UID master = db->Root().masterSpreads.front();
    lh::UID layer = db->Root().layers.front();
    lh::UID autoText = lh::NewFrame(*db, master, layer, {10, 10, 50, 50});
    lh::UID other = lh::NewFrame(*db, master, layer, {100, 10, 150, 50});
    lh::UIDRef page{db, pages[0]};
    EXPECT_EQ(CInSpreadAndPages::OverrideLinkedMasterItemsForAutoText(page), -1) << "no core";

    FakeCore core(nullptr, false);
    inSetCoreHandler(&core);
    // Takes the core away when the test ends, also when an assertion returns early. Declared after
    // the core, it is destroyed first, so the handler does not outlive the object it points to.
    struct Unbind {
        ~Unbind() { inSetCoreHandler(nullptr); }
    } unbind;
    // A flag value that does not ask for automatic text: the call succeeds but overrides nothing.
    // The value 0x21 set further down does ask for it.
    core.linkFlags[other] = 0x10;
    EXPECT_EQ(CInSpreadAndPages::OverrideLinkedMasterItemsForAutoText(page), 0);
    EXPECT_TRUE(lh::TopLevelItems(*db, db->Root().spreads[0]).empty()) << "nothing flagged for automatic text";

    core.linkFlags[autoText] = 0x21;
    ASSERT_EQ(CInSpreadAndPages::OverrideLinkedMasterItemsForAutoText(page), 0);
    std::vector<lh::UID> items = lh::TopLevelItems(*db, db->Root().spreads[0]);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(db->Get(items.front())->overrides, autoText);
    // One release for each of the two calls made with the core bound. The first call, without a
    // core, had no service to release.
    EXPECT_EQ(core.linkServicesReleased, 2);

    core.answerLinkService = false;
    EXPECT_EQ(CInSpreadAndPages::OverrideLinkedMasterItemsForAutoText(page), -1);
}

TEST_F(PagesAdapter, ClosedDocumentIsRefused)
{
    lh::Application::Get().CloseDocument(db);
    // The adapter is still bound to the closed document, so it has to notice this itself: a count
    // of 0 and failures, without touching the document.
    EXPECT_EQ(adapter.GetPageCount(), 0);
    EXPECT_EQ(adapter.GotToPage(1), -1);
    EXPECT_EQ(adapter.Initalize(-1), -1);
}

TEST_F(PagesAdapter, AMasterTextFrameWithAHiddenLinkCountsAsLinked)
{
    lh::UID master = db->Root().masterSpreads.front();
    lh::UID text = lh::CreateTextFrame(*db, lh::SpreadLayerOf(*db, master, db->Root().layers.front()), {10, 10, 200, 60});
    ASSERT_NE(text, lh::kInvalidUID);
    lh::UID story = db->Get(text)->story;
    db->Get(story)->paragraphs = {{"Body", u"0123456789"}};
    db->Get(pages[1])->master = master;
    RegisterHiddenText();  // gives the pages adapter the plug-in's hidden links
    auto* link = static_cast<IOS_HiddenLink*>(CreateHostAdapter(kZIMObjHiddenLink));
    ASSERT_NE(link, nullptr);
    const long type = static_cast<long>(HiddenLinkTypeArgument(kDefaultLinkType));
    ASSERT_EQ(link->Initalize(static_cast<long>(text), type, type, 0, 0), 0);
    std::string linkString = "TOlv1\t1\t2\t\t";
    ASSERT_EQ(link->CreateHiddenLink(linkString.data(), 2, 5), 1);
    link->Release();
    // The link is kept with the text and not in the frame's store. The override below can
    // therefore only come from the hidden link.
    EXPECT_EQ(ZMDataPersist::QueryFrom({db, text})->GetSlugCount(), 0) << "its store holds no slot";

    // The check without hidden links has to come first. Once the frame is overridden, the spread
    // is no longer empty.
    UnregisterHiddenText();
    ASSERT_EQ(CInSpreadAndPages::OverrideLinkedMasterItems({db, pages[1]}), 0);
    EXPECT_TRUE(lh::TopLevelItems(*db, db->Root().spreads[1]).empty()) << "without hidden links only slots count";
    RegisterHiddenText();
    ASSERT_EQ(CInSpreadAndPages::OverrideLinkedMasterItems({db, pages[1]}), 0);
    std::vector<lh::UID> items = lh::TopLevelItems(*db, db->Root().spreads[1]);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(db->Get(items.front())->overrides, text);
    UnregisterHiddenText();
}

}  // namespace
