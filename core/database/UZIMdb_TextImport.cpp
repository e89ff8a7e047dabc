// UZIMdb_TextImport.cpp — the delimited-text back end: reading the file (UTF-16 and
// Latin-1 converted), the two passes that size and fill the cell grid, the column selection
// and the row and column reads.
#include "database/UZIMdb_TextImport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "database/ZIMdb_ColumnText.h"
#include "database/ZIMdb_Paths.h"
#include "foundation/ZIM_CString.h"
#include "foundation/ZIM_globale.h"
#include "QMExtensions.h"

namespace {

// Presents a delimited text as rows and columns that are read through the CZIMdb interface. The
// login loads the text into mText, and ParseGrid fills mCells with pointers into it, cutting the
// text into strings in place. Executing a command then turns it into mSelection, a list of grid
// columns, and rewinds the row position. After that, each row step restarts the selection and each
// column read moves one entry along it. The order is therefore login, command, row, columns, and
// mText must not change while the grid is in use.
constexpr long kLimitedSize = 1000;
// A file of exactly 268,435,456 bytes is still read; one byte more is refused before any memory is
// reserved for it.
constexpr long kLargestFile = 1L << 28;
constexpr long kFromUTF16ToUTF8 = 1025;
constexpr long kLatin1ToMacRoman = 0x1008;

// One buffer shared by all objects, returned for positions outside the grid. Writing through the
// returned pointer would change that answer everywhere.
char gOutside[] = " ";

// Reads the whole file at a POSIX path. 0, -43 when it is not there or is no regular file,
// -108 when it is too large to hold, -36 for another read error.
short ReadWholeFile(const char* posix, std::string& bytes)
{
    // Opened as a regular file only: a pipe or device named like the file would stop the
    // import for good, waiting for a writer that never comes.
    int fd = QMOpenRegularFile(posix, O_RDONLY);
    if (fd < 0)
        return errno == ENOENT || QMIsNotRegularFileError(errno) ? kZIMErr_FileNotFound : -36;
    struct stat info;
    if (fstat(fd, &info) != 0) {
        close(fd);
        return kZIMErr_FileNotFound;
    }
    if (info.st_size > kLargestFile) {
        close(fd);
        return kZIMErr_OutOfMemory;
    }
    bytes.resize(static_cast<size_t>(info.st_size));
    size_t got = 0;
    // A single read may deliver fewer bytes than asked for, so each pass continues at offset got.
    while (got < bytes.size()) {
        ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    // Cuts off the unfilled tail when the file turned out shorter than fstat said.
    bytes.resize(got);
    return 0;
}

// Gives 0 for an empty separator; ParseGrid takes a zero column separator as matching nothing.
char FirstChar(CString& separator)
{
    return separator.IsNil() ? 0 : separator.Get()[0];
}

}  // namespace

CZIMdb_TextImport::CZIMdb_TextImport(long fFlags) : CZIMdb(fFlags)
{
    mColSeperator.Set(const_cast<char*>("\t"));
    mRowSeperator.Set(const_cast<char*>("\n"));
}

CZIMdb_TextImport::CZIMdb_TextImport(CZIMdb_TextImport& other) : CZIM_Debug(), CZIMdb(other)
{
    // Only the separators are taken over. The other object's cells point into its own mText, so
    // copied pointers would dangle once that text changes or goes.
    mColSeperator.Set(other.mColSeperator.Get());
    mRowSeperator.Set(other.mRowSeperator.Get());
}

CZIMdb_TextImport::~CZIMdb_TextImport() = default;

CZIMdb* CZIMdb_TextImport::doCreateCursor() { return nullptr; }
short CZIMdb_TextImport::doCommit() { return 0; }
short CZIMdb_TextImport::doRollback() { return 0; }
short CZIMdb_TextImport::doDBGetColAsBinary(COS_Handle&) { return 0; }
short CZIMdb_TextImport::doDBLoginWithDlog(CString*) { return 0; }
// Releases nothing: the text and the grid stay readable until the next login or the destructor.
short CZIMdb_TextImport::doDBLogout(CString*) { return 0; }
short CZIMdb_TextImport::doDBConnectionName(CString&) { return 0; }
short CZIMdb_TextImport::doExecWithBlob(CString&, COS_Handle&) { return 0; }

// Takes effect at the next login, since only ParseGrid reads the separators. A separator in the
// login profile replaces the one set here.
void CZIMdb_TextImport::SetSeperators(char* column, char* row)
{
    mColSeperator.Set(column != nullptr ? column : const_cast<char*>(""));
    mRowSeperator.Set(row != nullptr ? row : const_cast<char*>(""));
}

char* CZIMdb_TextImport::GetColText(long column, long row)
{
    if (column < 0 || row < 0 || column >= mColumnCount || row >= mRowCount)
        return gOutside;
    // The cells lie row after row: with 3 columns, column 1 of row 2 is entry 2 * 3 + 1 = 7.
    char* cell = mCells[static_cast<size_t>(row * mColumnCount + column)];
    return cell != nullptr ? cell : gOutside;
}

void CZIMdb_TextImport::SetColText(char* text, long column, long row)
{
    if (column < 0 || row < 0 || column >= mColumnCount || row >= mRowCount)
        return;
    mCells[static_cast<size_t>(row * mColumnCount + column)] = text;
}

// Grid rows and text lines drift apart because lines without a column separator get no row;
// mRowLines keeps the link for messages.
long CZIMdb_TextImport::GetSourceLine(long row) const
{
    return row >= 0 && row < static_cast<long>(mRowLines.size()) ? mRowLines[static_cast<size_t>(row)] : 0;
}

// --- Login: the text and its grid ---------------------------------------------------------

short CZIMdb_TextImport::doDBLogin(char*, char*, CString* profile)
{
    // Everything from an earlier login is dropped first, so a login that fails leaves an empty
    // grid. The separators and mSourceText are kept.
    mImportFlags = mColumnCount = mRowCount = mMaxRows = mMaxCols = 0;
    mCells.clear();
    mRowLines.clear();
    mSelection.clear();
    if (profile != nullptr) {
        CString value;
        profile->GetProfileData(const_cast<char*>("Import"), const_cast<char*>("File"), const_cast<char*>(""),
                                mFileName);
        profile->GetProfileData(const_cast<char*>("Import"), const_cast<char*>("Flags"), const_cast<char*>(""), value);
        if (value.ToLong() != 0)
            mImportFlags = value.ToLong();
        profile->GetProfileData(const_cast<char*>("Import"), const_cast<char*>("ColSeperator"), const_cast<char*>(""),
                                value);
        // An empty entry leaves the separator from the constructor, SetSeperators or an earlier
        // login in place.
        if (!value.IsNil())
            mColSeperator.Set(value.Get());
        profile->GetProfileData(const_cast<char*>("Import"), const_cast<char*>("RowSeperator"), const_cast<char*>(""),
                                value);
        if (!value.IsNil())
            mRowSeperator.Set(value.Get());
    }
    short code = ReadText();
    if (code != 0)
        return code;
    // The limits must be set before ParseGrid sizes the grid; 0 means no limit.
    if ((mImportFlags & kZIMTextImport_Limit) != 0)
        mMaxRows = mMaxCols = kLimitedSize;
    return ParseGrid();
}

short CZIMdb_TextImport::ReadText()
{
    // The source text is used as it stands: this path returns before the UTF-16 and Latin-1
    // conversions.
    if ((mImportFlags & kZIMTextImport_UseSource) != 0) {
        mText.Set(mSourceText.Get());
        mText.SetEncoding(mSourceText.GetEncoding());
        return 0;
    }
    CString posix;
    short code = ZIMdb_PosixPath(mFileName.Get(), posix);
    std::string bytes;
    if (code == 0)
        code = ReadWholeFile(posix.Get(), bytes);
    if (code != 0)
        return code;
    // This tests mFlags, the word given to the constructor, not the import flags from the profile.
    if ((mFlags & kZIMdb_UTF16) != 0) {
        // Emptied first, so a file of 0 or 1 bytes leaves an empty text instead of the previous
        // one.
        mText.SetNil();
        // The length counts UTF-16 units; an odd last byte is no unit and is dropped.
        if (bytes.size() >= 2)
            mText.SetUTF(bytes.data(), static_cast<long>(bytes.size() / 2), kFromUTF16ToUTF8);
        mText.SetEncoding(kZIMEncoding_UTF8);
    } else {
        mText.Set(bytes.data());   // a text file: it ends at a NUL byte
        mText.SetEncoding(kZIMEncoding_MacRoman);
    }
    if ((mImportFlags & kZIMTextImport_Latin1) != 0) {
        // The bytes are labelled Latin-1 before the conversion and Mac Roman after it, so the
        // label matches the content at each step.
        mText.SetEncoding(kZIMEncoding_WindowsLatin1);
        mText.EncodeUTF(kLatin1ToMacRoman);
        mText.SetEncoding(kZIMEncoding_MacRoman);
    }
    // The copy is taken here because ParseGrid will overwrite the separators in mText. A later
    // login with the source flag can then parse the same text again, for instance with other
    // separators.
    mSourceText.Set(mText.Get());
    mSourceText.SetEncoding(mText.GetEncoding());
    return 0;
}

// Counting pass, then placement. A line takes a row only when it holds a column separator,
// in both passes, so the grid has exactly the rows it was sized for. Cells beyond the
// column count of a line (only under a limit) are dropped; the following lines still fill.
short CZIMdb_TextImport::ParseGrid()
{
    char cs = FirstChar(mColSeperator);
    char rs = FirstChar(mRowSeperator);
    char* text = mText.Get();
    long length = mText.Len();

    long rows = 0, widest = 0;
    // With tab and newline as separators, the lines "a TAB b TAB c", "note" and "d TAB e" hold 2,
    // 0 and 1 separators. That gives rows = 2 and widest = 2, hence 3 columns.
    for (long start = 0; start < length;) {
        long seps = 0, at = start;
        for (; at < length && text[at] != rs; ++at)
            if (text[at] == cs && cs != 0)
                ++seps;
        if (seps > 0)
            ++rows;
        if (seps > widest)
            widest = seps;
        // Steps over the row separator. When the text ends with one, start reaches length and no
        // extra line is counted.
        start = at + 1;
    }
    long columns = widest + 1;
    if (mMaxRows != 0 && rows > mMaxRows)
        rows = mMaxRows;
    if (mMaxCols != 0 && columns > mMaxCols)
        columns = mMaxCols;
    // A text of up to 4096 bytes may have 4096 * 64 = 262,144 cells. From 262,144 bytes on, the
    // budget stays at kMaxCells.
    long budget = (length > kSmallText ? length : kSmallText) * kCellsPerByte;
    if (budget > kMaxCells)
        budget = kMaxCells;
    // Dividing avoids an overflow in rows * columns. With a budget of 262,144 and 1000 rows, 262
    // columns pass and 263 are refused. The counts are still 0 at this point, so a refused grid
    // stays empty.
    if (rows > 0 && columns > budget / rows)
        return kZIMErr_OutOfMemory;   // a grid this sparse is no table: refused, not held
    mColumnCount = columns;
    mRowCount = rows;
    // Every cell starts at mEmptyText, so a line with fewer cells than the widest one reads as
    // empty in its remaining columns.
    mCells.assign(static_cast<size_t>(rows * columns), mEmptyText.Get());

    long row = 0, line = 1;
    // The line number advances for every line, the row only for those with a separator.
    for (long start = 0; start < length && row < rows; ++line) {
        long end = start;
        bool hasSep = false;
        for (; end < length && text[end] != rs; ++end)
            hasSep = hasSep || (cs != 0 && text[end] == cs);
        if (hasSep) {
            long column = 0;
            long cell = start;
            // Runs up to and including end, because the last cell of a line is closed by the
            // line's end and not by a column separator.
            for (long at = start; at <= end && column < columns; ++at) {
                if (at == end || text[at] == cs) {
                    mCells[static_cast<size_t>(row * columns + column)] = text + cell;
                    ++column;
                    cell = at + 1;
                }
            }
            mRowLines.push_back(line);
            ++row;
        }
        start = end + 1;
    }
    // Must come after the placement, which still searches for the separators. Each one becomes a
    // NUL, which turns the cell before it into a string of its own. With the strip flag a carriage
    // return also ends its cell, so "b" followed by CR and newline reads as "b".
    for (long at = 0; at < length; ++at) {
        char c = text[at];
        if ((cs != 0 && c == cs) || (rs != 0 && c == rs) || (c == '\r' && (mImportFlags & kZIMTextImport_StripCR)))
            text[at] = 0;
    }
    return 0;
}

// --- The column selection ------------------------------------------------------------------

short CZIMdb_TextImport::doDBExecCmdBuffer()
{
    mSelection.clear();
    const char* command = mCmdBuffer.Get();
    // "*" selects the columns in grid order, "1;0" delivers column 1 before column 0, and an empty
    // command selects nothing.
    if (strcmp(command, "*") == 0) {
        for (long c = 0; c < mColumnCount; ++c)
            mSelection.push_back(c);
    } else if (command[0] != 0) {
        // One column number per ";"-separated row; a row's first TAB-separated cell counts.
        for (const char* p = command;;) {
            const char* end = strchr(p, ';');
            std::string row(p, end != nullptr ? static_cast<size_t>(end - p) : strlen(p));
            // Numbers are not checked against the grid: a column outside it later reads as a
            // single space. Text that is no number counts as column 0.
            mSelection.push_back(atol(row.substr(0, row.find('\t')).c_str()));
            if (end == nullptr)
                break;
            p = end + 1;
        }
    }
    mMaxColCount = static_cast<long>(mSelection.size());
    mCurColCount = 0;
    mMaxRowCount = mRowCount;
    // The position stands one before the first row to deliver, since doDBNextRow advances before
    // it tests: -1 leads to row 0, and 0 skips to row 1.
    mCurRowCount = (mImportFlags & kZIMTextImport_SkipFirst) != 0 ? 0 : -1;
    CZIMdb::doDBExecCmdBuffer();
    return 0;
}

short CZIMdb_TextImport::doDBNextRow()
{
    mCurColCount = 0;
    ++mCurRowCount;
    return mCurRowCount < mMaxRowCount ? 0 : kZIMTextImport_End;
}

// Translates the position in the selection into a grid column. It returns false once the selection
// is used up and does not move the position itself.
bool CZIMdb_TextImport::SelectedCell(long& column)
{
    if (mCurColCount < 0 || mCurColCount >= mMaxColCount)
        return false;
    column = mSelection[static_cast<size_t>(mCurColCount)];
    return true;
}

// The other column reads go through here, so this is the one place that moves to the next column.
// Past the selection, text stays untouched and the position does not move.
short CZIMdb_TextImport::doDBGetColAsString(CString& text)
{
    long column = 0;
    if (!SelectedCell(column))
        return kZIMTextImport_End;
    text.Set(GetColText(column, mCurRowCount));
    text.SetEncoding(mText.GetEncoding());
    ++mCurColCount;
    return 0;
}

short CZIMdb_TextImport::doDBGetColAsChar(char* buffer, long& size)
{
    // Terminated before the read, so a caller that ignores the error code finds an empty string
    // and not old bytes.
    if (buffer != nullptr && size > 0)
        buffer[0] = 0;
    CString text;
    short code = doDBGetColAsString(text);
    if (code != 0)
        return code;
    ZIMdb_CopyColumnText(buffer, size, text.Get());
    return 0;
}

// Measuring counts as a read: the position moves on, so a length followed by a text come from two
// successive entries of the selection.
short CZIMdb_TextImport::ColumnMeasure(long& value, long (CString::*of)())
{
    value = 0;
    CString text;
    short code = doDBGetColAsString(text);
    if (code == 0)
        value = (text.*of)();
    return code;
}

short CZIMdb_TextImport::doDBGetColAsLong(long& value)
{
    return ColumnMeasure(value, &CString::ToLong);
}

short CZIMdb_TextImport::doDBGetColDataLength(long& length)
{
    return ColumnMeasure(length, &CString::Len);
}

// The number is a grid column counted from 0, not a position in the selection. Without the header
// flag, or when the header cell is empty, column 2 is named "Col 2".
short CZIMdb_TextImport::doDBGetColName(short column, CString& name)
{
    name.SetNil();
    if ((mImportFlags & kZIMTextImport_Header) != 0)
        name.Set(GetColText(column, 0));
    if (name.IsNil())
        name.Sprintf(const_cast<char*>("Col %ld"), static_cast<long>(column));
    return 0;
}

short CZIMdb_TextImport::doDBGetColDisplaySize(short, short& size)
{
    size = 16;
    return 0;
}

short CZIMdb_TextImport::doDBGetAllTables(CString& names)
{
    names.Set(mFileName.Get());
    return 0;
}

// Appends one line per grid column: the name, a tab, VARCHAR and a carriage return. The list is
// not cleared first, and the table name is ignored because there is only one table.
short CZIMdb_TextImport::doDBGetAllColsFromTable(CString& columns, char*)
{
    for (long c = 0; c < mColumnCount; ++c) {
        CString name;
        doDBGetColName(static_cast<short>(c), name);
        columns.Add(name.Get());
        columns.Add(const_cast<char*>("\tVARCHAR\r"));
    }
    return 0;
}
