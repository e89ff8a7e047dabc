// test_list_item.cpp — the list item's entry points over a headless list model: column widths,
// table text, sorting, moving, deleting with owned data, copying rows and selection iteration.
#include <cstring>
#include <string>
#include <vector>

#include "dialog_test_support.h"
#include "dialog/UOS_DlogItem_Uni_List.h"
#include "dialog/UZIMListRowData.h"
#include "item_doubles.h"
#include "foundation/UString.h"
#include "foundation/UWString.h"

namespace dlg_test {
namespace {

TEST(ListItem, ColumnWidthsGiveTheRestToTheLastColumn)
{
    struct Case {
        long frame;
        std::vector<long> percents, widths;
    };
    // The expected widths share out the frame less 20, so 220 leaves 200. With 33, 33, 33 the
    // first two columns get 66 each and the last gets 200 - 132 = 68. With 120 and 80 the first
    // takes 240, the rest would be -40, and the last falls back to 80 percent of 200, which is
    // 160. A frame of 20 leaves nothing to share.
    const Case cases[] = {
        {220, {50, 50}, {100, 100}},
        {220, {33, 33, 33}, {66, 66, 68}},  // the last takes the rest
        {220, {30, 30}, {60, 140}},         // percentages need not add up
        {220, {120, 80}, {240, 160}},       // a negative rest: the percentage rule
        {20, {100}, {0}},
    };
    for (const Case& c : cases) {
        std::vector<long> widths(c.percents.size());
        COS_DlogItem_Uni_List::ColumnWidths(c.frame, c.percents.data(), static_cast<long>(c.percents.size()),
                                            widths.data());
        EXPECT_EQ(widths, c.widths) << c.frame;
    }
}

TEST(ListItem, TableTextRoundTripsAndAddsRows)
{
    FakeList list(nullptr, 1, 3);
    // Tabs part columns and returns part rows; the return at the end adds no empty third row.
    // Texts() writes a comma after each cell and a bar after each row.
    CString table(T("a\tb\tc\rd\te\tf\r"));
    list.AddRowsColsText(table);
    EXPECT_EQ(list.Texts(), "a,b,c,|d,e,f,|");
    CString row;
    list.GetColsText(row, 1);
    EXPECT_STREQ(row.Get(), "d\te\tf");
    list.SetColsText(row, 0);
    EXPECT_EQ(list.Texts(), "d,e,f,|d,e,f,|") << "SetColsText(GetColsText(row)) reproduces the row";

    // A text without a return still makes a row of its own, and its two cells fill the first two
    // of the three columns.
    CString single(T("x\ty"));
    list.AddRowsColsText(single);
    EXPECT_EQ(list.mRows.back().cols[0], "x");
    EXPECT_EQ(list.mRows.back().cols[1], "y");
    EXPECT_EQ(list.IsDirty(), 1);
    list.CacheDirty();
    EXPECT_EQ(list.IsDirty(), 0);
    // Row -1 stands for the selected row. Nothing is selected yet, so the call changes nothing it
    // could name and answers -1.
    EXPECT_EQ(list.SetColText(T("q"), 0, -1), -1) << "no selected row";
    CWString wide;
    wide.SetUTF8(T("q"));
    EXPECT_EQ(list.SetColText(wide, 0, -1), -1) << "the wide form answers the same failure";

    EXPECT_EQ(list.SetColTextUTF8(T("Gr\xC3\xBC\xC3\x9F"), 2, 0), 0);
    CString utf8;
    EXPECT_EQ(list.GetColTextUTF8(utf8, 2, 0), 0);
    EXPECT_STREQ(utf8.Get(), "Gr\xC3\xBC\xC3\x9F");
}

TEST(ListItem, SortMovesAndSelectionIteration)
{
    FakeList list(nullptr, 1, 1);
    CString table(T("pear\rapple\rfig\r"));
    list.AddRowsColsText(table);
    // Marks the rows before sorting: pear 100, apple 101, fig 102. Finding 101 in row 0 after the
    // ascending sort shows that the data moved along with the text.
    for (long r = 0; r < 3; ++r)
        list.SetRowData(r, 100 + r);
    list.Sort(0, 1);
    EXPECT_EQ(list.Texts(), "apple,|fig,|pear,|");
    EXPECT_EQ(list.GetRowData(0), 101) << "data values travel with their rows";
    list.Sort(0, 0);
    EXPECT_EQ(list.Texts(), "pear,|fig,|apple,|");

    // Apple is in the last row after the descending sort. Moving it up answers 2, the row it left,
    // while the selection goes with it to row 1.
    list.SelOnlyThisRow(2, 1);
    EXPECT_EQ(list.MoveRowUp(-1), 2);
    EXPECT_EQ(list.Texts(), "pear,|apple,|fig,|");
    EXPECT_EQ(list.GetRowData(-1), 101) << "the moved row is the selected one";
    EXPECT_EQ(list.MoveRowDown(2), -1) << "the last row cannot go down";
    EXPECT_EQ(list.MoveRowUp(0), -1);

    // Adds row 0 to the selection that is already on row 1, so the iteration has two rows to give.
    list.SelectRowOW(0, 1);
    std::vector<long> seen;
    long row = -1;
    // The iteration keeps its position in the list item, so it has to be rewound before the loop.
    // This form returns a truth value and hands the row out through its argument.
    list.SetupNextSelRow();
    while (list.NextSelRow(row))
        seen.push_back(row);
    EXPECT_EQ(seen, (std::vector<long>{0, 1}));
    EXPECT_EQ(list.CountSelectedRows(), 2);
    // The short form works the other way round: it returns the row itself, or -1 at the end. A
    // first of 1 makes it start over, and the call sets it to 0 so that the next one goes on.
    short first = 1;
    EXPECT_EQ(list.NextSelRow(first), 0);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(list.NextSelRow(first), 1);
    EXPECT_EQ(list.NextSelRow(first), -1);
    list.SwapRows();
    EXPECT_EQ(list.Texts(), "apple,|pear,|fig,|") << "the two selected rows trade places";
    list.DeleteSelectedRows();
    EXPECT_EQ(list.Texts(), "fig,|");
}

TEST(ListItem, SelectionHelpersAndDeletesThatMoveTheSelection)
{
    FakeList list(nullptr, 1, 1);
    CString table(T("a\rb\rc\r"));
    list.AddRowsColsText(table);
    EXPECT_EQ(list.AnyRowSelected(), 0);
    EXPECT_EQ(list.MoveRowDown(-1), -1) << "nothing selected: nothing moves";
    EXPECT_EQ(list.Texts(), "a,|b,|c,|");
    EXPECT_EQ(list.MoveRowUpOK(-1), 0);

    // The allowed moves for three rows: the top row can only go down, the bottom row only up, the
    // middle one both ways.
    struct Case {
        long row;
        short up, down;
    };
    for (const Case& c : {Case{0, 0, 1}, Case{1, 1, 1}, Case{2, 1, 0}}) {
        list.SelOnlyThisRow(c.row, 0);
        EXPECT_EQ(list.MoveRowUpOK(-1), c.up) << c.row;
        EXPECT_EQ(list.MoveRowDownOK(-1), c.down) << c.row;
    }

    list.SelRow(0);
    list.UnSelAllRows();
    EXPECT_EQ(list.AnyRowSelected(), 0);
    // Deleting b lets c move up into row 1, which then becomes the selected row. The second delete
    // takes c from the last place, so no row follows into it and the selection ends up empty.
    list.SelOnlyThisRow(1, 0);
    list.DeleteRowAdjustSel(-1);
    EXPECT_EQ(list.Texts(), "a,|c,|");
    EXPECT_EQ(list.GetFirstSelectionOW(), 1) << "the row that moved up is selected";
    list.DeleteRowAdjustSel(-1);
    EXPECT_EQ(list.AnyRowSelected(), 0) << "no row moved into the last place";

    long row = -1;
    std::vector<long> rows;
    list.SetupNextRow();
    while (list.NextRow(row))
        rows.push_back(row);
    EXPECT_EQ(rows, std::vector<long>{0});
    list.SetColText(T("42"), 0, 0);
    EXPECT_EQ(list.GetColInteger(0, 0), 42);
    // Only the address of this variable matters: it is stored as the row's data value and then
    // searched for.
    int marker = 0;
    list.SetRowData(0, reinterpret_cast<long>(&marker));
    EXPECT_EQ(list.FindRowDataPtr(&marker), 0);
    EXPECT_EQ(list.FindRowDataPtr(nullptr), -1);
}

TEST(ListItem, CopiedRowsOwnTheirStringsAndDeletesFreeThem)
{
    // Run under the sanitizer build, a shared pointer would be freed twice here.
    FakeList list(nullptr, 1, 1);
    CString table(T("a\rb\r"));
    list.AddRowsColsText(table);
    ASSERT_EQ(list.SetRowDataString(T("first"), 0), 0);
    ASSERT_EQ(list.SetRowDataString(T("second"), 1), 0);
    EXPECT_EQ(list.GetDataKind(), kListData_String);
    // Row 1 already holds "second". The copy replaces that string with a new one of the same text
    // as row 0's, so the two rows can be deleted independently.
    list.CopyRow(0, 1);
    ASSERT_NE(list.GetRowDataString(0), list.GetRowDataString(1));
    EXPECT_STREQ(list.GetRowDataString(1)->Get(), "first");
    EXPECT_EQ(list.Texts(), "a,|a,|");
    // The former row 1 moves up to row 0, and its string must still be readable after the source
    // of the copy is gone.
    list.DeleteRow(0);
    EXPECT_STREQ(list.GetRowDataString(0)->Get(), "first");
    list.DeleteAllRows();
    EXPECT_EQ(list.CountRows(), 0);
}

// Counts the row-data objects alive, so a leak or a second delete shows in the count (and
// under the sanitizer build).
struct CountedRowData : CZIMListRowData {
    // Shared by all objects of the type, so the test resets it before it starts counting.
    static int sAlive;
    explicit CountedRowData(long n) : CZIMListRowData(n, 0, nullptr) { ++sAlive; }
    ~CountedRowData() override { --sAlive; }
};
int CountedRowData::sAlive = 0;

TEST(ListItem, RowDataObjectsAreOwnedByTheirRows)
{
    CountedRowData::sAlive = 0;
    {
        // The list lives in an inner block so that its destructor has run by the time the last
        // count is checked.
        FakeList list(nullptr, 1, 1);
        CString table(T("a\rb\rc\r"));
        list.AddRowsColsText(table);
        // Ownership passes to the row with the call; the test never deletes these objects itself.
        for (long r = 0; r < 3; ++r)
            ASSERT_EQ(list.SetListRowData(new CountedRowData(r), r), 0);
        EXPECT_EQ(list.GetDataKind(), kListData_RowData);
        EXPECT_EQ(list.GetListRowData(2)->GetFirst(), 2);

        list.SetListRowData(new CountedRowData(7), 2);
        EXPECT_EQ(CountedRowData::sAlive, 3) << "the replaced object is freed";
        // The row must not free the object it is about to store again, or it would be left with a
        // dangling pointer. The count staying at 3 shows that it does not.
        list.SetListRowData(list.GetListRowData(2), 2);
        EXPECT_EQ(CountedRowData::sAlive, 3) << "storing the same object again keeps it";

        // Unlike strings and records, row-data objects are not duplicated by CopyRow: the text of
        // row 0 is copied, but row 1 keeps its own object with the number 1.
        list.CopyRow(0, 1);
        EXPECT_EQ(list.Texts(), "a,|a,|c,|");
        EXPECT_EQ(list.GetListRowData(1)->GetFirst(), 1) << "no object is shared by two rows";
        list.DeleteRow(0);
        EXPECT_EQ(CountedRowData::sAlive, 2);

        EXPECT_EQ(list.SetListRowData(5, 6, T("ignored"), -1), kZIMErr_Missing) << "no selected row";
        // Row 1 now holds the counted object made with 7. The call replaces it with a plain
        // CZIMListRowData, which this count does not see, so the number falls from 2 to 1.
        list.SelOnlyThisRow(1, 0);
        ASSERT_EQ(list.SetListRowData(5, 6, T("ignored"), -1), 0);
        EXPECT_EQ(CountedRowData::sAlive, 1);
        CZIMListRowData* made = list.GetListRowData(-1);
        EXPECT_EQ(made->GetFirst(), 5);
        EXPECT_EQ(made->GetSecond(), 6);
        // Executed as row 4, the object sets next to 5.
        long next = 0;
        char* message = nullptr;
        EXPECT_EQ(made->doExecuteRow(next, 4, message), 1);
        EXPECT_EQ(next, 5) << "execution goes on with the next row";
    }
    EXPECT_EQ(CountedRowData::sAlive, 0) << "the list frees its rows' objects when it goes";
}

TEST(ListItem, RowDataThroughBuffersNeverReadsOrWritesPastEitherSide)
{
    FakeList list(nullptr, 1, 1);
    list.AddRow(-3);
    list.AddRow(-3);
    // The eight bytes all differ, so a value cut short or shifted would show in the comparison.
    long value = 0x1122334455667788L;
    EXPECT_EQ(list.SetRowData(1, &value, static_cast<long>(sizeof value)), 0);
    EXPECT_EQ(list.GetRowData(1), value) << "the whole pointer-wide value is kept";

    unsigned char buffer[16];
    // The fill byte marks what the list has not touched. Reading 2 bytes must leave buffer[2]
    // alone; reading 12 gives the 8 bytes of the value, four zeros in buffer[8] to buffer[11], and
    // leaves buffer[12] alone.
    std::memset(buffer, 0xEE, sizeof buffer);
    EXPECT_EQ(list.GetRowData(1, buffer, 2), 0);
    EXPECT_EQ(std::memcmp(buffer, &value, 2), 0);
    EXPECT_EQ(buffer[2], 0xEE) << "a short buffer is not written past its size";
    EXPECT_EQ(list.GetRowData(1, buffer, 12), 0);
    EXPECT_EQ(std::memcmp(buffer, &value, sizeof value), 0);
    EXPECT_EQ(buffer[8], 0) << "the rest of a long buffer is zero-filled";
    EXPECT_EQ(buffer[12], 0xEE);

    // Two bytes are stored and the rest of the value is zero, so the row reads back as 0x0102 on a
    // little-endian machine.
    short small = 0x0102;
    EXPECT_EQ(list.SetRowData(0, &small, static_cast<long>(sizeof small)), 0) << "reads only the bytes given";
    EXPECT_EQ(list.GetRowData(0), 0x0102L);
    EXPECT_EQ(list.SetRowData(-1, &small, 2), kZIMErr_NotSupported) << "no selected row";
    EXPECT_EQ(list.GetRowData(-1, buffer, 2), kZIMErr_NotSupported);

    // FindRowData answers the row. The whole value is found in row 1, the two-byte key in row 0,
    // and a key of 12 bytes cannot match a value of 8.
    EXPECT_EQ(list.FindRowData(&value, 0, nullptr), 1) << "without a buffer the whole value is compared";
    EXPECT_EQ(list.FindRowData(&small, 2, buffer), 0);
    EXPECT_EQ(list.FindRowData(buffer, 12, buffer), -1) << "a key longer than the value matches nothing";

    int marker = 0;
    EXPECT_EQ(list.SetRowDataPtr(&marker, 0), 0);
    EXPECT_EQ(list.GetRowDataPtr(0), &marker);
    EXPECT_EQ(list.GetDataKind(), kListData_Plain) << "storing a pointer keeps the kind";
    // The list has rows 0 and 1 only, so row 2 is refused with an error code.
    EXPECT_EQ(list.SetRowDataPtr(&marker, 2), kZIMErr_NotSupported);
}

// Records whether column texts came in through the wide (UTF-8) operation.
struct WideCountingList : FakeList {
    using FakeList::FakeList;
    using FakeList::SetColTextOW;
    // Counts the call and passes it on to FakeList, so the cells are still filled and a test can
    // check content and path together.
    short SetColTextOW(CWString& text, long col, long row) override
    {
        ++mWideSets;
        return FakeList::SetColTextOW(text, col, row);
    }
    int mWideSets = 0;
};

TEST(ListItem, FormattedAndUtf8RowsTakeTheirPath)
{
    WideCountingList list(nullptr, 1, 2);
    // The text is formatted first and then split at the tab, so one call fills two cells. Adding
    // and inserting both answer the index of the new row, here 0.
    EXPECT_EQ(list.AddRowSprintf(T("%s\t%ld"), "plain", 1L), 0);
    EXPECT_EQ(list.mWideSets, 0);
    EXPECT_EQ(list.AddRowSprintfUTF8(T("%s\t%ld"), "Gr\xC3\xBC\xC3\x9F", 2L), 1);
    EXPECT_EQ(list.mWideSets, 2) << "each cell goes through the UTF-8 form";
    EXPECT_EQ(list.InsRowSprintf(0, T("%s\t%ld"), "top", 0L), 0);
    // The format yields one cell for a list of two columns, so the second column stays empty.
    EXPECT_EQ(list.InsRowSprintfUTF8(1, T("%s"), "second"), 1);
    EXPECT_EQ(list.Texts(), "top,0,|second,,|plain,1,|Gr\xC3\xBC\xC3\x9F,2,|");

    EXPECT_EQ(list.SetColSprintf(1, -1, T("%ld"), 9L), -1) << "no selected row";
    list.SelOnlyThisRow(1, 0);
    EXPECT_EQ(list.SetColSprintf(1, -1, T("%ld%%"), 9L), 0);
    EXPECT_EQ(list.mRows[1].cols[1], "9%");

    // The search answers the row index: after the two inserts, plain is in row 2 and the UTF-8
    // text in row 3.
    CString utf8(T("Gr\xC3\xBC\xC3\x9F"));
    EXPECT_EQ(list.ExistColTextUTF8(utf8, 0), 3);
    CString other(T("Plain"));
    EXPECT_EQ(list.ExistColText(other, 0), -1) << "case counts";
    other.Set(T("plain"));
    EXPECT_EQ(list.ExistColText(other, 0), 2);

    // The counter starts again so that only the table is counted: two rows of two cells make 4
    // wide calls and bring the list from 4 rows to 6.
    list.mWideSets = 0;
    CString table(T("x\t1\ry\t2\r"));
    list.AddRowsColsTextUTF8(table);
    EXPECT_EQ(list.CountRows(), 6);
    EXPECT_EQ(list.mWideSets, 4);
    // The table has two rows but only one list row is set, so the first table row is used and the
    // second is ignored.
    list.SetColsTextUTF8(table, 0);
    EXPECT_EQ(list.mRows[0].cols, (std::vector<std::string>{"x", "1"})) << "the first table row";
}

TEST(ListItem, ContainerItemsAsColumnText)
{
    CB_LLArray record;
    record.AddInt32(1, 42);
    record.InsCString(2, T("name"));
    record.InsArray(3, 0);
    FakeList list(nullptr, 1, 1);
    list.AddRow(-3);
    struct Case {
        long id;
        const char* text;
    };
    // An integer becomes its digits and a string its text, while the nested array (3) and the
    // missing id (99) give an empty text. The cell is set to "old" before each call so that an
    // empty result is known to have been written.
    for (const Case& c : {Case{1, "42"}, Case{2, "name"}, Case{3, ""}, Case{99, ""}}) {
        list.SetColText(T("old"), 0, 0);
        EXPECT_EQ(list.SetColText(&record, c.id, 0, 0), 0) << c.id;
        EXPECT_EQ(list.mRows[0].cols[0], c.text) << c.id;
        list.SetColText(T("old"), 0, 0);
        list.SetColTextUTF8(&record, c.id, 0, 0);
        EXPECT_EQ(list.mRows[0].cols[0], c.text) << c.id;
    }
    EXPECT_EQ(list.SetColText(&record, 1, 0, -1), -1) << "no selected row";
}

// Key 1 of each row's record, in row order; "-" for a row without one.
std::string RecordValues(FakeList& list)
{
    // The values are joined without a separator, so records of 10, 20 and 30 read "102030".
    std::string out;
    for (long r = 0; r < list.CountRows(); ++r) {
        CB_LLArray* record = list.GetRowDataAsArray(r);
        out += record != nullptr ? std::to_string(record->GetAsInt32(1)->Get()->Get()) : "-";
    }
    return out;
}

// Counts the nested arrays with this id by walking the container. The walk uses the container's
// own position, so it is rewound first, and a caller in the middle of its own iteration would lose
// its place.
long CountRecords(CB_LLArray& array, long id)
{
    long n = 0;
    array.SetupNextItem();
    while (array.NextArray(id, nullptr) != nullptr)
        ++n;
    return n;
}

TEST(ListItem, RecordsAreReadCopiedPastedAndWrittenBackWithOneOwnerEach)
{
    // Run under the sanitizer build, a record owned twice would be freed twice here.
    CB_LLArray array;
    for (long v : {10L, 20L, 30L})
        array.InsArray(5, 0)->AddInt32(1, v);
    array.AddInt32(9, 1);  // not a record: stays in the array

    FakeList list(nullptr, 1, 1);
    EXPECT_EQ(list.ReadListFromArray(&array, 5), 1);
    EXPECT_EQ(CountRecords(array, 5), 0) << "the list took the records";
    EXPECT_EQ(RecordValues(list), "102030");

    // Row 1's record of 20 is replaced by a duplicate of row 0's, which turns "102030" into
    // "101030".
    list.CopyRow(0, 1);
    EXPECT_EQ(RecordValues(list), "101030");
    EXPECT_NE(list.GetRowDataAsTypeArray(0), list.GetRowDataAsTypeArray(1)) << "a copied row owns its own record";

    // Keeps a copy of the record with 30. Paste(0) puts it over the selected row 0, giving
    // "301030"; Paste(1) adds it as a new last row, giving "30103030".
    EXPECT_EQ(list.Copy(2), 1);
    list.SelOnlyThisRow(0, 0);
    EXPECT_EQ(list.Paste(0), 1);
    EXPECT_EQ(RecordValues(list), "301030");
    EXPECT_EQ(list.Paste(1), 1);
    EXPECT_EQ(RecordValues(list), "30103030");
    EXPECT_EQ(list.GetFirstSelectionOW(), 3) << "the pasted row is the selected one";

    // The records move back into the array and the rows' values are set to 0. Without that,
    // deleting the rows would free records that the array now owns.
    EXPECT_EQ(list.WriteListToArray(&array), 1);
    EXPECT_EQ(CountRecords(array, 5), 4);
    EXPECT_EQ(list.GetRowData(0), 0) << "rows keep no pointer to records they gave away";
    list.DeleteAllRows();
    EXPECT_EQ(CountRecords(array, 5), 4) << "deleting the rows frees nothing the array owns";
    // The copy kept by the list has its own record, so it can be pasted again after the rows it
    // came from are deleted.
    EXPECT_EQ(list.Paste(1), 1);
    EXPECT_EQ(list.CountRows(), 1) << "the kept copy outlives the rows";
    EXPECT_EQ(list.GetFromRowData(1, 0)->GetID(), 1);
    EXPECT_EQ(list.GetFromRowData(2, 0), nullptr);
    EXPECT_EQ(list.GetFromRowData(1, 5), nullptr) << "no such row";
}

}  // namespace
}  // namespace dlg_test
