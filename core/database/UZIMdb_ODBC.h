// UZIMdb_ODBC.h — CZIMdb_ODBC, the connection's back end for ODBC data sources. It links
// against no ODBC library: at the first login of the process it loads a driver manager (or
// the connector, whose entry points carry a "__" prefix) and resolves every entry point by
// name; the loaded library is shared by all connections and cursors and counted.
// Loading, login, data sources and errors: UZIMdb_ODBC.cpp; statements, values and blobs:
// UZIMdb_ODBCStatements.cpp.
#pragma once
#include <memory>
#include <string>

#include "database/UZIMdb.h"

class COS_Handle;
class IOS_LoadModule;

// The driver-manager names of the profile's "DLL" value: the connector, and the manager
// used for any other value.
constexpr char kZIMdbODBCConnectorName[] = "DataDirect";
constexpr char kZIMdbODBCManagerName[] = "/Library/Frameworks/iODBC.framework";
constexpr long kZIMdbODBCValueBuffer = 1048576;   // bytes of the value buffer
constexpr long kZIMdbODBCValueRead = 1047552;     // bytes one SQLGetData call may fill
constexpr short kZIMdbODBC_End = 100;            // SQL_NO_DATA_FOUND

// Where the two libraries are on this system, and the width of the manager's wide
// characters (2 for unixODBC, 4 for iODBC). The paths are the program's own settings, never
// profile text. Defaults: "libodbc.so.2", 2, and no connector.
void ZIMdb_SetODBCLibraries(const char* managerPath, long managerWideWidth, const char* connectorPath);

// A connection string as a driver completed it, without its password attribute (PWD, PASS or
// PASSWORD, any letter case, braced values read whole): the profile that keeps it may be
// saved, and the password must not go with it.
std::string ZIMdb_ODBCStringWithoutPassword(const char* completed);

class CZIMdb_ODBC : public CZIMdb {
public:
    // The entry points, in their resolution order.
    enum Entry {
        eAllocEnv, eFreeStmt, eAllocStmt, eSetStmtOption, eGetStmtOption, eError, eSetConnectOption, ePrepare,
        eExecute, eRowCount, eNumResultCols, eTransact, eExecDirect, eFetch, eColAttributes, eGetData, eTables,
        eColumns, eAllocConnect, eDriverConnect, eDisconnect, eFreeConnect, eFreeEnv, eGetInfo, eBindParameter,
        eParamData, ePutData, eGetStmtAttr, eSetStmtAttr, eDataSources,
        kEntryCount
    };

    explicit CZIMdb_ODBC(long fFlags);
    // A cursor: the parent's module (counted once more), entry points and handles; its own
    // value buffer and statement.
    CZIMdb_ODBC(CZIMdb_ODBC& other);
    // A connection still connected is logged out first; then the module's count drops.
    ~CZIMdb_ODBC() override;

    long GetCmdBufferLen() override;
    CZIMdb* doCreateCursor() override;
    short doCommit() override;
    short doRollback() override;
    short doDBExecCmdBuffer() override;
    short doDBNextRow() override;   // 0, or 100 after the last row
    short doDBGetColDataLength(long& length) override;
    short doDBGetColAsChar(char* buffer, long& size) override;
    // The whole value, read in parts of the value buffer; SQL NULL reads as empty text.
    short doDBGetColAsString(CString& text) override;
    short doDBGetColAsLong(long& value) override;   // read as a 32-bit integer
    // The length column, then the binary column that follows it, read in parts as they
    // come and never beyond the announced length; a value that is not that long fails the
    // read, and a failed read leaves the handle empty.
    short doDBGetColAsBinary(COS_Handle& data) override;
    short doDBGetAllTables(CString& names) override;
    short doDBGetAllColsFromTable(CString& columns, char* table) override;
    short doDBGetColName(short column, CString& name) override;
    short doDBGetColDisplaySize(short column, short& size) override;
    short doDBLoginWithDlog(CString* profile) override;
    short doDBLogin(char* user, char* password, CString* profile) override;
    short doDBLogout(CString* profile) override;
    short doDBConnectionName(CString& name) override;
    short doDBGetDSN(CString& list, long which, CString* profile) override;
    // An empty value becomes NULL (0: no quotes); otherwise quotes are doubled (1). Composed
    // commands bind their values instead; the doubled form serves only text sent before them.
    short ZIMDb_VSprintfVerifySQLText(CString& text) override;
    void Release() override;

    virtual short RaiseError(short code);                             // slot 36
    virtual short doExecWithBlob(CString& sql, COS_Handle& blob);   // slot 37
    // The bytes bound as the statement's one "?" (the preference store's payloads).
    short doExecWithBlob(CString& sql, void* data, long length) override;

    short LoadDynamic(char* name);
    short NewCursor();
    short ExecWithPrepare(char* sql, long length);
    short ExecWithBlobMSSQLServer(CString& sql, COS_Handle& blob);
    short ExecWithBlobSybaseAnywhere(CString& sql, COS_Handle& blob);
    short AutoCommitON();
    short AutoCommitOFF();
    short DecodeString(CString& out, long length);
    short DBHiddenLogin();
    static void ClearSQL_SUCCESS_WITH_INFO(short& code);

    bool IsConnected() const { return mConnected != 0; }
    IOS_LoadModule* GetModule() { return mModule; }
    void* GetEntry(Entry entry) const { return mEntries[entry]; }
    // The use count of the manager (0) or the connector (1) in this process.
    static long ModuleUseCount(int which);

private:
    template <typename F>
    F Call(Entry entry) const { return reinterpret_cast<F>(mEntries[entry]); }
    bool Wide() const;
    long WideWidth() const;
    void DropModule();
    void DropStatement();
    void RestoreResFile();
    // What the open database asks of composed statements: the quote the driver names for
    // it (SQL_IDENTIFIER_QUOTE_CHAR, none when it names a blank) and "LONGBLOB" for bytes on
    // a server of the MySQL family (the driver's database name); the base's without one.
    void LearnDatabaseDialect();
    short SetAutoCommit(unsigned long on);
    // Reads the current column into text in parts; code is the driver's last result.
    short ReadText(CString& text, bool& isNull);
    // Reads up to length bytes of a binary column into data in parts: 0, or the failing code.
    // actual is the count read, or -1 when the value holds more than length.
    short ReadBinary(COS_Handle& data, unsigned short column, long length, long& actual);
    // length bytes as text by the encoding bits (the wide ones in the manager's width).
    short DecodeBytes(CString& out, const char* bytes, long length);
    // The command buffer as the wide or narrow entry points take it, and its length.
    void PrepareCommandText(std::string& bytes, long& length);
    // After a successful execution: affected rows, the row index and the column count.
    void TakeStatementCounts();
    // The end of an execution that answered code: on success the counts are taken and the
    // answer is 0; otherwise the failure is raised and code is the answer.
    short FinishExecution(short code);
    // The rows of a catalog call (its result code) into list with the row format.
    short CatalogList(short code, CString& list, char* rowFormat);
    // The driver manager the profile names ("DLL"), loaded and resolved.
    short LoadManagerOf(CString& profile);
    short ExecBlob(CString& sql, COS_Handle& blob, bool atExecution);
    short ExecBlob(CString& sql, char* bytes, long length, bool atExecution);
    // UTF-8 (or the 8-bit text of a narrow connection) as the entry points take it: in the
    // manager's wide width on wide connections, terminated; characters is its length.
    std::string CallText(const std::string& text, long& characters);
    // SQLPrepare or SQLExecDirect (entry ePrepare or eExecDirect) on text of the connection's
    // width, through the entry point's own type (the wide one on wide connections).
    short StatementTextCall(Entry entry, char* text, long length);
    // A number the driver gives for the column (from 1): field is SQL_COLUMN_LENGTH or the
    // like. 0 with number 0 without a statement or the entry point; otherwise the driver's
    // code, raised when it failed, with number set only on success (else 0).
    short ColumnAttributeNumber(long column, unsigned short field, long& number);
    // The composed command prepared with "?" marks and its values bound.
    short ExecBoundForm();

    IOS_LoadModule* mModule = nullptr;
    int mModuleKind = -1;   // 0 the manager, 1 the connector, -1 none counted by this object
    void* mEntries[kEntryCount] = {};
    void* mEnvironment = nullptr;
    void* mConnection = nullptr;
    void* mStatement = nullptr;
    unsigned char mConnected = 0;
    std::unique_ptr<CString> mValueBuffer;
    char mConnectionString[512] = {};
    short mSavedResFile = 0;
    CString mManagerName;
};
