// IOS_Table.h — one table of the current document (object identifier 23). The core makes no
// call to it; the table is part of the contract with the hosts, so the 14 slots keep one
// order. Never reorder. Slots 12 and 13 have bodies here that a host may keep: they answer
// 29015, the operation is not implemented.
#pragma once

class IOS_FixedValue;
class IOS_String;
struct IOS_TableInfo;

class IOS_Table {
public:
    virtual void Release() = 0;                                                   // slot 0
    virtual short Initalize(long box) = 0;                                        // slot 1
    virtual short SetTableFlag(long flags) = 0;                                   // slot 2
    virtual long GetTableFlag() = 0;                                              // slot 3
    virtual short AdjustTable(IOS_TableInfo* info) = 0;                           // slot 4
    virtual long GetColFlag(long column) = 0;                                     // slot 5
    virtual short HasFirstRowMergedCells() = 0;                                   // slot 6
    virtual short UnMergeFirstRow() = 0;                                          // slot 7
    virtual long GetPrevTable() = 0;                                              // slot 8
    virtual long GetNextTable() = 0;                                              // slot 9
    virtual short LinkTableTo(long box) = 0;                                      // slot 10
    virtual short SetTableHeight(IOS_FixedValue* height) = 0;                     // slot 11
    virtual short ResetToTable(long) { return 29015; }                            // slot 12
    virtual short GetAllTableCellStylesNames(IOS_String*) { return 29015; }       // slot 13

protected:
    ~IOS_Table() = default;
};
