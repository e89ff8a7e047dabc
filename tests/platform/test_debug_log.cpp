// test_debug_log.cpp — the debug log: skipped while closed, its file with the exact opening
// lines and blocks when the preferences switch it on, the method trace and its indentation,
// the preferences dump without the database logins, and a failed write closing the log.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "application_test_support.h"
#include "foundation/UB_LLArray.h"
#include "foundation/UZIM_DebugLog.h"
#include "platform/ZIM_DebugLogFile.h"

using namespace app_test;

namespace {

// Fixture for the log tests. Open state, indentation depth and system values are reached through
// free functions, not the fixture object, so each test has to leave them reset for the next one.
class DebugLog : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Fixed values make the header block predictable: 0x1058 and 0x4d appear in hex as [1058]
        // and [4d], 2048 in decimal as [2048 MB].
        ZIM_SystemValues values = {0x1058, 0x4d, 2048};
        ZIM_SetSystemValuesForTesting(&values);
    }
    // Also runs after tests that stopped the log themselves or never opened it, so a repeated stop
    // must do no harm. The depth is reset because a failed assertion can leave a test early.
    void TearDown() override
    {
        __Stopp__Debug_Log();
        ZIM_SetSystemValuesForTesting(nullptr);
        ZIM_SetErrorLogSpaces(0);
        AppTest::TearDown();
    }
    std::string LogPath() { return TempFolder("APP") + "/TestProduct_Log.txt"; }
    // The switch is value -4 inside preferences array -5. It has to be set before
    // __Create__Debug_Log, which returns 0 in both cases; only ZIM_IsDebugLogOpen tells them
    // apart.
    COS_ZIMMain* StartWithLog(bool on)
    {
        COS_ZIMMain* app = Start(nullptr);
        app->GetPreferences()->InsArrayOnlyIfNotExist(-5)->SetWithInt32(-4, on ? 1 : 0);
        return app;
    }
};

}  // namespace

TEST_F(DebugLog, SwitchedOffNothingIsWrittenAndTheDepthStaysAtZero)
{
    StartWithLog(false);
    EXPECT_EQ(__Create__Debug_Log(), 0);
    EXPECT_EQ(ZIM_IsDebugLogOpen(), 0);
    // Decreasing at zero must not make the depth negative.
    ZIM_DecErrorLogSpaces();
    EXPECT_EQ(ZIM_GetErrorLogSpaces(), 0);
    {
        int32_t value = 5;
        CZIM_DebugLog trace("Method", "iErr", &value, "file", 12);
        EXPECT_EQ(ZIM_GetErrorLogSpaces(), 0);
    }
    EXPECT_FALSE(qm_test::Exists(LogPath()));
}

TEST_F(DebugLog, OpensWithItsHeaderBlocksAndTracesMethods)
{
    StartWithLog(true);
    ASSERT_EQ(__Create__Debug_Log(), 0);
    ASSERT_EQ(ZIM_IsDebugLogOpen(), 1);
    {
        int32_t value = 0;
        // The scope gets the address of value, so its leaving line shows what value holds at the
        // closing brace: 5, not the 0 it had on entry. Inner passes null and leaves without a
        // value.
        CZIM_DebugLog outer("Outer", "iErr", &value, "zim3/Zim/X", 40);
        ZIM_WriteErrorLog("inside%s", "\r");
        {
            CZIM_DebugLog inner("Inner", nullptr, nullptr, "zim3/Zim/Y", 7);
        }
        value = 5;
    }
    __Stopp__Debug_Log();
    std::string text = qm_test::ReadFileBytes(LogPath());
    const std::string rule(52, '#');
    const std::string head = "INFO: \"Logfile created ";
    ASSERT_EQ(text.compare(0, head.size(), head), 0) << text;
    // Skips the rest of the creation message, which is not compared.
    std::string rest = text.substr(text.find("\" in File: "));
    const std::string expected =
        "\" in File: zim3/Zim/ZIMBasic/ZIM_globale Line: 106\r"
        "INFO: \"Allocation List creating...\" in File: zim3/Zim/ZIMBasic/ZIM_globale Line: 108\r"
        "INFO: \"Allocation List creating OK.\" in File: zim3/Zim/ZIMBasic/ZIM_globale Line: 110\r"
        "\r" + rule + "\rOperating System Version\r" + rule + "\r\r"
        "MacOS Version [1058]\rMac MachineType Version [4d]\rMemory [2048 MB]\r"
        "\r" + rule + "\rFolder List\r" + rule + "\r\r";
    ASSERT_EQ(rest.compare(0, expected.size(), expected), 0) << rest;
    const std::string trailer = "\r" + rule + "\rTrace XTension and Exception Handling\r" + rule + "\r\r";
    // Each open scope adds two blanks: Outer stands at 1, the text inside it at 2, Inner at 3.
    const std::string trace =
        " [Entry Methode:Outer File: zim3/Zim/X Line: 40\r"
        "  inside\r"
        "   [Entry Methode:Inner File: zim3/Zim/Y Line: 7\r"
        "   Leaving Methode:Inner]\r"
        " Leaving Methode:Outer]  (iErr=5)\r";
    // The subtraction cannot wrap, since the assertion above proved the text longer than the
    // trace.
    EXPECT_EQ(text.substr(text.size() - trace.size()), trace);
    EXPECT_NE(text.find(trailer + trace), std::string::npos) << "the trace follows the last block";
    EXPECT_EQ(ZIM_GetErrorLogSpaces(), 0);
}

TEST_F(DebugLog, DeepNestingIsIndentedUpTo256Blanks)
{
    StartWithLog(true);
    ASSERT_EQ(__Create__Debug_Log(), 0);
    ZIM_SetErrorLogSpaces(300);
    ZIM_WriteErrorLog("deep%s", "\r");
    ZIM_SetErrorLogSpaces(0);
    __Stopp__Debug_Log();
    std::string text = qm_test::ReadFileBytes(LogPath());
    // 261 is 256 blanks, four letters and the CR.
    EXPECT_EQ(text.substr(text.size() - 261), std::string(256, ' ') + "deep\r");
}

TEST_F(DebugLog, PreferencesDumpLeavesOutTheDatabaseLogins)
{
    COS_ZIMMain* app = StartWithLog(true);
    // This -4 is a top-level array, unlike the value -4 inside array -5 that switches the log on.
    app->GetPreferences()->InsArrayOnlyIfNotExist(-4)->SetWithCString(7, T("secret-password"));
    app->GetPreferences()->InsArrayOnlyIfNotExist(-2)->SetWithCString(8, T("visible-setting"));
    ASSERT_EQ(__Create__Debug_Log(), 0);
    __DumpPreferences();
    __Stopp__Debug_Log();
    std::string text = qm_test::ReadFileBytes(LogPath());
    EXPECT_NE(text.find("Preference File of this XTension"), std::string::npos);
    // Shows that the dump did write settings, so the missing login below is not just an empty
    // dump.
    EXPECT_NE(text.find("visible-setting"), std::string::npos);
    EXPECT_EQ(text.find("secret-password"), std::string::npos);
}

TEST_F(DebugLog, ALinkWhereTheLogGoesIsRefused)
{
    StartWithLog(true);
    std::string target = mRoot + "/elsewhere.txt";
    qm_test::WriteFileBytes(target, "keep me");
    // The link must be in place before the log is created, and its folder must already exist.
    ASSERT_EQ(symlink(target.c_str(), LogPath().c_str()), 0);
    EXPECT_NE(__Create__Debug_Log(), 0);
    EXPECT_EQ(ZIM_IsDebugLogOpen(), 0);
    // Writing through the link would have changed this content.
    EXPECT_EQ(qm_test::ReadFileBytes(target), "keep me");
}
