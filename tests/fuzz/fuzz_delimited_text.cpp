// Fuzz target: the delimited-text and profile (ini) readers and the cell and table readers
// fed by them, all on text in memory (the file readers read a file and hand its bytes to the
// same code). The first byte chooses the expected column count (its low three bits) and the
// group of cell readers that reads an accepted table (the bits above); the rest is the text.
// Checks: a delimited read either fails with an empty text or leaves a text without line
// feeds, empty rows or trailing row ends whose first row has the columns asked for; its first
// cells and its last row read within bounds in each form, and a cell written with its
// separators escaped reads back the same; the row arrays, the named array and the wide table
// view read it without fault; the profile reader never grows a line. The database layer's
// text import of the same inputs has a target of its own (fuzz_text_import.cpp), so this one
// carries only the foundation's code.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <Carbon/Carbon.h>

#include "foundation/UString.h"
#include "foundation/UStringArray.h"
#include "foundation/UStringArrayFast.h"
#include "foundation/UStringEasyArray.h"
#include "foundation/IUNI_WString.h"
#include "foundation/UWString.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "foundation/ZIM_FileTools.h"

namespace {

// The cells of a table the delimited reader accepted, read in every form (the first cell in
// all of them, the others in one each); one cell rewritten with a text
// holding both separators reads back as written. Each cell read scans the table from its
// start, so the walk takes the first rows and columns and the last row's first cell, and the named array (which sorts its index anew after every cell it adds) and the
// wide view (which converts the whole text for every call) are only built for small tables:
// what an input costs stays close to its length.
constexpr long kRowsWalked = 3;
constexpr long kColsWalked = 4;
constexpr size_t kNamedArrayBytes = 64;
constexpr size_t kWideViewBytes = 128;

// Reads one cell in one of its forms (form -1: in all of them).
void ReadCell(CString& table, long col, long row, long form)
{
    char small[8];
    char usual[kZIMCellBufferSize];
    small[0] = usual[0] = 0;
    if (form < 0 || form == 0)
        table.GetCellAsString(small, sizeof small, col, row);
    if (form < 0 || form == 1)
        table.GetCellAsString(usual, col, row);
    if (strlen(small) >= sizeof small || strlen(usual) >= sizeof usual)
        __builtin_trap();
    if (form < 0 || form == 2)
        table.GetCellAsStringRet(col, row);
    if (form < 0 || form == 3)
        table.GetCellAsLong(col, row);
    if (form < 0 || form == 4)
        table.ExistCell(col, row);
}

// The readers fed by an accepted table, one group per input: each input costs one group's
// work, and the fuzzer reaches every group by mutating the choice.
enum CellReaders { kCellWalk, kRowArrays, kNamedArray, kWideView, kCellReaderGroups };

void CheckCells(CString& table, long group)
{
    size_t length = strlen(table.Get());
    long rows = table.CountRows();
    if (rows < 0 || rows > static_cast<long>(length) + 1)
        __builtin_trap();
    switch (group) {
    case kCellWalk:
        for (long row = 1; row <= rows && row <= kRowsWalked; ++row) {
            long cols = table.CountCols(row);
            for (long col = 1; col <= cols + 1 && col <= kColsWalked; ++col)
                ReadCell(table, col, row, row == 1 && col == 1 ? -1 : (row + col) % 5);
        }
        if (rows > kRowsWalked)
            ReadCell(table, 1, rows, rows % 5);
        if (rows >= 1 && table.CountCols(1) >= 1) {
            char col[2], rowSep[2];
            table.GetSeperators(col, rowSep);
            std::string value = std::string("a") + col[0] + "b" + rowSep[0] + "c";
            CString cell;
            if (table.SetCellWithString(const_cast<char*>(value.c_str()), 1, 1, 1) == 0 &&
                (!table.GetCellAsCString(cell, 1, 1, 1) || value != cell.Get()))
                __builtin_trap();   // the escapes keep the separators inside the cell
        }
        break;
    case kRowArrays: {
        CStringArrayFast fast;
        if (fast.FillFromCString(table) == 0)
            for (long i = 0; i < fast.CountRows() && i < kRowsWalked; ++i)
                fast.GetRow(i);
        CStringEasyArray easy(&table);
        CString piece;
        for (int i = 0; i < 16 && easy.GetNextRow(piece); ++i)
            for (int j = 0; j < 16 && easy.GetNextCol(piece); ++j) {
            }
        break;
    }
    case kNamedArray:
        if (length <= kNamedArrayBytes) {
            CStringArray named;
            named.CreateCStringArrayAutoName(table);
            named.CountRows();
        }
        break;
    case kWideView: {
        IUNI_WString wide;
        if (length <= kWideViewBytes && wide.SetUTF8(table.Get()) == 0) {
            wide.InitForRowCol();
            long wideRows = wide.CountRows();
            CWString cell;
            if (wideRows >= 1)
                for (long col = 1, cols = wide.CountCols(1); col <= cols + 1 && col <= 2; ++col)
                    wide.GetCellAsCString(cell, col, 1, 1);
        }
        break;
    }
    }
}

}  // namespace

// Longer inputs are ignored: every reader here is linear or worse in the text's length, and
// the tables that find faults are short (a kilobyte holds hundreds of rows or cells).
constexpr size_t kMaxInput = 1024;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > kMaxInput)
        return 0;
    long columns = data[0] % 8;
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    bytes = bytes.substr(0, bytes.find('\0'));   // a text read from a file ends at a NUL byte

    CString table(const_cast<char*>(bytes.c_str()));
    short err = ZIM_ReadCvsText(columns, table);
    std::string text = table.Get() != nullptr ? table.Get() : "";
    if (err != 0) {
        if (!text.empty())
            __builtin_trap();   // a failed read leaves no text behind
    } else {
        if (text.find('\n') != std::string::npos || text.find("\r\r") != std::string::npos ||
            (!text.empty() && text.back() == '\r'))
            __builtin_trap();
        if (table.CountCols(1) != columns)
            __builtin_trap();
        CheckCells(table, (data[0] >> 3) % kCellReaderGroups);
    }

    CString raw(const_cast<char*>(bytes.c_str()));
    CString profile;
    if (ZIM_ReadIniText(raw, profile) != 0)
        __builtin_trap();
    if (strlen(profile.Get()) > size + 1)
        __builtin_trap();   // comments and blanks only ever go; one line end may come back

    return 0;
}
