// UZIMdb_RouterClient.h — CZIMdb_RouterClient, the back end that runs no SQL itself: every
// connection operation becomes a command container for the outside database router, which
// runs it against an ODBC data source and answers with a reply container. The messages go
// over a TCP connection to the router (framed containers) or, while the connection holds no
// socket, through a command file and a result file on a volume both sides see.
// Login, commands, rows and blobs: UZIMdb_RouterClient.cpp. The two transports and the
// reply's error: UZIMdb_RouterClientExchange.cpp.
#pragma once
#include <memory>

#include "database/UZIMdb.h"

class CB_LLArray;
class COS_Handle;
class COS_TCP_Socket;

// Wire protocol with the router: command codes (item 10), the items of commands and replies,
// the result set's layout and the router's own result codes.
enum : long {
    kRouterCmd_Login = 1,
    kRouterCmd_Logout = 2,
    kRouterCmd_Commit = 5,
    kRouterCmd_Rollback = 6,
    kRouterCmd_Execute = 7,
    kRouterCmd_ListTables = 8,
    kRouterCmd_ListColumns = 9,
    kRouterCmd_ListDataSources = 10,

    kRouterItem_Session = 0,        // reply to a login: the session, 0 = refused
    kRouterItem_Command = 10,
    kRouterItem_CmdSession = 11,
    kRouterItem_Error = 20,
    kRouterItem_ErrorText = 21,     // UTF-8
    kRouterItem_Answer = 22,        // list text, or the binary value
    kRouterItem_User = 200,
    kRouterItem_Password = 201,
    kRouterItem_Profile = 202,
    kRouterItem_LogoutProfile = 300,
    kRouterItem_Sql = 400,
    kRouterItem_Table = 500,
    kRouterItem_Blob = 600,
    kRouterItem_Address = 700,
    kRouterItem_ListOption = 800,

    kRouterItem_ResultSet = 200,    // nested array of an execute's reply
    kRouterItem_ColumnNames = 100,  // inside the result set: names by column number from 1
    kRouterItem_RowCount = 201,
    kRouterItem_Affected = 202,
    kRouterItem_ColumnCount = 203,
    kRes_Rows_First_Data_Node = 400000,  // row N is the nested array 400000 + N - 1

    kRouterProtocolVersion = 2,
    kRouterReplyTimeOut = 9000,     // ticks a transit-file reply is awaited (150 s)
};

enum : short {
    kRouterErr_LoginRefused = 10001,  // the login reply gave no session
    kRouterErr_EndOfRows = 10003,     // NextRow past the last row
};

class CZIMdb_RouterClient : public CZIMdb {
public:
    explicit CZIMdb_RouterClient(long fFlags);
    // Releases the socket it holds (a cursor only its share), the unsent command and the last
    // reply.
    ~CZIMdb_RouterClient() override;

    ZIMDB_FORWARDED_OPERATIONS;
    short doDBGetDSN(CString& list, long option, CString* profile) override;
    short ExecWithBlobFromFile(char* path, char* format, ...) override;
    void Release() override;

    // Formats the SQL in the connection's dialect, sends it marked "__BLOB__" and reads the
    // binary value of the first row's answer.
    virtual short ExecAndRecievef(COS_Handle& result, char* format, ...);   // slot 36
    // Runs sql with blob attached to the command.
    virtual short doExecWithBlob(CString& sql, COS_Handle& blob);   // slot 37
    using CZIMdb::doExecWithBlob;
    using CZIMdb::ExecAndRecievef;
    short ExecWithBlobMSSQLServer(CString& sql, COS_Handle& blob);
    short ExecWithBlobSybaseAnywhere(CString& sql, COS_Handle& blob);
    short DBHiddenLogin() { return 0; }

    long GetSessionID() const { return mSessionID; }
    short GetLastRouterError() const { return mLastError; }
    short HasSocket() const { return mSocket != nullptr ? 1 : 0; }

protected:
    // The cursor copy: the parent's connection state, time-out, session, socket (shared) and
    // transit file names; no command, no reply.
    CZIMdb_RouterClient(CZIMdb_RouterClient& parent);

    short ConnectSocket(CString& profile);
    short NewCmd(long command);
    // Sends mCmd and waits for the reply, over the socket or through the transit files.
    short ExecCmdAndReadResult();
    short ExchangeOverSocket();
    short ExchangeThroughFiles();
    short WriteCmdFile();
    short ReadResultFile();
    short DeleteResultFile();
    // The reply's error code into mLastError (0 without one), reported with its text.
    void ReadErrors();
    // Reports mLastError with the reply's error text (UTF-8, shown as Mac Roman).
    void ReportReplyError();
    // Reads the execute's reply in mResult: its error (reported, and the code), then its
    // result set. True when a result set is there to read; code 0 or the failure.
    bool ReadExecReply(short& code);
    // The list answer (item 22) of the reply in mResult into list, decoded: 1, or 0 without one.
    short ReadListAnswer(CString& list);
    CB_LLArray* GetRowInfoNode(long id);
    CB_LLArray* GetCurRow();
    CString* GetCurCol();
    void EncodeString(CString& text);
    void DecodeString(CString& text);
    // Writes Prompt, StringEncoding and ProtocolVersion into the profile the router receives.
    void SetRouterProfileValues(CString& profile);
    // A list command (8 or 9) and its answer.
    short RunListCommand(long command, char* table, CString& list);
    // A command without items (commit, rollback) and the reply's error.
    short RunPlainCommand(long command);
    void ReleaseSocket() { mSocket.reset(); }

    // Shared with the cursors made from this connection: the TCP link stays open while one of
    // them still holds it, so a cursor never talks through a closed socket.
    std::shared_ptr<COS_TCP_Socket> mSocket;
    std::unique_ptr<CB_LLArray> mCmd;
    std::unique_ptr<CB_LLArray> mResult;
    CString mCmdFileName;
    CString mResultFileName;
    long mReplyTimeOut = kRouterReplyTimeOut;
    long mSessionID = 0;
    short mLastError = 0;
    long mMaxRowCount = 0;  // rows of the last result set; the connection's own field is unused
    COS_Handle* mPendingBlob = nullptr;
};
