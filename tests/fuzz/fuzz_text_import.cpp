// Fuzz target: the database layer's text import (a delimited text read as a table of
// rows and columns) on text in memory. The first byte chooses the separators and the flags;
// the rest is the text, up to a NUL byte as in a file. Checks: the import either refuses the
// grid (too sparse to hold) or builds one within its cell budget whose cells hold no
// separator and whose selection delivers every row once.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "database/UZIMdb_TextImport.h"
#include "foundation/UString.h"
#include "foundation/ZIM_ErrorCodes.h"

namespace {

// The text import on the same text: separators and flags from the first byte's upper bits.
void CheckTextImport(const std::string& bytes, uint8_t choice, size_t size)
{
    const char* colSep = (choice & 0x08) != 0 ? "," : "\t";
    const char* rowSep = (choice & 0x10) != 0 ? "\r" : "\n";
    long flags = kZIMTextImport_UseSource;
    if ((choice & 0x20) != 0)
        flags |= kZIMTextImport_SkipFirst;
    if ((choice & 0x40) != 0)
        flags |= kZIMTextImport_StripCR;
    if ((choice & 0x80) != 0)
        flags |= kZIMTextImport_Limit;
    CZIMdb_TextImport text(0);
    text.SetSeperators(const_cast<char*>(colSep), const_cast<char*>(rowSep));
    text.GetSourceText().Set(const_cast<char*>(bytes.c_str()));
    CString profile;
    profile.SetProfileDataInt(const_cast<char*>("Import"), const_cast<char*>("Flags"), flags);
    short err = text.doDBLogin(nullptr, nullptr, &profile);
    if (err != 0) {
        if (err != kZIMErr_OutOfMemory)
            __builtin_trap();   // only a grid too sparse to hold is refused
        return;
    }
    long rows = text.GetRowCount(), columns = text.GetColumnCount();
    if (columns < 1 || rows < 0 || rows > static_cast<long>(size) + 1 ||
        (rows > 0 && columns > CZIMdb_TextImport::kMaxCells / rows))
        __builtin_trap();
    if ((flags & kZIMTextImport_Limit) != 0 && (rows > 1000 || columns > 1000))
        __builtin_trap();
    if (strcmp(text.GetColText(columns, 0), " ") != 0 || strcmp(text.GetColText(0, rows), " ") != 0)
        __builtin_trap();
    text.Execf(const_cast<char*>("*"));
    long delivered = 0;
    // Every row is delivered; the cells are read (each a copy) while a budget of cells lasts,
    // so a wide grid costs no more than a narrow one.
    long cellBudget = 256;
    while (text.NextRow() == 0) {
        ++delivered;
        if (cellBudget < columns + 1)
            continue;
        cellBudget -= columns + 1;
        CString cell;
        for (long c = 0; c < columns; ++c) {
            if (text.GetCurColAsString(cell) != 0)
                __builtin_trap();
            if (strchr(cell.Get(), colSep[0]) != nullptr || strchr(cell.Get(), rowSep[0]) != nullptr)
                __builtin_trap();   // separators end cells; they never stay in one
        }
        if (text.GetCurColAsString(cell) != kZIMTextImport_End)
            __builtin_trap();
    }
    long expected = (flags & kZIMTextImport_SkipFirst) != 0 && rows > 0 ? rows - 1 : rows;
    if (delivered != expected)
        __builtin_trap();
}

}  // namespace

// Longer inputs are ignored: the import is linear in the text's length, and the tables that
// find faults are short.
constexpr size_t kMaxInput = 4096;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > kMaxInput)
        return 0;
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    bytes = bytes.substr(0, bytes.find('\0'));
    CheckTextImport(bytes, data[0], size);
    return 0;
}
