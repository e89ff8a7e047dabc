// Tests of the connection's common login (profile flags, the recorder target), the error
// report by flag bits and the plain-text trace log.
#include <sys/stat.h>

#include <string>

#include "db_test_support.h"
#include "foundation/UFile.h"

using namespace qm_db_test;

namespace {

// Every call logs in on a new connection that starts with the given bits, so no case sees flags
// left by another. It also checks that the connection keeps the profile text unchanged.
long FlagsAfterLogin(const std::string& profileText, long initial = 0)
{
    FakeDb db(initial);
    CString profile(const_cast<char*>(profileText.c_str()));
    EXPECT_EQ(db.doDBLogin(const_cast<char*>(""), const_cast<char*>(""), &profile), 0);
    EXPECT_STREQ(db.GetProfile().Get(), profileText.c_str());
    return db.GetFlags();
}

}  // namespace

TEST(ConnectionLogin, ProfileValuesSetFlagBits)
{
    // A profile without a Commit entry counts as "Auto", so kZIMdb_AutoCommit is also expected in
    // cases that are about another key. Only the cases that name a Commit value of their own leave
    // it out.
    struct Case {
        std::vector<std::vector<std::string>> profile;
        long want;
    } cases[] = {
        {{{"Login", "User", "u"}}, kZIMdb_AutoCommit},   // Commit defaults to "Auto"
        {{{"ZIM-Setup", "Commit", "Manual"}}, 0},
        {{{"ZIM-Setup", "Commit", "auto"}}, 0},          // compared case-sensitively
        {{{"ZIM-Setup", "Error", "Alert"}}, kZIMdb_ErrorAlert | kZIMdb_AutoCommit},
        {{{"ZIM-Setup", "Error", "alert"}}, kZIMdb_AutoCommit},
        {{{"ZIM-Setup", "UseDebugger", "x"}, {"ZIM-Setup", "PrintfCmd", "1"}, {"ZIM-Setup", "PrintfResult", "y"},
          {"ZIM-Setup", "PrintfError", "z"}, {"ZIM-Setup", "Commit", "no"}},
         kZIMdb_UseDebugger | kZIMdb_PrintfCmd | kZIMdb_PrintfResult | kZIMdb_PrintfError},
        {{{"ODBC-Setup", "DatabaseType", "SybaseServer"}}, kZIMdb_SybaseServer | kZIMdb_AutoCommit},
        {{{"ODBC-Setup", "DatabaseType", "MSSQL_6"}}, kZIMdb_MSSQL | kZIMdb_AutoCommit},
        {{{"ODBC-Setup", "DatabaseType", "Oracle"}}, kZIMdb_AutoCommit},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FlagsAfterLogin(Profile(c.profile)), c.want) << Profile(c.profile);
    // Login only adds bits. "no" merely fails to add kZIMdb_AutoCommit, so a connection that
    // starts with it still has it afterwards; a caller who wants manual commit must not pass the
    // bit in at construction.
    EXPECT_EQ(FlagsAfterLogin(Profile({{"ZIM-Setup", "Commit", "no"}}), kZIMdb_UTF8 | kZIMdb_AutoCommit),
              kZIMdb_UTF8 | kZIMdb_AutoCommit)
        << "bits already set are never cleared";
}

TEST(ConnectionLogin, WithoutProfileNoBitChangesAndTheProfileEmpties)
{
    FakeDb db(kZIMdb_UTF8);
    CString profile(const_cast<char*>("[Login]\rUser=a\r"));
    // This first login sets kZIMdb_AutoCommit, as its profile names no Commit value. The second
    // one, without a profile, then has both a bit to preserve and a profile text to empty.
    db.doDBLogin(nullptr, nullptr, &profile);
    EXPECT_EQ(db.doDBLogin(nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(db.GetFlags(), kZIMdb_UTF8 | kZIMdb_AutoCommit);
    EXPECT_TRUE(db.GetProfile().IsNil());
}

TEST(ConnectionLogin, RecorderTargetMustBeAnotherLiveConnection)
{
    ScriptedUser user;
    FakeDb target;
    CString identity;
    // The identity text is how a profile names a connection: it is written into DebugDataDB and
    // must lead back to the same object, which the pointer comparison below checks.
    target.GetIdentityText(identity);

    FakeDb recording;
    CString profile(const_cast<char*>(Profile({{"ZIM-Setup", "DebugDataDB", identity.Get()}}).c_str()));
    recording.doDBLogin(nullptr, nullptr, &profile);
    EXPECT_NE(recording.GetFlags() & kZIMdb_RecordToDB, 0);
    ASSERT_EQ(user.script.recorderTargets.size(), 1u);
    EXPECT_EQ(user.script.recorderTargets[0], &target);

    // Names that are no other live connection: an arbitrary number, the connection itself,
    // and one that has been deleted.
    auto* gone = new FakeDb;
    // The identity has to be taken while the connection still lives. After the delete the text
    // names nothing, and following it as if it did would use freed memory.
    CString goneIdentity;
    gone->GetIdentityText(goneIdentity);
    delete gone;
    FakeDb self;
    CString selfIdentity;
    self.GetIdentityText(selfIdentity);
    // The same connection logs in for all four values, and login never clears a bit. If one value
    // were wrongly accepted, the later ones would fail too, so the first value reported is the one
    // to look at.
    for (const char* value : std::vector<const char*>{"12345", "not a number", goneIdentity.Get(), selfIdentity.Get()}) {
        CString p(const_cast<char*>(Profile({{"ZIM-Setup", "DebugDataDB", value}}).c_str()));
        self.doDBLogin(nullptr, nullptr, &p);
        EXPECT_EQ(self.GetFlags() & kZIMdb_RecordToDB, 0) << value;
    }
    // The single target is still the one from the accepted login above; none of the refused names
    // reached the recorder maker.
    EXPECT_EQ(user.script.recorderTargets.size(), 1u);
}

TEST(ConnectionLogin, CursorCopyGetsItsOwnRecorder)
{
    ScriptedUser user;
    FakeDb db;
    CString profile(const_cast<char*>(Profile({{"ZIM-Setup", "DebugDataArrayFile", "rec"}}).c_str()));
    db.doDBLogin(nullptr, nullptr, &profile);
    ASSERT_NE(db.GetFlags() & kZIMdb_RecordToFile, 0);
    // Left unsent on purpose: the copy below takes over the waiting command text, though not the
    // profile.
    db.SendCmd(const_cast<char*>("pending"));
    {
        FakeDb cursor(db);
        EXPECT_STREQ(cursor.GetCmdBufferPtr(), "pending");
        EXPECT_TRUE(cursor.GetProfile().IsNil());
        EXPECT_EQ(cursor.IsCursor(), 0) << "the back end sets the mark";
        // The copy makes a second recorder and does not share the first. With a shared one, the
        // end of the cursor's scope would take the recorder away from the connection that is still
        // in use.
        EXPECT_EQ(user.script.recorded.recorders, 2);
        cursor.ExecCmd();
    }
    EXPECT_EQ(user.script.recorded.recorders, 1);
    // The line comes from the cursor's own execution, as the original connection never ran its
    // command in this test.
    EXPECT_EQ(user.script.recorded.lines[0], "cmd pending");
}

TEST(ConnectionErrors, ReportGoesWhereTheBitsSay)
{
    ScriptedUser user;
    ErrorListCapture errorList;
    FakeDb db(kZIMdb_ErrorsToErrorList | kZIMdb_ErrorAlert | kZIMdb_UseDebugger);
    CString message(const_cast<char*>("no such table: t"));
    // With all three report bits set, code 0 must still leave every channel untouched. The counts
    // of two further down would be three if it did not.
    EXPECT_EQ(db.doErrorMsg(0, message), 0);
    EXPECT_TRUE(db.GetLastError().IsNil()) << "code 0 reports nothing";
    EXPECT_EQ(db.doErrorMsg(1, message), 0);
    EXPECT_EQ(db.doErrorMsg(19, message), 0);
    // Messages add up until the next execution, each closed by a carriage return, so the two
    // reports give the same text twice.
    EXPECT_STREQ(db.GetLastError().Get(), "no such table: t\rno such table: t\r");

    auto& entries = ErrorListCapture::Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].kind, kZIMErrorKind_Warning);
    EXPECT_EQ(entries[0].source, "zim3/Zim/ZIMdb/UZIMdb");
    EXPECT_EQ(entries[0].line, 901);
    // The code passed in is stored as the system error and the other error field stays 0. The
    // entry holds the bare message, without the carriage return that the collected text adds.
    EXPECT_EQ(entries[1].osErr, 19);
    EXPECT_EQ(entries[1].zimErr, 0);
    EXPECT_EQ(entries[1].text, "no such table: t");
    ASSERT_EQ(user.script.messages.size(), 2u);
    EXPECT_EQ(user.script.messages[0].first, kZIMdbMsg_Error);
    EXPECT_EQ(user.script.debuggerBreaks, 2);

    // The result tells whether there was anything to show. This call adds the third message after
    // the two alerts, and it shows the whole collected text at once.
    EXPECT_EQ(db.DisplayLastErrorMsg(), 1);
    EXPECT_EQ(user.script.messages.back().second, "no such table: t\rno such table: t\r");
    db.ExecCmd();
    EXPECT_TRUE(db.GetLastError().IsNil()) << "every execution starts a new error text";
    EXPECT_EQ(db.DisplayLastErrorMsg(), 0);
    EXPECT_EQ(user.script.messages.size(), 3u);

    // After this call an error no longer raises an alert although kZIMdb_ErrorAlert is still set,
    // so the count stays at three.
    db.HideErrorMsg();
    db.doErrorMsg(5, message);
    EXPECT_EQ(user.script.messages.size(), 3u);
}

class ConnectionTraceLog : public ::testing::Test {
protected:
    // Each test gets its own folder, so log files of the same name cannot mix. If the folder
    // cannot be made, the fatal failure here keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(folder.Make("db-log-", qm_test::TestTempBase())); }
    qm_test::TempFolder folder;
};

TEST_F(ConnectionTraceLog, CommandsResultsAndErrorsInTheLogFile)
{
    // Two spellings of one file: the connection takes the colon-separated path, while the test
    // reads the file back by its slash path.
    std::string colon = ColonPath(folder.Path()) + ":trace.txt";
    std::string posix = folder.Path() + "/trace.txt";
    {
        FakeDb db;
        CString profile(const_cast<char*>(Profile({{"ZIM-Setup", "LogFile", colon}, {"ZIM-Setup", "PrintfCmd", "1"},
                                                    {"ZIM-Setup", "PrintfResult", "1"}})
                                               .c_str()));
        ASSERT_EQ(db.doDBLogin(nullptr, nullptr, &profile), 0);
        EXPECT_NE(db.GetFlags() & kZIMdb_LogOpen, 0);
        // The format is resolved before the command is logged: %%s becomes a plain %s and %q
        // becomes 'v'. The logged text still contains a percent sign, so it must not be used as a
        // format again.
        db.Execf(const_cast<char*>("SELECT '%%s' %q"), "v");
        CString message(const_cast<char*>("bad"));
        db.doErrorMsg(7, message);
        {
            // The cursor copy ends before its parent writes again. The line "after cursor 1" in
            // the file shows that the end of a marked cursor leaves the parent's log open.
            FakeDb cursor(db);
            cursor.MarkAsCursor();
        }
        db.WriteLog(const_cast<char*>("after cursor %ld"), 1L);
    }
    std::string log = qm_test::ReadFileBytes(posix);
    ASSERT_GE(log.size(), 27u);
    EXPECT_EQ(log[0], ' ');
    size_t firstLine = log.find('\r');
    EXPECT_EQ(firstLine, 25u) << "a blank, the 24 characters of the C date, a carriage return";
    // The date line changes with every run, so only the text behind it is compared. The result bit
    // puts "Error:0" after the command. The error appears once although PrintfError is not set,
    // because an open log is enough for it.
    EXPECT_EQ(log.substr(firstLine + 1),
              "\r\r\rSELECT '%s' 'v'\tError:0\r"
              "\rErrorMsg:bad Error:7\r"
              "after cursor 1");
    struct stat st;
    ASSERT_EQ(stat(posix.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the log may hold every command in clear";
    // A text file of the text editor's, as the Finder shows it.
    FSSpec spec = {};
    ASSERT_EQ(FSpLocationFromFullPath(static_cast<short>(colon.size()), colon.data(), &spec), noErr);
    FInfo info = {};
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
    EXPECT_EQ(info.fdType, 0x54455854u) << "'TEXT'";
    EXPECT_EQ(info.fdCreator, 0x74747874u) << "'ttxt'";
}

// The trace log is a text people read and pass on: passwords in the commands, values and
// messages written into it are masked.
TEST_F(ConnectionTraceLog, PasswordsInTheLogAreMasked)
{
    // The bits are given at construction and the log is opened directly, so no login or profile is
    // needed. Without the result bit the commands are logged with no "Error:0" behind them.
    FakeDb db(kZIMdb_LogOpen | kZIMdb_PrintfCmd);
    CString path(const_cast<char*>((ColonPath(folder.Path()) + ":t.txt").c_str()));
    ASSERT_EQ(db.OpenLog(path), 0);
    db.Execf(T("SELECT 'DSN=x;UID=anna;PWD=secret;'"));
    db.Execf(T("UPDATE accounts SET\npass = 'x'\nWHERE id = 1"));
    CString message(const_cast<char*>("login failed for UID=anna;PWD=hunter2"));
    db.doErrorMsg(3, message);
    std::string log = qm_test::ReadFileBytes(folder.Path() + "/t.txt");
    // The mask is always eight stars, whether the password had six characters, seven or one, so
    // its length is not given away. A semicolon, a line break or the end of the message closes the
    // masked value, and the text after it stays readable. In the UPDATE the blank after the equals
    // sign and the quotes disappear with the value.
    EXPECT_EQ(log.substr(log.find('\r') + 1),
              "\r\r\rSELECT 'DSN=x;UID=anna;PWD=********;'\r"
              "\r\r\rUPDATE accounts SET\npass =********\nWHERE id = 1\r"
              "\rErrorMsg:login failed for UID=anna;PWD=******** Error:3\r");
}

TEST_F(ConnectionTraceLog, ErrorsAreWrittenTwiceWithBothBits)
{
    FakeDb db(kZIMdb_LogOpen | kZIMdb_PrintfError);
    CString path(const_cast<char*>((ColonPath(folder.Path()) + ":t.txt").c_str()));
    ASSERT_EQ(db.OpenLog(path), 0);
    EXPECT_EQ(db.OpenLog(path), 0) << "an open log stays";
    CString message(const_cast<char*>("m"));
    // One report gives two equal entries: one because the log is open and one for PrintfError.
    db.doErrorMsg(3, message);
    std::string log = qm_test::ReadFileBytes(folder.Path() + "/t.txt");
    EXPECT_EQ(log.substr(log.find('\r') + 1), "\rErrorMsg:m Error:3\r\rErrorMsg:m Error:3\r");
}

TEST_F(ConnectionTraceLog, UnusablePathIsRefused)
{
    FakeDb db;
    // Neither folder in the path exists, and opening a log does not create them.
    CString path(const_cast<char*>((ColonPath(folder.Path()) + ":missing:folder:t.txt").c_str()));
    EXPECT_EQ(db.OpenLog(path), kZIMErr_BadName);
    EXPECT_EQ(db.WriteLog(const_cast<char*>("x")), 0) << "nothing to write into";
}
