// The failure model: the last-error register, trace lines and the construct-failed flag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/UZIM_Debug.h"
#include "foundation/UZIM_DebugLog.h"
#include "foundation/ZIM_globale.h"

namespace {

// Checks how failures are recorded and reported: a last-error code, trace lines sent to a sink,
// the construct-failed flag, and the hooks for user errors and low memory. CollectLine serves as
// the sink and gathers its text in gLines, which outlives a single test and so must be emptied
// before a test looks at it. DebugLogCapture does that, opens the sink and closes it again at
// scope end. The error code and the hooks outlive a test too, so tests that read the code clear it
// first, and hooks are put back to null.
std::vector<std::string> gLines;
void CollectLine(const char* text)
{
    gLines.emplace_back(text);
}

struct DebugLogCapture {
    DebugLogCapture()
    {
        gLines.clear();
        ZIM_OpenDebugLogSink(CollectLine);
    }
    ~DebugLogCapture() { ZIM_CloseDebugLogSink(); }
};

TEST(ErrorRegister, ZeroLeavesTheLastCodeAndValuesAreSigned16Bit)
{
    ZIM_ClearError();
    EXPECT_EQ(ZIM_GetError(), 0);
    ZIM_SetError(29003);
    // Setting 0 is no way to reset: the earlier 29003 survives it, and ZIM_ClearError is needed to
    // get back to 0.
    ZIM_SetError(0);
    EXPECT_EQ(ZIM_GetError(), 29003);
    // 65535 is 0xFFFF, which reads back as -1 in a signed 16-bit value; the -43 below goes in as
    // 65493 and returns as -43.
    ZIM_SetError(65535);
    EXPECT_EQ(ZIM_GetError(), -1);
    ZIM_SetError(static_cast<unsigned short>(-43));
    EXPECT_EQ(ZIM_GetError(), -43);
    ZIM_ClearError();
    EXPECT_EQ(ZIM_GetError(), 0);
}

TEST(TraceLines, HaveTheirExactFormsAndSetTheRegister)
{
    DebugLogCapture capture;
    ZIM_ClearError();
    ZIM_TraceNewFailed("zim3/Zim/OSHelpTools/UOS_Handle", 12);
    EXPECT_EQ(ZIM_GetError(), 29001);
    ZIM_TraceConstructFailed("f", 3);
    EXPECT_EQ(ZIM_GetError(), 29000);
    ZIM_TraceErr(-43, "f", 4);
    EXPECT_EQ(ZIM_GetError(), -43);
    ZIM_TraceFileLine("f", 5);
    ZIM_TraceInfo("wrong datatype!", "f", 6);
    const std::vector<std::string> want = {
        "new failed in File: zim3/Zim/OSHelpTools/UOS_Handle Line: 12\r",
        "ConstructFailed in File: f Line: 3\r",
        "iErr: \"-43\" in File: f Line: 4\r",
        "File: f Line: 5\r",
        "INFO: \"wrong datatype!\" in File: f Line: 6\r",
    };
    EXPECT_EQ(gLines, want);
}

TEST(TraceLines, NothingIsWrittenWhileTheLogIsClosedButCodesAreStillKept)
{
    gLines.clear();
    ZIM_CloseDebugLogSink();
    ZIM_ClearError();
    // The code reaches the register although no sink is open. The COSErr that ends in the next
    // scope holds 0, and 29016 being there afterwards shows that it did not reset the register.
    ZIM_TraceErr(29016, "f", 1);
    { COSErr err; }
    EXPECT_TRUE(gLines.empty());
    EXPECT_EQ(ZIM_GetError(), 29016);
}

TEST(COSErr, TracesItsValueAtScopeEndEvenWhenZero)
{
    DebugLogCapture capture;
    {
        COSErr zero;
        // Locals are destroyed in reverse order, so err traces its -39 first and zero follows,
        // which is the order checked below.
        COSErr err;
        err = -39;
    }
    ASSERT_EQ(gLines.size(), 2u);
    EXPECT_EQ(gLines[0], "iErr=-39\r");
    EXPECT_EQ(gLines[1], "iErr=0\r");
}

struct Recorded {
    short kind;
    std::string file;
    long line;
    short osErr, zimErr;
    std::string text;
};
std::vector<Recorded> gRecorded;
void RecordEntry(short kind, const char* file, long line, short osErr, short zimErr, const char* format, va_list args)
{
    char text[256];
    // The arguments must be expanded now, because a va_list cannot be kept beyond the call. Longer
    // messages would be cut at 255 characters.
    vsnprintf(text, sizeof text, format, args);
    gRecorded.push_back({kind, file, line, osErr, zimErr, text});
}

TEST(UserErrors, GoToTheApplicationOnlyWhenOneExists)
{
    gRecorded.clear();
    ZIM_SetVAddErrorHook(nullptr);
    ZIM_AddErrorf("a.cpp", 1, -43, 29003, "lost %s", "x");  // no application: nothing, no failure
    EXPECT_TRUE(gRecorded.empty());
    ZIM_SetVAddErrorHook(RecordEntry);
    ZIM_AddErrorf("a.cpp", 7, -43, 29003, "lost %s", "pic.tif");
    ZIM_AddWarningf("b.cpp", 9, 0, 29007, "%ld items", 3L);
    // Taken out before the checks, since a failing ASSERT_EQ returns from the test at once and
    // would leave the hook installed.
    ZIM_SetVAddErrorHook(nullptr);
    ASSERT_EQ(gRecorded.size(), 2u);
    EXPECT_EQ(gRecorded[0].kind, 100);
    EXPECT_EQ(gRecorded[0].text, "lost pic.tif");
    EXPECT_EQ(gRecorded[0].osErr, -43);
    EXPECT_EQ(gRecorded[1].kind, 101);
    EXPECT_EQ(gRecorded[1].text, "3 items");
    EXPECT_EQ(gRecorded[1].line, 9);
}

// A class following the construct-failed protocol with one owned member.
struct Member : CZIM_Debug {
    explicit Member(bool fail)
    {
        if (fail)
            SetConstructFailed();
    }
};
struct Owner : CZIM_Debug {
    Member* mMember = nullptr;
    explicit Owner(bool memberFails)
    {
        mMember = new Member(memberFails);
        // The member reports failure through its flag and not by an exception, so the owner has to
        // ask right after new.
        if (mMember->IsConstructFailed()) {
            ZIM_TraceConstructFailed("owner", 1);
            delete mMember;
            // The destructor also runs for a failed owner, because its constructor did finish.
            // Without the null it would delete the member twice.
            mMember = nullptr;
            SetConstructFailed();
            ZIM_TraceFileLine("owner", 2);
        }
    }
    ~Owner() override { delete mMember; }
};

TEST(ConstructFailed, MemberFailureMarksTheOwnerAndIsNeverReset)
{
    DebugLogCapture capture;
    ZIM_ClearError();
    Owner good(false);
    EXPECT_EQ(good.IsConstructFailed(), 0);
    Owner bad(true);
    EXPECT_EQ(bad.IsConstructFailed(), 1);
    EXPECT_EQ(bad.mMember, nullptr);
    EXPECT_EQ(ZIM_GetError(), 29000);
    ASSERT_EQ(gLines.size(), 2u);
    EXPECT_EQ(gLines[1], "File: owner Line: 2\r");
}

short gHandlerResult = 0;
short LowMemory(const char*, short error, long)
{
    // Mixes both inputs, so the result proves that the error was passed in and the answer passed
    // back: 1000 + (-108) = 892.
    return static_cast<short>(gHandlerResult + error);
}

TEST(LowMemoryHook, CallsTheInstalledHandlerElseStaysSilent)
{
    // Expects 0 with no handler installed, so it relies on no other test leaving one behind.
    EXPECT_EQ(ZIM_CatchNotEnoughMemory("CString", -108, 100), 0);
    gHandlerResult = 1000;
    ZIM_SetNotEnoughMemoryHandler(LowMemory);
    EXPECT_EQ(ZIM_CatchNotEnoughMemory("CString", -108, 100), 892);
    ZIM_SetNotEnoughMemoryHandler(nullptr);
}

}  // namespace

namespace {

TEST(DebugString, TheSinkSeesSourceLineAndTheFormattedMessage)
{
    gLines.clear();
    EXPECT_EQ(DEBUGSTR("zim3/a/b", 12, "ARRAY ITEM (%ld) NOT EXIST", 7L), 0);   // no sink: nothing
    ZIM_SetDebugStringSink(CollectLine);
    EXPECT_EQ(DEBUGSTR("zim3/a/b", 12, "ARRAY ITEM (%ld) NOT EXIST", 7L), 0);
    EXPECT_EQ(DEBUGSTR("src", -1, "%s", "100% 'done'"), 0);   // the message is data for the outer form
    ZIM_SetDebugStringSink(nullptr);
    EXPECT_EQ(gLines, (std::vector<std::string>{"Source:zim3/a/b Line:12 Msg:'ARRAY ITEM (7) NOT EXIST'",
                                                "Source:src Line:-1 Msg:'100% 'done''"}));
}

}  // namespace
