// test_logging_facade.cpp — the logging facade through a real appender: the lazy fetch of the
// appender, the process name, value lines, checks, entry and exit lines, the line writers that
// take outside text (never as a format), the window and control dumps, and the check lines of
// the foundation's converters.
#include <sys/stat.h>

#include "HIToolbox/testing_controls.h"
#include "HIToolbox/testing_windows.h"
#include "IOS_WString.h"
#include "foundation/OS_DatatypeConverter.h"
#include "foundation/UFile.h"
#include "foundation/UFixedValue.h"
#include "foundation/UOS_Handle.h"
#include "foundation/UWString.h"
#include "foundation/ZIM_FileTools.h"
#include "logging_test_support.h"

using namespace log_test;

namespace {

const char* const kSource = "facade_test.cpp";

// Common fixture of the facade tests. StartLog builds a configuration and sets up an appender.
// Written and Texts then read the log back, either as parsed columns or as the text column alone.
class FacadeTest : public LoggingTest {
protected:
    // An appender the facade fetches, writing every line of the default source type.
    void StartLog(const std::string& extra = "") { Configure(std::string(kDebugConfig) + extra, true); }

    // Reads and parses the log again on each call, so a test may write more lines and call it
    // again. At most one line is dropped, and only when the first line belongs to ReadFlags. The
    // indexes the tests use therefore start at their own first line.
    std::vector<LogLine> Written()
    {
        std::vector<LogLine> out;
        for (const std::string& line : LinesAfterStartup())
            out.push_back(Columns(line));
        // The appender's own configuration scope ends with an exit line: leave it out.
        if (!out.empty() && out.front().method == "COS_ZIMMainLogging::ReadFlags")
            out.erase(out.begin());
        return out;
    }

    // Goes through Written, so the ReadFlags exit line is left out here too and the indexes of
    // both lists agree.
    std::vector<std::string> Texts()
    {
        std::vector<std::string> texts;
        for (const LogLine& line : Written())
            texts.push_back(line.text);
        return texts;
    }
};

}  // namespace

// --- The appender and the process name ----------------------------------------------------------

TEST_F(FacadeTest, TheAppenderIsAskedForUntilTheFactoryHasOne)
{
    // While the factory has nothing to give, the miss is not remembered: two calls make two
    // requests.
    EXPECT_EQ(CLogging::LogActive(), 0);
    EXPECT_EQ(CLogging::LogActive(), 0);
    EXPECT_EQ(TestFactory::AppenderRequests(), 2);

    StartLog();  // the factory answers from now on; the configuration's own scope fetches it
    EXPECT_EQ(TestFactory::AppenderRequests(), 3);
    EXPECT_EQ(CLogging::LogActive(), 1);
    EXPECT_EQ(CLogging::LogActive(), 1);
    EXPECT_EQ(TestFactory::AppenderRequests(), 3);  // fetched once, then kept

    // StopLog(0) differs from having no appender yet. LogActive now answers 0 without asking the
    // factory, so the count stays at 3 until StopLog(2) allows a new fetch, which makes it 4.
    CLogging::StopLog(0);
    EXPECT_EQ(CLogging::LogActive(), 0);
    EXPECT_EQ(TestFactory::AppenderRequests(), 3);  // off for good
    CLogging::StopLog(2);
    EXPECT_EQ(CLogging::LogActive(), 1);
    EXPECT_EQ(TestFactory::AppenderRequests(), 4);
}

TEST_F(FacadeTest, AnAppenderThatEndsIsForgottenAndFetchedAnew)
{
    StartLog();
    EXPECT_EQ(LInfo(2, kSource, 1, "before", ""), 1);
    // The factory's pointer is cleared before the object is destroyed. Otherwise the request made
    // by a later log call could be answered with an appender that no longer exists.
    TestFactory::Appender() = nullptr;
    mAppender.reset();  // the application object ends with its appender
    EXPECT_EQ(LInfo(2, kSource, 2, "after", ""), 0);
    // Taken after the failed LInfo, because a call without an appender may itself ask the factory.
    // Only the one request caused by the new StartLog is then counted.
    long asked = TestFactory::AppenderRequests();
    StartLog();  // a new application object's appender is fetched again
    EXPECT_EQ(TestFactory::AppenderRequests(), asked + 1);
    EXPECT_EQ(LInfo(2, kSource, 3, "again", ""), 1);
}

// Callers branch on the results of the checks, so these must be the same with and without a log.
// Writers answer 0 here, while CheckNull, CheckError and CheckFile still answer 1 for a bad value,
// and CheckCondition hands back its 7.
TEST_F(FacadeTest, WithoutAnAppenderNothingIsWrittenAndVerdictsStand)
{
    EXPECT_EQ(CLogging::WriteTagInfo(0x408, 2, kSource, 1, "m", "t"), 0);
    EXPECT_EQ(LInfo(2, kSource, 1, "a", "b"), 0);
    EXPECT_EQ(LError(2, kSource, 1, "a", "b"), 0);
    EXPECT_EQ(CheckNull(0x8, 2, kSource, 1, "p", nullptr), 1);
    EXPECT_EQ(CheckError(0x8, 2, kSource, 1, "e", -43), 1);
    EXPECT_EQ(CheckOk(0x8, 2, kSource, 1, "o", 0), 0);
    EXPECT_EQ(CheckCondition(0x8, 2, kSource, 1, "c", 7), 7);
    EXPECT_EQ(CheckFile(2, kSource, 1, nullptr), 1);
    EXPECT_FALSE(Exists(LogPath()));
}

TEST_F(FacadeTest, LinesCarryTheApplicationsNameOnceTheLogIsConfigured)
{
    EXPECT_EQ(CLogging::LogActive(), 0);  // makes the process name before any application said it
    EXPECT_STREQ(CLogging::GetProcessName(0), "Unknown ProcessName");

    // The name is set before StartLog because configuring the log is what replaces the unknown
    // name made by the earlier LogActive call.
    mOwner.mName = "QuillmoorTrackerService";
    StartLog();
    // Written before the alternate name is set, so this line still has the application's own name.
    CLogging::WriteTagInfo(0x2, 2, kSource, 1, "m", "t");
    CLogging::SetAlternateProcessName("Helper");
    CLogging::WriteTagInfo(0x22, 2, kSource, 2, "m", "t");
    std::vector<LogLine> lines = Written();
    ASSERT_EQ(lines.size(), 2u);
    // The process column is 18 characters wide. The 23 characters of the name are too many, so
    // three dots and the last 15 characters are shown. "Helper" has 6 and is padded on the left
    // with 12 blanks.
    EXPECT_EQ(lines[0].process, "...rTrackerService");
    EXPECT_EQ(lines[1].process, std::string(12, ' ') + "Helper");
}

TEST_F(FacadeTest, AnUnnamedApplicationLeavesTheUnknownName)
{
    mOwner.mName = "";
    StartLog();
    CLogging::WriteTagInfo(0x2, 2, kSource, 1, "m", "t");
    ASSERT_EQ(Written().size(), 1u);
    // "Unknown ProcessName" has 19 characters, one more than the column holds, so it too is cut to
    // three dots and its last 15 characters.
    EXPECT_EQ(Written()[0].process, "...own ProcessName");
}

// --- Line writers ------------------------------------------------------------------------------------

// Paths, statements and names reach the log as data: a text with per-cent directives is
// written as it stands and never read as a format.
TEST_F(FacadeTest, OutsideTextIsNeverUsedAsAFormat)
{
    StartLog();
    // Read as a printf format, this text would fetch arguments nobody passed, and %n would store
    // through one of them. Finding it unchanged in the log shows that it was handled as plain
    // data.
    const char* hostile = "100% of %s%s%s%n %ld %LF%TIME %STR(1,2)";
    // The 0 does not mean that nothing was written: this call's line is the first of the six
    // checked below. LInfo and LError answer 1 for a written line.
    EXPECT_EQ(ZIM_WriteTagInfo(0x2, 2, kSource, 10, "Load", hostile), 0);
    EXPECT_EQ(LInfo(2, kSource, 11, hostile, "%n"), 1);
    EXPECT_EQ(LError(2, kSource, 12, nullptr, hostile), 1);
    // The value's name is outside text as well as the value, so both carry directives here.
    CLogging::WriteValue(0x2, 2, kSource, 13, "%s", hostile);
    CheckNull(0x8, 2, kSource, 14, hostile, nullptr);
    CheckFile(2, kSource, 15, "Disk:%s%n:file");

    std::vector<LogLine> lines = Written();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0].text, hostile);
    EXPECT_EQ(lines[0].method, "Load");
    EXPECT_EQ(lines[1].text, std::string(hostile) + " %n");
    // A null first text counts as empty, but the blank between the two texts is still written,
    // which gives the leading space.
    EXPECT_EQ(lines[2].text, std::string(" ") + hostile);
    EXPECT_EQ(lines[3].text, std::string("char *: [%s:") + hostile + "]");
    EXPECT_EQ(lines[4].text, std::string("NULL Pointer: ") + hostile);
    EXPECT_EQ(lines[5].text, "File not exist: Disk:%s%n:file");
}

TEST_F(FacadeTest, InfoAndErrorLinesHaveTheirFlags)
{
    StartLog();
    LInfo(2, kSource, 5, "copied", "a.tif");
    LError(2, kSource, 6, "failed", nullptr);
    std::vector<LogLine> lines = Written();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].level, "");
    EXPECT_EQ(lines[0].tag, "->->->");
    EXPECT_EQ(lines[0].text, "copied a.tif");
    EXPECT_EQ(lines[0].file, Pad(kSource, 43));
    EXPECT_EQ(lines[1].level, "-!-");
    // The null second text leaves the separating blank at the end of the line, so the expected
    // text is "failed" plus one space.
    EXPECT_EQ(lines[1].text, "failed ");
    // The line number is filled with dots on the left to five characters, so 6 becomes "....6".
    EXPECT_EQ(lines[1].line, "....6");
}

TEST_F(FacadeTest, EntryAndExitLinesFrameTheMethodsLines)
{
    StartLog();
    {
        // The constructor writes the entry line and the destructor the exit line, so the blocks
        // decide the order. Inner ends at its closing brace, before Outer does. Both objects need
        // a name, since an unnamed temporary would end at once and enclose nothing.
        CLoggingCallMethode outer(2, 2, kSource, 20, "Outer");
        {
            CLoggingCallMethode inner(2, 2, kSource, 21, "Inner");
            LInfo(2, kSource, 22, "step", "one");
        }
    }
    std::vector<LogLine> lines = Written();
    ASSERT_EQ(lines.size(), 5u);
    // The method column is indented by two blanks for each open scope. Outer stands at depth 0 and
    // Inner at depth 1. The LInfo line has no method name, so only the four blanks of depth 2
    // remain. An exit line has the same indent as its entry line.
    const struct {
        const char* tag;
        const char* method;
    } want[] = {{">>>>>>", "Outer"}, {">>>>>>", "  Inner"}, {"->->->", "    "}, {"<<<<<<", "  Inner"},
                {"<<<<<<", "Outer"}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(lines[i].tag, want[i].tag) << i;
        EXPECT_EQ(lines[i].method, want[i].method) << i;
    }
    EXPECT_EQ(lines[0].text, "");
}

// --- Checks -----------------------------------------------------------------------------------------

TEST_F(FacadeTest, ChecksWriteOnlyWhatIsWrong)
{
    StartLog();
    int object = 0;
    // The results follow two conventions. CheckNull and CheckError answer 1 for a bad value and 0
    // for a good one, whereas CheckOk and CheckCondition give back the tested value, as the 3
    // below shows.
    EXPECT_EQ(CheckNull(0x8, 2, kSource, 1, "appHandler", nullptr), 1);
    EXPECT_EQ(CheckNull(0x8, 2, kSource, 2, "present", &object), 0);
    EXPECT_EQ(CheckError(0x8, 2, kSource, 3, "iErr", -43), 1);
    EXPECT_EQ(CheckError(0x8, 2, kSource, 4, "iErr", 0), 0);
    EXPECT_EQ(CheckOk(0x8, 2, kSource, 5, "ok", 1), 1);
    EXPECT_EQ(CheckOk(0x8, 2, kSource, 6, "ok", 0), 0);
    EXPECT_EQ(CheckCondition(0x8, 2, kSource, 7, "cond", 0), 0);
    EXPECT_EQ(CheckCondition(0x8, 2, kSource, 8, "cond", 3), 3);
    // Eight checks leave four lines. The last one comes from CheckCondition, which uses the same
    // "Check Ok" wording as CheckOk.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"NULL Pointer: appHandler", "ErrorCode: -43", "Check Ok: 0",
                                                 "Check Ok: 3"}));
    EXPECT_EQ(Written()[0].level, "-!-");
}

TEST_F(FacadeTest, CheckFileTellsWhatItFound)
{
    StartLog();
    WriteFileBytes(Temp() + "/present.txt", "x");
    std::string present = Colon(Temp()) + ":present.txt";
    std::string missing = Colon(Temp()) + ":missing.txt";
    // One character over the limit of 32. The limit concerns the file's name alone, since the
    // expected texts show the whole path, folders included, without objection for the other files.
    std::string longName = Colon(Temp()) + ":" + std::string(33, 'n');
    // The file with the long name really exists, so the 1 for it below can only come from the
    // length of the name and not from a missing file.
    WriteFileBytes(Temp() + "/" + std::string(33, 'n'), "x");

    EXPECT_EQ(CheckFile(2, kSource, 1, nullptr), 1);
    EXPECT_EQ(CheckFile(2, kSource, 2, longName.c_str()), 1);
    EXPECT_EQ(CheckFile(2, kSource, 3, missing.c_str()), 1);
    EXPECT_EQ(CheckFile(2, kSource, 4, present.c_str()), 0);
    WriteFileBytes(Temp() + "/locked.txt", "x");
    std::string locked = Colon(Temp()) + ":locked.txt";
    FSSpec spec;
    // The lock is set through the file specification, so the path is converted first. The ASSERT
    // ends the test if that fails, before an unfilled specification could be used.
    ASSERT_EQ(CFile(T(locked.c_str())).GetFSSpec(spec), 0);
    ASSERT_EQ(FSpSetFLock(&spec), 0);
    // The result tells whether the file can be found, not whether it can be written: a locked file
    // gives 0 like a writable one, and only the log line says that it is read-only.
    EXPECT_EQ(CheckFile(2, kSource, 5, locked.c_str()), 0);
    FSpRstFLock(&spec);

    // The five calls write eight lines. The three refused names leave one each, the writable file
    // two, and the locked file three, because the failed open adds its own error line between the
    // other two.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Filename is NULL",
                                                 "Filename Size over limit 32 Characters: " + longName,
                                                 "File not exist: " + missing, "File exist: " + present,
                                                 "File is writeable: " + present, "File exist: " + locked,
                                                 "ErrorCode: -54",   // the file's own check of its open
                                                 "File is readonly: " + locked}));
    EXPECT_EQ(Written()[0].tag, "?:?:?:");
}

// --- Value lines ------------------------------------------------------------------------------------

TEST_F(FacadeTest, ValueLinesNameTypeNameAndValue)
{
    StartLog();
    CString text(T("caf\x8e"));  // Mac Roman e with acute accent
    CWString wide(T("wide"));
    CWString emptyWide;
    // Zero-terminated UTF-16 units. The unit 0x00e9 is expected in the log as the two UTF-8 bytes
    // c3 a9, whereas the Mac Roman byte 8e of the CString above is expected unchanged.
    unsigned short units[] = {'u', 0x00e9, 0};
    unsigned short noUnits[] = {0};
    CFStringRef platform = CFStringCreateWithCString(nullptr, "plat", kCFStringEncodingUTF8);

    CLogging::WriteValue(2, 2, kSource, 1, "n", 42L);
    CLogging::WriteValue(2, 2, kSource, 1, "n", -7L);
    CLogging::WriteValueHex(2, 2, kSource, 1, "h", 0xbeefL);
    // The value is treated as 32 bits wide, so -1 gives eight f digits even where a long has 64
    // bits.
    CLogging::WriteValueHex(2, 2, kSource, 1, "h", -1L);
    CLogging::WriteValue(2, 2, kSource, 1, "c", "chars");
    // The casts on the null values choose the overload. A bare nullptr would fit several pointer
    // types and the call would be ambiguous.
    CLogging::WriteValue(2, 2, kSource, 1, "c", static_cast<const char*>(nullptr));
    CLogging::WriteValue(2, 2, kSource, 1, "s", &text);
    CLogging::WriteValue(2, 2, kSource, 1, "s", static_cast<CString*>(nullptr));
    CLogging::WriteValue(2, 2, kSource, 1, "w", &wide);
    // An empty text and a null pointer are told apart: an empty CWString gives "NULL STR" and
    // empty units give "EMPTY", while a null pointer gives "NULL" for each type tested here.
    CLogging::WriteValue(2, 2, kSource, 1, "w", &emptyWide);
    CLogging::WriteValue(2, 2, kSource, 1, "w", static_cast<CWString*>(nullptr));
    CLogging::WriteValue(2, 2, kSource, 1, "u", units);
    CLogging::WriteValue(2, 2, kSource, 1, "u", noUnits);
    CLogging::WriteValue(2, 2, kSource, 1, "u", static_cast<unsigned short*>(nullptr));
    CLogging::WriteValue(2, 2, kSource, 1, "cf", platform);
    CLogging::WriteValue(2, 2, kSource, 1, "cf", static_cast<CFStringRef>(nullptr));
    CLogging::WriteValuef(2, 2, kSource, 1, "f", static_cast<CFixedValue*>(nullptr), kZIMLogUnit_MM);
    // The string came from a Create function, so the test owns it and releases it, after the last
    // line that uses it.
    CFRelease(platform);

    EXPECT_EQ(Texts(), (std::vector<std::string>{
                           "int32: [n:42]", "int32: [n:-7]", "int32: [h:beef]", "int32: [h:ffffffff]",
                           "char *: [c:chars]", "char *: [c:NULL]", "CString *: [s:caf\x8e]", "CString *: [s:NULL]",
                           "CWString : [w:wide]", "CWString : [w:NULL STR]", "CWString : [w:NULL]",
                           "uchar16 *: [u:u\xc3\xa9]", "uchar16 *: [u:EMPTY]", "uchar16 *: [u:NULL]",
                           "CFStringRef: [cf:plat]", "CFStringRef: [cf:NULL]", "CFixedValue *: [f:NULL]"}));
    // No CLoggingCallMethode scope is open in this test, so the method column has neither a name
    // nor an indent.
    for (const LogLine& line : Written())
        EXPECT_EQ(line.method, "");
}

TEST_F(FacadeTest, ContainerAndHandleLinesHandTheValueToTheDump)
{
    // The extra text opens its own FLAGS section, so these keys do not depend on which section the
    // default configuration ends with.
    StartLog("[FLAGS]\nDUMP_CB_LLARRAY=YES\nDUMP_COS_HANDLE=YES\n");
    CB_LLArray container;
    container.AddInt32(1, 5);
    CTmpHandle bytes(T("abc"), 3);
    CLogging::WriteValue(2, 2, kSource, 1, "tree", &container);
    CLogging::WriteValue(2, 2, kSource, 1, "tree", static_cast<CB_LLArray*>(nullptr));
    // The cast picks the COS_Handle overload, and the expected address below is taken from a
    // pointer cast in the same way, so both sides name the same base object.
    CLogging::WriteValue(2, 2, kSource, 1, "bytes", static_cast<COS_Handle*>(&bytes));
    CLogging::WriteValue(2, 2, kSource, 1, "bytes", static_cast<COS_Handle*>(nullptr));

    char address[64];
    snprintf(address, sizeof address, "%lx", reinterpret_cast<unsigned long>(&container));
    char handleAddress[64];
    snprintf(handleAddress, sizeof handleAddress, "%lx", reinterpret_cast<unsigned long>(static_cast<COS_Handle*>(&bytes)));
    // One running number serves both kinds of dump. The container takes 1, the null container
    // takes none, and the handle therefore gets 2.
    EXPECT_EQ(Texts(), (std::vector<std::string>{
                           // Creating each dump file logs the path check's "not there yet".
                           std::string("CB_LLArray *: [tree:") + address + "]", "ErrorCode: -43",
                           "CB_LLArray dump to file: [:TEMP:LOG_VALUE_1.bin]", "CB_LLArray *: [tree:NULL]",
                           std::string("COS_Handle *: [bytes:") + handleAddress + ":size:3]", "ErrorCode: -43",
                           "COS_Handle dump to file: [:TEMP:LOG_VALUE_2.bin]", "COS_Handle *: [bytes:NULL]"}));
    EXPECT_EQ(ReadFileBytes(Temp() + "/LOG_VALUE_2.bin"), "abc");
}

TEST_F(FacadeTest, WithoutAnOpenLogContainersAreNeitherNamedNorDumped)
{
    // The dump flag and the source type are switched on, so the inactive output is what keeps the
    // line and the dump file from being written.
    Configure("[OUTPUT]\nACTIVE=NO\n[FLAGS]\nDUMP_CB_LLARRAY=YES\n[SOURCETYPE]\nDEFAULT=YES\n", true);
    CB_LLArray container;
    EXPECT_EQ(CLogging::WriteValue(2, 2, kSource, 1, "tree", &container), 0);
    EXPECT_FALSE(Exists(Temp() + "/LOG_VALUE_1.bin"));
}

// --- Windows and controls ------------------------------------------------------------------------

TEST_F(FacadeTest, WindowLinesShowBoundsAttributesAndEveryControl)
{
    StartLog();
    WindowRef window = qm_testing::CreateTestWindow();
    // The bounds are given as top, left, bottom, right, the order in which the log line shows
    // them: t=40, l=10, b=440, r=610.
    qm_testing::SetTestWindowBounds(window, 40, 10, 440, 610);
    qm_testing::SetTestWindowAttributes(window, kWindowCompositingAttribute);
    ControlRef pane = qm_testing::CreateTestControl(window, nullptr, 0, 0, 400, 600, "pane");
    ControlRef button = qm_testing::CreateTestControl(window, pane, 360, 500, 380, 580, "OK\tnow");

    CLogging::WriteValue(2, 2, kSource, 1, "win", window);
    CLogging::WriteValue(2, 2, kSource, 1, "btn", button);
    CLogging::WriteValue(2, 2, kSource, 1, "win", static_cast<WindowRef>(nullptr));
    CLogging::WriteValue(2, 2, kSource, 1, "btn", static_cast<ControlRef>(nullptr));

    char w[32];
    snprintf(w, sizeof w, "%lx", reinterpret_cast<unsigned long>(window));
    char b[32];
    snprintf(b, sizeof b, "%lx", reinterpret_cast<unsigned long>(button));
    std::vector<std::string> texts = Texts();
    // The window gives four lines: its own, the heading of the hierarchy and one row for each of
    // its two controls. The button adds one line and the two null references one each, which makes
    // seven.
    ASSERT_EQ(texts.size(), 7u);
    EXPECT_EQ(texts[0], std::string("WindowRef *: [win:") + w + ":t=40,l=10,b=440,r=610,kWindowCompositingAttribute]");
    EXPECT_EQ(texts[1].rfind("ControlRef: [Dump of control hierarchy for window", 0), 0u) << texts[1];
    EXPECT_NE(texts[2].find("title \"pane\""), std::string::npos) << texts[2];
    // The title holds a real tab, but the dump shows a backslash and a t, so a control character
    // in a title cannot disturb the row.
    EXPECT_NE(texts[3].find("title \"OK\\tnow\""), std::string::npos) << texts[3];
    EXPECT_EQ(texts[4], std::string("ControlRef *: [btn:") + b + ":t=360,l=500,b=380,r=580]");
    EXPECT_EQ(texts[5], "WindowRef *: [win:0]");
    EXPECT_EQ(texts[6], "ControlRef *: [btn:0]");
    qm_testing::DisposeTestWindow(window);
}

TEST_F(FacadeTest, MacDumpControlsGivesOneRowPerControl)
{
    WindowRef window = qm_testing::CreateTestWindow();
    ControlRef root = qm_testing::CreateTestControl(window, nullptr, 0, 0, 10, 10, "a");
    qm_testing::CreateTestControl(window, root, 1, 1, 5, 5, "b\rc");
    qm_testing::CreateTestControl(window, nullptr, 0, 0, 10, 10, "d");

    CString out(T("untouched"));
    // A null window counts as success with nothing to do: the result is 0 and the caller's text is
    // left as it was. No log is started, so the dump works without an appender.
    EXPECT_EQ(CLogging::MacDumpControls(nullptr, out), 0);
    EXPECT_STREQ(out.Get(), "untouched");

    EXPECT_EQ(CLogging::MacDumpControls(window, out), 0);
    std::vector<std::string> rows = Split(out.Get(), '\r');
    ASSERT_EQ(rows.size(), 5u);  // heading, three controls, and the empty text after the last row end
    EXPECT_EQ(rows[2].rfind("      Control ", 0), 0u) << rows[2];  // one level below the root's child
    // Rows end with a carriage return, so the one inside this title has to be written as a
    // backslash and an r. Left as it was, it would split the row and give six pieces instead of
    // five.
    EXPECT_NE(rows[2].find("title \"b\\rc\""), std::string::npos) << rows[2];
    EXPECT_EQ(rows[4], "");

    qm_testing::DisposeTestWindow(window);
    CString kept(T("kept"));
    // Unlike the null window above, a disposed one gives an error. The caller must look at the
    // result, since the text still holds its earlier content.
    EXPECT_NE(CLogging::MacDumpControls(window, kept), 0);  // a window that is gone: no stale dump
    EXPECT_STREQ(kept.Get(), "kept");
}

// --- The converters' check lines ---------------------------------------------------------------

TEST_F(FacadeTest, TheConvertersReportTheirChecksThroughTheFacade)
{
    StartLog();
    // Both arguments are null and both are reported, so the first failed check does not keep the
    // second from being made.
    EXPECT_NE(ZIM_CFString2IOS_WString(nullptr, nullptr), 0);
    std::vector<std::string> texts = Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "NULL Pointer: destString");
    EXPECT_EQ(texts[1], "NULL Pointer: sourceString");
    EXPECT_EQ(Written()[0].level, "-!-");
}

TEST_F(FacadeTest, FileCallsTraceTheirScopesAndTheValuesOfAFailure)
{
    // The key is appended without a section heading, so it belongs to whichever section
    // kDebugConfig ends with. A change to the end of that configuration can switch this trace off.
    StartLog("FILEIO=YES\n");
    ASSERT_EQ(CLogging::LogActive(), 1);   // the facade holds the appender from here on
    std::string missing = Colon(Temp()) + ":missing.txt";
    CFile file(T(missing.c_str()));
    EXPECT_EQ(file.Open(kZIMPerm_Read), fnfErr);
    long count = 3;
    char bytes[3] = {'a', 'b', 'c'};  // no terminating zero: the line shows exactly these
    // The two error codes are kept and built into the expected lines, since the test relies only
    // on their not being zero.
    short writeErr = file.Write(count, bytes);  // the file never opened
    short eofErr = file.SetEOF(9);
    EXPECT_NE(writeErr, 0);
    EXPECT_NE(eofErr, 0);

    std::vector<LogLine> lines = Written();
    // Tag, method and text are joined into one string per line, so a single comparison covers
    // three columns and the order of the lines.
    std::vector<std::string> got;
    for (const LogLine& line : lines)
        got.push_back(line.tag + "|" + line.method + "|" + line.text);
    const std::string path = "CString *: [&mPath:" + missing + "]";
    const std::string value = "-------|  |";
    const std::string check = "?:?:?:|  iErr|ErrorCode: ";
    // The path is logged twice in Open, before and after the error check, but only after the check
    // in Write and SetEOF. Write shows fCount as 0 although 3 was passed in, while the buffer line
    // still has all three bytes.
    EXPECT_EQ(got, (std::vector<std::string>{
                       ">>>>>>|CFile::Open|", value + path, check + "-43", value + path, "<<<<<<|CFile::Open|",
                       ">>>>>>|CFile::Write|", check + std::to_string(writeErr), value + path,
                       value + "int32: [fCount:0]", value + "CString *: [buffer:abc]", "<<<<<<|CFile::Write|",
                       ">>>>>>|CFile::SetEOF|", check + std::to_string(eofErr), value + path,
                       value + "int32: [newSize:9]", "<<<<<<|CFile::SetEOF|"}));
    for (const LogLine& line : lines)
        EXPECT_NE(line.file.find("zim3/Zim/ZIMBasic/UFile"), std::string::npos) << line.file;
}

TEST_F(FacadeTest, ContainerAndProfileFilesTraceTheirScopes)
{
    StartLog("FILEIO=YES\n");
    ASSERT_EQ(CLogging::LogActive(), 1);   // the facade holds the appender from here on
    std::string missing = Colon(Temp()) + ":missing.ini";
    CString value;
    EXPECT_EQ(ZIM_FileGetProfileString2(T("S"), T("k"), T("d"), value, T(missing.c_str())), fnfErr);
    CB_LLArray items;
    EXPECT_NE(items.ReadFromFile(T(missing.c_str())), 0);

    // The entry lines in order, with the error checks the profile readers make.
    std::vector<std::string> got;
    // The profile readers and the container work through CFile, which traces its own scopes and
    // errors. Its entry lines are skipped, and error lines count only when their file column names
    // ZIM_FileTools.
    for (const LogLine& line : Written()) {
        if (line.tag == ">>>>>>" && line.method.find("CFile::") == std::string::npos)
            got.push_back(line.method);
        else if (line.text.rfind("ErrorCode:", 0) == 0 && line.file.find("ZIM_FileTools") != std::string::npos)
            got.push_back(line.text);
    }
    // The second reader is indented because it runs inside the first. The container's entry line
    // has no indent, which shows that both reader scopes were closed by then.
    EXPECT_EQ(got, (std::vector<std::string>{"ZIM_FileGetProfileString2", "  ZIM_FileGetProfileString",
                                             "ErrorCode: -43", "ErrorCode: -43", "CB_LLArray::ReadFromFile"}));
}
