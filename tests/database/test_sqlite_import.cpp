// Tests of the SQLite back end's import of a delimited text file: rows copied with their
// text as it is, names kept as names, and a failing row that leaves the table unchanged.
#include <sqlite3.h>

#include <string>

#include "database/UZIMdb_SQLite3.h"
#include "db_test_support.h"

using namespace qm_db_test;

namespace {

// Fixture with a connection logged in on a new database and an empty table t. Column a is UNIQUE
// so that a repeated value can make an import fail in the middle of a file.
class SQLiteImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.Make("db-import-", qm_test::TestTempBase()));
        CString profile(const_cast<char*>(Profile({{"Login", "TCPIP", ColonPath(folder.Path()) + ":i.db"},
                                                   {"Login", "Port", "import"},
                                                   {"ZIM-Setup", "Commit", "Manual"}})
                                              .c_str()));
        ASSERT_EQ(db.doDBLogin(nullptr, nullptr, &profile), 0);
        db.Execf(const_cast<char*>("CREATE TABLE t (a TEXT UNIQUE, b TEXT)"));
    }
    void TearDown() override { db.doDBLogout(nullptr); }

    short Import(const std::string& bytes, const char* table = "t", const char* columns = "a\tb")
    {
        // The same in.txt is written for each call, so a test can import several times. The
        // columns are separated by tabs and name the targets of the file's fields in order.
        qm_test::WriteFileBytes(folder.Path() + "/in.txt", bytes);
        std::string file = ColonPath(folder.Path()) + ":in.txt";
        CString list(const_cast<char*>(columns));
        return db.Import(file.data(), const_cast<char*>(table), const_cast<char*>("\t"), list);
    }
    std::string Table()
    {
        CString out;
        // Each row reads "a=b;" plus a carriage return, and sorting by rowid shows the rows in the
        // order they were inserted.
        db.ExecAndRecieveArrayf(out, const_cast<char*>("%s=%s;"), const_cast<char*>("SELECT a, b FROM t ORDER BY rowid"));
        return out.Get();
    }

    qm_test::TempFolder folder;
    ScriptedUser user;
    // Declared after folder, so it is destroyed first, while the folder of its file still exists.
    CZIMdb_SQLite3 db{0};
};

}  // namespace

TEST_F(SQLiteImportTest, RowsArriveWithTheirTextAsItIs)
{
    // Rows end with a carriage return and fields with the tab. Double quotes have no special
    // meaning here and arrive as part of the text.
    EXPECT_EQ(Import("1\tplain\r2\tO'Brien\r3\tx'); DROP TABLE t; --\r4\t\"q\"\r"), 0);
    EXPECT_EQ(Table(), "1=plain;\r2=O'Brien;\r3=x'); DROP TABLE t; --;\r4=\"q\";\r");
    EXPECT_EQ(db.GetAutoCommit(), 1) << "no transaction is left open";
}

TEST_F(SQLiteImportTest, ColumnNamesAreIdentifiersInTheCallersOrder)
{
    // With the columns given as b, a the first field goes to b, so the row reads back as
    // second=first.
    EXPECT_EQ(Import("first\tsecond\r", "t", "b\ta"), 0);
    EXPECT_EQ(Table(), "second=first;\r");
    // The whole text is taken as one column name, so the error is an unknown column and not a
    // second set of values.
    EXPECT_EQ(Import("x\ty\r", "t", "a\tb) VALUES ('p','q'); --"), SQLITE_ERROR);
    EXPECT_NE(std::string(db.GetLastError().Get()).find("no column named"), std::string::npos)
        << db.GetLastError().Get();
    EXPECT_EQ(Import("x\ty\r", "t\" (a,b) VALUES ('p','q'); --"), SQLITE_ERROR);
    EXPECT_EQ(Table(), "second=first;\r") << "neither name became SQL";
}

TEST_F(SQLiteImportTest, FailingRowNamesItsLineAndLeavesTheTableUnchanged)
{
    db.Execf(const_cast<char*>("INSERT INTO t VALUES ('kept', 'before')"));
    EXPECT_EQ(Import("1\tx\r\rno tab here\r2\ty\r1\tz\r3\tw\r"), SQLITE_CONSTRAINT);
    EXPECT_STREQ(db.GetLastError().Get(), "Import line 5: UNIQUE constraint failed: t.a\r");
    EXPECT_EQ(Table(), "kept=before;\r");

    EXPECT_EQ(Import("1\t2\t3\r"), SQLITE_ERROR) << "three values for two columns";
    EXPECT_NE(std::string(db.GetLastError().Get()).find("Import line 1:"), std::string::npos);
    EXPECT_EQ(Table(), "kept=before;\r");
}

TEST_F(SQLiteImportTest, FailureInsideTheCallersTransactionUndoesOnlyTheImport)
{
    db.Execf(const_cast<char*>("BEGIN"));
    db.Execf(const_cast<char*>("INSERT INTO t VALUES ('mine', 'open')"));
    EXPECT_EQ(Import("5\ta\r5\tb\r"), SQLITE_CONSTRAINT);
    // The failed import takes back its own first row but does not end the transaction, so the
    // caller can still commit the row "mine".
    EXPECT_EQ(db.GetAutoCommit(), 0) << "the caller's transaction is still open";
    EXPECT_EQ(db.doCommit(), 0);
    EXPECT_EQ(Table(), "mine=open;\r");
}

TEST_F(SQLiteImportTest, UnreadableFileIsReported)
{
    CString list(const_cast<char*>("a\tb"));
    std::string file = ColonPath(folder.Path()) + ":none.txt";
    // The file's own error code is returned, and the error text says that it came from the import.
    EXPECT_EQ(db.Import(file.data(), const_cast<char*>("t"), const_cast<char*>("\t"), list), kZIMErr_FileNotFound);
    EXPECT_NE(std::string(db.GetLastError().Get()).find("Import"), std::string::npos);
}
