// UTCUtils.h — conversions between the platform's time forms: absolute time (seconds since
// 2001-01-01 UTC), the UTC date-time record (seconds since 1904 UTC in 48 bits and 1/65536
// fractions), the long local count (seconds since 1904-01-01 00:00 local time, 64-bit), the
// classic 32-bit local count, and the broken-down local date record.
#pragma once
#include "CoreFoundation/CFDate.h"
#include "CoreServices/Files.h"

typedef SInt64 LongDateTime;

// The parts of a local date and time; dayOfWeek 1 is Sunday, dayOfYear 1 is 1 January.
struct LongDateRec {
    short era;   // 0: the common era
    short year;
    short month;
    short day;
    short hour;
    short minute;
    short second;
    short dayOfWeek;
    short dayOfYear;
    short weekOfYear;
    short pm;
    short res1;
    short res2;
    short res3;
};

enum : OSStatus {
    kUTCUnderflowErr = -8850,   // before the first moment the target form can hold
    kUTCOverflowErr = -8851,    // after the last one
    kIllegalClockValueErr = -8852,
};

OSStatus UCConvertUTCDateTimeToCFAbsoluteTime(const UTCDateTime* iUTCDate, CFAbsoluteTime* oCFTime);
OSStatus UCConvertCFAbsoluteTimeToUTCDateTime(CFAbsoluteTime iCFTime, UTCDateTime* oUTCDate);
// The local count uses the zone's offset at that moment (a summer date keeps summer time).
OSStatus UCConvertCFAbsoluteTimeToLongDateTime(CFAbsoluteTime iCFTime, LongDateTime* oLongDate);
// Whole seconds, fractions dropped toward the past; kUTCUnderflowErr before 1904 and
// kUTCOverflowErr after the 32-bit count ends (early 2040).
OSStatus UCConvertCFAbsoluteTimeToSeconds(CFAbsoluteTime iCFTime, UInt32* oSetTime);
// The calendar parts of a long local count (the count is read as a wall-clock time).
void LongSecondsToDate(const LongDateTime* lSecs, LongDateRec* lDate);
