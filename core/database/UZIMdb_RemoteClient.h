// UZIMdb_RemoteClient.h — CZIMdb_RemoteClient, the back end that forwards every connection
// operation as a request to the Oracle database router, an outside application on this
// computer, over named message ports, and takes the answer from the synchronous reply; the
// login launches the router when it does not answer. Also the reader of the router's reply
// record.
#pragma once
#include "database/UZIMdb.h"

class COS_Handle;

// Request ids (the message id of each request).
enum : long {
    kRemoteReq_Login = 100,
    kRemoteReq_Logout = 101,
    kRemoteReq_ConnectionName = 102,
    kRemoteReq_ColumnName = 103,
    kRemoteReq_TableColumns = 104,
    kRemoteReq_Tables = 105,
    kRemoteReq_ColumnBinary = 106,
    kRemoteReq_ColumnText = 107,
    kRemoteReq_Execute = 108,
    kRemoteReq_NextRow = 109,
    kRemoteReq_Rollback = 110,
    kRemoteReq_Commit = 111,
    kRemoteReq_NewCursor = 112,
    kRemoteReq_Release = 113,
    kRemoteReq_LastErrorText = 114,
    kRemoteReq_InterfaceVersion = 115,
    kRemoteReq_ProcessInfo = 116,
};

// Layouts: the request head (session, data length), the reply head and the login record.
enum : long {
    kRemoteRequestHead = 8,
    kRemoteReplyHead = 20,
    kRemoteLoginField = 256,
    kRemoteLoginProfile = 4096,
    kRemoteLoginRecord = 4620,
    kRemoteAttempts = 10,
    kRemoteMinInterfaceVersion = 20,
    kRemoteDisplaySize = 10,
    kRemoteLaunchFlags = 512,  // back to the front after the launch
    kRemoteLaunchWait = 10,    // seconds given the router to start
};

// The port the router listens on; the client's endpoint is this name with ".client".
extern const char kZIMdbRemoteRouterPort[];

// The colon path of the router's application, "b/729/rdbms/lib/ZIM.Oracle.Router.Instant.app"
// below the application's folder: 0; kZIMErr_NoDefaultFolder without that folder,
// kZIMErr_NotFound when no application is there (the path is still set).
short ZIMdb_RouterApplicationPath(CString& path);

// One reply of the router, read from its bytes (machine byte order).
struct ZIMdb_RemoteReply {
    long session = 0;   // new session (login) or the new cursor's (request 112)
    long error = 0;     // 0 = success; the low 16 bits are the operations' result
    long columns = 0;   // answer to an execute
    long affected = 0;  // answer to an execute
    long length = 0;    // length of the reply data (column reads), at most dataBytes
    const char* data = nullptr;  // the bytes after the head
    long dataBytes = 0;          // how many there are
};

// Reads the reply record of size bytes: 1, or 0 when it is shorter than its head. The
// length the router gives is cut to the bytes present (a negative one counts as 0).
short ZIMdb_ReadRemoteReply(const void* bytes, long size, ZIMdb_RemoteReply& reply);
// The reply data as text: up to its first NUL, never beyond its bytes.
void ZIMdb_RemoteReplyText(const ZIMdb_RemoteReply& reply, CString& text);

class CZIMdb_RemoteClient : public CZIMdb {
public:
    // Session 0; makes the process's message endpoint when there is none. Sends nothing.
    explicit CZIMdb_RemoteClient(long flags);
    // Ends the object's session at the router (request 113, its answer ignored).
    ~CZIMdb_RemoteClient() override;

    ZIMDB_FORWARDED_OPERATIONS;
    void Release() override;

    // Binary values are not passed to this router: nothing happens, 0.
    virtual short doExecWithBlob(CString& sql, COS_Handle& blob);   // slot 36
    using CZIMdb::doExecWithBlob;

    // One request with up to 10 attempts: the reply, valid until any remote client sends the
    // next request; null after 10 attempts without one (an error entry says so).
    const ZIMdb_RemoteReply* SendToServer(long id, void* data, unsigned long length);
    // Request 116: 0; 29002 without reply; 29040 when the router answers with an error.
    short GetDatabaseRouterProcessInformation();
    // Request 115: the router's interface version; 29002 without reply; 0 for an error or an
    // empty answer.
    long GetInterfaceVersion();
    // Launches the router found by ZIMdb_RouterApplicationPath and gives it 10 seconds: 0,
    // or the path's or the launch's code.
    short StartDatabaseRouterRunning();
    // Reports the router's error text for a non-zero code.
    void LogError(short code);

    long GetSessionNumber() const { return mSessionNumber; }

protected:
    // The cursor copy with its own session.
    CZIMdb_RemoteClient(CZIMdb_RemoteClient& parent, long session);

    // A request whose answer is a text: the reply's error code, and text on success.
    short RequestText(long id, void* data, unsigned long length, CString& text);
    // A request whose answer is the error code alone.
    short RequestCode(long id, void* data, unsigned long length);

    ZIMdb_RemoteReply mReply;         // the last reply; its data lies in the shared reply buffer
    const char* mReplyData = nullptr; // its data part
    long mSessionNumber = 0;
};
