// test_layout_helpers.cpp — the layout helpers over the layout host's front document: the
// selection of items, text and cells, box kinds, pages and sections, creating, deleting and
// moving boxes, the bounds of the selection, copy and paste, the drop destination with its
// codes, and the operations this host answers with a fixed value.
#include <string>
#include <vector>

#include "IOS_IntArray.h"
#include "IOS_Library.h"
#include "InDropCapture.h"
#include "InFixedValue.h"
#include "InLayoutHelpers.h"
#include "InTable.h"
#include "layouthost/LHInterface.h"
#include "layouthost/LHLayout.h"
#include "layouthost/LHLinks.h"
#include "layouthost/LHSession.h"
#include "layouthost/LHTables.h"
#include "layouthost/LHTextFrames.h"
#include "ZMData.h"
#include "plugin_test_support.h"
#include "test_int_array.h"
#include "test_string.h"

namespace {

using plugin_test::TestIntArray;

// A library whose copy boxes are given.
class TestLibrary final : public IOS_Library {
public:
    explicit TestLibrary(std::vector<long> boxes) : mBoxes(std::move(boxes)) {}
    void Release() override {}
    short GetAllItemNames(IOS_String*) override { return 0; }
    short CopyItem(char*, long, IOS_FixedValue*, IOS_FixedValue*) override { return 0; }
    // Starts the walk over the boxes again. The 0 is just its return code; the boxes come from
    // NextCopyBox.
    short SetupNextCopyBox() override
    {
        mNext = 0;
        return 0;
    }
    // Zero marks the end, so it cannot be an entry of the list. At the end the position stays put
    // and further calls go on giving 0.
    long NextCopyBox() override { return mNext < mBoxes.size() ? mBoxes[mNext++] : 0; }
    short GetSize(IOS_FixedValue*, IOS_FixedValue*, IOS_FixedValue*, IOS_FixedValue*) override { return 0; }
    short AddItem(char*) override { return 0; }
    short AddItemFromPage(char*, long) override { return 0; }
    short ReplaceItem(char*) override { return 0; }
    short ExistItem(char*) override { return 0; }
    short DeleteItem(char*) override { return 0; }
    short CopyPageContentFromDocument(char*, long, long, IOS_FixedValue*, IOS_FixedValue*, IOS_IntArray*) override { return 0; }

private:
    std::vector<long> mBoxes;
    size_t mNext = 0;
};

// One spread with pages 1 and 2 (595 x 842 each, page 2 from x 595) and a second spread with
// page 3. Page 1: f1 (a picture frame) and f2; page 2: t1, a text frame with two columns of 10
// characters each, then t2 on page 3 showing the rest of its 30-character story; g1 a group.
class Helpers : public plugin_test::FreshHost {
protected:
    void SetUp() override
    {
        FreshHost::SetUp();
        // These are static and outlive a test, so each test sets them anew: no drop has arrived,
        // and the abort flag is up so that a test can see it being taken down.
        CInDropCapture::sDropReceived = 0;
        CInDropCapture::sAbortDropTask = 1;
        lh::Application& app = lh::Application::Get();
        db = app.NewDocument("helpers");
        layer = db->Root().layers.front();
        s1 = db->Root().spreads.front();
        // The new document brings page 1 itself; this adds page 2 to the same spread, and the
        // second spread gets page 3 below.
        lh::AddPage(*db, s1, 595, 842);
        s2 = lh::NewSpread(*db, false);
        lh::AddPage(*db, s2, 595, 842);
        pages = lh::AllPages(*db);
        f1 = lh::NewFrame(*db, s1, layer, {100, 100, 200, 300});
        // The image child gives f1 a content, while f2 stays empty; both must count as the same
        // type of box.
        lh::AttachChild(*db, f1, db->NewUID(lh::kImageClass));
        f2 = lh::NewFrame(*db, s1, layer, {300, 50, 400, 150});
        t1 = lh::CreateTextFrame(*db, lh::SpreadLayerOf(*db, s1, layer), {700, 100, 900, 300});
        story = db->Get(t1)->story;
        // Thirty characters: t1 shows 2 x 10 of them, offsets 0 to 19, and leaves 20 to 29 for t2.
        // The offsets in the page tests depend on these sizes.
        db->Get(story)->paragraphs = {{"", u"abcdefghijklmnopqrstuvwxyz0123"}};
        db->Get(t1)->columns = 2;
        db->Get(t1)->columnCapacity = 10;
        t2 = lh::NewFrame(*db, s2, layer, {100, 100, 300, 300});
        // The frame is made without a story and joins the thread by taking over that of t1.
        db->Get(t2)->story = story;
        lh::UID a = lh::NewFrame(*db, s1, layer, {50, 500, 80, 530});
        lh::UID b = lh::NewFrame(*db, s1, layer, {90, 500, 120, 530});
        // Grouping puts the two small frames under g1, so they are no longer top-level items of
        // the spread.
        g1 = lh::GroupItems(*db, lh::UIDList(db, {a, b}));
    }

    lh::Database* db = nullptr;
    lh::UID layer = lh::kInvalidUID, s1 = lh::kInvalidUID, s2 = lh::kInvalidUID, story = lh::kInvalidUID;
    std::vector<lh::UID> pages;
    lh::UID f1 = 0, f2 = 0, t1 = 0, t2 = 0, g1 = 0;
    CInLayoutHelpers helpers;
};

TEST_F(Helpers, SelectionOfSeveralItemsIsWalkedButNoCurrentBox)
{
    TestIntArray both({f1, f2});
    ASSERT_EQ(helpers.SelectItemsFromArray(&both), 0);
    // With several items there is no single current box, so the answer is 0 although something is
    // selected. IsMultiSelection tells this case from an empty selection.
    EXPECT_EQ(helpers.GetCurBox(), 0);
    EXPECT_EQ(helpers.IsMultiSelection(), 1);
    // For several items the setup gives 0 and the boxes follow one by one, with a 0 at the end.
    // The single-item case further down answers differently.
    EXPECT_EQ(helpers.SetupNextSelection(), 0);
    EXPECT_EQ(helpers.NextSelection(), f1);
    EXPECT_EQ(helpers.NextSelection(), f2);
    EXPECT_EQ(helpers.NextSelection(), 0);

    ASSERT_EQ(helpers.GotoBox(f2), 0);
    EXPECT_EQ(helpers.GetCurBox(), f2);
    EXPECT_EQ(helpers.IsMultiSelection(), 0);
    EXPECT_EQ(helpers.IsTextContentMode(), 0);
    EXPECT_EQ(helpers.SelectItemsFromArray(nullptr), -1);

    // The current box comes back whole, also where it does not fit 16 bits.
    for (lh::UID uid : {lh::UID(65536), lh::UID(70000)}) {
        // Sets the number the next new object gets, so the frame has to be made directly after it;
        // the assertion checks that it was.
        db->SetNextUID(uid);
        lh::UID far = lh::NewFrame(*db, s1, layer, {600, 10, 650, 60});
        ASSERT_EQ(far, uid);
        ASSERT_EQ(helpers.GotoBox(far), 0);
        // With a single item the setup already gives the box, and NextSelection gives it once more
        // before the 0. A caller that uses both results would handle the box twice.
        EXPECT_EQ(helpers.SetupNextSelection(), long(uid));
        EXPECT_EQ(helpers.NextSelection(), long(uid));
        EXPECT_EQ(helpers.NextSelection(), 0);
    }
}

TEST_F(Helpers, TextSelectionGivesTheFrameTheModeAndTheOffsets)
{
    long start = 0, end = 0;
    EXPECT_EQ(helpers.GetTextSelectionOffset(&start, &end), -1) << "nothing selected";
    ASSERT_EQ(lh::SelectText(db, t1, 4, 9), lh::kSuccess);
    EXPECT_EQ(helpers.GetCurBox(), t1);
    EXPECT_EQ(helpers.IsTextContentMode(), 1);
    // The start offset is the result itself and the end comes through the pointer, so -1 for
    // nothing selected cannot be mistaken for an offset.
    EXPECT_EQ(helpers.GetTextSelectionOffset(&start, &end), 4);
    EXPECT_EQ(end, 9);
    // Null pointers are allowed; the start still comes back as the result.
    EXPECT_EQ(helpers.GetTextSelectionOffset(nullptr, nullptr), 4);
}

TEST_F(Helpers, CellSelectionKeepsTheTopLeftCellAndTheMultiColumnFlag)
{
    lh::UID table = lh::NewTable(*db, db->Get(t1)->story, 0, 5, 3, 10, 10);
    ASSERT_EQ(lh::SelectCells(db, table, {3, 2, 4, 2}), lh::kSuccess);
    // For a cell selection the current box is the table model, not the text frame around it. The
    // call also stores the model and the top-left cell in the statics of CInTable, which are read
    // next.
    EXPECT_EQ(helpers.GetCurBox(), table);
    EXPECT_EQ(CInTable::sTableModelUID, table);
    // The row is kept at most 1; the column stays as selected.
    EXPECT_EQ(CInTable::sTabCellTopLeft.row, 1);
    EXPECT_EQ(CInTable::sTabCellTopLeft.column, 2);
    long type = 0;
    EXPECT_EQ(helpers.GetCellType(type), 0) << "one column wide";
    EXPECT_EQ(type, 2) << "a cell with text";

    ASSERT_EQ(lh::SelectCells(db, table, {0, 1, 0, 3}), lh::kSuccess);
    // Called for its effect alone: it stores the new selection, and without it the checks below
    // would see the cell of the one before.
    helpers.GetCurBox();
    EXPECT_EQ(CInTable::sTabCellTopLeft.row, 0);
    EXPECT_EQ(helpers.GetCellType(type), -1) << "several columns";

    lh::DeselectAll();
    EXPECT_EQ(helpers.GetCurBox(), 0);
    // Asking for the current box with nothing selected also clears the stored table, so no old
    // model is left for later calls.
    EXPECT_EQ(CInTable::sTableModelUID, lh::kInvalidUID);
}

TEST_F(Helpers, BoxTypes)
{
    struct Case {
        lh::UID box;
        long type;
        short text;
    };
    // Picture and empty frames are type 2 and a text frame is 3. A group, a page, an unknown
    // number and 0 all give 0, so that answer does not say whether the object exists.
    for (const Case& c : {Case{f1, 2, 0}, Case{f2, 2, 0}, Case{t1, 3, 1}, Case{g1, 0, 0}, Case{pages[0], 0, 0}, Case{9999, 0, 0},
                          Case{0, 0, 0}}) {
        EXPECT_EQ(helpers.GetBoxType(c.box), c.type) << c.box;
        EXPECT_EQ(helpers.IsBoxTextbox(c.box), c.text) << c.box;
        EXPECT_EQ(helpers.IsBoxTable(c.box), 0) << c.box;
    }
    EXPECT_EQ(helpers.ValidBoxid(t1), 1);
    // A group is refused here although it exists in the document.
    EXPECT_EQ(helpers.ValidBoxid(g1), 0);
    // A box that is no table comes back unchanged.
    EXPECT_EQ(helpers.GetTextBoxFromTableBox(f1), f1);
}

TEST_F(Helpers, ATextFrameHoldingALinkedTableIsATableAndNoTextBox)
{
    lh::UID table = lh::NewTable(*db, story, 0, 2, 2, 20, 50);
    ASSERT_NE(table, lh::kInvalidUID);
    EXPECT_EQ(helpers.GetBoxType(t1), 3) << "a table without link information";
    EXPECT_EQ(helpers.IsBoxTextbox(t1), 1);
    unsigned char bytes[] = {1, 2, 3};
    // The data is put on the table model and not on the frame, yet it is the frame's type that
    // moves from 3 to 4. The type of a text frame therefore depends on the table in its story.
    ZMDataPersist::QueryFrom({db, table})->SetBytes(kDefaultSlotID, bytes, sizeof bytes);
    EXPECT_EQ(helpers.GetBoxType(t1), 4);
    EXPECT_EQ(helpers.IsBoxTextbox(t1), 0);
    EXPECT_EQ(helpers.IsBoxTable(t1), 0) << "the frame itself is no table model";
    // The table model itself gives 4 as well, so both numbers lead to the same type.
    EXPECT_EQ(helpers.GetBoxType(table), 4);
}

TEST_F(Helpers, PagesOfViewBoxesAndText)
{
    // The master page is counted apart and not among the three.
    EXPECT_EQ(helpers.GetPageCount(), 3);
    EXPECT_EQ(helpers.GetMasterPageCount(), 1);
    lh::LayoutView* view = lh::Application::Get().ViewOf(db);
    // Spread and page are set together, so that the view stands consistently on page 3.
    view->spread = s2;
    view->page = pages[2];
    EXPECT_EQ(helpers.GetCurPage(), 3);
    EXPECT_EQ(helpers.GetPageFromBox(t1), 2);
    EXPECT_EQ(helpers.GetPageFromBox(t2), 3);
    EXPECT_EQ(helpers.GetPageFromBox(9999), -1);
    // The two pages of this spread end at x = 2 x 595 = 1190, so a frame at 1300 lies on neither.
    lh::UID outside = lh::NewFrame(*db, s1, layer, {1300, 10, 1350, 60});
    EXPECT_EQ(helpers.GetPageFromBox(outside), -1) << "on the pasteboard";

    // Offsets 0-9 in t1's first column, 10-19 in its second, 20-29 in t2.
    struct Case {
        long offset, frame, column;
    };
    // The column is counted within its own frame and not along the thread: offset 25 is in the
    // third column of the story but in column 0 of t2. Offset 99 is past the 30 characters and
    // gives -1.
    for (const Case& c : {Case{0, t1, 0}, Case{12, t1, 1}, Case{25, t2, 0}, Case{99, t1, -1}})
        EXPECT_EQ(helpers.GetColNoRelativeToPage(t1, c.offset), c.column) << c.offset;
    // The answer is the number of the frame that shows the offset, not a page number. Offset 15 is
    // in the second column of t1 and so still gives t1.
    for (const Case& c : {Case{5, t1, 0}, Case{15, t1, 0}, Case{25, t2, 0}})
        EXPECT_EQ(helpers.GetPageFromTextboxOffset(t1, c.offset), c.frame) << c.offset;
    EXPECT_EQ(helpers.GetPageFromTextboxOffset(f1, 0), 0) << "no story";
    EXPECT_EQ(helpers.GetColNoRelativeToPage(f1, 0), -1);

    // The owner page of the frame that shows a column.
    lh::TextColumn second{t2, 0, 20, 30};
    EXPECT_EQ(helpers.GetPageUIDForTextFrame(&second), pages[2]);
    EXPECT_EQ(CInLayoutHelpers::QueryAssociatedGraphicFrame(*db, second), t2);
    // This frame exists but lies on the pasteboard, so it has no owner page.
    lh::TextColumn offPage{outside, 0, 0, 0};
    EXPECT_EQ(helpers.GetPageUIDForTextFrame(&offPage), lh::kInvalidUID);
    // A group cannot show a text column, so no frame is found for it.
    lh::TextColumn noFrame{g1, 0, 0, 0};
    EXPECT_EQ(CInLayoutHelpers::QueryAssociatedGraphicFrame(*db, noFrame), lh::kInvalidUID);
    EXPECT_EQ(helpers.GetPageUIDForTextFrame(nullptr), lh::kInvalidUID);
    // A page added before the boxes' pages moves their numbers, also for the same helpers.
    EXPECT_EQ(helpers.GetPageFromBox(t2), 3);
    // Put in at the front, the page turns the old page 3 into page 4. The call before it gives the
    // helpers a chance to keep the old number, and the two after it show that it is not used.
    lh::AddPage(*db, s1, 595, 842, 0);
    EXPECT_EQ(helpers.GetPageFromBox(t2), 4);
    EXPECT_EQ(helpers.GetPageFromBox(t2), 4);
}

TEST_F(Helpers, SectionsNumberPagesAndNameThem)
{
    plugin_test::TestString text;
    // Without a section the page's label is its plain number.
    ASSERT_EQ(helpers.GetDisplayPageFromPage(2, &text), 0);
    EXPECT_EQ(text.Text(), "2");
    // A new section on page 2, then changed: the second command modifies it.
    ASSERT_EQ(helpers.SetRelativePageNumberToPage(2, 10, lh::kUpperRoman, const_cast<char*>("S-"), const_cast<char*>("Part \x8E")), 0);
    ASSERT_EQ(db->Root().sections.size(), 1u);
    // The byte 8E is an accented e in Mac Roman, so the marker is converted from that encoding
    // before it is stored.
    EXPECT_EQ(db->Root().sections[0].marker, "Part \u00E9") << "the second text is the section's marker";
    // Page 3 is one page after the section's start, so it is 10 + 1 = 11, shown below as the
    // prefix and the Roman numeral XI.
    EXPECT_EQ(helpers.GetRelativePageNumberFromPage(3), 11);
    ASSERT_EQ(helpers.GetDisplayPageFromPage(3, &text), 0);
    EXPECT_EQ(text.Text(), "S-XI");
    // The section on page 2 is changed and no second one is made, so the count stays at 1. Null
    // texts clear what was there: the prefix is gone from the label and the marker is empty.
    ASSERT_EQ(helpers.SetRelativePageNumberToPage(2, 20, lh::kArabicNumbers, nullptr, nullptr), 0);
    EXPECT_EQ(db->Root().sections.size(), 1u);
    ASSERT_EQ(helpers.GetDisplayPageFromPage(2, &text), 0);
    EXPECT_EQ(text.Text(), "20");
    EXPECT_EQ(db->Root().sections[0].marker, "");

    // Page numbers run from 1 to 3 here; 4 and 0 lie just outside on either side.
    EXPECT_EQ(helpers.SetRelativePageNumberToPage(4, 1, 0, nullptr, nullptr), -1);
    EXPECT_EQ(helpers.GetRelativePageNumberFromPage(0), -1);
    EXPECT_EQ(helpers.GetDisplayPageFromPage(2, nullptr), -1);
    EXPECT_EQ(helpers.GetDisplayPageFromPage(4, &text), -1);
}

TEST_F(Helpers, CreateBoxOnAPageOfTheActiveLayer)
{
    CInFixedValue top(10), left(20), width(100), height(50);
    // Here 0 means that no box was made; success gives the number of the new box. The type 3
    // cannot be created, although GetBoxType uses it for text frames.
    EXPECT_EQ(helpers.CreateBox(3, &top, &left, &width, &height, 2), 0);
    EXPECT_EQ(helpers.CreateBox(2, &top, nullptr, &width, &height, 2), 0);
    EXPECT_EQ(helpers.CreateBox(2, &top, &left, &width, &height, 9), 0) << "no such page";

    long rect = helpers.CreateBox(2, &top, &left, &width, &height, 2);
    ASSERT_NE(rect, 0);
    // The position is relative to the page, and page 2 begins at x = 595: left 595 + 20 = 615,
    // right 615 + 100 = 715, top 10, bottom 10 + 50 = 60.
    EXPECT_EQ(lh::PathBoundsInPasteboard(*db, rect), (lh::PMRect{615, 10, 715, 60}));
    EXPECT_EQ(helpers.GetBoxType(rect), 2);
    // Types for creating and for asking differ: a box made with 1 is reported as 3, while 2 stays
    // 2.
    long text = helpers.CreateBox(1, &top, &left, &width, &height, 3);
    ASSERT_NE(text, 0);
    EXPECT_EQ(helpers.GetBoxType(text), 3);
    // Page 3 is on the second spread, so the box has to be made there and not on the spread in
    // view.
    EXPECT_EQ(lh::GetSpread(*db, text), s2);

    EXPECT_EQ(helpers.DeleteBox(rect), 0);
    EXPECT_FALSE(db->Exists(static_cast<lh::UID>(rect)));
    EXPECT_EQ(helpers.DeleteBox(0), -1);
    EXPECT_EQ(helpers.DeleteBox(rect), -1) << "gone already";
}

TEST_F(Helpers, CurBoxSizeUnitesTheSelection)
{
    CInFixedValue top, left, height, width;
    // With nothing selected there is a special code and not -1. Height comes before width in this
    // call, the other way round than in CreateBox.
    EXPECT_EQ(helpers.GetCurboxSize(&top, &left, &height, &width), 10104);
    TestIntArray both({f1, f2});
    ASSERT_EQ(helpers.SelectItemsFromArray(&both), 0);
    ASSERT_EQ(helpers.GetCurboxSize(&top, &left, &height, &width), 0);
    // The union of f1 and f2 runs from (100, 50) to (400, 300), hence the height 300 - 50 = 250
    // and the width 400 - 100 = 300.
    EXPECT_EQ(top.GetAsDouble(), 50);
    EXPECT_EQ(left.GetAsDouble(), 100);
    EXPECT_EQ(height.GetAsDouble(), 250);
    EXPECT_EQ(width.GetAsDouble(), 300);
}

TEST_F(Helpers, MovingItemsToAPagePosition)
{
    CInFixedValue top(20), left(30);
    TestIntArray both({f2, f1});
    ASSERT_EQ(helpers.MoveItemsOnPageArray(&both, &top, &left), 0);
    // Their common top-left corner (100, 50) goes to (30, 20) on page 1.
    EXPECT_EQ(lh::PathBoundsInPasteboard(*db, f1), (lh::PMRect{30, 70, 130, 270}));
    EXPECT_EQ(lh::PathBoundsInPasteboard(*db, f2), (lh::PMRect{230, 20, 330, 120}));
    TestIntArray empty;
    EXPECT_EQ(helpers.MoveItemsOnPageArray(&empty, &top, &left), -1);
    EXPECT_EQ(helpers.MoveItemsOnPageArray(&both, nullptr, &left), -1);

    // Library items go to the page of the one farthest left: t1 on page 2 alone here.
    TestLibrary library({t1});
    ASSERT_EQ(helpers.MoveItemsOnPage(&library, &top, &left), 0);
    // The target counts from the left edge of page 2: 595 + 30 = 625. The frame keeps its size of
    // 200 by 200.
    EXPECT_EQ(lh::PathBoundsInPasteboard(*db, t1), (lh::PMRect{625, 20, 825, 220}));
    TestLibrary none({});
    EXPECT_EQ(helpers.MoveItemsOnPage(&none, &top, &left), -1);
}

TEST_F(Helpers, CopyAndPasteThroughTheClipboard)
{
    // These two checks have to stand before the first copy, while the selection and the clipboard
    // are still empty.
    EXPECT_EQ(helpers.Copy(), -1) << "nothing selected";
    EXPECT_EQ(helpers.Paste(), -1) << "nothing copied";
    ASSERT_EQ(helpers.GotoBox(f1), 0);
    ASSERT_EQ(helpers.Copy(), 0);
    // Counted after the copy, which must not change the page, so the one item more comes from the
    // paste.
    size_t before = lh::TopLevelItems(*db, s1).size();
    ASSERT_EQ(helpers.Paste(), 0);
    EXPECT_EQ(lh::TopLevelItems(*db, s1).size(), before + 1);
}

TEST_F(Helpers, DropDestinationCodes)
{
    CInFixedValue v, h;
    // The fields set to -1 show later whether the call wrote them; v and h receive the position.
    DropDestinationInfoRec info{2, 0, -1, -1, -1, 0, &v, &h, -1};
    // The null record gives 29003 here and 29002 once a drop has arrived, so the test for a drop
    // comes first. The call also takes down the abort flag that the fixture raised.
    EXPECT_EQ(helpers.GetDropDestination(nullptr), 29003) << "no drop: before the null test";
    EXPECT_EQ(CInDropCapture::sAbortDropTask, 0);
    CInDropCapture::sDropReceived = 1;
    EXPECT_EQ(helpers.GetDropDestination(nullptr), 29002);
    // A drop has arrived, but a record of this kind gets the same code as no drop at all.
    info.kind = 1;
    EXPECT_EQ(helpers.GetDropDestination(&info), 29003);
    info.kind = 2;

    struct Case {
        lh::PMPoint mouse;
        short result;
        long box, page, drop;
        double vertical, horizontal;
    };
    // A 2 x 2 table (rows 20 high, columns 50 wide) at the top left of t1: x 700-800, y 100-140.
    lh::UID table = lh::NewTable(*db, story, 0, 2, 2, 20, 50);
    lh::TableGrid grid;
    ASSERT_TRUE(lh::ReadTableGrid(*db, table, &grid));
    // Four characters make the quarter point of the cell's text come out as offset 1.
    ASSERT_EQ(lh::SetTableCellText(*db, grid, 1, 1, u"abcd"), lh::kSuccess);
    // In t1 the columns are 100 wide, so x 850 is in the second. Y 150 is a quarter of the 200
    // down, which gives 10 + 2 = 12, with 2.5 rounded down. Beside the frames the position is
    // counted from page 2: 1000 - 595 = 405. Cell (1, 1) covers y 120 to 140, so 125 is a quarter
    // down and gives offset 1 of its 4 characters.
    const Case cases[] = {
        {{150, 200}, 0, f1, 1, 0, 0, 0},          // on a picture frame
        {{850, 150}, 0, t1, 2, 12, 0, 0},         // second column of t1, a quarter down
        {{1000, 400}, 0, 0, 2, 0, 400, 405},      // on page 2 beside the frames
        {{760, 125}, 0, t1, 2, 1, 0, 0},          // in the table's cell (1, 1), a quarter down its text
        {{1250, 400}, 0, 0, 0, 0, 0, 0},          // on the spread's pasteboard right of the pages: no page
        {{9000, 400}, -1, -1, -1, -1, -1, -1},    // outside the spread
    };
    for (const Case& c : cases) {
        // The record and both values are filled with -1 again in each round, so what an earlier
        // case wrote cannot pass for a result. The point outside the spread must leave them all at
        // -1.
        info = {2, 0, -1, -1, -1, 0, &v, &h, -1};
        v.SetWithDouble(-1);
        h.SetWithDouble(-1);
        CInDropCapture::sMousePosition = c.mouse;
        EXPECT_EQ(helpers.GetDropDestination(&info), c.result) << c.mouse.x;
        EXPECT_EQ(info.box, c.box) << c.mouse.x;
        EXPECT_EQ(info.page, c.page) << c.mouse.x;
        EXPECT_EQ(info.dropValue, c.drop) << c.mouse.x;
        // The table is named just for the point inside its cell. Other hits give 0, and the failed
        // case leaves the -1.
        EXPECT_EQ(info.tableFrame, c.result != 0 ? -1 : c.mouse.x == 760 ? long(table) : 0) << c.mouse.x;
        EXPECT_EQ(v.GetAsDouble(), c.vertical) << c.mouse.x;
        EXPECT_EQ(h.GetAsDouble(), c.horizontal) << c.mouse.x;
    }
}

TEST_F(Helpers, SessionFlagsAndFixedAnswers)
{
    EXPECT_EQ(helpers.CountDocs(), 1);
    helpers.SetSuppressDialogs(1);
    EXPECT_TRUE(lh::Application::Get().DialogsSuppressed());
    helpers.SetSuppressDialogs(0);
    EXPECT_FALSE(lh::Application::Get().DialogsSuppressed());
    lh::LayoutView* view = lh::Application::Get().ViewOf(db);
    // The view may have been drawn before, so the checks below count from this number and not from
    // 0.
    long drawn = view->invalidations;
    EXPECT_EQ(helpers.ShowConnections(1), 0);
    EXPECT_EQ(helpers.GetConnectionsVisibleState(), 1);
    EXPECT_EQ(view->invalidations, drawn + 1) << "showing the connections draws the views again";
    helpers.RedrawScreen();
    EXPECT_EQ(view->invalidations, drawn + 2);
    // Turned off again so that the visible state does not stay on after this check, as the master
    // mode is set back below.
    helpers.ShowConnections(0);
    EXPECT_EQ(helpers.IsMasterPageShown(), 0);
    lh::Application::Get().ViewOf(db)->showMasters = true;
    EXPECT_EQ(helpers.IsMasterPageShown(), 1);
    EXPECT_EQ(helpers.SetMasterPageMode(1), 1);
    EXPECT_EQ(CInLayoutHelpers::sIsMasterModeOn, 1);
    helpers.SetMasterPageMode(0);

    // The state before the fixed answers, compared at the end. A call that reports 0, such as
    // ChangeBoxTypeTo, must leave the document's objects as they were too.
    lh::DatabaseContent before = db->Snapshot();
    // An unlikely value, so that an output written by GetZOrder would show.
    long order = -7, count = -7;
    CInFixedValue v;
    EXPECT_EQ(helpers.AdjustParagraphInBox(t1), -1);
    EXPECT_EQ(helpers.ChangeBoxTypeTo(f1, 3), 0);
    EXPECT_EQ(helpers.CopyBoxToCliboard(f1), -1);
    EXPECT_EQ(helpers.PasteBoxFromClipboard(1, &v, &v), -1);
    EXPECT_EQ(helpers.StopScreenDrawing(1), -1);
    helpers.GetZOrder(f1, &order, &count);
    EXPECT_EQ(order, -7);
    EXPECT_EQ(count, -7);
    EXPECT_EQ(helpers.SetZOrder(f1, 0, 0), 0);
    EXPECT_EQ(helpers.ExtendedSave(), 29015);
    EXPECT_EQ(helpers.GetLibraryCount(), 0);
    EXPECT_EQ(db->Content().objects, before.objects) << "the fixed answers change nothing";

    TestIntArray boxes({g1});
    ASSERT_EQ(helpers.ExpandAnchord(&boxes, 0), 0);
    // Read after the expansion: the group object still lists its children, and the array now holds
    // them in that order instead of the group.
    std::vector<long> members(db->Get(g1)->children.begin(), db->Get(g1)->children.end());
    EXPECT_EQ(boxes.values, members) << "the group gives way to its frames";
    EXPECT_EQ(helpers.ExpandAnchord(nullptr, 0), -1);
}

TEST_F(Helpers, WithoutADocumentEveryOperationRefuses)
{
    lh::Application::Get().CloseDocument(db);
    CInFixedValue v(1);
    TestIntArray boxes({1});
    // The kind 2 and the drop set below get the call past the tests that answer 29003, so the
    // expected code is 29002.
    DropDestinationInfoRec info{2, 0, 0, 0, 0, 0, nullptr, nullptr, 0};
    CInDropCapture::sDropReceived = 1;
    // Calls that give a box, a type or a count answer 0 without a document, and those that act or
    // give a page answer -1. CreateBox belongs to the first sort, since its result is a box.
    EXPECT_EQ(helpers.GetCurBox(), 0);
    EXPECT_EQ(helpers.GetPageCount(), 0);
    EXPECT_EQ(helpers.GetCurPage(), -1);
    EXPECT_EQ(helpers.GetBoxType(1), 0);
    EXPECT_EQ(helpers.DeleteBox(1), -1);
    EXPECT_EQ(helpers.GotoBox(1), -1);
    EXPECT_EQ(helpers.SelectItemsFromArray(&boxes), -1);
    EXPECT_EQ(helpers.CreateBox(2, &v, &v, &v, &v, 1), 0);
    EXPECT_EQ(helpers.MoveItemsOnPageArray(&boxes, &v, &v), -1);
    EXPECT_EQ(helpers.GetCurboxSize(&v, &v, &v, &v), 10104);
    EXPECT_EQ(helpers.Paste(), -1);
    EXPECT_EQ(helpers.GetDropDestination(&info), 29002);
    EXPECT_EQ(helpers.CountDocs(), 0);
}

}  // namespace
