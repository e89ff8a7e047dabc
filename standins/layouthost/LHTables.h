// LHTables.h — tables in stories: a table is an owned item of the story it stands in
// (anchored on a U+FEFF of its text), with a grid of rows and columns. Each cell that is not
// covered by a merged neighbour has a story of its own for its text, which may anchor inline
// frames like any story; cell stories are listed with the document's stories and are shown
// by no frame. The grid (sizes, spans, fills, cell styles, the cells' plug-in data and their
// stories) is kept as the table object's own data, so that journals, undo and the document
// file keep it with the object.
//
// Geometry: a table stands at the top left of the first frame that shows its story; row r
// starts below the heights of the rows before it, column c right of the widths before it.
// Composed text: each paragraph of a cell is one line, `kTableCharWidth` points wide per
// character.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "layouthost/LHDatabase.h"

namespace lh {

enum : ClassID {
    kTableClass = 0x0120,           // a table: owned item of its story
    kTableEditCmdClass = 0x0F30,    // one change of a table's grid (see ProcessTableEdit)
};

// The id the grid is kept under in the table object's plug-in data.
constexpr uint32_t kTableGridImpl = 0x4C485447;
constexpr PMReal kTableCharWidth = 6;
// Bounds of a grid, also when it is read from a file.
constexpr int32_t kMaxTableRows = 10000;
constexpr int32_t kMaxTableColumns = 1000;

struct TableCell {
    // The cell's span from its top-left; 0 x 0 for a cell that a merged cell covers.
    int32_t rowSpan = 1, colSpan = 1;
    UID story = kInvalidUID;  // kInvalidUID for a covered cell
    std::string fillColor;    // a swatch name; empty: no fill
    PMReal fillTint = -1;     // percent; -1: none set
    std::string cellStyle;
    std::vector<uint8_t> data;  // plug-in data of the cell
    bool operator==(const TableCell&) const = default;
};

struct TableGrid {
    int32_t headerRows = 0;  // rows that repeat on every frame of the thread
    std::vector<PMReal> rowHeights;
    std::vector<PMReal> colWidths;
    std::vector<uint8_t> autoGrow;  // per row
    std::vector<TableCell> cells;   // row by row

    int32_t Rows() const { return static_cast<int32_t>(rowHeights.size()); }
    int32_t Columns() const { return static_cast<int32_t>(colWidths.size()); }
    bool Holds(int32_t row, int32_t col) const { return row >= 0 && col >= 0 && row < Rows() && col < Columns(); }
    TableCell* At(int32_t row, int32_t col) { return Holds(row, col) ? &cells[size_t(row) * colWidths.size() + col] : nullptr; }
    const TableCell* At(int32_t row, int32_t col) const
    {
        return Holds(row, col) ? &cells[size_t(row) * colWidths.size() + col] : nullptr;
    }
    // The top-left cell of the cell that holds (row, col): itself unless it is covered.
    bool Anchor(int32_t row, int32_t col, int32_t* anchorRow, int32_t* anchorCol) const;
    bool operator==(const TableGrid&) const = default;
};

// --- making and reading ---
// A new table of `rows` x `cols` empty cells, anchored at a text index of a story (a U+FEFF
// is inserted there). kInvalidUID when the story is not there, the index outside its text or
// a size is out of bounds.
UID NewTable(Database& db, UID story, int32_t textIndex, int32_t rows, int32_t cols, PMReal rowHeight, PMReal colWidth);
bool ReadTableGrid(const Database& db, UID table, TableGrid* grid);
// The grid's stored form: false when it is malformed or breaks a bound.
bool DecodeTableGrid(const std::vector<uint8_t>& bytes, TableGrid* grid);
std::vector<uint8_t> EncodeTableGrid(const TableGrid& grid);
UID TableStory(const Database& db, UID table);  // the story the table stands in
std::vector<UID> TablesInStory(const Database& db, UID story);
// The table whose cell has this story, and the cell; kInvalidUID when none.
UID TableOfCellStory(const Database& db, UID cellStory, int32_t* row, int32_t* col);
// The first frame that shows the table's story; kInvalidUID when none.
UID TableFrame(const Database& db, UID table);
// Text indexes of a story go on past its own model (TextModelLength) into the threads of its
// tables' cells: the tables in the order of their anchors, each one's cells row by row (a
// covered cell has no thread), each thread the cell's text and its end-of-cell mark. The
// cell story whose thread holds the index, with the index's offset in the cell's text (its
// length for the end-of-cell mark); kInvalidUID before the story's own model ends or past
// the last thread.
UID TableCellThreadAt(const Database& db, UID story, int32_t index, int32_t* offset);

// --- geometry and composed text ---
// The table's bounds in pasteboard coordinates (at the top left of its frame); false when no
// frame shows it.
bool TableBoundsInPasteboard(const Database& db, UID table, PMRect* bounds);
// Where a drop at a point (pasteboard coordinates) lands in a table, as the text drop
// utilities find it: the story of the cell under the point and the text index in it, as far
// into the cell's text as the point lies down the cell. -1 when no cell is under the point.
int32_t TableTextIndexAtPoint(const Database& db, UID table, PMPoint point, UID* cellStory);
// A cell's rectangle (its whole span) in the table's own space (0, 0 at its top left).
bool CellRect(const TableGrid& grid, int32_t row, int32_t col, PMRect* rect);
PMReal TableHeight(const TableGrid& grid);
PMReal TableWidth(const TableGrid& grid);
// Lines of a cell's text and the width of its widest line.
void CellTextLines(const Database& db, UID cellStory, int32_t* lines, PMReal* widest);

// --- changes ---
// Runs `edit` on the table's grid as one command (journaled: rolled back when the edit or
// its sequence fails, and undoable). The edit may change the database too (cell stories).
ErrorCode ProcessTableEdit(Database& db, UID table, const std::string& name,
                           const std::function<ErrorCode(Database&, TableGrid&)>& edit);
// Edits that the table commands make; each keeps the grid whole (cell stories made and
// removed with their cells). They are meant to run inside ProcessTableEdit.
ErrorCode InsertTableRows(Database& db, TableGrid& grid, int32_t at, int32_t count, PMReal height);
ErrorCode DeleteTableRows(Database& db, TableGrid& grid, int32_t at, int32_t count);
ErrorCode InsertTableColumns(Database& db, TableGrid& grid, int32_t at, int32_t count, PMReal width);
ErrorCode DeleteTableColumns(Database& db, TableGrid& grid, int32_t at, int32_t count);
// Merges the area into its top-left cell; the texts of the others are appended to it, each
// as a paragraph of its own, and their stories go. Fails when the area leaves the grid or
// cuts through a merged cell.
ErrorCode MergeTableCells(Database& db, TableGrid& grid, int32_t row, int32_t col, int32_t rows, int32_t cols);
// Splits a merged cell into single cells; the new ones get empty stories and no data.
ErrorCode UnmergeTableCell(Database& db, TableGrid& grid, int32_t row, int32_t col);
// Empties the text of every cell of a row.
ErrorCode ClearTableRow(Database& db, TableGrid& grid, int32_t row);
// Replaces the whole text of a cell; a return starts a new paragraph.
ErrorCode SetTableCellText(Database& db, TableGrid& grid, int32_t row, int32_t col, const WideString& text);

// Anchors a page item of a spread inline at the start of a cell story's text (U+FFFC); it
// leaves its spread and keeps its size.
ErrorCode AnchorInlineFrame(Database& db, UID cellStory, UID frame);

// Takes the inline frames out of a cell's text: their anchors leave the text and the frames
// are deleted.
ErrorCode RemoveCellInlines(Database& db, TableGrid& grid, int32_t row, int32_t col);

// --- cell styles of the workspace, in the order they are listed ---
void SetWorkspaceCellStyles(const std::vector<std::string>& names);
const std::vector<std::string>& WorkspaceCellStyles();

}  // namespace lh
