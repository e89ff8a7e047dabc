// test_replay_backend.cpp — the replay back end answering from a recording made by the
// container recorder on a real SQLite run: repeated commands in recording order, quotes,
// numbers, the end of the rows, cursors, a second login, and recording files that are
// refused (damaged, foreign) without touching the index in use.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "database/UZIMdb_DebugDataArrayFile.h"
#include "database/UZIMdb_DebugDataArrayHelp.h"
#include "database/UZIMdb_SQLite3.h"
#include "database/ZIMdb_Recorders.h"
#include "db_test_support.h"
#include "foundation/UB_LLArray.h"
#include "foundation/UOS_Handle.h"
#include "qm_test_support.h"

using namespace qm_db_test;

namespace {

// Record makes a recording file through SQLite, Login opens a replay connection on such a file,
// and Answer turns a command's outcome into one comparable text. The replays share one index,
// gDataArrayHelp, which works in the database temp.
class ReplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.Make("db-replay-", qm_test::TestTempBase()));
        env = std::make_unique<qm_test::ScopedEnv>("QM_TEMP_DIR", folder.Path().c_str());
        ZIMdb_InstallRecorders();
        temp = ZIMdb_OpenTemporaryDatabase();
        ASSERT_NE(temp, nullptr);
        gDataArrayHelp.SetDatabase(temp);
    }
    void TearDown() override
    {
        // The order matters: connections that read the index go first, then the index is disposed
        // while its database is still open, and the database closes last. temp is null if SetUp
        // stopped early, since TearDown runs even then.
        replays.clear();
        gDataArrayHelp.Dispose();
        gDataArrayHelp.SetDatabase(nullptr);
        if (temp != nullptr)
            ZIMdb_CloseTemporaryDatabase(temp);
    }

    std::string Colon(const std::string& name) { return ColonPath(folder.Path()) + ":" + name; }

    // A run against SQLite recorded into the file: one SELECT twice with different rows, a
    // command with a quote, a number, and an update.
    void Record(const std::string& file)
    {
        auto* db = new CZIMdb_SQLite3(kZIMdb_UTF8);
        CString profile(const_cast<char*>(Profile({{"Login", "TCPIP", Colon("live.db")},
                                                   {"Login", "Port", "create"},
                                                   {"ZIM-Setup", "DebugDataArrayFile", Colon(file)}})
                                              .c_str()));
        ASSERT_EQ(db->doDBLogin(T(""), T(""), &profile), 0);
        // Checked here because a profile that failed to switch recording on would otherwise show
        // only later, as a recording that cannot be opened.
        ASSERT_NE(db->GetFlags() & kZIMdb_RecordToFile, 0);
        db->Execf(T("CREATE TABLE t(a TEXT, n INT)"));
        db->Execf(T("INSERT INTO t VALUES('x', 1)"));
        ReadAll(db, "SELECT a, n FROM t ORDER BY n");
        // %q supplies the quotes and doubles the one inside, so the command that runs and is
        // recorded reads INSERT INTO t VALUES('it''s', 2). A replay has to ask for that text, not
        // for the format.
        db->Execf(T("INSERT INTO t VALUES(%q, %ld)"), "it's", 2L);
        // The same text as before the second insert, now with two rows, so a replay that mixed up
        // the order of the two would be seen.
        ReadAll(db, "SELECT a, n FROM t ORDER BY n");
        long n = 0;
        db->ExecAndRecievef(n, T("SELECT n FROM t WHERE a = 'it''s'"));
        db->doDBLogout(nullptr);
        delete db;   // writes the recording
    }
    static void ReadAll(CZIMdb* db, const char* sql)
    {
        // ASSERT_EQ returns from the function it stands in, which is why this helper and Record
        // return void.
        ASSERT_EQ(db->Execf(T(sql)), 0);
        while (db->NextRow() == 0)
            for (long c = 0; c < db->GetMaxColCount(); ++c) {
                CString text;
                db->GetCurColAsString(text);
            }
    }

    CZIMdb_DebugDataArrayFile* Login(const std::string& file, short want = 0)
    {
        replays.emplace_back(new CZIMdb_DebugDataArrayFile(kZIMdb_UTF8));
        // Without a profile the login asks the file chooser for its recording, so the scripted
        // answer has to be in place first.
        user.script.chooserAnswers.push_back(Colon(file));
        EXPECT_EQ(replays.back()->doDBLogin(T("u"), T("p"), nullptr), want);
        // Returned even when the login was refused, so a test can look at the refused connection.
        // The pointer stays good while replays grows, since the vector moves only the owning
        // pointers.
        return replays.back().get();
    }
    // The rows a command gives, cells joined by ",", or "<code>".
    static std::string Answer(CZIMdb* db, const char* sql)
    {
        // A command that fails gives just its code, such as "<29007>". One that runs gives its
        // rows and then the code that ended them: two rows read "x,1|it's,2<-108>", and an update
        // without rows "<-108>". The text doubles as Execf's format, so it must not contain a
        // percent sign.
        short code = db->Execf(T(sql));
        if (code != 0)
            return "<" + std::to_string(code) + ">";
        std::string out;
        short end;
        while ((end = db->NextRow()) == 0) {
            out += out.empty() ? "" : "|";
            for (long c = 0; c < db->GetMaxColCount(); ++c) {
                CString text;
                db->GetCurColAsString(text);
                out += (c == 0 ? "" : ",") + std::string(text.Get());
            }
        }
        return out + "<" + std::to_string(end) + ">";
    }

    qm_test::TempFolder folder;
    std::unique_ptr<qm_test::ScopedEnv> env;
    CZIMdb_SQLite3* temp = nullptr;
    ScriptedUser user;
    std::vector<std::unique_ptr<CZIMdb_DebugDataArrayFile>> replays;
};

}  // namespace

// A recording holds the commands as they ran: one that sets a password, or reads one, is
// found again and answered.
TEST_F(ReplayTest, CommandsWithPasswordsAreReplayedAsTheyRan)
{
    const char* const update = "UPDATE accounts SET\npass = 'x'\nWHERE id = 1";
    // The second column joins a fixed text to the stored value, so after the update it reads
    // DSN=q;PWD=x. The line breaks in the update above must survive as well, since the replay
    // finds a command by its text.
    const char* const select = "SELECT pass, 'DSN=q;PWD=' || pass FROM accounts WHERE id = 1";
    {
        // The connection ends with this block, and with it the recording gets written; Login below
        // needs the finished file.
        auto db = std::make_unique<CZIMdb_SQLite3>(kZIMdb_UTF8);
        CString profile(const_cast<char*>(Profile({{"Login", "TCPIP", Colon("live.db")},
                                                   {"Login", "Port", "create"},
                                                   {"ZIM-Setup", "DebugDataArrayFile", Colon("secret.rec")}})
                                              .c_str()));
        ASSERT_EQ(db->doDBLogin(T(""), T(""), &profile), 0);
        ASSERT_EQ(db->Execf(T("CREATE TABLE accounts(id INT, pass TEXT)")), 0);
        ASSERT_EQ(db->Execf(T("INSERT INTO accounts VALUES(1, 'old')")), 0);
        ASSERT_EQ(db->Execf(T("%s"), update), 0);
        ReadAll(db.get(), select);
        db->doDBLogout(nullptr);
    }
    CZIMdb_DebugDataArrayFile* db = Login("secret.rec");
    EXPECT_EQ(Answer(db, update), "<-108>");
    EXPECT_EQ(Answer(db, select), "x,DSN=q;PWD=x<-108>");
}

TEST_F(ReplayTest, RepeatedCommandsAreAnsweredInRecordingOrderThenNoMore)
{
    Record("run.rec");
    CZIMdb_DebugDataArrayFile* db = Login("run.rec");
    EXPECT_EQ(user.script.choosersShown, 1);

    EXPECT_EQ(Answer(db, "SELECT a, n FROM t ORDER BY n"), "x,1<-108>");
    EXPECT_EQ(Answer(db, "SELECT a, n FROM t ORDER BY n"), "x,1|it's,2<-108>");
    EXPECT_EQ(Answer(db, "SELECT a, n FROM t ORDER BY n"), "<29007>") << "both recordings used up";
    EXPECT_EQ(db->NextRow(), kZIMErr_OutOfMemory);
    EXPECT_EQ(Answer(db, "INSERT INTO t VALUES('it''s', 2)"), "<-108>") << "the composed command as it ran";
    EXPECT_EQ(Answer(db, "SELECT never"), "<29007>");

    long n = 0;
    EXPECT_EQ(db->ExecAndRecievef(n, T("SELECT n FROM t WHERE a = 'it''s'")), 0);
    EXPECT_EQ(n, 2);
}

TEST_F(ReplayTest, ValuesReadInEveryFormAndWhatIsNotReplayed)
{
    Record("run.rec");
    CZIMdb_DebugDataArrayFile* db = Login("run.rec");
    ASSERT_EQ(db->Execf(T("SELECT a, n FROM t ORDER BY n")), 0);
    EXPECT_EQ(db->GetMaxColCount(), 2);
    CString text;
    EXPECT_EQ(db->GetCurColAsString(text), kZIMErr_OutOfMemory) << "no row before NextRow";
    ASSERT_EQ(db->NextRow(), 0);
    char small[3];
    long size = sizeof small;
    EXPECT_EQ(db->GetCurColAsChar(small, size), 0);
    EXPECT_STREQ(small, "x");
    long n = 0;
    // Each read moves one column on, so after the text this one gets n, and the next read finds
    // the row used up.
    EXPECT_EQ(db->GetCurColAsLong(n), 0);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(db->GetCurColAsString(text), 0) << "past the recorded values: empty";
    EXPECT_STREQ(text.Get(), "");

    short display = 0;
    EXPECT_EQ(db->doDBGetColDisplaySize(1, display), 0);
    EXPECT_EQ(display, kZIMdbReplayDisplaySize);
    // Column names and binary values are not replayed: the calls succeed but leave the caller's
    // value alone. The table list behaves differently, it is emptied.
    CString name(T("kept"));
    EXPECT_EQ(db->doDBGetColName(1, name), 0);
    EXPECT_STREQ(name.Get(), "kept");
    CTmpHandle bytes;
    bytes.SetBytes(T("ab"), 2, 0);
    EXPECT_EQ(db->doDBGetColAsBinary(bytes), 0);
    EXPECT_EQ(bytes.GetSize(), 2);
    CString tables(T("old"));
    EXPECT_EQ(db->doDBGetAllTables(tables), 0);
    EXPECT_TRUE(tables.IsNil());
    EXPECT_EQ(db->doDBLogout(nullptr), kZIMErr_OutOfMemory);
}

TEST_F(ReplayTest, CursorsAndSecondLoginsShareTheOneIndex)
{
    Record("run.rec");
    CZIMdb_DebugDataArrayFile* first = Login("run.rec");
    std::unique_ptr<CZIMdb> cursor(first->doCreateCursor());
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->IsCursor(), 1);
    EXPECT_EQ(Answer(cursor.get(), "SELECT a, n FROM t ORDER BY n"), "x,1<-108>");
    EXPECT_EQ(Answer(first, "SELECT a, n FROM t ORDER BY n"), "x,1|it's,2<-108>") << "the cursor took the first";

    // A second login rebuilds the index: every recording answers again, and a connection
    // in the middle of the old one's rows finds them gone.
    EXPECT_EQ(first->Execf(T("SELECT n FROM t WHERE a = 'it''s'")), 0);
    // This command was recorded once, so the second try finds nothing left; after the index is
    // rebuilt below it answers again.
    EXPECT_EQ(first->Execf(T("SELECT n FROM t WHERE a = 'it''s'")), 29007);
    CZIMdb_DebugDataArrayFile* second = Login("run.rec");
    ASSERT_EQ(second->Execf(T("SELECT a, n FROM t ORDER BY n")), 0);
    ASSERT_EQ(second->NextRow(), 0);
    // A third login on the same file, its result not needed: it replaces the index while second
    // stands on its first row.
    Login("run.rec");
    EXPECT_EQ(second->NextRow(), kZIMErr_OutOfMemory);
    CString text;
    EXPECT_EQ(second->GetCurColAsString(text), kZIMErr_OutOfMemory);
    EXPECT_EQ(Answer(first, "SELECT a, n FROM t ORDER BY n"), "x,1<-108>");
    EXPECT_EQ(first->Execf(T("SELECT n FROM t WHERE a = 'it''s'")), 0);
}

TEST_F(ReplayTest, UnreadableRecordingsAreRefusedAndTheIndexStays)
{
    Record("run.rec");
    CZIMdb_DebugDataArrayFile* good = Login("run.rec");
    std::string bytes = qm_test::ReadFileBytes(folder.Path() + "/run.rec");
    // Makes sure that cutting 20 bytes below still leaves more than 20, a damaged recording rather
    // than an almost empty file.
    ASSERT_GT(bytes.size(), 40u);
    qm_test::WriteFileBytes(folder.Path() + "/cut.rec", bytes.substr(0, bytes.size() - 20));
    qm_test::WriteFileBytes(folder.Path() + "/foreign.rec", "not a recording at all, just text\n");

    for (const char* file : {"cut.rec", "foreign.rec"}) {
        SCOPED_TRACE(file);
        CZIMdb_DebugDataArrayFile* bad = Login(file, kZIMErr_BadStream);
        EXPECT_EQ(bad->GetRecording(), nullptr);
        EXPECT_EQ(Answer(bad, "SELECT never"), "<29007>");
    }
    // The good connection gets the first recorded run: the refused files neither replaced the
    // index nor used up an answer.
    EXPECT_EQ(Answer(good, "SELECT a, n FROM t ORDER BY n"), "x,1<-108>") << "the index in use is unchanged";

    user.script.chooserAnswers.clear();
    CZIMdb_DebugDataArrayFile cancelled(0);
    EXPECT_EQ(cancelled.doDBLoginWithDlog(nullptr), kZIMErr_Cancelled);
}

TEST_F(ReplayTest, AnEntryWithoutItsColumnCountHasNoAnswer)
{
    CB_LLArray recording;
    // Two entries with the same command text, put together by hand because only the first is to
    // lack a column count.
    CB_LLArray* bare = recording.InsArray(kRecCommand, 0);
    bare->InsCString(kRecCommandText, T("SELECT 1"));
    CB_LLArray* full = recording.InsArray(kRecCommand, 0);
    full->InsCString(kRecCommandText, T("SELECT 1"));
    full->AddInt32(kRecColumnCount, 1);
    full->InsArray(kRecRow, 0)->AddInt32(kRecValue, 5);
    ASSERT_EQ(recording.WriteToFile(T(Colon("made.rec").c_str()), 1), 0);

    CZIMdb_DebugDataArrayFile* db = Login("made.rec");
    // The incomplete entry is used up by this attempt, so the next one reaches the second entry,
    // whose integer 5 comes back as text.
    EXPECT_EQ(Answer(db, "SELECT 1"), "<29007>") << "the first recording has no column count";
    EXPECT_EQ(Answer(db, "SELECT 1"), "5<-108>");

    EXPECT_TRUE(gDataArrayHelp.Uses(temp));
    ZIMdb_ReleaseReplayIndex(temp);   // the temporary database closes: the index goes first
    EXPECT_FALSE(gDataArrayHelp.Uses(temp));
    // The connection outlives the index: the command is simply not found, with the same code as
    // one that was never recorded.
    EXPECT_EQ(Answer(db, "SELECT 1"), "<29007>");
}
