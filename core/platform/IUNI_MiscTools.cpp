// IUNI_MiscTools.cpp — the miscellaneous-tools service object: thin forwarders to the
// operating-system helpers and to the formatting dialect.
#include "platform/IUNI_MiscTools.h"

#include "IOS_String.h"
#include "foundation/OS_DataHelpers.h"
#include "foundation/UString.h"
#include "foundation/ZIM_GlobalHelpers.h"
#include "foundation/ZIM_Format.h"

IUNI_MiscTools::~IUNI_MiscTools() = default;

void IUNI_MiscTools::Release()
{
    delete this;
}

long IUNI_MiscTools::Random()
{
    return OS_Random();
}

long IUNI_MiscTools::GetRandom(long low, long high)
{
    return OS_GetRandom(static_cast<unsigned short>(low), static_cast<unsigned short>(high));
}

unsigned long IUNI_MiscTools::TickCount()
{
    return OS_TickCount();
}

long IUNI_MiscTools::Curtime()
{
    return ZIM_Curtime();
}

short IUNI_MiscTools::Sprintf(IOS_String* out, char* format, va_list arguments)
{
    if (out == nullptr)
        return 0;
    out->SetNil();
    CString text;
    short result = ZIM_Vsprintf(text, format, arguments);
    if (result == 1)
        out->Set(text.Get());
    return result;
}

void IUNI_MiscTools::MenuGetTextKeepShortCut(IOS_ApplicationMenu*, MenuRef, long, char*)
{
}
