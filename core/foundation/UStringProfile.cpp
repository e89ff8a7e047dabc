// UStringProfile.cpp — CString's profile members: single values of the profile text the
// string holds, read and written through ZIM_Profile.h.
#include <cstdio>

#include "foundation/UString.h"
#include "foundation/ZIM_Profile.h"

short CString::GetProfileData(char* section, char* key, char* deflt, CString& result)
{
    return ZIM_StrGetProfileString(section, key, deflt, result, *this);
}

short CString::SetProfileData(char* section, char* key, char* value)
{
    return ZIM_StrSetProfileString(section, key, value, *this);
}

long CString::GetProfileDataInt(char* section, char* key, long deflt)
{
    long value = deflt;
    ZIM_StrGetProfileValue(section, key, deflt, &value, *this);
    return value;
}

short CString::SetProfileDataInt(char* section, char* key, long value)
{
    char number[32];
    snprintf(number, sizeof number, "%ld", value);
    return SetProfileData(section, key, number);
}
