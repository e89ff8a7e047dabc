// UTCUtils.cpp — the time-form conversions of UTCUtils.h over the C library's time zone
// rules.
#include "CoreServices/UTCUtils.h"

#include <cmath>
#include <cstdint>
#include <ctime>

namespace {

// Seconds from 1904-01-01 to 2001-01-01 (97 years, 24 of them leap years) and to 1970.
constexpr double kSeconds1904To2001 = 3061152000.0;
constexpr int64_t kSeconds1904To1970 = 2082844800;
// The 48-bit second count of a UTC date-time record.
constexpr double kLastUTCSecond = 281474976710655.0;

// The zone's offset from UTC at that moment, in seconds.
bool OffsetAt(double posixSeconds, long* offset)
{
    if (!(posixSeconds > -1e15 && posixSeconds < 1e15))
        return false;
    time_t t = static_cast<time_t>(std::floor(posixSeconds));
    struct tm local;
    if (localtime_r(&t, &local) == nullptr)
        return false;
    *offset = local.tm_gmtoff;
    return true;
}

}  // namespace

OSStatus UCConvertUTCDateTimeToCFAbsoluteTime(const UTCDateTime* iUTCDate, CFAbsoluteTime* oCFTime)
{
    if (iUTCDate == nullptr || oCFTime == nullptr)
        return paramErr;
    double seconds = static_cast<double>((static_cast<uint64_t>(iUTCDate->highSeconds) << 32) | iUTCDate->lowSeconds);
    *oCFTime = seconds - kSeconds1904To2001 + static_cast<double>(iUTCDate->fraction) / 65536.0;
    return noErr;
}

OSStatus UCConvertCFAbsoluteTimeToUTCDateTime(CFAbsoluteTime iCFTime, UTCDateTime* oUTCDate)
{
    if (oUTCDate == nullptr)
        return paramErr;
    if (std::isnan(iCFTime))
        return kIllegalClockValueErr;
    double since1904 = iCFTime + kSeconds1904To2001;
    if (since1904 < 0.0)
        return kUTCUnderflowErr;
    double whole = std::floor(since1904);
    if (whole > kLastUTCSecond)
        return kUTCOverflowErr;
    uint64_t secs = static_cast<uint64_t>(whole);
    oUTCDate->highSeconds = static_cast<UInt16>(secs >> 32);
    oUTCDate->lowSeconds = static_cast<UInt32>(secs);
    oUTCDate->fraction = static_cast<UInt16>(std::floor((since1904 - whole) * 65536.0));
    return noErr;
}

OSStatus UCConvertCFAbsoluteTimeToLongDateTime(CFAbsoluteTime iCFTime, LongDateTime* oLongDate)
{
    if (oLongDate == nullptr)
        return paramErr;
    double posix = std::floor(iCFTime) + kCFAbsoluteTimeIntervalSince1970;
    long offset = 0;
    if (!OffsetAt(posix, &offset))
        return std::isnan(iCFTime) ? OSStatus(kIllegalClockValueErr)
                                   : (iCFTime < 0 ? OSStatus(kUTCUnderflowErr) : OSStatus(kUTCOverflowErr));
    *oLongDate = static_cast<LongDateTime>(posix) + offset + kSeconds1904To1970;
    return noErr;
}

OSStatus UCConvertCFAbsoluteTimeToSeconds(CFAbsoluteTime iCFTime, UInt32* oSetTime)
{
    if (oSetTime == nullptr)
        return paramErr;
    LongDateTime local;
    OSStatus err = UCConvertCFAbsoluteTimeToLongDateTime(iCFTime, &local);
    if (err != noErr)
        return err;
    if (local < 0)
        return kUTCUnderflowErr;
    if (local > static_cast<LongDateTime>(UINT32_MAX))
        return kUTCOverflowErr;
    *oSetTime = static_cast<UInt32>(local);
    return noErr;
}

void LongSecondsToDate(const LongDateTime* lSecs, LongDateRec* lDate)
{
    if (lSecs == nullptr || lDate == nullptr)
        return;
    *lDate = LongDateRec{};
    time_t wall = static_cast<time_t>(*lSecs - kSeconds1904To1970);
    struct tm parts;
    if (gmtime_r(&wall, &parts) == nullptr)
        return;
    lDate->year = static_cast<short>(parts.tm_year + 1900);
    lDate->month = static_cast<short>(parts.tm_mon + 1);
    lDate->day = static_cast<short>(parts.tm_mday);
    lDate->hour = static_cast<short>(parts.tm_hour);
    lDate->minute = static_cast<short>(parts.tm_min);
    lDate->second = static_cast<short>(parts.tm_sec);
    lDate->dayOfWeek = static_cast<short>(parts.tm_wday + 1);
    lDate->dayOfYear = static_cast<short>(parts.tm_yday + 1);
    lDate->weekOfYear = static_cast<short>(parts.tm_yday / 7 + 1);
    lDate->pm = parts.tm_hour >= 12 ? 1 : 0;
}
