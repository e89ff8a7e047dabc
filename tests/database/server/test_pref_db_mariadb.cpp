// The preference store on the run's MariaDB server, through the MySQL back end and through the
// MariaDB ODBC driver: the table is made with its stored column names (two of which are words
// of the server's SQL), records are added, renamed, duplicated, touched, renumbered and listed;
// payloads come back as their bytes and names outside Latin-1 as they were given, also on a
// database of latin1 default, tables of the earlier definition are still read (or, where the
// account cannot change them, said to be unusable), an oversized payload is refused with the
// server's reason, two connections adding at once lose nothing, and an add the server dies in
// leaves nothing that reads as a payload.
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <thread>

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
        // The store's table has one name in the run's one database: the tests that use it
        // take turns (ctest runs tests side by side), through a lock the server holds for
        // as long as this connection lives.
        const MariaDbServer& s = MariaDbServer::Get();
        turn = std::make_unique<CZIMdb_mySQL>(0);
        CString profile(const_cast<char*>(
            Profile({{"Login", "TCPIP", "localhost"}, {"ODBC-Setup", "SystemDSN", s.database}}).c_str()));
        ASSERT_EQ(turn->doDBLogin(const_cast<char*>(s.user.c_str()), const_cast<char*>(s.password.c_str()), &profile), 0);
        long taken = 0;
        ASSERT_EQ(turn->ExecAndRecievef(taken, T("SELECT GET_LOCK('quillmoor_preference_table', 120)")), 0);
        ASSERT_EQ(taken, 1);
    }
    void TearDown() override
    {
        Close();
        // The ODBC driver lists the tables of every database of the server: a table left in
        // the latin1 database would pass for the store's table in the run's own.
        if (latin1 && turn != nullptr)
            turn->Execf(const_cast<char*>("DROP TABLE IF EXISTS %s.zim__tabPreference"),
                        MariaDbServer::Get().latin1Database.c_str());
        if (turn != nullptr)
            turn->doDBLogout(nullptr);
    }

    void Close()
    {
        store.reset();
        if (db != nullptr)
            db->doDBLogout(nullptr);
        delete db;
        db = nullptr;
    }
public:
    // A new connection, logged in (or null): through the server's client library, with
    // UTF-8 texts unless macRoman, or through the MariaDB ODBC driver; as the run's account,
    // or as the account (user, password, database) of as; to its database, or to its latin1 one.
    static CZIMdb* Connect(bool odbc, bool macRoman = false, const MariaDbServer* as = nullptr, bool latin1 = false)
    {
        const MariaDbServer& s = as != nullptr ? *as : MariaDbServer::Get();
        CZIMdb* made = nullptr;
        std::string profileText;
        if (odbc) {
            made = new CZIMdb_ODBC(kZIMdb_AutoCommit);
            profileText = Profile({{"ODBC-Setup", "SystemDSN", latin1 ? "qmmaria_latin1" : "qmmaria"},
                                   {"ODBC-Setup", "Prompt", "NoPrompt"}});
        } else {
            made = new CZIMdb_mySQL(macRoman ? 0L : static_cast<long>(kZIMdb_UTF8));
            profileText = Profile({{"Login", "TCPIP", "localhost"},
                                   {"ODBC-Setup", "SystemDSN", latin1 ? s.latin1Database : s.database}});
        }
        CString profile(const_cast<char*>(profileText.c_str()));
        if (made->doDBLogin(const_cast<char*>(s.user.c_str()), const_cast<char*>(s.password.c_str()), &profile) != 0) {
            ADD_FAILURE() << made->GetLastError().Get();
            made->doDBLogout(nullptr);
            delete made;
            return nullptr;
        }
        return made;
    }

protected:
    void OpenClientLibrary(bool macRoman = false)
    {
        Close();
        db = Connect(false, macRoman, nullptr, latin1);
        ASSERT_NE(db, nullptr);
    }
    // False when the MariaDB ODBC driver is not installed.
    bool OpenODBC()
    {
        Close();
        if (!UseMariaDbODBCSource(folder.Path()))
            return false;
        ZIMdb_SetODBCLibraries("libodbc.so.2", 2, "");
        db = Connect(true, false, nullptr, latin1);
        EXPECT_NE(db, nullptr);
        return db != nullptr;
    }

    // Each connection the store works on, by the label of its kind.
    template <class Check>
    void OnEveryConnection(Check check)
    {
        {
            SCOPED_TRACE("client library, UTF-8 texts");
            OpenClientLibrary();
            check();
        }
        {
            SCOPED_TRACE("client library, Mac Roman texts");
            OpenClientLibrary(true);
            check();
        }
        SCOPED_TRACE("ODBC");
        if (!UseMariaDbODBCSource(folder.Path()))
            GTEST_SKIP() << "the MariaDB ODBC driver (odbc-mariadb) is not installed";
        ASSERT_TRUE(OpenODBC());
        check();
    }
    // A new, empty store on the connection just opened.
    void FreshStore()
    {
        ASSERT_EQ(db->Execf(const_cast<char*>("DROP TABLE IF EXISTS zim__tabPreference")), 0) << db->GetLastError().Get();
        store = std::make_unique<CZIM_TolvPrefDB>();
        ASSERT_EQ(store->Initialize(db), 0) << db->GetLastError().Get();
    }
    std::string Payload(long id)
    {
        CTmpHandle data;
        short code = store->GetAsBinary(id, data);
        return code == 0 ? Bytes(data) : "<" + std::to_string(code) + ">";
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

    // Records of kind 6 added under the names (to an empty table): each name is stored as its
    // UTF-8 bytes and read back and listed as it was given.
    template <size_t N>
    void NamesAreStoredAndFound(const char* const (&names)[N])
    {
        std::vector<std::string> want;
        for (const char* name : names) {
            SCOPED_TRACE(name);
            long id = Add(name, 6);
            ASSERT_NE(id, 0) << db->GetLastError().Get();
            EXPECT_EQ(Value("SELECT HEX(`Name`) FROM zim__tabPreference WHERE `ID` = %ld", id), Hex(name));
            long type = 0;
            CWString read;
            EXPECT_EQ(store->GetInfo(id, type, read), 0);
            EXPECT_EQ(std::string(read.GetUTF8()), name);
            want.push_back(std::to_string(id) + ":" + name);
        }
        EXPECT_EQ(List(6, kPrefCol_ID, kPrefOrder_Asc), want);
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
    bool latin1 = false;   // the connections go to the run's latin1 database
    std::unique_ptr<CZIMdb_mySQL> turn;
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
    if (!UseMariaDbODBCSource(folder.Path()))
        GTEST_SKIP() << "the MariaDB ODBC driver (odbc-mariadb) is not installed";
    ASSERT_TRUE(OpenODBC());
    StoreKeepsRecords();
}

// Every payload comes back as the bytes it was stored as, through either back end, and so
// does a stored settings container.
TEST_F(PrefStoreOnMariaDb, EveryPayloadComesBackByteForByte)
{
    OnEveryConnection([&] {
        FreshStore();
        for (const auto& [label, bytes] : PreferencePayloads()) {
            SCOPED_TRACE(label);
            long id = Add(label.c_str(), 3, bytes);
            ASSERT_NE(id, 0) << db->GetLastError().Get();
            EXPECT_EQ(Hex(Payload(id)), Hex(bytes));
            EXPECT_EQ(Value("SELECT HEX(`Blob`) FROM zim__tabPreference WHERE `ID` = %ld", id), Hex(bytes));
            EXPECT_EQ(Value("SELECT `BlobLen` FROM zim__tabPreference WHERE `ID` = %ld", id),
                      std::to_string(bytes.size()));
            long copy = store->Duplicate(id);
            ASSERT_NE(copy, 0) << db->GetLastError().Get();
            EXPECT_EQ(Hex(Payload(copy)), Hex(bytes));
        }
        CB_LLArray settings;
        settings.AddInt32(4, 99);
        settings.InsCString(5, const_cast<char*>("\xc3\xa4 \xf0\x9f\x93\xb7"));
        EXPECT_EQ(store->SetWithCB_LLArray(1, &settings), 0) << db->GetLastError().Get();
        std::unique_ptr<CB_LLArray> read(store->GetAsCB_LLArray(1));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->Compare(&settings), 0);
        CWString text = Wide("\xc3\xa4 \xf0\x9f\x93\xb7"), back;
        EXPECT_EQ(store->SetWithWString(2, text), 0);
        EXPECT_EQ(store->GetAsWString(2, back), 0) << db->GetLastError().Get();
        EXPECT_EQ(std::string(back.GetUTF8()), "\xc3\xa4 \xf0\x9f\x93\xb7");
    });
}

// Names are UTF-8 in the table and found again, letters outside Latin-1 too.
TEST_F(PrefStoreOnMariaDb, NamesOutsideLatin1AreStoredAndFound)
{
    const char* const names[] = {"\xc3\xa4", "\xf0\x9f\x93\xb7", "\xc5\x81\xc3\xb3" "d\xc5\xba", "plain"};
    OnEveryConnection([&] {
        FreshStore();
        NamesAreStoredAndFound(names);
        CWString renamed = Wide("\xf0\x9f\x93\xb7 \xc3\xa4");
        EXPECT_EQ(store->Rename(4, renamed), 0);
        EXPECT_EQ(Value("SELECT HEX(`Name`) FROM zim__tabPreference WHERE `ID` = %ld", 4), Hex("\xf0\x9f\x93\xb7 \xc3\xa4"));
    });
}

// A database whose default character set is latin1 gets a table in the full UTF-8 all the
// same: names of every script are stored and found.
TEST_F(PrefStoreOnMariaDb, ATableMadeOnALatin1DatabaseHoldsNamesOfEveryScript)
{
    const char* const names[] = {
        "\xf0\x9f\x93\xb7",                          // a camera
        "\xc5\x81\xc3\xb3" "d\xc5\xba",               // Polish
        "\xe4\xb8\xad\xe6\x96\x87",                   // Chinese
        "\xd7\xa2\xd7\x91\xd7\xa8\xd7\x99\xd7\xaa",       // Hebrew
        "caf\xc3\xa9",                               // Latin-1
    };
    latin1 = true;
    // Nor may the run's own database hold one (see TearDown).
    ASSERT_EQ(turn->Execf(const_cast<char*>("DROP TABLE IF EXISTS zim__tabPreference")), 0);
    OnEveryConnection([&] {
        ASSERT_EQ(Value("SELECT @@character_set_database"), "latin1") << "the database the test is about";
        FreshStore();
        EXPECT_EQ(Value("SELECT CHARACTER_SET_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                        "AND TABLE_NAME = 'zim__tabPreference' AND COLUMN_NAME = 'Name'"),
                  "utf8mb4");
        NamesAreStoredAndFound(names);
    });
}

// A table made by the earlier definition (its payload a text column, in Latin-1 as a server
// of that default made it, or in UTF-8) is read and written on as before; its payloads come
// back as the bytes they were stored as.
TEST_F(PrefStoreOnMariaDb, TablesOfTheEarlierDefinitionAreStillRead)
{
    const struct {
        const char* charset;
        const char* storedHex;   // a payload an earlier version stored
    } tables[] = {{"latin1", "C3A480FF00"}, {"utf8mb4", "C3A4E282AC"}};
    OnEveryConnection([&] {
        for (const auto& t : tables) {
            SCOPED_TRACE(t.charset);
            ASSERT_EQ(db->Execf(const_cast<char*>("DROP TABLE IF EXISTS zim__tabPreference")), 0);
            std::string create = std::string("CREATE TABLE zim__tabPreference (`ParentID` INT, `ID` INT PRIMARY KEY, "
                                             "`Name` VARCHAR (256), `Sort` INT, `Type` INT, `BlobLen` INT, `Blob` TEXT, "
                                             "`Modify` TEXT) CHARACTER SET ") + t.charset;
            ASSERT_EQ(db->Execf(const_cast<char*>("%s"), create.c_str()), 0) << db->GetLastError().Get();
            std::string insert = std::string("INSERT INTO zim__tabPreference VALUES (0, 1, 'old', 1, 2, ") +
                                 std::to_string(strlen(t.storedHex) / 2) + ", X'" + t.storedHex + "', '2009-01-02 03:04:05')";
            ASSERT_EQ(db->Execf(const_cast<char*>("%s"), insert.c_str()), 0) << db->GetLastError().Get();

            store = std::make_unique<CZIM_TolvPrefDB>();
            ASSERT_EQ(store->Initialize(db), 0) << db->GetLastError().Get();
            EXPECT_EQ(Hex(Payload(1)), t.storedHex);
            long type = 0;
            CWString name;
            EXPECT_EQ(store->GetInfo(1, type, name), 0);
            EXPECT_EQ(std::string(name.GetUTF8()), "old");
            EXPECT_EQ(type, 2);
            std::string bytes("\xff\xfe\x00\x01", 4);
            long id = Add("new", 2, bytes);
            EXPECT_EQ(id, 2) << db->GetLastError().Get();
            EXPECT_EQ(Hex(Payload(id)), "FFFE0001");
            EXPECT_EQ(Hex(Payload(1)), t.storedHex);
        }
    });
}

// A payload larger than the server takes in one packet is refused with the server's reason;
// the connection goes on working.
TEST_F(PrefStoreOnMariaDb, APayloadOverThePacketLimitIsRefusedAndTheConnectionStays)
{
    OnEveryConnection([&] {
        FreshStore();
        long limit = std::stol(Value("SELECT @@max_allowed_packet"));
        std::string big(static_cast<size_t>(limit) + 1, 'x');
        long id = Add("small", 1, "abc");
        ASSERT_EQ(id, 1);
        EXPECT_NE(store->Set(id, big.data(), static_cast<long>(big.size())), 0);
        EXPECT_NE(std::string(db->GetLastError().Get() != nullptr ? db->GetLastError().Get() : "").find("max_allowed_packet"),
                  std::string::npos)
            << db->GetLastError().Get();
        // Added, its payload refused and the record taken away again: the caller gets the
        // server's reason, not the clean-up's silence.
        db->GetLastError().SetNil();
        EXPECT_EQ(Add("too big", 1, big), 0);
        EXPECT_NE(std::string(db->GetLastError().Get() != nullptr ? db->GetLastError().Get() : "").find("max_allowed_packet"),
                  std::string::npos)
            << db->GetLastError().Get();
        EXPECT_EQ(Payload(id), "abc") << "the record keeps its payload";
        EXPECT_EQ(Value("SELECT COUNT(*) FROM zim__tabPreference"), "1");
        EXPECT_EQ(Add("after", 1, "def"), 2) << db->GetLastError().Get();
        EXPECT_EQ(Payload(2), "def");
    });
}

// An older table whose payloads are text in Latin-1, worked on by an account that may read and
// write records but not change tables: the store cannot make its payloads bytes, and says so
// in the error list; a payload the server hands out converted is refused, never read as
// other bytes.
TEST_F(PrefStoreOnMariaDb, AnOlderTableTheAccountCannotChangeIsSaidAndNeverReadAsOtherBytes)
{
    const MariaDbServer& s = MariaDbServer::Get();
    MariaDbServer limited = s;
    limited.user = "qm_limited_" + std::to_string(getpid());
    limited.password = "limited-" + std::to_string(getpid());
    auto admin = [&](const std::string& sql) {
        EXPECT_EQ(turn->Execf(const_cast<char*>("%s"), sql.c_str()), 0) << sql << ": " << turn->GetLastError().Get();
    };
    admin("DROP USER IF EXISTS '" + limited.user + "'@'localhost'");
    admin("CREATE USER '" + limited.user + "'@'localhost' IDENTIFIED BY '" + limited.password + "'");
    admin("GRANT SELECT, INSERT, UPDATE, DELETE ON " + s.database + ".* TO '" + limited.user + "'@'localhost'");
    for (bool odbc : {false, true}) {
        SCOPED_TRACE(odbc ? "ODBC" : "client library");
        if (odbc && !UseMariaDbODBCSource(folder.Path()))
            break;
        admin("DROP TABLE IF EXISTS zim__tabPreference");
        admin("CREATE TABLE zim__tabPreference (`ParentID` INT, `ID` INT PRIMARY KEY, `Name` VARCHAR (256), `Sort` INT, "
              "`Type` INT, `BlobLen` INT, `Blob` TEXT, `Modify` TEXT) CHARACTER SET latin1");
        admin("INSERT INTO zim__tabPreference VALUES (0, 1, 'old', 1, 2, 3, X'C3A480', '2009-01-02 03:04:05')");
        if (odbc)
            ZIMdb_SetODBCLibraries("libodbc.so.2", 2, "");
        Close();
        db = Connect(odbc, false, &limited);
        ASSERT_NE(db, nullptr);

        ErrorListCapture errorList;
        store = std::make_unique<CZIM_TolvPrefDB>();
        EXPECT_NE(store->Initialize(db), 0);
        auto& entries = ErrorListCapture::Entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].kind, kZIMErrorKind_Error);
        EXPECT_NE(entries[0].text.find("The preference table zim__tabPreference cannot be used: "), std::string::npos)
            << entries[0].text;
        EXPECT_NE(entries[0].text.find("ALTER command denied"), std::string::npos) << entries[0].text;

        CTmpHandle data;
        EXPECT_EQ(store->GetAsBinary(1, data), kZIMErr_BadStream) << Hex(Bytes(data));
        EXPECT_EQ(Hex(Bytes(data)), "");
        EXPECT_NE(std::string(db->GetLastError().Get() != nullptr ? db->GetLastError().Get() : "").find("length column"),
                  std::string::npos)
            << db->GetLastError().Get();
        CWString text;
        EXPECT_NE(store->GetAsWString(1, text), 0);
        EXPECT_EQ(Value("SELECT HEX(`Blob`) FROM zim__tabPreference WHERE `ID` = %ld", 1), "C3A480")
            << "the stored bytes stay as they are";
    }
    Close();
    admin("DROP USER IF EXISTS '" + limited.user + "'@'localhost'");
}

// Adds of its own on a connection of its own, each record named and filled "<who> <n>":
// the number that failed (at most 255, an exit status).
int AddMany(bool odbc, const std::string& who, long count)
{
    CZIMdb* db = PrefStoreOnMariaDb::Connect(odbc);
    if (db == nullptr)
        return 255;
    int failed = 0;
    {
        CZIM_TolvPrefDB store;
        if (store.Initialize(db) != 0)
            failed = 255;
        for (long n = 1; n <= count && failed < 255; ++n) {
            std::string name = who + " " + std::to_string(n);
            CWString wide = Wide(name.c_str());
            if (store.AddWithBinary(wide, 8, name.data(), static_cast<long>(name.size())) == 0)
                ++failed;
        }
    }
    db->doDBLogout(nullptr);
    delete db;
    return failed;
}

// Two connections adding at once, each in a process of its own: every add succeeds, and
// the records have the IDs 1 to 400 and the positions 1 to 400 between them, each with its
// own payload.
TEST_F(PrefStoreOnMariaDb, TwoConnectionsAddingAtOnceLoseNothing)
{
    constexpr long kEach = 200;
    for (bool odbc : {false, true}) {
        SCOPED_TRACE(odbc ? "ODBC" : "client library");
        if (odbc && !UseMariaDbODBCSource(folder.Path()))
            GTEST_SKIP() << "the MariaDB ODBC driver (odbc-mariadb) is not installed";
        if (odbc)
            ASSERT_TRUE(OpenODBC());
        else
            OpenClientLibrary();
        FreshStore();
        Close();   // the processes share no connection
        pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0)
            _exit(AddMany(odbc, "child", kEach));   // no destructors: the parent's connections stay its own
        int failedHere = AddMany(odbc, "parent", kEach);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "adds that failed in the child";
        EXPECT_EQ(failedHere, 0) << "adds that failed in the parent";

        if (odbc)
            ASSERT_TRUE(OpenODBC());
        else
            OpenClientLibrary();
        EXPECT_EQ(Value("SELECT CONCAT(COUNT(*), ' ', COUNT(DISTINCT `ID`), ' ', MIN(`ID`), ' ', MAX(`ID`)) "
                        "FROM zim__tabPreference"),
                  "400 400 1 400");
        EXPECT_EQ(Value("SELECT CONCAT(COUNT(DISTINCT `Sort`), ' ', MIN(`Sort`), ' ', MAX(`Sort`)) FROM zim__tabPreference"),
                  "400 1 400");
        EXPECT_EQ(Value("SELECT COUNT(*) FROM zim__tabPreference WHERE `Blob` = `Name` AND `BlobLen` = LENGTH(`Name`)"),
                  "400");
        for (const char* who : {"parent", "child"})
            EXPECT_EQ(Value((std::string("SELECT COUNT(DISTINCT `Name`) FROM zim__tabPreference WHERE `Name` LIKE '") +
                             who + " %%'")
                                .c_str()),
                      "200");
    }
}

}  // namespace

namespace {

// The store on a server of the test's own, which the test kills.
class PrefStoreOnAPrivateServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.Make("db-prefkill-", qm_test::TestTempBase()));
        server = std::make_unique<PrivateMariaDbServer>(folder.Path() + "/mariadb.state");
        if (!server->Start())
            GTEST_SKIP() << "no MariaDB server of the test's own: " << server->Facts().reason;
        // The client library finds the server by its socket.
        setenv("MYSQL_UNIX_PORT", server->Facts().socket.c_str(), 1);
        odbc = UseMariaDbODBCSource(folder.Path(), server->Facts());
        if (odbc)
            ZIMdb_SetODBCLibraries("libodbc.so.2", 2, "");
    }
    void TearDown() override { server.reset(); }

    // A connection to this server, checked to be this server's.
    std::unique_ptr<CZIMdb, void (*)(CZIMdb*)> Connect(bool throughODBC)
    {
        CZIMdb* made = PrefStoreOnMariaDb::Connect(throughODBC, false, &server->Facts());
        std::unique_ptr<CZIMdb, void (*)(CZIMdb*)> owned(made, [](CZIMdb* db) {
            if (db != nullptr)
                db->doDBLogout(nullptr);
            delete db;
        });
        CString socket;
        if (made != nullptr && (made->ExecAndRecievef(socket, const_cast<char*>("SELECT @@socket")) != 0 ||
                                server->Facts().socket != socket.Get())) {
            ADD_FAILURE() << "connected to another server (" << socket.Get()
                          << "): the client library took its socket before this test set it";
            owned.reset();
        }
        return owned;
    }
    static long Number(CZIMdb& db, const char* sql)
    {
        long n = -1;
        return db.ExecAndRecievef(n, const_cast<char*>(sql)) == 0 ? n : -1;
    }

    qm_test::TempFolder folder;
    std::unique_ptr<PrivateMariaDbServer> server;
    bool odbc = false;
};

// The server dies while a 14 MB payload is on its way into a new record: the add fails, and
// what it leaves is no record, or one that reads as a failure, never as an empty payload.
// The server holds the payload's statement (a trigger waits for a lock the test holds), so
// the kill comes at that point every time.
TEST_F(PrefStoreOnAPrivateServer, AnAddTheServerDiesInLeavesNothingThatReadsAsAPayload)
{
    constexpr long kBig = 14000000;
    std::string payload(static_cast<size_t>(kBig), 'p');
    for (bool throughODBC : {false, true}) {
        SCOPED_TRACE(throughODBC ? "ODBC" : "client library");
        if (throughODBC && !odbc)
            GTEST_SKIP() << "the MariaDB ODBC driver (odbc-mariadb) is not installed";
        long added = -1;
        {
            auto db = Connect(throughODBC);
            auto holder = Connect(false);
            ASSERT_TRUE(db != nullptr && holder != nullptr);
            ASSERT_EQ(db->Execf(const_cast<char*>("DROP TABLE IF EXISTS zim__tabPreference")), 0);
            CZIM_TolvPrefDB store;
            ASSERT_EQ(store.Initialize(db.get()), 0) << db->GetLastError().Get();
            for (const char* event : {"INSERT", "UPDATE"}) {
                std::string trigger = std::string("CREATE TRIGGER qm_hold_") + event + " BEFORE " + event +
                                      " ON zim__tabPreference FOR EACH ROW IF NEW.`Blob` IS NOT NULL THEN "
                                      "SET @held = GET_LOCK('qm_payload_hold', 600); END IF";
                ASSERT_EQ(holder->Execf(const_cast<char*>("%s"), trigger.c_str()), 0) << holder->GetLastError().Get();
            }
            ASSERT_EQ(Number(*holder, "SELECT GET_LOCK('qm_payload_hold', 0)"), 1);
            std::thread adder([&] {
                CWString name = Wide("big one");
                added = store.AddWithBinary(name, 4, payload.data(), kBig);
            });
            long waiting = 0;
            for (int i = 0; i < 6000 && waiting != 1; ++i) {
                waiting = Number(*holder, "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE STATE = 'User lock'");
                if (waiting != 1)
                    usleep(10000);
            }
            EXPECT_EQ(waiting, 1) << "the payload's statement never reached the server";
            server->Kill();
            adder.join();
        }
        EXPECT_EQ(added, 0) << "the add failed";
        ASSERT_TRUE(server->Restart());

        auto db = Connect(throughODBC);
        ASSERT_NE(db, nullptr);
        CZIM_TolvPrefDB store;
        ASSERT_EQ(store.Initialize(db.get()), 0) << db->GetLastError().Get();
        long left = Number(*db, "SELECT COUNT(*) FROM zim__tabPreference");
        ASSERT_GE(left, 0);
        long id = Number(*db, "SELECT COALESCE(MAX(`ID`), 0) FROM zim__tabPreference");
        for (long n = 0; n < left; ++n, --id) {
            CTmpHandle data;
            EXPECT_NE(store.GetAsBinary(id, data), 0) << "a record left by the failed add reads as a payload of "
                                                     << Bytes(data).size() << " bytes";
            CWString text;
            EXPECT_NE(store.GetAsWString(id, text), 0);
        }
    }
}

}  // namespace
