// UStringEasyArray.cpp — CStringEasyArray: walking the rows and cells of a CString's table.
#include "foundation/UStringEasyArray.h"

#include "foundation/UString.h"

CStringEasyArray::CStringEasyArray(CString* table) : mTable(table)
{
    if (mTable == nullptr)
        return;
    mColCount = mTable->CountCols(-1);
    mRowCount = mTable->CountRows();
    // A table that ends with a row separator has an empty last row, which is not walked.
    long len = mTable->Len();
    char rowSep[2] = {0, 0};
    mTable->GetSeperators(nullptr, rowSep);
    if (len == 0 || (rowSep[0] != 0 && mTable->Get()[len - 1] == rowSep[0]))
        --mRowCount;
}

CStringEasyArray::~CStringEasyArray() = default;

short CStringEasyArray::GetNextRow(CString& out)
{
    mColCursor = 0;
    ++mRowCursor;
    out.SetNil();
    if (mTable == nullptr || mRowCursor > mRowCount)
        return 0;
    mTable->GetRowAsCString(out, mRowCursor);
    return 1;
}

short CStringEasyArray::GetNextCol(CString& out)
{
    ++mColCursor;
    out.SetNil();
    if (mTable == nullptr || mColCursor > mColCount)
        return 0;
    mTable->GetCellAsCString(out, mColCursor, mRowCursor, 1);
    return 1;
}
