// UOS_DlogItem_Uni_List.h — the multi-column list item (type 6): rows of column texts, each row
// with one pointer-wide data value, single or multiple selection. The platform class keeps the
// rows and implements the OW operations; this class adds what dialogs use: text tables,
// sorting, moving, deleting with the owned data, selection iteration.
#pragma once
#include <cstdarg>
#include <vector>

#include "dialog/UOS_DlogItem_Uni.h"

class CB_LLArray;
class CString;
class CWString;
class CZIMListRowData;

#include "foundation/UB_LLArray.h"

// What the rows' data values are and who owns them; one kind for the whole list.
enum : long {
    kListData_Plain = 0,   // a value or a pointer the list does not own
    kListData_Record = 1,  // an owned record: a nested-array item (CX_LLArray*)
    kListData_String = 2,  // an owned CString*
    kListData_RowData = 3, // an owned CZIMListRowData*
};

class COS_DlogItem_Uni_List : public COS_DlogItem_Uni {
public:
    using COS_DlogItem_Uni::COS_DlogItem_Uni;
    ~COS_DlogItem_Uni_List() override;

    // --- Platform operations (neutral bodies answer 0 and do nothing). Nothing in the system
    // calls the label, bulk-add, data-size and column-width slots; they keep the slot order.
    virtual short DeleteRowOW(long) { return 0; }                        // 32
    virtual short LabelColumnOW(long) { return 0; }                      // 33
    virtual short AlignLabelOW() { return 0; }                           // 34
    virtual short CountColsOW() { return 0; }                            // 35
    virtual long CountRowsOW() { return 0; }                             // 36
    virtual short AddRowsOW(long) { return 0; }                          // 37
    virtual short SetRowDataOW(long, void*, long) { return 0; }          // 38
    virtual long GetRowDataSizeOW(long) { return 0; }                    // 39
    virtual short GetRowDataOW(long, void*, long) { return 0; }          // 40
    virtual short SetColTextOW(char*, long, long) { return 0; }          // 41
    virtual short SetColTextOW(CWString&, long, long) { return 0; }      // 42
    virtual short GetColTextOW(CWString&, long, long) { return 0; }      // 43
    virtual short GetColTextOW(CString&, long, long) { return 0; }       // 44
    virtual long GetFirstSelectionOW() { return -1; }                    // 45
    virtual long GetNextSelectionOW(long) { return -1; }                 // 46
    virtual short IsRowSelectedOW(long) { return 0; }                    // 47
    virtual short SelOnlyThisRowOW(long, short) { return 0; }            // 48
    virtual short SelectRowOW(long, short) { return 0; }                 // 49
    virtual short ShowRowOW(long) { return 0; }                          // 50
    virtual short EnableDrawingOW(short) { return 0; }                   // 51
    virtual short InsertColumnOW(long, char*, long, long) { return 0; }  // 52
    virtual short SetRowDataValueOW(long, long) { return 0; }            // 53
    virtual long GetRowDataValueOW(long) { return 0; }                   // 54
    virtual short DeleteUniRowOW(long) { return 0; }                     // 55
    virtual long AddRowOW(long) { return -1; }                           // 56
    virtual long GetColWidthOW(long) { return 0; }                       // 57
    virtual short SetColWidthOW(long, long) { return 0; }                // 58: does nothing

    void CacheDirty() override { mChanged = 0; }
    short IsDirty() override { return mChanged; }
    void WAPInitOW() override;
    void WAPDeInitOW() override { DeleteAllRows(); }
    // Messages 1 and 2 write a list of records out into the array of the second parameter.
    void WAPMsgHandlerOW(long msg, long sub, CB_Array<long>* params) override;

    // --- Records (kind 1).
    // Moves every nested array with key id out of array into a new row each (the list owns
    // them), drawing each row through the dialog; 1.
    short ReadListFromArray(CB_LLArray* array, long id);
    short ReadListFromArray(CX_LLArray* item, long id);
    // Hands every row's record back to the end of array; the rows keep no pointer to them.
    // 0 at the first row without a record, else 1.
    short WriteListToArray(CB_LLArray* array);
    short WriteListToArray(CX_LLArray* item);
    CX_LLArray* GetRowDataAsTypeArray(long row);
    CB_LLArray* GetRowDataAsArray(long row);
    // The item with that id in the row's record, or null.
    CX_LLTypeBase* GetFromRowData(long id, long row);
    short DisplayRowDataArray(long row);
    // Keeps a deep copy of the row's record for Paste; 1 when a copy was made.
    short Copy(long row);
    // A fresh copy of the kept record into the selected row (append: a new row), when the
    // dialog agrees; the dialog's answer, 1 without a kept record.
    short Paste(short append);

    // Column widths: W = frame width - 20; each column trunc(W / 100 * percent); the last one
    // takes the rest unless that is negative.
    static void ColumnWidths(long frameWidth, const long* percents, long count, long* widths);
    // The column arrays of the options (key 22: each nested array holding key 23) and their
    // widths in a frame of that width; none without options.
    static void ColumnsFromOptions(CB_LLArray* options, long frameWidth, std::vector<CB_LLArray*>& columns,
                                   std::vector<long>& widths);
    // A column's title (key 21, a text per language) in the user's language, through the
    // dialog's description; empty when the column has none.
    static void ColumnTitle(COS_Dlog* dialog, CB_LLArray* column, CString& title);

    long AddRow(long position);
    long CountRows() { return CountRowsOW(); }
    long CountCols() { return CountColsOW(); }
    long GetRowData(long row);
    short SetRowData(long row, long value);
    short SetRowDataString(char* text, long row);
    short SetRowDataString(CString* text, long row);  // the list takes the string
    CString* GetRowDataString(long row);
    // Pointer-wide values through a buffer: at most size bytes are read or written, a shorter
    // value is zero-filled. 0, or kZIMErr_NotSupported without a row.
    static long GetRowDataSize(long) { return static_cast<long>(sizeof(long)); }
    short SetRowData(long row, void* data, long size);
    short GetRowData(long row, void* buffer, long size);
    void* GetRowDataPtr(long row) { return reinterpret_cast<void*>(GetRowData(row)); }
    // Stores the pointer without changing the kind and without freeing the row's value: with
    // an owning kind the list owns what it is handed. kZIMErr_NotSupported without that row.
    short SetRowDataPtr(void* data, long row);
    // Row-data objects (kind 3): the list owns and deletes them with their rows.
    short SetListRowData(CZIMListRowData* data, long row);
    short SetListRowData(long first, long second, char* text, long row);
    CZIMListRowData* GetListRowData(long row);
    // The first row whose value, read into buffer, equals length bytes of key; without a
    // buffer an own one is used and length is the value's width. A length outside 1 .. the
    // value's width matches nothing (the value has no more bytes). -1.
    long FindRowData(void* key, long length, void* buffer);
    long GetDataKind() const { return mKind; }

    short SetColText(char* text, long col, long row);
    short GetColText(CString& text, long col, long row);
    // Wide and UTF-8 forms; a missing row answers -1 here too.
    short SetColText(CWString& text, long col, long row);
    short SetColTextUTF8(char* utf8, long col, long row);
    short GetColText(CWString& text, long col, long row);
    short GetColTextUTF8(CString& text, long col, long row);
    // The container item with that id rendered as text (empty when it is no text or number).
    short SetColText(CB_LLArray* array, long id, long col, long row);
    short SetColTextUTF8(CB_LLArray* array, long id, long col, long row);
    short SetColsText(CString& table, long row);
    short SetColsTextUTF8(CString& table, long row);  // cells taken as UTF-8
    short AddRowsColsText(CString& table);
    short AddRowsColsTextUTF8(CString& table);
    short GetColsText(CString& table, long row);

    // Adds a row at the end and sets its columns from the formatted table row (the framework's
    // formatting into a growing text, so a long row cannot overflow). The new row, or -1.
    long AddRowSprintf(char* format, ...);
    long AddRowSprintfUTF8(char* format, ...);
    long InsRowSprintf(long position, char* format, ...);
    long InsRowSprintfUTF8(long position, char* format, ...);
    // Formats into one column; SetColText's answer, -1 without a row.
    short SetColSprintf(long col, long row, char* format, ...);
    // The first row whose column text equals text byte for byte; -1.
    long ExistColText(char* text, long col);
    long ExistColText(CString& text, long col);
    long ExistColTextUTF8(CString& text, long col);  // compares the UTF-8 form of each cell

    short CopyRow(long from, long to);
    short SwapRows(long a, long b);
    short Sort(long col, short ascending);
    long MoveRowUp(long row);
    long MoveRowDown(long row);
    short DeleteRow(long row);
    short DeleteSelectedRows();
    short DeleteAllRows();

    long SelOnlyThisRow(long row, short show);
    short ZIM_Selectrow(long row, short select);  // selecting also shows the row; 0
    short SelRow(long row) { return ZIM_Selectrow(row, 1); }
    short UnSelRow(long row);                     // negative: the first selected row
    void UnSelAllRows();
    short AnyRowSelected();
    short MoveRowUpOK(long row);
    short MoveRowDownOK(long row);
    // Deletes the row; a negative row is the first selected one, and the row that moves into
    // its place becomes selected and shown.
    short DeleteRowAdjustSel(long row);
    short DeleteRowAdjustSelRowData(long row) { return DeleteRowAdjustSel(row); }
    long FindRowDataPtr(void* pointer);  // -1 when no row holds it
    long GetColInteger(long col, long row);
    void SetupNextRow();
    short NextRow(long& row);
    void SetupNextSelRow() { mCursor = -1; }
    short NextSelRow(long& row);
    // With first set: the first selected row (first is cleared); else the next one after the
    // last answered. -1 at the end.
    long NextSelRow(short& first);
    long NextSelRow() { return GetFirstSelectionOW(); }
    short IsRowSelected(long row) { return IsRowSelectedOW(row); }
    short ShowRow(long row);   // negative: the first selected row; 0 without a row
    short SwapRows();          // the first two selected rows; nothing with fewer
    long CountSelectedRows();

private:
    long Resolve(long row);
    short SetColsText(CString& table, long row, bool utf8);
    short AddRowsColsText(CString& table, bool utf8);
    long FormatRow(long position, bool utf8, char* format, va_list args);  // negative: the first selected row; -1 when none
    void FreeData(long value);
    // Gives the row (resolved as Resolve does) an owned value of the kind: the list's kind
    // becomes kind, the row's old value is freed unless it is the same. kZIMErr_Missing
    // without such a row, else the platform's answer.
    short SetOwnedData(long row, long kind, long value);
    void Changed();

    short mChanged = 0;
    long mKind = kListData_Plain;
    long mCursor = -1;
    long mEnd = 0;
    CX_LLArray* mCopied = nullptr;
};
