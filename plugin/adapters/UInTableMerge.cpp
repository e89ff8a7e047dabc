// UInTableMerge.cpp — CInTable's cells: merging them as the merge helper asks, unmerging them
// with their stores put back, cell styles by name, and fill colours with a tint.
#include "InTable.h"

#include "IOS_String.h"
#include "IOS_TableMergeHelper.h"
#include "InFixedValue.h"
#include "layouthost/LHHostString.h"
#include "layouthost/LHInterface.h"

// Merges down the columns in a first pass and across the rows in a second. Merges already made
// stay if a later one fails. The helper is asked by table row here, whereas InsertTextInTable asks
// it for texts by data row.
short CInTable::MergeRowsAndCols()
{
    IOS_TableMergeHelper* helper = MergeHelper();
    if (helper == nullptr || !Bound())
        return -1;
    long columns = helper->GetColCount();
    long rows = GetRowCount();
    auto merge = [&](long row, long column, long down, long across) {
        return lh::ProcessTableEdit(*mDb, mTableUID, "Merge Cells", [&](lh::Database& db, lh::TableGrid& g) {
            return lh::MergeTableCells(db, g, static_cast<int32_t>(row), static_cast<int32_t>(column), static_cast<int32_t>(down),
                                       static_cast<int32_t>(across));
        });
    };
    for (long c = 0; c < columns; ++c)
        for (long r = rows - 1; r >= 0; --r)
            if (long n = helper->GetRowsToMerge(c, r); n != 0 && merge(r, c, n, 1) != lh::kSuccess)
                return -1;
    for (long r = 0; r < rows; ++r)
        for (long c = columns - 1; c >= 0; --c)
            if (long n = helper->GetColsToMerge(c, r); n != 0 && merge(r, c, 1, n) != lh::kSuccess)
                return -1;
    return 0;
}

// Unmerges the whole table, or with templateOnly 1 just its template rows, and puts the recorded
// stores back into the cells. Cells freed by an unmerge are met again further on in the same
// loops, now as single cells, and get their stores there.
short CInTable::UnmergeCells(short templateOnly)
{
    if (!Bound())
        return -1;
    long rows = GetRowCount();
    if (templateOnly == 1) {
        if (InitVariables() != 0)
            return -1;
        rows = TemplateRows();
    }
    for (long c = 0; c < GetColCount(); ++c)
        for (long r = 0; r < rows; ++r) {
            // Read again for each cell, because an unmerge in an earlier step changes the spans of
            // its neighbours.
            lh::TableGrid grid;
            if (!Grid(&grid))
                return -1;
            const lh::TableCell* cell = grid.At(static_cast<int32_t>(r), static_cast<int32_t>(c));
            if (cell == nullptr || cell->rowSpan == 0)
                continue;  // covered: its merged cell is handled at its own top left
            if (cell->rowSpan == 1 && cell->colSpan == 1) {
                if (RestoreSlugs(c, r, 1) != 0)
                    return -1;
                continue;
            }
            // Taken before the edit, after which the cell no longer has its span.
            long width = cell->colSpan;
            lh::ErrorCode err = lh::ProcessTableEdit(*mDb, mTableUID, "Unmerge Cells", [&](lh::Database& db, lh::TableGrid& g) {
                return lh::UnmergeTableCell(db, g, static_cast<int32_t>(r), static_cast<int32_t>(c));
            });
            if (err != lh::kSuccess)
                return -1;
            // Limited to rows 0 and 1. All columns of the old span are restored at once: a cell 3
            // wide at column 2 restores columns 2, 3 and 4.
            if (r <= 1 && RestoreSlugs(c, r, width) != 0)
                return -1;
        }
    return 0;
}

// Applies the helper's styles, then its fills. A style or colour name that is not found leaves its
// cell unchanged and does not fail the fill.
short CInTable::AdjustCellStyleAndColor()
{
    IOS_TableMergeHelper* helper = MergeHelper();
    if (helper == nullptr || !Bound())
        return -1;
    long columns = helper->GetColCount();
    long rows = GetRowCount();
    for (long c = 0; c < columns; ++c)
        for (long r = 0; r < rows; ++r) {
            const char* name = helper->GetCellStyle(c, r);
            if (name != nullptr && name[0] != 0)
                SetCellStyle(lh::HostString::FromUTF8(name).Text(), c, r);
        }
    for (long c = 0; c < columns; ++c)
        for (long r = 0; r < rows; ++r) {
            const char* colourName = helper->GetFillColor(c, r);
            const char* tintText = helper->GetFillTint(c, r);
            if (colourName == nullptr)
                continue;
            int32_t colour = FindColorByName(*mDb, colourName);
            // Colour numbers start at 1, so 0 can stand for a name without a swatch.
            if (colour == 0)
                continue;
            // Without a tint text the fill is full strength. A measure of 0.4 becomes 40, and
            // anything above 1 is held at 100.
            lh::PMReal tint = 100;
            if (tintText != nullptr) {
                CInFixedValue measure;
                std::string text = tintText;
                measure.SetWithChar(text.data());
                tint = measure.GetAsDouble() * 100;
                if (tint > 100)
                    tint = 100;
            }
            SetFillColor(r, c, 1, 1, colour, &tint);
        }
    return 0;
}

// Looks the name up in mCellStyles, filling that list on first use, and returns -1 for an unknown
// style. Note the order of the arguments: column before row, the reverse of SetFillColor.
short CInTable::SetCellStyle(const lh::WideString& name, long column, long row)
{
    if (mCellStyles.empty())
        CollectAllCellStyles(nullptr);
    for (const CTblCellStyle& entry : mCellStyles) {
        if (entry.name != name)
            continue;
        return lh::ProcessTableEdit(*mDb, mTableUID, "Cell Style", [&](lh::Database&, lh::TableGrid& g) {
            lh::TableCell* cell = g.At(static_cast<int32_t>(row), static_cast<int32_t>(column));
            // A cell covered by a merge has rowSpan 0 and is refused; the style belongs to the
            // merged cell's top left.
            if (cell == nullptr || cell->rowSpan == 0)
                return lh::kFailure;
            cell->cellStyle = entry.style;
            return lh::kSuccess;
        });
    }
    return -1;
}

// With a list, the names go to the caller and the cache is left empty, so the next SetCellStyle
// collects them again. With null they go into the cache, each beside its wide form for comparing.
short CInTable::CollectAllCellStyles(IOS_String* out)
{
    mCellStyles.clear();
    for (const std::string& style : lh::WorkspaceCellStyles()) {
        if (out != nullptr) {
            std::string name = style;
            out->Add(name.data());
            out->AddRow();
        } else {
            mCellStyles.push_back({lh::HostString::FromUTF8(style).Text(), style});
        }
    }
    return 0;
}

// Returns the position in the swatch list plus one, the first match winning. The number holds only
// as long as that list does not change, since SetFillColor looks the name up again by position.
int32_t CInTable::FindColorByName(const lh::Database& db, const std::string& name)
{
    std::vector<lh::Swatch> swatches = lh::AllSwatches(db);
    for (size_t i = 0; i < swatches.size(); ++i)
        if (swatches[i].name == name)
            return static_cast<int32_t>(i + 1);
    return 0;
}

short CInTable::SetFillColor(long row, long column, long rows, long columns, int32_t colour, const lh::PMReal* tint)
{
    // Without a database the list is empty, so the range check below refuses every number before
    // mDb is used.
    std::vector<lh::Swatch> swatches = mDb == nullptr ? std::vector<lh::Swatch>() : lh::AllSwatches(*mDb);
    if (colour <= 0 || colour > static_cast<int32_t>(swatches.size()))
        return 1;
    std::string name = swatches[static_cast<size_t>(colour - 1)].name;
    return lh::ProcessTableEdit(*mDb, mTableUID, "Cell Fill", [&](lh::Database&, lh::TableGrid& g) {
        for (long r = row; r < row + rows; ++r)
            for (long c = column; c < column + columns; ++c) {
                lh::TableCell* cell = g.At(static_cast<int32_t>(r), static_cast<int32_t>(c));
                // A block reaching outside the grid ends the edit with a failure. A null tint
                // leaves the cells' tint as it was.
                if (cell == nullptr)
                    return lh::kFailure;
                cell->fillColor = name;
                if (tint != nullptr)
                    cell->fillTint = *tint;
            }
        return lh::kSuccess;
    });
}
