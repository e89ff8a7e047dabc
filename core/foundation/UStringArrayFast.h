// UStringArrayFast.h — CStringArrayFast: a private copy of a CString cell table cut into rows
// in place, with an index of the row starts for direct access to any row.
#pragma once
#include "foundation/UB_Array.h"
#include "foundation/UString.h"
#include "foundation/UZIM_Debug.h"

class CStringArrayFast : public virtual CZIM_Debug {
public:
    CStringArrayFast();
    ~CStringArrayFast() override;

    CStringArrayFast(const CStringArrayFast&) = delete;
    CStringArrayFast& operator=(const CStringArrayFast&) = delete;

    // Copies the table and its separators and records every row; a last row is recorded
    // only when it is not empty. 0, or kZIMErr_OutOfMemory when the copy cannot be made (no rows then).
    short FillFromCString(CString& table);
    long CountRows();
    long CountCols();  // cells of the first row; 0 without rows
    // Row i (from 0), ended by a 0 byte, inside the copy; 0 without rows. A bad index is
    // reported by the row index and answered with 0.
    char* GetRow(long i);

protected:
    char mColSep[2] = {'\t', 0};
    char mRowSep[2] = {'\r', 0};
    CString mText;                  // the copy, its row separators replaced by 0 bytes
    CB_Array<char*> mRows{10000};  // row starts inside mText
};
