// ZIM_GlobalTime.cpp — calendar time of the C library: now, differences, and a local time
// made from its parts.
#include <ctime>

#include "foundation/UString.h"
#include "foundation/ZIM_GlobalHelpers.h"

namespace {
long (*gCurtimeHook)() = nullptr;
}

void ZIM_SetCurtimeHook(long (*hook)())
{
    gCurtimeHook = hook;
}

long ZIM_Curtime()
{
    if (gCurtimeHook != nullptr)
        return gCurtimeHook();
    return static_cast<long>(time(nullptr));
}

double ZIM_DifferenzTime(long t0, long t1)
{
    return difftime(static_cast<time_t>(t1), static_cast<time_t>(t0));
}

long ZIM_DifferenzTimeDays(long t0, long t1)
{
    return static_cast<long>(ZIM_DifferenzTime(t0, t1) / 3600 / 24);
}

long ZIM_MkTime(short day, short month, short year, short hour, short minute, short second)
{
    struct tm t = {};
    t.tm_mday = day;
    t.tm_mon = month - 1;
    t.tm_year = year - 1900;
    // Hour, minute and second are taken as counting from 1, each lowered by one unless it is
    // 0: stored times and callers depend on this, so 13:01:01 stands for 12:00:00.
    t.tm_hour = hour != 0 ? hour - 1 : 0;
    t.tm_min = minute != 0 ? minute - 1 : 0;
    t.tm_sec = second != 0 ? second - 1 : 0;
    t.tm_isdst = 0;
    return static_cast<long>(mktime(&t));
}

long ZIM_MkTimeStr(CString* text)
{
    if (text == nullptr)
        return -1;
    short parts[6];
    for (long col = 1; col <= 6; ++col)
        parts[col - 1] = static_cast<short>(text->GetCellAsLong(col, 1));
    return ZIM_MkTime(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]);
}
