// test_dynamic_data_sort.cpp — the sorter through a table of the temporary database: the
// statements it builds, the order it reads back, texts kept verbatim, the objects of object
// columns released once and only when the sorter was given them, and the table's end.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <string>
#include <vector>

#include "database/UDynamicDataSort.h"
#include "database/UZIMdb_SQLite3.h"
#include "db_test_support.h"
#include "foundation/UZIM_Debug.h"
#include "qm_test_support.h"

using namespace qm_db_test;

namespace {

// Drives the sorter against two kinds of connection: a fake one that records the statements it is
// sent, and a real temporary SQLite database whose rows and schema can be inspected. A sorter is
// used in a fixed order: AddCol for the columns, FinishAddCol to create the table, AddData and
// FinishAddData to fill it, then SelectDataf, NextRow and the column getters on a cursor that
// DisposeRef ends. Its destructor drops the table, so several tests put the sorter in an inner
// block and check the outcome after it. The fixture restarts the table numbering, which lets tests
// name tab1 literally.
class Counted : public virtual CZIM_Debug {
public:
    // Counts instead of deleting, so the objects can live on the stack and still be inspected
    // after the sorter is gone.
    void Release() override { ++releases; }
    long releases = 0;
};

class SortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.Make("db-sort-", qm_test::TestTempBase()));
        // Set before anything calls Temp, so the variable is already in place when the temporary
        // database is opened.
        env = std::make_unique<qm_test::ScopedEnv>("QM_TEMP_DIR", folder.Path().c_str());
        CDynamicDataSort::ResetTableCounter();
    }
    // Sorters are locals of the test bodies, so they have already dropped their tables through
    // this connection when it is closed here.
    void TearDown() override
    {
        if (db != nullptr)
            ZIMdb_CloseTemporaryDatabase(db);
    }
    // Opens the database on first use and hands back the same connection afterwards; tests that
    // only need the fake never open one.
    CZIMdb_SQLite3* Temp()
    {
        if (db == nullptr)
            db = ZIMdb_OpenTemporaryDatabase();
        return db;
    }
    long Count(const char* sql)
    {
        // Starts at -1 so that a query which writes nothing cannot pass for a count of 0.
        long n = -1;
        Temp()->ExecAndRecievef(n, T(sql));
        return n;
    }

    // Members are destroyed in reverse order, so the environment setting goes before the folder it
    // points to.
    qm_test::TempFolder folder;
    std::unique_ptr<qm_test::ScopedEnv> env;
    CZIMdb_SQLite3* db = nullptr;
};

}  // namespace

TEST_F(SortTest, BuildsItsStatementsAndRunsThemInOrder)
{
    FakeDb fake;
    {
        CDynamicDataSort sort(&fake);
        EXPECT_STREQ(sort.GetTableName().Get(), "tab1");
        // 2050 is 2048 + 2 and 2049 is 2048 + 1; the low bit makes the column INTEGER or
        // varchar(255) and its insert placeholder %ld or %q.
        sort.AddCol(T("ArrayPtr"), 2050);
        sort.AddCol(T("ItemSort"), 2050);
        sort.AddCol(T("SqlCmd"), 2049);
        EXPECT_EQ(sort.FinishAddCol(), 0);
        EXPECT_STREQ(sort.GetCreateStatement().Get(),
                     "create table tab1 ( ArrayPtr INTEGER,ItemSort INTEGER,SqlCmd varchar(255) )");
        EXPECT_STREQ(sort.GetIndexStatement().Get(), "create index tab1_idx on tab1 ( ArrayPtr,ItemSort,SqlCmd )");
        EXPECT_STREQ(sort.GetInsertStatement().Get(),
                     "insert into tab1 ( ArrayPtr,ItemSort,SqlCmd ) values ( %ld,%ld,%q )");
        EXPECT_STREQ(sort.GetSelectStatement().Get(), "select distinct  from tab1 ");
        EXPECT_EQ(sort.AddData(nullptr, 7L, 2L, "x"), 0);
        EXPECT_EQ(sort.FinishAddData(), 0);
    }
    // The block above has ended, so the destructor's two drops are recorded too. They come after
    // COMMIT, and the index goes before its table.
    const std::vector<std::string> expected = {
        "BEGIN;",
        "create table tab1 ( ArrayPtr INTEGER,ItemSort INTEGER,SqlCmd varchar(255) )",
        "create index tab1_idx on tab1 ( ArrayPtr,ItemSort,SqlCmd )",
        "insert into tab1 ( ArrayPtr,ItemSort,SqlCmd ) values ( 7,2,'x' )",
        "COMMIT;",
        "drop index tab1_idx",  // no select at the end: there are no object columns
        "drop table tab1",
    };
    EXPECT_EQ(fake.commands, expected);
}

TEST_F(SortTest, TableNamesCountInHexadecimalAndFlagsPickTheType)
{
    // Each of the fifteen sorters dies at once, yet its number is not handed out again: they use
    // tab1 to tabf, and the next one gets 10 in hexadecimal.
    for (int i = 1; i < 16; ++i)
        CDynamicDataSort unused(static_cast<CZIMdb*>(nullptr));
    CDynamicDataSort sixteenth(static_cast<CZIMdb*>(nullptr));
    EXPECT_STREQ(sixteenth.GetTableName().Get(), "tab10");

    // The order of the cases matters, because each sorter takes the next number and the expected
    // texts run from tab11 to tab17. With 1 | 4 the text type wins over the float. 2048 alone
    // names no type: the column is missing from the create statement, but the insert still has a
    // %ld.
    struct Case {
        long flags;
        const char* create;
        const char* insert;
    } cases[] = {
        {1, "create table tab11 ( c varchar(255) )", "values ( %q )"},
        {2, "create table tab12 ( c INTEGER )", "values ( %ld )"},
        {4, "create table tab13 ( c FLOAT )", "values ( %f )"},
        {8, "create table tab14 ( c INTEGER )", "values ( %ld )"},
        {16, "create table tab15 ( c INTEGER )", "values ( %ld )"},
        {1 | 4, "create table tab16 ( c varchar(255) )", "values ( %q )"},
        {2048, "create table tab17 (  )", "values ( %ld )"},
    };
    FakeDb fake;
    for (const Case& c : cases) {
        CDynamicDataSort sort(&fake);
        sort.AddCol(T("c"), c.flags);
        sort.FinishAddCol();
        EXPECT_STREQ(sort.GetCreateStatement().Get(), c.create) << c.flags;
        EXPECT_NE(std::string(sort.GetInsertStatement().Get()).find(c.insert), std::string::npos) << c.flags;
    }
}

TEST_F(SortTest, ReadsRowsBackInTheSelectsOrderWithTextsVerbatim)
{
    ASSERT_NE(Temp(), nullptr);
    CDynamicDataSort sort(Temp());
    sort.AddCol(T("Prio"), kSortColInt | kSortColIndex);
    sort.AddCol(T("Name"), kSortColText | kSortColIndex);
    sort.AddCol(T("Weight"), kSortColFloat);
    ASSERT_EQ(sort.FinishAddCol(), 0);
    // The names hold quotes, SQL and format directives, so a text pasted into the statement or
    // used as a format would change or break the insert.
    struct Row {
        long prio;
        const char* name;
        double weight;
    } rows[] = {
        {2, "beta", 1.5},
        {1, "it's", 0.25},
        {2, "alpha", 3.0},
        {1, "x'); drop table tab1; --", 2.0},
        {2, "alpha", 3.0},  // a duplicate: select distinct keeps one
        {-5, "%s%n", 9.0},
    };
    for (const Row& r : rows)
        ASSERT_EQ(sort.AddData(nullptr, r.prio, r.name, r.weight), 0) << r.name;
    ASSERT_EQ(sort.FinishAddData(), 0);

    CZIMdb* cursor = sort.SelectDataf(T("select distinct Prio, Name, Weight from %s order by Prio, Name"),
                                      sort.GetTableName().Get());
    ASSERT_NE(cursor, nullptr);
    std::vector<std::string> seen;
    // The getters take no column number; they must be called in the order of the select list:
    // Prio, Name, Weight.
    while (sort.NextRow(cursor)) {
        long prio = sort.GetColAsInt32(cursor);
        CString name;
        EXPECT_EQ(sort.GetColAsChar(cursor, name), 0);
        double weight = sort.GetColAsFloat(cursor);
        seen.push_back(std::to_string(prio) + "|" + name.Get() + "|" + std::to_string(weight));
    }
    sort.DisposeRef(cursor);
    // Six rows went in and five come back. Within priority 1, it's sorts before the x text; within
    // 2, the single alpha precedes beta. The six decimals come from std::to_string.
    const std::vector<std::string> expected = {
        "-5|%s%n|9.000000", "1|it's|0.250000", "1|x'); drop table tab1; --|2.000000",
        "2|alpha|3.000000", "2|beta|1.500000",
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(sort.SelectDataf(T("select nothing from nowhere")), nullptr) << "a failing select gives no cursor";
    // A null cursor reads as having no rows, so a loop over a failed select simply ends.
    EXPECT_EQ(sort.NextRow(nullptr), 0);
}

TEST_F(SortTest, ObjectsAreReleasedOnceAndOnlyWhenTheSorterWasGivenThem)
{
    ASSERT_NE(Temp(), nullptr);
    // Declared outside the block so that they outlive the sorter. CZIM_Debug is a virtual base and
    // may lie at another address than the object; the conversion to a base pointer has to come
    // before the cast to long, which adjusts nothing.
    Counted shared, single;
    // The column holds the objects' CZIM_Debug addresses.
    CZIM_Debug* sharedBase = &shared;
    CZIM_Debug* singleBase = &single;
    {
        CDynamicDataSort sort(Temp());
        sort.AddCol(T("Obj"), kSortColObject);
        sort.AddCol(T("Key"), kSortColInt);
        ASSERT_EQ(sort.FinishAddCol(), 0);
        // The same address goes into two rows with different keys, yet it must lead to a single
        // release.
        sort.AddData(nullptr, reinterpret_cast<long>(sharedBase), 1L);
        sort.AddData(nullptr, reinterpret_cast<long>(sharedBase), 2L);
        sort.AddData(nullptr, reinterpret_cast<long>(singleBase), 3L);
        sort.AddData(nullptr, 0L, 4L);
        // An address that reached the table some other way is never used.
        Temp()->Execf(T("insert into tab1 ( Obj, Key ) values ( 4096, 5 )"));
        sort.FinishAddData();

        CZIMdb* cursor = sort.SelectDataf(T("select Obj from tab1 order by Key"));
        std::vector<void*> objects;
        while (sort.NextRow(cursor))
            objects.push_back(sort.GetColAsVoidPtr(cursor));
        sort.DisposeRef(cursor);
        // Ordered by key, the fourth entry is the stored 0. The fifth is the 4096 that never
        // passed through AddData, and it reads back as null.
        EXPECT_EQ(objects, (std::vector<void*>{sharedBase, sharedBase, singleBase, nullptr, nullptr}));
    }
    EXPECT_EQ(shared.releases, 1);
    EXPECT_EQ(single.releases, 1);
    EXPECT_EQ(Count("select count(*) from sqlite_master where name like 'tab%'"), 0) << "table dropped";
}

TEST_F(SortTest, WithoutADatabaseEverythingIsANoOp)
{
    CDynamicDataSort sort;  // no application object: no temporary database
    sort.AddCol(T("a"), kSortColText);
    EXPECT_EQ(sort.FinishAddCol(), 0);
    EXPECT_EQ(sort.AddData(nullptr, "x"), 0);
    EXPECT_EQ(sort.FinishAddData(), 0);
    // The filling calls above report success without a database; the null cursor is where a caller
    // notices that there is none.
    EXPECT_EQ(sort.SelectDataf(T("select a from %s"), sort.GetTableName().Get()), nullptr);
}

TEST_F(SortTest, AFailedFillIsRolledBackAndTheTableStillDropped)
{
    ASSERT_NE(Temp(), nullptr);
    {
        CDynamicDataSort sort(Temp());
        sort.AddCol(T("n"), kSortColInt);
        ASSERT_EQ(sort.FinishAddCol(), 0);
        sort.AddData(nullptr, 1L);
        // No FinishAddData: the transaction is still open when the sorter ends.
    }
    EXPECT_EQ(Count("select count(*) from sqlite_master where name like 'tab%'"), 0);
    // SQLite refuses a BEGIN inside an open transaction, so success here shows that the sorter
    // ended its own.
    EXPECT_EQ(Temp()->Execf(T("BEGIN;")), 0) << "no transaction left open";
    Temp()->Execf(T("COMMIT;"));
}

TEST_F(SortTest, StatementsKeptForADroppedTableGoWithIt)
{
    ASSERT_NE(Temp(), nullptr);
    // The prepared statements of the connection whose text names the table.
    auto keptFor = [this](const char* table) {
        long n = 0;
        // Passing null starts the walk at the connection's first prepared statement, and passing
        // the last one found moves on. The prefix test leaves out the select that Count runs on
        // the same table.
        for (sqlite3_stmt* s = sqlite3_next_stmt(Temp()->GetDatabase(), nullptr); s != nullptr;
             s = sqlite3_next_stmt(Temp()->GetDatabase(), s)) {
            const char* sql = sqlite3_sql(s);
            if (sql != nullptr && strncmp(sql, "insert into ", 12) == 0 && strstr(sql, table) != nullptr)
                ++n;
        }
        return n;
    };
    // The sorter dies at the end of each pass, so tab1 is already dropped when tab2 is created.
    for (const char* table : {"tab1", "tab2"}) {
        CDynamicDataSort sort(Temp());
        ASSERT_STREQ(sort.GetTableName().Get(), table);
        sort.AddCol(T("Prio"), kSortColInt | kSortColIndex);
        sort.AddCol(T("Name"), kSortColText);
        ASSERT_EQ(sort.FinishAddCol(), 0);
        ASSERT_EQ(sort.AddData(nullptr, 1L, "a"), 0);
        ASSERT_EQ(sort.AddData(nullptr, 2L, "b"), 0);
        ASSERT_EQ(sort.FinishAddData(), 0);
        EXPECT_GT(keptFor(table), 0) << "the inserts into " << table << " are kept while it lives";
        EXPECT_EQ(Count((std::string("select count(*) from ") + table).c_str()), 2);
    }
    EXPECT_EQ(keptFor("tab1"), 0) << "the dropped table's statements are finalized";
    EXPECT_EQ(keptFor("tab2"), 0);
    // The pattern matches the index names as well, so this also shows that tab1_idx and tab2_idx
    // are gone.
    EXPECT_EQ(Count("select count(*) from sqlite_master where name like 'tab%'"), 0);
}
