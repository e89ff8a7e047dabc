// UInTable.cpp — CInTable: binding to a table, its flags and template cells through the link
// service, cells and their stores, rows and columns, and sizing and threading its frame.
#include "InTable.h"

#include "IApp_Tolvane.h"
#include "IOS_ApplicationHandler.h"
#include "IOS_String.h"
#include "IOS_TableMergeHelper.h"
#include "IOS_TextBox.h"
#include "InAdapters.h"
#include "InBox.h"
#include "InFixedValue.h"
#include "InLayoutQueries.h"
#include "InSlug.h"
#include "ZIM_ObjectIds.h"
#include "ZMData.h"
#include "layouthost/LHLayout.h"
#include "layouthost/LHLinks.h"
#include "layouthost/LHStories.h"

namespace {

// The table-cell mode of the slug adapter for one query of the link service.
class CellSlugMode {
public:
    // Addresses a cell through statics of CInSlug instead of call arguments, so the object must be
    // alive while the link service is asked. The four values are shared by the whole process, and
    // two modes must not overlap: the end of the inner one would clear the flag for the outer.
    CellSlugMode(lh::UID table, long column, long row)
    {
        CInSlug::sFromAppFlagFromBoxlink = 1;
        CInSlug::sTabCellCol = static_cast<int32_t>(column);
        CInSlug::sTabCellRow = static_cast<int32_t>(row);
        CInSlug::sTableModelUID = table;
    }
    // Clears the flag alone; the cell address stays in the statics until the next mode overwrites
    // it.
    ~CellSlugMode() { CInSlug::sFromAppFlagFromBoxlink = 0; }
};

// How the text-box adapter fits a frame to its text (AdjustText): keeping the frame's top
// edge, or its bottom edge.
constexpr long kFitKeepingTheBottom = 1;
constexpr long kFitKeepingTheTop = 2;

// The caller owns what comes back and must Release it. It is untyped, so the id and the type the
// caller casts to have to agree. Null comes back when there is no core handler.
void* CoreObject(long id)
{
    IOS_ApplicationHandler* core = inGetCoreHandler();
    return core == nullptr ? nullptr : core->AppCreateObject(id, nullptr);
}

}  // namespace

lh::UID CInTable::sTableModelUID = lh::kInvalidUID;
CInTable::GridAddress CInTable::sTabCellTopLeft;

// Both helpers are created on first use, so either may still be null here.
CInTable::~CInTable()
{
    if (mLinks != nullptr)
        mLinks->Release();
    if (mHelper != nullptr)
        mHelper->Release();
}

// Created once and kept until the destructor releases it; callers must not release it themselves.
// After a failed creation the member stays null and the next call tries again.
IApp_Tolvane* CInTable::LinkService()
{
    if (mLinks == nullptr)
        mLinks = static_cast<IApp_Tolvane*>(CoreObject(kZIMObjTolvApp));
    return mLinks;
}

IOS_TableMergeHelper* CInTable::MergeHelper()
{
    if (mHelper == nullptr)
        mHelper = static_cast<IOS_TableMergeHelper*>(CoreObject(kZIMObjTableMergeHelper));
    return mHelper;
}

// Binds the object to a table of the front document. The uid may name the table itself or the text
// frame that holds it; anything else gives -1. The old binding is dropped first, so a failed call
// does not leave the former table in place.
short CInTable::Initalize(long uid)
{
    mDb = inGetFrontDataBase();
    mLaterThreadFrame = 0;
    mThreaded = 0;
    mTable = mStory = mTableFrame = lh::UIDRef();
    mTableUID = lh::kInvalidUID;
    if (mDb == nullptr)
        return -1;
    lh::UID id = static_cast<lh::UID>(uid);
    if (mDb->GetClass(id) == lh::kTableClass) {
        mTable = {mDb, id};
        mTableFrame = {mDb, lh::TableFrame(*mDb, id)};
    } else if (lh::UID table = inGetTableInTextFrame(*mDb, id); table != lh::kInvalidUID) {
        mTable = {mDb, table};
        mTableFrame = {mDb, id};
    } else {
        return -1;
    }
    mTableUID = mTable.uid;
    mStory = {mDb, lh::TableStory(*mDb, mTable.uid)};
    std::vector<lh::UID> thread = lh::StoryThread(*mDb, mStory.uid);
    // With a thread of frames 10 and 11, a table in 11 sets both flags, while a table in 10 sets
    // mThreaded alone. A story with a single frame sets neither.
    if (thread.size() > 1 && !mTableFrame.IsNull()) {
        mThreaded = 1;
        mLaterThreadFrame = thread.front() != mTableFrame.uid ? 1 : 0;
    }
    return 0;
}

// A box that is not a table box gives back its own reference unchanged. A table box is bound
// through a temporary CInTable to find its page item, and a failed binding gives a null reference.
lh::UIDRef CInTable::PageItemOfBox(long box)
{
    lh::UIDRef ref = inGetRefFromBox(box);
    if (ref.IsNull() || !inIsTableBox(*ref.db, ref.uid))
        return ref;
    CInTable table;
    return table.Initalize(box) == 0 ? table.GetPageItemRef() : lh::UIDRef();
}

// Fills the caller's own grid, so changing it does not alter the table; edits go through
// lh::ProcessTableEdit. On false the grid must not be used.
bool CInTable::Grid(lh::TableGrid* grid) const
{
    return Bound() && lh::ReadTableGrid(*mTable.db, mTable.uid, grid);
}

// The cap matters for small tables: a headline table with a single row gives 1, not 2, and an
// empty or unbound one gives 0, so loops over template rows stay inside the grid.
long CInTable::TemplateRows() const
{
    long rows = IsFirstRowHeadLine() ? 2 : 1;
    return rows < GetRowCount() ? rows : GetRowCount();
}

long CInTable::GetRowCount() const
{
    lh::TableGrid grid;
    return Grid(&grid) ? grid.Rows() : 0;
}

long CInTable::GetColCount() const
{
    lh::TableGrid grid;
    return Grid(&grid) ? grid.Columns() : 0;
}

// The flags are zeroed before the query, so a failed read leaves 0 and not the value of an earlier
// call.
short CInTable::InitVariables()
{
    mTableFlags = 0;
    IApp_Tolvane* links = LinkService();
    long flags = 0;
    if (links == nullptr || links->ReadLinkFlags(mTableUID, &flags) == 0)
        return -1;
    mTableFlags = static_cast<uint32_t>(flags);
    return 0;
}

long CInTable::GetCellFlag(long column, long row)
{
    IApp_Tolvane* links = LinkService();
    if (links == nullptr)
        return 0;
    long flags = 0;
    // The mode must be set before the query, because the uid passed is 0 and the cell is named by
    // the statics alone. The row goes in as its adapted value, not as the grid row.
    CellSlugMode mode(mTableUID, column, AdaptRowValue(row));
    links->ReadLinkFlags(0, &flags);
    return flags;
}

std::string CInTable::GetCellExtendedInfo(long column, long row)
{
    IApp_Tolvane* links = LinkService();
    IOS_String* text = links == nullptr ? nullptr : static_cast<IOS_String*>(CoreObject(kZIMObjString));
    if (text == nullptr)
        return std::string();
    {
        // The inner block ends the cell mode as soon as the query is done.
        CellSlugMode mode(mTableUID, column, AdaptRowValue(row));
        links->ReadExtendedInfo(0, text);
    }
    // The characters are copied before the string object is released. A null pointer becomes an
    // empty string, since std::string cannot be built from null.
    std::string out = text->Get() != nullptr ? text->Get() : "";
    text->Release();
    return out;
}

// Works from the entries in mColInfos and does not ask the link service. A missing entry, empty
// text and text that cannot be converted all give 0, so a caller cannot tell them from a real
// zero.
lh::PMReal CInTable::GetExtendedInfoAsHeight(long column, long row)
{
    const CTblColInfo* info = GetColInfo(column, row);
    if (info == nullptr || info->extendedInfo.empty())
        return 0;
    CInFixedValue value;
    std::string text = info->extendedInfo;
    if (value.SetWithChar(text.data()) != 0)
        return 0;
    return value.GetAsDouble();
}

// The row is matched by its adapted kind, and the first matching entry wins. The pointer leads
// into mColInfos and is good only until that vector changes.
const CTblColInfo* CInTable::GetColInfo(long column, long row) const
{
    long kind = AdaptRowValue(row);
    for (const CTblColInfo& info : mColInfos)
        if (info.column == column && info.rowKind == kind)
            return &info;
    return nullptr;
}

long CInTable::GetColFlag(long column)
{
    const CTblColInfo* info = GetColInfo(column, AdaptRowValue(1));
    return info == nullptr ? 0 : info->flags;
}

// Has three answers: 1 for a cell spanning several columns in the template rows, 0 for none or for
// unreadable link flags, -1 when the grid cannot be read. Spans over rows do not count.
short CInTable::HasFirstRowMergedCells()
{
    if (InitVariables() != 0)
        return 0;
    lh::TableGrid grid;
    if (!Grid(&grid))
        return -1;
    for (int32_t r = 0; r < TemplateRows(); ++r)
        for (int32_t c = 0; c < grid.Columns(); ++c)
            if (grid.At(r, c)->colSpan > 1)
                return 1;
    return 0;
}

// The type is 0 for a position without a cell or story, 1 when the first anchored item is a frame
// other than a text box, and 2 otherwise. mProbedFrame is written only for type 1, so read it only
// after that answer.
short CInTable::GetCellType(long column, long row, long& type)
{
    type = 0;
    lh::TableGrid grid;
    if (!Grid(&grid))
        return -1;
    const lh::TableCell* cell = grid.At(static_cast<int32_t>(row), static_cast<int32_t>(column));
    if (cell == nullptr || cell->story == lh::kInvalidUID)
        return 0;
    type = 2;
    std::vector<lh::UID> anchored = lh::OwnedItems(*mDb, cell->story, 0, 1);
    lh::UID frame = anchored.empty() ? lh::kInvalidUID : lh::InlineFrame(*mDb, anchored.front());
    if (frame != lh::kInvalidUID && !inIsTextBox(*mDb, frame)) {
        type = 1;
        mProbedFrame = {mDb, frame};
    }
    return 0;
}

std::unique_ptr<ZMDataPersist> CInTable::GetCellSlug(long column, long row)
{
    return Bound() ? ZMDataPersist::QueryFromCell(mTable, column, row) : nullptr;
}

lh::PMReal CInTable::GetRowHeight(long row) const
{
    lh::TableGrid grid;
    if (!Grid(&grid) || row < 0 || row >= grid.Rows())
        return 0;
    return grid.rowHeights[static_cast<size_t>(row)];
}

short CInTable::TblSetRowHeight(long row, lh::PMReal height)
{
    if (!Bound())
        return -1;
    // The row is checked inside the edit, where the grid is at hand; kFailure is returned before
    // anything in it is changed.
    return lh::ProcessTableEdit(*mDb, mTableUID, "Row Height", [&](lh::Database&, lh::TableGrid& g) {
        if (row < 0 || row >= g.Rows() || !(height > 0))
            return lh::kFailure;
        g.rowHeights[static_cast<size_t>(row)] = height;
        return lh::kSuccess;
    });
}

short CInTable::SetColWidth(long first, long count, lh::PMReal width)
{
    if (!Bound())
        return -1;
    return lh::ProcessTableEdit(*mDb, mTableUID, "Column Width", [&](lh::Database&, lh::TableGrid& g) {
        // The whole range is checked before the first write, so a bad one changes no column. With
        // 5 columns, first 3 and count 2 set columns 3 and 4, while count 3 fails because 6 is
        // more than 5. A count of 0 succeeds and changes nothing.
        if (first < 0 || count < 0 || first + count > g.Columns() || !(width > 0))
            return lh::kFailure;
        for (long c = first; c < first + count; ++c)
            g.colWidths[static_cast<size_t>(c)] = width;
        return lh::kSuccess;
    });
}

short CInTable::SetRowAutoGrow(long row, short on)
{
    if (!Bound())
        return -1;
    return lh::ProcessTableEdit(*mDb, mTableUID, "Auto Grow", [&](lh::Database&, lh::TableGrid& g) {
        if (row < 0 || row >= g.Rows())
            return lh::kFailure;
        g.autoGrow[static_cast<size_t>(row)] = on != 0 ? 1 : 0;
        return lh::kSuccess;
    });
}

short CInTable::ClearRow(long row)
{
    // Unbound gives 1 here, where TblSetRowHeight and SetColWidth give -1, so test for nonzero
    // rather than for a negative value.
    if (!Bound())
        return 1;
    return lh::ProcessTableEdit(*mDb, mTableUID, "Clear Row", [&](lh::Database& db, lh::TableGrid& g) {
        return lh::ClearTableRow(db, g, static_cast<int32_t>(row));
    });
}

short CInTable::GetColRect(const ColRange& columns, long row, ECellArea, lh::PMRect& rect)
{
    lh::TableGrid grid;
    if (!Grid(&grid) || mTableFrame.IsNull() || !mDb->Exists(mTableFrame.uid))
        return 1;
    lh::PMRect frame = lh::PathBoundsInPasteboard(*mDb, mTableFrame.uid);
    lh::PMReal left = 0, top = 0, width = 0, height = 0;
    int32_t c = columns.start, covered = 0;
    bool first = true;
    while (covered < columns.count) {
        lh::PMRect cell;
        int32_t ar = 0, ac = 0;
        if (!grid.Anchor(static_cast<int32_t>(row), c, &ar, &ac) || !lh::CellRect(grid, ar, ac, &cell))
            return 1;
        if (first) {
            left = cell.left;
            top = cell.top;
            first = false;
        }
        width += cell.Width();
        height += cell.Height();
        // Steps past a merged cell in one go, counting only the columns from c onward. For a cell
        // anchored at column 1 with span 3 and c at 2, the span left is 3 - 1 = 2, and the walk
        // goes on at column 4.
        int32_t span = grid.At(ar, ac)->colSpan - (c - ac);
        covered += span;
        c += span;
    }
    rect = {frame.left + left, frame.top + top, frame.left + left + width, frame.top + top + height};
    return 0;
}

short CInTable::SetHeight(lh::PMReal height)
{
    if (mTableFrame.IsNull() || !mDb->Exists(mTableFrame.uid))
        return -1;
    // The present width is read so that it can be passed back with the new height; the command
    // sets both.
    lh::PMRect bounds;
    if (!CInBox::StrokeBounds(*mDb, mTableFrame.uid, &bounds))
        return -1;
    return CInBox::DoSetHeightAndWidth(mTableFrame, height, bounds.Width()) == lh::kSuccess ? 0 : -1;
}

short CInTable::AdjustTableMove(short moved)
{
    // The frame is fitted to its text, the table: a frame that was moved keeps its top edge,
    // any other keeps its bottom edge.
    if (mTableFrame.IsNull() || !mDb->Exists(mTableFrame.uid))
        return -1;
    IOS_TextBox* text = inNewTextBox();
    if (text == nullptr)
        return -1;
    short err = text->Initalize(mTableFrame.uid);
    if (err == 0)
        err = text->AdjustText(moved != 0 ? kFitKeepingTheTop : kFitKeepingTheBottom);
    // Reached on success and on failure alike, so the adapter is not leaked when Initalize fails.
    text->Release();
    return err;
}

lh::PMReal CInTable::GetHeight()
{
    // Asking for the height also refits the frame, so this is not a pure query. The result of the
    // fit is ignored.
    AdjustTableMove(1);
    lh::TableGrid grid;
    if (!Grid(&grid))
        return 0;
    lh::PMReal sum = 0;
    for (int32_t r = 0; r < grid.Rows();) {
        int32_t ar = 0, ac = 0;
        grid.Anchor(r, 0, &ar, &ac);
        lh::PMRect cell;
        lh::CellRect(grid, ar, ac, &cell);
        sum += cell.Height();
        // Jumps to the row after the merged cell, so its height is added once. With spans 2 and 1
        // in the first column, r goes 0, 2, 3.
        r = ar + grid.At(ar, ac)->rowSpan;
    }
    return sum;
}

short CInTable::GrowFrame(lh::PMReal points)
{
    CInBox box;
    CInFixedValue delta(points);
    if (mTableFrame.IsNull() || box.Initalize(mTableFrame.uid) != 0)
        return -1;
    return box.ReSizeHeight(2, &delta);
}

short CInTable::MoveFrameBy(lh::PMReal dy)
{
    if (mTableFrame.IsNull())
        return -1;
    return CInBox::CreateAndProcessMoveRelCmd(mTableFrame, {0, dy}) == lh::kSuccess ? 0 : -1;
}

// With all set, gives the offset plus the sum of all rows: rows of 20, 20 and 30 give 71.
// Otherwise it looks for the last group start whose top lies below the limit, and falls back to
// the limit itself.
short CInTable::CalculateGroupBreakHeight(lh::PMReal limit, lh::PMReal& height, short all)
{
    IOS_TableMergeHelper* helper = MergeHelper();
    lh::TableGrid grid;
    if (helper == nullptr || !Grid(&grid))
        return -1;
    height = limit;
    // The table stands at the top of its frame, one point below it.
    lh::PMReal c = 1;
    if (all != 0) {
        height = c;
        for (int32_t r = 0; r < grid.Rows(); ++r)
            height += grid.rowHeights[static_cast<size_t>(r)];
        return 0;
    }
    lh::PMReal breakHeight = 0;
    int32_t breakRow = -1;
    // Take four rows of 20, groups starting at rows 0 and 2, and a limit of 50. The tops are 1, 21
    // and 41; row 2 is noted at 41, then c becomes 61 and the loop stops, giving 41.
    for (int32_t r = 0; r < grid.Rows() && c < limit;) {
        if (helper->IsGroupStart(r) == 1) {
            breakHeight = c;
            breakRow = r;
        }
        int32_t ar = 0, ac = 0;
        grid.Anchor(r, 0, &ar, &ac);
        int32_t next = ar + grid.At(ar, ac)->rowSpan;
        for (int32_t k = r; k < next; ++k)
            c += grid.rowHeights[static_cast<size_t>(k)];
        r = next;
    }
    // A break at row 0 would leave no row above it, so the limit stands in that case, as it does
    // when no group start was found.
    if (breakRow > 0)
        height = breakHeight;
    return 0;
}

// Must be set before LinkTableTo is called, which otherwise returns 0 without threading.
CInTable::TextBoxMaker CInTable::sTextBoxMaker = nullptr;

// Returns 1 for success and 0 for failure, the reverse of methods such as SetHeight.
short CInTable::LinkTableTo(long boxUID)
{
    if (mTableFrame.IsNull())
        return 0;
    IOS_TextBox* text = sTextBoxMaker != nullptr ? sTextBoxMaker() : nullptr;
    if (text == nullptr)
        return 0;
    short err = text->Initalize(mTableFrame.uid);
    if (err == 0)
        err = text->ThreadToBox(boxUID, 0);
    text->Release();
    lh::PMReal height = 0;
    // The 1000 has no effect on the result: with all set to 1, the height is that of the whole
    // table.
    if (err != 0 || CalculateGroupBreakHeight(1000, height, 1) != 0 || SetHeight(height) != 0)
        return 0;
    return 1;
}

// The value is an upper limit, not the final height: the frame may end at a group start above it.
// Success is 1, as in LinkTableTo.
short CInTable::SetTableHeight(IOS_FixedValue* value)
{
    lh::PMReal height = 0;
    if (value == nullptr || CalculateGroupBreakHeight(value->GetAsDouble(), height, 0) != 0 || SetHeight(height) != 0)
        return 0;
    return 1;
}

short CInTable::ResetToTable(long uid)
{
    if (mTableFrame.IsNull() || !mDb->Exists(mTableFrame.uid))
        return -1;
    // The page item takes the table frame's place: its content moves into the frame.
    std::unique_ptr<lh::Command> cmd = lh::CreateCommand(lh::kReplaceCmdClass);
    if (cmd == nullptr)
        return -1;
    // The uid is taken as one of mDb, so the page item must belong to the same document as the
    // table.
    cmd->SetItemList(lh::UIDList(mDb, {static_cast<lh::UID>(uid)}));
    cmd->Data().target = mTableFrame;
    return static_cast<short>(lh::ProcessCommand(cmd.get()));
}
