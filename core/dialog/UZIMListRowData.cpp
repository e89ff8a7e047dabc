// UZIMListRowData.cpp — the default hooks of list row-data objects.
#include "dialog/UZIMListRowData.h"

#include "foundation/UString.h"

// Default row hooks that do no work on the row: they leave each message pointer as the caller
// passed it. Every hook with a result answers 1 except doPrepareDeleteRow, which answers 0.
CZIMListRowData::CZIMListRowData(long first, long second, char*) : mFirst(first), mSecond(second) {}

CZIMListRowData::~CZIMListRowData() = default;

short CZIMListRowData::doDelete(long, char*&)
{
    return 1;
}

short CZIMListRowData::doGetDiaplayRowData(CString& text)
{
    text.Set(const_cast<char*>(""));
    return 1;
}

short CZIMListRowData::doPrepareDeleteRow(long, char*&)
{
    return 0;
}

short CZIMListRowData::doLoadRowData(char*)
{
    return 1;
}

short CZIMListRowData::doSaveRowData(CString&)
{
    return 1;
}

short CZIMListRowData::doExecuteStop(long, char*&)
{
    return 1;
}

short CZIMListRowData::doExecuteRow(long& next, long row, char*&)
{
    // Written even though nothing ran, so a caller stepping by next moves forward: row 4 gives 5.
    next = row + 1;
    return 1;
}
