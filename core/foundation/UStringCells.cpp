// UStringCells.cpp — CString as a cell table: rows split by the row separator, cells by the
// column separator, both counted from 1; reading, writing, adding and deleting cells and
// rows, separated elements, and the "\#nnn" escapes of separators inside cells.
#include "foundation/UString.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "foundation/ZIM_CString.h"
#include "foundation/ZIM_GlobalHelpers.h"
#include "foundation/ZIM_globale.h"
#include "foundation/internal/ZIM_DecimalText.h"

namespace {

// The escape text of a separator: "\#" and its code taken as a signed 8-bit value, with at
// least three digits (TAB "\#009", CR "\#013", 0xA7 "\#-089").
void EscapeTextOf(char sep, char (&buf)[16])
{
    snprintf(buf, sizeof buf, "\\#%.3ld", static_cast<long>(static_cast<signed char>(sep)));
}

// True when escaping text's separators would write a separator again: the escape texts are
// made of "\", "#", "-" and digits, so with "#" as column separator the "\#013" of a CR in a
// value would split the cell it was meant to keep whole.
bool EscapeWritesSeparator(const char* text, char colSep, char rowSep)
{
    for (char sep : {colSep, rowSep}) {
        if (sep == 0 || text == nullptr || strchr(text, sep) == nullptr)
            continue;
        char escaped[16];
        EscapeTextOf(sep, escaped);
        if ((colSep != 0 && strchr(escaped, colSep) != nullptr) || (rowSep != 0 && strchr(escaped, rowSep) != nullptr))
            return true;
    }
    return false;
}

// Escapes (or restores) one separator in target.
void EscapeOne(CString* target, char sep, bool restore)
{
    char plain[2] = {sep, 0};
    char escaped[16];
    EscapeTextOf(sep, escaped);
    if (restore)
        target->ReplaceAll(0, escaped, plain, 0);
    else
        target->ReplaceAll(0, plain, escaped, 0);
}

// Number of c in text[from, to) (to -1: up to the terminator); c 0 counts nothing.
long CountByte(const char* text, long from, long to, char c)
{
    long n = 0;
    if (text == nullptr || c == 0)
        return 0;
    for (long i = from; (to < 0 || i < to) && text[i] != 0; ++i) {
        if (text[i] == c)
            ++n;
    }
    return n;
}

char FirstOf(char* s)
{
    return s != nullptr ? s[0] : 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Counting and finding

long CString::CountRows()
{
    return 1 + CountByte(Get(), 0, -1, mRowSep);
}

long CString::CountCols(long row)
{
    char* text = Get();
    if (row < 0) {
        long end = 0;
        while (text != nullptr && text[end] != 0 && text[end] != mRowSep)
            ++end;
        return 1 + CountByte(text, 0, end, mColSep);
    }
    long pos = 0;
    long len = 0;
    if (!FindRow(row, pos, len))
        return -1;
    return 1 + CountByte(text, pos, pos + len, mColSep);
}

long CString::NumElements(char* sep, char* end)
{
    char* text = Get();
    char s = FirstOf(sep);
    char e = FirstOf(end);
    long n = 1;
    for (long i = 0; text != nullptr && text[i] != 0 && text[i] != e; ++i) {
        if (s != 0 && text[i] == s)
            ++n;
    }
    return n;
}

short CString::FindRow(long row, long& pos, long& len)
{
    pos = GetElementFromString(len, Get(), row, mRowSep, 0);
    if (pos < 0) {
        pos = -1;
        return 0;
    }
    return 1;
}

short CString::FindCell(long col, long row, long& pos, long& len)
{
    long rowPos = 0;
    long rowLen = 0;
    if (!FindRow(row, rowPos, rowLen)) {
        pos = -1;
        return 0;
    }
    long at = GetElementFromString(len, Get() + rowPos, col, mColSep, mRowSep);
    if (at < 0) {
        pos = -1;
        return 0;
    }
    pos = rowPos + at;
    return 1;
}

short CString::ExistCell(long col, long row)
{
    long pos = 0;
    long len = 0;
    return FindCell(col, row, pos, len);
}

// ---------------------------------------------------------------------------------------
// Reading cells, rows and elements

short CString::GetCellAsCString(CString& out, long col, long row, unsigned char restore)
{
    long pos = 0;
    long len = 0;
    if (!FindCell(col, row, pos, len)) {
        out.SetNil();
        return 0;
    }
    // out may be this string: Set copies from inside its own storage safely.
    out.Set(Get(), pos, len);
    if (restore)
        RestorSeperators(&out);
    return 1;
}

short CString::GetCellAsString(char* buf, long bufSize, long col, long row)
{
    if (buf == nullptr || bufSize < 1)
        return kZIMErr_ParamErr;
    buf[0] = 0;
    CString cell;
    if (cell.IsConstructFailed())
        return kZIMErr_OutOfMemory;
    GetCellAsCString(cell, col, row, 1);
    long n = cell.Len();
    if (n > bufSize - 1) {
        memcpy(buf, cell.Get(), static_cast<size_t>(bufSize - 1));
        buf[bufSize - 1] = 0;
        return kZIMErr_ParamErr;
    }
    memcpy(buf, cell.Get(), static_cast<size_t>(n + 1));
    return 0;
}

short CString::GetCellAsString(char* buf, long col, long row)
{
    // The caller's buffer has no stated size; the cell is cut so it never overruns one of
    // the framework's usual 256 bytes.
    return GetCellAsString(buf, kZIMCellBufferSize, col, row);
}

namespace {
char* EmptyCellText()
{
    static char empty[1];
    empty[0] = 0;
    return empty;
}
}  // namespace

char* CString::GetCellAsString(long col, long row)
{
    CString* tmp = PushTmpString(col, row);
    return tmp != nullptr ? tmp->Get() : EmptyCellText();
}

char* CString::GetCellAsStringRet(long col, long row)
{
    return GetCellAsString(col, row);
}

long CString::GetCellAsLong(long col, long row)
{
    CString cell;
    if (cell.IsConstructFailed() || !GetCellAsCString(cell, col, row, 1))
        return 0;
    return strtol(cell.Get(), nullptr, 10);
}

short CString::CompareCell(char* s, long col, long row)
{
    long pos = 0;
    long len = 0;
    if (s == nullptr || !FindCell(col, row, pos, len))
        return 0;
    // Only the cell's length is compared, so a longer s whose start is the cell matches:
    // callers rely on this prefix test. strncmp stops at the end of a shorter s.
    return strncmp(Get() + pos, s, static_cast<size_t>(len)) == 0 ? 1 : 0;
}

short CString::GetRowAsCString(CString& out, long row)
{
    long pos = 0;
    long len = 0;
    if (!FindRow(row, pos, len)) {
        out.SetNil();
        return 0;
    }
    out.Set(Get(), pos, len);
    return 1;
}

short CString::GetElement(CString& out, long n, char* sep, char* end)
{
    long len = 0;
    long pos = GetElementFromString(len, Get(), n, FirstOf(sep), FirstOf(end));
    if (pos < 0) {
        out.SetNil();
        return 0;
    }
    out.Set(Get(), pos, len);
    return 1;
}

// ---------------------------------------------------------------------------------------
// Writing cells and elements

namespace {
// Replaces the len bytes at pos by text: inserted first, so a failed growth changes nothing.
short ReplaceRange(CString& s, long pos, long len, char* text)
{
    long n = ZIM_StrLen(text);
    if (n > 0) {
        short err = s.Insert(pos, text);
        if (err != 0)
            return err;
    }
    s.Del(pos + n, len);
    return 0;
}
}  // namespace

short CString::SetElement(CString& value, long n, char* sep, char* end)
{
    long len = 0;
    long pos = GetElementFromString(len, Get(), n, FirstOf(sep), FirstOf(end));
    if (pos < 0)
        return 0;
    // value may be this string: work from a copy.
    CString copy(value.Get());
    if (copy.IsConstructFailed())
        return 0;
    return ReplaceRange(*this, pos, len, copy.Get()) == 0 ? 1 : 0;
}

short CString::DeleteElement(long n, char* sep, char* end)
{
    char s = FirstOf(sep);
    long len = 0;
    long pos = GetElementFromString(len, Get(), n, s, FirstOf(end));
    if (pos < 0)
        return 0;
    if (n == 1) {
        // The first element goes with the separator behind it; without one it stays.
        if (s == 0 || Get()[len] != s)
            return 0;
        Del(0, len + 1);
        return 1;
    }
    Del(pos - 1, len + 1);
    return 1;
}

short CString::CellText(char* text, short escape, CString& cell)
{
    if (escape && EscapeWritesSeparator(text, mColSep, mRowSep))
        return ZIM_Fail(kZIMErr_ParamErr);   // the value cannot be stored in one cell
    if (cell.Set(text) != 0)
        return kZIMErr_OutOfMemory;
    if (escape)
        RemoveSeperators(&cell);
    return 0;
}

short CString::SetCellWithString(char* text, long col, long row, unsigned char escape)
{
    if (col < 1 || row < 1)
        return ZIM_Fail(kZIMErr_ParamErr);
    CString work;
    short err = CellText(text, escape, work);
    if (err != 0)
        return err;
    long pos = 0;
    long len = 0;
    while (!FindCell(col, row, pos, len)) {
        err = AdjustArrayBounds(col, row);
        if (err != 0)
            return err;
    }
    err = ReplaceRange(*this, pos, len, work.Get());
    if (err != 0)
        return err;
    return len == 0 ? 0 : 1;
}

short CString::SetCellWithCString(CString& text, long col, long row)
{
    return SetCellWithString(text.Get(), col, row, 1);
}

short CString::SetCellWithLong(long v, long col, long row)
{
    return SetCellWithString(ZIM_DecimalText(v).text, col, row, 1);
}

short CString::AdjustArrayBounds(long col, long row)
{
    // Without both separators the table cannot grow, and a bad coordinate never exists:
    // either would have the loops below run forever.
    if (col < 1 || row < 1 || mColSep == 0 || mRowSep == 0)
        return ZIM_Fail(kZIMErr_ParamErr);
    for (;;) {
        while (CountRows() <= row) {
            long before = Len();
            AddRow();
            if (Len() == before)
                return kZIMErr_OutOfMemory;
        }
        long k = CountCols(row);
        if (k > col)
            return 0;
        // Cell k is rewritten with one more column separator behind it, escaped as stored.
        CString work;
        if (work.IsConstructFailed())
            return kZIMErr_OutOfMemory;
        work.SetSeperators(*this);
        GetCellAsCString(work, k, row, 1);
        work.RemoveSeperators(nullptr);
        short err = work.AddCol(ZIM_Lit(""), 0);
        if (err != 0)
            return err;
        long before = Len();
        err = SetCellWithString(work.Get(), k, row, 0);
        if (err < 0)
            return err;
        if (Len() <= before)
            return kZIMErr_OutOfMemory;
    }
}

// ---------------------------------------------------------------------------------------
// Appending and deleting

short CString::AddCol(char* text, short escape)
{
    CString work;
    short err = CellText(text, escape, work);
    if (err != 0)
        return err;
    char sep[2] = {mColSep, 0};
    long n = Len();
    char last = n > 0 ? Get()[n - 1] : 0;
    // One append of the whole piece, so a failed growth leaves the text as it was.
    CString piece;
    if (piece.IsConstructFailed())
        return kZIMErr_OutOfMemory;
    if (n == 0 || last == mColSep || last == mRowSep) {
        err = piece.Set(work.Get());
        if (err == 0)
            err = piece.Add(sep);
    } else {
        err = piece.Set(sep);
        if (err == 0)
            err = piece.Add(work.Get());
    }
    if (err == 0)
        err = Add(piece.Get());
    return err;
}

short CString::AddCol(CString& text, short escape)
{
    return AddCol(text.Get(), escape);
}

short CString::AddColWithCString(CString& text, short escape)
{
    return AddCol(text.Get(), escape);
}

short CString::AddCol(long v)
{
    return AddCol(ZIM_DecimalText(v).text, 1);
}

short CString::AddColWithLong(long v)
{
    return AddCol(v);
}

void CString::AddRow()
{
    char sep[2] = {mRowSep, 0};
    Add(sep);
}

void CString::DeleteCols(long col, long row, long n)
{
    if (n == 0)
        n = CountCols(row) - col;
    if (n < 0)
        return;
    long from = 0;
    long to = 0;
    long len = 0;
    if (!FindCell(col, row, from, len) || !FindCell(col + n, row, to, len))
        return;
    Del(from, to - from);
}

void CString::DeleteRows(long row, long n)
{
    if (n < 0)
        return;
    long from = 0;
    long to = 0;
    long len = 0;
    if (!FindRow(row, from, len) || !FindRow(row + n, to, len))
        return;
    Del(from, to - from);
}

// ---------------------------------------------------------------------------------------
// Separators and their escapes

void CString::SetSeperators(char* col, char* row)
{
    if (col != nullptr)
        mColSep = col[0];
    if (row != nullptr)
        mRowSep = row[0];
}

void CString::GetSeperators(char* col, char* row)
{
    if (col != nullptr) {
        col[0] = mColSep;
        col[1] = 0;
    }
    if (row != nullptr) {
        row[0] = mRowSep;
        row[1] = 0;
    }
}

void CString::SetSeperators(CString& other)
{
    mColSep = other.mColSep;
    mRowSep = other.mRowSep;
}

void CString::SetSeperatorsWithCString(CString& other)
{
    SetSeperators(other);
}

void CString::GetSeperators(CString& col, CString& row)
{
    char c[2] = {mColSep, 0};
    char r[2] = {mRowSep, 0};
    col.SetSize(2);
    row.SetSize(2);
    col.Set(c);
    row.Set(r);
}

void CString::GetSeperatorsWithCString(CString& col, CString& row)
{
    GetSeperators(col, row);
}

void CString::RemoveSeperators(CString* target)
{
    CString* t = target != nullptr ? target : this;
    if (mColSep != 0)
        EscapeOne(t, mColSep, false);
    if (mRowSep != 0)
        EscapeOne(t, mRowSep, false);
}

void CString::RestorSeperators(CString* target)
{
    CString* t = target != nullptr ? target : this;
    if (mColSep != 0)
        EscapeOne(t, mColSep, true);
    if (mRowSep != 0)
        EscapeOne(t, mRowSep, true);
}
