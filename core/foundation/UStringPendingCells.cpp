// UStringPendingCells.cpp — temporary definitions of CString operations that answer "not done"
// until their real definitions land; delete each one as its real one arrives.
#include "UString.h"
#include "ZIM_ErrorCodes.h"

// Replaced when the cells operations land.
short CString::FindRow(long, long& pos, long&)
{
    pos = -1;
    return 0;
}

// Replaced when the cells operations land.
short CString::FindCell(long, long, long& pos, long&)
{
    pos = -1;
    return 0;
}

// Replaced when the cells operations land.
short CString::AdjustArrayBounds(long, long)
{
    return kZIMErr_NotImplemented;
}

// Replaced when the cells operations land.
void CString::SetSeperators(char*, char*)
{
}

// Replaced when the cells operations land.
void CString::GetSeperators(char*, char*)
{
}

// Replaced when the cells operations land.
short CString::ExistCell(long, long)
{
    return 0;
}

// Replaced when the cells operations land.
void CString::DeleteCols(long, long, long)
{
}

// Replaced when the cells operations land.
void CString::DeleteRows(long, long)
{
}

// Replaced when the cells operations land.
short CString::AddCol(char*, short)
{
    return kZIMErr_NotImplemented;
}

// Replaced when the cells operations land.
short CString::AddColWithLong(long)
{
    return kZIMErr_NotImplemented;
}

// Replaced when the cells operations land.
void CString::AddRow()
{
}

// Replaced when the cells operations land.
short CString::GetCellAsString(char* buf, long, long)
{
    if (buf != nullptr)
        buf[0] = 0;
    return kZIMErr_NotImplemented;
}

// Replaced when the cells operations land.
char* CString::GetCellAsStringRet(long, long)
{
    return const_cast<char*>("");
}

// Replaced when the cells operations land.
long CString::GetCellAsLong(long, long)
{
    return 0;
}

// Replaced when the cells operations land.
short CString::SetCellWithString(char*, long, long, unsigned char)
{
    return 0;
}

// Replaced when the cells operations land.
short CString::SetCellWithLong(long, long, long)
{
    return 0;
}

// Replaced when the cells operations land.
short CString::CompareCell(char*, long, long)
{
    return 0;
}

// Replaced when the cells operations land.
long CString::CountCols(long)
{
    return -1;
}

// Replaced when the cells operations land.
long CString::CountRows()
{
    return 0;
}

// Replaced when the cells operations land.
void CString::SetSeperatorsWithCString(CString&)
{
}

// Replaced when the cells operations land.
void CString::GetSeperatorsWithCString(CString&, CString&)
{
}

// Replaced when the cells operations land.
short CString::AddColWithCString(CString&, short)
{
    return kZIMErr_NotImplemented;
}

// Replaced when the cells operations land.
long CString::NumElements(char*, char*)
{
    return 0;
}

// Replaced when the cells operations land.
short CString::GetCellAsCString(CString& out, long, long, unsigned char)
{
    out.SetNil();
    return 0;
}

// Replaced when the cells operations land.
char* CString::GetCellAsString(long, long)
{
    return const_cast<char*>("");
}

// Replaced when the cells operations land.
short CString::GetRowAsCString(CString& out, long)
{
    out.SetNil();
    return 0;
}

// Replaced when the cells operations land.
short CString::GetElement(CString& out, long, char*, char*)
{
    out.SetNil();
    return 0;
}

// Replaced when the cells operations land.
short CString::SetElement(CString&, long, char*, char*)
{
    return 0;
}

// Replaced when the cells operations land.
short CString::DeleteElement(long, char*, char*)
{
    return 0;
}

// Replaced when the cells operations land.
short CString::SetCellWithCString(CString&, long, long)
{
    return 0;
}

// Replaced when the cells operations land.
short CString::AddCol(CString&, short)
{
    return kZIMErr_NotImplemented;
}

// Replaced when the cells operations land.
short CString::AddCol(long)
{
    return kZIMErr_NotImplemented;
}

// Replaced when the cells operations land.
void CString::SetSeperators(CString&)
{
}

// Replaced when the cells operations land.
void CString::GetSeperators(CString&, CString&)
{
}

// Replaced when the cells operations land.
void CString::RemoveSeperators(CString*)
{
}

// Replaced when the cells operations land.
void CString::RestorSeperators(CString*)
{
}
