// UStringEasyArray.h — CStringEasyArray: a row and column cursor over the cell table of a
// CString, sized by the table's first row.
#pragma once
#include "foundation/UZIM_Debug.h"

class CString;

class CStringEasyArray : public virtual CZIM_Debug {
public:
    // The table is read, not owned, and must outlive the cursor. A null table has no rows.
    explicit CStringEasyArray(CString* table);
    ~CStringEasyArray() override;

    // Next row's text into out (emptied first); false after the last row.
    short GetNextRow(CString& out);
    // Next cell of the current row, separators restored, into out (emptied first); false
    // after the first row's number of columns.
    short GetNextCol(CString& out);

protected:
    CString* mTable = nullptr;
    long mColCount = 0;   // cells of the table's first row
    long mRowCount = 0;   // rows, less a last empty one
    long mColCursor = 0;  // 0 before the first cell of the current row
    long mRowCursor = 0;  // 0 before the first row
};
