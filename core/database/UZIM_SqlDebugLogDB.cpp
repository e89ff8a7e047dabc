// UZIM_SqlDebugLogDB.cpp — the database recorder: the two recording tables, a row per
// command and per value read, and a transaction per recorded row.
#include "database/UZIM_SqlDebugLogDB.h"

#include <new>
#include <string>

#include "database/UZIMdb.h"
#include "database/ZIMdb_Recorders.h"
#include "foundation/UOS_Handle.h"
#include "foundation/UString.h"
#include "foundation/ZIM_globale.h"

namespace {

// Records commands and the values read from their rows into two tables of a second connection.
// AddCmd stores a command under a new ID, AddMaxColCount tells how many values a row has, AddRow
// opens a transaction, and each AddCol stores one value under the current command, row and column
// until the last one commits. A cursor's recorder starts from a copy of that position and then
// counts for itself, while the count of open transactions stays shared. A busy flag keeps the
// recorder from recording its own statements.
char* Sql(const char* text)
{
    return const_cast<char*>(text);
}

char* Name(const char* text)
{
    return const_cast<char*>(text);
}

// The length the value table records for a text: its characters once its single quotes are
// doubled, as it would stand in the statement.
long QuotedLength(const std::string& text)
{
    // "it's" counts as 5: four characters and one doubled quote.
    long n = static_cast<long>(text.size());
    for (char c : text)
        n += c == '\'' ? 1 : 0;
    return n;
}

// Clears the flag on every way out, early returns included. It does not restore an earlier value,
// so scopes must not nest: the inner one's end would clear the flag while the outer statement
// still runs.
class BusyScope {
public:
    explicit BusyScope(bool& busy) : mBusy(busy) { mBusy = true; }
    ~BusyScope() { mBusy = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& mBusy;
};

}  // namespace

CZIM_SqlDebugLogDB::CZIM_SqlDebugLogDB(CZIMdb* db) : mDB(db), mTransactionCnt(std::make_shared<long>(0))
{
    CreateTables();
}

CZIM_SqlDebugLogDB::CZIM_SqlDebugLogDB(CZIM_SqlDebugLogDB* other)
{
    if (other == nullptr) {
        // A count of its own keeps the pointer valid for the destructor; with mDB null, commands
        // and values are refused.
        mTransactionCnt = std::make_shared<long>(0);
        return;
    }
    mDB = other->mDB;
    mCmdID = other->mCmdID;
    mRow = other->mRow;
    mCol = other->mCol;
    mColCount = other->mColCount;
    mTransactionCnt = other->mTransactionCnt;
}

// The connection must outlive the recorder, since this may commit through it. The count being
// shared, the transaction may have been begun by another recorder of the same recording.
CZIM_SqlDebugLogDB::~CZIM_SqlDebugLogDB()
{
    if (*mTransactionCnt != 0 && mDB != nullptr)
        EndTransaction();
}

CZIM_SqlDebugLog* CZIM_SqlDebugLogDB::CopyForCursor()
{
    return new (std::nothrow) CZIM_SqlDebugLogDB(this);
}

void CZIM_SqlDebugLogDB::EndTransaction()
{
    BusyScope busy(mBusy);
    mDB->doCommit();
    // PerformeEndTransaction comes here without looking at the count, so it is kept from falling
    // below 0.
    if (*mTransactionCnt > 0)
        --*mTransactionCnt;
}

// --- Tables ---------------------------------------------------------------------------------

short CZIM_SqlDebugLogDB::IsTableInDB(char* name)
{
    if (mDB == nullptr || name == nullptr)
        return 0;
    CString tables;
    mDB->doDBGetAllTables(tables);
    long rows = tables.IsNil() ? 0 : tables.CountRows();
    for (long row = 1; row <= rows; ++row) {
        CString cell;
        // A non-zero Compare is taken as a match here, the reverse of strcmp.
        if (tables.GetCellAsCString(cell, 1, row, 0) && cell.Compare(name) != 0)
            return 1;
    }
    return 0;
}

short CZIM_SqlDebugLogDB::CreateTables()
{
    if (mDB == nullptr)
        return ZIM_Fail(kZIMErr_Missing);
    BusyScope busy(mBusy);
    static const struct {
        const char* name;
        const char* create;
    } kTables[] = {
        {kZIMRecCmdTable, "CREATE TABLE %s(ID INT PRIMARY KEY, SqlCmd TEXT, Used TEXT)"},
        {kZIMRecColTable, "CREATE TABLE %s(ID INT, Row INT, Col INT, ColData TEXT, ColDataType INT, ColDataLen INT)"},
    };
    short code = 0;
    for (const auto& table : kTables) {
        // Only a listed table is dropped: dropping an absent one would fail and end the loop
        // before the create.
        if (IsTableInDB(Name(table.name)) != 0) {
            code = mDB->Execf(Sql("DROP TABLE %s"), table.name);
            if (code != 0)
                return code;
        }
        code = mDB->Execf(Sql(table.create), table.name);
        if (code != 0)
            return code;
    }
    return code;
}

// Not part of CreateTables. The index name is fixed, so a second call on the same tables fails.
short CZIM_SqlDebugLogDB::CreateIndex()
{
    if (mDB == nullptr)
        return ZIM_Fail(kZIMErr_Missing);
    BusyScope busy(mBusy);
    return mDB->Execf(Sql("CREATE INDEX SqlCmdTable_Idx on %s (ID,SqlCmd,Used)"), kZIMRecCmdTable);
}

long CZIM_SqlDebugLogDB::GetMaxSqlCmdID()
{
    if (mDB == nullptr)
        return 0;
    BusyScope busy(mBusy);
    long id = 0;
    if (mDB->ExecAndRecievef(id, Sql("SELECT MAX(ID) FROM %s"), kZIMRecCmdTable) != 0)
        return 0;
    return id;
}

// Commits once the row is complete: with mColCount 3, nothing happens at mCol 2 and the commit
// comes at 3.
short CZIM_SqlDebugLogDB::PerformeEndTransaction()
{
    if (mDB == nullptr)
        return ZIM_Fail(kZIMErr_Missing);
    if (mCol >= mColCount)
        EndTransaction();
    return 0;
}

// --- Recording ------------------------------------------------------------------------------

short CZIM_SqlDebugLogDB::AddCmd(char* command)
{
    if (mDB == nullptr)
        return ZIM_Fail(kZIMErr_Missing);
    if (mBusy)
        return 0;
    // Read before the scope below opens, because GetMaxSqlCmdID has a scope of its own. If the
    // maximum cannot be read, ID 1 is tried, and the primary key refuses it when it is taken.
    long id = GetMaxSqlCmdID() + 1;
    BusyScope busy(mBusy);
    // The command as it ran, a value of the statement: the back end escapes or binds it.
    short code = mDB->Execf(Sql("INSERT INTO %s(ID,SqlCmd,Used) VALUES (%ld,%q,'0')"), kZIMRecCmdTable, id,
                            command != nullptr ? command : "");
    // The position moves on only when the command is stored.
    if (code == 0) {
        mCmdID = id;
        mRow = 0;
        mCol = 0;
    }
    return code;
}

// The count must be set before the row's values arrive, since AddValue commits by it: while it is
// 0, the first value already ends the transaction. It stays in force until the next call, across
// commands too.
short CZIM_SqlDebugLogDB::AddMaxColCount(long count)
{
    if (!mBusy)
        mColCount = count;
    return 0;
}

short CZIM_SqlDebugLogDB::AddRow()
{
    if (mDB == nullptr || mBusy)
        return 0;
    ++mRow;
    mCol = 0;
    // A row read only in part, say 2 of 3 columns, is still open here; it is committed before the
    // next BEGIN, as transactions do not nest.
    if (*mTransactionCnt != 0)
        EndTransaction();
    BusyScope busy(mBusy);
    mDB->Execf(Sql("BEGIN"));
    ++*mTransactionCnt;
    return 0;
}

// One value's row: refused without a connection (or value), skipped from inside the
// recorder's own statements; the insert runs with the column counted, and a complete row
// ends its transaction.
template <class Insert>
short CZIM_SqlDebugLogDB::AddValue(bool present, Insert insert)
{
    if (mDB == nullptr || !present)
        return ZIM_Fail(kZIMErr_Missing);
    if (mBusy)
        return 0;
    // Counted before the insert, so a failed insert still uses up its column number; a null value
    // was refused above and uses none.
    ++mCol;
    short code;
    {
        BusyScope busy(mBusy);
        code = insert();
    }
    // Runs after the scope has closed, as EndTransaction opens its own. With mColCount 2, the
    // first value leaves the transaction open and the second commits it. After a failed insert it
    // stays open until the next AddRow or the destructor.
    if (code == 0 && mCol >= mColCount && *mTransactionCnt != 0)
        EndTransaction();
    return code;
}

short CZIM_SqlDebugLogDB::AddCol(long value)
{
    return AddValue(true, [&] {
        // The length of the decimal text, sign included: -42 gives 3. The 0 below marks the value
        // as a number; texts carry 1 and handles 2.
        long length = static_cast<long>(std::to_string(value).size());
        return mDB->Execf(Sql("INSERT INTO %s(ID,Row,Col,ColData,ColDataType,ColDataLen) VALUES(%ld,%ld,%ld,%ld,%ld,%ld)"),
                          kZIMRecColTable, mCmdID, mRow, mCol, value, 0L, length);
    });
}

short CZIM_SqlDebugLogDB::AddCol(char* text)
{
    // The insert runs only when text is not null, so the string can be built from it.
    return AddValue(text != nullptr, [&] {
        std::string value(text);
        return mDB->Execf(Sql("INSERT INTO %s(ID,Row,Col,ColData,ColDataType,ColDataLen) VALUES(%ld,%ld,%ld,%q,%ld,%ld)"),
                          kZIMRecColTable, mCmdID, mRow, mCol, value.c_str(), 1L, QuotedLength(value));
    });
}

short CZIM_SqlDebugLogDB::AddCol(COS_Handle* data)
{
    return AddValue(data != nullptr, [&] {
        // A handle without storage is recorded as an empty value of length 0 and is never locked.
        long size = data->Get_OS_Handle() != nullptr ? data->GetSize() : 0;
        short code = mDB->ExecWithBlobf(size > 0 ? data->Lock() : nullptr, size,
                                        Sql("INSERT INTO %s(ID,Row,Col,ColData,ColDataType,ColDataLen) VALUES(%ld,%ld,%ld,?,"
                                            "%ld,%ld)"),
                                        kZIMRecColTable, mCmdID, mRow, mCol, 2L, size);
        // Unlocked only after the statement has run, since it reads the locked bytes; the test
        // matches the one that locked them.
        if (size > 0)
            data->Unlock();
        return code;
    });
}
