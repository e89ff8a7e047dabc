// The platform's time forms: UTC date-time records, absolute time, the long and the 32-bit
// local counts since 1904, the calendar record, and date formatters in each style.
#include <gtest/gtest.h>

#include <CoreFoundation/CFAbsoluteTime.h>
#include <CoreFoundation/CFDateFormatter.h>
#include <CoreServices/UTCUtils.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "qm_test_support.h"
#include "testing.h"

namespace {

using qm_test::ScopedEnv;
using qm_test::ScopedZone;

// 2001-07-01 00:00:00 UTC: 181 days into the year.
constexpr CFAbsoluteTime kJuly1 = 15638400.0;

std::string Text(CFStringRef s)
{
    char buf[256] = {};
    if (s == nullptr || !CFStringGetCString(s, buf, sizeof buf, kCFStringEncodingUTF8))
        return "<null>";
    return buf;
}

TEST(TimeForms, UTCRecordsAndAbsoluteTimeMeetAt2001)
{
    UTCDateTime utc = {};
    utc.lowSeconds = 3061152000u;   // 1904 to 2001
    utc.fraction = 0x8000;
    CFAbsoluteTime at = -1;
    ASSERT_EQ(UCConvertUTCDateTimeToCFAbsoluteTime(&utc, &at), noErr);
    EXPECT_DOUBLE_EQ(at, 0.5);
    UTCDateTime back = {};
    ASSERT_EQ(UCConvertCFAbsoluteTimeToUTCDateTime(at, &back), noErr);
    EXPECT_EQ(back.lowSeconds, utc.lowSeconds);
    EXPECT_EQ(back.fraction, utc.fraction);
    UTCDateTime far = {};
    far.highSeconds = 1;   // past the 32-bit count
    ASSERT_EQ(UCConvertUTCDateTimeToCFAbsoluteTime(&far, &at), noErr);
    EXPECT_DOUBLE_EQ(at, 4294967296.0 - 3061152000.0);
    EXPECT_EQ(UCConvertCFAbsoluteTimeToUTCDateTime(-3061152001.0, &back), kUTCUnderflowErr);
}

TEST(TimeForms, LocalCountsUseTheZoneOfThatMoment)
{
    ScopedZone zone("Europe/Berlin");
    struct Case {
        CFAbsoluteTime at;
        UInt32 local;
    };
    // 2001-01-01 00:00 local is 23:00 UTC the day before (winter, +1h); 2001-07-01 00:00
    // local is 22:00 UTC (summer, +2h).
    const Case cases[] = {{-3600.0, 3061152000u}, {kJuly1 - 7200.0, 3061152000u + 15638400u}};
    for (const Case& c : cases) {
        UInt32 secs = 0;
        ASSERT_EQ(UCConvertCFAbsoluteTimeToSeconds(c.at, &secs), noErr);
        EXPECT_EQ(secs, c.local) << c.at;
    }
    UInt32 secs;
    EXPECT_EQ(UCConvertCFAbsoluteTimeToSeconds(-3061152000.0 - 7200.0, &secs), kUTCUnderflowErr);
    EXPECT_EQ(UCConvertCFAbsoluteTimeToSeconds(2e9, &secs), kUTCOverflowErr);

    LongDateTime local = 0;
    ASSERT_EQ(UCConvertCFAbsoluteTimeToLongDateTime(kJuly1 - 7200.0 + 45296.0, &local), noErr);
    LongDateRec parts;
    LongSecondsToDate(&local, &parts);
    EXPECT_EQ(parts.year, 2001);
    EXPECT_EQ(parts.month, 7);
    EXPECT_EQ(parts.day, 1);
    EXPECT_EQ(parts.hour, 12);
    EXPECT_EQ(parts.minute, 34);
    EXPECT_EQ(parts.second, 56);
    EXPECT_EQ(parts.dayOfWeek, 1) << "a Sunday";
    EXPECT_EQ(parts.dayOfYear, 182);
}

TEST(TimeForms, FormatterStylesInThePlainLocale)
{
    ScopedZone zone("UTC");
    ScopedEnv plain("LC_ALL", "C");
    CFLocaleRef locale = CFLocaleCopyCurrent();
    ASSERT_NE(locale, nullptr);
    EXPECT_EQ(Text(CFLocaleGetIdentifier(locale)), "C");
    const CFAbsoluteTime at = kJuly1 + 45296.0;   // 2001-07-01 12:34:56 UTC, a Sunday
    const char* const want[] = {"", "07/01/01 12:34", "Jul 1, 2001 12:34:56", "July 1, 2001 12:34:56 UTC",
                                "Sunday, July 1, 2001 12:34:56 UTC"};
    for (CFDateFormatterStyle style = 0; style <= 4; ++style) {
        CFDateFormatterRef formatter = CFDateFormatterCreate(kCFAllocatorDefault, locale, style, style);
        ASSERT_NE(formatter, nullptr);
        CFStringRef text = CFDateFormatterCreateStringWithAbsoluteTime(kCFAllocatorDefault, formatter, at);
        EXPECT_EQ(Text(text), want[style]) << "style " << style;
        CFRelease(text);
        CFRelease(formatter);
    }
    EXPECT_EQ(CFDateFormatterCreate(kCFAllocatorDefault, locale, 5, 1), nullptr);
    CFRelease(locale);
}

TEST(TimeForms, TheClockIsAbsoluteTime)
{
    CFAbsoluteTime now = CFAbsoluteTimeGetCurrent();
    double posix = static_cast<double>(time(nullptr));
    EXPECT_NEAR(now + kCFAbsoluteTimeIntervalSince1970, posix, 2.0);
}

}  // namespace
