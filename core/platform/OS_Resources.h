// OS_Resources.h — resources of the framework's resource chain as plain OS_ functions:
// pictures, raw resource bytes and 'zimT' texts, optionally offset by the language.
#pragma once
#include <Carbon/Carbon.h>

#include "foundation/UOS_Handle.h"
#include "foundation/UString.h"

// A 'PICT' resource of the current resource chain (flag bit 1: a copy the caller owns, else
// the resource itself); null for other types or when missing.
Handle OS_GetResource(short id, ResType type, long flags, short unused);
// The resource (id plus the current language when addLanguage) copied into out: 1 when it
// exists, else 0.
short OS_Res_GetData(COS_Handle& out, short id, ResType type, short addLanguage);
short OS_Res_Exist(short id, ResType type, short addLanguage);
// The bytes of resource ('zimT', id [+ language]) as text into out (empty when missing); 0.
short OS_Res_GetString(CString* out, short id, long unused, short addLanguage);
