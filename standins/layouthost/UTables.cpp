// UTables.cpp — tables anchored in stories: the grid and its stored form, cell stories,
// geometry, and the edits of the table commands.
#include "layouthost/LHTables.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "layouthost/LHCommands.h"
#include "layouthost/LHLayout.h"
#include "layouthost/LHStories.h"
#include "layouthost/LHStream.h"
#include "layouthost/LHTextModel.h"

namespace lh {

namespace {

// Written first in the stored form; XferGrid refuses any other value.
constexpr int32_t kGridVersion = 1;
// Longest text (colour, style) and plug-in data a cell keeps in the stored form.
constexpr int32_t kMaxCellText = 4096;
constexpr int32_t kMaxCellData = 1 << 20;

// One list for the whole process, created on first use.
std::vector<std::string>& CellStyleList()
{
    static std::vector<std::string> names;
    return names;
}

// Sends the 64 bits as two numbers, high half first. The same code serves both directions: on a
// write the value is put back together unchanged.
void XferReal(Stream& s, PMReal& value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    int32_t hi = static_cast<int32_t>(bits >> 32), lo = static_cast<int32_t>(bits & 0xFFFFFFFFu);
    s.XferInt32(hi);
    s.XferInt32(lo);
    // Both halves go through uint32_t to avoid sign extension: a low half of 0xFFFFFFFF is -1 as
    // int32_t, and widened directly it would set every bit of the high half too.
    bits = (static_cast<uint64_t>(static_cast<uint32_t>(hi)) << 32) | static_cast<uint32_t>(lo);
    std::memcpy(&value, &bits, sizeof bits);
}

// A length-prefixed byte string; false when a read finds a length outside [0, limit].
template <typename Bytes>
bool XferString(Stream& s, Bytes& bytes, int32_t limit)
{
    int32_t length = static_cast<int32_t>(bytes.size());
    s.XferInt32(length);
    // The length is tested before the resize below, so a bad one never sizes the buffer.
    if (s.GetState() != kStreamOK || length < 0 || length > limit)
        return false;
    if (s.IsReading())
        bytes.resize(static_cast<size_t>(length));
    if (length > 0)
        s.XferBytes(bytes.data(), static_cast<size_t>(length));
    return s.GetState() == kStreamOK;
}

// Reads or writes the grid depending on the stream's direction, so both forms share one field
// order: version, header rows, rows, columns, then height and grow flag per row, the column
// widths, and the cells row by row. Changing the order or adding a field changes the stored form
// and calls for a new kGridVersion.
bool XferGrid(Stream& s, TableGrid& g)
{
    int32_t version = kGridVersion, rows = g.Rows(), cols = g.Columns();
    s.XferInt32(version);
    s.XferInt32(g.headerRows);
    s.XferInt32(rows);
    s.XferInt32(cols);
    if (s.GetState() != kStreamOK || version != kGridVersion || rows < 0 || cols < 0 || rows > kMaxTableRows ||
        cols > kMaxTableColumns || g.headerRows < 0 || g.headerRows > rows)
        return false;
    // The loops below index these vectors by the counts just read, so a read must size them first.
    // A write relies on the caller's vectors already matching Rows and Columns.
    if (s.IsReading()) {
        g.rowHeights.assign(size_t(rows), 0);
        g.colWidths.assign(size_t(cols), 0);
        g.autoGrow.assign(size_t(rows), 0);
        g.cells.clear();
    }
    for (int32_t r = 0; r < rows; ++r) {
        XferReal(s, g.rowHeights[size_t(r)]);
        // A write turns any nonzero flag into 1, so 5 in memory is stored as 1. On a read this
        // starting value is replaced by the stored one.
        int32_t grow = g.autoGrow[size_t(r)] != 0 ? 1 : 0;
        s.XferInt32(grow);
        // The flag is stored as 0 or 1. Any other value is refused rather than taken as 1:
        // a grid read and written again must give the same bytes.
        if (grow != 0 && grow != 1)
            return false;
        g.autoGrow[size_t(r)] = static_cast<uint8_t>(grow);
    }
    for (int32_t c = 0; c < cols; ++c)
        XferReal(s, g.colWidths[size_t(c)]);
    for (int32_t i = 0; i < rows * cols; ++i) {
        if (s.IsReading()) {
            // A stream that ended within the heights or widths has delivered zeros, which pass the
            // flag test above; it is caught here, before cells are added. With no cells at all,
            // the final state test catches it.
            if (s.GetState() != kStreamOK)
                return false;
            g.cells.emplace_back();
        }
        TableCell& cell = g.cells[size_t(i)];
        s.XferInt32(cell.rowSpan);
        s.XferInt32(cell.colSpan);
        s.XferInt32(cell.story);
        XferReal(s, cell.fillTint);
        if (!XferString(s, cell.fillColor, kMaxCellText) || !XferString(s, cell.cellStyle, kMaxCellText) ||
            !XferString(s, cell.data, kMaxCellData))
            return false;
    }
    return s.GetState() == kStreamOK;
}

// Spans must tile the grid: every anchor's area lies inside and covers only covered cells.
bool SpansTile(const TableGrid& g)
{
    std::vector<uint8_t> owned(g.cells.size(), 0);
    for (int32_t r = 0; r < g.Rows(); ++r)
        for (int32_t c = 0; c < g.Columns(); ++c) {
            const TableCell& cell = *g.At(r, c);
            if (cell.rowSpan == 0 && cell.colSpan == 0)
                continue;
            // A cell with just one span at zero fails here too. The spans are compared with the
            // room left rather than added to r or c, so a huge stored span cannot overflow the
            // test.
            if (cell.rowSpan < 1 || cell.colSpan < 1 || cell.rowSpan > g.Rows() - r || cell.colSpan > g.Columns() - c)
                return false;
            for (int32_t i = r; i < r + cell.rowSpan; ++i)
                for (int32_t j = c; j < c + cell.colSpan; ++j) {
                    size_t k = size_t(i) * size_t(g.Columns()) + size_t(j);
                    const TableCell& covered = g.cells[k];
                    bool self = i == r && j == c;
                    // An area may not overlap one already marked, nor hold another cell with spans
                    // of its own.
                    if (owned[k] != 0 || (!self && (covered.rowSpan != 0 || covered.colSpan != 0)))
                        return false;
                    owned[k] = 1;
                }
        }
    // A 0 x 0 cell that no anchor reaches leaves its byte at 0, and the grid is refused.
    return std::find(owned.begin(), owned.end(), 0) == owned.end();
}

// Every cell that meets the area lies wholly inside it: no merged cell reaches out of it.
bool WhollyInside(const TableGrid& g, int32_t row, int32_t col, int32_t rows, int32_t cols)
{
    for (int32_t r = row; r < row + rows; ++r)
        for (int32_t c = col; c < col + cols; ++c) {
            int32_t ar = 0, ac = 0;
            if (!g.Anchor(r, c, &ar, &ac))
                return false;
            const TableCell& anchor = *g.At(ar, ac);
            if (ar < row || ac < col || ar + anchor.rowSpan > row + rows || ac + anchor.colSpan > col + cols)
                return false;
        }
    return true;
}

// The story starts with one empty paragraph and is entered in the root's story list, which
// DeleteCellStory has to undo.
UID NewCellStory(Database& db)
{
    UID story = db.NewUID(kStoryClass);
    if (story == kInvalidUID)
        return kInvalidUID;
    db.Get(story)->paragraphs.push_back(Paragraph());
    db.Root().stories.push_back(story);
    return story;
}

// Deletes the story's inline objects with their frames.
void DeleteInlines(Database& db, UID story)
{
    const Object* s = db.Get(story);
    if (s == nullptr || s->cls != kStoryClass)
        return;
    // The loop works on a copy of the list, as it deletes objects that belong to the story; the
    // story itself is fetched again afterwards.
    std::vector<UID> inlines = s->children;
    for (UID in : inlines) {
        // The frame is found through the inline object, so it has to go before the inline does.
        UID frame = InlineFrame(db, in);
        if (frame != kInvalidUID)
            DeleteItem(db, frame);
        db.Delete(in);
    }
    db.Get(story)->children.clear();
}

// Appends text to the story's last paragraph: a return starts a new one; anchors of inline
// frames are left out.
void AppendStoryText(Object& s, const WideString& text)
{
    // The loop writes to the last paragraph, so there must be one. Appending "A", a return and "B"
    // to a story ending in "X" gives the paragraphs "XA" and "B".
    if (s.paragraphs.empty())
        s.paragraphs.push_back(Paragraph());
    for (char16_t ch : text) {
        if (ch == kParagraphReturn)
            s.paragraphs.push_back(Paragraph());
        else if (ch != kAnchorCharacter)
            s.paragraphs.back().text.push_back(ch);
    }
}

// A cell story with its inline frames.
void DeleteCellStory(Database& db, UID story)
{
    // Anything that is not a story is left alone, so callers can pass a covered cell's story field
    // without testing it.
    if (db.GetClass(story) != kStoryClass)
        return;
    DeleteInlines(db, story);
    auto& stories = db.Root().stories;
    // The story leaves the root's list before it is deleted, so the list keeps no UID of a deleted
    // object.
    stories.erase(std::remove(stories.begin(), stories.end(), story), stories.end());
    db.Delete(story);
}

// Replaces the whole content: inline frames go first, then the paragraphs are rebuilt from plain
// text. Empty text still leaves one empty paragraph.
void SetStoryText(Database& db, UID story, const WideString& text)
{
    if (db.GetClass(story) != kStoryClass)
        return;
    DeleteInlines(db, story);
    Object* s = db.Get(story);
    s->paragraphs.assign(1, Paragraph());
    AppendStoryText(*s, text);
}

// Cells with stories of their own get one when they have none.
ErrorCode GiveStories(Database& db, TableGrid& g)
{
    // Covered cells have rowSpan 0 and are passed over. The new UID is stored in the cell within
    // the condition itself; on failure, cells already served keep their stories.
    for (TableCell& cell : g.cells)
        if (cell.rowSpan > 0 && cell.story == kInvalidUID && (cell.story = NewCellStory(db)) == kInvalidUID)
            return kFailure;
    return kSuccess;
}

// Runs one edit on a table's grid as a command. The edit gets a decoded copy of the grid and
// changes it in place, while cell text is changed directly in the database.
class TableEditCmd final : public Command {
public:
    TableEditCmd(const std::string& name, UID table, const std::function<ErrorCode(Database&, TableGrid&)>& edit)
        : Command(kTableEditCmdClass, name), mTable(table), mEdit(edit)
    {
    }
    ErrorCode Do() override
    {
        Database* db = GetItemList().GetDataBase();
        TableGrid grid;
        if (db == nullptr || !ReadTableGrid(*db, mTable, &grid))
            return kFailure;
        // The grid is stored only after the edit succeeds, so a failing edit leaves the table's
        // stored grid as it was.
        ErrorCode err = mEdit(*db, grid);
        if (err != kSuccess)
            return err;
        return db->SetExtension(mTable, kTableGridImpl, EncodeTableGrid(grid));
    }

private:
    UID mTable;
    std::function<ErrorCode(Database&, TableGrid&)> mEdit;
};

}  // namespace

// Finds the cell whose area holds the given position by searching left and up from it. An unmerged
// cell answers at the first step. For (1,2) under a 2 x 3 cell at (0,0), the search passes the
// covered cells and stops at (0,0), since 0 + 2 > 1 and 0 + 3 > 2. The two results are set only
// when it returns true.
bool TableGrid::Anchor(int32_t row, int32_t col, int32_t* anchorRow, int32_t* anchorCol) const
{
    if (!Holds(row, col))
        return false;
    for (int32_t r = row; r >= 0; --r)
        for (int32_t c = col; c >= 0; --c) {
            const TableCell& cell = *At(r, c);
            if (cell.rowSpan > 0 && r + cell.rowSpan > row && c + cell.colSpan > col) {
                *anchorRow = r;
                *anchorCol = c;
                return true;
            }
        }
    return false;
}

std::vector<uint8_t> EncodeTableGrid(const TableGrid& grid)
{
    Stream out = Stream::ForWriting();
    // XferGrid takes a grid it may change, as it also reads, so a const grid is written from a
    // copy.
    TableGrid copy = grid;
    XferGrid(out, copy);
    return out.Written();
}

// Accepts the bytes only if they parse, are used up to the last one and describe spans that tile
// the grid. On failure the caller's grid is untouched.
bool DecodeTableGrid(const std::vector<uint8_t>& bytes, TableGrid* grid)
{
    Stream in = Stream::ForReading(bytes.data(), bytes.size());
    TableGrid g;
    if (!XferGrid(in, g) || in.Position() != bytes.size() || !SpansTile(g))
        return false;
    *grid = std::move(g);
    return true;
}

// Decodes the stored form anew on each call. The result is a copy: changes to it reach the table
// only when the grid is encoded and set again, as TableEditCmd does.
bool ReadTableGrid(const Database& db, UID table, TableGrid* grid)
{
    if (db.GetClass(table) != kTableClass)
        return false;
    const std::vector<uint8_t>* bytes = db.GetExtension(table, kTableGridImpl);
    return bytes != nullptr && DecodeTableGrid(*bytes, grid);
}

// Places the table at textIndex, which may equal the text length to put it at the end. Rows start
// with autoGrow on, and each cell gets its own story before the grid is stored.
UID NewTable(Database& db, UID story, int32_t textIndex, int32_t rows, int32_t cols, PMReal rowHeight, PMReal colWidth)
{
    // The sizes are tested as !(x > 0) rather than x <= 0 so that a NaN is refused too.
    if (db.GetClass(story) != kStoryClass || textIndex < 0 || textIndex > StoryTextLength(db, story) || rows < 1 ||
        cols < 1 || rows > kMaxTableRows || cols > kMaxTableColumns || !(rowHeight > 0) || !(colWidth > 0))
        return kInvalidUID;
    // The anchor character goes in first, because the table is then attached as the owned item at
    // that same index.
    if (InsertText(db, story, textIndex, WideString(1, kOwnedItemAnchor)) != kSuccess)
        return kInvalidUID;
    UID table = db.NewUID(kTableClass);
    if (table == kInvalidUID || SetOwnedItem(db, story, textIndex, kTableClass, table) != kSuccess)
        return kInvalidUID;
    TableGrid grid;
    grid.rowHeights.assign(size_t(rows), rowHeight);
    grid.colWidths.assign(size_t(cols), colWidth);
    grid.autoGrow.assign(size_t(rows), 1);
    grid.cells.resize(size_t(rows) * size_t(cols));
    if (GiveStories(db, grid) != kSuccess)
        return kInvalidUID;
    db.SetExtension(table, kTableGridImpl, EncodeTableGrid(grid));
    return table;
}

UID TableStory(const Database& db, UID table)
{
    const Object* o = db.Get(table);
    return o != nullptr && o->cls == kTableClass ? o->parent : kInvalidUID;
}

std::vector<UID> TablesInStory(const Database& db, UID story)
{
    std::vector<UID> out;
    const Object* s = db.Get(story);
    if (s == nullptr || s->cls != kStoryClass)
        return out;
    // Tables come in the order of the story's owned items; entries whose object is no longer a
    // table are left out.
    for (const OwnedItem& item : s->ownedItems)
        if (item.cls == kTableClass && db.GetClass(item.uid) == kTableClass)
            out.push_back(item.uid);
    return out;
}

// Maps an index past the story's own text model to a cell story. Cell threads follow one another
// from TextModelLength on, table by table and row by row. With a model length of 10 and cell spans
// of 4 and 6, index 15 falls in the second cell at offset 1. Indexes before 10 or from 20 on give
// kInvalidUID and leave offset unset.
UID TableCellThreadAt(const Database& db, UID story, int32_t index, int32_t* offset)
{
    int64_t at = TextModelLength(db, story);
    if (db.GetClass(story) != kStoryClass || index < at)
        return kInvalidUID;
    for (UID table : TablesInStory(db, story)) {
        TableGrid grid;
        // An unreadable table takes up no indexes, so the threads of later tables follow directly.
        if (!ReadTableGrid(db, table, &grid))
            continue;
        for (const TableCell& cell : grid.cells) {
            if (cell.story == kInvalidUID)
                continue;
            int64_t span = MainThreadSpan(db, cell.story);
            if (index < at + span) {
                *offset = static_cast<int32_t>(index - at);
                return cell.story;
            }
            at += span;
        }
    }
    return kInvalidUID;
}

UID TableOfCellStory(const Database& db, UID cellStory, int32_t* row, int32_t* col)
{
    // Covered cells hold no story, so without this test an invalid UID would match the first of
    // them.
    if (cellStory == kInvalidUID)
        return kInvalidUID;
    // There is no link from a cell story back to its table: every table's grid is decoded until
    // one names the story, which makes this costly in a loop.
    for (const auto& [uid, obj] : db.Content().objects) {
        TableGrid g;
        if (obj.cls != kTableClass || !ReadTableGrid(db, uid, &g))
            continue;
        for (int32_t r = 0; r < g.Rows(); ++r)
            for (int32_t c = 0; c < g.Columns(); ++c)
                if (g.At(r, c)->story == cellStory) {
                    *row = r;
                    *col = c;
                    return uid;
                }
    }
    return kInvalidUID;
}

// The first frame in the thread of the story that holds the table, or kInvalidUID when the story
// has no frames.
UID TableFrame(const Database& db, UID table)
{
    std::vector<UID> frames = StoryThread(db, TableStory(db, table));
    return frames.empty() ? kInvalidUID : frames.front();
}

bool TableBoundsInPasteboard(const Database& db, UID table, PMRect* bounds)
{
    TableGrid grid;
    UID frame = TableFrame(db, table);
    if (frame == kInvalidUID || !ReadTableGrid(db, table, &grid))
        return false;
    // The table is placed at the top left corner of its frame's bounds; its extent comes from the
    // row heights and column widths, not from the frame.
    PMRect f = PathBoundsInPasteboard(db, frame);
    *bounds = {f.left, f.top, f.left + TableWidth(grid), f.top + TableHeight(grid)};
    return true;
}

// Estimates a text index from how far down the cell the point lies; the horizontal position only
// selects the cell. A point 10 below the top of a cell 40 high with 20 characters gives 0.25 * 20
// = 5. Returns -1 when no cell with a story is hit.
int32_t TableTextIndexAtPoint(const Database& db, UID table, PMPoint point, UID* cellStory)
{
    TableGrid grid;
    PMRect bounds;
    if (!TableBoundsInPasteboard(db, table, &bounds) || !bounds.Contains(point) || !ReadTableGrid(db, table, &grid))
        return -1;
    for (int32_t r = 0; r < grid.Rows(); ++r)
        for (int32_t c = 0; c < grid.Columns(); ++c) {
            const TableCell* cell = grid.At(r, c);
            PMRect rect;
            if (cell->story == kInvalidUID || !CellRect(grid, r, c, &rect))
                continue;
            rect = {rect.left + bounds.left, rect.top + bounds.top, rect.right + bounds.left, rect.bottom + bounds.top};
            // A cell without height is skipped, as the height is the divisor below.
            if (!rect.Contains(point) || rect.Height() <= 0)
                continue;
            if (cellStory != nullptr)
                *cellStory = cell->story;
            PMReal share = (point.y - rect.top) / rect.Height();
            return static_cast<int32_t>(std::floor(share * StoryTextLength(db, cell->story)));
        }
    return -1;
}

// The rectangle is relative to the table's top left corner. With widths 50, 30 and 20, a cell at
// column 1 spanning two columns has left 50 and width 50.
bool CellRect(const TableGrid& grid, int32_t row, int32_t col, PMRect* rect)
{
    const TableCell* cell = grid.At(row, col);
    if (cell == nullptr)
        return false;
    PMReal left = 0, top = 0;
    for (int32_t c = 0; c < col; ++c)
        left += grid.colWidths[size_t(c)];
    for (int32_t r = 0; r < row; ++r)
        top += grid.rowHeights[size_t(r)];
    // A covered cell has spans of 0 and is measured as the single grid position it occupies.
    int32_t rows = std::max(cell->rowSpan, 1), cols = std::max(cell->colSpan, 1);
    PMReal width = 0, height = 0;
    for (int32_t c = col; c < col + cols; ++c)
        width += grid.colWidths[size_t(c)];
    for (int32_t r = row; r < row + rows; ++r)
        height += grid.rowHeights[size_t(r)];
    *rect = {left, top, left + width, top + height};
    return true;
}

PMReal TableHeight(const TableGrid& grid)
{
    PMReal sum = 0;
    for (PMReal h : grid.rowHeights)
        sum += h;
    return sum;
}

PMReal TableWidth(const TableGrid& grid)
{
    PMReal sum = 0;
    for (PMReal w : grid.colWidths)
        sum += w;
    return sum;
}

// Counts each paragraph as one line, without wrapping, and takes a fixed width per character.
// Paragraphs of 3 and 7 characters give 2 lines and a widest of 7 * kTableCharWidth. A story
// without text gives 0 lines, although it holds an empty paragraph.
void CellTextLines(const Database& db, UID cellStory, int32_t* lines, PMReal* widest)
{
    *lines = 0;
    *widest = 0;
    const Object* s = db.Get(cellStory);
    if (s == nullptr || s->cls != kStoryClass || StoryTextLength(db, cellStory) == 0)
        return;
    for (const Paragraph& p : s->paragraphs) {
        ++*lines;
        *widest = std::max(*widest, kTableCharWidth * static_cast<PMReal>(p.text.size()));
    }
}

// The command lives only for this call, so an edit may capture the caller's locals by reference as
// long as it is not kept beyond it.
ErrorCode ProcessTableEdit(Database& db, UID table, const std::string& name,
                           const std::function<ErrorCode(Database&, TableGrid&)>& edit)
{
    TableEditCmd cmd(name, table, edit);
    cmd.SetItemList(UIDList(&db, {table}));
    return ProcessCommand(&cmd);
}

// An insertion at g.Rows() appends. New rows take the given height and have autoGrow on.
ErrorCode InsertTableRows(Database& db, TableGrid& g, int32_t at, int32_t count, PMReal height)
{
    if (at < 0 || at > g.Rows() || count < 0 || g.Rows() + count > kMaxTableRows || g.Columns() == 0)
        return kFailure;
    // A merged cell that runs across the insertion point grows with it.
    for (int32_t r = 0; r < at; ++r)
        for (int32_t c = 0; c < g.Columns(); ++c) {
            TableCell& cell = *g.At(r, c);
            // Done while the rows still have their old positions. A cell at row 0 with rowSpan 2
            // grows to 5 when 3 rows go in at row 1; at row 2 it ends just above the insertion and
            // stays as it is.
            if (cell.rowSpan > 0 && r + cell.rowSpan > at)
                cell.rowSpan += count;
        }
    std::vector<TableCell> fresh(size_t(count) * size_t(g.Columns()));
    // At the top or bottom edge no merged cell can cross the insertion, so the new cells keep
    // their default spans.
    for (int32_t c = 0; c < g.Columns() && at > 0 && at < g.Rows(); ++c) {
        int32_t ar = 0, ac = 0;
        g.Anchor(at, c, &ar, &ac);
        // An anchor above the insertion means that a merged cell runs through this column, so the
        // new cells here become covered ones. SpansTile would refuse the grid otherwise.
        if (ar < at)
            for (int32_t i = 0; i < count; ++i)
                fresh[size_t(i) * size_t(g.Columns()) + size_t(c)].rowSpan = fresh[size_t(i) * size_t(g.Columns()) + size_t(c)].colSpan = 0;
    }
    g.cells.insert(g.cells.begin() + ptrdiff_t(at) * g.Columns(), fresh.begin(), fresh.end());
    g.rowHeights.insert(g.rowHeights.begin() + at, size_t(count), height);
    g.autoGrow.insert(g.autoGrow.begin() + at, size_t(count), 1);
    // The new cells that are not covered have no story yet and get one here.
    return GiveStories(db, g);
}

ErrorCode DeleteTableRows(Database& db, TableGrid& g, int32_t at, int32_t count)
{
    // At least one row has to remain, and no merged cell may reach across the edge of the deleted
    // rows.
    if (at < 0 || count < 0 || at + count > g.Rows() || count == g.Rows() || !WhollyInside(g, at, 0, count, g.Columns()))
        return kFailure;
    // The stories go first, as erasing the cells loses their UIDs.
    for (int32_t i = at * g.Columns(); i < (at + count) * g.Columns(); ++i)
        DeleteCellStory(db, g.cells[size_t(i)].story);
    g.cells.erase(g.cells.begin() + ptrdiff_t(at) * g.Columns(), g.cells.begin() + ptrdiff_t(at + count) * g.Columns());
    g.rowHeights.erase(g.rowHeights.begin() + at, g.rowHeights.begin() + at + count);
    g.autoGrow.erase(g.autoGrow.begin() + at, g.autoGrow.begin() + at + count);
    // XferGrid refuses more header rows than rows: with 3 rows that are all headers, deleting one
    // brings headerRows down to 2.
    g.headerRows = std::min(g.headerRows, g.Rows());
    return kSuccess;
}

// Cells are stored row by row, so new columns shift every row. The cells are rebuilt in a second
// vector while At and Anchor go on reading the old grid, and cells and widths are replaced after
// the loop.
ErrorCode InsertTableColumns(Database& db, TableGrid& g, int32_t at, int32_t count, PMReal width)
{
    if (at < 0 || at > g.Columns() || count < 0 || g.Columns() + count > kMaxTableColumns)
        return kFailure;
    int32_t cols = g.Columns();
    std::vector<TableCell> cells;
    cells.reserve(size_t(g.Rows()) * size_t(cols + count));
    for (int32_t r = 0; r < g.Rows(); ++r) {
        bool inside = false;  // a merged cell runs across the insertion point
        if (at > 0 && at < cols) {
            int32_t ar = 0, ac = 0;
            g.Anchor(r, at, &ar, &ac);
            inside = ac < at;
            // Only the anchor's own row widens the span, so a cell several rows high grows once.
            // This comes before the row is copied, so the copy carries the new span.
            if (inside && ar == r)
                g.At(ar, ac)->colSpan += count;
        }
        for (int32_t c = 0; c < cols + count; ++c) {
            if (c >= at && c < at + count) {
                TableCell cell;
                if (inside)
                    cell.rowSpan = cell.colSpan = 0;
                cells.push_back(cell);
            } else {
                // Columns after the insertion are read from their old place: with at 1 and count
                // 2, new column 3 comes from old column 1.
                cells.push_back(*g.At(r, c < at ? c : c - count));
            }
        }
    }
    g.cells = std::move(cells);
    g.colWidths.insert(g.colWidths.begin() + at, size_t(count), width);
    return GiveStories(db, g);
}

// Like the deletion of rows, it keeps at least one column and refuses to cut a merged cell.
// Stories of deleted cells go with them, while the other cells are copied in row order.
ErrorCode DeleteTableColumns(Database& db, TableGrid& g, int32_t at, int32_t count)
{
    if (at < 0 || count < 0 || at + count > g.Columns() || count == g.Columns() || !WhollyInside(g, 0, at, g.Rows(), count))
        return kFailure;
    int32_t cols = g.Columns();
    std::vector<TableCell> cells;
    for (int32_t r = 0; r < g.Rows(); ++r)
        for (int32_t c = 0; c < cols; ++c) {
            TableCell& cell = *g.At(r, c);
            if (c >= at && c < at + count)
                DeleteCellStory(db, cell.story);
            else
                cells.push_back(cell);
        }
    g.cells = std::move(cells);
    g.colWidths.erase(g.colWidths.begin() + at, g.colWidths.begin() + at + count);
    return kSuccess;
}

// Joins the area into its top left cell. That cell must be an anchor itself, which WhollyInside
// ensures: otherwise its anchor would lie outside the area. Cells already merged are accepted if
// they lie wholly inside.
ErrorCode MergeTableCells(Database& db, TableGrid& g, int32_t row, int32_t col, int32_t rows, int32_t cols)
{
    if (rows < 1 || cols < 1 || !g.Holds(row, col) || !g.Holds(row + rows - 1, col + cols - 1))
        return kFailure;
    if (!WhollyInside(g, row, col, rows, cols))
        return kFailure;
    TableCell& first = *g.At(row, col);
    for (int32_t r = row; r < row + rows; ++r)
        for (int32_t c = col; c < col + cols; ++c) {
            TableCell& cell = *g.At(r, c);
            if (&cell == &first)
                continue;
            if (cell.story != kInvalidUID && StoryTextLength(db, cell.story) > 0) {
                // The text has to be read before the cell's story is deleted below. Cells are
                // joined row by row with a return between them, and empty cells add nothing: "A",
                // "" and "B" become the paragraphs "A" and "B".
                WideString text = ReadText(db, cell.story, 0, StoryTextLength(db, cell.story));
                bool joined = StoryTextLength(db, first.story) > 0;
                if (Object* s = db.Get(first.story))
                    AppendStoryText(*s, joined ? kParagraphReturn + text : text);
            }
            DeleteCellStory(db, cell.story);
            // A covered cell keeps nothing of its own: fill, style and data return to their
            // defaults.
            cell = TableCell();
            cell.rowSpan = cell.colSpan = 0;
        }
    // Set after the loop, once the other cells of the area have become covered.
    first.rowSpan = rows;
    first.colSpan = cols;
    return kSuccess;
}

// The joined text stays in the first cell; the others start again as default cells with new, empty
// stories. A covered position is refused, since it has no spans to undo.
ErrorCode UnmergeTableCell(Database& db, TableGrid& g, int32_t row, int32_t col)
{
    TableCell* first = g.At(row, col);
    if (first == nullptr || first->rowSpan < 1)
        return kFailure;
    int32_t rows = first->rowSpan, cols = first->colSpan;
    for (int32_t r = row; r < row + rows; ++r)
        for (int32_t c = col; c < col + cols; ++c)
            if (r != row || c != col)
                *g.At(r, c) = TableCell();
    first->rowSpan = first->colSpan = 1;
    return GiveStories(db, g);
}

// Clears text and inline frames but leaves spans and fills alone. Covered cells have no story and
// are skipped, so a merged cell anchored in a higher row keeps its text.
ErrorCode ClearTableRow(Database& db, TableGrid& g, int32_t row)
{
    if (row < 0 || row >= g.Rows())
        return kFailure;
    for (int32_t c = 0; c < g.Columns(); ++c)
        if (g.At(row, c)->story != kInvalidUID)
            SetStoryText(db, g.At(row, c)->story, WideString());
    return kSuccess;
}

ErrorCode SetTableCellText(Database& db, TableGrid& g, int32_t row, int32_t col, const WideString& text)
{
    const TableCell* cell = g.At(row, col);
    if (cell == nullptr || cell->story == kInvalidUID)
        return kFailure;
    // Only the story changes; the grid just tells which story belongs to the cell.
    SetStoryText(db, cell->story, text);
    return kSuccess;
}

// Moves a page frame into a cell story as an inline object. The new inline becomes the story's
// child and the frame's parent. Requiring a spread keeps out frames that are not placed on one.
ErrorCode AnchorInlineFrame(Database& db, UID cellStory, UID frame)
{
    Object* s = db.Get(cellStory);
    const Object* f = db.Get(frame);
    if (s == nullptr || s->cls != kStoryClass || f == nullptr || f->cls != kGraphicFrameClass ||
        GetSpread(db, frame) == kInvalidUID)
        return kFailure;
    // The inline is created before the frame is detached, so a failure here leaves the frame where
    // it was.
    UID in = db.NewUID(kInlineClass);
    if (in == kInvalidUID)
        return kFailure;
    DetachChild(db, frame);
    // Fetched again, because the database has changed since the first lookup.
    s = db.Get(cellStory);
    if (s->paragraphs.empty())
        s->paragraphs.push_back(Paragraph());
    // Anchor and inline both go to the front, so they hold the same place in the text and in the
    // child list.
    s->paragraphs.front().text.insert(0, 1, kAnchorCharacter);
    s->children.insert(s->children.begin(), in);
    Object* holder = db.Get(in);
    holder->parent = cellStory;
    holder->children.push_back(frame);
    Object* item = db.Get(frame);
    item->parent = in;
    // Layer and matrix described the frame's former place, so both are reset for its new parent.
    item->layer = kInvalidUID;
    item->toParent = PMMatrix();
    db.SetDirty(true);
    return kSuccess;
}

ErrorCode RemoveCellInlines(Database& db, TableGrid& g, int32_t row, int32_t col)
{
    const TableCell* cell = g.At(row, col);
    if (cell == nullptr || cell->story == kInvalidUID)
        return kFailure;
    // Writing the story's own text back is enough: SetStoryText deletes the inline objects and
    // AppendStoryText leaves out their anchors.
    WideString text = ReadText(db, cell->story, 0, StoryTextLength(db, cell->story));
    SetStoryText(db, cell->story, text);
    return kSuccess;
}

void SetWorkspaceCellStyles(const std::vector<std::string>& names)
{
    CellStyleList() = names;
}

// Returns the shared list itself, so a reference that is kept shows later calls of
// SetWorkspaceCellStyles.
const std::vector<std::string>& WorkspaceCellStyles()
{
    return CellStyleList();
}

}  // namespace lh
