// UStringPendingFormat.cpp — temporary definitions of CString operations that answer "not done"
// until their real definitions land; delete each one as its real one arrives.
#include "UString.h"
#include "ZIM_ErrorCodes.h"

// Replaced when ZIM_GetCSTRItem (string lists) lands.
short CString::Set(long, long)
{
    SetNil();
    return 0;
}
