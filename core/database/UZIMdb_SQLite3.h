// UZIMdb_SQLite3.h — CZIMdb_SQLite3, the connection's back end for an SQLite database file:
// login (the file from the profile or a chooser), statements with the first row fetched at
// execution, rows in Mac Roman or UTF-8, blobs, guarded transactions, cursors on the shared
// database and the import of a delimited text file into a table.
// Login, execution, rows and transactions: UZIMdb_SQLite3.cpp; the import and the
// application's temporary sort database: UZIMdb_SQLite3Import.cpp.
#pragma once
#include <memory>
#include <string>
#include <unordered_map>

#include "database/UZIMdb.h"

struct sqlite3;
struct sqlite3_stmt;

// Codes of this back end besides SQLite's own numbering (101 is SQLite's "done", the end
// of the rows).
enum : short {
    kZIMdbSQLite_End = 101,
    kZIMdbSQLite_CursorFailed = 10004,
    kZIMdbSQLite_BlobCopyFailed = 10006,
    kZIMdbSQLite_TextNotMacRoman = -1,
};

// The application's temporary sort database: its framework path and its flag word
// (auto-commit, 64 and the trace-log bit).
constexpr char kZIMdbTempSortDatabase[] = ":TEMP:TmpSortDb.xidb";
constexpr long kZIMdbTempSortFlags = 194;

class CZIMdb_SQLite3 : public CZIMdb {
public:
    explicit CZIMdb_SQLite3(long fFlags);
    // A cursor: the parent's database handle, its own statement.
    CZIMdb_SQLite3(CZIMdb_SQLite3& other);
    ~CZIMdb_SQLite3() override;

    CZIMdb* doCreateCursor() override;
    short doCommit() override;
    short doRollback() override;
    // Runs the buffer as one statement and fetches its first row. A buffer that holds a
    // second statement is refused (SQLite's 1, reported) and nothing runs.
    short doDBExecCmdBuffer() override;
    short doDBNextRow() override;   // 0 for a row, 101 after the last
    short doDBGetColDataLength(long& length) override;
    short doDBGetColAsChar(char* buffer, long& size) override;
    // Mac Roman unless flag 2048; a text that has no Mac Roman form is reported and gives -1.
    short doDBGetColAsString(CString& text) override;
    short doDBGetColAsLong(long& value) override;
    // Reads the length column, then the blob column that follows it, which must be that long.
    short doDBGetColAsBinary(COS_Handle& data) override;
    short doDBGetAllTables(CString& names) override;
    short doDBGetAllColsFromTable(CString& columns, char* table) override;
    short doDBGetColName(short column, CString& name) override;
    short doDBGetColDisplaySize(short column, short& size) override;
    short doDBLogin(char* user, char* password, CString* profile) override;
    short doDBLogout(CString* profile) override;
    short doExecWithBlob(CString& sql, void* data, long length) override;
    // "%q" arguments: single quotes doubled.
    short ZIMDb_VSprintfVerifySQLText(CString& text) override;
    short GetTypeText(CString& name) override;
    short GetTypeInt(CString& name) override;
    short GetTypeFloat(CString& name) override;
    short GetTypeDate(CString& name) override;

    short AutoCommit();
    short GetAutoCommit();
    short LogError(short code);
    // Runs the program's own SQL text directly (every statement in it), without logging
    // and without rows; SQLite's code.
    short TurboExec(char* sql);
    // Copies the delimited text file (CR-ended rows, cells split at separator) into table:
    // columns names the target columns, split at separator too. Every row is inserted with
    // bound values inside one savepoint: a failing row is reported with its line, and the
    // table is left as it was. 0, the text's login error, -1 without columns, or SQLite's code.
    short Import(char* file, char* table, char* separator, CString& columns);

    sqlite3* GetDatabase() { return mDatabase; }
    // A table or column name as an SQL identifier: in double quotes, its own quotes doubled,
    // so that whatever it holds stays one name.
    static std::string QuotedIdentifier(const std::string& name);

protected:
    // A statement kept for the bound form of composed commands, by that form's text; null
    // and unusable when the form does not prepare as one statement with one parameter per
    // value (the spliced text runs then).
    struct CachedStatement {
        sqlite3_stmt* statement = nullptr;
        bool usable = false;
    };
    // The statements kept for one database handle, shared by the connection and its cursors
    // (which run the same few commands again and again, each cursor briefly). A statement in
    // use is lent out, its entry holding none meanwhile, and comes back when its user is done
    // with it; a user that finds it lent prepares one of its own for the moment.
    struct StatementCache {
        sqlite3* database = nullptr;
        std::unordered_map<std::string, CachedStatement> entries;
        StatementCache() = default;
        StatementCache(const StatementCache&) = delete;
        StatementCache& operator=(const StatementCache&) = delete;
        ~StatementCache() { Clear(); }
        // Finalizes every statement that is not lent out and forgets every entry.
        void Clear();
    };
    static constexpr size_t kCachedStatements = 64;

    // Prepares the statement text (UTF-8); a second statement after the first is refused.
    short Prepare(const char* sql, long length);
    // Runs the bound form of the buffer when it has a usable one: used tells whether it did.
    short PrepareBoundForm(bool& used);
    // The texts of the connection's 8-bit encoding as UTF-8, which SQLite takes.
    void ToUTF8(std::string& text);
    void ToUTF8(CString& text);
    void Finalize();
    // Finalizes the kept statements of the handle, also for the cursors that share them.
    void FinalizeCache();
    // Hands the lent statement back to the cache, or finalizes it when its entry went or holds
    // another meanwhile.
    void GiveBack(sqlite3_stmt* statement);
    bool ColumnReadable();

    sqlite3* mDatabase = nullptr;
    sqlite3_stmt* mStatement = nullptr;
    short mStepState = 0;
    short mCommitGuard = 0;
    bool mFinished = false;   // the statement has run to its end
    bool mStatementCached = false;   // mStatement was lent by mCache under mLentKey: given back
    std::string mLentKey;
    std::shared_ptr<StatementCache> mCache = std::make_shared<StatementCache>();
};

// The application's temporary sort database: deletes the file, creates the connection with
// kZIMdbTempSortFlags and logs it in on kZIMdbTempSortDatabase (created). Null when the
// login fails.
CZIMdb_SQLite3* ZIMdb_OpenTemporaryDatabase();
// Logs the temporary database out, deletes it and deletes its file.
void ZIMdb_CloseTemporaryDatabase(CZIMdb* database);
