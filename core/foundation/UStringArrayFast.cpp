// UStringArrayFast.cpp — CStringArrayFast: cutting a copied cell table into rows and reading
// the rows by number.
#include "foundation/UStringArrayFast.h"

CStringArrayFast::CStringArrayFast()
{
    if (mText.IsConstructFailed())
        SetConstructFailed();
}

CStringArrayFast::~CStringArrayFast() = default;

short CStringArrayFast::FillFromCString(CString& table)
{
    mRows.Free();
    table.GetSeperators(mColSep, mRowSep);
    mText.SetSeperators(mColSep, mRowSep);
    short err = mText.Set(table.Get());
    if (err != 0) {
        mText.SetNil();
        return err;
    }
    // The copy is not resized from here on, so the recorded row starts stay valid.
    char* text = mText.Get();
    const char rowSep = mRowSep[0];
    long start = 0;
    for (long i = 0;; ++i) {
        char c = text[i];
        if (c == 0) {
            if (i > start)
                mRows.Add(text + start);
            break;
        }
        if (c == rowSep) {
            text[i] = 0;
            mRows.Add(text + start);
            start = i + 1;
        }
    }
    return 0;
}

long CStringArrayFast::CountRows()
{
    return mRows.CountItems();
}

long CStringArrayFast::CountCols()
{
    if (mRows.CountItems() == 0)
        return 0;
    long n = 1;
    const char colSep = mColSep[0];
    for (char* p = mRows.Get(0); colSep != 0 && *p != 0; ++p) {
        if (*p == colSep)
            ++n;
    }
    return n;
}

char* CStringArrayFast::GetRow(long i)
{
    if (mRows.CountItems() == 0)
        return nullptr;
    return mRows.Get(i);
}
