// The platform clock of the stand-in: seconds since 1904 in local time, converted with the
// zone's offset at the date itself, across a change to summer time.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include <Carbon/Carbon.h>
#include "qm_test_support.h"

namespace {

using qm_test::ScopedZone;

// Central European time: by name where the zone data is installed, else by its rule.
const char* Berlin()
{
    struct stat st;
    return stat("/usr/share/zoneinfo/Europe/Berlin", &st) == 0 ? "Europe/Berlin" : "CET-1CEST,M3.5.0,M10.5.0/3";
}

constexpr int64_t k1904To1970 = 2082844800;

struct Instant {
    const char* what;
    time_t utc;
    long offset;      // the zone's offset from UTC at that instant, in seconds
    bool twice;       // its wall-clock time happens twice (the night the clocks go back)
};

TEST(MacClock, CountsFrom1904InUtcWhenTheZoneIsUtc)
{
    ScopedZone zone("UTC");
    EXPECT_EQ(QMMacLocalSecondsFromPosix(0), 2082844800u);
    EXPECT_EQ(QMMacLocalSecondsFromPosix(978307200), 3061152000u) << "2001-01-01";
    EXPECT_EQ(QMPosixFromMacLocalSeconds(3061152000u), 978307200);
    EXPECT_EQ(QMMacLocalSecondsFromPosix(-k1904To1970), 0u) << "1904 itself";
    EXPECT_EQ(QMMacLocalSecondsFromPosix(-k1904To1970 - 1), 0u) << "before 1904: the count starts there";
    EXPECT_EQ(QMMacLocalSecondsFromPosix(time_t(5000000000)), 0xFFFFFFFFu) << "after 2040: the count ends there";
}

TEST(MacClock, UsesTheOffsetOfTheDateAcrossSummerTime)
{
    ScopedZone zone(Berlin());
    const Instant instants[] = {
        {"winter noon", 1610712000, 3600, false},          // 2021-01-15 13:00 CET
        {"summer noon", 1626350400, 7200, false},          // 2021-07-15 14:00 CEST
        {"before the spring change", 1616891400, 3600, false},   // 2021-03-28 01:30 CET
        {"after the spring change", 1616895000, 7200, false},    // 2021-03-28 03:30 CEST
        {"autumn, first 02:30", 1635640200, 7200, true},   // 2021-10-31 02:30 CEST
        {"autumn, second 02:30", 1635643800, 3600, true},  // 2021-10-31 02:30 CET
    };
    for (const Instant& i : instants) {
        UInt32 mac = QMMacLocalSecondsFromPosix(i.utc);
        EXPECT_EQ(int64_t(mac), int64_t(i.utc) + i.offset + k1904To1970) << i.what;
        time_t back = QMPosixFromMacLocalSeconds(mac);
        if (i.twice)
            EXPECT_TRUE(back == 1635640200 || back == 1635643800) << i.what << ": " << back;
        else
            EXPECT_EQ(back, i.utc) << i.what;
    }
    // One real hour across the change is two hours of wall clock.
    EXPECT_EQ(QMMacLocalSecondsFromPosix(1616895000) - QMMacLocalSecondsFromPosix(1616891400), 7200u);
}

TEST(MacClock, GetDateTimeIsNowInLocalTime)
{
    ScopedZone zone(Berlin());
    unsigned long now = 0;
    GetDateTime(&now);
    UInt32 expected = QMMacLocalSecondsFromPosix(time(nullptr));
    EXPECT_LE(expected - now, 2u);
}

}  // namespace
