// IOS_TableMergeHelper.h — the table merge helper (object identifier 25): an outside object
// that a registered host or a framework plug-in module supplies through the core's factory.
// It gives the table fill its data rows, merged cells, fill colours, groups and cell styles.
// Places the table adapter does not call keep their position only. Never reorder.
#pragma once

class IOS_Table;
struct IOS_TableInfo;

class IOS_TableMergeHelper {
public:
    virtual void Release() = 0;                                                 // slot 0
    // 0 when the helper took the data and the table.
    virtual short Init(IOS_TableInfo* info, IOS_Table* table) = 0;              // slot 1
    // Rows (columns) the cell at a table row spans downward (to the right); 0 none.
    virtual long GetRowsToMerge(long column, long tableRow) = 0;                // slot 2
    virtual long GetColsToMerge(long column, long tableRow) = 0;                // slot 3
    // The text of a data cell, zero-terminated; null for none.
    virtual char* GetCellText(long column, long dataRow) = 0;                   // slot 4
    virtual long Reserved5() = 0;                                               // slot 5
    virtual long Reserved6() = 0;                                               // slot 6
    virtual long GetRowCount() = 0;                                             // slot 7
    virtual long GetColCount() = 0;                                             // slot 8
    // The size to use when the helper has none of its own.
    virtual void SetSize(long columns, long rows) = 0;                          // slot 9
    // Colour name and tint (a measure text) of a cell's fill; null for none.
    virtual char* GetFillColor(long column, long tableRow) = 0;                 // slot 10
    virtual char* GetFillTint(long column, long tableRow) = 0;                  // slot 11
    // 1 when a group of rows starts at the table row.
    virtual short IsGroupStart(long tableRow) = 0;                              // slot 12
    // The cell style's name in UTF-8; empty for none.
    virtual char* GetCellStyle(long column, long tableRow) = 0;                 // slot 13

protected:
    ~IOS_TableMergeHelper() = default;
};
