// test_pages.cpp — page changes of the layout host: items stay with their pages through moves,
// insertions and re-spreading; deleting pages takes their items and never every page; master
// items are overridden once; moving items between layers; resizing; a story's frame list and
// the text index under a point.
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "layouthost/LHCommands.h"
#include "layouthost/LHDocumentFile.h"
#include "layouthost/LHInterface.h"
#include "layouthost/LHLinks.h"
#include "layouthost/LHPages.h"
#include "layouthost/LHSession.h"
#include "layouthost/LHStories.h"
#include "layouthost/LHTextFrames.h"
#include "layouthost/testing.h"
#include "lh_test_support.h"

namespace {

// Three single-page spreads of 100 x 200 pt, each page holding one frame 10 pt in from its
// top-left corner.
class Pages : public lh_test::HostTest {
protected:
    // Builds the document that the tests start from: three spreads of one page, with frames[i]
    // standing on pages[i]. The two lists match by position because both follow the spread order,
    // and tests rely on that when they pair frames with pages.
    void SetUp() override
    {
        HostTest::SetUp();
        lh::PageSetupPrefs setup;
        setup.width = 100;
        setup.height = 200;
        setup.pages = 3;
        lh::InitNewDocument(db, setup);
        layer = db.Root().layers.front();
        // A page stands at the origin of its own spread here, so the spread coordinates 10, 10 are
        // also the offset on the page. The frame is 40 x 40 pt and ends at 50, 50.
        for (lh::UID spread : db.Root().spreads)
            frames.push_back(lh::NewFrame(db, spread, layer, {10, 10, 50, 50}));
        pages = lh::AllPages(db);
    }

    // Gives a frame's top-left corner relative to its page by subtracting the page's bounds from
    // the frame's, both in pasteboard coordinates. The answer stays the same wherever the page is
    // moved, provided the frame travelled with it. It depends on OwnerPage, so a frame that fell
    // to another page shows up as a different offset.
    lh::PMPoint OffsetOnPage(lh::UID frame)
    {
        lh::PMRect f = lh::PathBoundsInPasteboard(db, frame);
        lh::PMRect p = lh::PageBounds(db, lh::OwnerPage(db, frame));
        return {f.left - p.left, f.top - p.top};
    }

    lh::Database db;
    lh::UID layer = lh::kInvalidUID;
    // Holds the frames in the order of the spreads they were made on. The list is not updated
    // afterwards, so after a deletion it can name objects that no longer exist.
    std::vector<lh::UID> frames;
    // Holds the pages in their first order. Tests compare later orders against it, so it must not
    // be refreshed after a change.
    std::vector<lh::UID> pages;
};

TEST_F(Pages, MovedPageTakesItsItemsAndKeepsTheOthersInPlace)
{
    // Page 1 after page 3, into the third spread beside it.
    ASSERT_EQ(lh::MovePage(db, pages[0], db.Root().spreads[2], 1), lh::kSuccess);
    EXPECT_EQ(lh::OwnerPage(db, frames[0]), pages[0]);
    // Checks the spread as well as the page: the frame started in the first spread and must now
    // hang in the third, or it would be left behind when the pages are spread again.
    EXPECT_EQ(lh::GetSpread(db, frames[0]), db.Root().spreads[2]);
    EXPECT_EQ(OffsetOnPage(frames[0]), (lh::PMPoint{10, 10}));
    EXPECT_EQ(lh::OwnerPage(db, frames[2]), pages[2]);
    EXPECT_EQ(OffsetOnPage(frames[2]), (lh::PMPoint{10, 10}));

    // Re-spreading leaves one page a spread, the pages in their new order, items with them.
    ASSERT_EQ(lh::ShufflePages(db), lh::kSuccess);
    // The third spread held page 3 and then page 1 after the move, so reading the spreads in order
    // gives pages 2, 3, 1.
    EXPECT_EQ(lh::AllPages(db), (std::vector<lh::UID>{pages[1], pages[2], pages[0]}));
    ASSERT_EQ(db.Root().spreads.size(), 3u);
    // The index pairs a frame with its first page, not with a place in the new order: frames[0]
    // must still be on pages[0], although that page is now last.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(lh::OwnerPage(db, frames[i]), pages[i]) << i;
        EXPECT_EQ(OffsetOnPage(frames[i]), (lh::PMPoint{10, 10})) << i;
    }
}

TEST_F(Pages, FacingPagesSpreadAsFirstAloneThenPairs)
{
    // The flag is set straight in the root, and the pages are laid out by the call to ShufflePages
    // that follows. Three pages then need two spreads: page 1 alone, pages 2 and 3 together.
    db.Root().facingPages = true;
    ASSERT_EQ(lh::ShufflePages(db), lh::kSuccess);
    ASSERT_EQ(db.Root().spreads.size(), 2u);
    EXPECT_EQ(db.Get(db.Root().spreads[0])->pages, (std::vector<lh::UID>{pages[0]}));
    EXPECT_EQ(db.Get(db.Root().spreads[1])->pages, (std::vector<lh::UID>{pages[1], pages[2]}));
    // Page 3 now stands right of page 2, its frame with it.
    EXPECT_EQ(lh::PageBounds(db, pages[2]).left, 100);
    EXPECT_EQ(lh::OwnerPage(db, frames[2]), pages[2]);
    // The page's left edge went from 0 to 100, so the frame's left edge in the pasteboard has to
    // be 110 for the offset to remain 10.
    EXPECT_EQ(OffsetOnPage(frames[2]), (lh::PMPoint{10, 10}));
}

TEST_F(Pages, InsertedPagePushesLaterPagesWithTheirItems)
{
    lh::UID master = db.Root().masterSpreads.front();
    // Position 0 in the second spread puts the new page before the old page 2, so it becomes index
    // 1 of the document.
    lh::UID page = lh::InsertPage(db, db.Root().spreads[1], 0, master);
    ASSERT_NE(page, lh::kInvalidUID);
    EXPECT_EQ(db.Get(page)->master, master);
    EXPECT_EQ(lh::AllPages(db)[1], page);
    EXPECT_EQ(lh::OwnerPage(db, frames[1]), pages[1]);
    // The owner and the offset are checked together: a frame left at its old coordinates while its
    // page gave way would fail one of them.
    EXPECT_EQ(OffsetOnPage(frames[1]), (lh::PMPoint{10, 10}));
}

TEST_F(Pages, DeletingPagesTakesTheirItemsButNeverEveryPage)
{
    // The refusal must come before anything is removed, which is why the page count is checked
    // again right after it.
    EXPECT_EQ(lh::DeletePages(db, pages), lh::kFailure);
    EXPECT_EQ(lh::AllPages(db).size(), 3u);
    EXPECT_EQ(lh::DeletePages(db, {frames[0]}), lh::kFailure) << "not a page";

    // A section refers to its start page by UID. It is put on the page about to be deleted, so
    // that a reference left dangling would be seen in the root's section list.
    lh::Section section;
    section.startPage = pages[1];
    section.startNumber = 5;
    ASSERT_EQ(lh::SetSection(db, section), lh::kSuccess);
    ASSERT_EQ(lh::DeletePages(db, {pages[1]}), lh::kSuccess);
    EXPECT_EQ(lh::AllPages(db), (std::vector<lh::UID>{pages[0], pages[2]}));
    EXPECT_FALSE(db.Exists(frames[1]));
    // The frame on page 3 guards against deleting too much: its page moves up to second place but
    // keeps its item.
    EXPECT_TRUE(db.Exists(frames[2]));
    EXPECT_EQ(db.Root().spreads.size(), 2u) << "the emptied spread goes";
    EXPECT_TRUE(db.Root().sections.empty()) << "the section that started there goes";
}

// A page's index is worked out once for all pages and kept until the spreads or pages may
// have changed, by any road: the page functions, commands and their roll-back, undo and redo,
// a restored snapshot, the root or a spread changed in place.
TEST_F(Pages, PageIndexesFollowEveryChangeOfTheSpreadsAndPages)
{
    // The list grows as the steps below add pages and loses none, so deleted pages are still asked
    // about and must answer -1.
    std::vector<lh::UID> known = pages;  // every page the document has held
    // Compares PageIndex with the page's place in the list from AllPages, once for ordinary pages
    // and once for masters. A page missing from the list asked for must give -1, so a master page
    // is -1 among the ordinary ones and the other way round. Calling it also leaves the indexes
    // worked out, ready to become stale at the next change.
    auto expectIndexes = [&](const char* after) {
        for (bool masters : {false, true}) {
            std::vector<lh::UID> order = lh::AllPages(db, masters);
            for (lh::UID page : known) {
                auto at = std::find(order.begin(), order.end(), page);
                EXPECT_EQ(lh::PageIndex(db, page, masters), at == order.end() ? -1 : at - order.begin())
                    << "page " << page << (masters ? " among masters" : "") << " after " << after;
            }
        }
    };
    // Runs a command class on a list of items through ProcessCommand, so that the change can be
    // undone and redone. The direct page functions are covered by other steps.
    auto command = [&](lh::ClassID cls, std::vector<lh::UID> items) {
        std::unique_ptr<lh::Command> cmd = lh::CreateCommand(cls);
        cmd->SetItemList(lh::UIDList(&db, items));
        return lh::ProcessCommand(cmd.get());
    };
    // Taken before the first change and put back by the last step, when the pages added in between
    // must drop out of the indexes again.
    lh::DatabaseContent fresh = db.Snapshot();
    known.push_back(db.Get(db.Root().masterSpreads.front())->pages.front());
    expectIndexes("the start");

    // Asked again and again, and after changes that leave the pages alone: worked out once.
    long builds = lh_testing::PageIndexBuilds();
    for (int k = 0; k < 5; ++k)
        expectIndexes("nothing");
    ASSERT_EQ(lh::ResizePath(db, frames[0], 30, 30), lh::kSuccess);
    db.Get(frames[1])->name = "renamed";
    expectIndexes("a frame resized");
    // The resize and the rename touch frames, not spreads or pages, so the count must equal the
    // one taken after the first check. A rebuild on every object change would still give right
    // indexes but would fail here.
    EXPECT_EQ(lh_testing::PageIndexBuilds(), builds);

    // The steps run in table order on one document, and the order matters: undo needs the deletion
    // before it, redo needs that undo, and the restore comes last. ASSERT_EQ inside a step needs a
    // function returning void and leaves that step alone, so the loop carries on after a failure.
    struct Change {
        const char* what;
        std::function<void()> run;
    } const changes[] = {
        {"a page inserted", [&] { known.push_back(lh::InsertPage(db, db.Root().spreads[1], 0, db.Root().masterSpreads.front())); }},
        {"a page moved", [&] { ASSERT_EQ(lh::MovePage(db, pages[0], db.Root().spreads[2], 1), lh::kSuccess); }},
        {"a page deleted by command", [&] { ASSERT_EQ(command(lh::kDeletePageCmdClass, {pages[1]}), lh::kSuccess); }},
        {"undo", [&] { ASSERT_EQ(db.Undo(), lh::kSuccess); }},
        {"redo", [&] { ASSERT_EQ(db.Redo(), lh::kSuccess); }},
        {"a sequence rolled back",
         [&] {
             lh::BeginCommandSequence("Delete and fail");
             ASSERT_EQ(command(lh::kDeletePageCmdClass, {pages[2]}), lh::kSuccess);
             // Asks for the indexes while the page is deleted inside the sequence. They now
             // describe the state about to be rolled back, so the roll-back has to discard them.
             expectIndexes("a page deleted in the sequence");
             // The global error makes the sequence end as failed, which rolls back the deletion of
             // pages[2].
             lh::SetGlobalErrorCode(lh::kFailure);
             ASSERT_NE(lh::EndCommandSequence(), lh::kSuccess);
         }},
        {"the spreads reversed in the root", [&] { std::reverse(db.Root().spreads.begin(), db.Root().spreads.end()); }},
        {"pages swapped in their spreads",
         [&] {
             // The root is read through a const reference and its spread list copied, so no
             // changeable access to the root is asked for. The swap then reaches the page lists
             // through Get on the spreads, and that road must refresh the indexes by itself.
             const std::vector<lh::UID> spreads = std::as_const(db).Root().spreads;
             std::swap(db.Get(spreads.front())->pages, db.Get(spreads.back())->pages);
         }},
        {"a master page added", [&] { known.push_back(lh::AddPage(db, lh::NewSpread(db, true, "B-Master"), 10, 10)); }},
        {"the first state restored", [&] { db.Restore(fresh); }},
    };
    for (const Change& c : changes) {
        expectIndexes("the change before");  // kept from before the change, until it is made
        c.run();
        expectIndexes(c.what);
    }
}

TEST_F(Pages, MasterItemIsOverriddenOncePerPage)
{
    lh::UID master = db.Root().masterSpreads.front();
    // The frame is made on a master spread, and this is what makes it a master item. The same call
    // on an ordinary spread gives an ordinary frame, as the refusal for frames[0] shows.
    lh::UID item = lh::NewFrame(db, master, layer, {20, 30, 40, 60});
    EXPECT_TRUE(lh::CanOverrideMasterItem(db, item, pages[1]));
    EXPECT_FALSE(lh::CanOverrideMasterItem(db, frames[0], pages[1])) << "not a master item";

    lh::UID copy = lh::kInvalidUID;
    ASSERT_EQ(lh::OverrideMasterItem(db, item, pages[1], &copy), lh::kSuccess);
    // The copy names the master item it replaces. It stands on the page at the same offset, 20,
    // 30, that the item has on the master.
    EXPECT_EQ(db.Get(copy)->overrides, item);
    EXPECT_EQ(lh::OwnerPage(db, copy), pages[1]);
    EXPECT_EQ(OffsetOnPage(copy), (lh::PMPoint{20, 30}));
    EXPECT_FALSE(lh::CanOverrideMasterItem(db, item, pages[1]));
    // The second attempt leaves out the last argument, so a caller that does not need the new UID
    // may omit it.
    EXPECT_EQ(lh::OverrideMasterItem(db, item, pages[1]), lh::kFailure);
    EXPECT_TRUE(lh::CanOverrideMasterItem(db, item, pages[2])) << "other pages still can";

    // Page 3 could take the override a moment ago. Removing its master is the one thing changed,
    // so the refusal comes from that.
    db.Get(pages[2])->master = lh::kInvalidUID;
    EXPECT_FALSE(lh::CanOverrideMasterItem(db, item, pages[2])) << "page without master";
}

TEST_F(Pages, OverridesAndColumnCapacitiesSurviveTheDocumentFile)
{
    lh::UID master = db.Root().masterSpreads.front();
    lh::UID item = lh::NewFrame(db, master, layer, {20, 30, 40, 60});
    lh::UID copy = lh::kInvalidUID;
    ASSERT_EQ(lh::OverrideMasterItem(db, item, pages[0], &copy), lh::kSuccess);
    lh::UID text = lh::CreateTextFrame(db, lh::SpreadLayerOf(db, db.Root().spreads[0], layer), {0, 0, 50, 50});
    db.Get(text)->columnCapacity = 12;

    std::string error;
    lh::Database again;
    // Reads into a second database, so nothing can be answered from the first. The UIDs are kept
    // by the file, which is why copy, text and item can be looked up in the new one.
    ASSERT_EQ(lh::ReadDocument(lh::WriteDocument(db), again, &error), lh::kSuccess) << error;
    EXPECT_EQ(again.Get(copy)->overrides, item);
    EXPECT_EQ(again.Get(text)->columnCapacity, 12);
    EXPECT_FALSE(lh::CanOverrideMasterItem(again, item, pages[0])) << "still overridden after reading";

    // An override naming something that is no master item is refused.
    db.Get(copy)->overrides = frames[1];
    // frames[1] exists but stands on an ordinary spread, so a check that the UID merely exists
    // would let it pass. The error text must name the field at fault.
    lh::Database bad;
    EXPECT_NE(lh::ReadDocument(lh::WriteDocument(db), bad, &error), lh::kSuccess);
    EXPECT_NE(error.find("overrides"), std::string::npos) << error;
}

TEST_F(Pages, ItemsMoveToAnotherLayerUnlessItIsLocked)
{
    lh::UID top = lh::NewDocumentLayer(db, "Top");
    ASSERT_EQ(lh::MoveItemsToLayer(db, {frames[0]}, top), lh::kSuccess);
    EXPECT_EQ(lh::ItemLayer(db, frames[0]), top);
    EXPECT_EQ(OffsetOnPage(frames[0]), (lh::PMPoint{10, 10}));

    // The frame now sits on the unlocked new layer, so it is the lock on the destination that
    // refuses the move back.
    db.Get(layer)->locked = true;
    EXPECT_EQ(lh::MoveItemsToLayer(db, {frames[0]}, layer), lh::kFailure);
    EXPECT_EQ(lh::MoveItemsToLayer(db, {frames[0]}, pages[0]), lh::kFailure) << "not a layer";
}

TEST_F(Pages, ResizeKeepsTheTopLeftCornerAndRefusesGroups)
{
    ASSERT_EQ(lh::ResizePath(db, frames[0], 70, 15), lh::kSuccess);
    // The new size of 70 x 15 is measured from the corner at 10, 10, giving 10 + 70 = 80 and 10 +
    // 15 = 25.
    lh_test::ExpectRectNear(lh::PathBoundsInPasteboard(db, frames[0]), {10, 10, 80, 25});
    EXPECT_EQ(lh::ResizePath(db, frames[0], 0, 15), lh::kFailure);

    lh::UID other = lh::NewFrame(db, db.Root().spreads[0], layer, {60, 60, 90, 90});
    lh::UID group = lh::GroupItems(db, lh::UIDList(&db, {frames[0], other}));
    ASSERT_NE(group, lh::kInvalidUID);
    EXPECT_EQ(lh::ResizePath(db, group, 10, 10), lh::kFailure);
}

TEST_F(Pages, FailedPageCommandLeavesTheDocumentAsItWas)
{
    lh::DatabaseContent before = db.Snapshot();
    std::unique_ptr<lh::Command> cmd = lh::CreateCommand(lh::kDeletePageCmdClass);
    ASSERT_NE(cmd, nullptr);
    // The command is given every page, which DeletePages refuses. Objects and root are compared
    // separately, so neither a lost item nor a changed spread list can go unnoticed.
    cmd->SetItemList(lh::UIDList(&db, pages));
    EXPECT_NE(lh::ProcessCommand(cmd.get()), lh::kSuccess);
    EXPECT_EQ(db.Content().objects, before.objects);
    EXPECT_EQ(db.Root(), before.root);
}

// A story of 30 characters threaded through a two-column frame with 10 characters a column
// and a second frame that takes the rest.
TEST_F(Pages, FrameListGivesEachColumnItsRange)
{
    lh::UID spread = db.Root().spreads[0];
    lh::UID sl = lh::SpreadLayerOf(db, spread, layer);
    lh::UID first = lh::CreateTextFrame(db, sl, {0, 0, 100, 100});
    ASSERT_NE(first, lh::kInvalidUID);
    lh::UID story = db.Get(first)->story;
    // The text is 26 letters and 4 digits, 30 characters. With 10 to a column, the first frame
    // takes 0-10 and 10-20 and leaves 20-30.
    db.Get(story)->paragraphs = {{"", u"abcdefghijklmnopqrstuvwxyz0123"}};
    db.Get(first)->columns = 2;
    db.Get(first)->columnCapacity = 10;
    lh::UID second = lh::NewFrame(db, spread, layer, {0, 120, 100, 180});
    // Naming the same story threads the second frame after the first. No capacity is set on it, so
    // it takes what remains.
    db.Get(second)->story = story;

    std::vector<lh::TextColumn> list = lh::StoryFrameList(db, story);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].start, 0);
    EXPECT_EQ(list[1].start, 10);
    EXPECT_EQ(list[2].frame, second);
    EXPECT_EQ(list[2].start, 20);
    EXPECT_EQ(list[2].end, 30);

    // A column owns its start but not its end: index 9 is in column 0 and index 10 in column 1.
    // The last column also answers for 30, the position after the last character, while 31 and -1
    // lie outside the story and give -1.
    struct Case {
        int32_t index;
        long column;
    };
    for (const Case& c : {Case{0, 0}, Case{9, 0}, Case{10, 1}, Case{25, 2}, Case{30, 2}, Case{31, -1}, Case{-1, -1}})
        EXPECT_EQ(lh::FrameListIndexOf(db, story, c.index), c.column) << c.index;

    // The second column of the first frame spans x 50-100: halfway down is its middle.
    EXPECT_EQ(lh::TextIndexAtPoint(db, first, {75, 50}), 15);
    EXPECT_EQ(lh::TextIndexAtPoint(db, first, {25, 0}), 0);
    // The point 25, 150 lies within the second frame of the same story, yet the answer is -1
    // because the question is put to the first frame, which ends at 100.
    EXPECT_EQ(lh::TextIndexAtPoint(db, first, {25, 150}), -1) << "outside the frame";
}

}  // namespace
