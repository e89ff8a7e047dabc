// test_list_item.cpp — the list item's entry points over a headless list model: column widths,
// table text, sorting, moving, deleting with owned data, copying rows and selection iteration.
#include <string>
#include <vector>

#include "dialog_test_support.h"
#include "dialog/UOS_DlogItem_Uni_List.h"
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
    CString table(T("a\tb\tc\rd\te\tf\r"));
    list.AddRowsColsText(table);
    EXPECT_EQ(list.Texts(), "a,b,c,|d,e,f,|");
    CString row;
    list.GetColsText(row, 1);
    EXPECT_STREQ(row.Get(), "d\te\tf");
    list.SetColsText(row, 0);
    EXPECT_EQ(list.Texts(), "d,e,f,|d,e,f,|") << "SetColsText(GetColsText(row)) reproduces the row";

    CString single(T("x\ty"));
    list.AddRowsColsText(single);
    EXPECT_EQ(list.mRows.back().cols[0], "x");
    EXPECT_EQ(list.mRows.back().cols[1], "y");
    EXPECT_EQ(list.IsDirty(), 1);
    list.CacheDirty();
    EXPECT_EQ(list.IsDirty(), 0);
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
    for (long r = 0; r < 3; ++r)
        list.SetRowData(r, 100 + r);
    list.Sort(0, 1);
    EXPECT_EQ(list.Texts(), "apple,|fig,|pear,|");
    EXPECT_EQ(list.GetRowData(0), 101) << "data values travel with their rows";
    list.Sort(0, 0);
    EXPECT_EQ(list.Texts(), "pear,|fig,|apple,|");

    list.SelOnlyThisRow(2, 1);
    EXPECT_EQ(list.MoveRowUp(-1), 2);
    EXPECT_EQ(list.Texts(), "pear,|apple,|fig,|");
    EXPECT_EQ(list.GetRowData(-1), 101) << "the moved row is the selected one";
    EXPECT_EQ(list.MoveRowDown(2), -1) << "the last row cannot go down";
    EXPECT_EQ(list.MoveRowUp(0), -1);

    list.SelectRowOW(0, 1);
    std::vector<long> seen;
    long row = -1;
    list.SetupNextSelRow();
    while (list.NextSelRow(row))
        seen.push_back(row);
    EXPECT_EQ(seen, (std::vector<long>{0, 1}));
    EXPECT_EQ(list.CountSelectedRows(), 2);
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
    list.CopyRow(0, 1);
    ASSERT_NE(list.GetRowDataString(0), list.GetRowDataString(1));
    EXPECT_STREQ(list.GetRowDataString(1)->Get(), "first");
    EXPECT_EQ(list.Texts(), "a,|a,|");
    list.DeleteRow(0);
    EXPECT_STREQ(list.GetRowDataString(0)->Get(), "first");
    list.DeleteAllRows();
    EXPECT_EQ(list.CountRows(), 0);
}

// Key 1 of each row's record, in row order; "-" for a row without one.
std::string RecordValues(FakeList& list)
{
    std::string out;
    for (long r = 0; r < list.CountRows(); ++r) {
        CB_LLArray* record = list.GetRowDataAsArray(r);
        out += record != nullptr ? std::to_string(record->GetAsInt32(1)->Get()->Get()) : "-";
    }
    return out;
}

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

    list.CopyRow(0, 1);
    EXPECT_EQ(RecordValues(list), "101030");
    EXPECT_NE(list.GetRowDataAsTypeArray(0), list.GetRowDataAsTypeArray(1)) << "a copied row owns its own record";

    EXPECT_EQ(list.Copy(2), 1);
    list.SelOnlyThisRow(0, 0);
    EXPECT_EQ(list.Paste(0), 1);
    EXPECT_EQ(RecordValues(list), "301030");
    EXPECT_EQ(list.Paste(1), 1);
    EXPECT_EQ(RecordValues(list), "30103030");
    EXPECT_EQ(list.GetFirstSelectionOW(), 3) << "the pasted row is the selected one";

    EXPECT_EQ(list.WriteListToArray(&array), 1);
    EXPECT_EQ(CountRecords(array, 5), 4);
    EXPECT_EQ(list.GetRowData(0), 0) << "rows keep no pointer to records they gave away";
    list.DeleteAllRows();
    EXPECT_EQ(CountRecords(array, 5), 4) << "deleting the rows frees nothing the array owns";
    EXPECT_EQ(list.Paste(1), 1);
    EXPECT_EQ(list.CountRows(), 1) << "the kept copy outlives the rows";
}

}  // namespace
}  // namespace dlg_test
