// UZIMListRowData.h — CZIMListRowData, the base of per-row data objects of list dialogs: hooks
// for loading, saving, displaying, deleting and executing a row, each harmless by default.
// A list item whose rows hold these (row-data kind 3) deletes each with its row.
#pragma once

#include "foundation/UZIM_Debug.h"

class CString;

class CZIMListRowData : public CZIM_Debug {
public:
    // The two numbers are kept for the derived class; the text is not kept.
    CZIMListRowData(long first, long second, char* text);
    // Copies nothing but the class: the numbers belong to the row the original serves.
    CZIMListRowData(const CZIMListRowData&) : CZIM_Debug() {}
    CZIMListRowData& operator=(const CZIMListRowData&) = delete;
    ~CZIMListRowData() override;

    virtual short doDelete(long row, char*& message);
    virtual short doGetDiaplayRowData(CString& text);  // empties text; 1
    virtual short doPrepareDeleteRow(long row, char*& message);
    virtual short doLoadRowData(char* data);
    virtual short doSaveRowData(CString& data);
    virtual short doExecuteStop(long row, char*& message);
    // next = row + 1: by default execution goes on with the following row.
    virtual short doExecuteRow(long& next, long row, char*& message);
    virtual void DeleteCursor() {}

    long FindBalanceDown(long, long, long, char*&) { return -1; }
    long FindBalanceUp(long, long, long, char*&) { return -1; }

    long GetFirst() const { return mFirst; }
    long GetSecond() const { return mSecond; }

protected:
    long mFirst = 0;
    long mSecond = 0;
};
