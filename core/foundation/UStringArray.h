// UStringArray.h — CStringArray: cells addressed by a column name and a row name, kept as a
// named array of rows, each row a named array of its cells as strings.
#pragma once
#include "foundation/UZIMUniNamedArray.h"
#include "foundation/UZIM_Debug.h"

class CString;

class CStringArray : public virtual CZIM_Debug {
public:
    CStringArray();
    ~CStringArray() override;

    CStringArray(const CStringArray&) = delete;
    CStringArray& operator=(const CStringArray&) = delete;

    short ExistCell(char* col, char* row);
    // 0, or kZIMErr_CannotAdd when the row or the cell cannot be added.
    short AddCell(char* col, char* row, char* value);
    // Sets or adds the cell of an existing row (kZIMErr_NotFound when that fails); a new row: AddCell.
    short SetCell(char* col, char* row, char* value);
    short GetCell(char* col, char* row, CString& out);  // 0, or kZIMErr_NotFound with out empty
    short CompareCell(char* col, char* row, char* value);
    short DeleteCell(char* col, char* row);  // 0, or kZIMErr_NotFound
    long CountRows();
    long CountCols(char* row);  // 0 for a missing row

    // Empties the array and fills it from a cell table; the first error, or 0.
    short CStringToCStringArray(CString& table, short autoName);
    // Each row of the table holds column name, row name and value.
    short CreateCStringArray(CString& table);
    // Cell (c, r) of the table becomes the cell named c of the row named r ("%ld").
    short CreateCStringArrayAutoName(CString& table);

protected:
    CZIMUniNamedArray mRows{1};
};
