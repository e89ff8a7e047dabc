// test_update_check.cpp — the update check: when a check is due by the interval and the
// last check, the request the service receives, and what the reply's markers mean.
#include <chrono>
#include <string>
#include <thread>

#include "IOS_HttpDownload.h"
#include "application_test_support.h"
#include "foundation/UB_LLArray.h"
#include "foundation/ZIM_GlobalHelpers.h"
#include "loopback_server.h"

namespace {

using namespace app_test;
using loopback::Answer;
using loopback::Server;

// The tests subtract multiples of this from ZIM_Curtime, so it has to be in that clock's unit, the
// second: 86400 to a day.
constexpr long kDay = 24 * 60 * 60;

// Stands in for the core's version reader. The four numbers all differ, so a field that lands
// under the wrong key of the service's query shows up.
short Version5_1_2_Release3(unsigned short& major, unsigned short& minor, unsigned short& bugFix,
                            unsigned short& release)
{
    major = 5;
    minor = 1;
    bugFix = 2;
    release = 3;
    return 0;
}

class UpdateCheck : public AppTest {
protected:
    // The hooks go in before Start, so the application already runs with the fixed version when a
    // test body begins.
    void SetUp() override
    {
        AppTest::SetUp();
        ZIM_AppHooks hooks = RecordingHooks();
        hooks.readCoreVersion = Version5_1_2_Release3;
        ZIM_SetAppHooks(&hooks);
        mApp = Start(&mHost);
    }

    // Only looks the array up. Fresh preferences have none, so call this after SetInterval,
    // InsArrayOnlyIfNotExist or IsTimeToCheckForNewUpdate has made it.
    CB_LLArray* UpdatePrefs() { return mApp->GetPreferences()->GetArray(-7); }

    // Writes the interval code under -6 and the time of the last check under -4. The alert flag
    // under -5 is left alone, so a test that depends on it sets it itself.
    void SetInterval(long interval, long lastCheck)
    {
        CB_LLArray* update = mApp->GetPreferences()->InsArrayOnlyIfNotExist(-7);
        update->SetWithInt32(-6, interval);
        update->SetWithInt32(-4, lastCheck);
    }

    // Runs a due check against the server and waits for its download to end.
    void CheckAgainst(Server& server)
    {
        // The variable must be set before CheckForUpdate and lasts until this helper returns,
        // which covers the wait as well.
        qm_test::ScopedEnv service("QM_UPDATE_SERVICE", ("http://127.0.0.1:" + std::to_string(server.Port())).c_str());
        // Interval 2 is the daily one, and a last check at time 0 lies far more than a day back,
        // so the check is due.
        SetInterval(2, 0);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(mApp->CheckForUpdate(), 0);
        IOS_HttpDownload* download = mApp->GetUpdateDownload();
        ASSERT_NE(download, nullptr);
        // 29036 is the error value of a download still running. The loop gives up after 2500
        // sleeps of 2 ms without reporting it, so a hanging download shows in the caller's
        // expectations.
        for (int waited = 0; download->GetError() == 29036 && waited < 5000; waited += 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    TestHost mHost{"layout", 3};
    COS_ZIMMain* mApp = nullptr;
};

TEST_F(UpdateCheck, FreshPreferencesGetTheDefaultsAndAreNeverDue)
{
    ASSERT_EQ(mApp->GetPreferences()->GetItem(-7), nullptr);
    EXPECT_EQ(COS_ZIMMain::IsTimeToCheckForNewUpdate(), 0);
    CB_LLArray* update = UpdatePrefs();
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(update->GetValue<long>(-6, 0), 1);
    EXPECT_EQ(update->GetValue<long>(-5, 0), 1);
    EXPECT_EQ(update->GetAsInt32(-4), nullptr);
    // The result is 0 here too, just as for a started check; only the null download tells the two
    // apart.
    EXPECT_EQ(mApp->CheckForUpdate(), 0);
    EXPECT_EQ(mApp->GetUpdateDownload(), nullptr);  // nothing was asked of the network
}

TEST_F(UpdateCheck, AMissingIntervalResetsTheAlertFlag)
{
    mApp->GetPreferences()->InsArrayOnlyIfNotExist(-7)->SetWithInt32(-5, 0);
    COS_ZIMMain::IsTimeToCheckForNewUpdate();
    EXPECT_EQ(UpdatePrefs()->GetValue<long>(-5, 0), 1);
}

struct DueCase {
    long interval;
    long daysAgo;
    short due;
};

TEST_F(UpdateCheck, DueByTheIntervalAndTheWholeDaysSinceTheLastCheck)
{
    // For {3, 7, 1} the last check lies 7 * 86400 + 60 = 604860 seconds back, which is seven whole
    // days and due; with 6 days it is 518460 seconds, still six.
    const DueCase cases[] = {
        {1, 400, 0},  // never
        {2, 0, 0},   {2, 1, 1},    // daily
        {3, 6, 0},   {3, 7, 1},    // weekly
        {4, 29, 0},  {4, 30, 1},   // monthly
        {9, 400, 0},  // an unknown interval is never due
    };
    for (const DueCase& c : cases) {
        // A minute more than the whole days, so the count is not at an edge.
        SetInterval(c.interval, ZIM_Curtime() - c.daysAgo * kDay - 60);
        EXPECT_EQ(COS_ZIMMain::IsTimeToCheckForNewUpdate(), c.due) << c.interval << " after " << c.daysAgo;
    }
}

TEST_F(UpdateCheck, TheAlertIsAnsweredOnceAndStoresTheCheckTime)
{
    SetInterval(2, ZIM_Curtime() - 3 * kDay);
    UpdatePrefs()->SetWithInt32(-5, 1);
    // Taken before the call, so the stored time cannot be smaller even if the clock moves on in
    // between.
    long before = ZIM_Curtime();
    EXPECT_EQ(COS_ZIMMain::NeedUserAlertForNewUpdate(), 1);
    EXPECT_GE(UpdatePrefs()->GetValue<long>(-4, 0), before);
    EXPECT_EQ(COS_ZIMMain::NeedUserAlertForNewUpdate(), 0);  // not due any more
    EXPECT_EQ(COS_ZIMMain::IsTimeToCheckForNewUpdate(), 0);
}

TEST_F(UpdateCheck, WithoutAHostNothingStarts)
{
    SetInterval(2, 0);
    mApp->DeleteFromAppList(&mHost);
    EXPECT_EQ(mApp->CheckForUpdate(), 29002);
    EXPECT_EQ(mApp->GetUpdateDownload(), nullptr);
}

TEST_F(UpdateCheck, TheServiceReceivesTheQueryOfDeveloperVersionAndHost)
{
    Server server(Answer(""), 1);
    CheckAgainst(server);
    // Version 5.1.2 release 3: Fix carries the third number, BugFix the second.
    EXPECT_EQ(server.Records(), (std::vector<std::string>{
                                    "GET /service/checkupdate.asp?DevID=77&Langu=1&SigVer=1&Version=5&Fix=2&BugFix=1"
                                    "&Release=3&AppTyp=3&Plattform=1 HTTP/1.1"}));
    // CheckForUpdate leaves the time of the last check to the alert.
    EXPECT_EQ(UpdatePrefs()->GetValue<long>(-4, -1), 0);
}

struct ReplyCase {
    const char* reply;
    short available;
    short update;
};

TEST_F(UpdateCheck, TheReplyMarkersSayWhetherAnUpdateExists)
{
    const ReplyCase cases[] = {
        {"<r><HARROWBY>YES</HARROWBY><UPDATE>YES</UPDATE></r>", 1, 1},
        {"<HARROWBY>YES</HARROWBY><UPDATE>NO</UPDATE>", 1, 0},
        {"<UPDATE>YES</UPDATE>", 0, 0},  // the service's own marker is missing
        {"", 0, 0},
    };
    // The application lives through all the rows, so each reply has to replace the result of the
    // one before: row three must turn available from 1 back to 0.
    for (const ReplyCase& c : cases) {
        Server server(Answer(c.reply), 1);
        CheckAgainst(server);
        EXPECT_EQ(mApp->IsHttpDownloadAvailable(), c.available) << c.reply;
        EXPECT_EQ(mApp->ExistNewUpdate(), c.update) << c.reply;
    }
}

TEST_F(UpdateCheck, AFailedDownloadMeansNoUpdate)
{
    std::string address = "http://127.0.0.1:" + std::to_string(loopback::UnusedPort());
    qm_test::ScopedEnv service("QM_UPDATE_SERVICE", address.c_str());
    SetInterval(2, 0);
    // Starting succeeds although nobody listens on the port; the failure appears later, as the
    // download's own error.
    ASSERT_EQ(mApp->CheckForUpdate(), 0);
    for (int waited = 0; mApp->GetUpdateDownload()->GetError() == 29036 && waited < 5000; waited += 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(mApp->GetUpdateDownload()->GetError(), 29034);
    EXPECT_EQ(mApp->IsHttpDownloadAvailable(), 0);
    EXPECT_EQ(mApp->ExistNewUpdate(), 0);
}

}  // namespace
