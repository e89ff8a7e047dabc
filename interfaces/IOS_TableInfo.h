// IOS_TableInfo.h — the description of the data a table is filled from, handed to
// IOS_Table::AdjustTable by the caller. Only the caller's side makes it; the table adapter
// calls slots 2 and 3. Never reorder.
#pragma once

// Cell flags of the data.
enum : long {
    kTableInfoTaggedText = 2,  // the cell's text is tagged text
    kTableInfoUTF8 = 4,        // the cell's text is UTF-8
};

struct IOS_TableInfo {
    virtual void Release() = 0;                                   // slot 0
    virtual long Reserved1() = 0;                                 // slot 1
    virtual long GetColCount() = 0;                               // slot 2
    virtual long GetCellFlags(long column, long dataRow) = 0;     // slot 3

protected:
    ~IOS_TableInfo() = default;
};
