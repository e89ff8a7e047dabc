// UZIMdb_mySQL.h — CZIMdb_mySQL, the connection's back end for MySQL and MariaDB servers
// through the client library: login on host, port and database of the profile, statements
// whose results are stored whole on the client, rows read as text or bytes, cursors on the
// shared server connection and blobs sent as bound statement parameters.
#pragma once
#include "database/UZIMdb.h"
#include "database/ZIMdb_LoginDialog.h"

class COS_Handle;
struct st_mysql;
struct st_mysql_res;
struct st_mysql_field;

// The end of the rows.
enum : short {
    kZIMdbMySQL_End = 10003,
};

// The login dialog of this back end (dialog 30002), opened by the dialog layer above the
// database layer. It fills the profile's login values; a non-empty result means the user
// cancelled. Without an installed dialog the login with dialog answers as cancelled.
// Installs the opener of every back end's login dialog (ZIMdb_SetLoginDialog).
constexpr short kZIMdbMySQLLoginDialog = 30002;
constexpr long kZIMdbMySQLLoginDialogFlags = 66;
void ZIMdb_SetMySQLLoginDialog(ZIMdb_LoginDialogProc dialog);

class CZIMdb_mySQL : public CZIMdb {
public:
    // Names are quoted with the server's own '`', and bytes kept as "LONGBLOB": a text column
    // would convert or refuse bytes by its character set.
    explicit CZIMdb_mySQL(long fFlags);
    // A cursor: the parent's server connection, its own result.
    CZIMdb_mySQL(CZIMdb_mySQL& other);
    // Frees the result. The last connection that made a handle ends the client library.
    ~CZIMdb_mySQL() override;

    CZIMdb* doCreateCursor() override;
    short doCommit() override;     // "commit"
    short doRollback() override;   // "rollback"
    short doDBExecCmdBuffer() override;
    short doDBNextRow() override;  // 0 for a row, 10003 when none came
    short doDBGetColDataLength(long& length) override;
    short doDBGetColAsChar(char* buffer, long& size) override;
    // SQL NULL reads as empty text and as 0.
    short doDBGetColAsString(CString& text) override;
    short doDBGetColAsLong(long& value) override;
    // The column before the bytes holds their length; the bytes are then the next column's
    // own, as the server sent them, and fail the read when they are not that long.
    short doDBGetColAsBinary(COS_Handle& data) override;
    short doDBGetAllTables(CString& names) override;
    short doDBGetAllColsFromTable(CString& columns, char* table) override;
    short doDBGetColName(short column, CString& name) override;
    short doDBGetColDisplaySize(short column, short& size) override;
    short doDBLoginWithDlog(CString* profile) override;
    short doDBLogin(char* user, char* password, CString* profile) override;
    short doDBLogout(CString* profile) override;
    short doDBConnectionName(CString& name) override;
    // The statement with the bytes bound to its single "?", sent in parts: bytes beyond
    // the server's packet limit are refused with its reason, and the connection stays.
    short doExecWithBlob(CString& sql, void* data, long length) override;
    // "%q" arguments escaped by the server connection's rules (quotes and backslashes).
    short ZIMDb_VSprintfVerifySQLText(CString& text) override;
    void Release() override;

    virtual short doExecWithBlob(CString& sql, COS_Handle& blob);   // slot 36
    short LogError();
    short DBHiddenLogin();
    short ExecWithBlobMSSQLServer(CString& sql, COS_Handle& blob);
    short ExecWithBlobSybaseAnywhere(CString& sql, COS_Handle& blob);

    st_mysql* GetConnection() { return mConnection; }

private:
    void FreeResult();
    bool ColumnReadable() const;
    // The current value: null for SQL NULL; length its byte count.
    const char* CurrentValue(unsigned long& length) const;
    void SetTextEncoding(CString& text) const;
    // Makes the server connection speak the encoding the connection's texts are in now.
    void SpeakTextEncoding();

    st_mysql* mConnection = nullptr;
    st_mysql_res* mResult = nullptr;
    char** mRow = nullptr;
    st_mysql_field* mFields = nullptr;
    unsigned long* mLengths = nullptr;
    bool mCountsLibraryUse = false;
};
