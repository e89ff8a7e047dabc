// The date-time service (identifier 34): the unset state, local calendar parts, the classic
// 1904-based local count in several zones, and text in each style.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include <CoreServices/UTCUtils.h>

#include "platform/IMAC_DateTime.h"
#include "foundation/IUNI_WString.h"
#include "foundation/UInPtr.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "platform/ZIM_FileServiceObjects.h"
#include "qm_test_support.h"

namespace {

using qm_test::ScopedEnv;
using qm_test::ScopedZone;

// The UTC record of seconds since 1904 (UTC).
UTCDateTime Utc(long long seconds1904)
{
    UTCDateTime utc = {};
    utc.highSeconds = static_cast<UInt16>(seconds1904 >> 32);
    utc.lowSeconds = static_cast<UInt32>(seconds1904);
    return utc;
}

constexpr long long k2001 = 3061152000LL;   // 2001-01-01 00:00 UTC, counted from 1904

TEST(DateTime, AnUnsetTimeGivesNothing)
{
    InPtr<IOS_DateTime> date(ZIM_NewDateTimeObject());
    long year = -1, month = -1, day = -1;
    EXPECT_EQ(date->GetDate(&year, &month, &day), kZIMErr_DateConversion);
    EXPECT_EQ(year + month + day, -3) << "outputs untouched";
    EXPECT_EQ(date->GetTime(&year, &month, &day), kZIMErr_DateConversion);
    unsigned long secs = 7;
    EXPECT_EQ(date->ToUInt(&secs), kZIMErr_DateConversion);
    EXPECT_EQ(secs, 7u);
    IUNI_WString text;
    EXPECT_EQ(date->ToString(&text, 2), kZIMErr_DateConversion);
}

TEST(DateTime, NewYear2001LocalIsTheSameCountInEveryZone)
{
    struct Zone {
        const char* tz;
        long offset;   // seconds east of UTC on that date
    };
    const Zone zones[] = {{"UTC", 0}, {"Europe/Berlin", 3600}, {"America/New_York", -18000}, {"Asia/Tokyo", 32400}};
    for (const Zone& z : zones) {
        ScopedZone zone(z.tz);
        InPtr<IOS_DateTime> date(ZIM_NewDateTimeObject());
        UTCDateTime utc = Utc(k2001 - z.offset + 1);   // one second after local midnight
        ASSERT_EQ(date->SetUTC(utc), 0) << z.tz;
        unsigned long secs = 0;
        ASSERT_EQ(date->ToUInt(&secs), 0) << z.tz;
        EXPECT_EQ(secs, 3061152001u) << z.tz;
        long year = 0, month = 0, day = 0, hour = -1, minute = -1, second = -1;
        ASSERT_EQ(date->GetDate(&year, &month, &day), 0);
        ASSERT_EQ(date->GetTime(&hour, &minute, &second), 0);
        EXPECT_EQ(year * 10000 + month * 100 + day, 20010101) << z.tz;
        EXPECT_EQ(hour * 10000 + minute * 100 + second, 1) << z.tz;
        EXPECT_EQ(date->GetDate(nullptr, &month, nullptr), 0) << "parts may be left out";
    }
}

TEST(DateTime, TheCurrentTimeAndTheCountsEnds)
{
    ScopedZone zone("UTC");
    InPtr<IOS_DateTime> date(ZIM_NewDateTimeObject());
    // The reading lies between the wall clock before and after it, however long a loaded
    // machine keeps the test waiting in between.
    const long long before = static_cast<long long>(time(nullptr)) + 2082844800LL;
    ASSERT_EQ(date->SetCurTime(), 0);
    const long long after = static_cast<long long>(time(nullptr)) + 2082844800LL;
    unsigned long secs = 0;
    ASSERT_EQ(date->ToUInt(&secs), 0);
    EXPECT_LE(static_cast<long long>(secs), after);
    EXPECT_GE(static_cast<long long>(secs), before - 1);
    UTCDateTime late = Utc(0x100000000LL + 10);   // after the 32-bit count ends
    ASSERT_EQ(date->SetUTC(late), 0);
    EXPECT_EQ(date->ToUInt(&secs), kUTCOverflowErr);
}

TEST(DateTime, TextInEachStyle)
{
    ScopedZone zone("UTC");
    ScopedEnv locale("LC_ALL", "C");
    InPtr<IOS_DateTime> date(ZIM_NewDateTimeObject());
    UTCDateTime utc = Utc(k2001 + 181 * 86400LL + 45296);   // Sunday 2001-07-01 12:34:56
    ASSERT_EQ(date->SetUTC(utc), 0);
    struct Case {
        long style;
        short err;
        const char* text;
    };
    const Case cases[] = {
        {0, kZIMErr_NoPathOrName, ""},   // no style gives no text
        {1, 0, "07/01/01 12:34"},
        {2, 0, "Jul 1, 2001 12:34:56"},
        {3, 0, "July 1, 2001 12:34:56 UTC"},
        {4, 0, "Sunday, July 1, 2001 12:34:56 UTC"},
        {5, kZIMErr_DateText2, ""},      // no formatter for that style
    };
    for (const Case& c : cases) {
        IUNI_WString text;
        EXPECT_EQ(date->ToString(&text, c.style), c.err) << c.style;
        EXPECT_STREQ(text.GetUTF8(), c.text) << c.style;
    }
}

// The text is written anew for each call: a zone, a locale or a style changed between two
// calls, on the same object or on new ones, shows in the next text.
TEST(DateTime, TextFollowsAChangedZoneLocaleAndStyle)
{
    InPtr<IOS_DateTime> date(ZIM_NewDateTimeObject());
    UTCDateTime moment = Utc(k2001 + 181 * 86400LL + 45296);   // 2001-07-01 12:34:56 UTC
    ASSERT_EQ(date->SetUTC(moment), 0);
    struct Step {
        const char* zone;
        const char* locale;
        long style;
        const char* text;
    };
    const Step steps[] = {
        {"UTC", "C", 3, "July 1, 2001 12:34:56 UTC"},
        {"Europe/Berlin", "C", 3, "July 1, 2001 14:34:56 CEST"},
        {"Europe/Berlin", "C", 2, "Jul 1, 2001 14:34:56"},
        {"Asia/Tokyo", "C.utf8", 2, "Jul 1, 2001 21:34:56"},
        {"Asia/Tokyo", "C.utf8", 4, "Sunday, July 1, 2001 21:34:56 JST"},
        {"UTC", "no_SUCH.locale", 1, "07/01/01 12:34"},
        {"America/New_York", "C", 3, "July 1, 2001 08:34:56 EDT"},
    };
    for (const Step& step : steps) {
        ScopedZone zone(step.zone);
        ScopedEnv locale("LC_ALL", step.locale);
        for (int round = 0; round < 2; ++round) {
            IUNI_WString text;
            InPtr<IOS_DateTime> fresh(ZIM_NewDateTimeObject());
            ASSERT_EQ(fresh->SetUTC(moment), 0);
            IOS_DateTime* which = round == 0 ? date.operator->() : fresh.operator->();
            EXPECT_EQ(which->ToString(&text, step.style), 0) << step.zone << " " << step.locale;
            EXPECT_STREQ(text.GetUTF8(), step.text) << step.zone << " " << step.locale << " round " << round;
        }
    }
}

// Moments one after the other, within a second and across seconds: each text is that of its
// own second.
TEST(DateTime, EachMomentShowsItsOwnSecond)
{
    ScopedZone zone("UTC");
    ScopedEnv locale("LC_ALL", "C");
    const long long noon = k2001 + 181 * 86400LL + 45296;   // 2001-07-01 12:34:56 UTC
    struct Step {
        long long seconds;
        UInt16 fraction;
        const char* text;
    } steps[] = {
        {noon, 0, "Jul 1, 2001 12:34:56"},
        {noon, 0x8000, "Jul 1, 2001 12:34:56"},
        {noon + 1, 0, "Jul 1, 2001 12:34:57"},
        {noon, 0xFFFF, "Jul 1, 2001 12:34:56"},
        {noon + 86400, 0, "Jul 2, 2001 12:34:56"},
    };
    InPtr<IOS_DateTime> date(ZIM_NewDateTimeObject());
    for (const Step& step : steps) {
        UTCDateTime utc = Utc(step.seconds);
        utc.fraction = step.fraction;
        ASSERT_EQ(date->SetUTC(utc), 0);
        IUNI_WString text;
        EXPECT_EQ(date->ToString(&text, 2), 0);
        EXPECT_STREQ(text.GetUTF8(), step.text) << step.seconds << " + " << step.fraction << "/65536";
    }
}

}  // namespace
