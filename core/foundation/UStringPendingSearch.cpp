// UStringPendingSearch.cpp — temporary definitions of CString operations that answer "not done"
// until their real definitions land; delete each one as its real one arrives.
#include "UString.h"
#include "ZIM_ErrorCodes.h"

// Replaced when the search operations land.
long CString::Find(long, char*, long, short)
{
    return -1;
}

// Replaced when the search operations land.
long CString::Replace(long, char*, long, char*, long, short)
{
    return -1;
}

// Replaced when the search operations land.
long CString::ReplaceAll(long, char*, char*, short)
{
    return 0;
}

// Replaced when the search operations land.
void CString::ToLower()
{
}

// Replaced when the search operations land.
void CString::ToUpper()
{
}

// Replaced when the search operations land.
short CString::GetClipboard()
{
    return 0;
}

// Replaced when the search operations land.
short CString::SetClipboard()
{
    return 0;
}

// Replaced when the search operations land.
short CString::IsDigit()
{
    return 0;
}

// Replaced when the search operations land.
short CString::IsAlpha()
{
    return 0;
}

// Replaced when the search operations land.
short CString::IsAlphaNum()
{
    return 0;
}

// Replaced when the search operations land.
short CString::IsLower()
{
    return 0;
}

// Replaced when the search operations land.
short CString::IsUpper()
{
    return 0;
}

// Replaced when the search operations land.
long CString::FindBackward(long, char*, long, short)
{
    return -1;
}

// Replaced when the search operations land.
long CString::FindInRange(long, long, char*, long, short)
{
    return -1;
}

// Replaced when the search operations land.
long CString::FindWild(long&, char*)
{
    return -1;
}

// Replaced when the search operations land.
long CString::FindWild(long&, char*, CString&)
{
    return -1;
}

// Replaced when the search operations land.
long CString::FindChar(long)
{
    return -1;
}

// Replaced when the search operations land.
long CString::FindCharNotEqu(long)
{
    return -1;
}

// Replaced when the search operations land.
long CString::FindChars(char*)
{
    return -1;
}

// Replaced when the search operations land.
long CString::FindCharsNotEqu(char*)
{
    return -1;
}

// Replaced when the search operations land.
long CString::FindCharsBackward(char*, long)
{
    return -1;
}

// Replaced when the search operations land.
long CString::FindCharsNotEquBackward(char*)
{
    return -1;
}

// Replaced when the search operations land.
long CString::Replace(long, char*, char*, short)
{
    return -1;
}

// Replaced when the search operations land.
long CString::ReplaceWild(long, char*, char*, long, CString*)
{
    return -1;
}

// Replaced when the search operations land.
long CString::ReplaceWildAll(long, char*, char*, long)
{
    return 0;
}

// Replaced when the search operations land.
long CString::ReplaceWild(long, char*, CStringReplaceWildHook*, long)
{
    return -1;
}

// Replaced when the search operations land.
long CString::ReplaceWildAll(long, char*, CStringReplaceWildHook*, long)
{
    return 0;
}

// Replaced when the search operations land.
void CString::ReplaceAllChars(char*, long)
{
}

// Replaced when the search operations land.
void CString::ReplaceArray(char*, char*)
{
}

// Replaced when the search operations land.
long CString::DelUntil(long, char*, long, short)
{
    return -1;
}

// Replaced when the search operations land.
long CString::DelUntilBackward(long, char*, long, short)
{
    return -1;
}

// Replaced when the search operations land.
short CString::Extract(CString&, long, long)
{
    return 0;
}

// Replaced when the search operations land.
short CString::ExtractFrom(CString&, long, long)
{
    return 0;
}

// Replaced when the search operations land.
long CString::RightTrimChars(char*)
{
    return -1;
}

// Replaced when the search operations land.
long CString::LeftTrimChars(char*)
{
    return -1;
}

// Replaced when the search operations land.
long CString::TrimChars(char*)
{
    return -1;
}

// Replaced when the search operations land.
short CString::IsPrint()
{
    return 0;
}

// Replaced when the search operations land.
short CString::IsCharDigit(long)
{
    return 0;
}

// Replaced when the search operations land.
short CString::IsCharAlpha(long)
{
    return 0;
}

// Replaced when the search operations land.
short CString::IsCharAlphaNum(long)
{
    return 0;
}

// Replaced when the search operations land.
short CString::IsCharLower(long)
{
    return 0;
}

// Replaced when the search operations land.
short CString::IsCharUpper(long)
{
    return 0;
}

// Replaced when the search operations land.
short CString::IsCharPrint(long)
{
    return 0;
}

// Replaced when the search operations land.
void CString::ReplaceEscCharacters()
{
}

// Replaced when the search operations land.
void CString::ToAnsiDate(long)
{
}

// Replaced when the search operations land.
void CString::ToAnsiDate(tm*)
{
}

// Replaced when the search operations land.
void CString::ToAnsiDate(short, short, short)
{
}

// Replaced when the search operations land.
void CString::SetDate(long, long)
{
}

// Replaced when the search operations land.
void CString::SetTime(long, long)
{
}
