// test_page_item_iterator.cpp — the page-item iterator over a document of the layout host:
// the order items are handed out in (groups opened, frames inside frames, inline frames),
// the flag filters, pasteboard items, master mode and applied masters, the page range, and
// the end of a walk whose document went away.
#include <string>
#include <vector>

#include "InLayoutHelpers.h"
#include "InSpecial.h"
#include "layouthost/LHLayout.h"
#include "layouthost/LHLinks.h"
#include "layouthost/LHSession.h"
#include "layouthost/LHStories.h"
#include "plugin_test_support.h"

namespace {

// Spread 1: pages 1 and 2 (x 0-595, 595-1190); spread 2: page 3. Masters: "A-Master" with
// two pages applied to pages 1 and 2; page 3 has none.
// Page 1, back to front: f1 (a picture), g1 (a group of f2 and f3), f4 (holding the frame
// f5), t1 (text, whose story holds the inline frame i1), pb (on the pasteboard right of
// page 2). Page 2: t2, the story's second frame. Page 3: f6. Master pages: m1 and m2.
class PageItems : public plugin_test::FreshHost {
protected:
    void SetUp() override
    {
        FreshHost::SetUp();
        CInLayoutHelpers::sIsMasterModeOn = 0;
        lh::Application& app = lh::Application::Get();
        db = app.NewDocument("walk");
        lh::UID layer = db->Root().layers.front();
        lh::UID s1 = db->Root().spreads.front();
        lh::UID master = db->Root().masterSpreads.front();
        lh::AddPage(*db, s1, 595, 842);
        lh::AddPage(*db, master, 595, 842);
        lh::UID s2 = lh::NewSpread(*db, false);
        lh::AddPage(*db, s2, 595, 842);
        std::vector<lh::UID> pages = lh::AllPages(*db);
        ASSERT_EQ(pages.size(), 3u);
        for (int i = 0; i < 2; ++i) {
            db->Get(pages[i])->master = master;
            db->Get(pages[i])->masterIndex = i;
        }
        db->Get(pages[2])->master = lh::kInvalidUID;

        f1 = lh::NewFrame(*db, s1, layer, {10, 10, 100, 100});
        lh::UID image = db->NewUID(lh::kImageClass);
        lh::AttachChild(*db, f1, image);
        f2 = lh::NewFrame(*db, s1, layer, {110, 10, 200, 100});
        f3 = lh::NewFrame(*db, s1, layer, {210, 10, 300, 100});
        g1 = lh::GroupItems(*db, lh::UIDList(db, {f2, f3}));
        ASSERT_NE(g1, lh::kInvalidUID);
        f4 = lh::NewFrame(*db, s1, layer, {10, 200, 300, 400});
        f5 = lh::NewFrame(*db, s1, layer, {20, 210, 100, 300});
        lh::DetachChild(*db, f5);
        lh::AttachChild(*db, f4, f5);
        t1 = lh::CreateTextFrame(*db, app.ViewOf(db)->ActiveSpreadLayer(), {10, 500, 300, 800});
        ASSERT_NE(t1, lh::kInvalidUID);
        lh::UID story = db->Get(t1)->story;
        i1 = lh::NewInlineFrame(*db, story, 0, 20, 20);
        ASSERT_NE(i1, lh::kInvalidUID);
        pb = lh::NewFrame(*db, s1, layer, {1250, 10, 1300, 60});
        t2 = lh::NewFrame(*db, s1, layer, {700, 100, 900, 300});
        db->Get(t2)->story = story;
        f6 = lh::NewFrame(*db, s2, layer, {10, 10, 100, 100});
        m1 = lh::NewFrame(*db, master, layer, {10, 10, 50, 50});
        m2 = lh::NewFrame(*db, master, layer, {700, 10, 750, 50});
    }

    // Every box a walk hands out.
    std::vector<lh::UID> Walk(long first, long last, short type, long flags)
    {
        CInSpecial walk;
        EXPECT_EQ(walk.Initalize(first, last, type, flags), 0);
        std::vector<lh::UID> out;
        for (int guard = 0; guard < 1000 && walk.Nextbox() == 1; ++guard)
            out.push_back(static_cast<lh::UID>(walk.GetCurBox()));
        EXPECT_EQ(walk.GetCurBox(), lh::kInvalidUID) << "no current box after the end";
        return out;
    }

    lh::Database* db = nullptr;
    lh::UID f1 = 0, f2 = 0, f3 = 0, g1 = 0, f4 = 0, f5 = 0, t1 = 0, i1 = 0, pb = 0, t2 = 0, f6 = 0, m1 = 0, m2 = 0;
};

TEST_F(PageItems, PicturesComeAfterWhatIsInsideThemPageByPage)
{
    // The core's scan: type 0, pictures. i1 comes twice: its story runs over pages 1 and 2.
    EXPECT_EQ(Walk(1, 3, 0, 0x0002), (std::vector<lh::UID>{f1, f2, f3, f5, f4, i1, pb, i1, f6}));
    // The bit the core adds for normal pages changes nothing.
    EXPECT_EQ(Walk(1, 3, 0, 0x0402), Walk(1, 3, 0, 0x0002));
    // Type 1 leaves inline frames closed; groups and frames inside frames are still opened.
    EXPECT_EQ(Walk(1, 3, 1, 0x0002), (std::vector<lh::UID>{f1, f2, f3, f5, f4, pb, f6}));
}

TEST_F(PageItems, FlagsChooseWhatPasses)
{
    struct Case {
        const char* what;
        long flags;
        std::vector<lh::UID> want;
    } cases[] = {
        {"nothing wanted", 0, {}},
        {"text frames", 0x0001, {t1, t2}},
        {"first of thread only", 0x0021, {t1}},
        {"not first of thread", 0x0041, {t2}},
        {"any frame", 0x0800, {f1, f2, f3, f5, f4, i1, t1, pb, i1, t2, f6}},
        {"tables: the host has none", 0x4000, {}},
        {"raw: the host's list, nothing opened or tested", 0x8000, {f1, g1, f4, t1, pb, t2, f6}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Walk(1, 3, 0, c.flags), c.want) << c.what;
}

TEST_F(PageItems, MasterModeAndAppliedMastersWalkTheMasterPages)
{
    // Applied masters: the master page's items for pages 1 and 2; page 3 has none.
    EXPECT_EQ(Walk(1, 3, 0, 0x1002), (std::vector<lh::UID>{m1, m2}));
    EXPECT_EQ(Walk(2, 2, 0, 0x1002), (std::vector<lh::UID>{m2}));
    // Master mode is copied at Initalize: page 1 is the first master page.
    CInLayoutHelpers helpers;
    EXPECT_EQ(helpers.SetMasterPageMode(1), 1);
    CInSpecial walk;
    walk.Initalize(2, 2, 0, 0x0002);
    helpers.SetMasterPageMode(0);
    ASSERT_EQ(walk.Nextbox(), 1);
    EXPECT_EQ(walk.GetCurBox(), m2);
    EXPECT_EQ(walk.Nextbox(), 0);
    EXPECT_EQ(helpers.GetPageCount(), 3);
    EXPECT_EQ(helpers.GetMasterPageCount(), 2);
}

TEST_F(PageItems, ThePageRangeAndAWalkWhoseDocumentWentAway)
{
    EXPECT_TRUE(Walk(3, 2, 0, 0x0002).empty()) << "first after last";
    EXPECT_EQ(Walk(3, 99, 0, 0x0002), std::vector<lh::UID>{f6}) << "ends at the first page that is not there";
    EXPECT_EQ(Walk(2, 2, 0, 0x0002), std::vector<lh::UID>{i1}) << "empty pages are passed over";

    CInSpecial walk;
    walk.Initalize(1, 3, 0, 0x0002);
    ASSERT_EQ(walk.Nextbox(), 1);
    lh::Application::Get().CloseDocument(db);
    lh::Application::Get().NewDocument("other");
    EXPECT_EQ(walk.Nextbox(), 0) << "the walk ends: the rest of the page is not looked at";
    EXPECT_EQ(walk.GetCurBox(), lh::kInvalidUID);
}

TEST_F(PageItems, AnInlineFrameComesOncePerPage)
{
    // Two frames of one story on page 3: its inline frame is handed out once there.
    lh::UID s2 = db->Root().spreads.back();
    lh::UID ta = lh::CreateTextFrame(*db, lh::SpreadLayerOf(*db, s2, db->Root().layers.front()), {10, 200, 200, 300});
    ASSERT_NE(ta, lh::kInvalidUID);
    lh::UID tb = lh::NewFrame(*db, s2, db->Root().layers.front(), {10, 400, 200, 500});
    db->Get(tb)->story = db->Get(ta)->story;
    lh::UID i2 = lh::NewInlineFrame(*db, db->Get(ta)->story, 0, 10, 10);
    EXPECT_EQ(Walk(3, 3, 0, 0x0002), (std::vector<lh::UID>{f6, i2}));
    EXPECT_EQ(Walk(3, 3, 0, 0x0800), (std::vector<lh::UID>{f6, ta, i2, tb}));
}

TEST_F(PageItems, ASpreadOfOnePageHandsOutItsPasteboardWithThatPage)
{
    // Page 3 is its spread's only page: a frame beside it on the pasteboard and one far
    // below it come with it, after the page's own frame.
    lh::UID s2 = db->Root().spreads.back();
    lh::UID layer = db->Root().layers.front();
    lh::UID left = lh::NewFrame(*db, s2, layer, {-300, 10, -200, 100});
    lh::UID below = lh::NewFrame(*db, s2, layer, {10, 2000, 100, 2100});
    EXPECT_EQ(Walk(3, 3, 0, 0x0002), (std::vector<lh::UID>{f6, left, below}));
    EXPECT_EQ(Walk(3, 3, 0, 0x8000), (std::vector<lh::UID>{f6, left, below}));
    // Page 2, the second page of a spread of two, leaves that spread's pasteboard (pb) to
    // page 1: only the inline frame of its text frame comes.
    EXPECT_EQ(Walk(2, 2, 0, 0x0002), std::vector<lh::UID>{i1});
}

TEST_F(PageItems, EachPageIsFoundWhateverWasAskedBefore)
{
    // The first item of each page as the host lists it, for pages asked backwards, again and
    // forwards; then a spread added in front of the others moves every page one place on.
    CInSpecial walk;
    walk.Initalize(1, 3, 0, 0x8000);
    auto first = [&](int32_t page) {
        EXPECT_TRUE(walk.GetPageItems(page)) << page;
        return walk.Nextbox() == 1 ? walk.GetCurBox() : lh::kInvalidUID;
    };
    EXPECT_EQ(first(2), f6);
    EXPECT_EQ(first(0), f1);
    EXPECT_EQ(first(2), f6);
    EXPECT_EQ(first(1), t2);
    lh::UID front = lh::NewSpread(*db, false, "", 0);
    lh::AddPage(*db, front, 595, 842);
    lh::UID f7 = lh::NewFrame(*db, front, db->Root().layers.front(), {10, 10, 100, 100});
    EXPECT_EQ(first(3), f6);
    EXPECT_EQ(first(0), f7);
    EXPECT_EQ(first(1), f1);
}

TEST_F(PageItems, APageAddedToAnEarlierSpreadDuringAWalkMovesTheLaterPagesOn)
{
    // Three spreads of one page, a frame on each; page 2 (the second spread's) is asked, a
    // page is added to the first spread, and the page now third is the second spread's.
    lh::Application& app = lh::Application::Get();
    lh::Database* three = app.NewDocument("three");
    ASSERT_NE(three, nullptr);
    lh::UID layer = three->Root().layers.front();
    std::vector<lh::UID> spreads = {three->Root().spreads.front()};
    spreads.push_back(lh::NewSpread(*three, false));
    spreads.push_back(lh::NewSpread(*three, false));
    std::vector<lh::UID> frames;
    for (lh::UID spread : spreads) {
        if (three->Get(spread)->pages.empty())  // a new document may come with its first page
            lh::AddPage(*three, spread, 595, 842);
        ASSERT_EQ(three->Get(spread)->pages.size(), 1u);
        frames.push_back(lh::NewFrame(*three, spread, layer, {10, 10, 100, 100}));
    }
    ASSERT_EQ(app.FrontDocument(), three);
    CInSpecial walk;
    walk.Initalize(1, 3, 0, 0x8000);
    auto first = [&](int32_t page) {
        EXPECT_TRUE(walk.GetPageItems(page)) << page;
        return walk.Nextbox() == 1 ? walk.GetCurBox() : lh::kInvalidUID;
    };
    EXPECT_EQ(first(1), frames[1]);
    ASSERT_NE(lh::AddPage(*three, spreads[0], 595, 842), lh::kInvalidUID);
    EXPECT_EQ(first(2), frames[1]);
    EXPECT_EQ(first(3), frames[2]);
}

TEST_F(PageItems, ExpandingAListWorksOnItsOwnDatabase)
{
    lh::UIDList list(db, {g1, f4});
    CInSpecial::ExpandItems(list, 0);
    EXPECT_EQ(list.UIDs(), (std::vector<lh::UID>{f2, f3, f5, f4}));
}

TEST_F(PageItems, ExpandingPassesOverWhatTheListHoldsBeforeOrAfterTheItem)
{
    const lh::UID image = db->Get(f1)->children.front();
    struct Case {
        const char* what;
        std::vector<lh::UID> list, expanded;
    };
    for (const Case& c : {
             // f2 stands after its group: only f3 comes out of the group.
             Case{"member listed after its group", {f1, g1, f2}, {image, f1, f3, f2}},
             // f2 stands before its group: the group's f2 is left out as well.
             Case{"member listed before its group", {f2, g1}, {f2, f3}},
             // The second f4 brings f5 in; the first finds it there.
             Case{"an item twice", {f4, f4}, {f4, f5, f4}},
             Case{"a content listed before its frame", {f5, f4}, {f5, f4}},
             // A long list is searched eight UIDs at a time: f5 and f2 stand in the first and
             // second eight, f4 and the group after them.
             Case{"content and member among many items",
                  {f6, f5, f6, f6, f6, f6, f6, f6, f6, f6, f6, f6, f6, f6, f2, f6, f4, g1},
                  {f6, f5, f6, f6, f6, f6, f6, f6, f6, f6, f6, f6, f6, f6, f2, f6, f4, f3}},
         }) {
        lh::UIDList list(db, c.list);
        CInSpecial::ExpandItems(list, 0);
        EXPECT_EQ(list.UIDs(), c.expanded) << c.what;
        EXPECT_EQ(list.GetDataBase(), db) << c.what;
    }
}

}  // namespace
