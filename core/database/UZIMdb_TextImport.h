// UZIMdb_TextImport.h — CZIMdb_TextImport, a delimited text file presented as a read-only
// database with one table: the file. Its login reads and parses the file into a grid of
// cells; its "command" is a selection of columns ("*", or column numbers such as "1;0").
#pragma once
#include <vector>

#include "database/UZIMdb.h"

// The text import's own flag word (profile "Import"/"Flags").
enum : long {
    kZIMTextImport_Header = 1,      // the first row holds the column names
    kZIMTextImport_SkipFirst = 2,   // the first row is not delivered as data
    kZIMTextImport_StripCR = 4,     // carriage returns are removed as well
    kZIMTextImport_UseSource = 8,   // the text comes from GetSourceText, not from the file
    kZIMTextImport_Latin1 = 32,     // the text is Windows Latin-1: converted to Mac Roman
    kZIMTextImport_Limit = 64,      // at most 1000 rows and 1000 columns
};

// End of the rows, and reading past the selected columns.
constexpr short kZIMTextImport_End = -108;

class CZIMdb_TextImport : public CZIMdb {
public:
    explicit CZIMdb_TextImport(long fFlags);
    // The same base state with an empty text, grid and selection.
    CZIMdb_TextImport(CZIMdb_TextImport& other);
    ~CZIMdb_TextImport() override;

    CZIMdb* doCreateCursor() override;   // null: no cursors
    short doCommit() override;
    short doRollback() override;
    short doDBExecCmdBuffer() override;
    short doDBNextRow() override;
    short doDBGetColDataLength(long& length) override;
    short doDBGetColAsChar(char* buffer, long& size) override;
    short doDBGetColAsString(CString& text) override;
    short doDBGetColAsLong(long& value) override;
    short doDBGetColAsBinary(COS_Handle& data) override;
    short doDBGetAllTables(CString& names) override;
    short doDBGetAllColsFromTable(CString& columns, char* table) override;
    short doDBGetColName(short column, CString& name) override;
    short doDBGetColDisplaySize(short column, short& size) override;
    short doDBLoginWithDlog(CString* profile) override;
    // Reads "Import": File, Flags, ColSeperator, RowSeperator; reads and parses the text.
    // 0; the read's error (-43 no file); -108 when the grid would be too large to hold.
    short doDBLogin(char* user, char* password, CString* profile) override;
    short doDBLogout(CString* profile) override;
    short doDBConnectionName(CString& name) override;
    using CZIMdb::doExecWithBlob;   // slot 23 keeps the base's -108
    virtual short doExecWithBlob(CString& sql, COS_Handle& data);   // slot 36: 0

    // Only the first character of each is used; null sets an empty separator.
    void SetSeperators(char* column, char* row);
    // The text of a grid cell; " " outside the grid.
    char* GetColText(long column, long row);
    // Points a grid cell at text (which must outlive the grid) when the cell is in the grid.
    void SetColText(char* text, long column, long row);
    short LogError(short code) { return code; }

    // The in-memory text that import flag 8 parses instead of the file.
    CString& GetSourceText() { return mSourceText; }
    long GetColumnCount() const { return mColumnCount; }
    long GetRowCount() const { return mRowCount; }
    // The line of the text (from 1) that grid row came from; 0 outside the grid.
    long GetSourceLine(long row) const;

    // Most cells a grid may have, and most cells per byte of text (a text counts as at least
    // 4096 bytes): a small hostile text (one long line, then many short ones) cannot make a
    // huge grid, while a table's text always holds at least a byte per cell.
    static constexpr long kMaxCells = 1L << 24;
    static constexpr long kCellsPerByte = 64;
    static constexpr long kSmallText = 4096;

protected:
    short ReadText();
    short ParseGrid();
    bool SelectedCell(long& column);
    // The current column's text measured by of (its number, its length): the text's code;
    // value is 0 unless the text was read.
    short ColumnMeasure(long& value, long (CString::*of)());

    CString mFileName;
    CString mText;
    CString mSourceText;
    std::vector<char*> mCells;     // row after row; points into mText or at mEmptyText
    CString mColSeperator;
    CString mRowSeperator;
    CString mEmptyText;
    long mImportFlags = 0;
    long mColumnCount = 0;
    long mRowCount = 0;
    long mMaxRows = 0;
    long mMaxCols = 0;
    std::vector<long> mSelection;
    std::vector<long> mRowLines;   // the source line of each grid row
};
