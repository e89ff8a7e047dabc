// DateTimeUtils.h — the platform's clock: seconds since 1904-01-01 00:00 local time, and the
// conversions between that count and POSIX time for other stand-in code.
#pragma once
#include <ctime>

#include "MacTypes.h"

// The current time as seconds since 1904 in local time.
void GetDateTime(unsigned long* secs);

// The local-time count of an instant, using the zone's offset at that instant (not today's),
// so a summer date stays a summer date. The count covers 1904 to early 2040; instants before
// give 0, instants after give 0xFFFFFFFF.
UInt32 QMMacLocalSecondsFromPosix(time_t t);
// The instant of a local-time count, read as the wall-clock time of the zone on that date.
// A wall-clock time that occurs twice (the hour the clocks go back) gives one of the two.
time_t QMPosixFromMacLocalSeconds(UInt32 secs);

// A date broken into its fields, as the clock control keeps it: 14 16-bit words.
union LongDateRec {
    struct {
        short era, year, month, day, hour, minute, second, dayOfWeek, dayOfYear, weekOfYear, pm, res1, res2, res3;
    } ld;
    short list[14];
};
