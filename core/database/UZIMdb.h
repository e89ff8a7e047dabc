// UZIMdb.h — CZIMdb, the one SQL connection abstraction. A caller creates the back end it
// wants, logs in with a connection profile and then drives it through this class's
// non-virtual operations; the back end supplies the virtual "do" operations.
// Construction, commands, execution and the login: UZIMdb.cpp. The formatting dialect and
// the blob statement: UZIMdbFormat.cpp. Rows, templates, row formats and the tab-separated
// export: UZIMdbRows.cpp. Errors, the trace log, the recorder and the registry of live
// connections: UZIMdbLog.cpp. The interface-object wrappers: UZIMdbInterfaces.cpp.
#pragma once
#include <cstdarg>
#include <string>
#include <vector>

#include "foundation/UString.h"
#include "foundation/UZIM_Debug.h"

class CB_LLArray;
class CFile;
class COS_Handle;
class CZIM_SqlDebugLog;
class IOS_Handle;
class IOS_String;

// The flag word.
enum : long {
    kZIMdb_ErrorAlert = 1,          // errors in a message box
    kZIMdb_LogOpen = 2,             // the trace log is open: errors go into it
    kZIMdb_UseDebugger = 4,         // break into the debugger on every error
    kZIMdb_PrintfCmd = 8,           // every command into the trace log
    kZIMdb_PrintfResult = 16,       // every command's result code into the trace log
    kZIMdb_PrintfError = 32,        // errors into the trace log (again when bit 2 is set)
    kZIMdb_SybaseServer = 64,
    kZIMdb_AutoCommit = 128,        // back ends commit after every execution
    kZIMdb_MSSQL = 256,
    kZIMdb_ErrorsToErrorList = 1024,
    kZIMdb_UTF8 = 2048,             // the buffer and the column texts are UTF-8
    kZIMdb_UTF16 = 4096,            // the buffer is sent as UTF-16
    kZIMdb_UTF32 = 8192,            // the buffer is sent as UTF-32
    kZIMdb_RecordToFile = 32768,
    kZIMdb_RecordToDB = 65536,
};

// Size of the buffers WriteLog and ExecWithBlobf format into, terminator included.
constexpr long kZIMdbFormatBuffer = 16384;

// One value of a composed command, for back ends that bind values instead of reading them
// from the statement text.
struct ZIMdbBoundValue {
    bool isText = false;
    long number = 0;
    std::string text;   // in the command buffer's encoding
};

class CZIMdb : public virtual CZIM_Debug {
public:
    explicit CZIMdb(long fFlags);
    // The cursor copy: the command buffer's text, the log file (shared, not owned), the row
    // and column words and the flag word; an empty error text and profile, no cursor mark;
    // with a recorder on, a recorder of its own writing into the same recording.
    CZIMdb(CZIMdb& other);
    // Closes and deletes the log file unless this is a cursor; deletes the recorder.
    virtual ~CZIMdb() override;   // slots 0, 1

    CZIMdb& operator=(const CZIMdb&) = delete;

    // --- Virtual operations, in slot order; the comment says what the base does. Callers
    // reach them by their places in this table, and a back end's own virtual operations
    // follow slot 35 (the slot guard, tools/checks/check_slots.py, keeps the order). A back
    // end that passes every operation on to another program declares the whole row at once
    // with ZIMDB_FORWARDED_OPERATIONS (below the class).
    virtual short Ok();                                  // slot 2: 1
    virtual long GetCmdBufferLen();                      // slot 3: the buffer's length
    virtual CZIMdb* doCreateCursor();                    // slot 4: marks this one, null (no cursors)
    virtual short doCommit();                            // slot 5: 0
    virtual short doRollback();                          // slot 6: 0
    virtual short doDBExecCmdBuffer();                   // slot 7: empties the buffer, 0
    // Slots 8 to 17 answer -108 in the base: the row, column and table operations.
    virtual short doDBNextRow();                                             // slot 8
    virtual short doDBGetColDataLength(long& length);                        // slot 9
    virtual short doDBGetColAsChar(char* buffer, long& size);                // slot 10
    virtual short doDBGetColAsString(CString& text);                         // slot 11
    virtual short doDBGetColAsLong(long& value);                             // slot 12
    // The column before the bytes holds their length; a length of 1 or more that the bytes
    // do not have fails the read (kZIMErr_BadStream) and leaves the handle empty.
    virtual short doDBGetColAsBinary(COS_Handle& data);                      // slot 13
    virtual short doDBGetAllTables(CString& names);                          // slot 14
    virtual short doDBGetAllColsFromTable(CString& columns, char* table);    // slot 15
    virtual short doDBGetColName(short column, CString& name);               // slot 16
    virtual short doDBGetColDisplaySize(short column, short& size);          // slot 17
    virtual short doDBLoginWithDlog(CString* profile);   // slot 18: 29015
    virtual short doDBLogin(char* user, char* password, CString* profile);   // slot 19: the common login
    virtual short doDBLogout(CString* profile);          // slot 20: -108
    virtual short doDBConnectionName(CString& name);     // slot 21: empties the name, -108
    virtual short doDBGetDSN(CString& list, long flags, CString* profile);   // slot 22: -108
    virtual short doExecWithBlob(CString& sql, void* data, long length);    // slot 23: -108
    virtual short ExecWithBlobFromFile(char* path, char* fmt, ...);          // slot 24: 29015
    virtual short doErrorMsg(short code, CString& message);                  // slot 25: reports, 0
    virtual short CreateTables(CB_LLArray* tables);                          // slot 26: 29015
    virtual short CreateTablesIndex(CB_LLArray* tables);                     // slot 27: 29015
    virtual short GetTablesDesc(CB_LLArray* tables, char* name);             // slot 28: 29015
    virtual short Copy(CZIMdb* source, CB_LLArray* tables);                  // slot 29: 29015
    // Checks or escapes one text argument of the formatting dialect in place; 0 means the
    // "%q" argument is appended without quotes. The base leaves the text as it is: back ends
    // whose SQL takes quoted literals override it to escape.
    virtual short ZIMDb_VSprintfVerifySQLText(CString& text);                // slot 30: 1
    virtual void Release() override;                                         // slot 31: nothing
    virtual short GetTypeText(CString& name);   // slot 32: "VARCHAR(255)"
    virtual short GetTypeInt(CString& name);    // slot 33: "INTEGER"
    virtual short GetTypeFloat(CString& name);  // slot 34: "FLOAT"
    virtual short GetTypeDate(CString& name);   // slot 35: "DATE"

    // The character that quotes a column or table name in this back end's SQL, so that names
    // which are words of its language (Blob, Modify on MySQL) still name columns; 0 when the
    // back end takes the system's names bare. The back end sets it (mIdentifierQuote); the
    // base's is 0.
    char GetIdentifierQuote() const { return mIdentifierQuote; }
    // The back end's SQL type for a column of bytes that it stores and gives back as they
    // are, whatever text encoding its columns use. The back end sets it (mBytesType); the
    // base's is "TEXT", the type the tables of earlier versions were made with, which keeps
    // bound bytes as they are where the database does not convert texts (SQLite). A back end
    // that names another type takes "ALTER TABLE ... MODIFY" to change a column to it (the
    // MySQL family).
    short GetTypeBlob(CString& name) { return name.Set(const_cast<char*>(mBytesType)); }

    // --- Composing and executing.
    short SendCmd(char* text);
    short SendCmd(short listId, short index);   // a string-list item; a missing one adds nothing
    short ExecCmd();
    short Exec(CString& text);
    // fmt is the program's own text in the dialect; values come as arguments.
    short Execf(char* fmt, ...);
    short vExecf(char* fmt, va_list args);
    short ExecAndRecievef(long& value, char* fmt, ...);
    short ExecAndRecievef(CString& value, char* fmt, ...);
    short vExecAndRecievef(CString& value, char* fmt, va_list args);
    short ExecAndRecievef(COS_Handle& value, char* fmt, ...);
    short ExecAndRecieveArrayf(CString& result, char* rowFormat, char* fmt, ...);
    // Formats fmt with the C formatter into a bounded buffer and runs slot 23 with the blob.
    // A statement longer than kZIMdbFormatBuffer - 1 bytes is refused with -50.
    short ExecWithBlobf(void* data, long length, char* fmt, ...);
    void EncodeCmdBuffer();
    short ZIMDb_Vsprintf(CString& out, char* fmt, va_list args);   // 1
    short RunvSprintf(CString& out, char* fmt, va_list args);      // the same

    // --- Rows and columns.
    short NextRow();
    short GetCurColAsLong(long& value);
    short GetCurColAsChar(char* buffer, long& size);
    short GetCurColAsString(CString& text);
    short GetCurColAsBinary(COS_Handle& data);
    short GetCurColAsFile(char* path, char* creator, char* type);
    short GetRowAsCB_LLArray(CB_LLArray* target, char* rowTemplate);
    short GetRowAsArray(CString& out, char* rowFormat, short append);
    short GetResultAsArray(CString& out, char* rowFormat);
    short WriteResultToStream(CFile& file, short header);
    short ResultToTextExportFile(char* path, short append);

    // --- Errors and logs.
    void ShowErrorMsg() { mFlags |= kZIMdb_ErrorAlert; }
    void HideErrorMsg() { mFlags &= ~kZIMdb_ErrorAlert; }
    short DisplayLastErrorMsg();
    short OpenLog(CString& path);
    short WriteLog(char* fmt, ...);
    short WriteDataLog(char* text);
    short LOG_Enable(char* path);
    short LOG_Enable(CZIMdb* db);
    short LOG_Disable();
    short LOG_AddCmd(char* command);
    short LOG_AddMaxColCount(long count);
    short LOG_AddRow();
    short LOG_AddCol(long value);
    short LOG_AddCol(char* text);
    short LOG_AddCol(COS_Handle& data);

    // --- Interface-object wrappers: the text (bytes, number) is copied in, the operation of
    // the same name runs on the copy, and the result is copied back; a null object gives an
    // empty value (no profile for the login and logout) and gets nothing back.
    short IdoDBLogin(char* user, char* password, IOS_String* profile);
    short IdoDBLogout(IOS_String* profile);
    short IZIMDb_VSprintfVerifySQLText(IOS_String* text);
    short IExec(IOS_String* text);
    short IGetCurColAsString(IOS_String* text);
    short IGetCurColAsBinary(IOS_Handle* data);
    short IGetCurColAsLong(long* value);
    short IGetCurColAsChar(char* buffer, long* size);

    // --- Accessors.
    void ClearLastError() { mErrorText.SetNil(); }
    CString& GetLastError() { return mErrorText; }
    CString& GetCmdBuffer() { return mCmdBuffer; }
    char* GetCmdBufferPtr() { return mCmdBuffer.Get(); }
    CString& GetProfile() { return mProfile; }
    CFile* GetLogFile() { return mLogFile; }
    long GetCurColCount() const { return mCurColCount; }
    void SetCurColCount(long n) { mCurColCount = n; }
    void IncrementCurColCount() { ++mCurColCount; }
    long GetCurRowCount() const { return mCurRowCount; }
    void SetCurRowCount(long n) { mCurRowCount = n; }
    void IncrementCurRowCount() { ++mCurRowCount; }
    long GetMaxColCount() const { return mMaxColCount; }
    void SetMaxColCount(long n) { mMaxColCount = n; }
    long GetMaxRowCount() const { return mMaxRowCount; }
    void SetMaxRowCount(long n) { mMaxRowCount = n; }
    long GetAffecedRows() const { return mAffecedRows; }
    void SetAffecedRows(long n) { mAffecedRows = n; }
    long GetFlags() const { return mFlags; }
    void SetFlags(long flags) { mFlags = flags; }
    short IsCursor() const { return mIsCursor; }
    void MarkAsCursor() { mIsCursor = 1; }
    CZIM_SqlDebugLog* GetRecorder() { return mSqlDataLog; }

    // The connection a "DebugDataDB" profile value names: a live connection other than this
    // one whose decimal identity text equals the value; null otherwise.
    CZIMdb* FindRegisteredConnection(const char* identity);
    // The decimal text that names this connection in a "DebugDataDB" value.
    void GetIdentityText(CString& text);

protected:
    // Reports a code with a message through slot 25 and returns the code (0 passes).
    short ReportError(short code, const char* message);
    // For slot 13: 0 when a binary value of actual bytes (-1: more than declared) is the one
    // its length column names (declared; below 1 names none). Otherwise the handle is
    // emptied and kZIMErr_BadStream reported and returned.
    short CheckBinaryLength(COS_Handle& data, long declared, long actual);
    // A login with dialog (ZIMdb_LoginDialog.h): shows dialogId unless the profile (null: an
    // empty one) says "NoPrompt", then logs in through slot 20 with the profile's user and
    // password, after the common login when commonLoginFirst is set. 29014 when cancelled.
    short LoginThroughDialog(CString* profile, short dialogId, long openFlags, bool commonLoginFirst);
    // The dialect; with bound non-null, bound receives the same command with a "?" in place
    // of every "%q" and "%ld" value, and values receives those values in order.
    void FormatCommand(std::string& out, char* fmt, va_list args, std::string* bound,
                       std::vector<ZIMdbBoundValue>* values);
    // Whether the command buffer holds exactly one composed command whose values can be
    // bound (mBoundText, mBoundValues); emptied with the buffer.
    bool HasBoundForm() const { return mHasBoundForm; }

    CString mErrorText;
    CString mCmdBuffer;
    CFile* mLogFile = nullptr;
    long mCurColCount = 0;
    long mCurRowCount = 0;
    long mMaxColCount = 0;
    long mMaxRowCount = 0;
    long mAffecedRows = 0;
    long mFlags = 0;
    short mIsCursor = 0;
    CString mProfile;
    CZIM_SqlDebugLog* mSqlDataLog = nullptr;

    // What the back end's SQL asks of the statements composed for it (GetIdentifierQuote,
    // GetTypeBlob): set by the back end, copied into its cursors.
    char mIdentifierQuote = 0;
    const char* mBytesType = "TEXT";

    // Back ends that bind values set this: Execf and its relatives then keep the command's
    // values beside the text, and the back end may run the bound form instead.
    bool mBindsValues = false;
    bool mHasBoundForm = false;
    std::string mBoundText;
    std::vector<ZIMdbBoundValue> mBoundValues;
    CString mFormatArgument;   // scratch of the dialect: one "%q" argument for slot 30
    std::string mFormatText;   // scratch of Execf: the composed command

private:
    short ExecAndRead(char* fmt, va_list args);
    void RegisterConnection();
    void UnregisterConnection();
    void WriteErrorLine(CString& message, short code);
};

// The connection operations, slot order, of a back end that answers each of them itself
// by passing it on (the database routers' clients): one list, so that such a back end
// cannot drift from the base's signatures. Used inside the class as
// `ZIMDB_FORWARDED_OPERATIONS;`.
#define ZIMDB_FORWARDED_OPERATIONS                                              \
    CZIMdb* doCreateCursor() override;                                          \
    short doCommit() override;                                                  \
    short doRollback() override;                                                \
    short doDBExecCmdBuffer() override;                                         \
    short doDBNextRow() override;                                               \
    short doDBGetColDataLength(long& length) override;                          \
    short doDBGetColAsChar(char* buffer, long& length) override;                \
    short doDBGetColAsString(CString& text) override;                           \
    short doDBGetColAsLong(long& value) override;                               \
    short doDBGetColAsBinary(COS_Handle& data) override;                        \
    short doDBGetAllTables(CString& list) override;                             \
    short doDBGetAllColsFromTable(CString& list, char* table) override;         \
    short doDBGetColName(short column, CString& name) override;                 \
    short doDBGetColDisplaySize(short column, short& size) override;            \
    short doDBLoginWithDlog(CString* profile) override;                         \
    short doDBLogin(char* user, char* password, CString* profile) override;     \
    short doDBLogout(CString* profile) override;                                \
    short doDBConnectionName(CString& name) override
