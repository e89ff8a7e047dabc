// OS_FindApplication.h — finding installed applications in the applications folder by
// their creator code, and listing them by version.
#pragma once
#include "IOS_String.h"
#include "IOS_WString.h"
#include "foundation/UString.h"

// The colon path of the first application bundle (bytewise name order) whose package type is
// 'APPL' and whose creator is the given one. 0, or -43 when none is found.
short OS_ShellFindApplicationByType(IOS_String* out, long unused, unsigned long creator);
short OS_ShellFindApplicationByTypeW(IOS_WString* out, long unused, unsigned long creator);
// Appends a row "major.minor.bugfix\tversion text\tcolon path\r" for each such application
// whose version lies between the lowest and highest version texts (both majors non-zero).
// 0 when at least one row was written, else -43.
short OS_FindApplicationByVersion(char* unused, unsigned long creator, CString* out, char* lowest, char* highest);
short OS_FindApplicationByVersionW(IOS_WString* unused, unsigned long creator, IOS_WString* out,
                                   IOS_WString* lowest, IOS_WString* highest);
