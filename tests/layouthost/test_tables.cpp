// test_tables.cpp — tables in stories: a new table and its cell stories, what the document
// file and undo keep of a grid, the edits that keep merged cells whole, and refusing a
// malformed stored grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "layouthost/LHLinks.h"
#include "layouthost/LHSession.h"
#include "layouthost/LHStories.h"
#include "layouthost/LHTables.h"
#include "layouthost/LHTextModel.h"
#include "lh_test_support.h"

namespace {

using lh_test::HostTest;

// A text frame whose story holds "ab" and a 3 x 3 table of 10 x 40 point cells after it.
class TablesTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        db = lh::Application::Get().NewDocument("tables");
        lh::UID layer = lh::Application::Get().ViewOf(db)->ActiveSpreadLayer();
        frame = lh::CreateTextFrame(*db, layer, {20, 30, 300, 400});
        story = db->Get(frame)->story;
        db->Get(story)->paragraphs = {{"Body", u"ab"}};
        table = lh::NewTable(*db, story, 2, 3, 3, 10, 40);
        ASSERT_NE(table, lh::kInvalidUID);
    }
    lh::TableGrid Grid()
    {
        lh::TableGrid grid;
        EXPECT_TRUE(lh::ReadTableGrid(*db, table, &grid));
        return grid;
    }
    lh::WideString CellText(int32_t row, int32_t col)
    {
        lh::UID s = Grid().At(row, col)->story;
        return lh::ReadText(*db, s, 0, lh::StoryTextLength(*db, s));
    }
    lh::ErrorCode Edit(const std::function<lh::ErrorCode(lh::Database&, lh::TableGrid&)>& edit)
    {
        return lh::ProcessTableEdit(*db, table, "edit", edit);
    }

    lh::Database* db = nullptr;
    lh::UID frame = lh::kInvalidUID, story = lh::kInvalidUID, table = lh::kInvalidUID;
};

TEST_F(TablesTest, ATableIsAnOwnedItemOfItsStoryWithACellStoryPerCell)
{
    EXPECT_EQ(lh::TablesInStory(*db, story), std::vector<lh::UID>{table});
    EXPECT_EQ(lh::TableStory(*db, table), story);
    EXPECT_EQ(lh::TableFrame(*db, table), frame);
    EXPECT_EQ(lh::OwnedItemAt(*db, story, 2, lh::kTableClass), table);
    lh::TableGrid grid = Grid();
    ASSERT_EQ(grid.Rows(), 3);
    ASSERT_EQ(grid.Columns(), 3);
    int32_t row = -1, col = -1;
    EXPECT_EQ(lh::TableOfCellStory(*db, grid.At(2, 1)->story, &row, &col), table);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(col, 1);
    lh::PMRect rect;
    ASSERT_TRUE(lh::CellRect(grid, 2, 1, &rect));
    lh_test::ExpectRectNear(rect, {40, 20, 80, 30});

    EXPECT_EQ(lh::NewTable(*db, story, 99, 1, 1, 10, 10), lh::kInvalidUID) << "index outside the text";
    EXPECT_EQ(lh::NewTable(*db, story, 0, 0, 1, 10, 10), lh::kInvalidUID) << "no rows";
}

// "ab", the table's anchor and the final return make the story's own model (4 indexes);
// the cells' threads follow row by row, a covered cell having none, then a second table's.
TEST_F(TablesTest, IndexesPastTheStoryRunThroughItsTablesCellThreads)
{
    ASSERT_EQ(Edit([](lh::Database& d, lh::TableGrid& g) {
                  lh::SetTableCellText(d, g, 0, 0, u"xy");
                  lh::SetTableCellText(d, g, 0, 2, u"q");
                  return lh::MergeTableCells(d, g, 1, 0, 1, 2);
              }),
              lh::kSuccess);
    lh::UID second = lh::NewTable(*db, story, 0, 1, 1, 10, 40);  // anchored before the first
    ASSERT_NE(second, lh::kInvalidUID);
    lh::TableGrid secondGrid;
    ASSERT_TRUE(lh::ReadTableGrid(*db, second, &secondGrid));
    ASSERT_EQ(lh::TextModelLength(*db, story), 5);
    lh::TableGrid g = Grid();
    struct Case {
        int32_t index;
        lh::UID cell;
        int32_t offset;
    };
    const Case cases[] = {
        {4, lh::kInvalidUID, 0},  // the story's own final return
        {5, secondGrid.At(0, 0)->story, 0},
        {6, g.At(0, 0)->story, 0},
        {8, g.At(0, 0)->story, 2},  // the end-of-cell mark
        {9, g.At(0, 1)->story, 0},
        {10, g.At(0, 2)->story, 0},
        {11, g.At(0, 2)->story, 1},
        {12, g.At(1, 0)->story, 0},  // the merged cell; (1, 1) has no thread
        {13, g.At(1, 2)->story, 0},
        {16, g.At(2, 2)->story, 0},
        {17, lh::kInvalidUID, 0},
    };
    for (const Case& c : cases) {
        int32_t offset = -1;
        EXPECT_EQ(lh::TableCellThreadAt(*db, story, c.index, &offset), c.cell) << c.index;
        if (c.cell != lh::kInvalidUID)
            EXPECT_EQ(offset, c.offset) << c.index;
    }
    int32_t offset = 0;
    EXPECT_EQ(lh::TableCellThreadAt(*db, g.At(0, 0)->story, 5, &offset), lh::kInvalidUID) << "a cell has no tables";
}

TEST_F(TablesTest, DeletingTheFrameTakesTheTableAndItsCellStoriesAlong)
{
    std::vector<lh::UID> cells;
    for (const lh::TableCell& cell : Grid().cells)
        cells.push_back(cell.story);
    ASSERT_EQ(lh::DeleteItem(*db, frame), lh::kSuccess);
    EXPECT_FALSE(db->Exists(table));
    for (lh::UID cell : cells) {
        EXPECT_FALSE(db->Exists(cell)) << cell;
        const std::vector<lh::UID>& stories = db->Root().stories;
        EXPECT_EQ(std::find(stories.begin(), stories.end(), cell), stories.end()) << cell;
    }
}

TEST_F(TablesTest, TheDocumentFileAndUndoKeepTheGrid)
{
    ASSERT_EQ(Edit([](lh::Database& d, lh::TableGrid& g) {
                  g.At(0, 0)->data = {1, 2, 3};
                  g.At(1, 2)->fillColor = "Black";
                  lh::SetTableCellText(d, g, 1, 1, u"one\rtwo");
                  return lh::MergeTableCells(d, g, 0, 1, 1, 2);
              }),
              lh::kSuccess);
    lh::TableGrid before = Grid();

    lh::Database copy;
    std::string error;
    ASSERT_EQ(lh::ReadDocument(lh::WriteDocument(*db), copy, &error), lh::kSuccess) << error;
    lh::TableGrid read;
    ASSERT_TRUE(lh::ReadTableGrid(copy, table, &read));
    EXPECT_EQ(read, before);
    EXPECT_EQ(lh::ReadText(copy, read.At(1, 1)->story, 0, 7), u"one\rtwo");

    ASSERT_EQ(Edit([](lh::Database& d, lh::TableGrid& g) { return lh::DeleteTableRows(d, g, 1, 1); }), lh::kSuccess);
    EXPECT_EQ(Grid().Rows(), 2);
    ASSERT_EQ(db->Undo(), lh::kSuccess);
    EXPECT_EQ(Grid(), before);
    EXPECT_EQ(CellText(1, 1), u"one\rtwo") << "the deleted row's cell story comes back";

    // A failing edit changes nothing.
    EXPECT_NE(Edit([](lh::Database& d, lh::TableGrid& g) {
                  lh::SetTableCellText(d, g, 2, 2, u"lost");
                  return lh::kFailure;
              }),
              lh::kSuccess);
    EXPECT_EQ(CellText(2, 2), u"");
}

TEST_F(TablesTest, MergingJoinsTextsAndRefusesToCutThroughAMergedCell)
{
    ASSERT_EQ(Edit([](lh::Database& d, lh::TableGrid& g) {
                  lh::SetTableCellText(d, g, 0, 0, u"A");
                  lh::SetTableCellText(d, g, 1, 0, u"B");
                  return lh::MergeTableCells(d, g, 0, 0, 2, 1);
              }),
              lh::kSuccess);
    lh::TableGrid grid = Grid();
    EXPECT_EQ(grid.At(0, 0)->rowSpan, 2);
    EXPECT_EQ(grid.At(1, 0)->story, lh::kInvalidUID);
    EXPECT_EQ(CellText(0, 0), u"A\rB");
    int32_t r = -1, c = -1;
    ASSERT_TRUE(grid.Anchor(1, 0, &r, &c));
    EXPECT_EQ(r, 0);

    auto refused = [&](const std::function<lh::ErrorCode(lh::Database&, lh::TableGrid&)>& edit, const char* what) {
        EXPECT_NE(Edit(edit), lh::kSuccess) << what;
        EXPECT_EQ(Grid(), grid) << what;
    };
    refused([](lh::Database& d, lh::TableGrid& g) { return lh::MergeTableCells(d, g, 1, 0, 1, 2); }, "half of the merged cell");
    refused([](lh::Database& d, lh::TableGrid& g) { return lh::DeleteTableRows(d, g, 1, 1); }, "a row the merged cell spans");
    refused([](lh::Database& d, lh::TableGrid& g) { return lh::MergeTableCells(d, g, 2, 2, 2, 1); }, "beyond the grid");
    refused([](lh::Database& d, lh::TableGrid& g) { return lh::DeleteTableColumns(d, g, 0, 3); }, "every column");

    // Rows inserted inside the merged cell join it; columns inserted through it widen it.
    ASSERT_EQ(Edit([](lh::Database& d, lh::TableGrid& g) { return lh::InsertTableRows(d, g, 1, 2, 5); }), lh::kSuccess);
    ASSERT_EQ(Edit([](lh::Database& d, lh::TableGrid& g) { return lh::InsertTableColumns(d, g, 1, 1, 7); }), lh::kSuccess);
    grid = Grid();
    EXPECT_EQ(grid.Rows(), 5);
    EXPECT_EQ(grid.Columns(), 4);
    EXPECT_EQ(grid.At(0, 0)->rowSpan, 4);
    EXPECT_EQ(grid.At(2, 0)->story, lh::kInvalidUID);
    EXPECT_NE(grid.At(2, 1)->story, lh::kInvalidUID) << "the new column's cells are cells of their own";
    EXPECT_NE(grid.At(4, 0)->story, lh::kInvalidUID);
    ASSERT_EQ(Edit([](lh::Database& d, lh::TableGrid& g) { return lh::UnmergeTableCell(d, g, 0, 0); }), lh::kSuccess);
    grid = Grid();
    for (int32_t row = 0; row < grid.Rows(); ++row)
        EXPECT_NE(grid.At(row, 0)->story, lh::kInvalidUID) << row;
}

TEST_F(TablesTest, CellTextLinesAreParagraphsOfSixPointsACharacter)
{
    ASSERT_EQ(Edit([](lh::Database& d, lh::TableGrid& g) { return lh::SetTableCellText(d, g, 0, 0, u"abcd\rxy"); }), lh::kSuccess);
    int32_t lines = 0;
    lh::PMReal widest = 0;
    lh::CellTextLines(*db, Grid().At(0, 0)->story, &lines, &widest);
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(widest, 24);
    lh::CellTextLines(*db, Grid().At(0, 1)->story, &lines, &widest);
    EXPECT_EQ(lines, 0) << "an empty cell";
}

TEST_F(TablesTest, AMalformedStoredGridIsRefused)
{
    std::vector<uint8_t> good = lh::EncodeTableGrid(Grid());
    lh::TableGrid out;
    ASSERT_TRUE(lh::DecodeTableGrid(good, &out));

    std::vector<uint8_t> cut(good.begin(), good.end() - 1);
    EXPECT_FALSE(lh::DecodeTableGrid(cut, &out)) << "cut short";
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    EXPECT_FALSE(lh::DecodeTableGrid(longer, &out)) << "bytes after the grid";

    lh::TableGrid bad = Grid();
    bad.At(0, 0)->colSpan = 2;  // covers a cell that is not marked covered
    EXPECT_FALSE(lh::DecodeTableGrid(lh::EncodeTableGrid(bad), &out));
    bad = Grid();
    bad.At(2, 2)->rowSpan = 2;  // beyond the last row
    EXPECT_FALSE(lh::DecodeTableGrid(lh::EncodeTableGrid(bad), &out));

    std::vector<uint8_t> huge = good;
    huge[8] = 0x7F;  // the row count
    EXPECT_FALSE(lh::DecodeTableGrid(huge, &out));
}

// The stored form of a 2 x 2 grid written out field by field (big-endian 32-bit integers,
// reals as their 64 bits, high word first): version 1, no header rows, row heights 20 with
// the two rows' auto-grow flags, column widths 50, and four plain cells (span 1 x 1, no
// story, tint -1, no colour, style or data).
std::vector<uint8_t> TwoByTwoGrid(int32_t firstGrow, int32_t secondGrow)
{
    std::vector<uint8_t> out;
    auto int32 = [&](int32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> shift));
    };
    auto real = [&](double v) {
        uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        int32(static_cast<int32_t>(bits >> 32));
        int32(static_cast<int32_t>(bits & 0xFFFFFFFFu));
    };
    int32(1);  // version
    int32(0);  // header rows
    int32(2);  // rows
    int32(2);  // columns
    for (int32_t grow : {firstGrow, secondGrow}) {
        real(20);  // row height
        int32(grow);
    }
    real(50);  // column widths
    real(50);
    for (int cell = 0; cell < 4; ++cell) {
        int32(1);   // row span
        int32(1);   // column span
        int32(0);   // story
        real(-1);   // fill tint
        int32(0);   // fill colour, cell style, data: empty
        int32(0);
        int32(0);
    }
    return out;
}

TEST(StoredTableGrid, AutoGrowFlagsOtherThanZeroAndOneAreRefused)
{
    // A flag is read as it is stored and written back to the same bytes...
    for (auto [first, second] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{1, 1}}) {
        std::vector<uint8_t> bytes = TwoByTwoGrid(first, second);
        lh::TableGrid grid;
        ASSERT_TRUE(lh::DecodeTableGrid(bytes, &grid)) << first << second;
        EXPECT_EQ(grid.autoGrow, (std::vector<uint8_t>{uint8_t(first), uint8_t(second)}));
        EXPECT_EQ(lh::EncodeTableGrid(grid), bytes) << first << second;
    }
    // ...and any other value, which could not be written back, is refused.
    for (int32_t flag : {9, 2, -1}) {
        lh::TableGrid grid;
        EXPECT_FALSE(lh::DecodeTableGrid(TwoByTwoGrid(flag, 1), &grid)) << flag;
    }
}

}  // namespace
