// test_pref_db.cpp — the preference store on a real SQLite table: the table made once, IDs and
// positions per kind, payloads of bytes, text and containers, names that hold quotes and
// percent signs, duplicates, renumbering, listings, transactions and the unbound store.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "database/UZIM_TolvPrefDB.h"
#include "database/UZIMdb_SQLite3.h"
#include "db_test_support.h"
#include "foundation/UB_LLArray.h"
#include "foundation/UOS_Handle.h"
#include "foundation/UWString.h"
#include "qm_test_support.h"

using namespace qm_db_test;

namespace {

std::string Utf8(CWString& text)
{
    return text.GetUTF8();
}

// A connection on which another writer adds a record of kind racerKind (the next ID and the
// next position of that kind) just before each of the store's next inserts (races of them),
// as a second connection adding at the same time can.
class RacingSQLite : public CZIMdb_SQLite3 {
public:
    explicit RacingSQLite(long flags) : CZIMdb_SQLite3(flags) {}
    long races = 0;
    long racerKind = 9;
    long inserts = 0;   // the store's inserts of new records (added or copied) tried

    short doDBExecCmdBuffer() override
    {
        if (strncmp(GetCmdBufferPtr(), "INSERT INTO zim__tabPreference", 30) == 0) {
            ++inserts;
            if (races > 0) {
                --races;
                char racer[400];
                snprintf(racer, sizeof racer,
                         "INSERT INTO zim__tabPreference (ParentID,ID,Name,Sort,Type,BlobLen,Modify) "
                         "SELECT 0, COALESCE(MAX(ID), 0) + 1, 'racer', "
                         "COALESCE(MAX(CASE WHEN Type = %ld THEN Sort END), 0) + 1, %ld, 0, '' FROM zim__tabPreference",
                         racerKind, racerKind);
                TurboExec(racer);
            }
        }
        return CZIMdb_SQLite3::doDBExecCmdBuffer();
    }
};

class PrefStoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.Make("db-pref-", qm_test::TestTempBase())); }
    void TearDown() override
    {
        store.reset();
        if (db != nullptr)
            db->doDBLogout(nullptr);
        delete db;
    }

    // A connection on a new database file; UTF-8 column texts unless macRoman.
    CZIMdb_SQLite3& Open(bool autoCommit = true, bool macRoman = false)
    {
        store.reset();
        if (db != nullptr)
            db->doDBLogout(nullptr);
        delete db;
        std::string file = ":prefs" + std::to_string(++files) + ".db";
        db = new CZIMdb_SQLite3(macRoman ? 0 : kZIMdb_UTF8);
        CString profile(const_cast<char*>(Profile({{"Login", "TCPIP", ColonPath(folder.Path()) + file},
                                                   {"Login", "Port", "create"},
                                                   {"ZIM-Setup", "Commit", autoCommit ? "Auto" : "Manual"}})
                                              .c_str()));
        EXPECT_EQ(db->doDBLogin(T(""), T(""), &profile), 0);
        return *db;
    }
    CZIM_TolvPrefDB& Store(bool autoCommit = true, bool macRoman = false)
    {
        Open(autoCommit, macRoman);
        store = std::make_unique<CZIM_TolvPrefDB>();
        EXPECT_EQ(store->Initialize(db), 0);
        return *store;
    }

    long Add(const char* name, long type, const std::string& payload = "x")
    {
        CWString wide = Wide(name);
        return store->AddWithBinary(wide, type, const_cast<char*>(payload.data()), static_cast<long>(payload.size()));
    }
    std::string Column(const char* column, long id)
    {
        CString text;
        short code = db->ExecAndRecievef(text, T("SELECT %s FROM zim__tabPreference WHERE ID = %ld"), column, id);
        return code == 0 ? std::string(text.Get()) : "<" + std::to_string(code) + ">";
    }
    std::string Payload(long id)
    {
        CTmpHandle data;
        short code = store->GetAsBinary(id, data);
        if (code != 0)
            return "<" + std::to_string(code) + ">";
        long size = data.Get_OS_Handle() != nullptr ? data.GetSize() : 0;
        std::string bytes(size > 0 ? data.Lock() : "", static_cast<size_t>(size));
        data.Unlock();
        return bytes;
    }
    // The IDs and names a listing gives, as "id:name" in order; the cursor is freed.
    std::vector<std::string> List(long type, long columns, long order)
    {
        long cursor = store->SetupNextRow(type, columns, order);
        EXPECT_NE(cursor, 0);
        std::vector<std::string> rows;
        CWString name;
        for (long id; (id = store->NextRow(cursor, name)) != 0;)
            rows.push_back(std::to_string(id) + ":" + Utf8(name));
        EXPECT_EQ(store->FreeCursor(cursor), 0);
        EXPECT_EQ(cursor, 0);
        return rows;
    }
    // A store on a racing connection to a new database file; errors shown as alerts.
    RacingSQLite& OpenRacing(const char* file)
    {
        auto* racing = new RacingSQLite(kZIMdb_UTF8 | kZIMdb_ErrorAlert);
        db = racing;
        CString profile(const_cast<char*>(
            Profile({{"Login", "TCPIP", ColonPath(folder.Path()) + file}, {"Login", "Port", "create"}}).c_str()));
        EXPECT_EQ(db->doDBLogin(T(""), T(""), &profile), 0);
        store = std::make_unique<CZIM_TolvPrefDB>();
        EXPECT_EQ(store->Initialize(db), 0);
        return *racing;
    }
    long Count(const char* sql)
    {
        long n = -1;
        db->ExecAndRecievef(n, T(sql));
        return n;
    }

    qm_test::TempFolder folder;
    long files = 0;
    CZIMdb_SQLite3* db = nullptr;
    std::unique_ptr<CZIM_TolvPrefDB> store;
    ScriptedUser user;
};

}  // namespace

TEST_F(PrefStoreTest, InitializeMakesTheTableAndItsIndexesOnce)
{
    CZIM_TolvPrefDB unbound;
    EXPECT_EQ(unbound.Initialize(nullptr), kZIMErr_Missing);

    Store();
    EXPECT_EQ(Count("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'zim__tabPreference'"), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name IN ('zim__idxPreference_NAME', "
                    "'zim__idxPreference_ID', 'zim__idxPreference_SORT')"),
              3);
    CString sql;
    db->ExecAndRecievef(sql, T("SELECT sql FROM sqlite_master WHERE name = 'zim__tabPreference'"));
    EXPECT_STREQ(sql.Get(), "CREATE TABLE zim__tabPreference (ParentID INT, ID INT PRIMARY KEY, Name VARCHAR (256), "
                            "Sort INT, Type INT, BlobLen INT, Blob TEXT, Modify TEXT)");
    ASSERT_EQ(Add("kept", 5), 1);

    CZIM_TolvPrefDB second;
    EXPECT_EQ(second.Initialize(db), 0);
    EXPECT_TRUE(user.script.messages.empty()) << "no second CREATE TABLE was tried";
    EXPECT_EQ(Column("Name", 1), "kept");
}

TEST_F(PrefStoreTest, ASetUpThatCannotMakeTheTableIsReported)
{
    // An index of the store's name on another table: the table is made, its index is not.
    Open();
    ASSERT_EQ(db->Execf(T("CREATE TABLE other (x INT)")), 0);
    ASSERT_EQ(db->Execf(T("CREATE INDEX zim__idxPreference_NAME on other (x)")), 0);
    ErrorListCapture errorList;
    CZIM_TolvPrefDB failing;
    EXPECT_NE(failing.Initialize(db), 0);
    // Said to the user with the database's reason, though the connection shows none of its
    // errors itself.
    auto& entries = ErrorListCapture::Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].kind, kZIMErrorKind_Error);
    EXPECT_EQ(entries[0].text, "The preference table zim__tabPreference cannot be used: "
                               "index zim__idxPreference_NAME already exists");
    EXPECT_TRUE(user.script.messages.empty());
}

// A record whose payload is not as long as its BlobLen (a store that failed half-way) reads
// as a failure in every form, never as other bytes.
TEST_F(PrefStoreTest, APayloadShorterOrLongerThanItsLengthReadsAsAFailure)
{
    Store();
    ASSERT_EQ(Add("whole", 3, "abc"), 1);
    ASSERT_EQ(Add("stored half", 3, "abc"), 2);
    ASSERT_EQ(Add("never stored", 3, "abc"), 3);
    ASSERT_EQ(db->Execf(T("UPDATE zim__tabPreference SET BlobLen = 14000000 WHERE ID = 2")), 0);
    ASSERT_EQ(db->Execf(T("UPDATE zim__tabPreference SET Blob = NULL WHERE ID = 3")), 0);
    EXPECT_EQ(Payload(1), "abc");
    for (long id : {2L, 3L}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Payload(id), "<" + std::to_string(kZIMErr_BadStream) + ">");
        CWString text;
        EXPECT_NE(store->GetAsWString(id, text), 0);
        EXPECT_EQ(store->GetAsCB_LLArray(id), nullptr);
    }
}

TEST_F(PrefStoreTest, RecordsGetTheNextIdAndTheNextPositionOfTheirKind)
{
    Store();
    EXPECT_EQ(Add("a", 5, "abc"), 1);
    EXPECT_EQ(Add("b", 5), 2);
    EXPECT_EQ(Add("c", 7), 3);
    EXPECT_EQ(Column("Sort", 1) + Column("Sort", 2) + Column("Sort", 3), "121");
    EXPECT_EQ(Column("ParentID", 1) + Column("Type", 1) + Column("BlobLen", 1), "053");
    EXPECT_EQ(store->GetMaxID(), 3);
    EXPECT_EQ(store->GetMaxSort(5), 2);
    EXPECT_EQ(store->GetMaxSort(9), 0) << "a kind without records";

    // The creation time is the local time (TZ=UTC here) to the second.
    std::string modify = Column("Modify", 1);
    EXPECT_TRUE(std::regex_match(modify, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"))) << modify;
    EXPECT_EQ(Count("SELECT count(*) FROM zim__tabPreference WHERE ID = 1 AND Modify BETWEEN "
                    "datetime('now','-60 seconds') AND datetime('now')"),
              1);
}

TEST_F(PrefStoreTest, PayloadsReadBackAsTheyWereStored)
{
    Store();
    std::string bytes("a\0b\xff", 4);
    long raw = Add("raw", 1, bytes);
    EXPECT_EQ(Payload(raw), bytes);
    CTmpHandle viaGet;
    EXPECT_EQ(store->Get(raw, viaGet), 0);
    EXPECT_EQ(viaGet.GetSize(), 4);

    CWString name = Wide("text"), text = Wide("na\xc3\xafve \xe2\x82\xac");
    long wide = store->AddWithWString(name, 2, text);
    EXPECT_EQ(Payload(wide), "na\xc3\xafve \xe2\x82\xac") << "UTF-8 bytes without terminator";
    CWString back;
    EXPECT_EQ(store->GetAsWString(wide, back), 0);
    EXPECT_EQ(Utf8(back), "na\xc3\xafve \xe2\x82\xac");

    CB_LLArray container;
    container.AddInt32(1, -7);
    container.InsArray(2, 0)->InsCString(3, T("inner"));
    std::string modify = Column("Modify", raw);
    EXPECT_EQ(store->SetWithCB_LLArray(raw, &container), 0);
    std::unique_ptr<CB_LLArray> read(store->GetAsCB_LLArray(raw));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Compare(&container), 0);
    EXPECT_EQ(Column("BlobLen", raw), std::to_string(Payload(raw).size()));
    EXPECT_EQ(Column("Modify", raw), modify) << "replacing the payload is no touch";

    EXPECT_EQ(store->SetWithWString(raw, text), 0);
    EXPECT_EQ(Payload(raw), "na\xc3\xafve \xe2\x82\xac");
    EXPECT_EQ(store->GetAsCB_LLArray(raw), nullptr) << "text is no container stream";
    EXPECT_EQ(store->SetWithCB_LLArray(raw, nullptr), kZIMErr_OutOfMemory);

    EXPECT_EQ(Payload(99), "<101>") << "no such record: SQLite's end code";
    EXPECT_EQ(store->GetAsWString(99, back), kZIMdbSQLite_End);
    EXPECT_EQ(store->GetAsCB_LLArray(99), nullptr);
}

TEST_F(PrefStoreTest, EveryPayloadComesBackByteForByte)
{
    for (bool macRoman : {false, true}) {
        SCOPED_TRACE(macRoman ? "Mac Roman connection" : "UTF-8 connection");
        Store(true, macRoman);
        for (const auto& [label, bytes] : PreferencePayloads()) {
            SCOPED_TRACE(label);
            long id = Add(label.c_str(), 3, bytes);
            ASSERT_NE(id, 0);
            EXPECT_EQ(Payload(id), bytes);
            EXPECT_EQ(Column("hex(Blob)", id), Hex(bytes)) << "stored as these bytes";
            EXPECT_EQ(Column("BlobLen", id), std::to_string(bytes.size()));
            long copy = store->Duplicate(id);
            ASSERT_NE(copy, 0);
            EXPECT_EQ(Payload(copy), bytes);
        }
    }
}

// Names reach the statements escaped by the back end: whatever they hold is stored as it is,
// and the table is never touched otherwise.
TEST_F(PrefStoreTest, NamesAreStoredVerbatimWhateverTheyHold)
{
    const char* const names[] = {
        "Settings 1",
        "it's",
        "100%s %n %ld%%",
        "x', 1, 1, 1, 1, 1); DROP TABLE zim__tabPreference; --",
        "caf\xc3\xa9 \xe2\x82\xac",
        "\xc5\x81\xc3\xb3" "d\xc5\xba",    // Polish letters: no Mac Roman form
        "\xf0\x9f\x93\xb7 Fotos",          // outside the Basic Multilingual Plane
    };
    const long count = static_cast<long>(sizeof names / sizeof names[0]);
    for (bool macRoman : {false, true}) {
        SCOPED_TRACE(macRoman ? "Mac Roman connection" : "UTF-8 connection");
        Store(true, macRoman);
        for (const char* name : names) {
            SCOPED_TRACE(name);
            std::string want = name;
            long id = Add(name, 4);
            ASSERT_NE(id, 0);
            long type = 0;
            CWString read;
            EXPECT_EQ(store->GetInfo(id, type, read), 0);
            EXPECT_EQ(type, 4);
            EXPECT_EQ(Utf8(read), want);

            CWString renamed = Wide(name);
            ASSERT_EQ(store->Rename(1, renamed), 0);
            CWString again;
            EXPECT_EQ(store->GetInfo(1, type, again), 0);
            EXPECT_EQ(Utf8(again), want);
            EXPECT_EQ(Column("hex(Name)", 1), Hex(want)) << "stored as UTF-8 on either connection";
        }
        EXPECT_EQ(Count("SELECT count(*) FROM zim__tabPreference"), count) << "the table is intact";
        // Found again by a listing: record 1 carries the last name it was given.
        std::vector<std::string> want = {"1:" + std::string(names[count - 1])};
        for (long id = 2; id <= count; ++id)
            want.push_back(std::to_string(id) + ":" + names[id - 1]);
        EXPECT_EQ(List(4, kPrefCol_ID, kPrefOrder_Asc), want);
    }
}

TEST_F(PrefStoreTest, DuplicateCopiesTheRecordIntoTheNextPlaceOfItsKind)
{
    Store();
    Add("first", 5, "payload");
    Add("other", 7);
    Add("second", 5);
    long copy = store->Duplicate(1);
    EXPECT_EQ(copy, 4);
    EXPECT_EQ(Column("Name", copy) + "|" + Column("Type", copy) + "|" + Column("Sort", copy), "first|5|3");
    EXPECT_EQ(Payload(copy), "payload");
    EXPECT_EQ(Column("BlobLen", copy), "7");
    std::string modify = Column("Modify", copy);
    EXPECT_TRUE(std::regex_match(modify, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})"))) << modify;

    EXPECT_EQ(store->Duplicate(42), 0) << "no such record";
    EXPECT_EQ(store->GetMaxID(), 4);
}

TEST_F(PrefStoreTest, RenumberingHandsOutPositionsUpToTheKindsLargest)
{
    Store();
    long a = Add("a", 5), b = Add("b", 5);
    Add("other", 6);
    EXPECT_EQ(store->SetupNextSort(5), 0);
    EXPECT_EQ(store->NextSort(b), 0);
    EXPECT_EQ(store->NextSort(a), 0);
    EXPECT_EQ(store->NextSort(a), kZIMErr_NoMoreItems);
    EXPECT_EQ(Column("Sort", b) + Column("Sort", a), "12");
    EXPECT_EQ(Column("Sort", 3), "1") << "another kind is not renumbered";
}

TEST_F(PrefStoreTest, ListingsFollowTheChosenColumnsAndDirection)
{
    Store();
    Add("b", 5);   // 1: Sort 1
    Add("a", 5);   // 2: Sort 2
    Add("a", 5);   // 3: Sort 3
    Add("z", 6);   // 4: another kind
    struct Case {
        long columns;
        long order;
        std::vector<std::string> rows;
    } cases[] = {
        {kPrefCol_Sort, kPrefOrder_Desc, {"3:a", "2:a", "1:b"}},
        {kPrefCol_Name | kPrefCol_Sort, kPrefOrder_Asc, {"2:a", "3:a", "1:b"}},
        {kPrefCol_Name | kPrefCol_Sort, kPrefOrder_Desc, {"3:a", "2:a", "1:b"}},   // the direction is the last column's
        {0, 0, {"1:b", "2:a", "3:a"}},   // no column: by ID
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + "/" + std::to_string(c.order));
        EXPECT_EQ(List(5, c.columns, c.order), c.rows);
    }
    CString by;
    store->GetSortColString(by, kPrefCol_ID | kPrefCol_Name | kPrefCol_Modify);
    EXPECT_STREQ(by.Get(), "ID,Name,Modify");

    CWString name = Wide("untouched");
    EXPECT_EQ(store->NextRow(12345, name), 0) << "a number that names no cursor";
    EXPECT_EQ(Utf8(name), "untouched");
    long cursor = store->SetupNextRow(5, kPrefCol_ID, kPrefOrder_Asc);
    EXPECT_EQ(store->NextRow(cursor, name), 1);
    long freed = cursor;
    store->FreeCursor(cursor);
    EXPECT_EQ(store->NextRow(freed, name), 0) << "a freed cursor answers nothing";
    store->SetupNextRow(5, kPrefCol_ID, kPrefOrder_Asc);   // left open: the store ends it
}

TEST_F(PrefStoreTest, ChangesOfMissingRecordsSucceedWithoutEffect)
{
    Store();
    long id = Add("only", 3);
    CWString name = Wide("n");
    EXPECT_EQ(store->Delete(77), 0);
    EXPECT_EQ(store->Rename(77, name), 0);
    EXPECT_EQ(store->Touch(77), 0);
    EXPECT_EQ(store->Set(77, T("x"), 1), 0);
    EXPECT_EQ(Count("SELECT count(*) FROM zim__tabPreference"), 1);

    EXPECT_EQ(store->Touch(id), 0);
    EXPECT_TRUE(std::regex_match(Column("Modify", id), std::regex(R"(.* \d\d:\d\d:\d\d\.\d{3})")));
    EXPECT_EQ(store->Delete(id), 0);
    EXPECT_EQ(Count("SELECT count(*) FROM zim__tabPreference"), 0);
    EXPECT_EQ(Add("again", 3), 1) << "an empty table starts at 1 again";
}

// An ID another writer took between the store's look at the largest one and its insert is
// passed over: the record gets the next free ID, and the collision is no failure shown to
// the user. An insert that fails otherwise is shown once and not tried again.
TEST_F(PrefStoreTest, AnIdTakenMeanwhileIsPassedOver)
{
    RacingSQLite* racing = &OpenRacing(":race.db");
    ASSERT_FALSE(HasFailure());

    racing->races = 1;
    EXPECT_EQ(Add("mine", 5, "abc"), 2);
    EXPECT_EQ(racing->inserts, 2);
    racing->races = 3;
    EXPECT_EQ(Add("again", 5, "def"), 6);
    EXPECT_EQ(racing->inserts, 2 + 4);
    EXPECT_TRUE(user.script.messages.empty()) << "a collision passed over is no failure to show";
    EXPECT_EQ(List(9, kPrefCol_ID, kPrefOrder_Asc), (std::vector<std::string>{"1:racer", "3:racer", "4:racer", "5:racer"}));
    EXPECT_EQ(List(5, kPrefCol_ID, kPrefOrder_Asc), (std::vector<std::string>{"2:mine", "6:again"}));
    EXPECT_EQ(Payload(2), "abc");
    EXPECT_EQ(Payload(6), "def");
    racing->races = 1;
    EXPECT_EQ(store->Duplicate(2), 8) << "a copy too";
    EXPECT_EQ(racing->inserts, 6 + 2);
    EXPECT_EQ(Payload(8), "abc");
    EXPECT_TRUE(user.script.messages.empty());

    ASSERT_EQ(db->Execf(T("CREATE TRIGGER refuse BEFORE INSERT ON zim__tabPreference BEGIN "
                          "SELECT RAISE(ABORT, 'no more records'); END")),
              0);
    EXPECT_EQ(Add("refused", 5, "ghi"), 0);
    EXPECT_EQ(racing->inserts, 8 + 1) << "tried once";
    ASSERT_EQ(user.script.messages.size(), 1u) << "shown once";
    EXPECT_EQ(user.script.messages[0].second, "no more records");
    EXPECT_STREQ(db->GetLastError().Get(), "no more records\r");
    EXPECT_EQ(Count("SELECT count(*) FROM zim__tabPreference"), 8);
}

// The writer that took the ID took the next position of the kind too: each attempt reads the
// largest position again, so that every record of the kind keeps a position of its own.
TEST_F(PrefStoreTest, ARetryAfterATakenIdReadsTheKindsLargestPositionAgain)
{
    RacingSQLite& racing = OpenRacing(":sorts.db");
    ASSERT_FALSE(HasFailure());
    racing.racerKind = 5;
    racing.races = 1;
    EXPECT_EQ(Add("mine", 5), 2);
    racing.races = 2;
    EXPECT_EQ(Add("again", 5), 5);
    racing.races = 1;
    EXPECT_EQ(store->Duplicate(2), 7) << "a copy too";
    CString rows;
    ASSERT_EQ(db->ExecAndRecievef(rows, T("SELECT group_concat(Name || ' ' || Sort, ',') FROM "
                                          "(SELECT Name, Sort FROM zim__tabPreference ORDER BY ID)")),
              0);
    EXPECT_STREQ(rows.Get(), "racer 1,mine 2,racer 3,racer 4,again 5,racer 6,mine 7");
}

// On a connection whose texts are Mac Roman the store sends and reads its names as UTF-8 for
// the length of its own statement only: afterwards the connection has the flags its owner
// gave it, and its owner's texts go on being taken and given as Mac Roman.
TEST_F(PrefStoreTest, AMacRomanConnectionKeepsItsFlagsAndTextsAfterTheStoresStatements)
{
    Store(true, true);
    ASSERT_EQ(db->Execf(T("CREATE TABLE mine (t TEXT)")), 0);
    const long flags = db->GetFlags();
    ASSERT_EQ(flags & kZIMdb_UTF8, 0);
    CWString name = Wide("\xc5\x81\xc3\xb3" "d\xc5\xba"), read;
    long type = 0;
    const std::pair<const char*, std::function<void()>> statements[] = {
        {"add", [&] { EXPECT_EQ(Add("\xc5\x81\xc3\xb3" "d\xc5\xba", 4), 1); }},
        {"rename", [&] { EXPECT_EQ(store->Rename(1, name), 0); }},
        {"information", [&] { EXPECT_EQ(store->GetInfo(1, type, read), 0); }},
        {"listing", [&] { EXPECT_EQ(List(4, kPrefCol_ID, kPrefOrder_Asc).size(), 1u); }},
        {"duplicate", [&] { EXPECT_EQ(store->Duplicate(1), 2); }},
    };
    for (const auto& [label, statement] : statements) {
        SCOPED_TRACE(label);
        statement();
        EXPECT_EQ(db->GetFlags(), flags);
        // "caf\x8e" is "caf\xc3\xa9" in UTF-8: stored so, and read back as Mac Roman.
        ASSERT_EQ(db->Execf(T("DELETE FROM mine")), 0);
        EXPECT_EQ(db->Execf(T("INSERT INTO mine VALUES ('caf\x8e')")), 0);
        EXPECT_EQ(Count("SELECT count(*) FROM mine WHERE hex(t) = '636166C3A9'"), 1);
        CString text;
        EXPECT_EQ(db->ExecAndRecievef(text, T("SELECT t FROM mine")), 0);
        EXPECT_STREQ(text.Get(), "caf\x8e");
    }
    EXPECT_EQ(Utf8(read), "\xc5\x81\xc3\xb3" "d\xc5\xba");
}

TEST_F(PrefStoreTest, TransactionsCommitOrRollBackTheirChanges)
{
    Store(false);
    EXPECT_EQ(store->BeginTransaction(), 0);
    Add("dropped", 1);
    EXPECT_EQ(store->Rollback(), 0);
    EXPECT_EQ(Count("SELECT count(*) FROM zim__tabPreference"), 0);
    EXPECT_EQ(store->BeginTransaction(), 0);
    Add("kept", 1);
    EXPECT_EQ(store->Commit(), 0);
    EXPECT_EQ(store->Rollback(), 0) << "nothing open";
    EXPECT_EQ(Count("SELECT count(*) FROM zim__tabPreference"), 1);
}

TEST_F(PrefStoreTest, WithoutDatabaseOrTableNothingIsDone)
{
    CZIM_TolvPrefDB none;
    CWString name = Wide("n");
    CTmpHandle data;
    long cursor = 5;
    long type = 0;
    EXPECT_EQ(none.AddWithBinary(name, 1, T("x"), 1), 0);
    EXPECT_EQ(none.AddWithWString(name, 1, name), 0);
    EXPECT_EQ(none.Duplicate(1), 0);
    EXPECT_EQ(none.SetupNextRow(1, 1, 1), 0);
    EXPECT_EQ(none.GetMaxID(), -1);
    for (short code : {none.CreateTable(), none.Delete(1), none.Rename(1, name), none.Touch(1), none.Set(1, T("x"), 1),
                       none.GetAsBinary(1, data), none.GetAsWString(1, name), none.GetInfo(1, type, name),
                       none.SetupNextSort(1), none.NextSort(1), none.BeginTransaction(), none.Commit(), none.Rollback(),
                       none.VerifyPrefTablePresent()})
        EXPECT_EQ(code, kZIMErr_Missing);
    EXPECT_EQ(none.FreeCursor(cursor), 0);
    EXPECT_EQ(cursor, 0);

    // Bound without the table: the maxima cannot be read, so nothing is added.
    Open();
    CZIM_TolvPrefDB bare(db);
    EXPECT_EQ(bare.GetMaxID(), -1);
    EXPECT_EQ(bare.AddWithBinary(name, 1, T("x"), 1), 0);
    CZIM_TolvPrefDB copy(&bare);
    EXPECT_EQ(copy.GetDB(), db);
}
