// UZIM_SqlDebugLogDB.h — CZIM_SqlDebugLogDB, the recorder that writes a connection's commands
// into "__ZM__TestSqlCmd" and the values read into "__ZM__TestColData" of another connection,
// one transaction per recorded row.
#pragma once
#include <memory>

#include "database/UZIM_SqlDebugLog.h"

class CZIMdb;

constexpr char kZIMRecCmdTable[] = "__ZM__TestSqlCmd";
constexpr char kZIMRecColTable[] = "__ZM__TestColData";

class CZIM_SqlDebugLogDB : public CZIM_SqlDebugLog {
public:
    // Binds the recording connection (not owned) and starts a fresh recording in it.
    explicit CZIM_SqlDebugLogDB(CZIMdb* db);
    // A cursor's recorder: the same connection, command, row and column, and the same count
    // of open transactions.
    explicit CZIM_SqlDebugLogDB(CZIM_SqlDebugLogDB* other);
    // Commits a transaction of this recording that is still open.
    ~CZIM_SqlDebugLogDB() override;

    ZIM_SQL_RECORDER_OPERATIONS;

    // Drops and makes both tables: the last code, or the first failure.
    short CreateTables();
    short CreateIndex();
    short IsTableInDB(char* name);   // 1 when the connection lists the table
    long GetMaxSqlCmdID();           // 0 when it cannot be read
    short PerformeEndTransaction();

    long GetTransactionCount() const { return *mTransactionCnt; }
    CZIMdb* GetDB() { return mDB; }

private:
    template <class Insert>
    short AddValue(bool present, Insert insert);
    void EndTransaction();

    CZIMdb* mDB = nullptr;
    long mCmdID = 0;
    long mRow = 0;
    long mCol = 0;
    long mColCount = 0;
    // The transactions of this recording that are open: shared with the cursors' recorders
    // writing the same recording, never with another recording.
    std::shared_ptr<long> mTransactionCnt;
    // Set while a statement of the recorder runs: a connection that (through however many
    // recorders) records into itself is not recorded again from inside that statement.
    bool mBusy = false;
};
