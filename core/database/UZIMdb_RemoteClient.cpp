// UZIMdb_RemoteClient.cpp — the remote router client: the process's message endpoint, the
// request with its attempts and the reply reader, the login with the router's launch, and
// the connection operations as requests.
#include "database/UZIMdb_RemoteClient.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "database/ZIMdb_ColumnText.h"
#include "foundation/OS_DataHelpers.h"
#include "foundation/UOS_Handle.h"
#include "foundation/ZIM_FileTools.h"
#include "foundation/ZIM_FrameworkFolders.h"
#include "foundation/ZIM_globale.h"
#include "platform/OS_Process.h"
#include "platform/ULogging.h"
#include "platform/UOS_InterApplicationEvent.h"
#include "platform/UOS_ZIMMain.h"
#include "platform/UOS_ZIMMainLogging.h"

// Runs a database connection by sending messages to a separate router process and turning its
// replies into result codes, texts, numbers and bytes. SendToServer is the one path out: it puts
// the session number and payload size before the payload, retries, and parses the answer into
// mReply, which the next request overwrites. RequestText and RequestCode wrap it for calls that
// need just a text or a code. doDBLogin must come first, since it starts the router if needed and
// obtains the session number that later requests carry; a cursor is a second client object with a
// session number of its own. All clients in the process send through the shared gEndpoint.
const char kZIMdbRemoteRouterPort[] = "com.quillmoor.ZIM.Oracle.Router";

namespace {

constexpr char kSourceFile[] = "UZIMdb_RemoteClient.cpp";
constexpr short kLoginDialogID = 30005;
constexpr long kLoginDialogFlags = 66;
constexpr char kRouterPath[] = "b/729/rdbms/lib/ZIM.Oracle.Router.Instant.app";
constexpr char kCritical[] = "Critical errors are detected.";

// Declares a local named scope, so the logging object lives until the method returns, and __LINE__
// gives the line where the macro is used. Use it once per block, as a second one would redeclare
// the name.
#define REMOTE_SCOPE(name) \
    CLoggingCallMethode scope(kZIMLog_Info, kZIMLogSource_Database, kSourceFile, __LINE__, name)

// The process's endpoint, shared by every remote client and kept for the life of the
// process. One made before the platform could give it a port is replaced by the next client.
COS_InterApplicationEvent* gEndpoint = nullptr;

void MakeEndpoint()
{
    // An endpoint that has its port is kept, so making further clients costs nothing. If creation
    // gives null, gEndpoint stays null and the next client tries again.
    if (gEndpoint != nullptr && gEndpoint->GetEndpoint() != nullptr)
        return;
    delete gEndpoint;
    std::string name = std::string(kZIMdbRemoteRouterPort) + ".client";
    gEndpoint = static_cast<COS_InterApplicationEvent*>(New_COS_InterApplicationEvent(name.data(), nullptr));
}

// Copies through memcpy because the offset in a received message need not be aligned for an
// int32_t. The bytes are taken in the machine's own order, and the caller must have checked that
// four bytes exist at the offset.
int32_t Int32At(const char* bytes, long offset)
{
    int32_t value = 0;
    memcpy(&value, bytes + offset, sizeof value);
    return value;
}

// A text into a fixed field of the login record: cut to the field, without terminator when
// it fills the field.
void PutField(char* field, long size, const char* text)
{
    // A null text leaves the field as it was, which in the zeroed login record means empty. With a
    // size of 4, "admin" is stored as "admi" with no terminator, while "ab" fills two bytes and
    // leaves the rest alone.
    if (text == nullptr)
        return;
    size_t length = strlen(text);
    memcpy(field, text, length < static_cast<size_t>(size) ? length : static_cast<size_t>(size));
}

}  // namespace

// Returns 1 when the bytes hold a full head and 0 otherwise, with the reply reset to its defaults
// first so that no field of an earlier answer survives. The data pointer refers into the given
// bytes without copying them, so it is good only as long as they are.
short ZIMdb_ReadRemoteReply(const void* bytes, long size, ZIMdb_RemoteReply& reply)
{
    reply = ZIMdb_RemoteReply();
    if (bytes == nullptr || size < kRemoteReplyHead)
        return 0;
    // The head is five 32-bit numbers at offsets 0, 4, 8, 12 and 16, so kRemoteReplyHead must be
    // at least 20 for these reads to stay inside the size checked above.
    const char* head = static_cast<const char*>(bytes);
    reply.session = Int32At(head, 0);
    reply.error = Int32At(head, 4);
    reply.columns = Int32At(head, 8);
    reply.affected = Int32At(head, 12);
    reply.data = head + kRemoteReplyHead;
    reply.dataBytes = size - kRemoteReplyHead;
    long length = Int32At(head, 16);
    // The announced length is held to the bytes that really came: with 10 data bytes, an announced
    // 50 becomes 10 and -3 becomes 0. Users of length can therefore read that many bytes from
    // data.
    reply.length = length < 0 ? 0 : (length > reply.dataBytes ? reply.dataBytes : length);
    return 1;
}

// Takes the text up to the first zero byte, or all data bytes if none is zero, so an unterminated
// reply is not read past its end. For the bytes "abc", zero, "xyz" the length is 3. The head's
// length field plays no part here.
void ZIMdb_RemoteReplyText(const ZIMdb_RemoteReply& reply, CString& text)
{
    text.SetNil();
    if (reply.data == nullptr || reply.dataBytes <= 0)
        return;
    const void* end = memchr(reply.data, 0, static_cast<size_t>(reply.dataBytes));
    long length = end != nullptr ? static_cast<const char*>(end) - reply.data : reply.dataBytes;
    text.Set(const_cast<char*>(reply.data), 0, length);
}

CZIMdb_RemoteClient::CZIMdb_RemoteClient(long flags) : CZIMdb(flags)
{
    MakeEndpoint();
}

// Makes a cursor under the session number the router gave for it. It needs no MakeEndpoint call,
// because the parent's constructor has already made that call for the whole process.
CZIMdb_RemoteClient::CZIMdb_RemoteClient(CZIMdb_RemoteClient& parent, long session)
    : CZIM_Debug(), CZIMdb(parent), mSessionNumber(session)
{
    MarkAsCursor();
}

CZIMdb_RemoteClient::~CZIMdb_RemoteClient()
{
    // The request carries this object's own session number, so deleting a cursor releases the
    // cursor's session and not its parent's. The answer is ignored, as nothing could be done with
    // it here.
    SendToServer(kRemoteReq_Release, nullptr, 0);
}

// Deletes the object itself, so it must have been made with new, and the caller may not touch it
// afterwards.
void CZIMdb_RemoteClient::Release()
{
    delete this;
}

// --- Requests ----------------------------------------------------------------------------------

const ZIMdb_RemoteReply* CZIMdb_RemoteClient::SendToServer(long id, void* data, unsigned long length)
{
    // Returns a pointer to the member mReply, or null when no attempt brought a usable answer. The
    // next request on the same object overwrites what it points to, so callers must take what they
    // need before sending again. After a null result, mReply is not to be read, as it may still
    // hold an older reply.
    mReplyData = nullptr;
    std::string request(static_cast<size_t>(kRemoteRequestHead), '\0');
    // The request starts with the session at offset 0 and the payload size at offset 4, both
    // 32-bit, and the payload follows after kRemoteRequestHead bytes. For session 7 and the text
    // "abc" with its terminator, these are 7 and 4.
    const auto session = static_cast<int32_t>(mSessionNumber);
    const auto size = static_cast<int32_t>(length);
    memcpy(&request[0], &session, 4);
    memcpy(&request[4], &size, 4);
    if (data != nullptr && length > 0)
        request.append(static_cast<const char*>(data), length);
    short code = kZIMErr_PortSend;
    for (long attempt = 0; attempt < kRemoteAttempts; ++attempt) {
        long replyLength = 0;
        void* replyData = nullptr;
        code = SendMessage_COS_InterApplicationEvent(gEndpoint, const_cast<char*>(kZIMdbRemoteRouterPort), id,
                                                     request.data(), static_cast<long>(request.size()), &replyLength,
                                                     &replyData);
        // A reply shorter than its head is no answer: nothing beyond its bytes is read.
        if (code == 0 && ZIMdb_ReadRemoteReply(replyData, replyLength, mReply)) {
            mReplyData = mReply.data;
            return &mReply;
        }
        // The message went through but the reply was too short, so the zero code is replaced;
        // otherwise the error recorded after the last attempt would say success.
        if (code == 0)
            code = kZIMErr_PortSend;
    }
    ZIM_AddErrorf(kSourceFile, __LINE__, code, code, "RPC to ZIM.Oracle.Router.app failed.");
    return nullptr;
}

// The text is changed only when the router answers with code 0; on a failure the caller's text
// stays as it was.
short CZIMdb_RemoteClient::RequestText(long id, void* data, unsigned long length, CString& text)
{
    const ZIMdb_RemoteReply* reply = SendToServer(id, data, length);
    if (reply == nullptr)
        return kZIMErr_Missing;
    auto code = static_cast<short>(reply->error);
    if (code == 0)
        ZIMdb_RemoteReplyText(*reply, text);
    return code;
}

short CZIMdb_RemoteClient::RequestCode(long id, void* data, unsigned long length)
{
    const ZIMdb_RemoteReply* reply = SendToServer(id, data, length);
    return reply != nullptr ? static_cast<short>(reply->error) : static_cast<short>(kZIMErr_Missing);
}

short CZIMdb_RemoteClient::GetDatabaseRouterProcessInformation()
{
    // A missing answer and an answer with an error give different codes, but doDBLogin treats any
    // nonzero result as a router that has to be started.
    const ZIMdb_RemoteReply* reply = SendToServer(kRemoteReq_ProcessInfo, nullptr, 0);
    if (reply == nullptr)
        return kZIMErr_Missing;
    return reply->error != 0 ? kZIMErr_RouterUnreachable : 0;
}

long CZIMdb_RemoteClient::GetInterfaceVersion()
{
    const ZIMdb_RemoteReply* reply = SendToServer(kRemoteReq_InterfaceVersion, nullptr, 0);
    if (reply == nullptr)
        return kZIMErr_Missing;
    // The version comes as text and is turned into a number. An error or an empty text counts as
    // version 0, which doDBLogin then holds against the minimum.
    if (reply->error != 0)
        return 0;
    CString text;
    ZIMdb_RemoteReplyText(*reply, text);
    return text.IsNil() ? 0 : text.ToLong();
}

short ZIMdb_RouterApplicationPath(CString& path)
{
    // The router's place is given relative to the application's folder. It is resolved
    // against that folder, never against the process's current folder, which whoever started
    // the host chose and which may hold any program of that name.
    ZIM_GetApplicationFolderPath(path);
    if (path.Len() == 0)
        return ZIM_Fail(kZIMErr_NoDefaultFolder);
    // The relative path is turned into colon form with a leading colon, so "b/729/rdbms" would
    // become ":b:729:rdbms", and is appended to the application folder's path. The caller's path
    // keeps the joined result even when no application is found there.
    std::string relative(kRouterPath);
    std::replace(relative.begin(), relative.end(), '/', ':');
    relative.insert(0, ":");
    path.Add(relative.data());
    return OS_ApplicationExist(path.Get()) == 1 ? 0 : ZIM_Fail(kZIMErr_NotFound);
}

short CZIMdb_RemoteClient::StartDatabaseRouterRunning()
{
    // The failed requests that showed the router missing are no errors for the user.
    if (gOS_ZIMMainPtr != nullptr)
        gOS_ZIMMainPtr->ClearErrors();
    CString path;
    short code = ZIMdb_RouterApplicationPath(path);
    if (code == 0)
        code = OS_Execute_ApplicationFlag(path.Get(), kRemoteLaunchFlags, nullptr);
    if (code != 0)
        return code;
    // Gives the launched router time to get ready before the first request. A result of 0 means
    // that the launch was accepted, not that the router answers; the version request in doDBLogin
    // shows that.
    OS_Sleep(kRemoteLaunchWait);
    return 0;
}

void CZIMdb_RemoteClient::LogError(short code)
{
    if (code == 0)
        return;
    // Fetching the error text is itself a request and overwrites mReply. Callers must copy the
    // code, session and counts out of their reply before calling this; with code 0 nothing is
    // sent.
    const ZIMdb_RemoteReply* reply = SendToServer(kRemoteReq_LastErrorText, nullptr, 0);
    if (reply == nullptr)
        return;
    CString text;
    ZIMdb_RemoteReplyText(*reply, text);
    doErrorMsg(code, text);
    // The router's text is data, never a format.
    CString line;
    line.Sprintf(const_cast<char*>("Error '%s' [%ld]"), text.Get() != nullptr ? text.Get() : const_cast<char*>(""),
                 static_cast<long>(code));
    LInfo(kZIMLogSource_Database, kSourceFile, __LINE__, line.Get(), nullptr);
}

// --- Login -------------------------------------------------------------------------------------

short CZIMdb_RemoteClient::doDBLogin(char* user, char* password, CString* profile)
{
    REMOTE_SCOPE("CZIMdb_RemoteClient::doDBLogin");
    // This request doubles as the test for a running router: only when it fails is the router
    // launched.
    short code = GetDatabaseRouterProcessInformation();
    if (code != 0) {
        code = StartDatabaseRouterRunning();
        if (code != 0) {
            ZIM_AddErrorf(kSourceFile, __LINE__, code, code, "ZIM.Oracle.Router.app not running.");
            ZIM_AddErrorf(kSourceFile, __LINE__, code, code, kCritical);
            return code;
        }
    }
    ProcessSerialNumber process{};
    code = OS_GetCurrentProcessInfo(&process);
    if (code != 0) {
        ZIM_AddErrorf(kSourceFile, __LINE__, code, code, "Tolvane could not determine current process id.");
        ZIM_AddErrorf(kSourceFile, __LINE__, code, code, kCritical);
        return code;
    }
    const long version = GetInterfaceVersion();
    if (version < kRemoteMinInterfaceVersion) {
        ZIM_AddErrorf(kSourceFile, __LINE__, kZIMErr_RouterNoResult, kZIMErr_RouterNoResult,
                      "ZIM.Oracle.Router.app interface has not a valid interface version [%ld].", version);
        ZIM_AddErrorf(kSourceFile, __LINE__, kZIMErr_RouterNoResult, kZIMErr_RouterNoResult, kCritical);
        return kZIMErr_RouterNoResult;
    }
    // The record is zeroed, so short or null fields arrive padded with zeros. It holds the flags
    // at 0, the user at 4, then password and profile, and the two halves of the process serial
    // number in the last eight bytes. The router reads by these offsets, so the sizes must match
    // on both sides.
    char record[kRemoteLoginRecord] = {};
    const auto flags = static_cast<int32_t>(mFlags & ~kZIMdb_ErrorAlert);
    memcpy(record, &flags, 4);
    PutField(record + 4, kRemoteLoginField, user);
    PutField(record + 4 + kRemoteLoginField, kRemoteLoginField, password);
    PutField(record + 4 + 2 * kRemoteLoginField, kRemoteLoginProfile, profile != nullptr ? profile->Get() : nullptr);
    memcpy(record + kRemoteLoginRecord - 8, &process.highLongOfPSN, 4);
    memcpy(record + kRemoteLoginRecord - 4, &process.lowLongOfPSN, 4);
    const ZIMdb_RemoteReply* reply = SendToServer(kRemoteReq_Login, record, sizeof record);
    if (reply == nullptr) {
        ZIM_AddErrorf(kSourceFile, __LINE__, kZIMErr_RouterNoResult, kZIMErr_RouterNoResult, kCritical);
        return kZIMErr_RouterNoResult;
    }
    // The session must be stored before LogError runs, because the request for the error text is
    // sent under mSessionNumber and replaces the reply.
    mSessionNumber = reply->session;
    code = static_cast<short>(reply->error);
    LogError(code);
    return code;
}

short CZIMdb_RemoteClient::doDBLoginWithDlog(CString* profile)
{
    REMOTE_SCOPE("CZIMdb_RemoteClient::doDBLoginWithDlog");
    // The common login first: the flag bits and settings of the profile apply to this login.
    return LoginThroughDialog(profile, kLoginDialogID, kLoginDialogFlags, true);
}

short CZIMdb_RemoteClient::doDBLogout(CString* profile)
{
    REMOTE_SCOPE("CZIMdb_RemoteClient::doDBLogout");
    // A missing profile is sent as a single zero byte, so the payload is a terminated string in
    // either case. The session number is kept, and the destructor still sends its release request.
    char empty[1] = {0};
    char* text = profile != nullptr && profile->Get() != nullptr ? profile->Get() : empty;
    return RequestCode(kRemoteReq_Logout, text, strlen(text) + 1);
}

CZIMdb* CZIMdb_RemoteClient::doCreateCursor()
{
    // The router opens the new session first, and its number is handed to the new object. Null
    // means the router refused, did not answer, or memory ran out.
    const ZIMdb_RemoteReply* reply = SendToServer(kRemoteReq_NewCursor, nullptr, 0);
    if (reply == nullptr || reply->error != 0)
        return nullptr;
    auto* cursor = new (std::nothrow) CZIMdb_RemoteClient(*this, reply->session);
    if (cursor == nullptr)
        ZIM_TraceNewFailed(kSourceFile, __LINE__);
    return cursor;
}

// --- Operations --------------------------------------------------------------------------------

short CZIMdb_RemoteClient::doDBConnectionName(CString& name)
{
    return RequestText(kRemoteReq_ConnectionName, nullptr, 0, name);
}

short CZIMdb_RemoteClient::doDBGetColName(short column, CString& name)
{
    CString number;
    // The column number travels as decimal text with its terminator: column 3 is sent as the two
    // bytes "3" and zero.
    number.Sprintf(const_cast<char*>("%ld"), static_cast<long>(column));
    return RequestText(kRemoteReq_ColumnName, number.Get(), strlen(number.Get()) + 1, name);
}

short CZIMdb_RemoteClient::doDBGetAllColsFromTable(CString& list, char* table)
{
    char empty[1] = {0};
    char* name = table != nullptr ? table : empty;
    return RequestText(kRemoteReq_TableColumns, name, strlen(name) + 1, list);
}

short CZIMdb_RemoteClient::doDBGetAllTables(CString& list)
{
    return RequestText(kRemoteReq_Tables, nullptr, 0, list);
}

short CZIMdb_RemoteClient::doDBGetColAsBinary(COS_Handle& data)
{
    const ZIMdb_RemoteReply* reply = SendToServer(kRemoteReq_ColumnBinary, nullptr, 0);
    if (reply == nullptr)
        return kZIMErr_Missing;
    auto code = static_cast<short>(reply->error);
    // Copies by the capped length and not up to a zero byte, so binary values may contain zeros. A
    // copy that fails is reported as lack of memory.
    if (code == 0 && !data.SetBytes(const_cast<char*>(reply->data), reply->length, 0))
        code = kZIMErr_OutOfMemory;
    return code;
}

short CZIMdb_RemoteClient::doDBGetColDataLength(long& length)
{
    length = 0;
    const ZIMdb_RemoteReply* reply = SendToServer(kRemoteReq_ColumnText, nullptr, 0);
    if (reply == nullptr)
        return kZIMErr_Missing;
    if (reply->error == 0)
        length = reply->length;
    return static_cast<short>(reply->error);
}

short CZIMdb_RemoteClient::doDBGetColAsString(CString& text)
{
    short code = RequestText(kRemoteReq_ColumnText, nullptr, 0, text);
    // On a UTF-8 connection the router's text is taken as MacRoman: a copy is marked with that
    // encoding and converted back into the caller's string.
    if (code == 0 && (mFlags & kZIMdb_UTF8) != 0) {
        CString macRoman(text);
        macRoman.SetEncoding(kZIMEncoding_MacRoman);
        text.SetUTF(macRoman);
    }
    return code;
}

short CZIMdb_RemoteClient::doDBGetColAsLong(long& value)
{
    CString text;
    short code = doDBGetColAsString(text);
    // The number is parsed from the column's text; on an error the caller's value is left
    // unchanged.
    if (code == 0)
        value = text.ToLong();
    return code;
}

short CZIMdb_RemoteClient::doDBGetColAsChar(char* buffer, long& length)
{
    CString text;
    short code = doDBGetColAsString(text);
    if (code != 0)
        return code;
    // The text as the router sent it, before any conversion.
    CString unconverted;
    // Reads mReply again after doDBGetColAsString, which works because that method sends just one
    // request. A further request placed between the two would make this copy the wrong reply.
    ZIMdb_RemoteReplyText(mReply, unconverted);
    ZIMdb_CopyColumnText(buffer, length, unconverted.Get() != nullptr ? unconverted.Get() : "");
    return 0;
}

short CZIMdb_RemoteClient::doDBExecCmdBuffer()
{
    REMOTE_SCOPE("CZIMdb_RemoteClient::doDBExecCmdBuffer");
    mCurRowCount = 0;
    char empty[1] = {0};
    char* text = mCmdBuffer.Get() != nullptr ? mCmdBuffer.Get() : empty;
    const ZIMdb_RemoteReply* reply =
        SendToServer(kRemoteReq_Execute, text, static_cast<unsigned long>(GetCmdBufferLen()) + 1);
    // The base class call comes before the check for a missing reply, so the command buffer is
    // dealt with after a failed send too. It also has to follow the send, which reads its text
    // from that buffer.
    CZIMdb::doDBExecCmdBuffer();
    if ((mFlags & kZIMdb_UTF8) != 0)
        mCmdBuffer.SetEncoding(kZIMEncoding_MacRoman);  // the emptied buffer takes its old encoding back
    if (reply == nullptr)
        return kZIMErr_Missing;
    mCurRowCount = 1;
    auto code = static_cast<short>(reply->error);
    // The counts are taken before LogError, whose own request would overwrite the reply they come
    // from. On an error both are set to 0, so those of the previous command do not linger.
    mMaxColCount = code == 0 ? reply->columns : 0;
    mAffecedRows = code == 0 ? reply->affected : 0;
    LogError(code);
    return code;
}

short CZIMdb_RemoteClient::doDBNextRow()
{
    short code = RequestCode(kRemoteReq_NextRow, nullptr, 0);
    // A new row starts again at column 1; when there is no row or the request fails, the position
    // stays where it was.
    if (code == 0)
        mCurColCount = 1;
    return code;
}

short CZIMdb_RemoteClient::doRollback()
{
    return RequestCode(kRemoteReq_Rollback, nullptr, 0);
}

short CZIMdb_RemoteClient::doCommit()
{
    return RequestCode(kRemoteReq_Commit, nullptr, 0);
}

short CZIMdb_RemoteClient::doDBGetColDisplaySize(short, short& size)
{
    // Answers with the same fixed size for each column and asks the router nothing.
    size = kRemoteDisplaySize;
    return 0;
}

short CZIMdb_RemoteClient::doExecWithBlob(CString&, COS_Handle&)
{
    return 0;
}
