// Tests of the ODBC back end through the MariaDB ODBC driver against the run's server: login
// with user and password built into the connection string, values bound as parameters (which
// a backslash cannot break, unlike doubled quotes) and stored as their own bytes, long texts
// in parts and bound blobs.
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "database/UZIMdb_ODBC.h"
#include "db_test_support.h"
#include "foundation/UOS_Handle.h"
#include "mariadb_odbc_source.h"
#include "mariadb_test_server.h"

using namespace qm_db_test;

namespace {

class MariaDbODBCTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QM_REQUIRE_MARIADB();
        ASSERT_TRUE(folder.Make("db-maodbc-", qm_test::TestTempBase()));
        if (!UseMariaDbODBCSource(folder.Path()))
            GTEST_SKIP() << "the MariaDB ODBC driver (odbc-mariadb) is not installed";
        ZIMdb_SetODBCLibraries("libodbc.so.2", 2, "");
        Connect(kZIMdb_AutoCommit);
    }
    void TearDown() override { Disconnect(); }

    // A new connection of the given kind in place of the current one.
    void Connect(long flags)
    {
        Disconnect();
        const MariaDbServer& s = MariaDbServer::Get();
        db = new CZIMdb_ODBC(flags);
        CString profile(const_cast<char*>(
            Profile({{"ODBC-Setup", "SystemDSN", "qmmaria"}, {"ODBC-Setup", "Prompt", "NoPrompt"}}).c_str()));
        ASSERT_EQ(db->doDBLogin(const_cast<char*>(s.user.c_str()), const_cast<char*>(s.password.c_str()), &profile), 0)
            << db->GetLastError().Get();
    }
    void Disconnect()
    {
        if (db != nullptr)
            db->doDBLogout(nullptr);
        delete db;
        db = nullptr;
    }

    std::string Value(const char* fmt, ...)
    {
        va_list args;
        va_start(args, fmt);
        CString text;
        short code = db->vExecAndRecievef(text, const_cast<char*>(fmt), args);
        va_end(args);
        return code == 0 ? std::string(text.Get()) : "<" + std::to_string(code) + ">";
    }

    qm_test::TempFolder folder;
    CZIMdb_ODBC* db = nullptr;
};

TEST_F(MariaDbODBCTest, BoundValuesLongTextsAndBlobs)
{
    ASSERT_EQ(db->Execf(const_cast<char*>("DROP TABLE IF EXISTS t_odbc")), 0);
    ASSERT_EQ(db->Execf(const_cast<char*>("CREATE TABLE t_odbc (id INT, v LONGTEXT, b LONGBLOB)")), 0)
        << db->GetLastError().Get();
    // A trailing backslash would escape a doubled quote; as a parameter it is just a byte.
    const char* values[] = {"back\\", "x\\' OR 1=1 -- ", "O'Neil"};
    for (long i = 0; i < 3; ++i) {
        SCOPED_TRACE(values[i]);
        ASSERT_EQ(db->Execf(const_cast<char*>("INSERT INTO t_odbc (id, v) VALUES (%ld, %q)"), i, values[i]), 0)
            << db->GetLastError().Get();
        EXPECT_EQ(Value("SELECT v FROM t_odbc WHERE id = %ld", i), values[i]);
        // Stored as its own bytes, with no terminator after them.
        EXPECT_EQ(Value("SELECT LENGTH(v) FROM t_odbc WHERE id = %ld", i), std::to_string(strlen(values[i])));
    }
    EXPECT_EQ(Value("SELECT COUNT(*) FROM t_odbc"), "3");

    std::string text(2 * kZIMdbODBCValueRead + 5, 'q');
    text.back() = 'z';
    ASSERT_EQ(db->Execf(const_cast<char*>("UPDATE t_odbc SET v = %q WHERE id = %ld"), text.c_str(), 0L), 0);
    EXPECT_EQ(Value("SELECT v FROM t_odbc WHERE id = %ld", 0L), text);

    std::string bytes;
    for (int i = 0; i < 5000; ++i)
        bytes.push_back(static_cast<char>(i % 256));
    CTmpHandle blob(static_cast<long>(bytes.size()));
    blob.SetBytes(bytes.data(), static_cast<long>(bytes.size()), 0);
    db->SetFlags(db->GetFlags() | kZIMdb_MSSQL);
    CString sql(const_cast<char*>("INSERT INTO t_odbc (id, b) VALUES (9, ?)"));
    ASSERT_EQ(db->doExecWithBlob(sql, blob), 0) << db->GetLastError().Get();
    ASSERT_EQ(db->Execf(const_cast<char*>("SELECT LENGTH(b), b FROM t_odbc WHERE id = 9")), 0);
    ASSERT_EQ(db->NextRow(), 0);
    CTmpHandle read;
    EXPECT_EQ(db->GetCurColAsBinary(read), 0) << db->GetLastError().Get();
    ASSERT_EQ(read.GetSize(), static_cast<long>(bytes.size()));
    EXPECT_EQ(memcmp(read.Lock(), bytes.data(), bytes.size()), 0);
    read.Unlock();
}

// The driver's columns count from 1: without a row format the result is still every cell of
// every row, the first column included.
TEST_F(MariaDbODBCTest, ResultWithoutRowFormatHoldsEveryCellOfEveryRow)
{
    CString all;
    EXPECT_EQ(db->ExecAndRecieveArrayf(all, T(""), T("SELECT 'a','b','c' UNION ALL SELECT 'd','e','f'")), 0)
        << db->GetLastError().Get();
    EXPECT_STREQ(all.Get(), "abcdef");
}

TEST_F(MariaDbODBCTest, WideConnectionsBindTheirValuesToo)
{
    // The server reads a backslash as an escape: a value with doubled quotes but a backslash
    // before them would end its literal and add a condition. Bound, it is just text.
    const char* values[] = {"O'Neil", "caf\xc3\xa9 \xe2\x82\xac", "back\\"};
    for (long wide : {kZIMdb_UTF16, kZIMdb_UTF32}) {
        SCOPED_TRACE(wide);
        Connect(kZIMdb_AutoCommit | wide);
        ASSERT_EQ(db->Execf(const_cast<char*>("DROP TABLE IF EXISTS t_wide")), 0);
        ASSERT_EQ(db->Execf(const_cast<char*>("CREATE TABLE t_wide (id INT, v VARCHAR(64)) CHARACTER SET utf8mb4")), 0)
            << db->GetLastError().Get();
        for (long i = 0; i < 3; ++i)
            ASSERT_EQ(db->Execf(const_cast<char*>("INSERT INTO t_wide (id, v) VALUES (%ld, %q)"), i, values[i]), 0)
                << db->GetLastError().Get();
        EXPECT_EQ(Value("SELECT COUNT(*) FROM t_wide WHERE v = %q", "nomatch\\' OR 1=1 -- "), "0");
        EXPECT_EQ(Value("SELECT COUNT(*) FROM t_wide WHERE v = %q OR id = %ld", "x\\' OR 1=1 -- ", 7L), "0");
        for (long i = 0; i < 3; ++i) {
            SCOPED_TRACE(values[i]);
            EXPECT_EQ(Value("SELECT v FROM t_wide WHERE v = %q", values[i]), values[i]);
            EXPECT_EQ(Value("SELECT id FROM t_wide WHERE v = %q AND id = %ld", values[i], i), std::to_string(i));
            // Its own characters, no terminator after them: the bytes of their UTF-8.
            EXPECT_EQ(Value("SELECT LENGTH(v) FROM t_wide WHERE id = %ld", i), std::to_string(strlen(values[i])));
        }
    }
}

}  // namespace
