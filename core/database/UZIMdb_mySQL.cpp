// UZIMdb_mySQL.cpp — the MySQL back end: login, statements with stored results, text reads,
// table and column lists, transactions as statements, blobs as bound parameters and the
// client library's use count.
#include "database/UZIMdb_mySQL.h"

#include <mysql.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "database/ZIMdb_ColumnText.h"
#include "foundation/UOS_Handle.h"
#include "foundation/ZIM_globale.h"

namespace {

constexpr char kSourceFile[] = "UZIMdb_mySQL.cpp";

// Connections alive that made a client handle: the last one to go ends the library, so that
// destroying one connection never ends it under another that still works.
long gLibraryUsers = 0;

void ReadProfile(CString& profile, const char* section, const char* key, CString& value)
{
    profile.GetProfileData(const_cast<char*>(section), const_cast<char*>(key), const_cast<char*>(""), value);
}

const char* OrNull(const char* text)
{
    return text != nullptr ? text : "NULL";
}

// The server connection's character set for texts in the encoding the flags say.
const char* CharacterSet(long flags)
{
    return (flags & kZIMdb_UTF8) != 0 ? "utf8mb4" : "macroman";
}

// Bytes bound to a statement go to the server in parts of this size.
constexpr unsigned long kBlobPart = 1 << 20;

}  // namespace

void ZIMdb_SetMySQLLoginDialog(ZIMdb_LoginDialogProc dialog)
{
    ZIMdb_SetLoginDialog(dialog);
}

CZIMdb_mySQL::CZIMdb_mySQL(long fFlags) : CZIMdb(fFlags)
{
    mIdentifierQuote = '`';
    mBytesType = "LONGBLOB";
}

CZIMdb_mySQL::CZIMdb_mySQL(CZIMdb_mySQL& other) : CZIM_Debug(), CZIMdb(other), mConnection(other.mConnection) {}

CZIMdb_mySQL::~CZIMdb_mySQL()
{
    // The connection's own result goes too: nothing can read it after this.
    FreeResult();
    if (mCountsLibraryUse && --gLibraryUsers == 0)
        mysql_library_end();
}

void CZIMdb_mySQL::Release()
{
    delete this;
}

CZIMdb* CZIMdb_mySQL::doCreateCursor()
{
    auto* cursor = new (std::nothrow) CZIMdb_mySQL(*this);
    if (cursor == nullptr)
        return nullptr;
    cursor->MarkAsCursor();
    return cursor;
}

void CZIMdb_mySQL::FreeResult()
{
    if (mResult != nullptr)
        mysql_free_result(mResult);
    mResult = nullptr;
    mRow = nullptr;
    mFields = nullptr;
    mLengths = nullptr;
}

short CZIMdb_mySQL::LogError()
{
    unsigned int number = mConnection != nullptr ? mysql_errno(mConnection) : 0;
    if (number == 0)
        return 0;
    CString text(const_cast<char*>(mysql_error(mConnection)));
    doErrorMsg(static_cast<short>(number), text);
    return static_cast<short>(number);
}

// --- Login and logout ----------------------------------------------------------------------

short CZIMdb_mySQL::doDBLogin(char* user, char* password, CString* profile)
{
    CString empty;
    CString& p = profile != nullptr ? *profile : empty;
    mErrorText.SetNil();
    // The common login first, so that the profile's settings hold before the server is
    // reached, whichever way the login came.
    CZIMdb::doDBLogin(user, password, profile);
    CString host, port, database;
    ReadProfile(p, "Login", "TCPIP", host);
    ReadProfile(p, "Login", "Port", port);
    ReadProfile(p, "ODBC-Setup", "SystemDSN", database);

    mConnection = mysql_init(mConnection);
    if (mConnection == nullptr) {
        ZIM_AddErrorf(kSourceFile, __LINE__, kZIMErr_Missing, kZIMErr_Missing, "mysql_init failed.");
        return ZIM_Fail(kZIMErr_Missing);
    }
    if (!mIsCursor && !mCountsLibraryUse) {
        mCountsLibraryUse = true;
        ++gLibraryUsers;
    }
    const char* hostText = host.IsNil() ? nullptr : host.Get();
    const char* pass = password != nullptr && password[0] != 0 ? password : nullptr;
    const char* db = database.IsNil() ? nullptr : database.Get();
    unsigned int portNumber = port.IsNil() ? 0 : static_cast<unsigned int>(atol(port.Get()));
    bool connected = mysql_real_connect(mConnection, hostText, user, pass, db, portNumber, nullptr, 0) != nullptr;
    if (connected) {
        // "utf8" is the three-byte form in the server and cannot hold every character: a
        // four-byte one (outside the Basic Multilingual Plane) would be refused or replaced,
        // and the text lost. So the UTF-8 connection asks for the full form at once.
        mysql_set_character_set(mConnection, CharacterSet(mFlags));
        const char* problem = mysql_error(mConnection);
        if (problem != nullptr && problem[0] != 0)
            ZIM_AddErrorf(kSourceFile, __LINE__, 0, kZIMErr_Missing, "mysql_set_character_set failed ( %s )", problem);
    } else {
        // The password never reaches the error list: a set one shows as "***".
        ZIM_AddErrorf(kSourceFile, __LINE__, 0, kZIMErr_Missing,
                      "mysql_real_connect failed ( %ld, %s, %s, %s, %s, %ld, %ld, %ld, %ld )",
                      static_cast<long>(reinterpret_cast<intptr_t>(mConnection)), OrNull(hostText), OrNull(user),
                      pass != nullptr ? "***" : "NULL", OrNull(db), static_cast<long>(portNumber), 0L, 0L, 0L);
        ZIM_AddErrorf(kSourceFile, __LINE__, kZIMErr_Missing, kZIMErr_Missing, "mysql_real_connect failed.");
    }
    short number = LogError();
    if (!connected) {
        doDBLogout(profile);
        if (number == 0)
            number = kZIMErr_Missing;   // never a failed connect reported as success
    }
    return number;
}

short CZIMdb_mySQL::doDBLoginWithDlog(CString* profile)
{
    return LoginThroughDialog(profile, kZIMdbMySQLLoginDialog, kZIMdbMySQLLoginDialogFlags, false);
}

short CZIMdb_mySQL::doDBLogout(CString*)
{
    if (!mIsCursor && mConnection != nullptr) {
        FreeResult();
        mysql_close(mConnection);
        mConnection = nullptr;
    }
    return 0;
}

short CZIMdb_mySQL::DBHiddenLogin() { return 0; }

// --- Execution ------------------------------------------------------------------------------

void CZIMdb_mySQL::SpeakTextEncoding()
{
    // The flag may change after the login (the preference store takes its names in UTF-8),
    // and a cursor shares the server connection with its parent: the character set the
    // server reads and answers in is made to match before every statement.
    if (mConnection == nullptr)
        return;
    const char* wanted = CharacterSet(mFlags);
    const char* now = mysql_character_set_name(mConnection);
    if (now != nullptr && strcmp(now, wanted) == 0)
        return;
    if (mysql_set_character_set(mConnection, wanted) != 0)
        LogError();
}

short CZIMdb_mySQL::doDBExecCmdBuffer()
{
    mErrorText.SetNil();
    FreeResult();
    mAffecedRows = 0;
    mMaxRowCount = mMaxColCount = mCurColCount = 0;
    EncodeCmdBuffer();
    SpeakTextEncoding();
    short code = 0;
    if (mConnection == nullptr) {
        code = ReportError(kZIMErr_Missing, "mConnection is NULL.");
    } else if (int rc = mysql_real_query(mConnection, mCmdBuffer.Get(), static_cast<unsigned long>(mCmdBuffer.Len()));
               rc != 0) {
        ZIM_TraceErr(rc, kSourceFile, __LINE__);
        code = static_cast<short>(rc);
    } else {
        mResult = mysql_store_result(mConnection);
        mMaxRowCount = mResult != nullptr ? static_cast<long>(mysql_num_rows(mResult)) : 0;
        mMaxColCount = mResult != nullptr ? static_cast<long>(mysql_num_fields(mResult)) : 0;
    }
    CZIMdb::doDBExecCmdBuffer();
    mAffecedRows = code == 0 ? 1 : 0;
    LogError();
    return code;
}

short CZIMdb_mySQL::doDBNextRow()
{
    mCurColCount = 0;
    mRow = mResult != nullptr ? mysql_fetch_row(mResult) : nullptr;
    if (mRow != nullptr) {
        mFields = mysql_fetch_fields(mResult);
        mLengths = mysql_fetch_lengths(mResult);
    } else {
        mLengths = nullptr;
    }
    LogError();
    return mRow != nullptr ? 0 : kZIMdbMySQL_End;
}

short CZIMdb_mySQL::doCommit() { return Execf(const_cast<char*>("commit")); }
short CZIMdb_mySQL::doRollback() { return Execf(const_cast<char*>("rollback")); }

// --- Columns --------------------------------------------------------------------------------

bool CZIMdb_mySQL::ColumnReadable() const
{
    return mRow != nullptr && mResult != nullptr && mCurColCount >= 0 &&
           mCurColCount < static_cast<long>(mysql_num_fields(mResult));
}

const char* CZIMdb_mySQL::CurrentValue(unsigned long& length) const
{
    length = 0;
    if (!ColumnReadable())
        return nullptr;
    const char* value = mRow[mCurColCount];
    if (value != nullptr && mLengths != nullptr)
        length = mLengths[mCurColCount];
    else if (value != nullptr)
        length = strlen(value);
    return value;
}

void CZIMdb_mySQL::SetTextEncoding(CString& text) const
{
    text.SetEncoding((mFlags & kZIMdb_UTF8) != 0 ? kZIMEncoding_UTF8 : kZIMEncoding_MacRoman);
}

short CZIMdb_mySQL::doDBGetColAsString(CString& text)
{
    text.SetNil();
    SetTextEncoding(text);
    if (!ColumnReadable())
        return ReportError(kZIMErr_NotFound, "no such column in the current row");
    unsigned long length = 0;
    const char* value = CurrentValue(length);
    if (value != nullptr && length > 0)
        text.Set(const_cast<char*>(value), 0, static_cast<long>(length));
    ++mCurColCount;
    LogError();
    return 0;
}

short CZIMdb_mySQL::doDBGetColAsLong(long& value)
{
    value = 0;
    if (!ColumnReadable())
        return ReportError(kZIMErr_NotFound, "no such column in the current row");
    unsigned long length = 0;
    const char* text = CurrentValue(length);
    if (text != nullptr)
        value = atol(text);
    ++mCurColCount;
    LogError();
    return 0;
}

short CZIMdb_mySQL::doDBGetColAsChar(char* buffer, long& size)
{
    if (!ColumnReadable())
        return ReportError(kZIMErr_NotFound, "no such column in the current row");
    unsigned long length = 0;
    const char* value = CurrentValue(length);
    ZIMdb_CopyColumnText(buffer, size, value);
    ++mCurColCount;
    LogError();
    return 0;
}

short CZIMdb_mySQL::doDBGetColName(short column, CString& name)
{
    name.SetNil();
    if (mFields != nullptr && mResult != nullptr && column >= 1 &&
        column <= static_cast<short>(mysql_num_fields(mResult)))
        name.Set(mFields[column - 1].name);
    LogError();
    return 0;
}

short CZIMdb_mySQL::doDBGetColAsBinary(COS_Handle& data)
{
    long declared = 0;   // the length column before the bytes, which the bytes must have
    short code = GetCurColAsLong(declared);
    if (code == 0 && !ColumnReadable())
        code = ReportError(kZIMErr_NotFound, "no such column in the current row");
    if (code != 0)
        return code;
    // The value's own byte count, which the server sent with it: a length column that says
    // otherwise never makes the read go beyond the value, and fails it.
    unsigned long length = 0;
    const char* value = CurrentValue(length);
    ++mCurColCount;
    long count = value != nullptr ? static_cast<long>(length) : 0;
    if (!ZIMdb_CopyColumnBytes(data, value, count))
        return ReportError(kZIMErr_OutOfMemory, "the bytes could not be copied");
    return CheckBinaryLength(data, declared, count);
}
short CZIMdb_mySQL::doDBGetColDataLength(long&) { return 0; }
short CZIMdb_mySQL::doDBConnectionName(CString&) { return 0; }

short CZIMdb_mySQL::doDBGetColDisplaySize(short, short& size)
{
    size = 255;
    return 0;
}

// --- Tables ---------------------------------------------------------------------------------

short CZIMdb_mySQL::doDBGetAllTables(CString& names)
{
    mErrorText.SetNil();
    FreeResult();
    names.SetNil();
    if (mConnection == nullptr)
        return ReportError(kZIMErr_Missing, "mConnection is NULL.");
    SpeakTextEncoding();
    mResult = mysql_list_tables(mConnection, nullptr);
    mMaxColCount = mResult != nullptr ? static_cast<long>(mysql_num_fields(mResult)) : 0;
    mMaxRowCount = mResult != nullptr ? static_cast<long>(mysql_num_rows(mResult)) : 0;
    GetResultAsArray(names, const_cast<char*>("%s"));
    LogError();
    return 0;
}

short CZIMdb_mySQL::doDBGetAllColsFromTable(CString& columns, char* table)
{
    mErrorText.SetNil();
    columns.SetNil();
    // The name in backticks, its own backticks doubled: whatever it holds stays one name.
    std::string quoted = "`";
    for (const char* c = table != nullptr ? table : ""; *c != 0; ++c)
        quoted.append(*c == '`' ? 2 : 1, *c);
    quoted += '`';
    short code = Execf(const_cast<char*>("SHOW COLUMNS FROM %s"), quoted.c_str());
    if (code == 0)
        GetResultAsArray(columns, const_cast<char*>("%s\t%s"));
    LogError();
    return code;
}

// --- Blobs ----------------------------------------------------------------------------------

short CZIMdb_mySQL::doExecWithBlob(CString& sql, void* data, long length)
{
    mErrorText.SetNil();
    FreeResult();
    mAffecedRows = mMaxRowCount = mMaxColCount = 0;
    if (mConnection == nullptr)
        return ReportError(kZIMErr_Missing, "mConnection is NULL.");
    mCmdBuffer.Set(sql.Get());
    mCmdBuffer.SetEncoding(sql.GetEncoding());
    EncodeCmdBuffer();
    SpeakTextEncoding();
    MYSQL_STMT* statement = mysql_stmt_init(mConnection);
    if (statement == nullptr)
        return ReportError(kZIMErr_OutOfMemory, "mysql_stmt_init failed");
    int rc = mysql_stmt_prepare(statement, mCmdBuffer.Get(), static_cast<unsigned long>(mCmdBuffer.Len()));
    MYSQL_BIND bind;
    memset(&bind, 0, sizeof bind);
    char none = 0;
    unsigned long empty = 0;
    bind.buffer_type = MYSQL_TYPE_LONG_BLOB;
    bind.buffer = &none;     // the bytes follow in parts; none sent is an empty value
    bind.length = &empty;
    if (rc == 0 && mysql_stmt_param_count(statement) != 1) {
        mysql_stmt_close(statement);
        CZIMdb::doDBExecCmdBuffer();
        return ReportError(kZIMErr_ParamErr, "the blob statement needs exactly one parameter");
    }
    if (rc == 0)
        rc = mysql_stmt_bind_param(statement, &bind) ? 1 : 0;
    // In parts, never as one packet with the statement: the server refuses a value beyond
    // its packet limit with its reason at the execution, where one packet beyond the limit
    // would make it drop the connection.
    const char* bytes = static_cast<const char*>(data);
    unsigned long total = length > 0 && data != nullptr ? static_cast<unsigned long>(length) : 0;
    for (unsigned long sent = 0; rc == 0 && sent < total;) {
        unsigned long part = total - sent < kBlobPart ? total - sent : kBlobPart;
        rc = mysql_stmt_send_long_data(statement, 0, bytes + sent, part) ? 1 : 0;
        sent += part;
    }
    if (rc == 0)
        rc = mysql_stmt_execute(statement);
    short code = 0;
    if (rc != 0) {
        CString text(const_cast<char*>(mysql_stmt_error(statement)));
        code = static_cast<short>(mysql_stmt_errno(statement));
        doErrorMsg(code, text);
    } else {
        mAffecedRows = static_cast<long>(mysql_stmt_affected_rows(statement));
    }
    mysql_stmt_close(statement);
    CZIMdb::doDBExecCmdBuffer();
    return code;
}

short CZIMdb_mySQL::doExecWithBlob(CString& sql, COS_Handle& blob)
{
    char* bytes = blob.Lock();
    short code = doExecWithBlob(sql, bytes, blob.GetSize());
    blob.Unlock();
    return code;
}

short CZIMdb_mySQL::ExecWithBlobMSSQLServer(CString&, COS_Handle&) { return 0; }
short CZIMdb_mySQL::ExecWithBlobSybaseAnywhere(CString&, COS_Handle&) { return 0; }

// --- Dialect --------------------------------------------------------------------------------

short CZIMdb_mySQL::ZIMDb_VSprintfVerifySQLText(CString& text)
{
    const char* raw = text.Get();
    unsigned long length = static_cast<unsigned long>(text.Len());
    std::string escaped(length * 2 + 1, '\0');
    unsigned long written = 0;
    if (mConnection != nullptr) {
        written = mysql_real_escape_string(mConnection, escaped.data(), raw, length);
    } else {
        // No connection to ask: the characters the server treats specially, escaped.
        for (unsigned long i = 0; i < length; ++i) {
            char c = raw[i];
            const char* replacement = c == '\'' ? "\\'" : c == '"' ? "\\\"" : c == '\\' ? "\\\\"
                                      : c == '\n' ? "\\n" : c == '\r' ? "\\r" : c == '\032' ? "\\Z" : nullptr;
            if (replacement != nullptr) {
                escaped[written++] = replacement[0];
                escaped[written++] = replacement[1];
            } else {
                escaped[written++] = c;
            }
        }
    }
    escaped.resize(written);
    text.Set(escaped.data());
    return 1;
}
