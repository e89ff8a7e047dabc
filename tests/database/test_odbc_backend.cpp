// Tests of the ODBC back end through the system's driver manager and the SQLite ODBC driver,
// configured by ini files in the test program's own folder: loading and resolving (with the stand-in
// connector library), login and the connection string, data sources, statements with bound
// values, long values read in parts, 32-bit numbers, binary values both ways, table and
// column lists, transactions, wide text and errors.
#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "ZIM_ObjectIds.h"
#include "database/UZIM_TolvPrefDB.h"
#include "database/UZIMdb_ODBC.h"
#include "db_test_support.h"
#include "foundation/UOS_Handle.h"
#include "foundation/UWString.h"
#include "foundation/ZIM_ObjectFactory.h"
#include "null_link_service.h"

using namespace qm_db_test;

namespace {

constexpr long kRoom = kZIMdbODBCValueRead - 1;   // text bytes one read hands over

// The driver manager, its ini library and the driver keep small caches for the life of the
// process that they never free; unloaded, the leak checker could not tell whose they are.
// Kept loaded, they are named, and only theirs are left out of the leak report.
void KeepOdbcLibrariesLoaded()
{
    for (const char* library : {"libodbc.so.2", "libodbcinst.so.2", QM_SQLITE_ODBC_DRIVER})
        dlopen(library, RTLD_NOW | RTLD_NODELETE);
}

class ODBCTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::string(QM_SQLITE_ODBC_DRIVER).find("NOTFOUND") != std::string::npos)
            GTEST_SKIP() << "the SQLite ODBC driver (libsqliteodbc) is not installed";
        KeepOdbcLibrariesLoaded();
        // One ini folder for the process: the manager's ini library keeps what it read for
        // as long as it is loaded. The databases start empty in every test.
        static const std::string dir = qm_test::TestTempBase() + "/odbc";
        mkdir(dir.c_str(), 0700);
        folderPath = dir;
        unlink((dir + "/system.db").c_str());
        unlink((dir + "/user.db").c_str());
        Write("odbcinst.ini", "[SQLite3]\nDriver=" QM_SQLITE_ODBC_DRIVER "\n");
        Write("odbc.ini", "[qmsystem]\nDriver=SQLite3\nDatabase=" + dir + "/system.db\n");
        Write("user.ini", "[qmuser]\nDriver=SQLite3\nDatabase=" + dir + "/user.db\n");
        setenv("ODBCSYSINI", dir.c_str(), 1);
        setenv("ODBCINI", (dir + "/user.ini").c_str(), 1);
        ZIMdb_SetODBCLibraries("libodbc.so.2", 2, QM_ODBC_CONNECTOR);
    }
    void TearDown() override
    {
        for (auto it = dbs.rbegin(); it != dbs.rend(); ++it) {
            (*it)->doDBLogout(nullptr);
            delete *it;
        }
    }

    void Write(const std::string& name, const std::string& text)
    {
        std::ofstream(folderPath + "/" + name) << text;
    }

    CZIMdb_ODBC* Login(long flags, const std::string& profileText, short expected = 0, const char* user = "",
                       const char* password = "")
    {
        auto* db = new CZIMdb_ODBC(flags);
        dbs.push_back(db);
        profile.Set(const_cast<char*>(profileText.c_str()));
        EXPECT_EQ(db->doDBLogin(const_cast<char*>(user), const_cast<char*>(password), &profile), expected)
            << db->GetLastError().Get();
        return db;
    }
    CZIMdb_ODBC& Open(long flags = kZIMdb_AutoCommit, const char* dsn = "qmsystem")
    {
        // Without a commit setting the common login turns auto-commit on.
        const char* commit = (flags & kZIMdb_AutoCommit) != 0 ? "Auto" : "Manual";
        return *Login(flags, Profile({{"ODBC-Setup", "SystemDSN", dsn},
                                      {"ODBC-Setup", "Prompt", "NoPrompt"},
                                      {"ZIM-Setup", "Commit", commit}}));
    }

    static std::string Value(CZIMdb& db, const char* fmt, const char* arg = "")
    {
        CString text;
        short code = db.ExecAndRecievef(text, const_cast<char*>(fmt), arg);
        return code == 0 ? std::string(text.Get()) : "<" + std::to_string(code) + ">";
    }
    static std::string Name(CZIMdb_ODBC& db)
    {
        CString name;
        db.doDBConnectionName(name);
        return name.Get();
    }

    std::string folderPath;
    CString profile;
    std::vector<CZIMdb_ODBC*> dbs;
};

TEST_F(ODBCTest, LoginBuildsAQuotedConnectionStringAndKeepsTheCompletedOneWithoutPassword)
{
    // A ';' in the password cannot add a DSN attribute of its own.
    CZIMdb_ODBC* db = Login(kZIMdb_AutoCommit, Profile({{"ODBC-Setup", "SystemDSN", "qmsystem"}}), 0, "u",
                            "se}cr;et;DSN=qmuser");
    EXPECT_TRUE(db->IsConnected());
    EXPECT_EQ(Name(*db), "qmsystem");
    CString kept;
    profile.GetProfileData(const_cast<char*>("ODBC-Setup"), const_cast<char*>("ConnectionString"),
                           const_cast<char*>(""), kept);
    std::string completed = kept.Get();
    EXPECT_NE(completed.find("DSN=qmsystem"), std::string::npos) << completed;
    EXPECT_EQ(completed.find("cr;et"), std::string::npos) << completed;
    EXPECT_EQ(completed.find("PWD"), std::string::npos) << completed;

    // A given connection string replaces user, password and data source.
    CZIMdb_ODBC* second = Login(0, Profile({{"ODBC-Setup", "SystemDSN", "qmsystem"},
                                            {"ODBC-Setup", "ConnectionString", "DSN=qmuser"}}),
                                0, "ignored", "ignored");
    EXPECT_EQ(Name(*second), "qmuser");
}

TEST(ODBCConnectionString, PasswordLeavesTheKeptString)
{
    const char* cases[][2] = {
        {"DSN=a;UID=u;PWD=secret", "DSN=a;UID=u"},
        {"pwd = x;DSN=a", "DSN=a"},
        {"Password={se;c}}ret};DSN=a", "DSN=a"},
        {"UID=a{b;PWD=secret;DSN=c", "UID=a{b;DSN=c"},   // a brace inside a value quotes nothing
        {"UID={x;PWD=y};PWD=z", "UID={x;PWD=y}"},        // the braced value is the user name
        {";;PWD=;", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZIMdb_ODBCStringWithoutPassword(c[0]), c[1]) << c[0];
}

TEST_F(ODBCTest, FailedLoginIsReportedAndLeavesNoHandles)
{
    ErrorListCapture errors;
    CZIMdb_ODBC* db = Login(0, Profile({{"ODBC-Setup", "SystemDSN", "qmnowhere"}, {"ODBC-Setup", "Prompt", "NoPrompt"}}),
                            -1);
    EXPECT_FALSE(db->IsConnected());
    ASSERT_FALSE(ErrorListCapture::Entries().empty());
    EXPECT_EQ(ErrorListCapture::Entries().back().text, "Login failed");
    EXPECT_EQ(ErrorListCapture::Entries().back().osErr, -1);
    std::string error = db->GetLastError().Get();
    EXPECT_NE(error.find("State:[IM002]"), std::string::npos) << error;
    // Nothing is left to call: statements are refused, not sent to a freed handle.
    EXPECT_NE(db->Execf(const_cast<char*>("SELECT 1")), 0);
}

TEST_F(ODBCTest, DataSourcesByDirection)
{
    ErrorListCapture errors;
    struct Case {
        long which;
        const char* expected;
        short code;
    };
    const Case cases[] = {{3, "qmuser\tqmsystem\t", 0}, {1, "qmuser\t", 0}, {2, "qmsystem\t", 0}, {0, "", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.which);
        CZIMdb_ODBC db(0);
        CString list;
        ErrorListCapture::Entries().clear();
        EXPECT_EQ(db.doDBGetDSN(list, c.which, nullptr), c.code);
        EXPECT_STREQ(list.Get(), c.expected);
        if (c.code != 0) {
            ASSERT_FALSE(ErrorListCapture::Entries().empty());
            EXPECT_EQ(ErrorListCapture::Entries().back().text, "Get DSN failed");
        }
    }
}

TEST_F(ODBCTest, RowsNullsBoundValuesAndColumnFacts)
{
    CZIMdb_ODBC& db = Open();
    ASSERT_EQ(db.Execf(const_cast<char*>("CREATE TABLE t (id INTEGER, name TEXT)")), 0) << db.GetLastError().Get();
    const char* names[] = {"O'Neil", "x'); DROP TABLE t; --", "back\\slash"};
    for (long i = 0; i < 3; ++i)
        ASSERT_EQ(db.Execf(const_cast<char*>("INSERT INTO t VALUES (%ld, %q)"), i + 1, names[i]), 0)
            << db.GetLastError().Get();
    ASSERT_EQ(db.Execf(const_cast<char*>("INSERT INTO t VALUES (4, NULL)")), 0);
    EXPECT_EQ(db.GetAffecedRows(), 1);
    for (long i = 0; i < 3; ++i)
        EXPECT_EQ(Value(db, "SELECT name FROM t WHERE name = %q", names[i]), names[i]);
    // A bound value is stored as its own bytes, no terminator after them: the bytes counted
    // (the text's length stops at a zero) and compared with the same text written literally.
    for (long i = 0; i < 3; ++i) {
        const std::string id = std::to_string(i + 1);
        EXPECT_EQ(Value(db, ("SELECT length(CAST(name AS BLOB)) FROM t WHERE id = " + id).c_str()),
                  std::to_string(strlen(names[i])));
    }
    EXPECT_EQ(Value(db, "SELECT id FROM t WHERE name = 'O''Neil'"), "1");

    ASSERT_EQ(db.Execf(const_cast<char*>("SELECT id, name FROM t WHERE id >= %ld ORDER BY id"), 3L), 0);
    EXPECT_EQ(db.GetMaxColCount(), 2);
    CString label;
    EXPECT_EQ(db.doDBGetColName(2, label), 0);
    EXPECT_STREQ(label.Get(), "name");
    std::vector<std::string> rows;
    while (db.NextRow() == 0) {
        long id = -1, number = -1;
        CString name;
        EXPECT_EQ(db.GetCurColAsLong(id), 0);
        EXPECT_EQ(db.GetCurColAsString(name), 0);
        rows.push_back(std::to_string(id) + ":" + name.Get());
        (void)number;
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"3:back\\slash", "4:"}));
    EXPECT_EQ(db.doDBNextRow(), kZIMdbODBC_End);

    // Text into a caller's buffer: cut to its capacity, terminated, nothing written beyond.
    ASSERT_EQ(db.Execf(const_cast<char*>("SELECT name FROM t WHERE id = 1")), 0);
    ASSERT_EQ(db.NextRow(), 0);
    char small[6] = {'#', '#', '#', '#', '#', '#'};
    long capacity = 4;
    EXPECT_EQ(db.GetCurColAsChar(small, capacity), 0);
    EXPECT_STREQ(small, "O'N");
    EXPECT_EQ(capacity, 3);
    EXPECT_EQ(small[4], '#');

    // SQL NULL reads as 0 too.
    ASSERT_EQ(db.Execf(const_cast<char*>("SELECT NULL")), 0);
    ASSERT_EQ(db.NextRow(), 0);
    long number = 99;
    EXPECT_EQ(db.GetCurColAsLong(number), 0);
    EXPECT_EQ(number, 0);
    EXPECT_EQ(Value(db, "SELECT COUNT(*) FROM t"), "4");
}

// The driver's columns count from 1: without a row format the result is still every cell of
// every row, the first column included.
TEST_F(ODBCTest, ResultWithoutRowFormatHoldsEveryCellOfEveryRow)
{
    CZIMdb_ODBC& db = Open();
    CString all;
    EXPECT_EQ(db.ExecAndRecieveArrayf(all, T(""), T("SELECT 'a','b','c' UNION ALL SELECT 'd','e','f'")), 0)
        << db.GetLastError().Get();
    EXPECT_STREQ(all.Get(), "abcdef");
}

TEST_F(ODBCTest, ThirtyTwoBitValuesFillTheWholeNumber)
{
    CZIMdb_ODBC& db = Open();
    const long values[] = {0, -1, 2147483647, -2147483647 - 1, 123456};
    for (long v : values) {
        SCOPED_TRACE(v);
        ASSERT_EQ(db.Execf(const_cast<char*>("SELECT %ld"), v), 0);
        ASSERT_EQ(db.NextRow(), 0);
        long read = 0x5555555555555555L;   // a stale upper half must not survive
        EXPECT_EQ(db.GetCurColAsLong(read), 0);
        EXPECT_EQ(read, v);
    }
}

TEST_F(ODBCTest, LongValuesArriveWholeInParts)
{
    CZIMdb_ODBC& db = Open();
    ASSERT_EQ(db.Execf(const_cast<char*>("CREATE TABLE big (n INTEGER, v TEXT)")), 0);
    const long sizes[] = {0, 1, kRoom - 1, kRoom, kRoom + 1, 3 * kRoom + 17};
    for (long size : sizes) {
        SCOPED_TRACE(size);
        std::string value(static_cast<size_t>(size), 'x');
        for (long i = 0; i < size; i += 997)
            value[static_cast<size_t>(i)] = static_cast<char>('a' + i % 26);
        ASSERT_EQ(db.Execf(const_cast<char*>("DELETE FROM big")), 0);
        ASSERT_EQ(db.Execf(const_cast<char*>("INSERT INTO big VALUES (%ld, %q)"), size, value.c_str()), 0);
        ASSERT_EQ(db.Execf(const_cast<char*>("SELECT v, n FROM big")), 0);
        ASSERT_EQ(db.NextRow(), 0);
        CString read;
        EXPECT_EQ(db.GetCurColAsString(read), 0);
        EXPECT_EQ(read.Len(), size);
        EXPECT_TRUE(read.Len() == size && value == read.Get());
        long n = -1;
        EXPECT_EQ(db.GetCurColAsLong(n), 0);   // the next column is still in step
        EXPECT_EQ(n, size);
    }
}

TEST_F(ODBCTest, BinaryValuesBothWaysAndReadThroughTheLengthColumn)
{
    std::string bytes;
    for (int i = 0; i < 100000; ++i)
        bytes.push_back(static_cast<char>(i * 13 % 256));
    CTmpHandle blob(static_cast<long>(bytes.size()));
    blob.SetBytes(bytes.data(), static_cast<long>(bytes.size()), 0);
    struct Case {
        const char* label;
        long flags;
    };
    const Case cases[] = {{"bound whole", kZIMdb_AutoCommit | kZIMdb_MSSQL}, {"sent at execution", kZIMdb_AutoCommit}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CZIMdb_ODBC& db = Open(c.flags);
        ASSERT_EQ(db.Execf(const_cast<char*>("DROP TABLE IF EXISTS b")), 0);
        ASSERT_EQ(db.Execf(const_cast<char*>("CREATE TABLE b (id INTEGER, b BLOB)")), 0);
        CString sql(const_cast<char*>("INSERT INTO b VALUES (1, ?)"));
        EXPECT_EQ(db.doExecWithBlob(sql, blob), 0) << db.GetLastError().Get();
        EXPECT_EQ(Value(db, "SELECT length(b) FROM b"), std::to_string(bytes.size()));
        // The length column as stored and as 0 (the driver is asked); a length the value
        // does not have, larger or smaller, fails the read and hands out no bytes.
        const struct {
            const char* length;
            short want;
        } lengths[] = {{"length(b)", 0}, {"0", 0}, {"length(b) + 50", kZIMErr_BadStream},
                       {"length(b) - 1", kZIMErr_BadStream}, {"70000", kZIMErr_BadStream}};
        for (const auto& l : lengths) {
            SCOPED_TRACE(l.length);
            ASSERT_EQ(db.Execf(const_cast<char*>("SELECT %s, b FROM b"), l.length), 0);
            ASSERT_EQ(db.NextRow(), 0);
            CTmpHandle read;
            EXPECT_EQ(db.GetCurColAsBinary(read), l.want) << db.GetLastError().Get();
            if (l.want != 0) {
                EXPECT_EQ(read.GetSize(), 0);
                continue;
            }
            ASSERT_EQ(read.GetSize(), static_cast<long>(bytes.size()));
            EXPECT_EQ(memcmp(read.Lock(), bytes.data(), bytes.size()), 0);
            read.Unlock();
        }
    }
}

TEST_F(ODBCTest, TableAndColumnLists)
{
    CZIMdb_ODBC& db = Open();
    ASSERT_EQ(db.Execf(const_cast<char*>("CREATE TABLE listed (id INTEGER, name VARCHAR(20))")), 0);
    CString tables, columns;
    EXPECT_EQ(db.doDBGetAllTables(tables), 0);
    EXPECT_STREQ(tables.Get(), "listed\tTABLE\r");
    EXPECT_EQ(db.doDBGetAllColsFromTable(columns, const_cast<char*>("listed")), 0);
    EXPECT_STREQ(columns.Get(), "id\tINTEGER\rname\tVARCHAR(20)\r");
}

// A column's length and display size are the driver's answers for the column asked about;
// with no statement there is nothing to ask and both read 0.
TEST_F(ODBCTest, ColumnLengthAndDisplaySizeAreTheDriversForThatColumn)
{
    CZIMdb_ODBC& db = Open();
    long length = -1;
    short size = -1;
    EXPECT_EQ(db.doDBGetColDataLength(length), 0);
    EXPECT_EQ(db.doDBGetColDisplaySize(1, size), 0);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(size, 0);
    ASSERT_EQ(db.Execf(const_cast<char*>("CREATE TABLE sized (id INTEGER, name VARCHAR(20), code CHAR(3))")), 0);
    ASSERT_EQ(db.Execf(const_cast<char*>("INSERT INTO sized VALUES (1, 'a', 'b')")), 0);
    ASSERT_EQ(db.Execf(const_cast<char*>("SELECT code, name FROM sized")), 0);
    ASSERT_EQ(db.NextRow(), 0);
    EXPECT_EQ(db.doDBGetColDataLength(length), 0);   // the current column: the first
    EXPECT_EQ(length, 3);
    EXPECT_EQ(db.doDBGetColDisplaySize(2, size), 0);
    EXPECT_EQ(size, 20);
    EXPECT_EQ(db.doDBGetColDisplaySize(1, size), 0);
    EXPECT_EQ(size, 3);
}

TEST_F(ODBCTest, TransactionsWithAndWithoutAutoCommit)
{
    CZIMdb_ODBC& manual = Open(0);
    ASSERT_EQ(manual.Execf(const_cast<char*>("CREATE TABLE tx (id INTEGER)")), 0);
    ASSERT_EQ(manual.doCommit(), 0);
    ASSERT_EQ(manual.Execf(const_cast<char*>("INSERT INTO tx VALUES (1)")), 0);
    EXPECT_EQ(manual.doRollback(), 0);
    EXPECT_EQ(Value(manual, "SELECT COUNT(*) FROM tx"), "0");
    ASSERT_EQ(manual.Execf(const_cast<char*>("INSERT INTO tx VALUES (2)")), 0);
    EXPECT_EQ(manual.doCommit(), 0);
    CZIMdb_ODBC& other = Open(kZIMdb_AutoCommit);
    EXPECT_EQ(Value(other, "SELECT COUNT(*) FROM tx"), "1");
    ASSERT_EQ(other.Execf(const_cast<char*>("INSERT INTO tx VALUES (3)")), 0);   // committed at once
    EXPECT_EQ(Value(manual, "SELECT COUNT(*) FROM tx"), "2");
    manual.doCommit();
}

TEST_F(ODBCTest, ErrorsCarryTheDriversMessageAndState)
{
    CZIMdb_ODBC& db = Open();
    EXPECT_EQ(db.Execf(const_cast<char*>("SELECT * FROM missing_table")), -1);
    std::string error = db.GetLastError().Get();
    EXPECT_NE(error.find("Error:["), std::string::npos) << error;
    EXPECT_NE(error.find("missing_table"), std::string::npos) << error;
    EXPECT_NE(error.find("State:[S1000]"), std::string::npos) << error;
    EXPECT_EQ(db.GetMaxColCount(), 0);
    EXPECT_EQ(Value(db, "SELECT 7"), "7");   // the connection keeps working
}

TEST_F(ODBCTest, WideTextInTheManagersOwnWidth)
{
    // "é" in UTF-16 and in UTF-32: both reach a 2-byte manager as UTF-16 and come back UTF-8,
    // in statements and in bound values alike.
    const long flags[] = {kZIMdb_UTF16, kZIMdb_UTF32};
    const char* values[] = {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "O'Neil", "x'); DROP TABLE w; --", "a"};
    for (long f : flags) {
        SCOPED_TRACE(f);
        CZIMdb_ODBC& db = Open(kZIMdb_AutoCommit | f);
        EXPECT_EQ(Value(db, "SELECT 'caf\xc3\xa9' || 'x'"), "caf\xc3\xa9x");
        CString list;
        EXPECT_EQ(db.doDBGetDSN(list, 2, nullptr), 0);
        EXPECT_STREQ(list.Get(), "qmsystem\t");

        ASSERT_EQ(db.Execf(const_cast<char*>("DROP TABLE IF EXISTS w")), 0);
        ASSERT_EQ(db.Execf(const_cast<char*>("CREATE TABLE w (id INTEGER, v TEXT)")), 0) << db.GetLastError().Get();
        for (long i = 0; i < 4; ++i)
            ASSERT_EQ(db.Execf(const_cast<char*>("INSERT INTO w VALUES (%ld, %q)"), i, values[i]), 0)
                << db.GetLastError().Get();
        for (long i = 0; i < 4; ++i) {
            SCOPED_TRACE(values[i]);
            EXPECT_EQ(Value(db, "SELECT v FROM w WHERE v = %q", values[i]), values[i]);
            // Stored as the characters themselves: eight in the first value, whose 4-byte
            // sequence travels as a surrogate pair.
            EXPECT_EQ(Value(db, "SELECT length(v) FROM w WHERE v = %q", values[i]),
                      std::to_string(i == 0 ? 8 : strlen(values[i])));
        }
        EXPECT_EQ(Value(db, "SELECT COUNT(*) FROM w"), "4");
    }
}

TEST_F(ODBCTest, PreferenceStoreKeepsNamesAndPayloadsOnWideConnections)
{
    // The name is bound and the payload a bound blob, whatever either holds.
    const char* names[] = {"it's", "x', 1, 1, 1, 1); DROP TABLE zim__tabPreference; --", "back\\",
                           "caf\xc3\xa9"};
    const char raw[] = "bytes\0with\xff" "a NUL";
    const std::string payload(raw, sizeof raw - 1);
    for (long f : {0L, static_cast<long>(kZIMdb_UTF16)}) {
        SCOPED_TRACE(f);
        unlink((folderPath + "/system.db").c_str());
        CZIMdb_ODBC& db = Open(kZIMdb_AutoCommit | f);
        CZIM_TolvPrefDB store;
        ASSERT_EQ(store.Initialize(&db), 0) << db.GetLastError().Get();
        for (const char* name : names) {
            SCOPED_TRACE(name);
            CWString wide;
            wide.SetUTF8(const_cast<char*>(name));
            long id = store.Add(wide, 3, const_cast<char*>(payload.data()), static_cast<long>(payload.size()));
            ASSERT_NE(id, 0) << db.GetLastError().Get();
            long type = 0;
            CWString read;
            EXPECT_EQ(store.GetInfo(id, type, read), 0);
            EXPECT_EQ(std::string(read.GetUTF8()), name);
            EXPECT_EQ(type, 3);
            CTmpHandle bytes;
            ASSERT_EQ(store.GetAsBinary(id, bytes), 0) << db.GetLastError().Get();
            EXPECT_EQ(std::string(bytes.Lock(), static_cast<size_t>(bytes.GetSize())), payload);
            bytes.Unlock();
        }
        EXPECT_EQ(Value(db, "SELECT COUNT(*) FROM zim__tabPreference"), "4");
    }
}

TEST_F(ODBCTest, ConnectorIsLoadedOnceCountedAndUnloadedWithItsLastUser)
{
    ErrorListCapture errors;
    std::string connector = Profile({{"ODBC-Setup", "DLL", "DataDirect"},
                                     {"ODBC-Setup", "SystemDSN", "qmsystem"},
                                     {"ODBC-Setup", "Prompt", "NoPrompt"}});
    auto* first = new CZIMdb_ODBC(kZIMdb_AutoCommit);
    CString p1(const_cast<char*>(connector.c_str()));
    ASSERT_EQ(first->doDBLogin(const_cast<char*>(""), const_cast<char*>(""), &p1), 0);
    EXPECT_EQ(CZIMdb_ODBC::ModuleUseCount(1), 1);
    EXPECT_EQ(first->GetEntry(CZIMdb_ODBC::eDataSources), nullptr);   // the connector has none
    EXPECT_EQ(Value(*first, "SELECT 1 + 1"), "2");
    auto* second = new CZIMdb_ODBC(kZIMdb_AutoCommit);
    CString p2(const_cast<char*>(connector.c_str()));
    ASSERT_EQ(second->doDBLogin(const_cast<char*>(""), const_cast<char*>(""), &p2), 0);
    EXPECT_EQ(second->GetModule(), first->GetModule());
    EXPECT_EQ(second->GetEntry(CZIMdb_ODBC::eFetch), first->GetEntry(CZIMdb_ODBC::eFetch));
    CZIMdb* cursor = second->doCreateCursor();
    EXPECT_EQ(CZIMdb_ODBC::ModuleUseCount(1), 3);
    EXPECT_EQ(Value(*cursor, "SELECT 3"), "3");
    CString list;
    EXPECT_EQ(second->doDBGetDSN(list, 3, &p2), kZIMErr_EntryMissing);   // reported, not called
    cursor->doDBLogout(nullptr);
    delete cursor;
    for (CZIMdb_ODBC* db : {first, second}) {
        db->doDBLogout(nullptr);
        delete db;
    }
    EXPECT_EQ(CZIMdb_ODBC::ModuleUseCount(1), 0);
    // Other letter case is the driver manager.
    CZIMdb_ODBC* managed = Login(kZIMdb_AutoCommit, Profile({{"ODBC-Setup", "DLL", "datadirect"},
                                                            {"ODBC-Setup", "SystemDSN", "qmsystem"}}));
    EXPECT_EQ(CZIMdb_ODBC::ModuleUseCount(0), 1);
    EXPECT_EQ(CZIMdb_ODBC::ModuleUseCount(1), 0);
    EXPECT_NE(managed->GetEntry(CZIMdb_ODBC::eDataSources), nullptr);
}

TEST_F(ODBCTest, MissingLibraryOrEntryIsReportedAndNothingIsCalled)
{
    ErrorListCapture errors;
    std::string connector = Profile({{"ODBC-Setup", "DLL", "DataDirect"}, {"ODBC-Setup", "SystemDSN", "qmsystem"}});
    ZIMdb_SetODBCLibraries("libodbc.so.2", 2, QM_ODBC_CONNECTOR_PARTIAL);
    CZIMdb_ODBC* partial = Login(0, connector, kZIMErr_EntryMissing);
    ASSERT_FALSE(ErrorListCapture::Entries().empty());
    EXPECT_EQ(ErrorListCapture::Entries().back().text, "__SQLPutData");
    EXPECT_EQ(ErrorListCapture::Entries().back().zimErr, kZIMErr_EntryMissing);
    EXPECT_EQ(partial->GetEntry(CZIMdb_ODBC::eAllocEnv), nullptr);
    EXPECT_NE(partial->Execf(const_cast<char*>("SELECT 1")), 0);

    ZIMdb_SetODBCLibraries("libqm-no-such-manager.so", 2, "");
    ErrorListCapture::Entries().clear();
    Login(0, Profile({{"ODBC-Setup", "SystemDSN", "qmsystem"}}), kZIMErr_ModuleLoad);
    ASSERT_FALSE(ErrorListCapture::Entries().empty());
    EXPECT_EQ(ErrorListCapture::Entries().back().text, kZIMdbODBCManagerName);
    EXPECT_EQ(ErrorListCapture::Entries().back().zimErr, kZIMErr_ModuleLoad);
    EXPECT_EQ(CZIMdb_ODBC::ModuleUseCount(0), 0);
}

// The factory's side of the link service as the ODBC back end meets it: whether there is
// one, its answer for a named value, what it was asked, and the objects made and ended.
struct LinkFactory {
    bool present = false;
    std::string answer;
    std::vector<std::string> asked;
    long made = 0;
    long released = 0;

    static LinkFactory*& Current()
    {
        static LinkFactory* current = nullptr;
        return current;
    }
    static void* Create(long id, void*);
};

class AnsweringLinks final : public NullLinkService {
public:
    void Release() override
    {
        ++LinkFactory::Current()->released;
        delete this;
    }
    void GetNamedValue(char* name, IOS_String* value) override
    {
        LinkFactory::Current()->asked.push_back(name);
        value->Set(const_cast<char*>(LinkFactory::Current()->answer.c_str()));
    }
};

// Other callers may keep a string of the factory beyond the test (the logging facade does).
class CountedString final : public CString {
public:
    void Release() override
    {
        if (LinkFactory::Current() != nullptr)
            ++LinkFactory::Current()->released;
        delete this;
    }
};

void* LinkFactory::Create(long id, void*)
{
    LinkFactory* f = Current();
    if (id == kZIMObjTolvApp && f->present) {
        ++f->made;
        return static_cast<IApp_Tolvane*>(new AnsweringLinks());
    }
    if (id == kZIMObjString) {
        ++f->made;
        return static_cast<IOS_String*>(new CountedString());
    }
    return nullptr;
}

// The command buffer's length is the text's, unless the link service says the driver
// manager is its version 1: then the room of a text of four bytes a character and its
// terminator, which the buffer is given, and a command still runs whole.
TEST_F(ODBCTest, CommandLengthFollowsTheLinkServicesDriverManagerVersion)
{
    CZIMdb_ODBC& db = Open();
    const struct {
        bool present;
        const char* answer;
        long length;   // of "SELECT 7"
    } cases[] = {
        {false, "", 8},      {true, "1", 36},       {true, "1\tx\r2", 36}, {true, "0", 8},
        {true, "2", 8},      {true, "", 8},         {true, "11", 8},       {true, "x\t1", 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.present ? "service answering '" + std::string(c.answer) + "'" : "no service"));
        LinkFactory factory;
        factory.present = c.present;
        factory.answer = c.answer;
        LinkFactory::Current() = &factory;
        ZIM_SetCreateObjectHook(LinkFactory::Create);
        db.SendCmd(T("SELECT 7"));
        EXPECT_EQ(db.GetCmdBufferLen(), c.length);
        EXPECT_EQ(factory.asked, c.present ? std::vector<std::string>{"$iODBCversion$"} : std::vector<std::string>{});
        EXPECT_EQ(factory.made, c.present ? 2 : 1);
        EXPECT_EQ(factory.released, factory.made) << "every object asked for is ended";
        EXPECT_GE(db.GetCmdBuffer().GetSize(), c.length);
        EXPECT_STREQ(db.GetCmdBuffer().Get(), "SELECT 7") << "the text itself is unchanged";
        long n = -1;
        db.GetCmdBuffer().SetNil();
        EXPECT_EQ(db.ExecAndRecievef(n, T("SELECT 7")), 0) << db.GetLastError().Get();
        EXPECT_EQ(n, 7);
        ZIM_SetCreateObjectHook(nullptr);
        LinkFactory::Current() = nullptr;
    }
}

TEST_F(ODBCTest, EmptyValuesBecomeNullAndQuotesAreDoubled)
{
    CZIMdb_ODBC db(0);
    CString empty, name(const_cast<char*>("O'Neil"));
    EXPECT_EQ(db.ZIMDb_VSprintfVerifySQLText(empty), 0);
    EXPECT_STREQ(empty.Get(), "NULL");
    EXPECT_EQ(db.ZIMDb_VSprintfVerifySQLText(name), 1);
    EXPECT_STREQ(name.Get(), "O''Neil");
}

}  // namespace
