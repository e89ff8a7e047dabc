// Tests of the list kinds on the data browser: the multi-column list (cells made on first
// use, rows shifted on insertion, selection flags and the dialog hooks), the tree of texts,
// and the outline list (columns by kind, row positions, new cells, check and popup values,
// the edit states, sorting through the dialog, selection changes reported twice, custom
// cells in the draw log, the check-box veto, the popup rollback, row drags).
#include <cstring>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CoreFoundation/testing_cfstring.h"
#include "HIToolbox/testing_databrowser.h"
#include "render_test_support.h"
#include "carbon/UOS_DlogItem_Mac_Lists.h"
#include "cf_test_support.h"
#include "dialog_binding_support.h"
#include "platform/UOS_Picture.h"

namespace binding_test {
namespace {

DataBrowserItemID Id(const void* p)
{
    return reinterpret_cast<DataBrowserItemID>(p);
}

std::string CellOf(COS_DlogItem_Mac_List* list, long col, long row)
{
    CString text;
    list->GetColTextOW(text, col, row);
    return text.Get() != nullptr ? text.Get() : "";
}

class ListItemTest : public BindingTest {
protected:
    COS_DlogItem_Mac_List* OpenList(long style, HookDialog** out)
    {
        HookDialog* dialog = OpenItems({{3, kDlogItem_List, 10, 10, 200, 300, "", 0, style}});
        *out = dialog;
        return dialog != nullptr ? static_cast<COS_DlogItem_Mac_List*>(dialog->Item(3)) : nullptr;
    }
};

TEST_F(ListItemTest, ColumnsAreNumberedFrom10000AndCellsAreMadeOnFirstUse)
{
    HookDialog* dialog = nullptr;
    COS_DlogItem_Mac_List* list = OpenList(2, &dialog);
    ASSERT_NE(list, nullptr);
    ControlRef browser = list->GetControl();
    ASSERT_EQ(list->InsertColumnOW(0, T("Name"), 100, 0), 0);
    ASSERT_EQ(list->InsertColumnOW(1, T("Size"), 50, 0), 0);
    ASSERT_EQ(list->InsertColumnOW(2, T("Kind"), 50, 0), 0);
    EXPECT_EQ(list->InsertColumnOW(2, T("Again"), 50, 0), errDataBrowserPropertyNotSupported);
    EXPECT_EQ(list->CountColsOW(), 3) << "a column the browser refused is not counted";

    qm_testing::DataBrowserInfo info = qm_testing::InspectDataBrowser(browser);
    ASSERT_EQ(info.columns.size(), 3u);
    const qm_testing::DataBrowserColumnInfo& name = info.columns[0];
    EXPECT_EQ(name.property, 10000u);
    EXPECT_EQ(name.type, kDataBrowserTextType);
    EXPECT_EQ(name.flags, kDataBrowserListViewSelectionColumn | kDataBrowserListViewTypeSelectColumn |
                              kDataBrowserListViewSortableColumn);
    EXPECT_EQ(name.width, 100);
    EXPECT_EQ(name.maximumWidth, 32000);
    EXPECT_EQ(name.titleOffset, -9);
    EXPECT_EQ(name.title, "Name");
    EXPECT_EQ(name.font, kControlFontSmallSystemFont);
    EXPECT_EQ(info.columns[2].property, 10002u);
    EXPECT_EQ(info.rowHeight, 6);
    EXPECT_EQ(info.sortOrder, kDataBrowserOrderDecreasing);
    EXPECT_EQ(info.selectionFlags, kDataBrowserSelectOnlyOne);
    EXPECT_EQ(info.attributes, kDataBrowserAttributeListViewAlternatingRowColors |
                                   kDataBrowserAttributeListViewDrawColumnDividers);
    EXPECT_FALSE(info.plainBackground);

    for (const char* text : {"a", "b", "c"})
        list->SetColTextOW(T(text), 0, list->AddRow(-3));
    long fresh = list->AddRow(-3);
    EXPECT_EQ(list->SetColTextOW(T("x"), 2, fresh), 0);
    EXPECT_EQ(CellOf(list, 0, fresh), "x") << "missing cells before the column take the text";
    EXPECT_EQ(CellOf(list, 1, fresh), "x");
    EXPECT_EQ(CellOf(list, 2, fresh), "x");
    EXPECT_EQ(list->SetColTextOW(T("lost"), 0, 99), 0);
    EXPECT_EQ(list->CountRowsOW(), 4);

    // Inserting at 0 moves every row down one place.
    list->SetRowData(2, 77);
    EXPECT_EQ(list->AddRow(0), 0);
    EXPECT_EQ(CellOf(list, 0, 1), "a");
    EXPECT_EQ(CellOf(list, 0, 2), "b");
    EXPECT_EQ(CellOf(list, 0, 3), "c");
    EXPECT_EQ(CellOf(list, 2, 4), "x");
    EXPECT_EQ(list->GetRowDataValueOW(3), 77);
    EXPECT_EQ(list->AddRow(42), 5) << "past the end appends";
    EXPECT_EQ(qm_testing::DataBrowserRows(browser).size(), 6u);
    EXPECT_EQ(qm_testing::DataBrowserCellText(browser, qm_testing::DataBrowserRows(browser)[3], 10000), "c")
        << "the browser keeps the rows in the order they were added";

    CWString wide;
    wide.SetUTF8(T("caf\xC3\xA9"));
    list->SetColTextOW(wide, 1, 0);
    EXPECT_EQ(CellOf(list, 1, 0), "caf\x8E") << "8-bit texts come out in Mac Roman";
    EXPECT_EQ(list->DeleteRowOW(0), 0);
    EXPECT_EQ(list->CountRowsOW(), 5);
    EXPECT_EQ(list->DeleteRowOW(40), errDataBrowserItemNotFound);
    dialog->OS_CloseDlog();
}

TEST_F(ListItemTest, SelectionFlagsDoubleClickAndTheChangedFlag)
{
    struct Case {
        long style;
        std::vector<long> selected;   // after a click on row 0 and a command-click on row 2
    };
    for (const Case& c : {Case{1, {0, 2}}, Case{0, {2}}}) {
        HookDialog* dialog = nullptr;
        COS_DlogItem_Mac_List* list = OpenList(c.style, &dialog);
        ASSERT_NE(list, nullptr);
        list->InsertColumnOW(0, T("Name"), 100, 0);
        for (int i = 0; i < 3; ++i)
            list->AddRow(-3);
        ControlRef browser = list->GetControl();
        std::vector<DataBrowserItemID> rows = qm_testing::DataBrowserRows(browser);
        dialog->ResetChanged();
        long states = dialog->mItemStates;
        qm_testing::ClickDataBrowserRow(browser, rows[0]);
        qm_testing::ClickDataBrowserRow(browser, rows[2], cmdKey);
        std::vector<long> selected;
        for (long row = list->GetFirstSelectionOW(); row >= 0; row = list->GetNextSelectionOW(row))
            selected.push_back(row);
        EXPECT_EQ(selected, c.selected) << "style " << c.style;
        EXPECT_EQ(dialog->IsChanged(), 1);
        EXPECT_GT(dialog->mItemStates, states);
        EXPECT_EQ(list->IsRowSelectedOW(2), 1);
        EXPECT_EQ(list->IsRowSelectedOW(1), 0);

        qm_testing::ClickDataBrowserRow(browser, rows[1], 0, 2);
        EXPECT_EQ(dialog->mActions, (std::vector<long>{3})) << "a double click is the item's action";

        list->SelOnlyThisRowOW(0, 1);
        EXPECT_EQ(list->GetFirstSelectionOW(), 0);
        EXPECT_EQ(list->GetNextSelectionOW(0), -1);
        EXPECT_EQ(list->ShowRowOW(-1), 0);
        EXPECT_EQ(qm_testing::InspectDataBrowser(browser).revealed.back(),
                  (std::pair<DataBrowserItemID, DataBrowserPropertyID>{rows[0], 10000}));
        list->SelectRowOW(-1, 0);
        EXPECT_EQ(list->GetFirstSelectionOW(), -1);
        dialog->OS_CloseDlog();
    }
}

TEST_F(ListItemTest, TheResizableColumnFollowsTheControlWidth)
{
    HookDialog* dialog = nullptr;
    COS_DlogItem_Mac_List* list = OpenList(0, &dialog);
    ASSERT_NE(list, nullptr);
    list->InsertColumnOW(0, T("Fixed"), 60, 0);
    list->InsertColumnOW(1, T("Grows"), 100, 1);
    Rect bounds{};
    GetControlBounds(list->GetControl(), &bounds);
    bounds.right = static_cast<short>(bounds.right + 40);
    SetControlBounds(list->GetControl(), &bounds);
    qm_testing::DataBrowserInfo info = qm_testing::InspectDataBrowser(list->GetControl());
    EXPECT_EQ(info.columns[0].width, 60);
    EXPECT_EQ(info.columns[1].width, 140);
    dialog->OS_CloseDlog();
}

TEST_F(ListItemTest, TreeNodesJoinTheBrowserWhenTheirParentOpens)
{
    HookDialog* dialog = OpenItems({{4, kDlogItem_Tree, 10, 10, 200, 300, "", 0, 0}});
    ASSERT_NE(dialog, nullptr);
    auto* tree = static_cast<COS_DlogItem_Mac_Tree*>(dialog->Item(4));
    ControlRef browser = tree->GetControl();
    EXPECT_TRUE(qm_testing::DataBrowserRows(browser).empty()) << "no demonstration nodes";
    long root = tree->InsertItemOW(T("root"), 0, 5);
    long other = tree->InsertItemOW(T("other"), 0, 8);
    long child = tree->InsertItemOW(T("child"), root, 6);
    EXPECT_EQ(qm_testing::DataBrowserRows(browser), (std::vector<DataBrowserItemID>{Id((void*)root), Id((void*)other)}))
        << "a node that gains a child stays in its place";
    long grand = tree->InsertItemOW(T("grand"), child, 7);
    EXPECT_EQ(tree->GetParentItemOW(grand), child);
    EXPECT_EQ(tree->GetParentItemOW(root), 0);
    EXPECT_EQ(tree->GetItemDataOW(child), 0) << "item data is not the value given at insertion";
    EXPECT_EQ(tree->SetItemDataOW(child, 9), 1);
    EXPECT_EQ(tree->GetItemDataOW(child), 9);
    qm_testing::ToggleDataBrowserContainer(browser, root);
    qm_testing::ToggleDataBrowserContainer(browser, child);
    EXPECT_EQ(qm_testing::DataBrowserRows(browser),
              (std::vector<DataBrowserItemID>{Id((void*)root), Id((void*)child), Id((void*)grand), Id((void*)other)}));
    tree->SetItemTextOW(grand, T("renamed"));
    CString text;
    tree->GetItemTextOW(grand, text);
    EXPECT_STREQ(text.Get(), "renamed");

    qm_testing::ClickDataBrowserRow(browser, grand);
    EXPECT_EQ(tree->GetSelectedItemOW(), grand);
    tree->DeleteItemOW(child);
    EXPECT_EQ(tree->GetSelectedItemOW(), 0) << "a deleted node is not the selection";
    EXPECT_EQ(qm_testing::DataBrowserRows(browser), (std::vector<DataBrowserItemID>{Id((void*)root), Id((void*)other)}));
    EXPECT_EQ(tree->GetParentItemOW(grand), 0) << "a deleted node is not found again";
    tree->DeleteAllItemsOW();
    EXPECT_TRUE(qm_testing::DataBrowserRows(browser).empty());
    dialog->OS_CloseDlog();
}

// --- The outline list ------------------------------------------------------------------------

class TreeListTest : public BindingTest {
protected:
    COS_DlogItem_Mac_TreeList* OpenTreeList(std::vector<long> kinds, long style = 0, long number = 5)
    {
        mDialog = OpenItems({{number, kDlogItem_TreeList, 10, 10, 200, 380, "", 0, style}});
        if (mDialog == nullptr)
            return nullptr;
        auto* list = static_cast<COS_DlogItem_Mac_TreeList*>(mDialog->Item(number));
        for (size_t i = 0; i < kinds.size(); ++i)
            list->InsertColumnOW(T(("c" + std::to_string(i)).c_str()), static_cast<TreeListColType>(kinds[i]), 60, 0);
        return list;
    }
    // Top-level rows appended in order, each with its name in column 0.
    static std::vector<PLItem*> NamedRows(COS_DlogItem_Mac_TreeList* list, std::initializer_list<const char*> names)
    {
        std::vector<PLItem*> rows;
        for (const char* name : names) {
            rows.push_back(list->AddRow(nullptr, kTLPos_Append, 0, nullptr));
            list->SetColTextOW(T(name), rows.back(), 0, 0);
        }
        return rows;
    }
    static std::string Text(COS_DlogItem_Mac_TreeList* list, PLItem* row, long col)
    {
        CString text;
        list->GetColTextOW(text, row, col);
        return text.Get() != nullptr ? text.Get() : "";
    }
    std::vector<qm_testing::DrawOp> Ops(const char* kind)
    {
        std::vector<qm_testing::DrawOp> out;
        for (const qm_testing::DrawOp& op : qm_testing::DrawLog(mDialog->Window()))
            if (op.kind == kind)
                out.push_back(op);
        return out;
    }
    HookDialog* mDialog = nullptr;
};

TEST_F(TreeListTest, ColumnKindsSetTypesFlagsAndTheDisclosureColumn)
{
    COS_DlogItem_Mac_TreeList* list = OpenTreeList({});
    ASSERT_NE(list, nullptr);
    const DataBrowserPropertyFlags usual = kDataBrowserListViewMovableColumn | kDataBrowserListViewSortableColumn |
                                           kDataBrowserListViewSelectionColumn;
    struct Case {
        long kind, options;
        DataBrowserPropertyType type;
        DataBrowserPropertyFlags flags;
    };
    const Case cases[] = {
        {0, 0, kDataBrowserTextType, usual},
        {1, 0, kDataBrowserCustomType, kDataBrowserPropertyIsMutable | kDataBrowserListViewSelectionColumn},
        {2, 0, kDataBrowserCustomType, kDataBrowserPropertyIsMutable | 0x100 | kDataBrowserListViewSelectionColumn},
        {1, 2, kDataBrowserCustomType,
         kDataBrowserPropertyIsMutable | kDataBrowserListViewSelectionColumn | kDataBrowserListViewSortableColumn},
        {3, 0, kDataBrowserTextType, usual | kDataBrowserPropertyIsMutable},
        {4, 0, kDataBrowserCustomType, usual},
        {5, 0, kDataBrowserCustomType, usual},
        {6, 0, kDataBrowserTextType, usual},
        {7, 0, kDataBrowserIconAndTextType, usual | kDataBrowserPropertyIsMutable},
        {8, 0, kDataBrowserCustomType, usual},
        {42, 0, kDataBrowserTextType, usual | kDataBrowserPropertyIsMutable},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list->InsertColumnOW(T("t"), static_cast<TreeListColType>(c.kind), 40, c.options), 0) << c.kind;
    qm_testing::DataBrowserInfo info = qm_testing::InspectDataBrowser(list->GetControl());
    ASSERT_EQ(info.columns.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(info.columns[i].property, 10000 + i);
        EXPECT_EQ(info.columns[i].type, cases[i].type) << "kind " << cases[i].kind;
        EXPECT_EQ(info.columns[i].flags, cases[i].flags) << "kind " << cases[i].kind;
    }
    EXPECT_EQ(info.columns[8].contentType, 132) << "kind 7 shows an icon in its header";
    EXPECT_EQ(info.disclosureColumn, 10009u) << "the last hierarchical column";
    EXPECT_TRUE(info.expandableRows);
    EXPECT_EQ(info.target, 10009u);
    EXPECT_EQ(list->CountColsOW(), static_cast<long>(std::size(cases)));
    mDialog->OS_CloseDlog();
}

TEST_F(TreeListTest, RowsTakePositionsAndNewCellsTheirDefaults)
{
    COS_DlogItem_Mac_TreeList* list = OpenTreeList({6, 1, 2, 3});
    ASSERT_NE(list, nullptr);
    PLItem* a = list->AddRow(nullptr, kTLPos_Append, 0, nullptr);
    PLItem* b = list->AddRow(nullptr, kTLPos_Append, 0, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->mPosition, 1);
    EXPECT_EQ(b->mPosition, 2);
    PLItem* first = list->AddRow(nullptr, kTLPos_First, 0, nullptr);
    EXPECT_EQ(first->mPosition, 1);
    EXPECT_EQ(a->mPosition, 2);
    EXPECT_EQ(b->mPosition, 3);
    PLItem* second = list->AddRow(nullptr, 1, 0, nullptr);
    EXPECT_EQ(second->mPosition, 2);
    EXPECT_EQ(list->GetItemPositionOW(second), 1);
    EXPECT_EQ(first->mPosition, 1);
    EXPECT_EQ(a->mPosition, 3);
    EXPECT_EQ(b->mPosition, 4);
    EXPECT_EQ(list->CountRowsOW(nullptr, 0), 4);

    EXPECT_EQ(Text(list, a, 0), "          ");
    EXPECT_EQ(list->GetColValueOW(a, 1), 0) << "a check box starts off";
    EXPECT_EQ(list->GetColValueOW(a, 2), 1) << "a popup starts at its first value";
    EXPECT_EQ(Text(list, a, 3), "          ");

    list->SetColTextOW(T("12"), a, 1, 0);
    EXPECT_EQ(list->GetColValueOW(a, 1), 12);
    EXPECT_EQ(Text(list, a, 1), "12") << "check and popup cells read as their number";
    list->SetColTextOW(T("Name"), a, 3, 0);
    EXPECT_EQ(Text(list, a, 3), "Name");
    EXPECT_EQ(Text(list, nullptr, 3), "") << "no row, no text";
    EXPECT_EQ(list->SetRowDataOW(nullptr, 5), kZIMErr_NotFound);
    EXPECT_EQ(list->SetRowDataOW(a, 5), 0);
    EXPECT_EQ(list->GetRowDataOW(a), 5);
    EXPECT_EQ(qm_testing::DataBrowserCellText(list->GetControl(), Id(a), 10003), "Name");

    // A column added after the rows: its cell is made on the first write, with the column's kind.
    list->InsertColumnOW(T("late"), static_cast<TreeListColType>(kTLKind_Check), 20, 0);
    list->SetColTextOW(T("3"), a, 4, 0);
    EXPECT_EQ(list->GetColValueOW(a, 4), 3);
    EXPECT_EQ(Text(list, a, 4), "3");
    EXPECT_EQ(list->GetColValueOW(b, 4), 0) << "other rows have no cell there yet";

    // Containers: children join when the container opens, leave when it closes.
    PLItem* box = list->AddRow(nullptr, kTLPos_Append, 1, nullptr);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->mState, kTLItem_Closed);
    list->OpenContainerRemoteOW(box);
    EXPECT_EQ(list->IsContainerOpenOW(box), 1);
    PLItem* inside = list->AddRow(box, kTLPos_Append, 0, nullptr);
    EXPECT_EQ(inside->mPosition, 1);
    EXPECT_EQ(list->CountRowsOW(nullptr, kTLItems_Descendants), 6);
    EXPECT_EQ(list->CountRowsOW(box, 0), 1);
    list->CloseContainerOW(box);
    EXPECT_EQ(list->IsContainerOpenOW(box), 0);
    EXPECT_EQ(box->mHiddenChildren.CountItems(), 1) << "the child waits for the container to open again";
    list->DeleteRowOW(b);
    EXPECT_EQ(list->CountRowsOW(nullptr, 0), 4);
    mDialog->OS_CloseDlog();
}

// Rows after the first take their new cells as copies of the columns' new cells: no text is
// looked through again per row; a column added later has its new cell in the rows after it.
TEST_F(TreeListTest, NewRowsCopyTheirColumnsNewCells)
{
    // The last kind is none a cell knows, whatever its low bits: its cells are texts.
    COS_DlogItem_Mac_TreeList* list = OpenTreeList({6, 1, 2, 3, 0, 65536 + kTLKind_Check});
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->AddRow(nullptr, kTLPos_Append, 0, nullptr), nullptr);
    const size_t scans = CMac_TreeListItemCol::CountTextScans();
    std::vector<PLItem*> rows;
    for (int i = 0; i < 50; ++i)
        rows.push_back(list->AddRow(nullptr, kTLPos_Append, 0, nullptr));
    EXPECT_EQ(CMac_TreeListItemCol::CountTextScans(), scans) << "no text looked through per row";
    for (PLItem* row : {rows.front(), rows.back()}) {
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(Text(list, row, 0), "          ");
        EXPECT_EQ(list->GetColValueOW(row, 1), 0);
        EXPECT_EQ(list->GetColValueOW(row, 2), 1);
        EXPECT_EQ(Text(list, row, 4), "          ");
        EXPECT_EQ(Text(list, row, 5), "          ");
    }
    list->SetColTextOW(T("17 units of text!"), rows.back(), 5, 0);
    EXPECT_EQ(Text(list, rows.back(), 5), "17 units of text!") << "kept as text, in a block of its own";
    EXPECT_EQ(list->GetColValueOW(rows.back(), 5), 0);
    list->SetColTextOW(T("changed"), rows.front(), 0, 0);
    EXPECT_EQ(Text(list, rows.back(), 0), "          ") << "each row's cell is its own";

    list->InsertColumnOW(T("late"), static_cast<TreeListColType>(kTLKind_Popup), 20, 0);
    PLItem* late = list->AddRow(nullptr, kTLPos_Append, 0, nullptr);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(list->GetColValueOW(late, 6), 1) << "the new column's new cell";
    EXPECT_EQ(list->GetColValueOW(rows.back(), 6), 0) << "rows before it have no cell there";
    EXPECT_EQ(Text(list, late, 3), "          ");
    mDialog->OS_CloseDlog();
}

// Units written as a text cell read back as a wide text written so would: up to a first NUL,
// no further than the length given, none for null.
TEST_F(TreeListTest, UnitsWrittenAsATextCellEndWhereAWideTextWould)
{
    COS_DlogItem_Mac_TreeList* list = OpenTreeList({kTLKind_Text});
    ASSERT_NE(list, nullptr);
    PLItem* row = list->AddRow(nullptr, kTLPos_Append, 0, nullptr);
    ASSERT_NE(row, nullptr);
    const std::u16string stored(u"ab\0cd", 5);
    const struct {
        const char16_t* units;
        long length;
        const char* reads;
    } cases[] = {
        {u"1500", 4, "1500"}, {stored.c_str(), 5, "ab"}, {u"xyz", 2, "xy"}, {nullptr, 3, ""}, {u"x", 0, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(list->SetColTextUnitsOW(reinterpret_cast<const unsigned short*>(c.units), c.length, row, 0), 0);
        EXPECT_EQ(Text(list, row, 0), c.reads) << c.reads;
    }
    mDialog->OS_CloseDlog();
}

TEST_F(TreeListTest, InPlaceEditsValidateOnCommitAndEscapeKeepsTheText)
{
    COS_DlogItem_Mac_TreeList* list = OpenTreeList({0, 3});
    ASSERT_NE(list, nullptr);
    PLItem* row = list->AddRow(nullptr, kTLPos_Append, 0, nullptr);
    list->SetColTextOW(T("old"), row, 1, 0);
    ControlRef browser = list->GetControl();
    EXPECT_EQ(list->GetEditState(), kTLEdit_Idle);
    EXPECT_FALSE(qm_testing::StartDataBrowserEdit(browser, Id(row), 10000)) << "text columns are not edited";
    ASSERT_TRUE(qm_testing::StartDataBrowserEdit(browser, Id(row), 10001));
    EXPECT_EQ(list->GetEditState(), kTLEdit_Editing);
    qm_testing::TypeIntoDataBrowserEdit(browser, u"!!");
    qm_testing::ClearDrawLog(mDialog->Window());
    Draw1Control(browser);   // the other cells are asked for while the edit runs
    EXPECT_EQ(list->GetEditState(), kTLEdit_Editing);
    EXPECT_TRUE(mDialog->mEdits.empty());
    EXPECT_EQ(Text(list, row, 0), "          ") << "a cell drawn during the edit keeps its text";
    mDialog->mEditReplacement = "checked";
    qm_testing::DataBrowserEditKey(browser, 13);
    EXPECT_EQ(mDialog->mEdits, (std::vector<std::string>{"1:old!!"}));
    EXPECT_EQ(Text(list, row, 1), "checked") << "the dialog may change the text";
    EXPECT_EQ(list->GetEditState(), kTLEdit_Stopped);

    ASSERT_TRUE(qm_testing::StartDataBrowserEdit(browser, Id(row), 10001)) << "editable again once stopped";
    qm_testing::TypeIntoDataBrowserEdit(browser, u"zz");
    qm_testing::DataBrowserEditKey(browser, 27);
    EXPECT_EQ(mDialog->mEdits.size(), 1u) << "Escape validates nothing";
    EXPECT_EQ(Text(list, row, 1), "checked");
    EXPECT_EQ(list->GetEditState(), kTLEdit_Stopped);
    EXPECT_EQ(qm_testing::DataBrowserCellText(browser, Id(row), 10001), "checked");
    mDialog->OS_CloseDlog();
}

TEST_F(TreeListTest, TheKeyFilterCancelsOnEscapeOnlyWhileEditing)
{
    COS_DlogItem_Mac_TreeList* list = OpenTreeList({3});
    ASSERT_NE(list, nullptr);
    ControlKeyFilterUPP filter = nullptr;
    Size size = 0;
    ASSERT_EQ(GetControlData(list->GetControl(), kControlListBoxPart, kControlListBoxKeyFilterTag, sizeof filter,
                             &filter, &size),
              noErr);
    struct Case {
        short state;
        SInt16 character;
        short after;
    };
    const Case cases[] = {{kTLEdit_Editing, 27, kTLEdit_Cancelled},
                          {kTLEdit_Editing, 'a', kTLEdit_Editing},
                          {kTLEdit_Idle, 27, kTLEdit_Idle},
                          {kTLEdit_Stopped, 27, kTLEdit_Stopped}};
    for (const Case& c : cases) {
        list->SetEditState(c.state);
        SInt16 key = 0, ch = c.character;
        UInt32 modifiers = 0;
        EXPECT_EQ(filter(list->GetControl(), &key, &ch, &modifiers), 1) << "every key goes on";
        EXPECT_EQ(list->GetEditState(), c.after) << c.state << " " << c.character;
    }
    mDialog->OS_CloseDlog();
}

TEST_F(TreeListTest, SortingAsksTheDialogAndASelectionReachesItTwice)
{
    COS_DlogItem_Mac_TreeList* list = OpenTreeList({0});
    ASSERT_NE(list, nullptr);
    std::vector<PLItem*> rows = NamedRows(list, {"b", "c", "a"});
    std::vector<long> columns;
    mDialog->mSortItems = [&](PLItem* x, PLItem* y, long column) -> short {
        columns.push_back(column);
        // The dialog's answer: 1 when its first row sorts after its second; only the low byte counts.
        return Text(list, x, 0) > Text(list, y, 0) ? 0x101 : 0x100;
    };
    ControlRef browser = list->GetControl();
    // The browser takes the dialog's "sorts after" for "comes first": the decreasing order the
    // list opens with lists the rows from the smallest text, the increasing one from the
    // greatest.
    list->SortListOW(nullptr, 0, 0);
    EXPECT_EQ(qm_testing::DataBrowserRows(browser), (std::vector<DataBrowserItemID>{Id(rows[2]), Id(rows[0]), Id(rows[1])}));
    EXPECT_EQ(columns.front(), 0);
    list->SortListOW(nullptr, 0, 1);
    EXPECT_EQ(qm_testing::DataBrowserRows(browser), (std::vector<DataBrowserItemID>{Id(rows[1]), Id(rows[0]), Id(rows[2])}));

    mDialog->mTreeActions.clear();
    qm_testing::ClickDataBrowserRow(browser, Id(rows[0]));
    EXPECT_EQ(mDialog->mActions, (std::vector<long>{5}));
    EXPECT_EQ(mDialog->IsChanged(), 1);
    EXPECT_EQ(mDialog->mTreeActions, (std::vector<std::pair<long, long>>{{5, -1}})) << "from the set-changed message";
    EXPECT_EQ(list->IsRowSelectedOW(rows[0]), 1);
    EXPECT_EQ(list->GetFirstSelectionOW(), 0);
    EXPECT_EQ(list->IsRowSelectedOW(0L), 1) << "an index of 0 is the first selected storage";
    qm_testing::RunPending();
    EXPECT_EQ(mDialog->mTreeActions, (std::vector<std::pair<long, long>>{{5, -1}, {5, -1}}))
        << "and once more when the posted event arrives";

    list->SetupNextSelRow();
    EXPECT_EQ(list->NextSelRow(), rows[0]);
    EXPECT_EQ(list->NextSelRow(), nullptr);
    mDialog->mActions.clear();
    mDialog->mTreeActionRows.clear();
    qm_testing::ClickDataBrowserRow(browser, Id(rows[1]), 0, 2);
    ASSERT_FALSE(mDialog->mTreeActionRows.empty());
    EXPECT_EQ(mDialog->mTreeActionRows.back(), (std::pair<PLItem*, short>{rows[1], 1})) << "the double click";
    qm_testing::RunPending();
    mDialog->OS_CloseDlog();
}

// The selected rows are collected afresh: a walk over all rows left half done before does not
// hand its rows out as selected ones.
TEST_F(TreeListTest, TheSelectedRowsAreThoseSelectedWhateverWalkCameBefore)
{
    COS_DlogItem_Mac_TreeList* list = OpenTreeList({0});
    ASSERT_NE(list, nullptr);
    std::vector<PLItem*> rows = NamedRows(list, {"a", "b", "c"});
    list->SelOnlyThisRow(rows[2]);
    list->SetupNextItems(nullptr, kTLItems_Children);
    ASSERT_EQ(list->NextItem(), rows[0]);
    for (int round = 0; round < 2; ++round) {
        list->SetupNextSelRow();
        EXPECT_EQ(list->NextSelRow(), rows[2]) << "round " << round;
        EXPECT_EQ(list->NextSelRow(), nullptr) << "round " << round;
    }
    mDialog->OS_CloseDlog();
}

// A row is added empty and filled afterwards, as the windows fill their lists: it is sorted in
// with the texts it was given when the list is next read, the last one too, and each row is
// placed once (about log2 n looks), not first as an empty row and then again.
TEST_F(TreeListTest, RowsFilledAfterTheyAreAddedAreSortedInOnceByTheirTexts)
{
    COS_DlogItem_Mac_TreeList* list = OpenTreeList({0});
    ASSERT_NE(list, nullptr);
    long compares = 0;
    mDialog->mSortItems = [&](PLItem* x, PLItem* y, long) -> short {
        ++compares;
        return Text(list, x, 0) > Text(list, y, 0) ? 1 : 0;
    };
    list->SortListOW(nullptr, 0, 0);   // from the smallest text, as the list opens
    ControlRef browser = list->GetControl();
    const long count = 64;
    std::map<std::string, PLItem*> byName;
    for (long i = 0; i < count; ++i) {
        const std::string name = "n" + std::to_string(100 + (i * 37) % count);   // out of order
        PLItem* row = list->AddRow(nullptr, kTLPos_Append, 0, nullptr);
        list->SetColTextOW(T(name.c_str()), row, 0, 0);
        byName[name] = row;
    }
    std::vector<DataBrowserItemID> expected;
    for (const auto& [name, row] : byName)
        expected.push_back(Id(row));
    EXPECT_EQ(qm_testing::DataBrowserRows(browser), expected);
    // A look at the row's place asks the dialog once or twice (a tie is told by asking both ways).
    EXPECT_LE(compares, count * 10) << "each row placed once by halving";

    // Read after every row (a list drawn while it fills), the order holds as well.
    compares = 0;
    PLItem* early = list->AddRow(nullptr, kTLPos_Append, 0, nullptr);
    list->SetColTextOW(T("n000"), early, 0, 0);
    qm_testing::DataBrowserRows(browser);
    PLItem* late = list->AddRow(nullptr, kTLPos_Append, 0, nullptr);
    list->SetColTextOW(T("n999"), late, 0, 0);
    std::vector<DataBrowserItemID> now = qm_testing::DataBrowserRows(browser);
    ASSERT_EQ(now.size(), static_cast<size_t>(count + 2));
    EXPECT_EQ(now.front(), Id(early));
    EXPECT_EQ(now.back(), Id(late));
    EXPECT_LE(compares, 2 * 2 * 8);
    mDialog->OS_CloseDlog();
}

// A cell written with what it holds already is no change: the browser is told of a cell only
// when its text, value or picture changed (or the cell was made by the write).
TEST_F(TreeListTest, ACellWrittenAsItIsIsNoUpdate)
{
    COS_DlogItem_Mac_TreeList* list = OpenTreeList({0, 1});
    ASSERT_NE(list, nullptr);
    PLItem* row = list->AddRow(nullptr, kTLPos_Append, 0, nullptr);
    ControlRef browser = list->GetControl();
    auto updates = [&] { return qm_testing::InspectDataBrowser(browser).updates.size(); };
    const struct {
        const char* what;
        std::function<void()> write;
        size_t told;
    } cases[] = {
        {"a new text", [&] { list->SetColTextOW(T("A.tif"), row, 0, 0); }, 1},
        {"the same text", [&] { list->SetColTextOW(T("A.tif"), row, 0, 0); }, 0},
        {"another text", [&] { list->SetColTextOW(T("B.tif"), row, 0, 0); }, 1},
        {"a check set", [&] { list->SetColValueOW(1, row, 1); }, 1},
        {"the check set again", [&] { list->SetColValueOW(1, row, 1); }, 0},
        {"the check cleared", [&] { list->SetColValueOW(0, row, 1); }, 1},
        {"a cell beyond the columns made", [&] { list->SetColValueOW(0, row, 4); }, 1},
        {"that cell written as it is", [&] { list->SetColValueOW(0, row, 4); }, 0},
    };
    for (const auto& c : cases) {
        const size_t before = updates();
        c.write();
        EXPECT_EQ(updates() - before, c.told) << c.what;
    }
    EXPECT_EQ(Text(list, row, 0), "B.tif");
    mDialog->OS_CloseDlog();
}

// While the list holds its updates, a row written cell by cell is told to the browser once, at
// the release: of its one column when only one was written, else of the whole row. Rows of one
// parent go in one call; a row removed meanwhile is not told, nor one added meanwhile (its add
// is the change). The cells read back and show as they would without the hold.
TEST_F(TreeListTest, HeldCellUpdatesTellEachRowOnceAtTheRelease)
{
    COS_DlogItem_Mac_TreeList* list = OpenTreeList({0, 0, 1});
    ASSERT_NE(list, nullptr);
    ControlRef browser = list->GetControl();
    auto updates = [&] { return qm_testing::InspectDataBrowser(browser).updates; };
    PLItem* a = list->AddRow(nullptr, kTLPos_Append, 1, nullptr);
    PLItem* b = list->AddRow(nullptr, kTLPos_Append, 0, nullptr);
    PLItem* gone = list->AddRow(nullptr, kTLPos_Append, 0, nullptr);
    const size_t before = updates().size();

    list->HoldCellUpdates();
    list->HoldCellUpdates();   // nested: told at the outer release only
    list->SetColTextOW(T("A.tif"), a, 0, 0);
    list->SetColTextOW(T("12"), a, 1, 0);
    list->SetColValueOW(1, a, 2);
    list->SetColTextOW(T("B.tif"), b, 0, 0);
    list->SetColTextOW(T("B2.tif"), b, 0, 0);
    list->SetColTextOW(T("C.tif"), gone, 0, 0);
    list->DeleteRow(gone);
    PLItem* added = list->AddRow(nullptr, kTLPos_Append, 0, nullptr);   // its add tells of it
    list->SetColTextOW(T("D.tif"), added, 0, 0);
    list->SetColValueOW(1, added, 2);
    EXPECT_EQ(Text(list, a, 1), "12") << "the cells read back at once";
    list->ReleaseCellUpdates();
    EXPECT_EQ(updates().size(), before) << "nothing told before the outer release";
    list->ReleaseCellUpdates();

    const auto told = updates();
    ASSERT_EQ(told.size(), before + 2);
    EXPECT_EQ(told[before], std::make_pair(Id(a), DataBrowserPropertyID{kDataBrowserItemNoProperty}));
    EXPECT_EQ(told[before + 1], std::make_pair(Id(b), DataBrowserPropertyID{10000}));
    EXPECT_EQ(qm_testing::DataBrowserCellText(browser, Id(a), 10001), "12");
    EXPECT_EQ(qm_testing::DataBrowserCellText(browser, Id(b), 10000), "B2.tif");
    EXPECT_EQ(qm_testing::DataBrowserCellText(browser, Id(added), 10000), "D.tif");
    EXPECT_EQ(qm_testing::DataBrowserRows(browser), (std::vector<DataBrowserItemID>{Id(a), Id(b), Id(added)}));

    // Unheld again: each written cell is told as it is written.
    list->SetColTextOW(T("A2.tif"), a, 0, 0);
    list->SetColTextOW(T("13"), a, 1, 0);
    EXPECT_EQ(updates().size(), before + 4);
    mDialog->OS_CloseDlog();
}

// The rows' storage read by place stays in creation order as rows go, one by one or by the
// hundred: a place names the same storage as before the others went.
TEST_F(TreeListTest, StorageByPlaceKeepsItsOrderAsRowsGo)
{
    COS_DlogItem_Mac_TreeList* list = OpenTreeList({0});
    ASSERT_NE(list, nullptr);
    std::vector<PLItem*> rows;
    for (long i = 0; i < 300; ++i) {
        rows.push_back(list->AddRow(nullptr, kTLPos_Append, 0, nullptr));
        list->SetRowDataOW(rows.back(), 1000 + i);
    }
    std::vector<long> kept;
    for (long i = 0; i < 300; ++i) {
        if (i % 3 == 0 || i >= 200)
            list->DeleteRow(rows[static_cast<size_t>(i)]);
        else
            kept.push_back(1000 + i);
    }
    // Place 0 names the first selected row, so places are read from 1.
    for (size_t place = 1; place < kept.size(); ++place)
        ASSERT_EQ(list->GetRowDataValueOW(static_cast<long>(place)), kept[place]) << place;
    EXPECT_EQ(list->GetRowDataValueOW(static_cast<long>(kept.size())), 0) << "past the last";
    PLItem* fresh = list->AddRow(nullptr, kTLPos_Append, 0, nullptr);
    list->SetRowDataOW(fresh, 7);
    EXPECT_EQ(list->GetRowDataValueOW(static_cast<long>(kept.size())), 7) << "a new row comes last";
    mDialog->OS_CloseDlog();
}

// A list's rows come from a few blocks, each row's storage and cells in the row's own slot; a
// cell written past the columns moves the cells out and all read back. The list knows the rows
// its browser holds, its own and one made elsewhere, and no row once removed. Closing the
// window with the rows still there frees them all (the sanitizer build sees any left).
TEST_F(TreeListTest, RowsComeFromTheListsBlocksWithTheirCells)
{
    COS_DlogItem_Mac_TreeList* list = OpenTreeList({0, 0, 1});
    ASSERT_NE(list, nullptr);
    std::vector<PLItem*> rows;
    for (int i = 0; i < 500; ++i) {
        rows.push_back(list->AddRow(nullptr, kTLPos_Append, 0, nullptr));
        ASSERT_NE(rows.back(), nullptr);
        list->SetColTextOW(T(("r" + std::to_string(i)).c_str()), rows.back(), 0, 0);
    }
    const CTreeListRowPool* pool = list->GetRowPool();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->CountTaken(), 500u);
    EXPECT_LE(pool->CountBlocks(), 500u / 32) << "dozens of rows a block";
    for (PLItem* row : rows) {
        CMac_TreeListItemRow* storage = list->Storage(row);
        ASSERT_NE(storage, nullptr);
        EXPECT_TRUE(storage->mEmbedded);
        const char* slot = reinterpret_cast<const char*>(row);
        const char* cell = reinterpret_cast<const char*>(storage->Cell(2));
        EXPECT_TRUE(cell > slot && cell < slot + sizeof(PLItem) + 1024) << "the cells lie in the row's slot";
    }
    list->SetColTextOW(T("far"), rows[0], 6, 0);
    list->SetColValueOW(1, rows[0], 2);
    EXPECT_EQ(Text(list, rows[0], 0), "r0");
    EXPECT_EQ(Text(list, rows[0], 6), "far");
    EXPECT_EQ(list->GetColValueOW(rows[0], 2), 1);

    PLItem* foreign = new PLItem;
    ASSERT_EQ(list->AddRow(nullptr, kTLPos_Append, 0, foreign), foreign);
    list->SetColTextOW(T("made elsewhere"), foreign, 0, 0);
    EXPECT_EQ(list->RowOfID(Id(foreign)), foreign);
    EXPECT_FALSE(list->Storage(foreign)->mEmbedded);
    EXPECT_EQ(Text(list, foreign, 0), "made elsewhere");
    EXPECT_EQ(list->RowOfID(Id(rows[3])), rows[3]);
    list->DeleteRow(rows[3]);
    EXPECT_EQ(list->RowOfID(Id(rows[3])), nullptr) << "removed";
    EXPECT_EQ(pool->CountTaken(), 499u) << "the removed row went back into its block";
    const DataBrowserItemID inside = Id(reinterpret_cast<const char*>(rows[4]) + 16);
    EXPECT_EQ(list->RowOfID(inside), nullptr) << "an address inside a row names none";
    EXPECT_EQ(qm_testing::DataBrowserRows(list->GetControl()).size(), 500u);
    mDialog->OS_CloseDlog();
}

// Rows filled with texts make no string per cell: a cell's string is made when the browser
// asks for it to show the cell, kept while the text stands, and dropped when the text changes
// or the row goes. Short and long texts, and texts written over shorter and longer ones, read
// back and show whole.
TEST_F(TreeListTest, CellStringsAreMadeOnlyForCellsShown)
{
    COS_DlogItem_Mac_TreeList* list = OpenTreeList({0, 0});
    ASSERT_NE(list, nullptr);
    ControlRef browser = list->GetControl();
    const long before = qm_testing::LiveCFStringCount();
    std::vector<PLItem*> rows;
    for (int i = 0; i < 200; ++i) {
        rows.push_back(list->AddRow(nullptr, kTLPos_Append, 0, nullptr));
        CWString name;
        name.SetUTF8(const_cast<char*>(("picture number " + std::to_string(i) + ".tif").c_str()));
        list->SetColTextOW(name, rows.back(), 0, 0);
        list->SetColTextOW(T(std::to_string(i).c_str()), rows.back(), 1, 0);
    }
    EXPECT_LT(qm_testing::LiveCFStringCount() - before, 10) << "no string for each of 400 cells";
    EXPECT_EQ(qm_testing::DataBrowserCellText(browser, Id(rows[7]), 10000), "picture number 7.tif");
    const long shown = qm_testing::LiveCFStringCount();
    EXPECT_EQ(qm_testing::DataBrowserCellText(browser, Id(rows[7]), 10000), "picture number 7.tif");
    EXPECT_EQ(qm_testing::LiveCFStringCount(), shown) << "asked again, the same string";
    const struct {
        const char* text;
    } writes[] = {{"short"},           {"sixteen units ok"}, {"seventeen units!!"},
                  {"a text far longer than the room in the cell"}, {"mid length text"}, {""}, {"x"}};
    for (const auto& w : writes) {
        list->SetColTextOW(T(w.text), rows[7], 0, 0);
        EXPECT_EQ(Text(list, rows[7], 0), w.text);
        EXPECT_EQ(qm_testing::DataBrowserCellText(browser, Id(rows[7]), 10000), w.text);
    }
    EXPECT_EQ(Text(list, rows[199], 1), "199");
    list->DeleteRow(rows[7]);
    EXPECT_LE(qm_testing::LiveCFStringCount(), shown) << "the row's string went with it";
    mDialog->OS_CloseDlog();
}

// A list that ends drops the cells in its blocks that never held a string shown or a long text
// without ending them one by one, even in a row another cell of which did; the cells that did,
// and those of a row whose storage was made elsewhere, end and let go of what they hold (the
// sanitizer build sees a long text lost).
TEST_F(TreeListTest, AListsEndDropsUnreadOnlyCellsThatNeverHeldAnything)
{
    const long strings = qm_testing::LiveCFStringCount();
    COS_DlogItem_Mac_TreeList* list = OpenTreeList({0, 0});
    ASSERT_NE(list, nullptr);
    ControlRef browser = list->GetControl();
    std::vector<PLItem*> rows;
    for (int i = 0; i < 300; ++i) {
        rows.push_back(list->AddRow(nullptr, kTLPos_Append, 0, nullptr));
        ASSERT_NE(rows.back(), nullptr);
        const std::string name = i % 50 == 0 ? "a name longer than the room a cell keeps " + std::to_string(i)
                                             : "n" + std::to_string(i);
        list->SetColTextOW(T(name.c_str()), rows.back(), 0, 0);
        list->SetColTextOW(T(std::to_string(i).c_str()), rows.back(), 1, 0);
    }
    PLItem* foreign = new PLItem;
    ASSERT_EQ(list->AddRow(nullptr, kTLPos_Append, 0, foreign), foreign);
    list->SetColTextOW(T("made elsewhere"), foreign, 0, 0);
    // Shown: a row of a long text, one of short texts only, the foreign one; a short text
    // read through a string (the window's own reading of a cell) counts as shown too.
    for (PLItem* row : {rows[0], rows[1], foreign})
        EXPECT_FALSE(qm_testing::DataBrowserCellText(browser, Id(row), 10000).empty());
    EXPECT_EQ(Text(list, rows[2], 1), "2");
    EXPECT_GT(qm_testing::LiveCFStringCount(), strings);
    const size_t ended = CMac_TreeListItemCol::CountCellsEnded();
    mDialog->OS_CloseDlog();
    mDialog = nullptr;
    EXPECT_EQ(qm_testing::LiveCFStringCount(), strings) << "every string shown went with its cell";
    const size_t held = 6 + 2;   // the cells of long names, the two short texts shown
    EXPECT_EQ(CMac_TreeListItemCol::CountCellsEnded() - ended, held + 2 + 2)
        << "those cells, the foreign row's two and the two the list copies into new rows only";
}

// A row appended goes after the rows the browser holds in its parent at that moment, however
// they came and went: rows removed, a container closed (its rows leave the browser) and opened
// again, rows of another container, a row added in front. The list's count of the rows in each
// container stays the browser's all the while.
TEST_F(TreeListTest, AnAppendedRowGoesAfterTheRowsItsParentHoldsAsCounted)
{
    COS_DlogItem_Mac_TreeList* list = OpenTreeList({6});
    ASSERT_NE(list, nullptr);
    ControlRef browser = list->GetControl();
    auto held = [&](PLItem* parent) {
        UInt32 count = 0;
        GetDataBrowserItemCount(browser, Id(parent), false, kDataBrowserItemAnyState, &count);
        return static_cast<long>(count);
    };
    // The count of a container's own rows is the browser's, answered without a list of them.
    std::vector<PLItem*> containers{nullptr};
    auto countsAgree = [&](const char* step) {
        const size_t listings = list->CountRowListings();
        for (PLItem* parent : containers)
            EXPECT_EQ(list->CountRowsOW(parent, kTLItems_Children), held(parent)) << step;
        EXPECT_EQ(list->CountRowListings(), listings) << step;
    };
    auto append = [&](PLItem* parent, short container) {
        const long before = held(parent);
        PLItem* row = list->AddRow(parent, kTLPos_Append, container, nullptr);
        EXPECT_NE(row, nullptr);
        if (row != nullptr)
            EXPECT_EQ(list->GetItemPositionOW(row), before) << "after the " << before << " rows held";
        countsAgree("appended");
        return row;
    };
    PLItem* box = append(nullptr, 1);
    PLItem* other = append(nullptr, 1);
    containers.insert(containers.end(), {box, other});
    PLItem* gone = append(nullptr, 0);
    ASSERT_EQ(list->OpenContainerRemoteOW(box), noErr);
    ASSERT_EQ(list->OpenContainerRemoteOW(other), noErr);
    countsAgree("opened");
    std::vector<PLItem*> kids;
    for (int i = 0; i < 3; ++i)
        kids.push_back(append(box, 0));
    append(other, 0);
    list->DeleteRow(gone);
    list->DeleteRow(kids[1]);
    countsAgree("deleted");
    append(nullptr, 0);
    append(box, 0);
    ASSERT_EQ(list->CloseContainerOW(box), noErr);
    EXPECT_EQ(held(box), 0);
    countsAgree("closed");
    append(nullptr, 0);
    ASSERT_EQ(list->OpenContainerRemoteOW(box), noErr);
    EXPECT_EQ(held(box), 3) << "the rows kept while it was closed are back";
    countsAgree("opened again");
    append(box, 0);
    list->AddRow(nullptr, kTLPos_First, 0, nullptr);
    append(nullptr, 0);
    append(other, 0);
    list->DeleteRow(other);
    containers.pop_back();
    countsAgree("a container deleted with its rows");
    EXPECT_EQ(list->CountRowsOW(nullptr, kTLItems_Descendants), static_cast<long>(qm_testing::DataBrowserRows(browser).size()))
        << "all rows: still the browser's list";
    mDialog->OS_CloseDlog();
}

// A sort learns with the units whether they hold a surrogate, as the text was last written:
// a pair, a lone half, none, none any more once written over.
TEST_F(TreeListTest, CellUnitsTellWhetherTheyHoldASurrogate)
{
    COS_DlogItem_Mac_TreeList* list = OpenTreeList({kTLKind_Text, kTLKind_Check});
    ASSERT_NE(list, nullptr);
    PLItem* row = list->AddRow(nullptr, kTLPos_Append, 0, nullptr);
    // A text handed on ends at its first NUL: a surrogate after it does not count.
    const std::u16string nulThenHalf(u"pic\0\xD800", 5);
    const std::u16string halfThenNul(u"\xDBFF\0x", 3);
    const struct {
        std::u16string text;
        bool plain;
    } cases[] = {
        {u"plain.tif", true},       {u"a\U0001F600b", false}, {u"", true},
        {u"lone \xD800 half", false}, {u"\xFFFDafter", true},    {u"x\xDFFF", false},
        {u"\xD7FF\xE000", true},      {nulThenHalf, true},      {halfThenNul, false},
        {u"written over", true},
    };
    for (const auto& c : cases) {
        CWString wide;
        wide.Set(const_cast<unsigned short*>(reinterpret_cast<const unsigned short*>(c.text.c_str())),
                 static_cast<long>(c.text.size()));
        list->SetColTextOW(wide, row, 0, 0);
        const unsigned short* units = nullptr;
        long length = -1;
        bool plain = !c.plain;
        ASSERT_TRUE(list->ColTextPlainUnitsOW(row, 0, units, length, plain));
        EXPECT_EQ(plain, c.plain) << length;
        EXPECT_EQ(std::u16string(units, units + length), c.text.substr(0, c.text.find(u'\0')));
    }
    const unsigned short* units = nullptr;
    long length = 0;
    bool plain = false;
    EXPECT_FALSE(list->ColTextPlainUnitsOW(row, 1, units, length, plain)) << "a check cell shows its value";
    mDialog->OS_CloseDlog();
}

// Units handed in end at their first NUL and tell a surrogate wherever either lies, at each
// place of texts longer than the units looked at together; units next to the surrogates'
// range are none.
TEST_F(TreeListTest, CellUnitsFindTheirEndAndASurrogateAtAnyPlace)
{
    COS_DlogItem_Mac_TreeList* list = OpenTreeList({kTLKind_Text});
    ASSERT_NE(list, nullptr);
    PLItem* row = list->AddRow(nullptr, kTLPos_Append, 0, nullptr);
    auto read = [&](std::u16string& text, bool& plain) {
        const unsigned short* units = nullptr;
        long length = -1;
        plain = false;
        ASSERT_TRUE(list->ColTextPlainUnitsOW(row, 0, units, length, plain));
        text.assign(units, units + length);
    };
    for (size_t length = 1; length <= 13; ++length)
        for (size_t at = 0; at < length; ++at) {
            for (char16_t unit : {u'\xD800', u'\xDFFF', u'\xD7FF', u'\xE000', u'\0'}) {
                std::u16string text(length, u'n');
                text[at] = unit;
                list->SetColTextUnitsOW(reinterpret_cast<const unsigned short*>(text.data()),
                                        static_cast<long>(text.size()), row, 0);
                std::u16string shown;
                bool plain = false;
                read(shown, plain);
                const std::u16string kept = unit == u'\0' ? text.substr(0, at) : text;
                EXPECT_EQ(shown, kept) << length << " " << at;
                EXPECT_EQ(plain, unit != u'\xD800' && unit != u'\xDFFF') << length << " " << at << " " << int(unit);
            }
        }
    mDialog->OS_CloseDlog();
}

// Cell texts read back whole as wide text, below, at and above the length read on the stack.
TEST_F(TreeListTest, CellTextsOfAnyLengthReadBackWhole)
{
    COS_DlogItem_Mac_TreeList* list = OpenTreeList({0});
    ASSERT_NE(list, nullptr);
    PLItem* row = list->AddRow(nullptr, kTLPos_Append, 0, nullptr);
    for (size_t length : {0u, 1u, 255u, 256u, 257u, 1000u}) {
        std::string text;
        for (size_t i = 0; i < length; ++i)
            text += static_cast<char>('a' + i % 26);
        list->SetColTextOW(T(text.c_str()), row, 0, 0);
        CWString wide;
        list->GetColTextOW(wide, row, 0);
        EXPECT_EQ(wide.Len(), static_cast<long>(length));
        EXPECT_EQ(std::string(wide.GetUTF8() != nullptr ? wide.GetUTF8() : ""), text) << length;
    }
    mDialog->OS_CloseDlog();
}

// A sort reads text cells in place: the units are those the wide copy gets, and none for a
// row or cell that holds no text. A check or popup cell, shown as its value, has no units to
// read in place.
TEST_F(TreeListTest, TextCellsReadInPlaceAsTheirWideCopies)
{
    COS_DlogItem_Mac_TreeList* list = OpenTreeList({kTLKind_Text, kTLKind_Check, kTLKind_Popup});
    ASSERT_NE(list, nullptr);
    PLItem* row = list->AddRow(nullptr, kTLPos_Append, 0, nullptr);
    auto inPlace = [&](PLItem* r, long col) {
        const unsigned short* units = reinterpret_cast<const unsigned short*>(1);
        long length = -1;
        if (!list->ColTextUnitsOW(r, col, units, length))
            return std::optional<std::u16string>();
        EXPECT_EQ(units == nullptr, length == 0);
        return std::optional<std::u16string>(std::u16string(units, units + length));
    };
    std::string longText(300, 'x');
    for (const char* text : {"", "a", "A.tif", "\xC3\xA9t\xC3\xA9", "\xF0\x9F\x98\x80.tif", longText.c_str()}) {
        CWString wide;
        wide.SetUTF8(const_cast<char*>(text));
        list->SetColTextOW(wide, row, 0, 0);
        CWString copy;
        list->GetColTextOW(copy, row, 0);
        const std::u16string expected(copy.Get(), copy.Get() + copy.Len());
        EXPECT_EQ(inPlace(row, 0), expected) << text;
    }
    list->SetColValueOW(1, row, 1);
    list->SetColValueOW(2, row, 2);
    EXPECT_EQ(inPlace(row, 1), std::nullopt);
    EXPECT_EQ(inPlace(row, 2), std::nullopt);
    EXPECT_EQ(inPlace(row, 7), std::u16string()) << "a cell beyond the columns";
    EXPECT_EQ(inPlace(nullptr, 0), std::u16string()) << "no row";
    mDialog->OS_CloseDlog();
}

TEST_F(TreeListTest, APostedSelectionEventOutlivingItsListIsDropped)
{
    COS_DlogItem_Mac_TreeList* list = OpenTreeList({0});
    ASSERT_NE(list, nullptr);
    PLItem* row = list->AddRow(nullptr, kTLPos_Append, 0, nullptr);
    qm_testing::ClickDataBrowserRow(list->GetControl(), Id(row));
    EXPECT_EQ(qm_testing::TakeToolkitCensus().queued, 1);
    mDialog->OS_CloseDlog();
    qm_testing::RunPending();
    EXPECT_EQ(qm_testing::TakeToolkitCensus().queued, 0);
    EXPECT_EQ(HookDialog::sLive, 0);
}

class TreeListCellTest : public TreeListTest {
protected:
    void SetUp() override
    {
        TreeListTest::SetUp();
        mList = OpenTreeList({0, 1, 2, 4, 5});
        ASSERT_NE(mList, nullptr);
        mDialog->mOnFillPopup = [this](long, long, PLItem*, long) {
            CString ten(T("Ten")), twenty(T("Twenty"));
            mList->AddPopupItemOW(ten, 10);
            mList->AddPopupItemOW(twenty, 20);
        };
        mRow = mList->AddRow(nullptr, kTLPos_Append, 0, nullptr);
        mList->SetColTextOW(T("Name"), mRow, 0, 0);
        mPicture.mPicture = reinterpret_cast<Picture**>(NewHandleClear(16));
        mList->SetPictureOW(mRow, 3, &mPicture);
        mList->SetColTextOW(T("Both"), mRow, 4, 0);
        mList->SetPictureOW(mRow, 4, &mPicture);
    }
    void TearDown() override
    {
        if (mDialog != nullptr && Alive(mDialog, mDialog->GetSerial()))
            mDialog->OS_CloseDlog();
        DisposeHandle(reinterpret_cast<Handle>(mPicture.mPicture));
        TreeListTest::TearDown();
    }
    void Draw()
    {
        qm_testing::ClearDrawLog(mDialog->Window());
        Draw1Control(mList->GetControl());
    }

    COS_DlogItem_Mac_TreeList* mList = nullptr;
    PLItem* mRow = nullptr;
    COS_TLCellDataInfo mPicture;
};

TEST_F(TreeListCellTest, CheckPopupAndPictureCellsAreDrawnIntoTheLog)
{
    mList->SetColValueOW(1, mRow, 1);
    mList->SetColValueOW(20, mRow, 2);
    mList->SelRowOW(mRow);
    Draw();
    Rect enclosing{};
    GetDataBrowserItemPartBounds(mList->GetControl(), Id(mRow), 10001, kDataBrowserPropertyEnclosingPart, &enclosing);
    std::vector<qm_testing::DrawOp> fills = Ops("fill");
    ASSERT_EQ(fills.size(), 4u) << "one background for each custom cell";
    EXPECT_EQ(fills[0].state, kThemeBrushAlternatePrimaryHighlightColor) << "a selected row in an active list";
    EXPECT_EQ(fills[0].rect.left, enclosing.left + 1);
    std::vector<qm_testing::DrawOp> buttons = Ops("themebutton");
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0].state, 1);
    EXPECT_EQ(buttons[0].text, "kind 19 active");
    EXPECT_EQ(buttons[0].rect.left, (enclosing.left + 1 + enclosing.right) / 2);
    std::vector<qm_testing::DrawOp> arrows = Ops("popuparrow");
    ASSERT_EQ(arrows.size(), 2u);
    EXPECT_EQ(arrows[0].text, "up");
    EXPECT_EQ(arrows[1].text, "down");
    std::vector<qm_testing::DrawOp> texts = Ops("textbox");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "Twenty") << "an empty popup cell takes its entry's text when first drawn";
    EXPECT_EQ(texts[0].state, kThemeTextColorWhite);
    EXPECT_EQ(texts[1].text, "Both");
    EXPECT_EQ(Ops("picture").size(), 2u);
    EXPECT_EQ(Text(mList, mRow, 2), "20");
    EXPECT_EQ(Ops("cell").size(), 1u) << "the text column is the browser's own";

    mList->UnSelRowOW(mRow);
    mDialog->mHiddenColumn = 1;
    Draw();
    EXPECT_EQ(Ops("fill").front().state, kThemeBrushPortBackground);
    EXPECT_TRUE(Ops("themebutton").empty()) << "the dialog hid the check box";
    EXPECT_EQ(Ops("textbox").front().state, kThemeTextColorBlack);
}

// A picture cell shows its picture whole at the picture's own shape, as large as the cell
// allows and centred in it: a wide picture fills the cell's height, so does a tall one, a
// very wide one its width.
TEST_F(TreeListCellTest, APictureCellShowsItsPictureAtItsShapeCentred)
{
    struct Shape {
        uint32_t width, height;
    };
    for (Shape shape : {Shape{32, 16}, Shape{16, 32}, Shape{20, 20}, Shape{400, 10}}) {
        // A picture as the list loads one: a picture file's 512-byte header, then the picture.
        std::vector<uint8_t> bytes(512, 0);
        const std::vector<uint8_t> picture = qm_test::SolidPictureOf(shape.width, shape.height, 0xFF2040E0);
        bytes.insert(bytes.end(), picture.begin(), picture.end());
        Handle image = qm_test::ToHandle(bytes);
        COS_TLCellDataInfo data;
        data.mPicture = reinterpret_cast<Picture**>(image);
        mList->SetPictureOW(mRow, 3, &data);
        Draw();
        Rect cell{};
        GetDataBrowserItemPartBounds(mList->GetControl(), Id(mRow), 10003, kDataBrowserPropertyEnclosingPart, &cell);
        cell.left += 1;   // the cell's content starts a pixel in
        std::vector<qm_testing::DrawOp> pictures = Ops("picture");
        ASSERT_FALSE(pictures.empty()) << shape.width << " x " << shape.height;
        const Rect r = pictures.front().rect;
        const long w = r.right - r.left, h = r.bottom - r.top;
        const std::string what = std::to_string(shape.width) + " x " + std::to_string(shape.height);
        EXPECT_NEAR(static_cast<double>(w) * shape.height / shape.width, static_cast<double>(h), 1.0)
            << what << ": its shape";
        EXPECT_GE(r.left, cell.left) << what;
        EXPECT_LE(r.right, cell.right) << what;
        EXPECT_GE(r.top, cell.top) << what;
        EXPECT_LE(r.bottom, cell.bottom) << what;
        EXPECT_NEAR(r.left - cell.left, cell.right - r.right, 1) << what << ": centred across";
        EXPECT_NEAR(r.top - cell.top, cell.bottom - r.bottom, 1) << what << ": centred down";
        EXPECT_TRUE(h == cell.bottom - cell.top || w == cell.right - cell.left) << what << ": as large as fits";
        mList->SetPictureOW(mRow, 3, &mPicture);
        DisposeHandle(image);
    }
}

// What a person sees of a picture cell, pixel by pixel, against a drawing of what belongs
// there: a square picture fitted into the row's whole height, centred across the cell, and
// the cell's background (the selected row's highlight) around it.
TEST_F(TreeListCellTest, APictureCellLooksLikeItsPictureFittedIntoTheCell)
{
    std::vector<uint8_t> bytes(512, 0);
    const std::vector<uint8_t> picture = qm_test::SolidPictureOf(40, 40, 0xFFE02020);
    bytes.insert(bytes.end(), picture.begin(), picture.end());
    Handle image = qm_test::ToHandle(bytes);
    COS_TLCellDataInfo data;
    data.mPicture = reinterpret_cast<Picture**>(image);
    mList->SetPictureOW(mRow, 3, &data);
    mList->SelRowOW(mRow);
    Rect cell{};
    GetDataBrowserItemPartBounds(mList->GetControl(), Id(mRow), 10003, kDataBrowserPropertyEnclosingPart, &cell);
    cell.left += 1;   // the cell's content starts a pixel in
    const long cellWidth = cell.right - cell.left, cellHeight = cell.bottom - cell.top;
    ASSERT_GT(cellWidth, cellHeight) << "a cell wider than high, so the height decides";

    qm_testing::WindowImage shown;
    ASSERT_TRUE(qm_testing::RenderWindow(mDialog->Window(), shown));
    auto isPicture = [](uint32_t p) { return qm_test::Red(p) > 180 && qm_test::Green(p) < 90 && qm_test::Blue(p) < 90; };
    auto isCell = [&](uint32_t p) { return isPicture(p) || qm_test::IsBluish(p); };
    // The row as the window shows it: the rows of the cell's columns painted as the cell.
    long top = -1, rows = 0;
    for (long y = 0; y < shown.height - shown.contentTop; ++y) {
        bool whole = true;
        for (long x = cell.left; x < cell.right && whole; ++x)
            whole = isCell(shown.AtContent(x, y));
        if (whole) {
            top = top < 0 ? y : top;
            ++rows;
        }
    }
    ASSERT_EQ(rows, cellHeight) << "the selected cell shows as one block of its height";
    // The drawing of what should be there: the picture as a square of the cell's height.
    const long side = cellHeight, left = cell.left + (cellWidth - side) / 2;
    auto expected = [&](long x, long y) { return x >= left && x < left + side && y >= top && y < top + side; };
    long wrong = 0;
    std::string first;
    for (long y = top; y < top + cellHeight; ++y)
        for (long x = cell.left; x < cell.right; ++x)
            if (isPicture(shown.AtContent(x, y)) != expected(x, y)) {
                if (first.empty())
                    first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
                ++wrong;
            }
    EXPECT_EQ(wrong, 0) << "pixels unlike the drawing, the first at " << first << ", in a cell of " << cellWidth
                        << " x " << cellHeight;
    mList->SetPictureOW(mRow, 3, &mPicture);
    DisposeHandle(image);
}

TEST_F(TreeListCellTest, PicturesLoadOnlyFromWhatExists)
{
    CString empty(T("")), missing(T("/no/such/picture.pict"));
    EXPECT_EQ(mList->LoadPictureOW(-1, empty), nullptr);
    EXPECT_EQ(mList->LoadPictureOW(-1, missing), nullptr);
    EXPECT_EQ(mList->LoadPictureOW(4711, empty), nullptr) << "no such resource";
    EXPECT_EQ(mList->KillPictureOW(nullptr), 0);

    // A picture file comes back behind a header of 512 zero bytes, as a picture file holds it.
    Handle bytes = NewHandleClear(24);
    (*bytes)[1] = 24;
    for (int i = 10; i < 24; ++i)
        (*bytes)[i] = static_cast<char>(i);
    COS_Picture source(reinterpret_cast<PicHandle>(bytes));
    std::string path = qm_test::ColonPath(mFolder.Path() + "/cell.pict");
    ASSERT_EQ(source.SetPictDataToFile(T(path.c_str())), 0);
    CString name(T(path.c_str()));
    Picture** loaded = mList->LoadPictureOW(-1, name);
    ASSERT_NE(loaded, nullptr);
    Handle image = reinterpret_cast<Handle>(loaded);
    ASSERT_EQ(GetHandleSize(image), 512 + 24);
    EXPECT_EQ(std::string(*image, 512), std::string(512, '\0'));
    EXPECT_EQ(std::string(*image + 512, 24), std::string(*bytes, 24));
    EXPECT_EQ(mList->KillPictureOW(loaded), 0);
}

TEST_F(TreeListCellTest, CheckBoxClicksToggleUnlessTheDialogVetoes)
{
    ControlRef browser = mList->GetControl();
    std::vector<long> seen;
    long answer = 0;
    mDialog->mOnTreeEvent = [&](long event, PLItem*, long* value, void*) -> long {
        if (event == 2)
            seen.push_back(*value);
        return event == 2 ? answer : 0;
    };
    mDialog->mTreeActions.clear();
    EXPECT_EQ(qm_testing::ClickDataBrowserCell(browser, Id(mRow), 10001), kDataBrowserContentHit);
    EXPECT_EQ(seen, (std::vector<long>{1}));
    EXPECT_EQ(mList->GetColValueOW(mRow, 1), 1);
    EXPECT_EQ(mDialog->mTreeActions, (std::vector<std::pair<long, long>>{{5, -1}}));
    EXPECT_FALSE(IsDataBrowserItemSelected(browser, Id(mRow))) << "the cell took the click";

    answer = 1;
    qm_testing::ClickDataBrowserCell(browser, Id(mRow), 10001);
    EXPECT_EQ(seen, (std::vector<long>{1, 0}));
    EXPECT_EQ(mList->GetColValueOW(mRow, 1), 1) << "vetoed";
    EXPECT_EQ(mDialog->mTreeActions.size(), 1u);

    // A hidden check box still toggles on a click.
    answer = 0;
    mDialog->mHiddenColumn = 1;
    qm_testing::ClickDataBrowserCell(browser, Id(mRow), 10001);
    EXPECT_EQ(mList->GetColValueOW(mRow, 1), 0);
}

TEST_F(TreeListCellTest, PopupChoicesAreValidatedAndRolledBack)
{
    ControlRef browser = mList->GetControl();
    mList->SetColValueOW(10, mRow, 2);
    qm_testing::ChooseMenuItem(2);
    qm_testing::ClickDataBrowserCell(browser, Id(mRow), 10002);
    EXPECT_EQ(mList->GetColValueOW(mRow, 2), 20);
    EXPECT_EQ(mDialog->mPopupChecks, (std::vector<std::pair<long, long>>{{10, 20}}));
    MenuRef menu = COS_DlogItem_Mac_TreeList::PopupMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetMenuID(menu), 2902);
    EXPECT_EQ(CountMenuItems(menu), 2);

    mDialog->mPopupAnswer = 0;
    qm_testing::ChooseMenuItem(1);
    qm_testing::ClickDataBrowserCell(browser, Id(mRow), 10002);
    EXPECT_EQ(mList->GetColValueOW(mRow, 2), 20) << "the dialog refused: the old value is back";
    Draw();
    std::vector<qm_testing::DrawOp> texts = Ops("textbox");
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front().text, "Twenty");

    mDialog->mPopupAnswer = 1;
    qm_testing::ChooseMenuItem(0);
    qm_testing::ClickDataBrowserCell(browser, Id(mRow), 10002);
    EXPECT_EQ(mList->GetColValueOW(mRow, 2), 20) << "no choice keeps the value";
}

TEST_F(TreeListTest, RowsDragBetweenListsWithTheirFlavoursAndTheCopyFlag)
{
    mDialog = OpenItems({{5, kDlogItem_TreeList, 10, 10, 100, 380, "", 0, 0},
                         {6, kDlogItem_TreeList, 110, 10, 200, 380, "", 0, 0}});
    ASSERT_NE(mDialog, nullptr);
    auto* from = static_cast<COS_DlogItem_Mac_TreeList*>(mDialog->Item(5));
    auto* to = static_cast<COS_DlogItem_Mac_TreeList*>(mDialog->Item(6));
    for (auto* list : {from, to})
        list->InsertColumnOW(T("Name"), static_cast<TreeListColType>(0), 100, 0);
    PLItem* row = from->AddRow(nullptr, kTLPos_Append, 0, nullptr);
    from->SetColTextOW(T("moved"), row, 0, 0);
    PLItem* kept = from->AddRow(nullptr, kTLPos_Append, 0, nullptr);

    // The flavours of one dragged row, in order.
    DragRef drag = nullptr;
    NewDrag(&drag);
    DragItemRef ref = 1;
    ASSERT_TRUE(ZIM_TreeListAddDragItem(from->GetControl(), drag, Id(row), &ref));
    UInt16 flavors = 0;
    CountDragItemFlavors(drag, 1, &flavors);
    std::vector<std::string> types;
    for (UInt16 i = 1; i <= flavors; ++i) {
        FlavorType type = 0;
        GetFlavorType(drag, 1, i, &type);
        types.push_back(std::string{char(type >> 24), char(type >> 16), char(type >> 8), char(type)});
    }
    EXPECT_EQ(types, (std::vector<std::string>{"TEXT", "clas", "list", "dlog", "magn"}));
    char text[9] = {};
    Size size = 8;
    GetFlavorData(drag, 1, QMFourChar("TEXT"), text, &size, 0);
    EXPECT_STREQ(text, "DRAGTEXT");
    // The dialog goes by its 4-byte resource id, as the host's drop handler reads it.
    unsigned char bytes[8] = {};
    size = sizeof bytes;
    GetFlavorData(drag, 1, QMFourChar("dlog"), bytes, &size, 0);
    int32_t dialogId = 0;
    std::memcpy(&dialogId, bytes, sizeof dialogId);
    EXPECT_EQ(size, static_cast<Size>(sizeof dialogId));
    EXPECT_EQ(dialogId, 800);
    DisposeDrag(drag);

    // A drag whose list pointer names no live list is refused.
    NewDrag(&drag);
    void* bogus = &types;
    AddDragItemFlavor(drag, 1, QMFourChar("clas"), &bogus, sizeof bogus, 0);
    AddDragItemFlavor(drag, 1, QMFourChar("magn"), &row, sizeof row, 0);
    EXPECT_FALSE(ZIM_TreeListAcceptDrag(to->GetControl(), drag, 0));
    DisposeDrag(drag);

    EXPECT_TRUE(qm_testing::DragDataBrowserRows(from->GetControl(), {Id(row)}, to->GetControl(), 0, optionKey));
    EXPECT_EQ(to->CountRowsOW(nullptr, 0), 1) << "copied onto the empty area";
    EXPECT_EQ(from->CountRowsOW(nullptr, 0), 2) << "a copy leaves the source";
    to->SetupNextItems(nullptr, kTLItems_Children);
    PLItem* copy = to->NextItem();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Text(to, copy, 0), "moved");

    EXPECT_TRUE(qm_testing::DragDataBrowserRows(from->GetControl(), {Id(row)}, to->GetControl(), 0));
    EXPECT_EQ(to->CountRowsOW(nullptr, 0), 2);
    EXPECT_EQ(from->CountRowsOW(nullptr, 0), 1) << "without the option key the row moves";
    (void)kept;

    mDialog->mOnTreeEvent = [](long event, PLItem*, long*, void*) -> long { return event == 3 ? 1 : 0; };
    EXPECT_FALSE(qm_testing::DragDataBrowserRows(from->GetControl(), {Id(kept)}, to->GetControl(), 0))
        << "the dialog vetoed the drag";
    mDialog->OS_CloseDlog();
}

}  // namespace
}  // namespace binding_test
