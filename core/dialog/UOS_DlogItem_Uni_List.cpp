// UOS_DlogItem_Uni_List.cpp — the list item's platform-neutral entry points over its OW
// operations: columns from the description, table text, sorting, moving, deleting with the
// owned data values and selection iteration.
#include "dialog/UOS_DlogItem_Uni_List.h"

#include <cstdarg>
#include <cstring>
#include <new>
#include <vector>

#include "dialog/UOS_Dlog.h"
#include "dialog/UOS_DlogResource.h"
#include "dialog/UZIMListRowData.h"
#include "foundation/UB_LLArray.h"
#include "foundation/UString.h"
#include "foundation/UWString.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "foundation/ZIM_Format.h"

// Carries out list work in terms of row indexes and the virtual OW calls that hold the real cells,
// selection and one long value per row. Public calls mostly turn a negative row into the first
// selected one through Resolve, mark the list and dialog changed, then call the OW operation. The
// single field mKind says how all row values are to be read and freed, so it must match what the
// rows hold before FreeData runs. The row iterators share mCursor and so cannot be interleaved.
// Destruction releases just the record kept by Copy; values owned by rows are freed by
// DeleteAllRows, which WAPDeInitOW calls and which must run while the platform object still
// exists.
COS_DlogItem_Uni_List::~COS_DlogItem_Uni_List()
{
    delete mCopied;
}

// The widths are whole pixels, so fractions are dropped and the last column absorbs the
// difference. With a frame of 320 and percents 30, 30, 30, W is 300 and the widths are 90, 90 and
// 120 rather than 90. With 50, 70, 10 the first two use 360, the rest would be -60, and the last
// column keeps its own 30.
void COS_DlogItem_Uni_List::ColumnWidths(long frameWidth, const long* percents, long count, long* widths)
{
    const long W = frameWidth - 20;  // room for the scroll bar
    long used = 0;
    for (long i = 0; i < count; ++i) {
        long width = static_cast<long>(static_cast<float>(W) / 100.0f * static_cast<float>(percents[i]));
        if (i == count - 1 && W - used >= 0)
            width = W - used;
        used += width;
        widths[i] = width;
    }
}

// Works in two passes: the first keeps the nested arrays that have a kItemOpt_Extra integer, the
// second reads their percentages. The results in found are borrowed pointers into options, so they
// are usable only while options lives. Both output vectors are emptied first, which is what a
// caller sees when there are no columns.
void COS_DlogItem_Uni_List::ColumnsFromOptions(CB_LLArray* options, long frameWidth, std::vector<CB_LLArray*>& found,
                                               std::vector<long>& widths)
{
    found.clear();
    widths.clear();
    CB_LLArray* columns = options != nullptr ? options->GetArray(kItemOpt_Value) : nullptr;
    if (columns == nullptr)
        return;
    columns->SetupNextItem();
    while (CB_LLArray* column = columns->NextCB_LLArray(0, nullptr))
        if (column->GetAsInt32(kItemOpt_Extra) != nullptr)
            found.push_back(column);
    std::vector<long> percents;
    for (CB_LLArray* column : found) {
        CX_SInt32* p = column->GetAsInt32(kItemOpt_Value);
        // A column without a width entry counts as 0 percent but keeps its place, so percents
        // stays index for index with found. As the last column it still receives the remaining
        // width.
        percents.push_back(p != nullptr ? p->Get()->Get() : 0);
    }
    widths.resize(found.size());
    ColumnWidths(frameWidth, percents.data(), static_cast<long>(found.size()), widths.data());
}

// The title is cleared before any lookup, so a missing dialog, description, column or title array
// leaves it empty instead of holding an earlier column's text.
void COS_DlogItem_Uni_List::ColumnTitle(COS_Dlog* dialog, CB_LLArray* column, CString& title)
{
    title.SetNil();
    COS_DlogResource* description = dialog != nullptr ? dialog->GetDlogResource() : nullptr;
    if (description != nullptr && column != nullptr && column->GetAsArray(kItemOpt_Title) != nullptr)
        description->GetLanguText(title, column, kItemOpt_Title, 1);
}

void COS_DlogItem_Uni_List::WAPInitOW()
{
    Rect frame;
    GetFrameOW(frame);
    std::vector<CB_LLArray*> found;
    std::vector<long> widths;
    ColumnsFromOptions(FindOptions(), frame.right - frame.left, found, widths);
    for (size_t i = 0; i < found.size(); ++i) {
        CString title;
        ColumnTitle(mDlog, found[i], title);
        // No null check is needed here because ColumnsFromOptions accepts only columns that have
        // this integer. Loosening that filter would make this line dereference null.
        CX_SInt32* flags = found[i]->GetAsInt32(kItemOpt_Extra);
        InsertColumnOW(static_cast<long>(i), title.Get(), widths[i], flags->Get()->Get());
    }
}

void COS_DlogItem_Uni_List::Changed()
{
    mChanged = 1;
    if (mDlog != nullptr)
        mDlog->SetChanged();
}

// Maps a caller's row to a real index or -1. A negative row becomes the first selected one, which
// is itself negative when nothing is selected; a row past the end is refused. In a list of 5 rows,
// 4 stays 4 and 5 becomes -1. Callers therefore test for a negative result before touching the
// row.
long COS_DlogItem_Uni_List::Resolve(long row)
{
    if (row < 0)
        return GetFirstSelectionOW();
    return row < CountRowsOW() ? row : -1;
}

// The position goes to the platform unchanged; the appending callers in this class pass -3. The
// list is marked changed even when the platform refuses the row and -1 comes back.
long COS_DlogItem_Uni_List::AddRow(long position)
{
    Changed();
    long row = AddRowOW(position);
    // A new row starts with value 0, which FreeData ignores, so deleting it before data is
    // attached frees nothing.
    if (row != -1)
        SetRowDataValueOW(row, 0);
    return row;
}

// A missing row answers 0, the same as a row whose value is 0, so the result alone does not tell
// the two apart.
long COS_DlogItem_Uni_List::GetRowData(long row)
{
    row = Resolve(row);
    return row < 0 ? 0 : GetRowDataValueOW(row);
}

// Stores the bare value: mKind stays as it is and the row's former value is not freed. To hand
// over an object the list should own, use the string, row-data or record calls, which also set the
// kind.
short COS_DlogItem_Uni_List::SetRowData(long row, long value)
{
    row = Resolve(row);
    if (row < 0)
        return kZIMErr_Missing;
    Changed();
    return SetRowDataValueOW(row, value);
}

short COS_DlogItem_Uni_List::SetRowDataString(char* text, long row)
{
    // The row is checked before allocating, so a missing row creates no string that would have no
    // owner. The unresolved row is passed on and resolves to the same index again, as nothing in
    // between alters the selection.
    if (Resolve(row) < 0)
        return kZIMErr_Missing;
    auto* owned = new (std::nothrow) CString(text);
    if (owned == nullptr)
        return -108;
    return SetRowDataString(owned, row);
}

short COS_DlogItem_Uni_List::SetRowDataString(CString* text, long row)
{
    return SetOwnedData(row, kListData_String, reinterpret_cast<long>(text));
}

// The common path for handing an owned object to a row. If the row is missing, neither the kind
// nor any row is touched and the object is not stored.
short COS_DlogItem_Uni_List::SetOwnedData(long row, long kind, long value)
{
    row = Resolve(row);
    if (row < 0)
        return kZIMErr_Missing;
    mKind = kind;
    long old = GetRowDataValueOW(row);
    // Storing the pointer the row already holds must not free it, or the row would be left
    // pointing at a deleted object.
    if (old != value)
        FreeData(old);
    Changed();
    return SetRowDataValueOW(row, value);
}

short COS_DlogItem_Uni_List::SetRowData(long row, void* data, long size)
{
    row = Resolve(row);
    if (row < 0)
        return kZIMErr_NotSupported;
    // Starting from 0 gives the bytes not supplied a defined value. Where a long has 8 bytes, a
    // size of 3 copies three bytes and leaves five zero, and a size of 20 reads just 8. Null data
    // or a size below 1 stores 0.
    long value = 0;
    if (data != nullptr && size > 0)
        memcpy(&value, data, static_cast<size_t>(size) < sizeof value ? static_cast<size_t>(size) : sizeof value);
    Changed();
    return SetRowDataValueOW(row, value);
}

// Fills the whole caller buffer: where a long has 8 bytes, a size of 12 gets the 8 value bytes
// followed by 4 zero bytes. A null buffer still answers 0 when the row exists, so the call can
// serve as a row check.
short COS_DlogItem_Uni_List::GetRowData(long row, void* buffer, long size)
{
    row = Resolve(row);
    if (row < 0)
        return kZIMErr_NotSupported;
    long value = GetRowDataValueOW(row);
    if (buffer != nullptr && size > 0) {
        size_t n = static_cast<size_t>(size) < sizeof value ? static_cast<size_t>(size) : sizeof value;
        memcpy(buffer, &value, n);
        memset(static_cast<char*>(buffer) + n, 0, static_cast<size_t>(size) - n);
    }
    return 0;
}

short COS_DlogItem_Uni_List::SetRowDataPtr(void* data, long row)
{
    // A negative row is refused here rather than taken as the selected one, unlike in the calls
    // that use Resolve.
    if (row < 0 || row >= CountRowsOW())
        return kZIMErr_NotSupported;
    Changed();
    return SetRowDataValueOW(row, reinterpret_cast<long>(data));
}

short COS_DlogItem_Uni_List::SetListRowData(CZIMListRowData* data, long row)
{
    return SetOwnedData(row, kListData_RowData, reinterpret_cast<long>(data));
}

short COS_DlogItem_Uni_List::SetListRowData(long first, long second, char* text, long row)
{
    if (Resolve(row) < 0)
        return kZIMErr_Missing;
    auto* data = new (std::nothrow) CZIMListRowData(first, second, text);
    if (data == nullptr)
        return -108;
    return SetListRowData(data, row);
}

// The kind is tested before the cast, since under another kind the same long may be a string, a
// record or a plain number. GetRowDataString follows the same rule.
CZIMListRowData* COS_DlogItem_Uni_List::GetListRowData(long row)
{
    return mKind == kListData_RowData ? reinterpret_cast<CZIMListRowData*>(GetRowData(row)) : nullptr;
}

long COS_DlogItem_Uni_List::FindRowData(void* key, long length, void* buffer)
{
    long own = 0;
    // Without a buffer the caller's length is replaced by the full width of a long, so key must
    // then point to that many readable bytes.
    if (buffer == nullptr) {
        buffer = &own;
        length = static_cast<long>(sizeof own);
    }
    if (key == nullptr || length < 1 || length > static_cast<long>(sizeof own))
        return -1;
    for (long r = 0; r < CountRowsOW(); ++r) {
        // On a match the caller's buffer holds the found row's bytes; after a failed search it
        // holds those of the last row read.
        GetRowData(r, buffer, length);
        if (memcmp(buffer, key, static_cast<size_t>(length)) == 0)
            return r;
    }
    return -1;
}

CString* COS_DlogItem_Uni_List::GetRowDataString(long row)
{
    return mKind == kListData_String ? reinterpret_cast<CString*>(GetRowData(row)) : nullptr;
}

// The kind selects the type to delete, because the value itself carries no type. Plain values are
// left alone. The row still holds the old pointer afterwards, so the caller must overwrite or
// clear it at once.
void COS_DlogItem_Uni_List::FreeData(long value)
{
    if (value == 0)
        return;
    if (mKind == kListData_String)
        delete reinterpret_cast<CString*>(value);
    else if (mKind == kListData_Record)
        delete reinterpret_cast<CX_LLArray*>(value);
    else if (mKind == kListData_RowData)
        delete reinterpret_cast<CZIMListRowData*>(value);
}

short COS_DlogItem_Uni_List::SetColText(char* text, long col, long row)
{
    row = Resolve(row);
    if (row < 0)
        return -1;
    Changed();
    return SetColTextOW(text, col, row);
}

// The text is emptied first, so a missing row yields an empty text together with 0.
short COS_DlogItem_Uni_List::GetColText(CString& text, long col, long row)
{
    text.Set(const_cast<char*>(""));
    row = Resolve(row);
    return row < 0 ? 0 : GetColTextOW(text, col, row);
}

short COS_DlogItem_Uni_List::SetColsText(CString& table, long row)
{
    return SetColsText(table, row, false);
}

short COS_DlogItem_Uni_List::SetColsTextUTF8(CString& table, long row)
{
    return SetColsText(table, row, true);
}

// Spreads the first row of table over the list's columns. Table cells count from 1 and list
// columns from 0, so cell k goes to column k - 1. Surplus cells are dropped: 5 cells in a list of
// 3 columns fill columns 0 to 2. With fewer cells than columns, the remaining columns keep their
// text. The answer is that of the last cell written, so an earlier failure does not show.
short COS_DlogItem_Uni_List::SetColsText(CString& table, long row, bool utf8)
{
    long cols = table.CountCols(1);
    if (cols > CountColsOW())
        cols = CountColsOW();
    if (cols < 1)
        return SetColText(table.Get(), 0, row);  // the 8-bit form in both variants
    short result = 0;
    for (long k = 1; k <= cols; ++k) {
        CString cell;
        table.GetCellAsCString(cell, k, 1, 1);
        result = utf8 ? SetColTextUTF8(cell.Get(), k - 1, row) : SetColText(cell.Get(), k - 1, row);
    }
    return result;
}

short COS_DlogItem_Uni_List::AddRowsColsText(CString& table)
{
    return AddRowsColsText(table, false);
}

short COS_DlogItem_Uni_List::AddRowsColsTextUTF8(CString& table)
{
    return AddRowsColsText(table, true);
}

// With more than one counted row, rows 1 to rows - 1 are added and the last counted one is not: a
// count of 4 adds three rows. A count of 1 or 0 adds one row from the whole table. The answer is 0
// even when no row could be added.
short COS_DlogItem_Uni_List::AddRowsColsText(CString& table, bool utf8)
{
    long rows = table.CountRows();
    if (rows > 1) {
        EnableDrawingOW(0);
        for (long k = 1; k <= rows - 1; ++k) {
            long row = AddRow(-3);
            // Leaves only the loop, so drawing is still switched on again below.
            if (row < 0)
                break;
            CString line;
            table.GetRowAsCString(line, k);
            SetColsText(line, row, utf8);
        }
        EnableDrawingOW(1);
    } else {
        long row = AddRow(-3);
        if (row >= 0)
            SetColsText(table, row, utf8);
    }
    return 0;
}

// Joins the cells in column order, using AddCol for all but the last and Add for the last one.
// Without columns the table is empty and the answer 0; otherwise the answer is that of the last
// column read.
short COS_DlogItem_Uni_List::GetColsText(CString& table, long row)
{
    table.Set(const_cast<char*>(""));
    long cols = CountColsOW();
    short result = 0;
    for (long c = 0; c < cols; ++c) {
        CString cell;
        result = GetColText(cell, c, row);
        if (c < cols - 1)
            table.AddCol(cell.Get(), 1);
        else
            table.Add(cell.Get());
    }
    return result;
}

// Both rows are used as given, with no fallback to the selection, so the caller must pass existing
// indexes. Under the plain kind the value is copied as it is, and both rows then hold the same
// one, which the list does not own.
short COS_DlogItem_Uni_List::CopyRow(long from, long to)
{
    CString text;
    for (long c = 0; c < CountColsOW(); ++c) {
        GetColTextOW(text, c, from);
        SetColTextOW(text.Get(), c, to);
    }
    long value = GetRowDataValueOW(from);
    // An owned value is copied, so each row frees only its own.
    if (mKind == kListData_String && value != 0) {
        FreeData(GetRowDataValueOW(to));
        auto* copy = new (std::nothrow) CString(reinterpret_cast<CString*>(value)->Get());
        value = reinterpret_cast<long>(copy);
    } else if (mKind == kListData_Record && value != 0) {
        FreeData(GetRowDataValueOW(to));
        value = reinterpret_cast<long>(Clone(reinterpret_cast<CX_LLArray*>(value)));
    } else if (mKind == kListData_RowData) {
        // A row-data object cannot be duplicated (its class is the caller's): the target
        // keeps its own, so no object is held by two rows.
        value = GetRowDataValueOW(to);
    }
    Changed();
    SetRowDataValueOW(to, value);
    return 0;
}

// Exchanges texts and values but not the selection, which stays on the same indexes. Both cells
// are read before either is written. The values just change places, so each owned object still
// belongs to one row and nothing is freed or cloned. MoveRowUp, MoveRowDown and Sort rely on this.
short COS_DlogItem_Uni_List::SwapRows(long a, long b)
{
    CString ta, tb;
    for (long c = 0; c < CountColsOW(); ++c) {
        GetColTextOW(ta, c, a);
        GetColTextOW(tb, c, b);
        SetColTextOW(tb.Get(), c, a);
        SetColTextOW(ta.Get(), c, b);
    }
    long va = GetRowDataValueOW(a);
    SetRowDataValueOW(a, GetRowDataValueOW(b));
    SetRowDataValueOW(b, va);
    Changed();
    return 0;
}

// Repeats passes over neighbouring rows until one pass makes no swap. For b, a, c ascending, the
// first pass gives a, b, c and the second ends the loop. Comparison is by bytes, so "10" comes
// before "9" and capitals before small letters in ASCII. A list already in order is not marked
// changed, since the mark comes from SwapRows.
short COS_DlogItem_Uni_List::Sort(long col, short ascending)
{
    EnableDrawingOW(0);
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (long i = 0; i + 1 < CountRowsOW(); ++i) {
            CString a, b;
            GetColTextOW(a, col, i);
            GetColTextOW(b, col, i + 1);
            int cmp = strcmp(a.Get(), b.Get());
            // Equal texts must not be swapped: that would set swapped on each pass and the loop
            // would never end. It also keeps equal rows in their former order.
            if ((ascending != 0 && cmp > 0) || (ascending == 0 && cmp < 0)) {
                SwapRows(i, i + 1);
                swapped = true;
            }
        }
    }
    EnableDrawingOW(1);
    return 0;
}

// Only -1 stands for the selected row; other negative values are refused, as is row 0, which has
// nothing above it. The answer is the index before the move: moving row 3 selects row 2 and
// returns 3.
long COS_DlogItem_Uni_List::MoveRowUp(long row)
{
    row = row == -1 ? GetFirstSelectionOW() : row;
    if (row <= 0 || row >= CountRowsOW())
        return -1;
    SwapRows(row, row - 1);
    SelOnlyThisRow(row - 1, 1);
    return row;
}

// The mirror of MoveRowUp: the last row is refused, and moving row 3 selects row 4 but returns 3.
long COS_DlogItem_Uni_List::MoveRowDown(long row)
{
    row = row == -1 ? GetFirstSelectionOW() : row;
    if (row < 0 || row + 1 >= CountRowsOW())
        return -1;
    SwapRows(row, row + 1);
    SelOnlyThisRow(row + 1, 1);
    return row;
}

short COS_DlogItem_Uni_List::DeleteRow(long row)
{
    row = Resolve(row);
    if (row < 0)
        return 0;
    Changed();
    // The value must be read and freed while the row still exists. Clearing it next keeps a row
    // that the platform fails to delete from holding a freed pointer, which a second attempt would
    // free again.
    FreeData(GetRowDataValueOW(row));
    SetRowDataValueOW(row, 0);
    return DeleteRowOW(row);
}

short COS_DlogItem_Uni_List::DeleteSelectedRows()
{
    // The indexes are collected before anything is deleted, because deletion changes both the
    // selection and the row numbers the iteration depends on.
    std::vector<long> rows;
    for (long r = GetFirstSelectionOW(); r >= 0; r = GetNextSelectionOW(r))
        rows.push_back(r);
    // Working from the back keeps the remaining indexes valid. With rows 1 and 3 selected, 3 goes
    // first and 1 is still right; the other way round, old row 3 would have become row 2.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        DeleteRow(*it);
    return 0;
}

// Goes through DeleteRow for each row, not a bulk platform call, so that owned values are freed
// with their rows.
short COS_DlogItem_Uni_List::DeleteAllRows()
{
    short result = 0;
    EnableDrawingOW(0);
    while (CountRowsOW() > 0) {
        long before = CountRowsOW();
        result = DeleteRow(0);
        if (CountRowsOW() >= before)
            break;  // a platform that cannot delete must not hold us here
    }
    EnableDrawingOW(1);
    return result;
}

// The show argument decides only about scrolling the row into view, and that happens only when the
// platform answers 0 to the selection. The row comes back unchanged whether or not it was
// selected.
long COS_DlogItem_Uni_List::SelOnlyThisRow(long row, short show)
{
    short r = SelOnlyThisRowOW(row, 1);
    if (show != 0 && r == 0)
        ShowRowOW(row);
    return row;
}

short COS_DlogItem_Uni_List::NextSelRow(long& row)
{
    // A negative cursor means start, so SetupNextSelRow must come before the first call. At the
    // end the cursor is negative again, row keeps its last value, and a further call would begin
    // anew.
    mCursor = mCursor < 0 ? GetFirstSelectionOW() : GetNextSelectionOW(mCursor);
    if (mCursor < 0)
        return 0;
    row = mCursor;
    return 1;
}

long COS_DlogItem_Uni_List::CountSelectedRows()
{
    long n = 0;
    for (long r = GetFirstSelectionOW(); r >= 0; r = GetNextSelectionOW(r))
        ++n;
    return n;
}

// Adds the row first and formats afterwards, so when no row can be added the arguments are never
// read. The formatted text is treated as a table row and split over the columns. The caller starts
// and ends args.
long COS_DlogItem_Uni_List::FormatRow(long position, bool utf8, char* format, va_list args)
{
    long row = AddRow(position);
    if (row < 0)
        return -1;
    CString text;
    ZIM_Vsprintf(text, format, args);
    SetColsText(text, row, utf8);
    return row;
}

long COS_DlogItem_Uni_List::AddRowSprintf(char* format, ...)
{
    va_list args;
    va_start(args, format);
    long row = FormatRow(-3, false, format, args);
    va_end(args);
    return row;
}

long COS_DlogItem_Uni_List::AddRowSprintfUTF8(char* format, ...)
{
    va_list args;
    va_start(args, format);
    long row = FormatRow(-3, true, format, args);
    va_end(args);
    return row;
}

long COS_DlogItem_Uni_List::InsRowSprintf(long position, char* format, ...)
{
    va_list args;
    va_start(args, format);
    long row = FormatRow(position, false, format, args);
    va_end(args);
    return row;
}

long COS_DlogItem_Uni_List::InsRowSprintfUTF8(long position, char* format, ...)
{
    va_list args;
    va_start(args, format);
    long row = FormatRow(position, true, format, args);
    va_end(args);
    return row;
}

short COS_DlogItem_Uni_List::SetColSprintf(long col, long row, char* format, ...)
{
    // Resolving first avoids formatting for a missing row. SetColText resolves the index again,
    // which leaves a valid one unchanged.
    row = Resolve(row);
    if (row < 0)
        return -1;
    CString text;
    va_list args;
    va_start(args, format);
    ZIM_Vsprintf(text, format, args);
    va_end(args);
    return SetColText(text.Get(), col, row);
}

// A null text is searched for as an empty one and so finds the first row with an empty cell in
// that column.
long COS_DlogItem_Uni_List::ExistColText(char* text, long col)
{
    CString cell;
    for (long r = 0; r < CountRowsOW(); ++r) {
        GetColTextOW(cell, col, r);
        if (strcmp(cell.Get(), text != nullptr ? text : "") == 0)
            return r;
    }
    return -1;
}

long COS_DlogItem_Uni_List::ExistColText(CString& text, long col)
{
    return ExistColText(text.Get(), col);
}

long COS_DlogItem_Uni_List::ExistColTextUTF8(CString& text, long col)
{
    const char* wanted = text.Get() != nullptr ? text.Get() : "";
    CString cell;
    for (long r = 0; r < CountRowsOW(); ++r) {
        GetColTextUTF8(cell, col, r);
        if (strcmp(cell.Get() != nullptr ? cell.Get() : "", wanted) == 0)
            return r;
    }
    return -1;
}

void COS_DlogItem_Uni_List::WAPMsgHandlerOW(long msg, long, CB_Array<long>* params)
{
    // WriteListToArray reads row values as records, so the kind must say they are. It also resets
    // the kind to plain, so a second such message does not write the list again unless records
    // have been set up in between.
    if ((msg == 1 || msg == 2) && mKind == kListData_Record && params != nullptr && params->CountItems() > 1)
        WriteListToArray(reinterpret_cast<CB_LLArray*>(params->Get(1)));
}

// Appends to the rows already present. If a row cannot be added, the loop stops and the records
// not yet reached stay linked in array, which still owns them. The answer is 1 in that case too,
// and for a null array.
short COS_DlogItem_Uni_List::ReadListFromArray(CB_LLArray* array, long id)
{
    if (array == nullptr)
        return 1;
    mKind = kListData_Record;
    // The records are gathered before any is unlinked, since removing an item during the walk
    // would disturb the iteration over array.
    std::vector<CX_LLArray*> records;
    array->SetupNextItem();
    while (CX_LLArray* record = array->NextArray(id, nullptr))
        records.push_back(record);
    EnableDrawingOW(0);
    for (CX_LLArray* record : records) {
        long row = AddRow(-3);
        if (row < 0)
            break;
        // The record must leave its old list before the row takes it, or both the array and this
        // list would own it.
        record->RemoveFromLinkedList();
        SetRowDataValueOW(row, reinterpret_cast<long>(record));
        DisplayRowDataArray(row);
    }
    EnableDrawingOW(1);
    return 1;
}

short COS_DlogItem_Uni_List::ReadListFromArray(CX_LLArray* item, long id)
{
    return ReadListFromArray(item != nullptr ? item->GetValue<CB_LLArray*>() : nullptr, id);
}

short COS_DlogItem_Uni_List::WriteListToArray(CX_LLArray* item)
{
    return WriteListToArray(item != nullptr ? item->GetValue<CB_LLArray*>() : nullptr);
}

short COS_DlogItem_Uni_List::WriteListToArray(CB_LLArray* array)
{
    // Once the kind is plain, FreeData ignores row values, so deleting rows later cannot delete
    // records that now belong to the array.
    mKind = kListData_Plain;
    for (long r = 0; r < CountRowsOW(); ++r) {
        auto* record = reinterpret_cast<CX_LLArray*>(GetRowDataValueOW(r));
        if (record == nullptr)
            return 0;
        if (array != nullptr)
            record->AddThisAsLastItem(array);
        // The array owns it now; a row pointing at it would dangle once the array goes.
        SetRowDataValueOW(r, 0);
    }
    return 1;
}

// Also switches the whole list to the record kind, so call it only when the row values are records
// or 0; a later FreeData will delete them as such. GetRowDataAsArray and GetFromRowData come
// through here and carry the same condition.
CX_LLArray* COS_DlogItem_Uni_List::GetRowDataAsTypeArray(long row)
{
    mKind = kListData_Record;
    return reinterpret_cast<CX_LLArray*>(GetRowData(row));
}

CB_LLArray* COS_DlogItem_Uni_List::GetRowDataAsArray(long row)
{
    CX_LLArray* record = GetRowDataAsTypeArray(row);
    return record != nullptr ? record->GetValue<CB_LLArray*>() : nullptr;
}

CX_LLTypeBase* COS_DlogItem_Uni_List::GetFromRowData(long id, long row)
{
    CB_LLArray* record = GetRowDataAsArray(row);
    return record != nullptr ? record->GetItem(id) : nullptr;
}

// Needs the record kind and a stored record, so ReadListFromArray and Paste set both before
// calling. The answer is 1 whenever there is a record, even without a dialog to draw it.
short COS_DlogItem_Uni_List::DisplayRowDataArray(long row)
{
    row = Resolve(row);
    auto* record = row < 0 || mKind != kListData_Record ? nullptr : reinterpret_cast<CX_LLArray*>(GetRowDataValueOW(row));
    if (record == nullptr)
        return 0;
    if (mDlog != nullptr)
        mDlog->WAPListDrawRowOW(GetItemNo(), row, record->GetValue<CB_LLArray*>());
    return 1;
}

short COS_DlogItem_Uni_List::Copy(long row)
{
    // The earlier copy is dropped first, so after copying from a row without a record there is
    // nothing left to paste.
    delete mCopied;
    mCopied = nullptr;
    mKind = kListData_Record;
    auto* record = reinterpret_cast<CX_LLArray*>(GetRowData(row));
    mCopied = record != nullptr ? Clone(record) : nullptr;
    return mCopied != nullptr ? 1 : 0;
}

// The kept record is cloned for each paste, so it can be pasted repeatedly and no two rows share a
// record. When replacing with no row selected, nothing is pasted, yet the dialog's nonzero answer
// is still returned.
short COS_DlogItem_Uni_List::Paste(short append)
{
    if (mCopied == nullptr)
        return 1;
    short answer = mDlog != nullptr ? mDlog->WAPListBeforePasteOW(GetItemNo(), mCopied->GetValue<CB_LLArray*>()) : 1;
    if (answer == 0)
        return 0;
    long row = append != 0 ? AddRow(-3) : GetFirstSelectionOW();
    if (row < 0)
        return answer;
    CX_LLArray* copy = Clone(mCopied);
    if (copy == nullptr)
        return -108;
    // The old value has to be freed before the kind is set to record below, because FreeData must
    // see the kind under which it was stored. An appended row has value 0 and needs no freeing.
    if (append == 0)
        FreeData(GetRowDataValueOW(row));
    mKind = kListData_Record;  // the row now holds a record the list owns
    Changed();
    SetRowDataValueOW(row, reinterpret_cast<long>(copy));
    DisplayRowDataArray(row);
    SelOnlyThisRow(row, 1);
    return answer;
}

short COS_DlogItem_Uni_List::ZIM_Selectrow(long row, short select)
{
    SelectRowOW(row, select);
    if (select != 0)
        ShowRowOW(row);
    return 0;
}

short COS_DlogItem_Uni_List::UnSelRow(long row)
{
    row = Resolve(row);
    return row < 0 ? 0 : ZIM_Selectrow(row, 0);
}

void COS_DlogItem_Uni_List::UnSelAllRows()
{
    // Asks for the first selection each time, as the row just cleared is no longer part of it.
    for (long row = GetFirstSelectionOW(); row >= 0; row = GetFirstSelectionOW()) {
        ZIM_Selectrow(row, 0);
        if (GetFirstSelectionOW() == row)
            break;  // a platform that keeps the selection must not hold us here
    }
}

short COS_DlogItem_Uni_List::AnyRowSelected()
{
    return CountRowsOW() > 0 && GetFirstSelectionOW() >= 0 ? 1 : 0;
}

// Uses the same bounds as MoveRowUp, and MoveRowDownOK those of MoveRowDown; change each pair
// together, or a dialog could offer a move that is then refused.
short COS_DlogItem_Uni_List::MoveRowUpOK(long row)
{
    row = row == -1 ? GetFirstSelectionOW() : row;
    return row > 0 && row < CountRowsOW() ? 1 : 0;
}

short COS_DlogItem_Uni_List::MoveRowDownOK(long row)
{
    row = row == -1 ? GetFirstSelectionOW() : row;
    return row >= 0 && row + 1 < CountRowsOW() ? 1 : 0;
}

short COS_DlogItem_Uni_List::DeleteRowAdjustSel(long row)
{
    if (row >= 0)
        return DeleteRow(row);
    long selected = GetFirstSelectionOW();
    if (selected < 0)
        return 0;
    short result = DeleteRow(selected);
    // After the deletion the same index names the following row. Deleting row 4 of 5 leaves 4
    // rows, so 4 is out of range and nothing is selected.
    if (selected < CountRowsOW())
        SelOnlyThisRow(selected, 1);
    return result;
}

// Compares the raw values whatever the kind. A null pointer finds the first row whose value is 0.
long COS_DlogItem_Uni_List::FindRowDataPtr(void* pointer)
{
    for (long r = 0; r < CountRowsOW(); ++r)
        if (GetRowDataValueOW(r) == reinterpret_cast<long>(pointer))
            return r;
    return -1;
}

long COS_DlogItem_Uni_List::GetColInteger(long col, long row)
{
    CString text;
    GetColText(text, col, row);
    return text.ToLong();
}

void COS_DlogItem_Uni_List::SetupNextRow()
{
    mCursor = -1;
    // The row count is fixed here, so rows appended during the loop are not visited. With 4 rows,
    // NextRow yields 0 to 3 and then answers 0, leaving row unchanged.
    mEnd = CountRowsOW();
}

short COS_DlogItem_Uni_List::NextRow(long& row)
{
    if (mCursor + 1 >= mEnd)
        return 0;
    row = ++mCursor;
    return 1;
}

short COS_DlogItem_Uni_List::SetColText(CWString& text, long col, long row)
{
    row = Resolve(row);
    if (row < 0)
        return -1;  // the same answer as the 8-bit form: no row is no success
    Changed();
    return SetColTextOW(text, col, row);
}

short COS_DlogItem_Uni_List::SetColTextUTF8(char* utf8, long col, long row)
{
    CWString wide;
    wide.SetUTF8(utf8 != nullptr ? utf8 : const_cast<char*>(""));
    return SetColText(wide, col, row);
}

// An item that gives no text, or a null array, blanks the cell instead of leaving its old content.
short COS_DlogItem_Uni_List::SetColText(CB_LLArray* array, long id, long col, long row)
{
    CString text;
    if (array != nullptr)
        array->Convert2Str(id, text);
    return SetColText(text.Get() != nullptr ? text.Get() : const_cast<char*>(""), col, row);
}

short COS_DlogItem_Uni_List::SetColTextUTF8(CB_LLArray* array, long id, long col, long row)
{
    CString text;
    if (array != nullptr)
        array->Convert2Str(id, text);
    return SetColTextUTF8(text.Get(), col, row);
}

short COS_DlogItem_Uni_List::GetColText(CWString& text, long col, long row)
{
    text.SetUTF8(const_cast<char*>(""));
    row = Resolve(row);
    return row < 0 ? 0 : GetColTextOW(text, col, row);
}

// Reads the cell in wide form and converts it. When the platform reports an error the text stays
// empty.
short COS_DlogItem_Uni_List::GetColTextUTF8(CString& text, long col, long row)
{
    text.Set(const_cast<char*>(""));
    CWString wide;
    short err = GetColText(wide, col, row);
    if (err == 0)
        text.Set(wide.GetUTF8());
    return err;
}

// Shares mCursor with the other iterators, so starting one of them in the middle of this loop
// changes which row comes next.
long COS_DlogItem_Uni_List::NextSelRow(short& first)
{
    if (first != 0) {
        first = 0;
        mCursor = GetFirstSelectionOW();
    } else {
        mCursor = GetNextSelectionOW(mCursor);
    }
    return mCursor;
}

short COS_DlogItem_Uni_List::ShowRow(long row)
{
    row = Resolve(row);
    return row < 0 ? 0 : ShowRowOW(row);
}

// With rows 2, 5 and 7 selected, 2 and 5 change places and 7 is untouched.
short COS_DlogItem_Uni_List::SwapRows()
{
    long a = GetFirstSelectionOW();
    long b = a >= 0 ? GetNextSelectionOW(a) : -1;
    return b >= 0 ? SwapRows(a, b) : 0;
}
