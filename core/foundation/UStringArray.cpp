// UStringArray.cpp — CStringArray: named rows of named cells, and their filling from a
// CString cell table.
#include "foundation/UStringArray.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "foundation/UString.h"
#include "foundation/ZIM_globale.h"

namespace {
const char* const kSourceFile = "zim3/Zim/ZIMBasic/UStringArray";
}  // namespace

CStringArray::CStringArray()
{
    // A failed row index does not stop construction, so its state is passed on as this object's
    // own construct-failed mark.
    if (mRows.IsConstructFailed())
        SetConstructFailed();
}

CStringArray::~CStringArray() = default;

short CStringArray::ExistCell(char* col, char* row)
{
    CZIMUniNamedArray* cells = mRows.GetAsZIMUniNamedArray(row);
    return cells != nullptr && cells->Exist(col) ? 1 : 0;
}

// Builds a new row holding this one cell and does not look for a row of the same name; SetCell
// comes here only after its lookup has found none.
short CStringArray::AddCell(char* col, char* row, char* value)
{
    CZIMUniNamedArray* cells = new (std::nothrow) CZIMUniNamedArray(1);
    if (cells == nullptr) {
        ZIM_TraceNewFailed(kSourceFile, __LINE__);
        return kZIMErr_CannotAdd;
    }
    // The cell goes in before the row is linked into mRows, so a value that cannot be stored
    // leaves no empty row behind. Until the link succeeds the row belongs to this method, which
    // deletes it on failure.
    if (cells->IsConstructFailed() || !cells->AddAsCString(col, value, 0) ||
        !mRows.AddZIMUniNamedArrayItem(row, cells)) {
        delete cells;
        return kZIMErr_CannotAdd;
    }
    return 0;
}

short CStringArray::SetCell(char* col, char* row, char* value)
{
    CZIMUniNamedArray* cells = mRows.GetAsZIMUniNamedArray(row);
    if (cells == nullptr)
        return AddCell(col, row, value);
    return cells->SetAsCString(col, value, 1) ? 0 : kZIMErr_NotFound;
}

short CStringArray::GetCell(char* col, char* row, CString& out)
{
    CZIMUniNamedArray* cells = mRows.GetAsZIMUniNamedArray(row);
    if (cells == nullptr) {
        out.SetNil();
        return kZIMErr_NotFound;
    }
    return cells->GetAsCString(col, out) ? 0 : kZIMErr_NotFound;
}

short CStringArray::CompareCell(char* col, char* row, char* value)
{
    CString cell;
    // The result is ignored on purpose of the comparison: a missing row leaves cell empty, so it
    // matches an empty or null value.
    GetCell(col, row, cell);
    return strcmp(cell.Get() != nullptr ? cell.Get() : "", value != nullptr ? value : "") == 0 ? 1 : 0;
}

short CStringArray::DeleteCell(char* col, char* row)
{
    CZIMUniNamedArray* cells = mRows.GetAsZIMUniNamedArray(row);
    if (cells == nullptr || !cells->Exist(col))
        return kZIMErr_NotFound;
    // Only the cell goes; its row stays in mRows even when this was its last cell.
    cells->Delete(col);
    return 0;
}

long CStringArray::CountRows()
{
    return mRows.SetupNextName();
}

long CStringArray::CountCols(char* row)
{
    CZIMUniNamedArray* cells = mRows.GetAsZIMUniNamedArray(row);
    return cells != nullptr ? cells->SetupNextName() : 0;
}

short CStringArray::CStringToCStringArray(CString& table, short autoName)
{
    // The old rows go first, so an error during the fill leaves just the cells stored before it.
    mRows.DisposeData();
    return autoName ? CreateCStringArrayAutoName(table) : CreateCStringArray(table);
}

short CStringArray::CreateCStringArray(CString& table)
{
    CString col;
    CString row;
    CString value;
    long rows = table.CountRows();
    for (long r = 1; r <= rows; ++r) {
        // The last argument turns escaped separators back into plain ones, so a stored "\#009"
        // arrives as a tab when tab is the column separator.
        table.GetCellAsCString(col, 1, r, 1);
        table.GetCellAsCString(row, 2, r, 1);
        table.GetCellAsCString(value, 3, r, 1);
        short err = SetCell(col.Get(), row.Get(), value.Get());
        if (err != 0)
            return err;
    }
    return 0;
}

short CStringArray::CreateCStringArrayAutoName(CString& table)
{
    CString value;
    long rows = table.CountRows();
    for (long r = 1; r <= rows; ++r) {
        char rowName[32];
        snprintf(rowName, sizeof rowName, "%ld", r);
        // Counted per row, since rows may differ in length: with tab and CR as separators,
        // "a\tb\rc" gives a at column "1", row "1", b at column "2", row "1", and c at column "1",
        // row "2".
        long cols = table.CountCols(r);
        for (long c = 1; c <= cols; ++c) {
            char colName[32];
            snprintf(colName, sizeof colName, "%ld", c);
            table.GetCellAsCString(value, c, r, 1);
            short err = SetCell(colName, rowName, value.Get());
            if (err != 0)
                return err;
        }
    }
    return 0;
}
