// Fuzz target: the delimited-text and profile (ini) file readers and the database layer's
// text import with any file content. The first byte chooses the expected column count and
// the text import's separators and flags; the rest is written to a file that every reader
// reads. Checks: a delimited read either fails with an empty text or leaves a text without
// line feeds, empty rows or trailing row ends whose first row has the columns asked for; the
// profile reader never grows a line; the text import either refuses the grid or builds one
// within its cell budget whose cells hold no separator and whose selection delivers every
// row once.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <Carbon/Carbon.h>

#include "database/UZIMdb_TextImport.h"
#include "foundation/UString.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "foundation/ZIM_FileTools.h"
#include "QMExtensions.h"

namespace {

std::string gInputPath;

void RemoveInputFile()
{
    if (!gInputPath.empty())
        unlink(gInputPath.c_str());
}

// A file of our own for the input, made once per process.
const std::string& InputFile()
{
    std::string& path = gInputPath;
    if (path.empty()) {
        const char* base = getenv("QM_TEMP_DIR");
        std::string folder = base != nullptr && base[0] == '/' ? base : "/tmp";
        for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
            mkdir(folder.substr(0, slash).c_str(), 0755);   // the folders on the way, as needed
            if (slash == std::string::npos)
                break;
        }
        std::string pattern = folder + "/fuzz-delimited-XXXXXX";
        int fd = mkstemp(pattern.data());
        if (fd < 0)
            abort();
        close(fd);
        path = pattern;
        atexit(RemoveInputFile);
    }
    return path;
}

std::string ColonPathOf(const std::string& posix)
{
    char colon[4096];
    if (QMPosixToColonPath(posix.c_str(), colon, sizeof colon) != noErr)
        abort();
    return colon;
}

// The text import on the same file: separators and flags from the first byte's upper bits.
void CheckTextImport(const std::string& colon, uint8_t choice, size_t size)
{
    const char* colSep = (choice & 0x08) != 0 ? "," : "\t";
    const char* rowSep = (choice & 0x10) != 0 ? "\r" : "\n";
    long flags = 0;
    if ((choice & 0x20) != 0)
        flags |= kZIMTextImport_SkipFirst;
    if ((choice & 0x40) != 0)
        flags |= kZIMTextImport_StripCR;
    if ((choice & 0x80) != 0)
        flags |= kZIMTextImport_Limit;
    CZIMdb_TextImport text(0);
    text.SetSeperators(const_cast<char*>(colSep), const_cast<char*>(rowSep));
    CString profile;
    profile.SetProfileData(const_cast<char*>("Import"), const_cast<char*>("File"), const_cast<char*>(colon.c_str()));
    profile.SetProfileDataInt(const_cast<char*>("Import"), const_cast<char*>("Flags"), flags);
    short err = text.doDBLogin(nullptr, nullptr, &profile);
    if (err != 0) {
        if (err != kZIMErr_OutOfMemory)
            __builtin_trap();   // the file is there: only a grid too sparse to hold is refused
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
    while (text.NextRow() == 0) {
        ++delivered;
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    long columns = data[0] % 8;
    const std::string& posix = InputFile();
    int fd = open(posix.c_str(), O_WRONLY | O_TRUNC);
    if (fd < 0)
        abort();
    if (size > 1 && write(fd, data + 1, size - 1) != static_cast<ssize_t>(size - 1))
        abort();
    close(fd);
    std::string colon = ColonPathOf(posix);

    CString table;
    short err = ZIM_FileReadCvs(colon.data(), columns, table);
    std::string text = table.Get();
    if (err != 0) {
        if (!text.empty())
            __builtin_trap();   // a failed read leaves no text behind
    } else {
        if (text.find('\n') != std::string::npos || text.find("\r\r") != std::string::npos ||
            (!text.empty() && text.back() == '\r'))
            __builtin_trap();
        if (table.CountCols(1) != columns)
            __builtin_trap();
    }

    CString profile;
    if (ZIM_FileReadIni(colon.data(), profile) != 0)
        __builtin_trap();   // the file is there and readable
    if (strlen(profile.Get()) > size + 1)
        __builtin_trap();   // comments and blanks only ever go; one line end may come back

    CheckTextImport(colon, data[0], size);
    return 0;
}
