// Tests of the SQLite back end on database files in the test's own folder: login and the
// missing-file path, statements and rows, texts in Mac Roman, blobs, tables, transactions,
// cursors, and the safe forms (escaped "%q", one statement per command).
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include "database/UZIMdb_SQLite3.h"
#include "database/ZIMdb_Paths.h"
#include "foundation/ZIM_FrameworkFolders.h"
#include <HIToolbox/testing_alerts.h>
#include <HIToolbox/testing_navigation.h>
#include "db_test_support.h"

using namespace qm_db_test;

namespace {

// Fixture for tests that need one connection in a folder of their own. A test calls Open, or makes
// db itself when it needs another profile. Column and Count use db unchecked, so they may run only
// after that. Connections made on a test's stack are logged out by the test.
class SQLiteTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.Make("db-sqlite-", qm_test::TestTempBase())); }
    void TearDown() override
    {
        // db stays null when a test ends before making a connection. The logout and delete run
        // here, before the folder member is destroyed, so the database file still has its folder
        // when it is closed.
        if (db != nullptr)
            db->doDBLogout(nullptr);
        delete db;
    }

    // Posix and Colon name the same file in two notations: the slash path is for checks in the
    // file system, the colon path for profiles, chooser answers and messages.
    std::string Posix(const std::string& name) { return folder.Path() + "/" + name; }
    std::string Colon(const std::string& name) { return ColonPath(folder.Path()) + ":" + name; }

    // A connection logged in on a new database file of that name.
    CZIMdb_SQLite3& Open(long flags = 0, const std::string& name = "test.db")
    {
        // The old pointer is overwritten without a delete, so a test calls Open at most once.
        db = new CZIMdb_SQLite3(flags);
        // The port entry lets the login create the file. "Commit" set to "Manual" keeps the login
        // from turning auto-commit on, which it does for a profile without that entry; a flag
        // passed to the constructor still counts.
        CString profile(const_cast<char*>(Profile({{"Login", "TCPIP", Colon(name)}, {"Login", "Port", "import"},
                                                   {"ZIM-Setup", "Commit", "Manual"}})
                                              .c_str()));
        // The ASSERT macros return without a value and so cannot be used in a function that
        // returns a reference. A failed login is recorded and the test goes on.
        EXPECT_EQ(db->doDBLogin(const_cast<char*>(""), const_cast<char*>(""), &profile), 0);
        return *db;
    }

    std::string Column(const char* fmt, ...)
    {
        va_list args;
        va_start(args, fmt);
        CString text;
        short code = db->vExecAndRecievef(text, const_cast<char*>(fmt), args);
        va_end(args);
        // A failure comes back as its code in angle brackets, for example "<1>" for SQLITE_ERROR,
        // so a failed comparison shows the reason instead of an empty text.
        return code == 0 ? std::string(text.Get()) : "<" + std::to_string(code) + ">";
    }

    long Count(const char* table)
    {
        // The return code is dropped. Because n starts at -1, which no count can be, a query that
        // stores nothing cannot pass for an empty table.
        long n = -1;
        // The table name is spliced in with %s because it must be read as a name; %q would make it
        // a text value.
        db->ExecAndRecievef(n, const_cast<char*>("SELECT count(*) FROM %s"), table);
        return n;
    }

    qm_test::TempFolder folder;
    CZIMdb_SQLite3* db = nullptr;
    // Plays the person at the login's message and chooser. Answers in script.chooserAnswers are
    // used in order, a chooser without an answer left counts as cancelled, and the script records
    // what was shown.
    ScriptedUser user;
};

}  // namespace

TEST_F(SQLiteTest, LoginCreatesTheFileWithAPortAndEmptiesThePort)
{
    db = new CZIMdb_SQLite3(0);
    CString profile(const_cast<char*>(
        Profile({{"Login", "TCPIP", Colon("new.db")}, {"Login", "Port", "import"}}).c_str()));
    EXPECT_EQ(db->doDBLogin(const_cast<char*>(""), const_cast<char*>(""), &profile), 0);
    EXPECT_TRUE(qm_test::Exists(Posix("new.db")));
    CString port;
    profile.GetProfileData(const_cast<char*>("Login"), const_cast<char*>("Port"), const_cast<char*>("-"), port);
    EXPECT_STREQ(port.Get(), "");
    EXPECT_EQ(user.script.choosersShown, 0);
    EXPECT_TRUE(user.script.messages.empty());
    // The connection was made with flags 0 and the profile has no commit entry, so this bit can
    // only have been set during the login.
    EXPECT_NE(db->GetFlags() & kZIMdb_AutoCommit, 0) << "the common login ran";
}

TEST_F(SQLiteTest, MissingFileAsksTheUserAndTakesTheChosenFile)
{
    {
        // The file is made by a separate connection that logs out before the login under test. Its
        // table "here" is a fingerprint: the Count at the end gives 0 only if real.db was opened,
        // since in another database the query would fail.
        CZIMdb_SQLite3 maker(0);
        CString p(const_cast<char*>(Profile({{"Login", "TCPIP", Colon("real.db")}, {"Login", "Port", "x"}}).c_str()));
        ASSERT_EQ(maker.doDBLogin(nullptr, nullptr, &p), 0);
        maker.Execf(const_cast<char*>("CREATE TABLE here (a)"));
        maker.doDBLogout(nullptr);
    }
    user.script.chooserAnswers.push_back(Colon("real.db"));
    db = new CZIMdb_SQLite3(0);
    CString profile(const_cast<char*>(Profile({{"Login", "TCPIP", Colon("missing.db")}}).c_str()));
    EXPECT_EQ(db->doDBLogin(nullptr, nullptr, &profile), 0);
    ASSERT_EQ(user.script.messages.size(), 1u);
    EXPECT_EQ(user.script.messages[0].first, kZIMdbMsg_LoginError);
    EXPECT_EQ(user.script.messages[0].second,
              "Orlyn Database '" + Colon("missing.db") + "' does not exist. Please select a valid one.");
    EXPECT_EQ(user.script.choosersShown, 1);
    EXPECT_FALSE(qm_test::Exists(Posix("missing.db"))) << "without a port no file is made";
    CString tcpip;
    // The login writes the chosen path back into the caller's profile, so the profile names the
    // database that is really open.
    profile.GetProfileData(const_cast<char*>("Login"), const_cast<char*>("TCPIP"), const_cast<char*>(""), tcpip);
    EXPECT_EQ(std::string(tcpip.Get()), Colon("real.db"));
    EXPECT_EQ(Count("here"), 0);
}

// A framework path names the file by its full path in the message: the user sees where the
// database was looked for.
TEST_F(SQLiteTest, AMissingFileIsNamedByItsFullPath)
{
    // The lambda below has no captures, so it can reach a static but not a local variable.
    static std::string temporary;
    // Assigned apart from the declaration, because the static outlives the test while the folder
    // is new on each run.
    temporary = ColonPath(folder.Path());
    ZIM_FrameworkFolders folders = {};
    folders.temporaryFolder = [](CString& out) { out.Set(temporary.data()); };
    ZIM_SetFrameworkFolders(&folders);
    {
        CZIMdb_SQLite3 maker(0);
        CString p(const_cast<char*>(Profile({{"Login", "TCPIP", ":TEMP:real.db"}, {"Login", "Port", "x"}}).c_str()));
        EXPECT_EQ(maker.doDBLogin(nullptr, nullptr, &p), 0);
        maker.doDBLogout(nullptr);
    }
    EXPECT_TRUE(qm_test::Exists(Posix("real.db"))) << "the framework path is the file in the temporary folder";
    user.script.chooserAnswers.push_back(":TEMP:real.db");
    db = new CZIMdb_SQLite3(0);
    CString profile(const_cast<char*>(Profile({{"Login", "TCPIP", ":TEMP:missing.db"}}).c_str()));
    EXPECT_EQ(db->doDBLogin(nullptr, nullptr, &profile), 0);
    // The folders are reset before the first ASSERT, which would leave the function on failure and
    // keep this test's folder in force for later tests.
    ZIM_SetFrameworkFolders(nullptr);
    ASSERT_EQ(user.script.messages.size(), 1u);
    EXPECT_EQ(user.script.messages[0].second,
              "Orlyn Database '" + Colon("missing.db") + "' does not exist. Please select a valid one.");
    EXPECT_EQ(user.script.choosersShown, 1);
}

TEST_F(SQLiteTest, MissingFilesAreAskedForUntilOneIsChosenOrTheChooserIsCancelled)
{
    db = new CZIMdb_SQLite3(0);
    // An empty path is not reported as a missing file: the chooser comes up at once, without a
    // message. As no answer is queued, it is cancelled.
    CString profile(const_cast<char*>(Profile({{"Login", "TCPIP", ""}}).c_str()));
    EXPECT_EQ(db->doDBLogin(nullptr, nullptr, &profile), kZIMErr_Cancelled);
    EXPECT_EQ(user.script.choosersShown, 1);
    EXPECT_TRUE(user.script.messages.empty());

    // Files that are not there, chosen one after the other: each is named in a message and
    // asked for again, until the user cancels.
    for (int i = 0; i < 10; ++i)
        user.script.chooserAnswers.push_back(Colon("gone" + std::to_string(i) + ".db"));
    CString again(const_cast<char*>(Profile({{"Login", "TCPIP", Colon("gone.db")}}).c_str()));
    EXPECT_EQ(db->doDBLogin(nullptr, nullptr, &again), kZIMErr_Cancelled);
    // The first login showed one chooser. This one shows eleven: one after gone.db and one after
    // each of the ten queued answers, the last of which finds no answer and cancels.
    EXPECT_EQ(user.script.choosersShown, 1 + 11);
    // One message for gone.db and one for each of gone0 to gone9, so index 10 is gone9.db. The
    // cancel itself adds none.
    ASSERT_EQ(user.script.messages.size(), 11u);
    EXPECT_EQ(user.script.messages[0].second,
              "Orlyn Database '" + Colon("gone.db") + "' does not exist. Please select a valid one.");
    EXPECT_EQ(user.script.messages[10].second,
              "Orlyn Database '" + Colon("gone9.db") + "' does not exist. Please select a valid one.");
    EXPECT_EQ(db->GetCmdBuffer().Len(), 0);
    long n = -1;
    // A cancelled login leaves the object without a database but still usable: the same db logs in
    // again below.
    EXPECT_NE(db->ExecAndRecievef(n, T("SELECT 1")), 0) << "no database is open";

    // The same, ending with a file that is there: the login takes it.
    {
        CZIMdb_SQLite3 maker(0);
        CString p(const_cast<char*>(Profile({{"Login", "TCPIP", Colon("there.db")}, {"Login", "Port", "x"}}).c_str()));
        ASSERT_EQ(maker.doDBLogin(nullptr, nullptr, &p), 0);
        maker.doDBLogout(nullptr);
    }
    for (int i = 0; i < 5; ++i)
        user.script.chooserAnswers.push_back(Colon("gone" + std::to_string(i) + ".db"));
    user.script.chooserAnswers.push_back(Colon("there.db"));
    CString third(const_cast<char*>(Profile({{"Login", "TCPIP", Colon("gone.db")}}).c_str()));
    EXPECT_EQ(db->doDBLogin(nullptr, nullptr, &third), 0);
    // Six more choosers: five answers name missing files and the sixth names there.db. The six new
    // messages are for gone.db and gone0 to gone4; the file that exists is taken without one.
    EXPECT_EQ(user.script.choosersShown, 12 + 6);
    EXPECT_EQ(user.script.messages.size(), 11u + 6u);
    EXPECT_EQ(db->ExecAndRecievef(n, T("SELECT 7")), 0);
    EXPECT_EQ(n, 7);
}

TEST_F(SQLiteTest, RowsComeOneByOneAndEndWith101)
{
    Open();
    EXPECT_EQ(db->Execf(const_cast<char*>("CREATE TABLE t (a TEXT, n INTEGER)")), 0);
    EXPECT_EQ(db->Execf(const_cast<char*>("SELECT a, n FROM t")), 0);
    // The column count is known as soon as the command is run, before a row is fetched and even
    // when there is none.
    EXPECT_EQ(db->GetMaxColCount(), 2);
    EXPECT_EQ(db->NextRow(), kZIMdbSQLite_End);

    // %ld reads a long from the variable arguments, so the numbers need the L suffix; a plain int
    // there would be undefined behaviour.
    db->Execf(const_cast<char*>("INSERT INTO t VALUES (%q, %ld)"), "one", 1L);
    db->Execf(const_cast<char*>("INSERT INTO t VALUES (%q, %ld)"), "two", 2L);
    EXPECT_EQ(db->Execf(const_cast<char*>("SELECT a, n FROM t ORDER BY n")), 0);
    EXPECT_EQ(db->GetMaxColCount(), 2);
    CString out;
    // The format is applied to each row and a carriage return follows each result. The call reads
    // the rows to their end, which is why NextRow reports the end straight afterwards.
    EXPECT_EQ(db->GetResultAsArray(out, const_cast<char*>("%s=%ld")), 0);
    EXPECT_STREQ(out.Get(), "one=1\rtwo=2\r");
    // The count is 2 for the rows just read, although the last INSERT changed only one row.
    EXPECT_EQ(db->GetAffecedRows(), 2);
    EXPECT_EQ(db->NextRow(), kZIMdbSQLite_End);

    db->Execf(const_cast<char*>("SELECT a, n FROM t"));
    CString name;
    // Columns are numbered from 1, so 2 is n.
    EXPECT_EQ(db->doDBGetColName(2, name), 0);
    EXPECT_STREQ(name.Get(), "n");
}

// Without a row format the result is every cell of every row, in order, with nothing between.
TEST_F(SQLiteTest, ResultWithoutRowFormatHoldsEveryCellOfEveryRow)
{
    Open();
    CString all;
    EXPECT_EQ(db->ExecAndRecieveArrayf(all, T(""), T("SELECT 'a','b','c' UNION ALL SELECT 'd','e','f'")), 0);
    EXPECT_STREQ(all.Get(), "abcdef");
}

TEST_F(SQLiteTest, NullReadsAsTextNullAndNumberZero)
{
    Open();
    // One column for each of the three value reads below.
    db->Execf(const_cast<char*>("SELECT NULL, NULL, NULL"));
    ASSERT_EQ(db->NextRow(), 0);
    CString text;
    // The variables start at values other than zero, so a zero afterwards must have been stored by
    // the call.
    long n = 5, length = 9;
    EXPECT_EQ(db->doDBGetColDataLength(length), 0);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(db->GetCurColAsString(text), 0);
    EXPECT_STREQ(text.Get(), "null");
    EXPECT_EQ(db->GetCurColAsLong(n), 0);
    EXPECT_EQ(n, 0);
    char buffer[3];
    // The size goes in as the room in the buffer and comes out as the length of the text. "null"
    // in 3 bytes leaves "nu" and the terminator, so the size is 2, and the cut is not an error.
    long size = sizeof buffer;
    EXPECT_EQ(db->GetCurColAsChar(buffer, size), 0);
    EXPECT_STREQ(buffer, "nu") << "cut to the buffer";
    EXPECT_EQ(size, 2);
}

TEST_F(SQLiteTest, TextsAreMacRomanAndAnUnconvertibleOneIsReported)
{
    Open();
    db->Execf(const_cast<char*>("CREATE TABLE t (a TEXT)"));
    // "caf\x8E" is "café" in Mac Roman: it reaches the file as UTF-8 and comes back the same.
    db->Execf(const_cast<char*>("INSERT INTO t VALUES (%q)"), "caf\x8E");
    EXPECT_EQ(Column("SELECT a FROM t"), "caf\x8E");
    // Looks at the stored bytes themselves: 63 61 66 is "caf" and C3 A9 is the UTF-8 form of the
    // last letter. The round trip alone would also pass if the byte 8E were stored as it is.
    EXPECT_EQ(Column("SELECT hex(a) FROM t"), "636166C3A9");

    db->Execf(const_cast<char*>("SELECT char(28450)"));   // a CJK character
    ASSERT_EQ(db->NextRow(), 0);
    CString text;
    EXPECT_EQ(db->GetCurColAsString(text), kZIMdbSQLite_TextNotMacRoman);
    EXPECT_STRNE(db->GetLastError().Get(), "") << "reported, not an empty text";

    // A second connection to the same file, with the UTF-8 flag, gets the character the first one
    // could not convert: 28450 is U+6F22, in UTF-8 the bytes E6 BC A2. Its profile needs no port,
    // as Open has already made the file.
    CZIMdb_SQLite3 utf8(kZIMdb_UTF8);
    CString p(const_cast<char*>(Profile({{"Login", "TCPIP", Colon("test.db")}}).c_str()));
    ASSERT_EQ(utf8.doDBLogin(nullptr, nullptr, &p), 0);
    CString wide;
    EXPECT_EQ(utf8.ExecAndRecievef(wide, const_cast<char*>("SELECT char(28450)")), 0);
    EXPECT_STREQ(wide.Get(), "\xE6\xBC\xA2");
    utf8.doDBLogout(nullptr);
}

TEST_F(SQLiteTest, QuotedValuesCannotLeaveTheirLiteral)
{
    Open();
    db->Execf(const_cast<char*>("CREATE TABLE t (a TEXT)"));
    // Pasted between plain quotes, this text would close the literal and the INSERT and then drop
    // the table. Reading it back unchanged shows both that the table is still there and that the
    // quote was kept as data.
    const char* hostile = "x'); DROP TABLE t; --";
    EXPECT_EQ(db->Execf(const_cast<char*>("INSERT INTO t VALUES (%q)"), hostile), 0);
    EXPECT_EQ(Column("SELECT a FROM t"), hostile);
    EXPECT_EQ(Column("SELECT %q", "O'Brien"), "O'Brien");
}

TEST_F(SQLiteTest, ComposedValuesAreBoundWhereSQLiteTakesParametersAndSplicedElsewhere)
{
    Open();
    // Each result depends on how the number got into the command. typeof gives "integer" only if
    // it was not passed as text, 'x%ld' gives "x5" only if it was written into the literal, and
    // the quoted "9" gives 3 only if it names the subquery's column.
    struct Case {
        const char* fmt;
        long number;
        const char* want;
    } cases[] = {
        {"SELECT %ld + 1", 41, "42"},
        {"SELECT typeof(%ld)", 7, "integer"},       // bound as a number, as the text would read
        {"SELECT 'x%ld'", 5, "x5"},                 // inside a literal: the spliced text runs
        {"SELECT \"%ld\" FROM (SELECT 3 AS \"9\")", 9, "3"},   // inside a quoted name
    };
    for (const auto& c : cases)
        EXPECT_EQ(Column(c.fmt, c.number), c.want) << c.fmt;
    EXPECT_EQ(db->Execf(const_cast<char*>("CREATE TABLE tmp_%ld (a VARCHAR(%ld))"), 12L, 80L), 0)
        << "names and types take no parameters: the spliced text runs";
    EXPECT_EQ(db->Execf(const_cast<char*>("PRAGMA user_version = %ld"), 3L), 0);
    EXPECT_EQ(Column("PRAGMA user_version"), "3");
    EXPECT_EQ(Column("SELECT %q || %q", "a'", "b"), "a'b");
    // A number in an ORDER BY names a result column; bound it would be a constant.
    db->Execf(const_cast<char*>("CREATE TABLE o (a, b)"));
    db->Execf(const_cast<char*>("INSERT INTO o VALUES (1, 'z'), (2, 'y'), (3, 'x')"));
    // Column 2 is b, and sorting by it gives x, y, z, so a reads 3,2,1. As a bound constant the 2
    // would sort nothing and the rows would stay in their stored order 1,2,3.
    EXPECT_EQ(Column("SELECT group_concat(a) FROM (SELECT a, b FROM o ORDER BY %ld)", 2L), "3,2,1");
    // Grouping by b gives one row for each a. Column 1 descending is 3,2,1 and the limit of 2
    // leaves "3,2". The line break inside GROUP BY shows that the keywords are recognised across
    // any blank, not just a single space.
    EXPECT_EQ(Column("SELECT group_concat(a) FROM (SELECT a FROM o GROUP\n BY b ORDER BY %ld DESC LIMIT %ld)", 1L, 2L),
              "3,2");
    // Where the spliced text had to run instead of a bound form, the caller sees no error text
    // left from it.
    EXPECT_TRUE(db->GetLastError().IsNil());

    // More composed forms than the connection keeps prepared; each still reads right, also
    // when one comes back after the others pushed it out.
    for (long k = 0; k < 150; ++k) {
        // The alias makes the command's text different on each turn. With the number alone
        // changing, the turns could share one bound form and nothing would be pushed out.
        std::string alias = "v" + std::to_string(k);
        ASSERT_EQ(Column("SELECT %ld AS %s", k * 2, alias.c_str()), std::to_string(k * 2));
    }
    // This form first ran at the top of the test, before the 150 others.
    EXPECT_EQ(Column("SELECT %ld + 1", 1L), "2");
}

TEST_F(SQLiteTest, CommandWithASecondStatementIsRefusedAndNothingRuns)
{
    Open();
    db->Execf(const_cast<char*>("CREATE TABLE t (a)"));
    // Tried once with a composed value and once as plain text, since both kinds of command have to
    // be refused.
    EXPECT_EQ(db->Execf(const_cast<char*>("INSERT INTO t VALUES (%ld); DROP TABLE t"), 1L), SQLITE_ERROR);
    EXPECT_EQ(db->Execf(const_cast<char*>("INSERT INTO t VALUES (1); DROP TABLE t")), SQLITE_ERROR);
    EXPECT_STREQ(db->GetLastError().Get(), "the command holds more than one statement\r");
    // A count of 0 needs the table to exist and to be empty, so it rules out the DROP and the
    // INSERT alike.
    EXPECT_EQ(Count("t"), 0) << "neither statement ran";
    EXPECT_EQ(db->Execf(const_cast<char*>("INSERT INTO t VALUES (1);  -- done\n ;")), 0)
        << "semicolons, blanks and comments after one statement are fine";
    EXPECT_EQ(Count("t"), 1);
    EXPECT_EQ(db->Execf(const_cast<char*>("SELEC nonsense")), SQLITE_ERROR);
    EXPECT_NE(std::string(db->GetLastError().Get()).find("syntax error"), std::string::npos);
}

TEST_F(SQLiteTest, BlobRoundTripThroughTheLengthColumn)
{
    Open();
    db->Execf(const_cast<char*>("CREATE TABLE b (id INTEGER, data BLOB)"));
    // The length is given because the bytes hold zeros, at which a plain C string would end. The
    // escape \xFF stops before "z", which is no hex digit, so there are 8 bytes: three escapes,
    // "zero" and a final zero.
    std::string bytes("\x00\x01\xFFzero\x00", 8);
    {
        std::string copy = bytes;   // the statement must not keep the caller's bytes
        // The blob goes to the parameter ?1, while %ld carries the id in the same command.
        EXPECT_EQ(db->ExecWithBlobf(copy.data(), static_cast<long>(copy.size()),
                                    const_cast<char*>("INSERT INTO b VALUES (%ld, ?1)"), 7L),
                  0);
        // Overwrites the bytes before they are freed, so a statement that still pointed at them
        // would hand back X's below.
        copy.assign(copy.size(), 'X');
    }
    // GetCurColAsBinary takes two columns, first the length and then the blob, so length(data) has
    // to stand directly before data.
    db->Execf(const_cast<char*>("SELECT length(data), data FROM b WHERE id = 7"));
    ASSERT_EQ(db->NextRow(), 0);
    CTmpHandle data;
    EXPECT_EQ(db->GetCurColAsBinary(data), 0);
    ASSERT_EQ(data.GetSize(), 8);
    EXPECT_EQ(std::string(data.Lock(), 8), bytes);
    data.Unlock();
}

// The length column names the bytes the blob must have: a blob that is shorter, longer or
// missing is no value to hand out. A length below 1 names none: the blob's own is taken.
TEST_F(SQLiteTest, ABlobThatIsNotAsLongAsItsLengthColumnFailsTheRead)
{
    Open();
    db->Execf(const_cast<char*>("CREATE TABLE b (id INTEGER, data BLOB)"));
    db->Execf(const_cast<char*>("INSERT INTO b VALUES (1, X'010203'), (2, NULL)"));
    // Row 1 holds three bytes and row 2 a NULL. Lengths 4 and 2 fail for the three bytes, 3
    // matches and 0 accepts what is there. For the NULL a length of 14000000 fails, while 0 gives
    // an empty blob and no error.
    const struct {
        const char* select;
        short want;
        const char* bytes;
    } cases[] = {
        {"SELECT 3, data FROM b WHERE id = 1", 0, "010203"},
        {"SELECT 0, data FROM b WHERE id = 1", 0, "010203"},
        {"SELECT 4, data FROM b WHERE id = 1", kZIMErr_BadStream, ""},
        {"SELECT 2, data FROM b WHERE id = 1", kZIMErr_BadStream, ""},
        {"SELECT 14000000, data FROM b WHERE id = 2", kZIMErr_BadStream, ""},
        {"SELECT 0, data FROM b WHERE id = 2", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.select);
        // The query is passed as an argument to "%s" so that it is not itself read as a format.
        ASSERT_EQ(db->Execf(const_cast<char*>("%s"), c.select), 0);
        ASSERT_EQ(db->NextRow(), 0);
        CTmpHandle data;
        // The handle starts with other content, so the empty result expected after a failure shows
        // that old bytes are cleared and cannot be taken for the blob.
        data.SetSize(3);
        data.SetBytes(const_cast<char*>("old"), 3, 0);
        EXPECT_EQ(db->GetCurColAsBinary(data), c.want);
        EXPECT_EQ(Hex(Bytes(data)), c.bytes);
        if (c.want != 0)
            EXPECT_NE(std::string(db->GetLastError().Get()).find("length column"), std::string::npos)
                << db->GetLastError().Get();
    }
}

TEST_F(SQLiteTest, TablesListTemporaryOnesInNameOrderAndColumnsQuoteTheName)
{
    Open();
    db->Execf(const_cast<char*>("CREATE TABLE zeta (a)"));
    db->Execf(const_cast<char*>("CREATE TEMP TABLE alpha (b)"));
    // The doubled quote inside the quoted name stands for one, so the table is called we'ird"name
    // and is listed that way.
    db->Execf(const_cast<char*>("CREATE TABLE \"we'ird\"\"name\" (id INTEGER, label TEXT)"));
    CString names;
    EXPECT_EQ(db->doDBGetAllTables(names), 0);
    EXPECT_STREQ(names.Get(), "alpha\rwe'ird\"name\rzeta\r");
    CString columns;
    // The caller passes the bare name, and the quoting is done inside the call. Each column comes
    // back as name, tab, type and a carriage return.
    EXPECT_EQ(db->doDBGetAllColsFromTable(columns, const_cast<char*>("we'ird\"name")), 0);
    EXPECT_STREQ(columns.Get(), "id\tINTEGER\rlabel\tTEXT\r");
    // A table that does not exist is no error: the call returns 0 and the columns of the previous
    // call are replaced by an empty text.
    EXPECT_EQ(db->doDBGetAllColsFromTable(columns, const_cast<char*>("zeta'); DROP TABLE zeta; --")), 0);
    EXPECT_STREQ(columns.Get(), "");
    EXPECT_EQ(Count("zeta"), 0);
}

TEST_F(SQLiteTest, AutoCommitCommitsRightAfterBegin)
{
    Open(kZIMdb_AutoCommit);
    db->Execf(const_cast<char*>("CREATE TABLE t (a)"));
    db->Execf(const_cast<char*>("BEGIN"));
    // GetAutoCommit returns 1 while no transaction is open and 0 inside one.
    EXPECT_EQ(db->GetAutoCommit(), 1) << "the BEGIN was committed at once";
    db->Execf(const_cast<char*>("INSERT INTO t VALUES (1)"));
    db->Execf(const_cast<char*>("INSERT INTO t VALUES (2)"));
    // The two inserts are already committed, so the rollback finds nothing to undo, still returns
    // 0, and both rows stay.
    EXPECT_EQ(db->doRollback(), 0);
    EXPECT_EQ(Count("t"), 2);
}

TEST_F(SQLiteTest, WithoutAutoCommitRollbackDiscardsAndCommitKeeps)
{
    Open();
    db->Execf(const_cast<char*>("CREATE TABLE t (a)"));
    db->Execf(const_cast<char*>("BEGIN"));
    db->Execf(const_cast<char*>("INSERT INTO t VALUES (1)"));
    db->Execf(const_cast<char*>("INSERT INTO t VALUES (2)"));
    EXPECT_EQ(db->GetAutoCommit(), 0);
    EXPECT_EQ(db->doRollback(), 0);
    // The table was created before the BEGIN, so the rollback removes the two rows but not the
    // table they were in.
    EXPECT_EQ(Count("t"), 0);
    db->Execf(const_cast<char*>("BEGIN"));
    db->Execf(const_cast<char*>("INSERT INTO t VALUES (3)"));
    EXPECT_EQ(db->doCommit(), 0);
    EXPECT_EQ(db->GetAutoCommit(), 1);
    EXPECT_EQ(db->doCommit(), 0) << "no transaction: nothing to do";
    // Only the row with 3 is left: the first two were rolled back.
    EXPECT_EQ(Count("t"), 1);
}

TEST_F(SQLiteTest, CursorReadsASecondResultOnTheSameDatabase)
{
    Open();
    db->Execf(const_cast<char*>("CREATE TABLE t (n)"));
    for (long i = 1; i <= 3; ++i)
        db->Execf(const_cast<char*>("INSERT INTO t VALUES (%ld)"), i);
    db->Execf(const_cast<char*>("SELECT n FROM t ORDER BY n"));
    // The cursor is made while the outer SELECT still has its rows to deliver. It runs commands of
    // its own, so the loop below can query inside each outer row without losing its place.
    CZIMdb* cursor = db->doCreateCursor();
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->IsCursor(), 1);
    std::string seen;
    while (db->NextRow() == 0) {
        long n = 0, square = 0;
        db->GetCurColAsLong(n);
        // The inner query picks the row equal to the outer n and multiplies it by n, which gives
        // 1, 4 and 9.
        cursor->ExecAndRecievef(square, const_cast<char*>("SELECT %ld * n FROM t WHERE n = %ld"), n, n);
        seen += std::to_string(square) + " ";
    }
    EXPECT_EQ(seen, "1 4 9 ");
    // The caller owns the cursor and has to log it out and delete it.
    cursor->doDBLogout(nullptr);
    delete cursor;
    EXPECT_EQ(Count("t"), 3) << "the cursor's logout leaves the database open";
}

// Cursors run the same few commands again and again, each briefly: the statement of a command's
// bound form is prepared once for the database handle and lent to whoever runs it, never to
// two at once, so that interleaved cursors and the connection each step their own rows.
TEST_F(SQLiteTest, CursorsShareTheKeptStatementsButNeverOneInUse)
{
    Open();
    db->Execf(const_cast<char*>("CREATE TABLE t (n)"));
    for (long i = 1; i <= 3; ++i)
        db->Execf(const_cast<char*>("INSERT INTO t VALUES (%ld)"), i);
    char query[] = "SELECT n FROM t WHERE n > %ld ORDER BY n";
    // Walks SQLite's own list of the statements on this handle and counts those of the query. Only
    // the 26 characters before the number are compared, so the count does not depend on how the
    // parameter is written.
    auto prepared = [this] {
        long n = 0;
        for (sqlite3_stmt* s = sqlite3_next_stmt(db->GetDatabase(), nullptr); s != nullptr;
             s = sqlite3_next_stmt(db->GetDatabase(), s))
            n += strncmp(sqlite3_sql(s), "SELECT n FROM t WHERE n > ", 26) == 0 ? 1 : 0;
        return n;
    };
    // Reads to the end and joins the numbers as digits, so the rows above 1 read "23".
    auto rows = [](CZIMdb& connection) {
        std::string seen;
        for (long n = 0; connection.NextRow() == 0 && connection.GetCurColAsLong(n) == 0;)
            seen += std::to_string(n);
        return seen;
    };

    // Each cursor logs out before the next one is made, so the kept statement is free again each
    // time. For above = 0, 1, 2 the rows are "123", "23" and "3".
    for (long above = 0; above < 3; ++above) {
        std::unique_ptr<CZIMdb> cursor(db->doCreateCursor());
        ASSERT_EQ(cursor->Execf(query, above), 0);
        EXPECT_EQ(rows(*cursor), std::string("123").substr(static_cast<size_t>(above)));
        cursor->doDBLogout(nullptr);
    }
    EXPECT_EQ(prepared(), 1) << "one statement for the three cursors, kept after them";

    std::unique_ptr<CZIMdb> first(db->doCreateCursor());
    std::unique_ptr<CZIMdb> second(db->doCreateCursor());
    ASSERT_EQ(first->Execf(query, 0L), 0);
    ASSERT_EQ(second->Execf(query, 1L), 0);
    ASSERT_EQ(db->Execf(query, 2L), 0);
    EXPECT_EQ(prepared(), 3) << "the kept statement is in use: the others prepare their own";
    // Read in the opposite order of their start, so a statement shared by two of them would show
    // up as missing or wrong rows.
    EXPECT_EQ(rows(*db), "3");
    EXPECT_EQ(rows(*second), "23");
    EXPECT_EQ(rows(*first), "123");
    first.reset();
    second.reset();
    // The connection holds on to its statement until it runs another command, so this query makes
    // it let go before the count.
    db->Execf(const_cast<char*>("SELECT 1"));
    EXPECT_EQ(prepared(), 1) << "given back once; the copies prepared meanwhile are finalized";

    // A dropped table takes the kept statements with it, also those the cursors use.
    std::unique_ptr<CZIMdb> holder(db->doCreateCursor());
    ASSERT_EQ(holder->Execf(query, 0L), 0);
    // The rows are read to the end before the DROP, because SQLite refuses to drop a table while a
    // statement is still reading from it.
    EXPECT_EQ(rows(*holder), "123");
    EXPECT_EQ(db->Execf(const_cast<char*>("DROP TABLE t")), 0);
    holder.reset();
    EXPECT_EQ(prepared(), 0);
}

TEST_F(SQLiteTest, ErrorsGoToTheErrorListWithSQLitesMessage)
{
    ErrorListCapture errorList;
    Open(kZIMdb_ErrorsToErrorList);
    EXPECT_EQ(db->Execf(const_cast<char*>("SELECT * FROM nowhere")), SQLITE_ERROR);
    auto& entries = ErrorListCapture::Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].osErr, SQLITE_ERROR);
    EXPECT_EQ(entries[0].text, "no such table: nowhere");
    // The error list gets SQLite's message alone, while the text of GetLastError ends in a
    // carriage return.
    EXPECT_STREQ(db->GetLastError().Get(), "no such table: nowhere\r");
}

TEST_F(SQLiteTest, TemporarySortDatabaseLivesInThePrivateTemporaryFolder)
{
    CString where;
    ASSERT_EQ(ZIMdb_PosixPath(kZIMdbTempSortDatabase, where), 0);
    std::string file = where.Get();
    EXPECT_EQ(file.substr(file.rfind('/')), "/TmpSortDb.xidb");
    // SQLite cannot use a file with this content as a database, so the CREATE TABLE below succeeds
    // only if the file was replaced.
    qm_test::WriteFileBytes(file, "stale, not a database");
    CZIMdb_SQLite3* sort = ZIMdb_OpenTemporaryDatabase();
    ASSERT_NE(sort, nullptr);
    // 194 is 128 + 64 + 2, and comparing with the whole mask requires all three bits, not just one
    // of them.
    EXPECT_EQ(sort->GetFlags() & 194, 194);
    EXPECT_EQ(sort->Execf(const_cast<char*>("CREATE TABLE s (k)")), 0) << "the stale file was replaced";
    EXPECT_TRUE(qm_test::Exists(file));
    ZIMdb_CloseTemporaryDatabase(sort);
    EXPECT_FALSE(qm_test::Exists(file));

    // A link planted where the file is made is not followed.
    std::string target = folder.Path() + "/elsewhere.db";
    CZIMdb_SQLite3 linked(0);
    // The link's target does not exist. Creating the file through the link would make
    // elsewhere.db, so the login has to fail and the target must still be absent afterwards.
    ASSERT_EQ(symlink(target.c_str(), Posix("link.db").c_str()), 0);
    CString p(const_cast<char*>(Profile({{"Login", "TCPIP", Colon("link.db")}, {"Login", "Port", "import"}}).c_str()));
    EXPECT_NE(linked.doDBLogin(nullptr, nullptr, &p), 0);
    EXPECT_FALSE(qm_test::Exists(target));
}

// The login's message and chooser through the layer's default hooks: the framework's alert
// and the file-system service's chooser, answered by the stand-in's scripted user.
TEST(SQLiteLoginDefaults, MissingFileGoesThroughTheAlertAndTheChooser)
{
    qm_test::TempFolder folder("db-defaults-", qm_test::TestTempBase());
    // Null puts the default hooks in place. The test does without the fixture, whose scripted user
    // would answer instead of the alert and the chooser.
    ZIMdb_SetHooks(nullptr);
    // The counters are shared by the whole process, so they are cleared before the exact counts
    // below.
    qm_testing::ResetAlerts();
    qm_testing::ResetChoosers();
    std::string real = folder.Path() + "/real.db";
    {
        CZIMdb_SQLite3 maker(0);
        CString p(const_cast<char*>(
            Profile({{"Login", "TCPIP", ColonPath(folder.Path()) + ":real.db"}, {"Login", "Port", "x"}}).c_str()));
        ASSERT_EQ(maker.doDBLogin(nullptr, nullptr, &p), 0);
        maker.doDBLogout(nullptr);
    }
    // The chooser's answer is a slash path, while the profile ends up with the same file as a
    // colon path, so the conversion is tested as well.
    qm_testing::QueueChooserChoice({real});
    CZIMdb_SQLite3 db(0);
    std::string missing = ColonPath(folder.Path()) + ":missing.db";
    CString profile(const_cast<char*>(Profile({{"Login", "TCPIP", missing}}).c_str()));
    EXPECT_EQ(db.doDBLogin(nullptr, nullptr, &profile), 0);
    ASSERT_EQ(qm_testing::AlertCount(), 1);
    EXPECT_EQ(qm_testing::AlertAt(0)->error,
              "Orlyn Database '" + missing + "' does not exist. Please select a valid one.");
    EXPECT_EQ(qm_testing::ChooserCount(), 1);
    // The chooser has been released by the time the login returns.
    EXPECT_EQ(qm_testing::LiveChooserCount(), 0);
    CString chosen;
    profile.GetProfileData(const_cast<char*>("Login"), const_cast<char*>("TCPIP"), const_cast<char*>(""), chosen);
    EXPECT_EQ(std::string(chosen.Get()), ColonPath(real));
    db.doDBLogout(nullptr);

    CZIMdb_SQLite3 cancelled(0);
    CString none(const_cast<char*>(Profile({{"Login", "TCPIP", ""}}).c_str()));
    EXPECT_EQ(cancelled.doDBLogin(nullptr, nullptr, &none), kZIMErr_Cancelled) << "no answer queued: cancelled";
    // One chooser for each of the two logins.
    EXPECT_EQ(qm_testing::ChooserCount(), 2);
}
