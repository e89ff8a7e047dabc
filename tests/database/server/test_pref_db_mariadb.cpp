// The preference store on the run's MariaDB server, through the MySQL back end and through the
// MariaDB ODBC driver: the table is made with its stored column names (two of which are words
// of the server's SQL), records are added, renamed, duplicated, touched, renumbered and listed.
#include <memory>
#include <regex>
#include <string>

#include "database/UZIM_TolvPrefDB.h"
#include "database/UZIMdb_ODBC.h"
#include "database/UZIMdb_mySQL.h"
#include "db_test_support.h"
#include "foundation/UOS_Handle.h"
#include "foundation/UWString.h"
#include "mariadb_odbc_source.h"
#include "mariadb_test_server.h"

using namespace qm_db_test;

namespace {

class PrefStoreOnMariaDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        QM_REQUIRE_MARIADB();
        ASSERT_TRUE(folder.Make("db-prefmaria-", qm_test::TestTempBase()));
    }
    void TearDown() override { Close(); }

    void Close()
    {
        store.reset();
        if (db != nullptr)
            db->doDBLogout(nullptr);
        delete db;
        db = nullptr;
    }
    // A connection through the server's client library.
    void OpenClientLibrary()
    {
        Close();
        const MariaDbServer& s = MariaDbServer::Get();
        db = new CZIMdb_mySQL(kZIMdb_UTF8);
        CString profile(const_cast<char*>(
            Profile({{"Login", "TCPIP", "localhost"}, {"ODBC-Setup", "SystemDSN", s.database}}).c_str()));
        ASSERT_EQ(db->doDBLogin(const_cast<char*>(s.user.c_str()), const_cast<char*>(s.password.c_str()), &profile), 0)
            << db->GetLastError().Get();
    }
    // A connection through the MariaDB ODBC driver; false when the driver is not installed.
    bool OpenODBC()
    {
        Close();
        if (!UseMariaDbODBCSource(folder.Path()))
            return false;
        ZIMdb_SetODBCLibraries("libodbc.so.2", 2, "");
        const MariaDbServer& s = MariaDbServer::Get();
        db = new CZIMdb_ODBC(kZIMdb_AutoCommit);
        CString profile(const_cast<char*>(
            Profile({{"ODBC-Setup", "SystemDSN", "qmmaria"}, {"ODBC-Setup", "Prompt", "NoPrompt"}}).c_str()));
        EXPECT_EQ(db->doDBLogin(const_cast<char*>(s.user.c_str()), const_cast<char*>(s.password.c_str()), &profile), 0)
            << db->GetLastError().Get();
        return true;
    }

    std::string Value(const char* fmt, long id = 0)
    {
        CString text;
        short code = db->ExecAndRecievef(text, const_cast<char*>(fmt), id);
        return code == 0 ? std::string(text.Get()) : "<" + std::to_string(code) + ">";
    }
    long Add(const char* name, long type, const std::string& payload = "x")
    {
        CWString wide = Wide(name);
        return store->AddWithBinary(wide, type, const_cast<char*>(payload.data()), static_cast<long>(payload.size()));
    }
    std::vector<std::string> List(long type, long columns, long order)
    {
        long cursor = store->SetupNextRow(type, columns, order);
        EXPECT_NE(cursor, 0) << db->GetLastError().Get();
        std::vector<std::string> rows;
        CWString name;
        for (long id; (id = store->NextRow(cursor, name)) != 0;)
            rows.push_back(std::to_string(id) + ":" + name.GetUTF8());
        store->FreeCursor(cursor);
        return rows;
    }

    // The whole life of a store on the connection just opened.
    void StoreKeepsRecords()
    {
        ASSERT_EQ(db->Execf(const_cast<char*>("DROP TABLE IF EXISTS zim__tabPreference")), 0) << db->GetLastError().Get();
        store = std::make_unique<CZIM_TolvPrefDB>();
        ASSERT_EQ(store->Initialize(db), 0) << db->GetLastError().Get();
        // The names other programs and stored databases use, in their order.
        EXPECT_EQ(Value("SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY ORDINAL_POSITION) FROM information_schema.COLUMNS "
                        "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'zim__tabPreference'"),
                  "ParentID,ID,Name,Sort,Type,BlobLen,Blob,Modify");
        EXPECT_EQ(Value("SELECT GROUP_CONCAT(DISTINCT INDEX_NAME ORDER BY INDEX_NAME) FROM information_schema.STATISTICS "
                        "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'zim__tabPreference'"),
                  "PRIMARY,zim__idxPreference_ID,zim__idxPreference_NAME,zim__idxPreference_SORT");

        EXPECT_EQ(Add("first", 5, "abc"), 1) << db->GetLastError().Get();
        EXPECT_EQ(Add("it's 100%", 5), 2) << db->GetLastError().Get();
        EXPECT_EQ(Add("other", 7), 3) << db->GetLastError().Get();
        EXPECT_EQ(Value("SELECT GROUP_CONCAT(`Sort` ORDER BY `ID`) FROM zim__tabPreference"), "1,2,1");
        EXPECT_EQ(Value("SELECT `BlobLen` FROM zim__tabPreference WHERE `ID` = %ld", 1), "3");
        EXPECT_EQ(Value("SELECT `Blob` FROM zim__tabPreference WHERE `ID` = %ld", 1), "abc");
        std::string added = Value("SELECT `Modify` FROM zim__tabPreference WHERE `ID` = %ld", 1);
        EXPECT_TRUE(std::regex_match(added, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"))) << added;

        CWString name = Wide("renamed");
        EXPECT_EQ(store->Rename(2, name), 0);
        long type = 0;
        CWString read;
        EXPECT_EQ(store->GetInfo(2, type, read), 0);
        EXPECT_EQ(std::string(read.GetUTF8()), "renamed");
        EXPECT_EQ(type, 5);

        EXPECT_EQ(store->Duplicate(1), 4) << db->GetLastError().Get();
        EXPECT_EQ(Value("SELECT CONCAT(`Name`, '/', `Sort`, '/', `Blob`) FROM zim__tabPreference WHERE `ID` = %ld", 4),
                  "first/3/abc");
        std::string touched = Value("SELECT `Modify` FROM zim__tabPreference WHERE `ID` = %ld", 4);
        EXPECT_TRUE(std::regex_match(touched, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})"))) << touched;

        EXPECT_EQ(store->SetupNextSort(5), 0);
        for (long id : {4L, 2L, 1L})
            EXPECT_EQ(store->NextSort(id), 0);
        EXPECT_EQ(List(5, kPrefCol_Sort, kPrefOrder_Asc), (std::vector<std::string>{"4:first", "2:renamed", "1:first"}));
        // By name, then the newer first (the direction goes with the last column).
        EXPECT_EQ(List(5, kPrefCol_Name | kPrefCol_Modify, kPrefOrder_Desc),
                  (std::vector<std::string>{"4:first", "1:first", "2:renamed"}));
        EXPECT_EQ(store->GetMaxID(), 4);
        EXPECT_EQ(store->Delete(3), 0);
        EXPECT_EQ(Value("SELECT COUNT(*) FROM zim__tabPreference"), "3");

        // A second store finds the table and makes nothing.
        CZIM_TolvPrefDB second;
        EXPECT_EQ(second.Initialize(db), 0);
        EXPECT_EQ(Value("SELECT COUNT(*) FROM zim__tabPreference"), "3");
    }

    qm_test::TempFolder folder;
    CZIMdb* db = nullptr;
    std::unique_ptr<CZIM_TolvPrefDB> store;
};

TEST_F(PrefStoreOnMariaDb, TheTableIsMadeAndKeepsRecordsThroughEitherBackEnd)
{
    {
        SCOPED_TRACE("client library");
        OpenClientLibrary();
        StoreKeepsRecords();
    }
    SCOPED_TRACE("ODBC");
    if (!OpenODBC())
        GTEST_SKIP() << "the MariaDB ODBC driver (odbc-mariadb) is not installed";
    StoreKeepsRecords();
}

}  // namespace
