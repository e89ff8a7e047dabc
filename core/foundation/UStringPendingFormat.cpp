// UStringPendingFormat.cpp — temporary definitions of CString operations that answer "not done"
// until their real definitions land; delete each one as its real one arrives.
#include "UString.h"
#include "ZIM_ErrorCodes.h"

// Replaced when the format operations land.
short CString::Sprintf(char*, ...)
{
    return 0;
}

// Replaced when the format operations land.
short CString::SprintfAdd(char*, ...)
{
    return kZIMErr_NotImplemented;
}

// Replaced when the profile operations land.
long CString::GetProfileDataInt(char*, char*, long deflt)
{
    return deflt;
}

// Replaced when the profile operations land.
short CString::SetProfileData(char*, char*, char*)
{
    return kZIMErr_NotImplemented;
}

// Replaced when the profile operations land.
short CString::SetProfileDataInt(char*, char*, long)
{
    return kZIMErr_NotImplemented;
}

// Replaced when the profile operations land.
short CString::GetProfileData(char*, char*, char*, CString& result)
{
    result.SetNil();
    return kZIMErr_NotImplemented;
}

// Replaced when ZIM_GetCSTRItem (string lists) lands.
short CString::Set(long, long)
{
    SetNil();
    return 0;
}
