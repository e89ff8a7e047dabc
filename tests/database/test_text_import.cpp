// Tests of the delimited-text back end: the grid its two passes build, the column selection,
// the header names, the encodings, and the refusal of a grid too sparse to be a table.
#include <string>
#include <vector>

#include "database/UZIMdb_TextImport.h"
#include "db_test_support.h"
#include "fifo_guard.h"

using namespace qm_db_test;

namespace {

// Writes text to a file in a temporary folder, logs a text back end in on it and compares the grid
// it built with the expected cells. Load writes the file and passes its path, flags and separators
// in a profile; Rows then sets a selection and walks rows and cells until the back end reports
// their end. Some tests read single cells with GetColText instead, or log in with a profile of
// their own. The login comes before the reads, because it is what fills the grid.
class TextImportTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.Make("db-text-", qm_test::TestTempBase())); }

    // Logs text in from a file holding bytes; the login's result.
    short Load(CZIMdb_TextImport& text, const std::string& bytes, long importFlags = 0, const char* colSep = "",
               const char* rowSep = "")
    {
        qm_test::WriteFileBytes(folder.Path() + "/in.txt", bytes);
        CString profile(const_cast<char*>(Profile({{"Import", "File", ColonPath(folder.Path()) + ":in.txt"},
                                                   {"Import", "Flags", std::to_string(importFlags)},
                                                   {"Import", "ColSeperator", colSep},
                                                   {"Import", "RowSeperator", rowSep}})
                                              .c_str()));
        return text.doDBLogin(nullptr, nullptr, &profile);
    }

    // Every row of the selection, cells joined by "|", rows by "/".
    std::string Rows(CZIMdb_TextImport& text, const char* selection)
    {
        // The selection goes in as an argument to "%s", so a percent sign in it would not be taken
        // as a format.
        text.Execf(const_cast<char*>("%s"), selection);
        std::string all;
        while (text.NextRow() == 0) {
            CString cell;
            std::string row;
            // A bar is added once row holds text, so an empty first cell leaves no trace: cells ""
            // and "b" give "b", while "d", "e" and "" give "d|e|".
            while (text.GetCurColAsString(cell) == 0)
                row += (row.empty() ? "" : "|") + std::string(cell.Get());
            all += row + "/";
        }
        return all;
    }

    qm_test::TempFolder folder;
};

}  // namespace

TEST_F(TextImportTest, GridFromSeparatorsAndLineEnds)
{
    // The column count is that of the widest line that holds a TAB: lines of three and two cells
    // make a grid of three columns. Text without any TAB gives no rows, yet still one column.
    struct Case {
        const char* text;
        long flags;
        long rows, columns;
        const char* cells;
    } cases[] = {
        {"a\tb\nc\td\n", 0, 2, 2, "a|b/c|d/"},
        {"a\tb\nc\td", 0, 2, 2, "a|b/c|d/"},              // no final line end
        {"a\tb", 0, 1, 2, "a|b/"},
        {"a\tb\tc\nd\te\n", 0, 2, 3, "a|b|c/d|e|/"},      // a short line reads empty cells
        {"a\tb\n\nno separator\nc\td\n", 0, 2, 2, "a|b/c|d/"},   // lines without a TAB take no row
        {"a\tb\r\nc\td\r\n", 0, 2, 2, "a|b\r/c|d\r/"},
        {"a\tb\r\nc\td\r\n", 4, 2, 2, "a|b/c|d/"},        // carriage returns removed too
        {"\"q\"\t'x'\n", 0, 1, 2, "\"q\"|'x'/"},            // quotes are text like any other
        {"", 0, 0, 1, ""},
        {"only lines\nwithout tabs\n", 0, 0, 1, ""},
    };
    for (const auto& c : cases) {
        CZIMdb_TextImport text(0);
        ASSERT_EQ(Load(text, c.text, c.flags), 0) << c.text;
        EXPECT_EQ(text.GetRowCount(), c.rows) << c.text;
        EXPECT_EQ(text.GetColumnCount(), c.columns) << c.text;
        EXPECT_EQ(Rows(text, "*"), c.cells) << c.text;
    }
}

TEST_F(TextImportTest, SeparatorsFromTheProfileUseTheirFirstCharacter)
{
    CZIMdb_TextImport text(0);
    // Just ';' and '#' cut the text here; matching ";," or "#!" as a whole would find no separator
    // in it.
    ASSERT_EQ(Load(text, "a;b#c;d#", 0, ";,", "#!"), 0);
    EXPECT_EQ(Rows(text, "*"), "a|b/c|d/");
    CZIMdb_TextImport manual(0);
    // Separators set by hand come before the login, which builds the grid with them. With a null
    // row separator the line feed stays inside the middle cell, "b\nc".
    manual.SetSeperators(const_cast<char*>(","), nullptr);
    ASSERT_EQ(Load(manual, "a,b\nc,d", 0), 0);
    EXPECT_EQ(Rows(manual, "*"), "a|b\nc|d/") << "no row separator: one line";
}

TEST_F(TextImportTest, SelectionOrdersColumnsAndEndsAfterIt)
{
    CZIMdb_TextImport text(0);
    ASSERT_EQ(Load(text, "a\tb\tc\nd\te\tf\n"), 0);
    // Column numbers count from 0 and the order of the selection is kept, so "2;0" reads c before
    // a.
    EXPECT_EQ(Rows(text, "2;0"), "c|a/f|d/");
    // Within one entry the text after the TAB is skipped, so this selects columns 1 and 7; column
    // 7 does not exist in a grid of three.
    EXPECT_EQ(Rows(text, "1\tignored;7"), "b| /e| /") << "a column beyond the grid reads as a blank";
    text.Execf(const_cast<char*>("0"));
    // Counts the selected columns, one here, not the three of the grid.
    EXPECT_EQ(text.GetMaxColCount(), 1);
    ASSERT_EQ(text.NextRow(), 0);
    CString cell;
    long n = 0;
    EXPECT_EQ(text.GetCurColAsString(cell), 0);
    // Reading a cell moves on to the next selected column, so the second read meets the end
    // although the row has two more cells in the grid.
    EXPECT_EQ(text.GetCurColAsLong(n), kZIMTextImport_End);
    EXPECT_EQ(text.NextRow(), 0);
    EXPECT_EQ(text.NextRow(), kZIMTextImport_End);
}

TEST_F(TextImportTest, HeaderRowNamesColumnsAndCanBeSkipped)
{
    CZIMdb_TextImport text(0);
    // The first row serves as names and is also left out of the data; the second flag is what
    // keeps it out of Rows.
    ASSERT_EQ(Load(text, "id\t\tname\n1\tx\ty\n", kZIMTextImport_Header | kZIMTextImport_SkipFirst), 0);
    EXPECT_EQ(Rows(text, "*"), "1|x|y/");
    CString columns;
    EXPECT_EQ(text.doDBGetAllColsFromTable(columns, nullptr), 0);
    // The empty middle header falls back to "Col " and its number counted from 0.
    EXPECT_STREQ(columns.Get(), "id\tVARCHAR\rCol 1\tVARCHAR\rname\tVARCHAR\r");
    CString tables;
    text.doDBGetAllTables(tables);
    EXPECT_EQ(std::string(tables.Get()), ColonPath(folder.Path()) + ":in.txt");

    CZIMdb_TextImport plain(0);
    ASSERT_EQ(Load(plain, "id\tname\n"), 0);
    CString name;
    plain.doDBGetColName(0, name);
    EXPECT_STREQ(name.Get(), "Col 0");
    EXPECT_EQ(Rows(plain, "*"), "id|name/") << "without flag 2 the first row is data";
}

TEST_F(TextImportTest, CellsOutsideTheGridReadAsABlank)
{
    CZIMdb_TextImport text(0);
    // The second line has no TAB and so takes no row: the grid is two columns by one row, which
    // puts row 1 outside it.
    ASSERT_EQ(Load(text, "a\tb\nc\n"), 0);
    // The column comes first and the row second.
    EXPECT_STREQ(text.GetColText(1, 0), "b");
    EXPECT_STREQ(text.GetColText(2, 0), " ");
    EXPECT_STREQ(text.GetColText(0, 1), " ");
    EXPECT_STREQ(text.GetColText(-1, 0), " ");
    char replacement[] = "new";
    text.SetColText(replacement, 0, 0);
    // A write outside the grid must leave the cells inside it as they were, which the next read
    // checks for the first one.
    text.SetColText(replacement, 5, 5);
    EXPECT_STREQ(text.GetColText(0, 0), "new");
}

TEST_F(TextImportTest, LimitCapsTheGridAndDropsOnlyTheExtraCells)
{
    std::string wide;
    // The 1500 numbers and the closing "end" make 1501 cells, and each number equals its column,
    // so column 999 must hold "999".
    for (int i = 0; i < 1500; ++i)
        wide += std::to_string(i) + "\t";
    wide += "end\nx\ty\n";
    CZIMdb_TextImport text(0);
    ASSERT_EQ(Load(text, wide, kZIMTextImport_Limit), 0);
    EXPECT_EQ(text.GetColumnCount(), 1000);
    EXPECT_EQ(text.GetRowCount(), 2);
    EXPECT_STREQ(text.GetColText(999, 0), "999");
    EXPECT_STREQ(text.GetColText(1, 1), "y") << "the line after the long one still fills";

    CZIMdb_TextImport unlimited(0);
    ASSERT_EQ(Load(unlimited, wide), 0);
    EXPECT_EQ(unlimited.GetColumnCount(), 1501);
}

TEST_F(TextImportTest, EncodingsAreConvertedAfterReading)
{
    CZIMdb_TextImport latin(0);
    // The byte E9 is an accented e in Latin-1; the same letter is 8E in Mac Roman, which the cell
    // holds after the login.
    ASSERT_EQ(Load(latin, "caf\xE9\tx\n", kZIMTextImport_Latin1), 0);
    EXPECT_STREQ(latin.GetColText(0, 0), "caf\x8E");

    std::u16string wide = u"\u00e9t\u00e9\tz\n";
    CZIMdb_TextImport utf16(kZIMdb_UTF16);
    // The length is passed in bytes, two for each unit, because the zero bytes inside UTF-16 text
    // would end a plain C string early.
    ASSERT_EQ(Load(utf16, std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * 2)), 0);
    EXPECT_STREQ(utf16.GetColText(0, 0), "\xC3\xA9t\xC3\xA9");
    EXPECT_STREQ(utf16.GetColText(1, 0), "z");
}

TEST_F(TextImportTest, SourceTextInsteadOfTheFile)
{
    CZIMdb_TextImport text(0);
    text.GetSourceText().Set(const_cast<char*>("m\tn\n"));
    // Flag 8 makes the login take the text set above; the profile names no file at all.
    CString profile(const_cast<char*>(Profile({{"Import", "Flags", "8"}}).c_str()));
    ASSERT_EQ(text.doDBLogin(nullptr, nullptr, &profile), 0);
    EXPECT_EQ(Rows(text, "*"), "m|n/");
}

TEST_F(TextImportTest, MissingFileAndSparseGridsAreRefused)
{
    CZIMdb_TextImport missing(0);
    CString profile(const_cast<char*>(Profile({{"Import", "File", ColonPath(folder.Path()) + ":none.txt"}}).c_str()));
    EXPECT_EQ(missing.doDBLogin(nullptr, nullptr, &profile), kZIMErr_FileNotFound);
    EXPECT_EQ(missing.GetRowCount(), 0);

    // One line of 40,000 TABs, then 100,000 short lines: four billion cells for 440 KB.
    std::string hostile(40000, '\t');
    hostile += "\n";
    for (int i = 0; i < 100000; ++i)
        hostile += "\t\n";
    CZIMdb_TextImport sparse(0);
    // The first line sets 40,001 columns and all lines together 100,001 rows. The refused login
    // leaves an empty grid, so even cell 0, 0 reads as a blank.
    EXPECT_EQ(Load(sparse, hostile), kZIMErr_OutOfMemory);
    EXPECT_EQ(sparse.GetRowCount(), 0);
    EXPECT_STREQ(sparse.GetColText(0, 0), " ");
}

// A FIFO named like the file to import is refused at once; the guard frees a login that waits
// on it, so a regression fails here instead of hanging.
TEST_F(TextImportTest, AFifoIsNoFileToImport)
{
    qm_test::FifoGuard fifo(folder.Path() + "/pipe.txt");
    ASSERT_TRUE(fifo.Made());
    CZIMdb_TextImport text(0);
    CString profile(const_cast<char*>(Profile({{"Import", "File", ColonPath(folder.Path()) + ":pipe.txt"}}).c_str()));
    // The FIFO exists, yet it gets the same error as a missing file.
    EXPECT_EQ(text.doDBLogin(nullptr, nullptr, &profile), kZIMErr_FileNotFound);
    EXPECT_EQ(text.GetRowCount(), 0);
    EXPECT_FALSE(fifo.Fired()) << "the import waited on the FIFO";
}
