// The three classes over a cell table: the row and column cursor, the array of cells named by
// column and row, and the row index over a private copy of the table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/UString.h"
#include "foundation/UStringArray.h"
#include "foundation/UStringArrayFast.h"
#include "foundation/UStringEasyArray.h"
#include "foundation/ZIM_globale.h"
#include "qm_test_support.h"

namespace {

// Every row of the table as the cursor walks it, each row as its cells joined by '|'.
std::vector<std::string> Walk(CString& table)
{
    // The row text from GetNextRow is ignored and the line is rebuilt from single cells, so an
    // empty or missing cell still leaves its own '|'. The inner loop relies on GetNextCol
    // returning false at the end of a row and starting afresh after the next GetNextRow.
    std::vector<std::string> rows;
    CStringEasyArray cursor(&table);
    CString row;
    CString cell;
    while (cursor.GetNextRow(row)) {
        std::string joined;
        while (cursor.GetNextCol(cell))
            joined += std::string(cell.Get()) + "|";
        rows.push_back(joined);
    }
    return rows;
}

// The result code of GetCell is dropped, and a missing cell reads as "", just like an empty one.
// Use ExistCell or the result code where that difference matters.
std::string CellOf(CStringArray& array, const char* col, const char* row)
{
    CString out;
    array.GetCell(T(col), T(row), out);
    return out.Get();
}

}  // namespace

TEST(StringEasyArray, WalksRowsByTheFirstRowsColumns)
{
    CString oneRow(T("a\tb\r"));
    EXPECT_EQ(Walk(oneRow), (std::vector<std::string>{"a|b|"})) << "the empty last row is not walked";

    // Row one sets the width of two, as its escaped tab is cell content and no separator. Row "d"
    // is therefore padded to "d||", and "e\tf\tg" loses its third cell.
    CString table(T("a\tb\\#009c\rd\re\tf\tg"));
    // Every row is read with the first row's two columns; a missing cell reads as empty.
    EXPECT_EQ(Walk(table), (std::vector<std::string>{"a|b\tc|", "d||", "e|f|"}));

    CString empty;
    // An empty table gives the cursor no rows, while CString::CountRows reports one row for the
    // same text.
    EXPECT_TRUE(Walk(empty).empty());

    CStringEasyArray none(nullptr);
    // The text starts as "x" to prove that a failing GetNextRow empties its output.
    CString out(T("x"));
    EXPECT_FALSE(none.GetNextRow(out));
    EXPECT_STREQ(out.Get(), "");
}

TEST(StringEasyArray, RowTextAndEndOfRows)
{
    CString table(T("a\tb\rc"));
    // Rows are fetched here without reading their cells, so moving to the next row does not depend
    // on GetNextCol. The end state is lasting: a second call past the end fails again.
    CStringEasyArray cursor(&table);
    CString out;
    EXPECT_TRUE(cursor.GetNextRow(out));
    EXPECT_STREQ(out.Get(), "a\tb");
    EXPECT_TRUE(cursor.GetNextRow(out));
    EXPECT_STREQ(out.Get(), "c");
    EXPECT_FALSE(cursor.GetNextRow(out));
    EXPECT_STREQ(out.Get(), "");
    EXPECT_FALSE(cursor.GetNextRow(out));
}

TEST(StringArray, CellsByColumnAndRowName)
{
    CStringArray array;
    EXPECT_FALSE(array.ExistCell(T("c"), T("r")));
    // SetCell returns 0 both for a new cell and for a replaced one, unlike
    // CString::SetCellWithString, which returns 1 when it replaces a non-empty cell.
    EXPECT_EQ(array.SetCell(T("c1"), T("r1"), T("red")), 0);
    EXPECT_EQ(array.SetCell(T("c2"), T("r1"), T("blue")), 0);
    EXPECT_EQ(array.SetCell(T("c1"), T("r1"), T("green")), 0) << "an existing cell is replaced";
    EXPECT_EQ(array.AddCell(T("c1"), T("r2"), T("x")), 0);
    EXPECT_EQ(array.CountRows(), 2);
    EXPECT_EQ(array.CountCols(T("r1")), 2);
    EXPECT_EQ(array.CountCols(T("nope")), 0);
    EXPECT_EQ(CellOf(array, "c1", "r1"), "green");
    EXPECT_TRUE(array.ExistCell(T("c2"), T("r1")));
    EXPECT_FALSE(array.ExistCell(T("c2"), T("r2")));

    CString out(T("stale"));
    EXPECT_EQ(array.GetCell(T("c9"), T("r1"), out), kZIMErr_NotFound);
    EXPECT_STREQ(out.Get(), "");
    EXPECT_EQ(array.GetCell(T("c1"), T("r9"), out), kZIMErr_NotFound);

    EXPECT_EQ(array.CompareCell(T("c2"), T("r1"), T("blue")), 1);
    EXPECT_EQ(array.CompareCell(T("c2"), T("r1"), T("blu")), 0) << "byte for byte, whole value";
    // Because a missing cell matches "", a result of 1 for an empty value does not prove that the
    // cell exists.
    EXPECT_EQ(array.CompareCell(T("c9"), T("r1"), T("")), 1) << "a missing cell compares as empty";

    EXPECT_EQ(array.DeleteCell(T("c2"), T("r1")), 0);
    EXPECT_EQ(array.DeleteCell(T("c2"), T("r1")), kZIMErr_NotFound);
    EXPECT_EQ(array.DeleteCell(T("c1"), T("r9")), kZIMErr_NotFound);
    EXPECT_EQ(array.CountCols(T("r1")), 1);

    // Row and column names over 256 characters are kept as their first 256.
    std::string tooLong(300, 'r');
    // The 300-character name is cut when the cell is stored, so a lookup with exactly 256
    // characters finds it. Two names that differ only after that point would therefore meet in one
    // cell. The column name below follows the same rule.
    EXPECT_EQ(array.SetCell(T("c"), T(tooLong.c_str()), T("v")), 0);
    EXPECT_EQ(CellOf(array, "c", tooLong.substr(0, 256).c_str()), "v");
    EXPECT_EQ(array.SetCell(T(tooLong.c_str()), T("r1"), T("w")), 0);
    EXPECT_EQ(CellOf(array, tooLong.substr(0, 256).c_str(), "r1"), "w");
}

TEST(StringArray, CreateFromTripleRows)
{
    // With 0 as second argument, a table row is read as column name, row name and value. The value
    // is unescaped on the way in, which turns "sky\#009high" into a text with a real tab.
    CString table(T("c1\tr1\tred\rc2\tr1\tblue\rc1\tr2\tsky\\#009high"));
    CStringArray array;
    EXPECT_EQ(array.CStringToCStringArray(table, 0), 0);
    EXPECT_EQ(array.CountRows(), 2);
    EXPECT_EQ(array.CountCols(T("r1")), 2);
    EXPECT_EQ(CellOf(array, "c1", "r1"), "red");
    EXPECT_EQ(CellOf(array, "c2", "r1"), "blue");
    EXPECT_EQ(CellOf(array, "c1", "r2"), "sky\thigh");

    CString other(T("a\tb\tc"));
    EXPECT_EQ(array.CStringToCStringArray(other, 0), 0);
    EXPECT_EQ(array.CountRows(), 1) << "the array is emptied first";
    EXPECT_EQ(CellOf(array, "a", "b"), "c");
}

TEST(StringArray, CreateWithNumberedNames)
{
    // With 1 as second argument, the names are positions counted from 1 and written as text: "c"
    // is the first cell of the second row, so it is found under column "1", row "2".
    CString table(T("a\tb\rc"));
    CStringArray array;
    EXPECT_EQ(array.CStringToCStringArray(table, 1), 0);
    EXPECT_EQ(array.CountRows(), 2);
    EXPECT_EQ(CellOf(array, "1", "1"), "a");
    EXPECT_EQ(CellOf(array, "2", "1"), "b");
    EXPECT_EQ(CellOf(array, "1", "2"), "c");
    EXPECT_EQ(array.CountCols(T("2")), 1) << "each row's own columns";
}

TEST(StringArrayFast, RecordsRowStarts)
{
    struct Case {
        const char* text;
        std::vector<std::string> rows;
    };
    // A separator at the end opens no further row, one at the start gives an empty first row, and
    // an empty text has no rows. CString::CountRows differs: it counts an empty row after a
    // closing separator.
    const Case cases[] = {
        {"r1\rr2\r", {"r1", "r2"}},
        {"r1\rr2", {"r1", "r2"}},
        {"\rr2", {"", "r2"}},
        {"only", {"only"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        CString table(T(c.text));
        CStringArrayFast fast;
        EXPECT_EQ(fast.FillFromCString(table), 0);
        // The assertion ends the test on a wrong count, so the loop below never asks for a row
        // that was not recorded. GetRow counts from 0, unlike the cell coordinates of CString.
        ASSERT_EQ(fast.CountRows(), static_cast<long>(c.rows.size())) << c.text;
        for (size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_STREQ(fast.GetRow(static_cast<long>(i)), c.rows[i].c_str()) << c.text;
    }
}

TEST(StringArrayFast, ColumnsSeparatorsAndBadIndexes)
{
    // The '|' splits the text into "a;b;c" and "d". The column count of 3 agrees with the first
    // row, not with the second, which has one cell.
    CString table(T("a;b;c|d"), T(";"), T("|"));
    CStringArrayFast fast;
    EXPECT_EQ(fast.CountCols(), 0);
    EXPECT_EQ(fast.GetRow(0), nullptr) << "no rows yet";
    fast.FillFromCString(table);
    EXPECT_EQ(fast.CountRows(), 2);
    EXPECT_EQ(fast.CountCols(), 3) << "the table's own separators";
    EXPECT_STREQ(fast.GetRow(1), "d");
    EXPECT_STREQ(table.Get(), "a;b;c|d") << "the table itself is not cut";

    // The error is cleared first so that the code read below must come from GetRow(2), the first
    // index past two rows.
    ZIM_ClearError();
    EXPECT_EQ(fast.GetRow(2), nullptr);
    EXPECT_EQ(ZIM_GetError(), kZIMErr_NotFound) << "reported by the row index";

    CString next(T("x\ty"));
    fast.FillFromCString(next);
    EXPECT_EQ(fast.CountRows(), 1) << "a new fill starts over";
    EXPECT_EQ(fast.CountCols(), 2);
}
