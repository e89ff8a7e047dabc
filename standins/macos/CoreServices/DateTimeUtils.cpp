// DateTimeUtils.cpp — the 1904-based local clock over the C library's time zone rules.
#include "CoreServices/DateTimeUtils.h"

#include <cstdint>

namespace {

// Seconds from 1904-01-01 to 1970-01-01: 66 years, 17 of them leap years.
constexpr int64_t kSeconds1904To1970 = 2082844800;

}  // namespace

UInt32 QMMacLocalSecondsFromPosix(time_t t)
{
    struct tm local;
    if (localtime_r(&t, &local) == nullptr)
        return t < 0 ? 0 : 0xFFFFFFFFu;
    int64_t secs = static_cast<int64_t>(t) + local.tm_gmtoff + kSeconds1904To1970;
    if (secs < 0)
        return 0;
    if (secs > static_cast<int64_t>(UINT32_MAX))
        return 0xFFFFFFFFu;
    return static_cast<UInt32>(secs);
}

time_t QMPosixFromMacLocalSeconds(UInt32 secs)
{
    // Break the count down as a wall-clock time, then let the zone rules of that date say
    // which instant it was.
    time_t wall = static_cast<time_t>(static_cast<int64_t>(secs) - kSeconds1904To1970);
    struct tm parts;
    gmtime_r(&wall, &parts);
    parts.tm_isdst = -1;
    return mktime(&parts);
}

void GetDateTime(unsigned long* secs)
{
    if (secs != nullptr)
        *secs = QMMacLocalSecondsFromPosix(time(nullptr));
}
