// UZIMdb_RouterClient.cpp — the router client's connection operations: construction and
// cursors, login, logout and the data-source list, execute with its result set, rows and
// columns, lists, transactions and blobs.
#include "database/UZIMdb_RouterClient.h"

#include <cstdio>
#include <new>

#include "database/ZIMdb_ColumnText.h"
#include "foundation/OS_DataHelpers.h"
#include "foundation/UB_LLArray.h"
#include "foundation/UFile.h"
#include "foundation/UOS_Handle.h"
#include "foundation/ZIM_globale.h"
#include "platform/ULogging.h"
#include "platform/UOS_TCP_Socket.h"
#include "platform/UOS_ZIMMainLogging.h"

namespace {

// Turns each connection operation into a command container, has it exchanged with the database
// router and reads the answer out of the reply container. NewCmd starts a command and clears the
// row counters, the operation adds its items, ExecCmdAndReadResult exchanges it, and ReadErrors or
// ReadExecReply then examines mResult. Login stores the session number that NewCmd puts into later
// commands and keeps the socket open for them. After an execute the whole result set lies in
// mResult, so stepping through rows and reading columns sends nothing. Cursors share the socket
// and session but hold their own command, reply and row position.
constexpr char kSourceFile[] = "UZIMdb_RouterClient.cpp";
constexpr short kLoginDialogID = 30007;
constexpr long kLoginDialogFlags = 66;
constexpr long kDisplaySize = 255;

// Declares a local named scope that lives until the method returns, so it can stand only once in a
// block. __LINE__ gives the line where the macro is used.
#define ROUTER_SCOPE(name) \
    CLoggingCallMethode scope(kZIMLog_Info, kZIMLogSource_Database, kSourceFile, __LINE__, name)

void ReadProfile(CString& profile, const char* section, const char* key, CString& value)
{
    profile.GetProfileData(const_cast<char*>(section), const_cast<char*>(key), const_cast<char*>(""), value);
}

// Gives callers a non-null pointer in every case. The fallback is a literal behind a const_cast,
// so the result may be read but must not be written through.
char* TextOf(CString& text)
{
    return text.Get() != nullptr ? text.Get() : const_cast<char*>("");
}

// A failure of an exchange's preparation or of the exchange itself goes to the error
// register as well as to the caller.
short Failed(short code)
{
    return ZIM_Fail(code);
}

}  // namespace

CZIMdb_RouterClient::CZIMdb_RouterClient(long fFlags)
    : CZIMdb(fFlags),
      mCmdFileName(const_cast<char*>("Transit:CmdFile.xni")),
      mResultFileName(const_cast<char*>("Transit:ResultFile.xni"))
{
}

// Builds the cursor. Copying the shared_ptr adds a holder of the same TCP link, while mCmd,
// mResult, mLastError and the row limit start fresh, so a command on the cursor does not replace
// the parent's reply. CZIM_Debug is named here because a virtual base is initialised by the most
// derived class.
CZIMdb_RouterClient::CZIMdb_RouterClient(CZIMdb_RouterClient& parent)
    : CZIM_Debug(),
      CZIMdb(parent),
      mSocket(parent.mSocket),
      mCmdFileName(parent.mCmdFileName),
      mResultFileName(parent.mResultFileName),
      mReplyTimeOut(parent.mReplyTimeOut),
      mSessionID(parent.mSessionID)
{
    MarkAsCursor();
}

// Defined here and not in the header because the unique_ptr members need the complete CB_LLArray
// to delete it, and the header only declares that class.
CZIMdb_RouterClient::~CZIMdb_RouterClient() = default;

// The object destroys itself, so it must have been created with new and must not be touched after
// this call.
void CZIMdb_RouterClient::Release()
{
    delete this;
}

// Returns null when the allocation or the construction fails; a half-built cursor is deleted here
// and never handed out. On success the caller owns the cursor.
CZIMdb* CZIMdb_RouterClient::doCreateCursor()
{
    ROUTER_SCOPE("CZIMdb_RouterClient::doCreateCursor");
    auto* cursor = new (std::nothrow) CZIMdb_RouterClient(*this);
    if (cursor == nullptr) {
        ZIM_TraceNewFailed(kSourceFile, __LINE__);
        return nullptr;
    }
    if (cursor->IsConstructFailed()) {
        delete cursor;
        return nullptr;
    }
    return cursor;
}

// --- Strings -----------------------------------------------------------------------------------

void CZIMdb_RouterClient::EncodeString(CString& text)
{
    // With kZIMdb_UTF8 set the connection's text is already UTF-8, and converting it again would
    // garble it. Otherwise the bytes are first labelled Mac Roman and then converted: é goes from
    // 8E to C3 A9.
    if ((mFlags & kZIMdb_UTF8) != 0 || text.IsNil())
        return;
    text.SetEncoding(kZIMEncoding_MacRoman);
    text.EncodeUTF(kZIMUTF_FromMacRoman | kZIMUTF_ToUTF8);
}

void CZIMdb_RouterClient::DecodeString(CString& text)
{
    // The mirror of EncodeString, under the same flag, so that text sent and text received are
    // treated alike: C3 A9 becomes 8E again.
    if ((mFlags & kZIMdb_UTF8) != 0 || text.IsNil())
        return;
    text.SetEncoding(kZIMEncoding_UTF8);
    text.EncodeUTF(kZIMUTF_FromUTF8 | kZIMUTF_ToMacRoman);
}

void CZIMdb_RouterClient::SetRouterProfileValues(CString& profile)
{
    // Changes the caller's own profile. It has to run before the profile is added to the command,
    // or the router would not receive these entries. mFlags goes out as a decimal number under
    // StringEncoding, and ProtocolVersion as "2".
    profile.SetProfileData(const_cast<char*>("ODBC-Setup"), const_cast<char*>("Prompt"), const_cast<char*>("NoPrompt"));
    CString number;
    number.Sprintf(const_cast<char*>("%ld"), mFlags);
    profile.SetProfileData(const_cast<char*>("ODBCRouter-Setup"), const_cast<char*>("StringEncoding"), number.Get());
    number.Sprintf(const_cast<char*>("%ld"), static_cast<long>(kRouterProtocolVersion));
    profile.SetProfileData(const_cast<char*>("ODBCRouter-Setup"), const_cast<char*>("ProtocolVersion"), number.Get());
}

// --- Building commands -------------------------------------------------------------------------

short CZIMdb_RouterClient::ConnectSocket(CString& profile)
{
    CString host, port;
    ReadProfile(profile, "Login", "TCPIP", host);
    ReadProfile(profile, "Login", "Port", port);
    // Keeps the low 16 bits in a signed short, so ports above 32767 turn negative with the same
    // bits: 40000 becomes -25536.
    const auto portNumber = static_cast<short>(port.ToLong() & 0xFFFF);
    // Every time, also for an empty host: the connect then fails and says so.
    mSocket.reset();
    auto* socket = new (std::nothrow) COS_TCP_Socket(TextOf(host), portNumber, kOS_SocketNetDefault);
    if (socket == nullptr || socket->IsConstructFailed()) {
        delete socket;
        return Failed(kZIMErr_Missing);
    }
    // The socket is stored before its error is known, so a failed connect also leaves an object in
    // mSocket. Both callers therefore call ReleaseSocket on a non-zero code; otherwise HasSocket
    // would report a link that was never made.
    mSocket.reset(socket);
    return socket->GetLastSocketError();
}

short CZIMdb_RouterClient::NewCmd(long command)
{
    // Any new command on this object, a commit included, ends the reading of its current result
    // set: with the limit at 0 the next doDBNextRow counts to 1 and reports the end of the rows.
    mMaxRowCount = 0;
    mCurRowCount = 0;
    mMaxColCount = 0;
    mAffecedRows = 0;
    mCmd.reset(new (std::nothrow) CB_LLArray());
    if (mCmd == nullptr)
        return kZIMErr_Missing;
    // Every command opens with its code in item 10 and the session in item 11. Before the first
    // login that session is 0.
    if (!mCmd->AddInt32(kRouterItem_Command, command) || !mCmd->AddInt32(kRouterItem_CmdSession, mSessionID))
        return kZIMErr_CannotAdd;
    return 0;
}

// --- Login, logout, data sources ---------------------------------------------------------------

short CZIMdb_RouterClient::doDBLogin(char* user, char* password, CString* fConnectOptions)
{
    ROUTER_SCOPE("CZIMdb_RouterClient::doDBLogin");
    CString noProfile;
    // The local empty profile stands in for a null pointer so that ConnectSocket has something to
    // read. It is neither filled with router values nor sent.
    CString& profile = fConnectOptions != nullptr ? *fConnectOptions : noProfile;
    short code = NewCmd(kRouterCmd_Login);
    if (code != 0) {
        Failed(code);
        ReleaseSocket();
        return code;
    }
    if (fConnectOptions != nullptr)
        SetRouterProfileValues(profile);

    // Host and port are read before the profile is converted to UTF-8 further down. A connect
    // failure skips the exchange and goes to the message at the end.
    code = ConnectSocket(profile);
    if (code == 0) {
        CZIMdb::doDBLogin(user, password, fConnectOptions);
        CString name(user != nullptr ? user : const_cast<char*>(""));
        CString secret(password != nullptr ? password : const_cast<char*>(""));
        CString address;
        OS_GetTCPIP_Addr_From_This_Computer(&address);
        EncodeString(address);
        name.GetUTF8();
        secret.GetUTF8();
        bool added = mCmd->InsCString(kRouterItem_User, TextOf(name)) != nullptr &&
                     mCmd->InsCString(kRouterItem_Password, TextOf(secret)) != nullptr;
        if (added && fConnectOptions != nullptr) {
            profile.GetUTF8();  // the caller's profile keeps its UTF-8 form
            added = mCmd->InsCString(kRouterItem_Profile, TextOf(profile)) != nullptr;
        }
        if (added)
            added = mCmd->InsCString(kRouterItem_Address, TextOf(address)) != nullptr;
        if (!added) {
            ReleaseSocket();
            return kZIMErr_CannotAdd;
        }
        code = ExecCmdAndReadResult();
        if (code != 0) {
            Failed(code);
            ReleaseSocket();
            return code;
        }
        ReadErrors();
        if (mLastError != 0) {
            ReleaseSocket();
            return mLastError;
        }
        // The session is taken over even when it is 0, so a refused login also clears an earlier
        // number.
        mSessionID = mResult->GetValue<long>(kRouterItem_Session, 0L);
        if (mSessionID != 0)
            return 0;  // logged in: the socket stays for the commands that follow
        code = kRouterErr_LoginRefused;
    }
    // Reached by a failed connect, with the socket's error, and by a reply without a session, with
    // 10001. The second case therefore shows the same text ending in [10001].
    CString text;
    text.Sprintf(const_cast<char*>("TCP/IP socket or pipe is not connected! [%ld]"), static_cast<long>(code));
    doErrorMsg(code, text);
    ReleaseSocket();
    return code;
}

short CZIMdb_RouterClient::doDBLoginWithDlog(CString* profile)
{
    ROUTER_SCOPE("CZIMdb_RouterClient::doDBLoginWithDlog");
    return LoginThroughDialog(profile, kLoginDialogID, kLoginDialogFlags, false);
}

short CZIMdb_RouterClient::doDBLogout(CString* profile)
{
    ROUTER_SCOPE("CZIMdb_RouterClient::doDBLogout");
    // A cursor uses its parent's session and socket, so a logout from it would end the session for
    // the parent too. It reports success and sends nothing.
    if (mIsCursor)
        return 0;
    short code = NewCmd(kRouterCmd_Logout);
    if (code != 0)
        return Failed(code);
    if (profile != nullptr) {
        profile->GetUTF8();
        if (mCmd->InsCString(kRouterItem_LogoutProfile, TextOf(*profile)) == nullptr)
            return kZIMErr_CannotAdd;
    }
    code = ExecCmdAndReadResult();
    if (code != 0)
        return Failed(code);  // the socket stays
    // The reply is already in mResult, so the socket can go before the error is read. It is
    // released even when the router answers the logout with an error.
    ReleaseSocket();
    ReadErrors();
    return mLastError;
}

short CZIMdb_RouterClient::doDBGetDSN(CString& list, long option, CString* profile)
{
    ROUTER_SCOPE("CZIMdb_RouterClient::doDBGetDSN");
    if (profile == nullptr)
        return kZIMErr_Missing;
    SetRouterProfileValues(*profile);
    short code = NewCmd(kRouterCmd_ListDataSources);
    if (code != 0)
        return Failed(code);
    // A socket opened only for the list goes again whatever the outcome.
    const bool ownSocket = mSocket == nullptr;
    // Without a socket the list can be fetched before any login, from the host named in the
    // profile. A connection that already has a socket uses that one and keeps it.
    if (ownSocket) {
        code = ConnectSocket(*profile);
        if (code != 0) {
            ReleaseSocket();
            return code;
        }
    }
    CString address;
    OS_GetTCPIP_Addr_From_This_Computer(&address);
    EncodeString(address);
    profile->GetUTF8();
    if (mCmd->InsCString(kRouterItem_Address, TextOf(address)) == nullptr ||
        !mCmd->AddInt32(kRouterItem_ListOption, option) ||
        mCmd->InsCString(kRouterItem_Profile, TextOf(*profile)) == nullptr) {
        code = kZIMErr_CannotAdd;
    } else {
        code = ExecCmdAndReadResult();
        if (code != 0) {
            Failed(code);
        } else {
            // Here a reply without a list counts as kZIMErr_NotFound, whereas RunListCommand
            // returns 0 with a nil list.
            ReadErrors();
            code = mLastError;
            if (code == 0 && !ReadListAnswer(list))
                code = kZIMErr_NotFound;
        }
    }
    if (ownSocket)
        ReleaseSocket();
    return code;
}

// --- Execute and the result set ----------------------------------------------------------------

short CZIMdb_RouterClient::doDBExecCmdBuffer()
{
    ROUTER_SCOPE("CZIMdb_RouterClient::doDBExecCmdBuffer");
    short code = NewCmd(kRouterCmd_Execute);
    if (code != 0) {
        Failed(code);
    } else if (mCmd->InsCString(kRouterItem_Sql, TextOf(mCmdBuffer)) == nullptr) {
        code = kZIMErr_CannotAdd;
    } else {
        if (mPendingBlob != nullptr) {
            ZIM_TraceInfo("AddBlobToCmd", kSourceFile, __LINE__);
            // The pointer is cleared before the blob is added, so it goes out with one command
            // only, whether or not adding it succeeds.
            COS_Handle* blob = mPendingBlob;
            mPendingBlob = nullptr;
            if (mCmd->AddCOS_Handle(kRouterItem_Blob, *blob) == nullptr)
                code = kZIMErr_CannotAdd;
        }
        if (code == 0) {
            CZIMdb::doDBExecCmdBuffer();
            mCurRowCount = 1;
            code = ExecCmdAndReadResult();
            if (code != 0)
                Failed(code);
            else if (ReadExecReply(code))
                return 0;  // a result set to read
        }
    }
    // Reached by failures and also by a statement that succeeded without a result set; only the
    // code tells them apart, 0 for the latter. In both cases the counters end at 0.
    CZIMdb::doDBExecCmdBuffer();
    mCurRowCount = 0;
    mMaxColCount = 0;
    mAffecedRows = 0;
    return code;
}

bool CZIMdb_RouterClient::ReadExecReply(short& code)
{
    code = 0;
    if (mResult == nullptr) {
        code = kZIMErr_Missing;
        return false;
    }
    // A reply without item 20 counts as success. The error is checked before the result set, so
    // after an error no rows become readable.
    mLastError = static_cast<short>(mResult->GetValue<long>(kRouterItem_Error, 0L));
    if (mLastError != 0) {
        ReportReplyError();
        code = mLastError;
        return false;
    }
    // No result set is not a failure: false with code 0 means the statement ran and there is
    // nothing to read.
    CB_LLArray* set = mResult->GetAsArray(kRouterItem_ResultSet);
    if (set == nullptr)
        return false;
    // Row 0 stands before the first row, so doDBNextRow must be called once before any column is
    // read.
    mCurRowCount = 0;
    mMaxRowCount = set->GetValue<long>(kRouterItem_RowCount, 0L);
    mMaxColCount = set->GetValue<long>(kRouterItem_ColumnCount, 0L);
    mAffecedRows = set->GetValue<long>(kRouterItem_Affected, 0L);
    return true;
}

short CZIMdb_RouterClient::doDBNextRow()
{
    // Columns count from 1 and start over with each row. With two rows the first two calls reach
    // rows 1 and 2 and return 0; the third makes 3 > 2 and returns kRouterErr_EndOfRows.
    mCurColCount = 1;
    ++mCurRowCount;
    return mCurRowCount > mMaxRowCount ? kRouterErr_EndOfRows : 0;
}

CB_LLArray* CZIMdb_RouterClient::GetRowInfoNode(long id)
{
    // Column names and rows are sibling arrays inside the result set, told apart by id. Null comes
    // back when there is no reply or it holds no result set.
    CB_LLArray* set = mResult != nullptr ? mResult->GetAsArray(kRouterItem_ResultSet) : nullptr;
    return set != nullptr ? set->GetAsArray(id) : nullptr;
}

CB_LLArray* CZIMdb_RouterClient::GetCurRow()
{
    // Rows count from 1 but their ids from 400000: row 1 is 400000 + 1 - 1 = 400000 and row 3 is
    // 400002.
    return GetRowInfoNode(kRes_Rows_First_Data_Node + mCurRowCount - 1);
}

CString* CZIMdb_RouterClient::GetCurCol()
{
    CB_LLArray* row = GetCurRow();
    // The string belongs to the reply container, so callers read or copy it and do not delete it.
    return row != nullptr ? row->GetAsCString(mCurColCount) : nullptr;
}

short CZIMdb_RouterClient::doDBGetColAsString(CString& text)
{
    CString* value = GetCurCol();
    // The column advances even when the value is absent, so the next read goes on to the following
    // column. On kZIMErr_Missing the caller's text stays as it was.
    ++mCurColCount;
    if (value == nullptr)
        return kZIMErr_Missing;
    text.Set(TextOf(*value));
    return 0;
}

short CZIMdb_RouterClient::doDBGetColAsLong(long& value)
{
    CString* text = GetCurCol();
    ++mCurColCount;
    if (text == nullptr)
        return kZIMErr_Missing;
    value = text->ToLong();
    return 0;
}

short CZIMdb_RouterClient::doDBGetColAsChar(char* buffer, long& length)
{
    CString* value = GetCurCol();
    ++mCurColCount;
    if (value == nullptr) {
        // A missing value sets length to 0 but leaves the buffer untouched, so the caller must
        // check the code before using it.
        length = 0;
        return kZIMErr_Missing;
    }
    // The capacity holds the terminator too: at most length - 1 characters are copied.
    ZIMdb_CopyColumnText(buffer, length, TextOf(*value));
    return 0;
}

short CZIMdb_RouterClient::doDBGetColAsBinary(COS_Handle& data)
{
    // The binary value is item 22 at the top level of the reply, not a field of the current row.
    // The row and column position plays no part and does not advance.
    if (mResult == nullptr || !mResult->GetAsCOS_Handle(kRouterItem_Answer, data))
        return kZIMErr_Missing;
    return 0;
}

short CZIMdb_RouterClient::doDBGetColName(short column, CString& name)
{
    // Cleared first so that no earlier name survives a failure. The column number counts from 1,
    // as in the reply's name array.
    name.SetNil();
    CB_LLArray* names = GetRowInfoNode(kRouterItem_ColumnNames);
    if (names == nullptr)
        return kZIMErr_CannotAdd;
    names->GetAsCString(column, name);
    return 0;
}

short CZIMdb_RouterClient::doDBGetColDisplaySize(short, short& size)
{
    // The same width for every column; the router is not asked.
    size = kDisplaySize;
    return 0;
}

short CZIMdb_RouterClient::doDBGetColDataLength(long&)
{
    return 0;
}

short CZIMdb_RouterClient::doDBConnectionName(CString&)
{
    return 0;
}

// --- Lists and transactions --------------------------------------------------------------------

short CZIMdb_RouterClient::ReadListAnswer(CString& list)
{
    CString* answer = mResult != nullptr ? mResult->GetAsCString(kRouterItem_Answer) : nullptr;
    if (answer == nullptr)
        return 0;
    list.Set(TextOf(*answer));
    DecodeString(list);
    return 1;
}

short CZIMdb_RouterClient::RunListCommand(long command, char* table, CString& list)
{
    // Cleared before anything can fail, so a caller never sees an old list beside an error code.
    list.SetNil();
    short code = NewCmd(command);
    if (code != 0)
        return Failed(code);
    // A null table leaves item 500 out altogether, which is how the table list is requested.
    if (table != nullptr) {
        CString name(table);
        EncodeString(name);
        if (mCmd->InsCString(kRouterItem_Table, TextOf(name)) == nullptr)
            return kZIMErr_CannotAdd;
    }
    code = ExecCmdAndReadResult();
    if (code != 0)
        return Failed(code);
    ReadErrors();
    if (mLastError != 0)
        return mLastError;
    ReadListAnswer(list);
    return 0;
}

short CZIMdb_RouterClient::doDBGetAllTables(CString& list)
{
    ROUTER_SCOPE("CZIMdb_RouterClient::doDBGetAllTables");
    return RunListCommand(kRouterCmd_ListTables, nullptr, list);
}

short CZIMdb_RouterClient::doDBGetAllColsFromTable(CString& list, char* table)
{
    ROUTER_SCOPE("CZIMdb_RouterClient::doDBGetAllColsFromTable");
    // A null table name is replaced so that the column command still carries item 500.
    return RunListCommand(kRouterCmd_ListColumns, table != nullptr ? table : const_cast<char*>(""), list);
}

short CZIMdb_RouterClient::RunPlainCommand(long command)
{
    short code = NewCmd(command);
    if (code == 0)
        code = ExecCmdAndReadResult();
    // A failure to build or exchange the command goes to the error register and returns at once.
    // Otherwise the result is the router's own error code, 0 when the reply has none.
    if (code != 0)
        return Failed(code);
    ReadErrors();
    return mLastError;
}

short CZIMdb_RouterClient::doCommit()
{
    ROUTER_SCOPE("CZIMdb_RouterClient::doCommit");
    return RunPlainCommand(kRouterCmd_Commit);
}

short CZIMdb_RouterClient::doRollback()
{
    ROUTER_SCOPE("CZIMdb_RouterClient::doRollback");
    return RunPlainCommand(kRouterCmd_Rollback);
}

// --- Blobs -------------------------------------------------------------------------------------

short CZIMdb_RouterClient::doExecWithBlob(CString& sql, COS_Handle& blob)
{
    ROUTER_SCOPE("CZIMdb_RouterClient::doExecWithBlob");
    // Only the address is kept, so blob must stay alive until Exec returns. The execute picks it
    // up from there; clearing it afterwards covers an Exec that ends before the blob was taken,
    // which would otherwise leave it for the next statement.
    mPendingBlob = &blob;
    short code = Exec(sql);
    mPendingBlob = nullptr;
    return code;
}

short CZIMdb_RouterClient::ExecWithBlobMSSQLServer(CString& sql, COS_Handle& blob)
{
    return doExecWithBlob(sql, blob);
}

short CZIMdb_RouterClient::ExecWithBlobSybaseAnywhere(CString& sql, COS_Handle& blob)
{
    return doExecWithBlob(sql, blob);
}

short CZIMdb_RouterClient::ExecWithBlobFromFile(char* path, char* format, ...)
{
    ROUTER_SCOPE("CZIMdb_RouterClient::ExecWithBlobFromFile");
    if (format == nullptr)
        return kZIMErr_ParamErr;
    char text[kZIMdbFormatBuffer];
    va_list args;
    va_start(args, format);
    // vsnprintf returns the length the full text needs without its terminator, so a result equal
    // to the buffer size is already too long. This is settled before the file is opened.
    const int written = vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (written < 0 || written >= static_cast<int>(sizeof text))
        return ZIM_Fail(kZIMErr_ParamErr);  // the statement does not fit: never sent cut
    CFile file(path);
    short code = file.Open(fsRdWrPerm);
    if (code != 0)
        return code;
    CTmpHandle data;
    code = file.Read(data);
    // Closed before the code is examined, so a failed read does not leave the file open.
    // kZIMErr_EndOfFile is the normal end of reading a whole file and passes as success.
    file.Close();
    if (code != 0 && code != kZIMErr_EndOfFile)
        return code;
    CString sql(text);
    return doExecWithBlob(sql, data);
}

short CZIMdb_RouterClient::ExecAndRecievef(COS_Handle& result, char* format, ...)
{
    ROUTER_SCOPE("CZIMdb_RouterClient::ExecAndRecievef");
    CString sql;
    va_list args;
    va_start(args, format);
    RunvSprintf(sql, format, args);
    va_end(args);
    // The marker goes in front of the formatted statement. The steps that follow each run only
    // when the one before returned 0, and the first failure is what the caller gets, with result
    // not yet read.
    CString command(const_cast<char*>("__BLOB__"));
    command.Add(TextOf(sql));
    short code = SendCmd(command.Get());
    if (code == 0)
        code = ExecCmd();
    if (code == 0)
        code = NextRow();
    if (code == 0)
        code = GetCurColAsBinary(result);
    return code;
}
