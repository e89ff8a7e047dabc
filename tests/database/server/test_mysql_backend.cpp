// Tests of the MySQL back end against the run's MariaDB server: login and its failures (the
// password never in the error list), the connection's character set, statements and rows,
// NULLs, escaped values, table and column lists, transactions, blobs, cursors, the login
// dialog and the client library staying up while a connection lives.

#include <string>

#include "database/UZIMdb_mySQL.h"
#include "db_test_support.h"
#include "foundation/UOS_Handle.h"
#include "mariadb_test_server.h"

using namespace qm_db_test;

namespace {

// Drives CZIMdb_mySQL against a live server: a profile text and an account go into a login,
// statements go through the connection, and rows, error texts and error-list entries are compared
// with what the server must give. The fixture's Open makes logged-in connections that TearDown
// logs out and deletes; tests of failing logins and of the dialog build their own on the stack.
// Table and Value prepare a fresh table and read one value back as text. The tests share one
// database and leave their tables behind, so each uses table names of its own.
std::string ServerProfile(bool withDatabase = true)
{
    const MariaDbServer& s = MariaDbServer::Get();
    // The client library takes "localhost" to mean the Unix socket, not TCP, so the login reaches
    // the socket that MariaDbServer::Get() put into MYSQL_UNIX_PORT.
    std::vector<std::vector<std::string>> entries = {{"Login", "TCPIP", "localhost"}};
    // The database travels as the SystemDSN entry; without it the login succeeds but SELECT
    // DATABASE() is empty.
    if (withDatabase)
        entries.push_back({"ODBC-Setup", "SystemDSN", s.database});
    return Profile(entries);
}

// Holds the connections of one test. The skip in SetUp keeps the test body from running, while
// TearDown still runs and then finds an empty list.
class MySQLTest : public ::testing::Test {
protected:
    void SetUp() override { QM_REQUIRE_MARIADB(); }
    void TearDown() override
    {
        // Newest first, and each is logged out before it is deleted.
        for (auto it = dbs.rbegin(); it != dbs.rend(); ++it) {
            (*it)->doDBLogout(nullptr);
            delete *it;
        }
    }

    // The connection is listed before the login, so TearDown also frees one whose login failed. A
    // failed login is only an EXPECT: the test goes on with the returned reference. That reference
    // stays good while further connections are opened, since the list holds pointers and not
    // objects.
    CZIMdb_mySQL& Open(long flags = 0)
    {
        const MariaDbServer& s = MariaDbServer::Get();
        auto* db = new CZIMdb_mySQL(flags);
        dbs.push_back(db);
        CString profile(const_cast<char*>(ServerProfile().c_str()));
        EXPECT_EQ(db->doDBLogin(const_cast<char*>(s.user.c_str()), const_cast<char*>(s.password.c_str()), &profile), 0)
            << db->GetLastError().Get();
        return *db;
    }

    // Runs a query and gives its text, or the failure code in angle brackets, so an error cannot
    // pass for a value: code 1045 comes back as "<1045>". arg is handed over even when fmt has no
    // place for it.
    static std::string Value(CZIMdb& db, const char* fmt, const char* arg = "")
    {
        CString text;
        short code = db.ExecAndRecievef(text, const_cast<char*>(fmt), arg);
        return code == 0 ? std::string(text.Get()) : "<" + std::to_string(code) + ">";
    }

    // A fresh table of that name and definition.
    static void Table(CZIMdb& db, const char* name, const char* definition)
    {
        // The name goes in as it stands, so a caller with an odd name brings the backquotes. A
        // failed ASSERT leaves only this helper, not the calling test. InnoDB is needed by the
        // rollback test, and utf8mb4 lets the column hold any character sent.
        ASSERT_EQ(db.Execf(const_cast<char*>("DROP TABLE IF EXISTS %s"), name), 0);
        ASSERT_EQ(db.Execf(const_cast<char*>("CREATE TABLE %s (%s) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"), name,
                           definition),
                  0)
            << db.GetLastError().Get();
    }

    // Owning pointers: a test that deletes one itself must also erase it here, or TearDown would
    // delete it again.
    std::vector<CZIMdb_mySQL*> dbs;
};

TEST_F(MySQLTest, LoginWithAndWithoutDatabaseAndItsFailures)
{
    const MariaDbServer& s = MariaDbServer::Get();
    ErrorListCapture errors;
    struct Case {
        const char* label;
        std::string user, password;
        bool withDatabase;
        short expected;   // 0, or the server's error number
    };
    // 1045 is the server's "access denied". The last case shows that an empty password is sent as
    // none at all.
    const Case cases[] = {
        {"database selected", s.user, s.password, true, 0},
        {"no database selected", s.user, s.password, false, 0},
        {"wrong password", s.user, "wrong-" + s.password, true, 1045},
        {"empty password is no password", s.user, "", true, 1045},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The captured entries are static, so they are emptied for each case; otherwise the count
        // of two below would include earlier logins.
        ErrorListCapture::Entries().clear();
        CZIMdb_mySQL db(0);
        CString profile(const_cast<char*>(ServerProfile(c.withDatabase).c_str()));
        short code = db.doDBLogin(const_cast<char*>(c.user.c_str()), const_cast<char*>(c.password.c_str()), &profile);
        EXPECT_EQ(code, c.expected) << db.GetLastError().Get();
        if (c.expected == 0) {
            EXPECT_NE(db.GetConnection(), nullptr);
            // DATABASE() is SQL NULL when none is selected, which Value gives as an empty string.
            EXPECT_EQ(Value(db, "SELECT DATABASE()"), c.withDatabase ? s.database : "");
        } else {
            EXPECT_EQ(db.GetConnection(), nullptr);   // logged out after the failure
            // The server's own message tells whether a password reached it, which separates the
            // wrong password from the empty one.
            std::string password = c.password.empty() ? "using password: NO" : "using password: YES";
            EXPECT_NE(std::string(db.GetLastError().Get()).find(password), std::string::npos);
            ASSERT_EQ(ErrorListCapture::Entries().size(), 2u);
            const std::string& detail = ErrorListCapture::Entries()[0].text;
            // Searching for an empty string would always succeed at position 0, so the empty case
            // looks for a byte that the text does not hold.
            EXPECT_EQ(detail.find(c.password.empty() ? "\x01" : c.password), std::string::npos) << detail;
            // The entry shows the call's arguments, with the password as *** when there is one and
            // as NULL when there is none.
            EXPECT_NE(detail.find(c.password.empty() ? ", NULL, quillmoor, 0, 0, 0, 0 )" : ", ***, quillmoor, 0, 0, 0, 0 )"),
                      std::string::npos)
                << detail;
            EXPECT_EQ(ErrorListCapture::Entries()[1].text, "mysql_real_connect failed.");
            EXPECT_EQ(ErrorListCapture::Entries()[1].zimErr, kZIMErr_Missing);
        }
        db.doDBLogout(nullptr);
    }
}

TEST_F(MySQLTest, CharacterSetIsMacRomanOrFullUTF8AndTextsArriveInIt)
{
    struct Case {
        long flags;
        const char* charset;
        std::string sent;   // "ä" in the connection's encoding
    };
    // The same letter is one byte, 8A, in Mac Roman and two bytes, C3 A4, in UTF-8.
    const Case cases[] = {{0, "macroman", "\x8a"}, {kZIMdb_UTF8, "utf8mb4", "\xc3\xa4"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.charset);
        CZIMdb_mySQL& db = Open(c.flags);
        EXPECT_EQ(Value(db, "SELECT @@character_set_connection"), c.charset);
        Table(db, "t_charset", "v VARCHAR(20)");
        ASSERT_EQ(db.Execf(const_cast<char*>("INSERT INTO t_charset VALUES (%q)"), c.sent.c_str()), 0);
        // Stored as the character, whatever the connection's encoding.
        EXPECT_EQ(Value(db, "SELECT HEX(CONVERT(v USING utf8mb4)) FROM t_charset"), "C3A4");
        // Reading back alone would not prove the character set: a wrong one could garble the text
        // on the way in and undo it on the way out. The HEX check above rules that out.
        EXPECT_EQ(Value(db, "SELECT v FROM t_charset"), c.sent);
    }
}

TEST_F(MySQLTest, RowsColumnsNamesNullsAndStatementsWithoutRows)
{
    CZIMdb_mySQL& db = Open();
    Table(db, "t_rows", "id INT PRIMARY KEY, name VARCHAR(40), n INT");
    ASSERT_EQ(db.Execf(const_cast<char*>("INSERT INTO t_rows VALUES (1, 'one', 10), (2, NULL, NULL), (3, 'three', -7)")),
              0);
    ASSERT_EQ(db.Execf(const_cast<char*>("SELECT id, name, n FROM t_rows ORDER BY id")), 0);
    EXPECT_EQ(db.GetMaxRowCount(), 3);
    EXPECT_EQ(db.GetMaxColCount(), 3);
    std::vector<std::string> seen;
    while (db.NextRow() == 0) {
        CString name, column;
        // Both start at -1, so the 0 expected for the NULL in row 2 must have been written by the
        // call.
        long id = -1, n = -1;
        // Column names are asked for by a number counted from 1, and asking does not move the
        // current column: the next read still gets id. The GetCurCol calls do move it, one column
        // each.
        EXPECT_EQ(db.doDBGetColName(1, column), 0);
        EXPECT_STREQ(column.Get(), "id");
        EXPECT_EQ(db.GetCurColAsLong(id), 0);
        EXPECT_EQ(db.GetCurColAsString(name), 0);
        EXPECT_EQ(db.GetCurColAsLong(n), 0);
        seen.push_back(std::to_string(id) + ":" + name.Get() + ":" + std::to_string(n));
        // Past the last column: reported, never read outside the row.
        CString beyond;
        EXPECT_NE(db.GetCurColAsString(beyond), 0);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"1:one:10", "2::0", "3:three:-7"}));
    ASSERT_EQ(db.Execf(const_cast<char*>("SELECT name FROM t_rows WHERE id = 3")), 0);
    ASSERT_EQ(db.NextRow(), 0);
    // The capacity of 4 counts the ending NUL, so "three" is cut to "thr" and the capacity comes
    // back as 3, the characters copied. The '#' at index 4 shows that nothing was written past the
    // capacity.
    char small[6] = {'#', '#', '#', '#', '#', '#'};
    long capacity = 4;
    EXPECT_EQ(db.GetCurColAsChar(small, capacity), 0);
    EXPECT_STREQ(small, "thr");
    EXPECT_EQ(capacity, 3);
    EXPECT_EQ(small[4], '#');
    EXPECT_EQ(db.doDBNextRow(), kZIMdbMySQL_End);

    // Rows 2 and 3 match, yet both counts are 0 afterwards: they describe a result set, and an
    // UPDATE has none.
    ASSERT_EQ(db.Execf(const_cast<char*>("UPDATE t_rows SET n = n + 1 WHERE id > %ld"), 1L), 0);
    EXPECT_EQ(db.GetMaxRowCount(), 0);
    EXPECT_EQ(db.GetMaxColCount(), 0);
    EXPECT_EQ(db.doDBNextRow(), kZIMdbMySQL_End);
    // With no column to measure, the call still succeeds and sets 255.
    short size = 0;
    EXPECT_EQ(db.doDBGetColDisplaySize(1, size), 0);
    EXPECT_EQ(size, 255);
}

TEST_F(MySQLTest, ResultWithoutRowFormatHoldsEveryCellOfEveryRow)
{
    CZIMdb_mySQL& db = Open();
    CString all;
    // With an empty row format the cells are joined row by row with no separator, so two rows of
    // three give six letters; a lost or repeated cell would show.
    EXPECT_EQ(db.ExecAndRecieveArrayf(all, T(""), T("SELECT 'a','b','c' UNION ALL SELECT 'd','e','f'")), 0);
    EXPECT_STREQ(all.Get(), "abcdef");
}

TEST_F(MySQLTest, QuotedValuesStayValuesUnderBackslashEscapes)
{
    CZIMdb_mySQL& db = Open();
    Table(db, "t_values", "v VARCHAR(200)");
    const char* values[] = {"O'Neil", "back\\", "x\\' OR 1=1 -- ", "'); DROP TABLE t_values; --", "tab\tline\nend"};
    for (const char* v : values) {
        SCOPED_TRACE(v);
        ASSERT_EQ(db.Execf(const_cast<char*>("DELETE FROM t_values")), 0);
        ASSERT_EQ(db.Execf(const_cast<char*>("INSERT INTO t_values VALUES (%q)"), v), 0) << db.GetLastError().Get();
        // The value is quoted twice, once stored and once compared, and must match itself. The
        // count of 1 then shows that the table still exists with just this round's row.
        EXPECT_EQ(Value(db, "SELECT v FROM t_values WHERE v = %q", v), v);
        EXPECT_EQ(Value(db, "SELECT COUNT(*) FROM t_values"), "1");
    }
}

TEST_F(MySQLTest, OneStatementPerCommandAndErrorsCarryTheServersText)
{
    CZIMdb_mySQL& db = Open();
    Table(db, "t_err", "id INT");
    // The result is the query call's failure code; the server's text goes to the error text.
    EXPECT_NE(db.Execf(const_cast<char*>("SELECT 1; DROP TABLE t_err")), 0);
    // The server parses the whole text as one statement and rejects it at the part after the
    // semicolon, so neither half runs.
    EXPECT_NE(std::string(db.GetLastError().Get()).find("syntax"), std::string::npos) << db.GetLastError().Get();
    EXPECT_NE(db.Execf(const_cast<char*>("SELECT * FROM t_missing")), 0);
    EXPECT_NE(std::string(db.GetLastError().Get()).find("t_missing' doesn't exist"), std::string::npos)
        << db.GetLastError().Get();
    EXPECT_EQ(db.GetAffecedRows(), 0);
    EXPECT_EQ(Value(db, "SELECT COUNT(*) FROM t_err"), "0");   // still there
}

TEST_F(MySQLTest, TableAndColumnListsWithQuotedTableNames)
{
    CZIMdb_mySQL& db = Open();
    Table(db, "t_list", "id INT, name VARCHAR(10)");
    // Inside backquotes a doubled backquote stands for one, so the table's real name is odd`name,
    // as the list below shows it.
    Table(db, "`odd``name`", "x BIGINT");
    CString tables;
    ASSERT_EQ(db.doDBGetAllTables(tables), 0);
    std::string list = tables.Get();
    EXPECT_NE(list.find("t_list\r"), std::string::npos) << list;
    EXPECT_NE(list.find("odd`name\r"), std::string::npos) << list;

    CString columns;
    EXPECT_EQ(db.doDBGetAllColsFromTable(columns, const_cast<char*>("t_list")), 0);
    // Each column is its name, a tab, the server's type text and a carriage return.
    EXPECT_STREQ(columns.Get(), "id\tint(11)\rname\tvarchar(10)\r");
    // Here the plain name is passed, unlike in Table: the call does the quoting itself.
    EXPECT_EQ(db.doDBGetAllColsFromTable(columns, const_cast<char*>("odd`name")), 0);
    EXPECT_STREQ(columns.Get(), "x\tbigint(20)\r");
    // A name that would end the quoting is one (missing) table, not SQL.
    EXPECT_NE(db.doDBGetAllColsFromTable(columns, const_cast<char*>("t_list` ; DROP TABLE t_list; --")), 0);
    EXPECT_NE(std::string(db.GetLastError().Get()).find("doesn't exist"), std::string::npos) << db.GetLastError().Get();
    // The failed call leaves the list empty, not holding the columns of the call before.
    EXPECT_STREQ(columns.Get(), "");
    EXPECT_EQ(Value(db, "SELECT COUNT(*) FROM t_list"), "0");
}

TEST_F(MySQLTest, RollbackDiscardsAndCommitKeepsForOtherConnections)
{
    CZIMdb_mySQL& db = Open();
    CZIMdb_mySQL& other = Open();
    Table(db, "t_tx", "id INT");
    ASSERT_EQ(db.Execf(const_cast<char*>("START TRANSACTION")), 0);
    ASSERT_EQ(db.Execf(const_cast<char*>("INSERT INTO t_tx VALUES (1)")), 0);
    // The insert is not yet committed, so the other connection must not see it, and sees row 2
    // only after doCommit.
    EXPECT_EQ(Value(other, "SELECT COUNT(*) FROM t_tx"), "0");
    EXPECT_EQ(db.doRollback(), 0);
    EXPECT_EQ(Value(db, "SELECT COUNT(*) FROM t_tx"), "0");
    ASSERT_EQ(db.Execf(const_cast<char*>("START TRANSACTION")), 0);
    ASSERT_EQ(db.Execf(const_cast<char*>("INSERT INTO t_tx VALUES (2)")), 0);
    EXPECT_EQ(db.doCommit(), 0);
    EXPECT_EQ(Value(other, "SELECT COUNT(*) FROM t_tx"), "1");
}

TEST_F(MySQLTest, BlobsAreSentBoundAndReadBackThroughTheLengthColumn)
{
    CZIMdb_mySQL& db = Open();
    Table(db, "t_blob", "id INT, b LONGBLOB");
    std::string bytes;
    // 7 shares no factor with 256, so every run of 256 steps yields each byte value once. 70000
    // bytes also exceed 65535, the most a plain BLOB column holds.
    for (int i = 0; i < 70000; ++i)
        bytes.push_back(static_cast<char>(i * 7 % 256));   // every byte value, NULs and quotes
    // The format fills in %d first, and the ? is left for the bytes, whose length is passed
    // because they contain NULs.
    EXPECT_EQ(db.ExecWithBlobf(bytes.data(), static_cast<long>(bytes.size()),
                               const_cast<char*>("INSERT INTO t_blob VALUES (%d, ?)"), 1),
              0)
        << db.GetLastError().Get();
    CTmpHandle handle(static_cast<long>(3));
    handle.SetBytes(const_cast<char*>("a'\0"), 3, 0);
    CString sql(const_cast<char*>("INSERT INTO t_blob VALUES (2, ?)"));
    EXPECT_EQ(db.doExecWithBlob(sql, handle), 0);
    EXPECT_EQ(Value(db, "SELECT LENGTH(b) FROM t_blob WHERE id = 1"), std::to_string(bytes.size()));
    // A C string cannot carry the NULs, so the bytes go as 140000 hex digits and the server
    // compares the digests. The string is static so that the pointer outlives the lambda, which
    // must run only once because it appends.
    EXPECT_EQ(Value(db, "SELECT MD5(b) = MD5(UNHEX(%q)) FROM t_blob WHERE id = 1", [&] {
                  static std::string hex;
                  static const char digits[] = "0123456789ABCDEF";
                  for (unsigned char c : bytes)
                      hex += std::string{digits[c >> 4], digits[c & 15]};
                  return hex.c_str();
              }()),
              "1");
    EXPECT_EQ(Value(db, "SELECT HEX(b) FROM t_blob WHERE id = 2"), "612700");
    // A statement without its one parameter is refused rather than run without the bytes.
    EXPECT_EQ(db.ExecWithBlobf(bytes.data(), 4, const_cast<char*>("INSERT INTO t_blob VALUES (3, NULL)")),
              kZIMErr_ParamErr);
    // Read back as the bytes they are, the column before them holding their length; a length
    // column that says otherwise fails the read, which hands out no bytes, and one below 1
    // takes the value's own.
    ASSERT_EQ(db.Execf(const_cast<char*>("SELECT LENGTH(b), b, 99, b, 2, b, 0, b, 5, NULL, 0, NULL FROM t_blob "
                                         "ORDER BY id")),
              0);
    ASSERT_EQ(db.NextRow(), 0);
    CTmpHandle read;
    // One call takes two columns, the length and then the value. The row holds six such pairs, and
    // only the first is read from row 1.
    EXPECT_EQ(db.GetCurColAsBinary(read), 0);
    EXPECT_EQ(Bytes(read), bytes);
    // The new row starts at its first column again, though five pairs of the last row were left
    // unread. Its value has 3 bytes, so 3 fits, 99 and 2 do not, and 0 takes all 3.
    ASSERT_EQ(db.NextRow(), 0);
    EXPECT_EQ(db.GetCurColAsBinary(read), 0);
    EXPECT_EQ(Bytes(read), std::string("a'\0", 3));
    // A refused read still moves past both of its columns, or the second length and the reads
    // after the loop would meet the wrong pair.
    for (const char* length : {"99", "2"}) {
        EXPECT_EQ(db.GetCurColAsBinary(read), kZIMErr_BadStream) << length;
        EXPECT_EQ(Bytes(read), "") << length;
    }
    EXPECT_EQ(db.GetCurColAsBinary(read), 0);
    EXPECT_EQ(Bytes(read), std::string("a'\0", 3));
    EXPECT_EQ(db.GetCurColAsBinary(read), kZIMErr_BadStream) << "SQL NULL where 5 bytes are named";
    EXPECT_EQ(db.GetCurColAsBinary(read), 0);
    EXPECT_EQ(Bytes(read), "") << "SQL NULL: no bytes";
    EXPECT_NE(db.GetCurColAsBinary(read), 0) << "no columns left";
}

TEST_F(MySQLTest, CursorsShareTheConnectionAndTheLibraryOutlivesOneConnection)
{
    CZIMdb_mySQL& db = Open();
    Table(db, "t_cursor", "id INT");
    ASSERT_EQ(db.Execf(const_cast<char*>("INSERT INTO t_cursor VALUES (1), (2)")), 0);
    ASSERT_EQ(db.Execf(const_cast<char*>("SELECT id FROM t_cursor ORDER BY id")), 0);
    CZIMdb* cursor = db.doCreateCursor();
    ASSERT_NE(cursor, nullptr);
    // The inner query runs first, on db, and its number is put into the cursor's query; "1" means
    // both have the same server connection.
    EXPECT_EQ(Value(*cursor, "SELECT CONNECTION_ID() = %s", Value(db, "SELECT CONNECTION_ID()").c_str()), "1");
    cursor->doDBLogout(nullptr);   // a cursor's logout leaves the connection open
    // The cursor was not made by Open, so TearDown does not know it and the test deletes it.
    delete cursor;
    ASSERT_EQ(db.Execf(const_cast<char*>("SELECT id FROM t_cursor ORDER BY id")), 0);
    EXPECT_EQ(db.GetMaxRowCount(), 2);

    // Destroying one connection leaves the client library working for the other.
    CZIMdb_mySQL* first = dbs.back();
    // Opened while the first is still alive, so that a shut-down of the library along with the
    // first would show as a failure here. The third connection shows that a new login works
    // afterwards too.
    CZIMdb_mySQL& second = Open();
    first->doDBLogout(nullptr);
    delete first;
    dbs.erase(std::find(dbs.begin(), dbs.end(), first));
    EXPECT_EQ(Value(second, "SELECT COUNT(*) FROM t_cursor"), "2");
    CZIMdb_mySQL& third = Open();
    EXPECT_EQ(Value(third, "SELECT 40 + 2"), "42");
}

// The dialog stand-in: fills the profile from the scripted answer, or cancels.
struct DialogScript {
    // Static, because the hook is a plain function without an object; the values outlast a test,
    // so the test sets them before use.
    static inline int opened = 0;
    static inline bool cancel = false;
    // A text in result means the user cancelled, and it reappears in the error entry. Otherwise
    // result is left alone and the account is written into the caller's profile, from which the
    // login goes on.
    static void Run(short id, long flags, CString* profile, CString& result)
    {
        ++opened;
        EXPECT_EQ(id, kZIMdbMySQLLoginDialog);
        EXPECT_EQ(flags, kZIMdbMySQLLoginDialogFlags);
        if (cancel) {
            result.Set(const_cast<char*>("cancelled"));
            return;
        }
        const MariaDbServer& s = MariaDbServer::Get();
        profile->SetProfileData(const_cast<char*>("Login"), const_cast<char*>("User"), const_cast<char*>(s.user.c_str()));
        profile->SetProfileData(const_cast<char*>("Login"), const_cast<char*>("Pass"),
                                const_cast<char*>(s.password.c_str()));
    }
};

TEST_F(MySQLTest, LoginWithDialogCancelledFilledOrNotPrompted)
{
    ErrorListCapture errors;
    ZIMdb_SetMySQLLoginDialog(DialogScript::Run);
    DialogScript::opened = 0;
    DialogScript::cancel = true;
    {
        CZIMdb_mySQL db(0);
        CString profile(const_cast<char*>(ServerProfile().c_str()));
        // No logout follows, since the cancelled dialog ends the call before there is a login.
        EXPECT_EQ(db.doDBLoginWithDlog(&profile), kZIMErr_Cancelled);
        ASSERT_FALSE(ErrorListCapture::Entries().empty());
        EXPECT_EQ(ErrorListCapture::Entries().back().text, "User cancel [cancelled]");
    }
    DialogScript::cancel = false;
    {
        CZIMdb_mySQL db(0);
        CString profile(const_cast<char*>(ServerProfile().c_str()));
        EXPECT_EQ(db.doDBLoginWithDlog(&profile), 0);
        EXPECT_EQ(Value(db, "SELECT 1"), "1");
        db.doDBLogout(nullptr);
    }
    EXPECT_EQ(DialogScript::opened, 2);
    {
        const MariaDbServer& s = MariaDbServer::Get();
        CZIMdb_mySQL db(0);
        // The account is already in the profile and NoPrompt is set, so the login must succeed
        // without the dialog: the count stays at the 2 of the cancelled and the filled case.
        CString profile(const_cast<char*>(Profile({{"Login", "TCPIP", "localhost"},
                                                   {"Login", "User", s.user},
                                                   {"Login", "Pass", s.password},
                                                   {"ODBC-Setup", "Prompt", "NoPrompt"}})
                                              .c_str()));
        EXPECT_EQ(db.doDBLoginWithDlog(&profile), 0);
        db.doDBLogout(nullptr);
    }
    EXPECT_EQ(DialogScript::opened, 2);
    // The hook is not tied to one connection, so it is taken out again for whatever runs next.
    ZIMdb_SetMySQLLoginDialog(nullptr);
}

}  // namespace
