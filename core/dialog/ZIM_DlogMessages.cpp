// ZIM_DlogMessages.cpp — ZIM_StrMessage and OS_StrMessage: format a message text and show it.
#include "dialog/ZIM_DlogMessages.h"

#include <cstdarg>

#include "dialog/UOS_DlogMgr.h"
#include "foundation/UString.h"
#include "foundation/ZIM_Format.h"
#include "foundation/ZIM_GlobalHelpers.h"

namespace {

// The format is item index of string list list, or (list < 1) the first variable argument.
void FormatMessage(CString& out, long list, long index, va_list args)
{
    CString format;
    char* fmt = nullptr;
    if (list >= 1) {
        format.Set(list, index);
        fmt = format.Get();
    } else {
        // Taking the format moves args on, so ZIM_Vsprintf begins with the argument after it.
        fmt = va_arg(args, char*);
    }
    // A null format gives an empty text, and the callers still show their message.
    if (fmt == nullptr) {
        out.Set(const_cast<char*>(""));
        return;
    }
    ZIM_Vsprintf(out, fmt, args);
}

}  // namespace

long ZIM_StrMessage(long flags, long list, long index, ...)
{
    CString text;
    va_list args;
    va_start(args, index);
    FormatMessage(text, list, index, args);
    va_end(args);
    COS_DlogMgr* mgr = ZIM_GetDlogMgr();
    // Without a dialog manager nothing is shown, and 0 matches none of the button numbers 4, 5 and
    // 6.
    if (mgr == nullptr)
        return 0;
    return mgr->ZIMX_StrMessage(flags, text.Get(), const_cast<char*>("Message"));
}

long OS_StrMessage(short alertType, long list, long index, ...)
{
    CString text;
    va_list args;
    va_start(args, index);
    FormatMessage(text, list, index, args);
    va_end(args);
    // The finished text goes in as an argument of "%s", so a percent sign in it, as in "50% done",
    // is not formatted a second time.
    AlertCStr(alertType, 0, 0, const_cast<char*>("%s"), text.Get());
    return 0;
}

long ZIM_ReportDlogItemMissing()
{
    static bool reporting = false;
    if (reporting)
        return 0;
    // Set before the box opens, because the box can call back into this function while it is being
    // built; that inner call returns 0. Clearing it afterwards lets the next faulty dialog report
    // again.
    reporting = true;
    long result = ZIM_StrMessage(0x102, 0, 0, "%s", "Error WAP Initalize ( Item is nil )");
    reporting = false;
    return result;
}
