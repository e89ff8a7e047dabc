// UInTableFit.cpp — CInTable's horizontal fit: the table's width shared among its columns by
// the width of their texts, in passes that hand the spare width out again.
#include "InTable.h"

#include <algorithm>

namespace {

// Passes run from 0 to this number inclusive, so there are at most 27.
constexpr long kLastPass = 26;
// From this pass on every column gets an equal share.
constexpr long kEqualSharePass = 5;

}  // namespace

// Repeats FillHorFitArray, because each change of widths can rewrap the texts and so change the
// next measurement. A nonzero result from a pass means there is nothing more to gain.
short CInTable::HorizontalFit()
{
    if ((mTableFlags & kTableFitColumns) == 0)
        return 0;
    if ((mTableFlags & kTableFitRepeatOnly) != 0 && mRepeatCount <= 0)
        return 0;
    // Starting from 0 also means that an equal-share pass with no spare width stops at once.
    mLastShare = 0;
    for (long pass = 0; pass <= kLastPass; ++pass)
        if (FillHorFitArray(pass) != 0)
            break;
    return 0;
}

short CInTable::FillHorFitArray(long pass)
{
    // minLines is the smallest count of a single cell, while maxLines is the largest sum over a
    // column.
    long minLines = 32000, maxLines = 0, widest = -1;
    mHorFit.clear();
    lh::PMReal widthSum = 0, textSum = 0;
    long first = 0, count = GetColCount();
    if ((mTableFlags & kTableFitRepeatOnly) != 0) {
        first = mFirstRepeatCol;
        count = mRepeatCount;
        // Padded so that mHorFit can be indexed by the table's column number even when the fit
        // starts at a later column.
        mHorFit.resize(static_cast<size_t>(first));
    }
    long fitted = count;
    long f = IsHeadlineStatic() ? 1 : 0;
    long rows = GetRowCount();
    for (long i = first; i < first + count; ++i) {
        long lines = 0;
        lh::PMReal textWidth = 0;
        for (long j = f; j < rows - f; ++j) {
            long n = 0;
            lh::PMReal w = GetMaxTextWidthOfCell(i, j, n);
            lines += n;
            minLines = std::min(minLines, n);
            textWidth = std::max(textWidth, w);
        }
        // The strict comparison lets the leftmost column win a tie.
        if (lines > maxLines) {
            maxLines = lines;
            widest = i;
        }
        lh::PMRect rect;
        if (GetColRect({static_cast<int32_t>(i), 1}, 0, kCellWholeArea, rect) != 0)
            return 0;
        lh::PMReal width = rect.Width();
        // A column without text counts with its present width and so adds nothing to the spare
        // width.
        if (textWidth <= 0)
            textWidth = width;
        widthSum += width;
        textSum += textWidth;
        mHorFit.push_back({width, textWidth});
    }
    if (fitted <= 0)
        return 1;
    // The first pass evens the columns out: 30, 50 and 100 become 60 each.
    if (pass == 0) {
        for (long i = first; i < first + count; ++i)
            SetColWidth(i, 1, widthSum / fitted);
        return 0;
    }
    // Texts wider than their columns leave nothing to share; the widths stay as they are.
    if (widthSum - textSum < 0)
        return 0;
    lh::PMReal spare = widthSum - textSum;
    if (minLines == maxLines || fitted < 2 || pass > kEqualSharePass) {
        // A spare of 30 over 3 columns gives each its text width plus 10. The same share twice
        // running ends the fit.
        lh::PMReal share = spare / fitted;
        if (share == mLastShare)
            return 1;
        mLastShare = share;
        for (long i = first; i < first + count; ++i)
            SetColWidth(i, 1, mHorFit[static_cast<size_t>(i)].textWidth + share);
        return 0;
    }
    // The column with the most lines gets the larger part and the total is kept: a spare of 60
    // over 3 columns makes share 10, so it gets 40 and the other two 10 each.
    lh::PMReal share = spare / (2 * fitted);
    for (long i = first; i < first + count; ++i)
        SetColWidth(i, 1, mHorFit[static_cast<size_t>(i)].textWidth + (i == widest ? share * (fitted + 1) : share));
    return 0;
}

// A cell that is missing or has no story yields width 0 and 0 lines.
lh::PMReal CInTable::GetMaxTextWidthOfCell(long column, long row, long& lines)
{
    lines = 0;
    lh::TableGrid grid;
    const lh::TableCell* cell = Grid(&grid) ? grid.At(static_cast<int32_t>(row), static_cast<int32_t>(column)) : nullptr;
    if (cell == nullptr || cell->story == lh::kInvalidUID)
        return 0;
    int32_t n = 0;
    lh::PMReal widest = 0;
    lh::CellTextLines(*mDb, cell->story, &n, &widest);
    lines = n;
    return widest;
}
