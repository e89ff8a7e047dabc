// CString as a cell table: counting and finding rows and cells, the exact texts of setting,
// adding and growing, deleting cells, rows and elements, the "\#nnn" escapes of separators,
// the bounded reader into a caller's buffer, and tables with very long cells or many rows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/UString.h"
#include "foundation/ZIM_GlobalHelpers.h"
#include "foundation/ZIM_globale.h"
#include "qm_test_support.h"

namespace {

std::string Text(CString& s)
{
    return s.Get();
}

// With restore at 1 the escapes come back as separators, with 0 the cell is returned as stored.
// The result of the read is dropped, so a missing cell looks like an empty one.
std::string Cell(CString& s, long col, long row, unsigned char restore = 1)
{
    CString out;
    s.GetCellAsCString(out, col, row, restore);
    return out.Get();
}

}  // namespace

TEST(ElementFinder, FindsElementsUpToTheEndByte)
{
    struct Case {
        const char* text;
        long index;
        long wantPos;
        long wantLen;
    };
    // Elements count from 1 and positions from 0: in "a,bb,c" the second element starts at 2,
    // after "a,", and is 2 long. An empty text still has one empty element. Indexes below 1 fail
    // like those past the end.
    const Case cases[] = {
        {"a,bb,c", 1, 0, 1}, {"a,bb,c", 2, 2, 2}, {"a,bb,c", 3, 5, 1}, {"a,bb,c", 4, -1, -1},
        {"a,,b", 2, 2, 0},   {"", 1, 0, 0},       {"", 2, -1, -1},     {"a,b;c,d", 2, 2, 1},
        {"a;b,c", 2, -1, -1},  // the end byte comes before the second element
        {"a,b", 0, -1, -1},    {"a,b", -3, -1, -1},
    };
    for (const auto& c : cases) {
        // The starting value 99 shows that a failed search writes -1 into the length as well.
        long len = 99;
        EXPECT_EQ(GetElementFromString(len, T(c.text), c.index, ',', ';'), c.wantPos) << c.text << " #" << c.index;
        EXPECT_EQ(len, c.wantLen) << c.text << " #" << c.index;
    }
    long len = 0;
    EXPECT_EQ(GetElementFromString(len, nullptr, 1, ',', 0), -1);
}

TEST(StringCells, CountsRowsAndColumns)
{
    CString t(T("a\tb\rc"));
    // Passing -1 asks for the columns without naming a row and here agrees with row 1. A row
    // number outside the table, 0 included, gives -1 and not 0.
    EXPECT_EQ(t.CountRows(), 2);
    EXPECT_EQ(t.CountCols(-1), 2);
    EXPECT_EQ(t.CountCols(1), 2);
    EXPECT_EQ(t.CountCols(2), 1);
    EXPECT_EQ(t.CountCols(3), -1);
    EXPECT_EQ(t.CountCols(0), -1);

    CString empty;
    EXPECT_EQ(empty.CountRows(), 1);
    EXPECT_EQ(empty.CountCols(-1), 1);
    // An empty text counts as one row with one empty cell, so the search succeeds at position 0
    // with length 0. The starting values of -5 show that both outputs are written.
    long pos = -5;
    long len = -5;
    EXPECT_TRUE(empty.FindCell(1, 1, pos, len));
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(len, 0);

    CString trailing(T("a\r"));
    EXPECT_EQ(trailing.CountRows(), 2) << "a trailing row separator makes an empty last row";

    CString list(T("a,b,c;d,e"));
    // The second argument ends the count: with ";" it stops after "a,b,c" and gives 3. With an
    // empty end separator the whole text is counted, giving the two parts around ";".
    EXPECT_EQ(list.NumElements(T(","), T(";")), 3);
    EXPECT_EQ(list.NumElements(T(";"), T("")), 2);
}

TEST(StringCells, FindsRowsAndCellsInTheWholeText)
{
    // Offsets are from the start of the whole text, not of the row. Row 2 begins at 5 with an
    // empty cell, "def" follows at 6, and the closing separator at 9 leaves an empty third row at
    // 10, which is the text's length.
    CString t(T("ab\tc\r\tdef\r"));
    struct Case {
        long col, row;
        short found;
        long pos, len;
    };
    const Case cases[] = {
        {1, 1, 1, 0, 2}, {2, 1, 1, 3, 1}, {3, 1, 0, -1, 0}, {1, 2, 1, 5, 0},
        {2, 2, 1, 6, 3}, {1, 3, 1, 10, 0}, {1, 4, 0, -1, 0},
    };
    for (const auto& c : cases) {
        long pos = 0;
        long len = 0;
        EXPECT_EQ(t.FindCell(c.col, c.row, pos, len), c.found) << c.col << "," << c.row;
        EXPECT_EQ(t.ExistCell(c.col, c.row), c.found);
        EXPECT_EQ(pos, c.pos) << c.col << "," << c.row;
        if (c.found) {
            EXPECT_EQ(len, c.len) << c.col << "," << c.row;
        }
    }
    long pos = 0;
    long len = 0;
    EXPECT_TRUE(t.FindRow(2, pos, len));
    EXPECT_EQ(pos, 5);
    EXPECT_EQ(len, 4);
    EXPECT_FALSE(t.FindRow(4, pos, len));
    EXPECT_EQ(pos, -1);

    CString row;
    EXPECT_TRUE(t.GetRowAsCString(row, 2));
    EXPECT_EQ(Text(row), "\tdef");
    EXPECT_FALSE(t.GetRowAsCString(row, 9));
    EXPECT_EQ(Text(row), "");
}

TEST(StringCells, SetCellGivesTheExactTexts)
{
    struct Case {
        const char* text;
        long col, row;
        const char* value;
        const char* want;
        short result;
    };
    // The result is 1 when a non-empty cell was replaced and 0 when the cell was empty or had to
    // be created, so 0 does not tell those two apart. Growing leaves one spare column in the
    // addressed row and one spare row: "x" becomes "x\t\t\r" before "y" goes into column 2. Other
    // rows are not widened, as the empty first row in the third case shows.
    const Case cases[] = {
        {"", 1, 1, "x", "x", 0},
        {"x", 1, 1, "y", "y", 1},
        {"", 2, 2, "a", "\r\ta\t\r", 0},       // two rows, then two columns in row 2
        {"x", 2, 1, "y", "x\ty\t\r", 0},
        {"a\tb\rc\td", 2, 2, "Z", "a\tb\rc\tZ", 1},
        {"a\tb\rc\td", 1, 1, "", "\tb\rc\td", 1},  // emptied
        {"a\t\tc", 2, 1, "b", "a\tb\tc", 0},
        {"aa\taa", 2, 1, "b", "aa\tb", 1},       // the cell itself, not an earlier equal text
    };
    for (const auto& c : cases) {
        CString t(T(c.text));
        EXPECT_EQ(t.SetCellWithString(T(c.value), c.col, c.row, 1), c.result) << c.text;
        EXPECT_EQ(Text(t), c.want) << c.text << " (" << c.col << "," << c.row << ")";
    }
}

TEST(StringCells, AdjustArrayBoundsAddsOneRowAndOneColumnMore)
{
    CString t(T("x"));
    EXPECT_EQ(t.AdjustArrayBounds(2, 1), 0);
    EXPECT_EQ(Text(t), "x\t\t\r");
    EXPECT_EQ(t.AdjustArrayBounds(1, 1), 0);
    EXPECT_EQ(Text(t), "x\t\t\r") << "already large enough";

    // The escape is not counted as a separator, so this row has one column and must grow for
    // column 2.
    CString escaped(T("a\\#009b"));
    EXPECT_EQ(escaped.AdjustArrayBounds(2, 1), 0);
    EXPECT_EQ(Text(escaped), "a\\#009b\t\t\r") << "an escaped cell keeps its escape when it moves";
}

TEST(StringCells, BadCoordinatesAndMissingSeparatorsFailInsteadOfLooping)
{
    // Rows and columns start at 1. A zero or negative coordinate is refused before the text is
    // touched.
    CString t(T("x"));
    EXPECT_EQ(t.SetCellWithString(T("y"), 0, 1, 1), kZIMErr_ParamErr);
    EXPECT_EQ(t.SetCellWithString(T("y"), 1, -1, 1), kZIMErr_ParamErr);
    EXPECT_EQ(t.AdjustArrayBounds(1, 0), kZIMErr_ParamErr);
    EXPECT_EQ(Text(t), "x");

    CString noRows(T("a,b"));
    // An empty row separator makes the whole text one row. Existing cells can still be replaced,
    // but growing also appends a row separator, so even a new column is refused.
    noRows.SetSeperators(T(","), T(""));
    EXPECT_EQ(noRows.CountRows(), 1);
    EXPECT_EQ(Cell(noRows, 2, 1), "b");
    EXPECT_EQ(noRows.SetCellWithString(T("B"), 2, 1, 1), 1);
    EXPECT_EQ(noRows.SetCellWithString(T("c"), 3, 1, 1), kZIMErr_ParamErr) << "no row separator to grow with";
    EXPECT_EQ(Text(noRows), "a,B");
}

TEST(StringCells, EscapesSeparatorsInsideCells)
{
    CString t;
    EXPECT_EQ(t.SetCellWithString(T("a\tb"), 1, 1, 1), 0);
    EXPECT_EQ(Text(t), "a\\#009b");
    EXPECT_EQ(Cell(t, 1, 1, 1), "a\tb");
    EXPECT_EQ(Cell(t, 1, 1, 0), "a\\#009b");

    CString rows;
    rows.SetCellWithString(T("l1\rl2"), 1, 1, 1);
    EXPECT_EQ(Text(rows), "l1\\#013l2");
    EXPECT_EQ(rows.CountRows(), 1);

    CString raw;
    raw.SetCellWithString(T("a\tb"), 1, 1, 0);
    EXPECT_EQ(Text(raw), "a\tb") << "without escaping the value splits into two cells";

    // Codes are taken as signed bytes, with at least three digits.
    CString high;
    // The separators must be set before the value is written, since they decide which bytes are
    // escaped. Byte 0xA7 is 167, or -89 as a signed byte, and is written as a minus sign and three
    // digits; ';' is 59 and becomes "059".
    high.SetSeperators(T("\xA7"), T(";"));
    high.SetCellWithString(T("x\xA7y;z"), 1, 1, 1);
    EXPECT_EQ(Text(high), "x\\#-089y\\#059z");
    EXPECT_EQ(Cell(high, 1, 1), "x\xA7y;z");
}

// The escape texts are made of "\", "#", "-" and digits: with such a separator, a value that
// needs an escape is refused and the table stays as it was, instead of the escape splitting
// the cell (a delimited file read with "#" as its column separator).
TEST(StringCells, ValuesWhoseEscapeHoldsASeparatorAreRefused)
{
    struct Case {
        const char* col;
        const char* row;
        const char* value;
    } cases[] = {
        {"#", "\r", "a#b"},    // "\#035" holds the "#" it escapes
        {"#", "\r", "l1\rl2"}, // "\#013" of the row separator holds the column separator
        {"\t", "0", "x0y"},     // "\#048" holds the "0"
        {"\\", "\r", "p\\q"},
    };
    for (const Case& c : cases) {
        CString t(T("#first#\rsecond#"));
        // Changing the separators leaves the bytes alone and changes only how they are split, so
        // the same text serves all the cases.
        t.SetSeperators(const_cast<char*>(c.col), const_cast<char*>(c.row));
        std::string before = Text(t);
        EXPECT_EQ(t.SetCellWithString(const_cast<char*>(c.value), 1, 1, 1), kZIMErr_ParamErr) << c.value;
        EXPECT_EQ(t.AddCol(const_cast<char*>(c.value), 1), kZIMErr_ParamErr) << c.value;
        EXPECT_EQ(Text(t), before) << c.value;
    }

    // Values without a separator, and unescaped writes, are stored as before.
    CString hash(T("#b#\rc#d"));
    hash.SetSeperators(T("#"), T("\r"));
    // The text begins with '#', so its first cell is empty and the write returns 0. The unescaped
    // "x#y" further down is appended to "c#d" and splits in two, which brings row 2 to four
    // columns.
    EXPECT_EQ(hash.SetCellWithString(T("plain"), 1, 1, 1), 0);
    EXPECT_EQ(Text(hash), "plain#b#\rc#d");
    EXPECT_EQ(hash.CountCols(1), 3);
    EXPECT_EQ(hash.AddCol(T("x#y"), 0), 0);
    EXPECT_EQ(hash.CountCols(2), 4);
}

TEST(StringCells, RemoveAndRestoreSeparatorsInATarget)
{
    CString table;
    // The target keeps its default tab and carriage return separators, yet its tab is left alone:
    // the object the method is called on decides what is escaped. A null target makes the string
    // work on itself.
    table.SetSeperators(T(","), T(";"));
    CString target(T("a,b;c\t"));
    table.RemoveSeperators(&target);
    EXPECT_EQ(Text(target), "a\\#044b\\#059c\t") << "the separators of the table, not of the target";
    table.RestorSeperators(&target);
    EXPECT_EQ(Text(target), "a,b;c\t");

    CString self(T("x\ty"));
    self.RemoveSeperators(nullptr);
    EXPECT_EQ(Text(self), "x\\#009y");
    self.RestorSeperators(nullptr);
    EXPECT_EQ(Text(self), "x\ty");
}

TEST(StringCells, AddColAndAddRowBuildRows)
{
    // On an empty text, or after a separator, AddCol writes the value and then a separator: "a\t",
    // then "a\tb\t". On other text it writes the separator first and none after the value, so "x"
    // becomes "x\ty". Rows built from empty therefore end in an extra empty cell.
    CString t;
    EXPECT_EQ(t.AddCol(T("a"), 1), 0);
    t.AddCol(T("b"), 1);
    t.AddRow();
    t.AddCol(T("c"), 1);
    EXPECT_EQ(Text(t), "a\tb\t\rc\t");

    CString u(T("x"));
    u.AddCol(T("y"), 1);
    EXPECT_EQ(Text(u), "x\ty") << "a text not ending in a separator gets the separator first";
    u.AddCol(T("t\tab"), 1);
    EXPECT_EQ(Text(u), "x\ty\tt\\#009ab");
    u.AddCol(-7L);
    u.AddColWithLong(8);
    EXPECT_EQ(Text(u), "x\ty\tt\\#009ab\t-7\t8");
    CString v(T("w"));
    // Five columns are present before these two calls, as the escaped tab does not count. Both the
    // named method and the overload add one, which makes 7.
    u.AddColWithCString(v, 0);
    u.AddCol(v, 0);
    EXPECT_EQ(u.CountCols(1), 7);
}

TEST(StringCells, NumbersInCells)
{
    CString t;
    // Writing to column 2 of an empty table creates an empty column 1, which reads as 0. A result
    // of 0 can thus mean an empty cell, a missing cell or a real zero. Reading stops at the first
    // character that is no digit, so "12abc" gives 12.
    t.SetCellWithLong(-123, 2, 1);
    EXPECT_EQ(t.GetCellAsLong(2, 1), -123);
    EXPECT_EQ(t.GetCellAsLong(1, 1), 0);
    EXPECT_EQ(t.GetCellAsLong(5, 5), 0) << "a missing cell";
    CString c(T("12abc"));
    t.SetCellWithCString(c, 1, 1);
    EXPECT_EQ(t.GetCellAsLong(1, 1), 12);
}

TEST(StringCells, CompareCellLooksOnlyAtTheCellsLength)
{
    // A match means that the given text begins with the cell's content, not that the two are
    // equal. Where equality matters, read the cell and compare the whole text.
    CString t(T("ab\tcd"));
    EXPECT_EQ(t.CompareCell(T("abc"), 1, 1), 1) << "the cell's length decides";
    EXPECT_EQ(t.CompareCell(T("ab"), 1, 1), 1);
    EXPECT_EQ(t.CompareCell(T("a"), 1, 1), 0);
    EXPECT_EQ(t.CompareCell(T("cd"), 2, 1), 1);
    EXPECT_EQ(t.CompareCell(T("ab"), 3, 1), 0);
    EXPECT_EQ(t.CompareCell(nullptr, 1, 1), 0);
}

TEST(StringCells, DeleteColsAndRows)
{
    struct Case {
        const char* text;
        bool rows;
        // For columns, a is the first column, b the row and n how many to delete. For rows, a is
        // the first row and b is not used. A cell or row goes together with the separator after
        // it, which the last one does not have.
        long a, b, n;
        const char* want;
    };
    const Case cases[] = {
        {"a\tb\tc", false, 1, 1, 1, "b\tc"},
        {"a\tb\tc", false, 3, 1, 1, "a\tb\tc"},  // the last cell is never removed
        {"a\tb\tc", false, 2, 1, 1, "a\tc"},
        {"a\tb\tc", false, 1, 1, 0, "c"},         // 0: up to the last cell
        {"a\tb\rc\td", false, 1, 2, 1, "a\tb\rd"},
        {"a\rb", true, 1, 0, 1, "b"},
        {"a\rb", true, 2, 0, 1, "a\rb"},
        {"a\rb\rc", true, 1, 0, 2, "c"},
    };
    for (const auto& c : cases) {
        CString t(T(c.text));
        if (c.rows)
            t.DeleteRows(c.a, c.n);
        else
            t.DeleteCols(c.a, c.b, c.n);
        EXPECT_EQ(Text(t), c.want) << c.text;
    }
}

TEST(StringCells, ElementsWithAnySeparator)
{
    struct Case {
        const char* text;
        long n;
        short result;
        const char* want;
    };
    // Unlike DeleteCols, this can remove the last element, taking the separator before it: "a,b,c"
    // becomes "a,b". A sole element stays and the result is 0.
    const Case deletes[] = {
        {"a,,b", 2, 1, "a,b"}, {"a,b", 1, 1, "b"}, {"a", 1, 0, "a"}, {"a,b", 3, 0, "a,b"}, {"a,b,c", 3, 1, "a,b"},
    };
    for (const auto& c : deletes) {
        CString t(T(c.text));
        EXPECT_EQ(t.DeleteElement(c.n, T(","), T("")), c.result) << c.text;
        EXPECT_EQ(Text(t), c.want) << c.text;
    }

    // Elements are replaced by position, so in "bb,bb" the first, equal one stays. An empty
    // element counts as found and gives 1. A missing one gives 0 and the text is not extended.
    const Case sets[] = {
        {"a,,b", 2, 1, "a,X,b"}, {"a,bb,c", 2, 1, "a,X,c"}, {"bb,bb", 2, 1, "bb,X"}, {"a", 2, 0, "a"},
    };
    for (const auto& c : sets) {
        CString t(T(c.text));
        CString value(T("X"));
        EXPECT_EQ(t.SetElement(value, c.n, T(","), T("")), c.result) << c.text;
        EXPECT_EQ(Text(t), c.want) << c.text;
    }

    CString t(T("k=v;x=y"));
    CString out;
    // The search ends at ';', so "k=v" has two elements and a third is not found although "x=y"
    // follows. The failed call empties the output.
    EXPECT_TRUE(t.GetElement(out, 2, T("="), T(";")));
    EXPECT_EQ(Text(out), "v");
    EXPECT_FALSE(t.GetElement(out, 3, T("="), T(";")));
    EXPECT_EQ(Text(out), "");
}

TEST(StringCells, CellIntoACallersBufferNeverOverruns)
{
    std::string longCell(300, 'z');
    CString t;
    t.SetCellWithString(T(longCell.c_str()), 1, 1, 1);
    t.SetCellWithString(T("a\tb"), 2, 1, 1);

    // Sixteen extra bytes filled with '#' stand behind the limit. The cut text has its terminator
    // at index kZIMCellBufferSize - 1, so the check of untouched bytes starts right after it.
    char buf[kZIMCellBufferSize + 16];
    memset(buf, '#', sizeof buf);
    EXPECT_EQ(t.GetCellAsString(buf, 1, 1), kZIMErr_ParamErr) << "a cut cell is reported";
    EXPECT_EQ(strlen(buf), static_cast<size_t>(kZIMCellBufferSize - 1));
    for (size_t i = kZIMCellBufferSize; i < sizeof buf; ++i)
        ASSERT_EQ(buf[i], '#') << "byte " << i << " past the documented limit was written";

    EXPECT_EQ(t.GetCellAsString(buf, 2, 1), 0);
    EXPECT_STREQ(buf, "a\tb") << "restored";
    // A missing cell gives an empty text and the result 0, so the result reports cutting and not
    // absence.
    EXPECT_EQ(t.GetCellAsString(buf, 9, 9), 0);
    EXPECT_STREQ(buf, "");

    // The size is measured against the restored text: "a\tb" needs three bytes and a terminator,
    // though it is stored as the seven characters "a\#009b". A size of 0 is refused, as it leaves
    // no room for a terminator.
    char small[4];
    EXPECT_EQ(t.GetCellAsString(small, sizeof small, 2, 1), 0) << "exactly fits";
    EXPECT_STREQ(small, "a\tb");
    EXPECT_EQ(t.GetCellAsString(small, sizeof small, 1, 1), kZIMErr_ParamErr);
    EXPECT_STREQ(small, "zzz");
    EXPECT_EQ(t.GetCellAsString(small, 0, 1, 1), kZIMErr_ParamErr);
}

TEST(StringCells, TemporaryCellTextsLiveUntilPurge)
{
    CString t(T("one\ttwo\\#009three"));
    // Both pointers are held at once and stay distinct, so the second call does not overwrite the
    // first text. A missing cell gives "" and not null. PurgeMemory comes last, after the final
    // use of the pointers.
    char* first = t.GetCellAsString(1, 1);
    char* second = t.GetCellAsStringRet(2, 1);
    EXPECT_STREQ(first, "one");
    EXPECT_STREQ(second, "two\tthree");
    EXPECT_STREQ(t.GetCellAsString(5, 5), "");
    t.SetCellWithString(T("changed"), 1, 1, 1);
    EXPECT_STREQ(first, "one") << "a temporary text is a copy";
    t.PurgeMemory();
}

TEST(StringCells, SeparatorsGetAndSet)
{
    CString t;
    // Both bytes start as '?' so that the string comparison also proves that a terminator is
    // written after the separator. The caller must provide two bytes for each.
    char col[2] = {'?', '?'};
    char row[2] = {'?', '?'};
    t.GetSeperators(col, row);
    EXPECT_STREQ(col, "\t");
    EXPECT_STREQ(row, "\r");

    CString other(T(""), T(";"), T("|"));
    t.SetSeperators(other);
    CString c;
    CString r;
    t.GetSeperators(c, r);
    EXPECT_EQ(Text(c), ";");
    EXPECT_EQ(Text(r), "|");
    t.SetSeperators(T(","), nullptr);
    t.GetSeperatorsWithCString(c, r);
    EXPECT_EQ(Text(c), ",");
    EXPECT_EQ(Text(r), "|") << "a null separator is left as it is";
    CString third;
    third.SetSeperatorsWithCString(t);
    // Set replaces the text and keeps the separators taken over just before, so "a,b|c" splits
    // into two rows.
    third.Set(T("a,b|c"));
    EXPECT_EQ(third.CountRows(), 2);
    EXPECT_EQ(Cell(third, 2, 1), "b");
}

TEST(StringCells, VeryLongCellsAndManyRows)
{
    // A cell longer than any length cap is read and replaced whole.
    std::string big(150000, 'q');
    CString t;
    t.SetCellWithString(T(big.c_str()), 1, 1, 1);
    // This write adds the spare column and row seen in the final text. Replacing the long cell
    // afterwards moves "after" up without changing it.
    t.SetCellWithString(T("after"), 2, 1, 1);
    EXPECT_EQ(Cell(t, 1, 1), big);
    EXPECT_EQ(Cell(t, 2, 1), "after");
    EXPECT_EQ(t.SetCellWithString(T("short"), 1, 1, 1), 1);
    EXPECT_EQ(Text(t), "short\tafter\t\r");

    // Row numbers beyond 16 bits.
    std::string rows;
    // The closing separator of the last row adds an empty one, hence 40001. Row 32768 is the first
    // number that a signed 16-bit counter could not hold.
    for (int i = 1; i <= 40000; ++i)
        rows += std::to_string(i) + "\r";
    CString many(T(rows.c_str()));
    EXPECT_EQ(many.CountRows(), 40001);
    EXPECT_EQ(Cell(many, 1, 40000), "40000");
    EXPECT_EQ(many.GetCellAsLong(1, 32768), 32768);
}
