// UInTableFill.cpp — CInTable's fill from data: the whole rebuild (repeat columns, row count,
// texts, merged cells, pictures, widths, the frame) and the refresh of the contents only.
#include "InTable.h"

#include <algorithm>
#include <cstring>

#include "IApp_Tolvane.h"
#include "IOS_TableInfo.h"
#include "IOS_TableMergeHelper.h"
#include "InItemHelpers.h"
#include "InLayoutQueries.h"
#include "ZMData.h"
#include "layouthost/LHHostString.h"
#include "layouthost/LHStories.h"

namespace {

// Height of the rows the fill inserts or shrinks before deleting them.
constexpr lh::PMReal kThinRow = 3;

}  // namespace

// Both hooks start out null. SetCellTaggedText then returns -1 without an importer, by which time
// the cell has already been emptied, and 1 without a converter, with the text imported but its
// tags left as they are.
CInTable::TaggedTextImporter CInTable::sTaggedTextImporter = nullptr;
CInTable::CellTagConverter CInTable::sCellTagConverter = nullptr;

// Wraps AdjustTableInternal so that every way out of it, early or late, passes through
// RemoveRubbishPictures. The result of InitVariables is not looked at here because
// AdjustTableInternal calls it again and returns -1 when it fails.
short CInTable::AdjustTable(IOS_TableInfo* info)
{
    if (MergeHelper() == nullptr)
        return -1;
    InitVariables();
    short result = AdjustTableInternal(info);
    // Picture templates and copies that were never anchored in a cell are still listed in
    // mTempItems and would stay on the page as free frames. The result of this cleanup is not
    // reported; the caller gets the result of the fill.
    RemoveRubbishPictures();
    return result;
}

// Does the rebuild in an order that matters: unmerge, settle the columns, read the template,
// settle the rows, write texts, merge, place pictures, and fit the frame last. Each step relies on
// the state the one before it leaves. A failure returns at once and leaves the steps already done
// in the table.
short CInTable::AdjustTableInternal(IOS_TableInfo* info)
{
    // An empty cache makes SetCellStyle collect the workspace's styles again on its first use in
    // this fill.
    mCellStyles.clear();
    if (!mTableFrame.IsNull())
        inSelectBox(mTableFrame.uid);
    // Replaced before the first early return, so that the cleanup in AdjustTable never works on
    // the uids of an earlier fill.
    mTempItems = lh::UIDList(mDb);
    IApp_Tolvane* links = LinkService();
    if (!Bound() || info == nullptr || InitVariables() != 0 || links == nullptr)
        return -1;
    long rows = GetRowCount();
    // A table whose first row is a headline needs a second row to act as the template for the
    // data.
    if (IsFirstRowHeadLine() && rows <= 1)
        return -1;
    // Without a wish for a rebuild, rows, columns and merges stay as they are and just the
    // contents are refreshed.
    if (links->RebuildTableWanted() == 0)
        return ChangeContent(info);
    bool adjustThreaded = links->AdjustThreadedTableFrames() == 1;
    // In this case the contents are not touched: the frame is enlarged, moved and brought to its
    // height, each step running only if the one before it returned 0.
    if (mLaterThreadFrame != 0 && adjustThreaded) {
        short err = MakeTextFrameBig();
        if (err == 0)
            err = AdjustTableMove(1);
        if (err == 0)
            err = FixFrameHeight();
        return err;
    }
    // Must be read before the frame is enlarged. The difference to the final height moves the
    // frame at the end: 200 before and 150 after gives a move of 50.
    lh::PMReal oldHeight = IsBottomFixed() ? GetHeight() : 0;
    if (mThreaded == 0 || adjustThreaded)
        MakeTextFrameBig();

    // Has to come before HandleRepeatCells, whose call to FillSuperSlug returns -1 while the first
    // row has merged cells.
    if (short err = UnmergeCells(0); err != 0)
        return err;
    // Settles the number of columns before GetTableInfo, so that the template gets an entry for
    // each inserted column too.
    if (short err = HandleRepeatCells(info); err != 0)
        return err;
    // The 0 takes the picture templates out of their cells as free frames. This must happen before
    // AdjustRowCount clears and deletes rows.
    if (GetTableInfo(0) != 0)
        return -1;
    IOS_TableMergeHelper* helper = MergeHelper();
    if (helper->Init(info, this) != 0)
        return -1;
    bool merge = true;
    // With no data the helper is given the table's own column count and 2 rows under a headline or
    // 1 without, so the later steps have something to walk over. Nothing is merged then.
    if (helper->GetRowCount() < 1 || helper->GetColCount() < 1) {
        helper->SetSize(GetColCount(), IsFirstRowHeadLine() ? 2 : 1);
        merge = false;
    }
    if (short err = AdjustRowCount(); err != 0)
        return err;
    // Table row = h + data row, so a static headline pushes the data down by one.
    long h = IsHeadlineStatic() ? 1 : 0;
    if (TblSetRowHeight(h, 1) != 0)
        return -1;
    AdjustCellStyleAndColor();
    if (InsertTextInTable(info) != 0)
        return -1;
    if (merge)
        if (short err = MergeRowsAndCols(); err != 0)
            return err;

    // The smaller count wins on both axes, so neither the helper nor the table is asked for a cell
    // it does not have.
    long columns = std::min(helper->GetColCount(), GetColCount());
    long dataRows = std::min(helper->GetRowCount(), GetRowCount() - h);
    // Each row is first raised to the height its pictures ask for and then gets its pictures. Rows
    // must run upwards, because PlaceRowPictures hands the template frame itself to the last data
    // row and copies it for the ones before.
    for (long s = 0; s < dataRows; ++s) {
        long t = h + s;
        lh::PMReal extra = 0;
        for (long c = 0; c < columns; ++c) {
            const CTblColInfo* ci = GetColInfo(c, t);
            if (ci == nullptr)
                return -1;
            // A picture cell without text gets no picture, so it must not raise the row either.
            if (ci->isPicture == 0 || helper->GetCellText(c, s) == nullptr)
                continue;
            lh::PMReal wanted = GetExtendedInfoAsHeight(c, t);
            if (wanted == 0)
                continue;
            lh::PMRect cell;
            if (GetColRect({static_cast<int32_t>(c), 1}, t, kCellContentArea, cell) != 0)
                return -1;
            // The row grows by its greatest shortfall: with cells 40 high inside and pictures
            // wanting 60 and 75, extra is 35, and a row of 44 becomes 79. Using the difference,
            // not the wanted height itself, keeps whatever the row has beyond the content area.
            if (wanted - cell.Height() > 0)
                extra = std::max(extra, wanted - cell.Height());
        }
        if (extra != 0 && TblSetRowHeight(t, GetRowHeight(t) + extra) != 0)
            return -1;
        if (short err = PlaceRowPictures(t, s, dataRows, columns); err != 0)
            return err;
    }
    // A threaded table whose frames are not to be adjusted skips the fit and the move, just as it
    // skipped the enlarging above.
    if (mThreaded != 0 && !adjustThreaded)
        return 0;
    // Measures the texts, so it needs them in place, and it runs before the height is compared
    // because new column widths can change the number of lines.
    HorizontalFit();
    if (IsBottomFixed()) {
        lh::PMReal moved = oldHeight - GetHeight();
        if (short err = MoveFrameBy(moved); err != 0)
            return err;
    }
    AdjustTableMove(1);
    return 0;
}

// Refreshes texts and pictures in the existing grid. The template is read with 1, which leaves
// picture frames in their cells, and InsertTextInTable is the same routine the rebuild uses.
short CInTable::ChangeContent(IOS_TableInfo* info)
{
    if (HasFirstRowMergedCells() == 1) {
        // The template is read from the table with its template rows unmerged, and the table
        // is put back as it was at once: the host's journal stands in for a copy of the frame.
        mDb->BeginJournal();
        short err = UnMergeFirstRow();
        if (err == 0)
            err = GetTableInfo(1);
        // Rolled back before err is tested, so a failed unmerge is undone as well. The template
        // read in between survives, since mColInfos is a member and not part of the database.
        mDb->RollBackJournal();
        if (err != 0)
            return -1;
    } else if (GetTableInfo(1) != 0) {
        return -1;
    }
    IOS_TableMergeHelper* helper = MergeHelper();
    if (helper == nullptr || helper->Init(info, this) != 0)
        return -1;
    // With auto-grow off, longer new texts do not stretch the rows.
    for (long r = 0; r < GetRowCount(); ++r)
        SetRowAutoGrow(r, 0);
    if (InsertTextInTable(info) != 0 || ReloadPictures() != 0)
        return -1;
    return 0;
}

// Shrinks the run of repeat columns to its first column and widens it again to what the data
// needs, keeping the run's total width. With 5 columns, a run of 3 from column 1 and data of 7
// columns, two are deleted, leaving 3; count becomes 7 - 3 + 1 = 5, four are inserted, and a run
// 150 wide gives columns of 30.
short CInTable::HandleRepeatCells(IOS_TableInfo* info)
{
    long columns = GetColCount();
    long first = -1, count = 0;
    for (long c = 0; c < columns; ++c) {
        bool repeat = (GetCellFlag(c, 0) & kCellRepeatColumn) != 0;
        if (repeat && first < 0)
            first = c;
        // Only the first unbroken run in row 0 counts; the loop stops at the first unflagged
        // column after it, and later flagged columns are ignored.
        if (repeat && first >= 0 && c == first + count)
            ++count;
        else if (first >= 0)
            break;
    }
    bool changed = false;
    lh::PMReal runWidth = 0;
    if (first >= 0) {
        lh::PMRect rect;
        if (GetColRect({static_cast<int32_t>(first), static_cast<int32_t>(count)}, 0, kCellWholeArea, rect) != 0)
            return -1;
        // Measured while the run still has all its columns, because the deletion below would lose
        // the width.
        runWidth = rect.Width();
        if (count > 1) {
            lh::ErrorCode err = lh::ProcessTableEdit(*mDb, mTableUID, "Delete Columns", [&](lh::Database& db, lh::TableGrid& g) {
                return lh::DeleteTableColumns(db, g, static_cast<int32_t>(first + 1), static_cast<int32_t>(count - 1));
            });
            if (err != lh::kSuccess)
                return -1;
            changed = true;
            count = 1;
        }
    }
    long wanted = info->GetColCount();
    columns = GetColCount();
    // Extra columns beyond the data are not removed; the fill simply stops at the smaller count.
    // Without a repeat run nothing is inserted, but the cell stores are recorded all the same.
    if (columns < wanted) {
        if (first >= 0) {
            count = wanted - columns + 1;
            lh::ErrorCode err = lh::ProcessTableEdit(*mDb, mTableUID, "Insert Columns", [&](lh::Database& db, lh::TableGrid& g) {
                return lh::InsertTableColumns(db, g, static_cast<int32_t>(first + 1), static_cast<int32_t>(count - 1), 0);
            });
            if (err != lh::kSuccess)
                return -1;
            changed = true;
            std::unique_ptr<ZMDataPersist> source = GetCellSlug(first, 0);
            // Each new column's cell in row 0 gets a copy of the store of the run's first cell.
            // This has to precede FillSuperSlug, which records the stores as they stand.
            for (long c = first + 1; source != nullptr && c < first + count; ++c)
                if (std::unique_ptr<ZMDataPersist> cell = GetCellSlug(c, 0)) {
                    cell->Copy(source.get());
                    cell->SetDirtyFlag();
                }
        }
        if (short err = FillSuperSlug(); err != 0)
            return err;
        if (short err = WriteSuperSlug(); err != 0)
            return err;
    }
    // The division is sound because changed is set only inside a found run, where count is at
    // least 1.
    if (changed && SetColWidth(first, count, runWidth / count) != 0)
        return -1;
    // HorizontalFit uses these two. Without a run they are -1 and 0, and a fit limited to the
    // repeat columns then does nothing.
    mFirstRepeatCol = static_cast<int32_t>(first);
    mRepeatCount = static_cast<int32_t>(count);
    return 0;
}

// Cuts the table down to the rows it must keep and inserts plain thin rows up to the wanted
// number. With 10 rows, a static headline, keep 2 and 6 data rows, wanted is 7: eight rows are
// deleted from row 2 on, then five are inserted there. If wanted is below keep, the table stays at
// keep rows.
short CInTable::AdjustRowCount()
{
    IOS_TableMergeHelper* helper = MergeHelper();
    lh::TableGrid grid;
    if (helper == nullptr || !Grid(&grid))
        return -1;
    long wanted = helper->GetRowCount();
    long total = grid.Rows();
    long keep = 1;
    if (IsFirstRowHeadLine()) {
        keep = 2;
        ClearRow(1);
    }
    // The host's header rows stay, plus one body row after them: 2 header rows make keep 3. Row 0
    // is left out of this loop, as the next step decides about it.
    if (grid.headerRows + 1 > keep) {
        keep = grid.headerRows + 1;
        for (long r = 1; r < keep; ++r)
            ClearRow(r);
    }
    // A static headline keeps its contents and takes no data, so it is counted on top of the data
    // rows. Any other first row is cleared.
    if (IsHeadlineStatic())
        ++wanted;
    else
        ClearRow(0);
    // Bounded by total too, since keep may exceed the number of rows the table has.
    for (long r = 0; r < keep && r < total; ++r)
        SetRowAutoGrow(r, 1);
    if (total > keep) {
        for (long r = 1; r <= total - keep; ++r)
            if (TblSetRowHeight(r, kThinRow) != 0)
                return -1;
        lh::ErrorCode err = lh::ProcessTableEdit(*mDb, mTableUID, "Delete Rows", [&](lh::Database& db, lh::TableGrid& g) {
            return lh::DeleteTableRows(db, g, static_cast<int32_t>(keep), static_cast<int32_t>(total - keep));
        });
        if (err != lh::kSuccess)
            return -1;
    }
    if (keep < wanted) {
        lh::ErrorCode err = lh::ProcessTableEdit(*mDb, mTableUID, "Insert Rows", [&](lh::Database& db, lh::TableGrid& g) {
            return lh::InsertTableRows(db, g, static_cast<int32_t>(keep), static_cast<int32_t>(wanted - keep), kThinRow);
        });
        if (err != lh::kSuccess)
            return -1;
    }
    return 0;
}

// Writes one text per data cell and leaves picture cells alone. The results of the single writes
// are not checked, so a cell that fails does not stop the others; -1 comes only from missing
// arguments or a missing template entry.
short CInTable::InsertTextInTable(IOS_TableInfo* info)
{
    IOS_TableMergeHelper* helper = MergeHelper();
    if (helper == nullptr || info == nullptr)
        return -1;
    long h = IsHeadlineStatic() ? 1 : 0;
    long dataRows = std::min(helper->GetRowCount(), GetRowCount() - h);
    long columns = std::min(helper->GetColCount(), GetColCount());
    short unicode = 0;
    for (long i = 0; i < dataRows; ++i)
        for (long j = 0; j < columns; ++j) {
            const char* cellText = helper->GetCellText(j, i);
            // A null text is written as an empty one, so a refresh also removes what the cell held
            // before.
            std::string text = cellText != nullptr ? cellText : "";
            const CTblColInfo* ci = GetColInfo(j, h + i);
            if (ci == nullptr)
                return -1;
            if (ci->isPicture != 0)
                continue;
            // Repeated values show the cell's extended info instead. The comparison uses the
            // helper's texts, not what was written, so A, A, A, B gives A, info, info, B. Row 0
            // has nothing above it and keeps its text.
            if ((ci->flags & kCellRepeatAsInfo) != 0 && i > 0 && cellText != nullptr) {
                const char* above = helper->GetCellText(j, i - 1);
                if (above != nullptr && std::strcmp(above, cellText) == 0)
                    text = ci->extendedInfo;
            }
            lh::TableGrid grid;
            const lh::TableCell* cell = Grid(&grid) ? grid.At(static_cast<int32_t>(h + i), static_cast<int32_t>(j)) : nullptr;
            if (cell == nullptr || cell->story == lh::kInvalidUID)
                continue;
            long flags = info->GetCellFlags(j, i);
            const bool utf8 = (flags & kTableInfoUTF8) != 0;
            if (utf8)
                unicode = 1;   // every tagged cell from here on is imported in Unicode form
            // An empty tagged text goes on to the plain path, which empties the cell.
            if ((flags & kTableInfoTaggedText) != 0 && !text.empty()) {
                SetCellTaggedText(text, h + i, j, unicode);
                continue;
            }
            // A plain cell is UTF-8 only when its own flags say so: the cells after a UTF-8
            // one keep the letters of the system encoding.
            lh::WideString wide = utf8 ? lh::HostString::FromUTF8(text).Text()
                                       : lh::HostString::FromSystem(text.c_str()).Text();
            lh::ProcessTableEdit(*mDb, mTableUID, "Cell Text", [&](lh::Database& db, lh::TableGrid& g) {
                return lh::SetTableCellText(db, g, static_cast<int32_t>(h + i), static_cast<int32_t>(j), wide);
            });
        }
    return 0;
}

// Empties the cell, imports the tagged text and converts its tags. Returns -1 when there is no
// cell, story or importer or the import fails, and 1 when the text is in but its tags were not
// converted.
short CInTable::SetCellTaggedText(const std::string& text, long row, long column, short unicode)
{
    lh::TableGrid grid;
    const lh::TableCell* cell = Grid(&grid) ? grid.At(static_cast<int32_t>(row), static_cast<int32_t>(column)) : nullptr;
    if (cell == nullptr || cell->story == lh::kInvalidUID)
        return -1;
    lh::UID story = cell->story;
    // Cleared first so that no old text is left beside the import.
    if (lh::StoryTextLength(*mDb, story) > 0) {
        lh::ProcessTableEdit(*mDb, mTableUID, "Clear Cell", [&](lh::Database& db, lh::TableGrid& g) {
            return lh::SetTableCellText(db, g, static_cast<int32_t>(row), static_cast<int32_t>(column), lh::WideString());
        });
    }
    if (sTaggedTextImporter == nullptr || sTaggedTextImporter({mDb, story}, mTableFrame, text, 0, unicode) != 0)
        return -1;
    // The tags of the cell's text as it now stands become anchored frames and links.
    long length = lh::StoryTextLength(*mDb, story);
    // The range covers the whole story, with the length read after the import.
    if (sCellTagConverter == nullptr || sCellTagConverter({mDb, story}, 0, length) != 0)
        return 1;
    return 0;
}
