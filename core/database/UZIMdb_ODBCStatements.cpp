// UZIMdb_ODBCStatements.cpp — the ODBC back end's statements: a new statement handle per
// command, direct, prepared and bound execution, rows, values read in parts of the value
// buffer, binary values, blob inserts and the table and column lists.
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "database/UZIMdb_ODBC.h"
#include "database/ZIMdb_ColumnText.h"
#include "foundation/UOS_Handle.h"
#include "foundation/ZIM_globale.h"

namespace {

constexpr char kSourceFile[] = "UZIMdb_ODBCStatements.cpp";

// Bytes sent at execution go to the driver in parts of this size.
constexpr SQLLEN kBlobPart = 1 << 20;

bool Succeeded(SQLRETURN rc)
{
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

}  // namespace

// --- Statements ------------------------------------------------------------------------------

short CZIMdb_ODBC::NewCursor()
{
    DropStatement();
    if (mConnection == nullptr || mEntries[eAllocStmt] == nullptr)
        return ReportError(kZIMErr_Missing, "not logged in");
    short code = Call<decltype(&SQLAllocStmt)>(eAllocStmt)(mConnection, &mStatement);
    if (!Succeeded(code)) {
        mStatement = nullptr;
        RaiseError(code);
        return code;
    }
    auto setOption = Call<decltype(&SQLSetStmtOption)>(eSetStmtOption);
    SQLULEN maxLength = 2147483647;
    code = setOption(mStatement, SQL_MAX_LENGTH, maxLength);
    if (!Succeeded(code)) {
        SQLULEN current = 0;
        if (!Succeeded(Call<decltype(&SQLGetStmtOption)>(eGetStmtOption)(mStatement, SQL_MAX_LENGTH, &current)))
            current = 127;
        code = setOption(mStatement, SQL_MAX_LENGTH, current);
        if (!Succeeded(code)) {
            char line[160];
            snprintf(line, sizeof line,
                     "iErr[%ld] = SQLSetStmtOption ( this->hstmt, SQL_MAX_LENGTH, fMaxLength [%ld] failed )",
                     static_cast<long>(code), static_cast<long>(current));
            ZIM_TraceInfo(line, kSourceFile, __LINE__);
        }
    }
    setOption(mStatement, SQL_ASYNC_ENABLE, SQL_ASYNC_ENABLE_OFF);
    setOption(mStatement, SQL_QUERY_TIMEOUT, 150);
    code = 0;
    if (mIsCursor) {
        if ((mFlags & kZIMdb_MSSQL) != 0)
            RaiseError(setOption(mStatement, SQL_CONCURRENCY, SQL_CONCUR_VALUES));
        code = setOption(mStatement, SQL_CURSOR_TYPE, SQL_CURSOR_FORWARD_ONLY);
        RaiseError(code);
        ClearSQL_SUCCESS_WITH_INFO(code);
    }
    RestoreResFile();
    return code;
}

void CZIMdb_ODBC::TakeStatementCounts()
{
    SQLLEN rows = 0;
    SQLSMALLINT columns = 0;
    Call<decltype(&SQLRowCount)>(eRowCount)(mStatement, &rows);
    mAffecedRows = static_cast<long>(rows);
    mCurRowCount = 1;
    mMaxColCount = Succeeded(Call<decltype(&SQLNumResultCols)>(eNumResultCols)(mStatement, &columns)) ? columns : 0;
}

short CZIMdb_ODBC::FinishExecution(short code)
{
    if (Succeeded(code)) {
        TakeStatementCounts();
        code = 0;
    }
    RaiseError(code);
    return code;
}

void CZIMdb_ODBC::PrepareCommandText(std::string& bytes, long& length)
{
    // The length handed to the driver is the one the buffer's length operation gives, which
    // may ask for room beyond the text: that room holds zeros, never what an older command
    // left in the buffer, and nothing is read past the text.
    long text = mCmdBuffer.Len();
    long room = GetCmdBufferLen();
    if (!Wide()) {
        length = room > text ? room : text;
        bytes.assign(mCmdBuffer.Get() != nullptr ? mCmdBuffer.Get() : "", static_cast<size_t>(text));
        bytes.resize(static_cast<size_t>(length) + 1, '\0');
        return;
    }
    // The wide entry points take the manager's own character width, whichever of the two
    // wide encodings the connection's flag asked for.
    long width = WideWidth();
    long have = mCmdBuffer.GetEncoding() == kZIMEncoding_UTF32 ? 4 : 2;
    if (have != width) {
        CString converted;
        converted.SetUTF(mCmdBuffer.Get(), text,
                         (have == 4 ? kZIMUTF_FromUTF32 : kZIMUTF_FromUTF16) |
                             (width == 4 ? kZIMUTF_ToUTF32 : kZIMUTF_ToUTF16));
        text = converted.Len();
        bytes.assign(converted.Get(), static_cast<size_t>(text * width));
    } else {
        bytes.assign(mCmdBuffer.Get(), static_cast<size_t>(text * width));
    }
    length = room > text ? room : text;
    bytes.resize(static_cast<size_t>((length + 1) * width), '\0');
}

std::string CZIMdb_ODBC::CallText(const std::string& text, long& characters)
{
    if (!Wide()) {
        characters = static_cast<long>(text.size());
        return std::string(text).append(1, '\0');
    }
    // Composed statements and their values are UTF-8 on wide connections.
    long width = WideWidth();
    CString converted;
    converted.SetUTF(const_cast<char*>(text.data()), static_cast<long>(text.size()),
                     kZIMUTF_FromUTF8 | (width == 4 ? kZIMUTF_ToUTF32 : kZIMUTF_ToUTF16));
    characters = text.empty() ? 0 : converted.Len();
    std::string bytes(characters > 0 ? converted.Get() : "", static_cast<size_t>(characters * width));
    return bytes.append(static_cast<size_t>(width), '\0');
}

// SQLPrepare and SQLExecDirect take the same arguments, and so do their wide forms.
static_assert(std::is_same_v<decltype(&SQLPrepare), decltype(&SQLExecDirect)>);
static_assert(std::is_same_v<decltype(&SQLPrepareW), decltype(&SQLExecDirectW)>);

short CZIMdb_ODBC::StatementTextCall(Entry entry, char* text, long length)
{
    // Wide text goes to the wide entry point through the wide entry's own type.
    if (Wide())
        return Call<decltype(&SQLPrepareW)>(entry)(mStatement, reinterpret_cast<SQLWCHAR*>(text),
                                                   static_cast<SQLINTEGER>(length));
    return Call<decltype(&SQLPrepare)>(entry)(mStatement, reinterpret_cast<SQLCHAR*>(text),
                                              static_cast<SQLINTEGER>(length));
}

short CZIMdb_ODBC::ExecBoundForm()
{
    // Every value goes as a parameter, in the width of the connection's text, so that no
    // value can change what the statement does, whatever quoting rules the server follows.
    short code = NewCursor();
    if (code == 0 && mStatement == nullptr)
        code = static_cast<short>(SQL_INVALID_HANDLE);
    long characters = 0;
    std::string sql = CallText(mBoundText, characters);
    if (code == 0)
        code = StatementTextCall(ePrepare, sql.data(), characters);
    const bool wide = Wide();
    const size_t terminator = wide ? static_cast<size_t>(WideWidth()) : 1;
    std::vector<SQLLEN> lengths(mBoundValues.size());
    std::vector<std::string> texts(mBoundValues.size());   // the values as the call takes them
    auto bind = Call<decltype(&SQLBindParameter)>(eBindParameter);
    for (size_t i = 0; i < mBoundValues.size() && Succeeded(code); ++i) {
        ZIMdbBoundValue& value = mBoundValues[i];
        auto index = static_cast<SQLUSMALLINT>(i + 1);
        if (value.isText) {
            long valueCharacters = 0;
            texts[i] = CallText(value.text, valueCharacters);
            lengths[i] = static_cast<SQLLEN>(texts[i].size() - terminator);
            code = bind(mStatement, index, SQL_PARAM_INPUT, wide ? SQL_C_WCHAR : SQL_C_CHAR,
                        wide ? SQL_WVARCHAR : SQL_VARCHAR, valueCharacters > 0 ? valueCharacters : 1, 0,
                        texts[i].data(), lengths[i], &lengths[i]);
        } else {
            lengths[i] = sizeof value.number;
            code = bind(mStatement, index, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &value.number, 0,
                        &lengths[i]);
        }
    }
    if (Succeeded(code))
        code = Call<decltype(&SQLExecute)>(eExecute)(mStatement);
    CZIMdb::doDBExecCmdBuffer();
    return FinishExecution(code);
}

short CZIMdb_ODBC::doDBExecCmdBuffer()
{
    mCurColCount = mCurRowCount = mMaxColCount = mMaxRowCount = mAffecedRows = 0;
    if (mConnection == nullptr || mEntries[eExecDirect] == nullptr) {
        CZIMdb::doDBExecCmdBuffer();
        return ReportError(kZIMErr_Missing, "not logged in");
    }
    if (HasBoundForm() && !mBoundValues.empty())
        return ExecBoundForm();
    EncodeCmdBuffer();
    std::string sql;
    long length = 0;
    PrepareCommandText(sql, length);
    if ((mFlags & kZIMdb_SybaseServer) != 0) {
        short code = ExecWithPrepare(sql.data(), length);
        CZIMdb::doDBExecCmdBuffer();
        return code;
    }
    NewCursor();
    short code = mStatement == nullptr ? static_cast<short>(SQL_INVALID_HANDLE)
                                       : StatementTextCall(eExecDirect, sql.data(), length);
    CZIMdb::doDBExecCmdBuffer();
    return FinishExecution(code);
}

short CZIMdb_ODBC::ExecWithPrepare(char* sql, long length)
{
    short code = NewCursor();
    if (code != 0 || mStatement == nullptr) {
        RaiseError(code);
        return code;
    }
    code = StatementTextCall(ePrepare, sql, length);
    if (Succeeded(code))
        code = Call<decltype(&SQLExecute)>(eExecute)(mStatement);
    return FinishExecution(code);
}

short CZIMdb_ODBC::doDBNextRow()
{
    if (mStatement == nullptr || mEntries[eFetch] == nullptr)
        return kZIMdbODBC_End;
    short code = Call<decltype(&SQLFetch)>(eFetch)(mStatement);
    mCurColCount = 1;
    ClearSQL_SUCCESS_WITH_INFO(code);
    if (code == 0)
        ++mCurRowCount;
    else if (code != kZIMdbODBC_End)
        RaiseError(code);
    return code;
}

// --- Values ----------------------------------------------------------------------------------

short CZIMdb_ODBC::DecodeString(CString& out, long length)
{
    return DecodeBytes(out, mValueBuffer->Get(), length);
}

short CZIMdb_ODBC::DecodeBytes(CString& out, const char* bytes, long length)
{
    if (length < 0)
        length = 0;
    if (Wide()) {
        long width = WideWidth();
        out.SetUTF(const_cast<char*>(bytes), length / width,
                   (width == 4 ? kZIMUTF_FromUTF32 : kZIMUTF_FromUTF16) | kZIMUTF_ToUTF8);
        out.SetEncoding(kZIMEncoding_UTF8);
    } else if ((mFlags & kZIMdb_UTF8) != 0) {
        out.Set(const_cast<char*>(bytes), 0, length);
        out.SetEncoding(kZIMEncoding_UTF8);
    } else {
        out.Set(const_cast<char*>(bytes), 0, length);
        out.SetEncoding(kZIMEncoding_MacRoman);
    }
    return 0;
}

short CZIMdb_ODBC::ReadText(CString& text, bool& isNull)
{
    isNull = false;
    text.SetNil();
    bool wide = Wide();
    SQLSMALLINT type = wide ? SQL_C_WCHAR : SQL_C_CHAR;
    long terminator = wide ? WideWidth() : 1;
    // What one call can hand over: the buffer less its terminator. The length the driver
    // answers is the value's whole remaining length and is never trusted beyond this.
    const long room = kZIMdbODBCValueRead - terminator;
    auto getData = Call<decltype(&SQLGetData)>(eGetData);
    char* buffer = mValueBuffer->Get();
    std::string whole;
    short code = 0;
    for (int part = 0;; ++part) {
        SQLLEN length = 0;
        code = getData(mStatement, static_cast<SQLUSMALLINT>(mCurColCount), type, buffer, kZIMdbODBCValueRead,
                       &length);
        if (code == SQL_NO_DATA_FOUND && part > 0) {
            code = 0;   // the value ended exactly at the end of the previous part
            break;
        }
        if (!Succeeded(code))
            break;
        if (length == SQL_NULL_DATA) {
            isNull = true;
            break;
        }
        bool complete = length != SQL_NO_TOTAL && length >= 0 && length <= room;
        long captured = complete ? static_cast<long>(length) : room;
        whole.append(buffer, static_cast<size_t>(captured));
        if (complete || code == SQL_SUCCESS)
            break;
    }
    if (Succeeded(code) && !isNull)
        DecodeBytes(text, whole.data(), static_cast<long>(whole.size()));
    if (isNull)
        DecodeBytes(text, "", 0);
    if (code == SQL_SUCCESS && (mFlags & kZIMdb_PrintfCmd) != 0) {
        WriteLog(const_cast<char*>("[%ld]"), static_cast<long>(whole.size()));
        WriteDataLog(text.Get());
        WriteDataLog(const_cast<char*>("\r"));
    }
    return code;
}

short CZIMdb_ODBC::doDBGetColAsString(CString& text)
{
    text.SetNil();
    if (mStatement == nullptr || mEntries[eGetData] == nullptr)
        return ReportError(kZIMErr_Missing, "no statement");
    bool isNull = false;
    short code = ReadText(text, isNull);
    ++mCurColCount;
    RaiseError(code);
    return code;
}

short CZIMdb_ODBC::doDBGetColAsChar(char* buffer, long& size)
{
    CString text;
    short code = doDBGetColAsString(text);
    ZIMdb_CopyColumnText(buffer, size, text.Get());
    return code;
}

short CZIMdb_ODBC::doDBGetColAsLong(long& value)
{
    if (mStatement == nullptr || mEntries[eGetData] == nullptr)
        return ReportError(kZIMErr_Missing, "no statement");
    // The driver writes a 32-bit integer: read into one of that size, then widened.
    int32_t number = 0;
    SQLLEN length = 0;
    short code = Call<decltype(&SQLGetData)>(eGetData)(mStatement, static_cast<SQLUSMALLINT>(mCurColCount++),
                                                       SQL_C_LONG, &number, sizeof number, &length);
    ClearSQL_SUCCESS_WITH_INFO(code);
    if (code == 0)
        value = length == SQL_NULL_DATA ? 0 : static_cast<long>(number);
    RaiseError(code);
    return code;
}

short CZIMdb_ODBC::doDBGetColAsBinary(COS_Handle& data)
{
    if (mStatement == nullptr || mEntries[eGetData] == nullptr)
        return ReportError(kZIMErr_Missing, "no statement");
    long declared = 0;
    short code = GetCurColAsLong(declared);   // the length column before the binary one
    if (code != 0)
        return code;
    auto getData = Call<decltype(&SQLGetData)>(eGetData);
    auto column = static_cast<SQLUSMALLINT>(mCurColCount);
    SQLLEN length = declared;
    if (declared < 1) {
        char probe = 0;
        code = getData(mStatement, column, SQL_C_BINARY, &probe, 0, &length);
        ClearSQL_SUCCESS_WITH_INFO(code);
    }
    long actual = 0;   // what the value holds: -1 for more than the length column gives
    if (code == 0 && length == SQL_NULL_DATA)
        data.SetSize(0);
    else if (code == 0 && length >= 0)
        code = ReadBinary(data, column, static_cast<long>(length), actual);
    ++mCurColCount;
    RaiseError(code);
    if (code == 0)
        code = CheckBinaryLength(data, declared, actual);
    return code;
}

short CZIMdb_ODBC::ReadBinary(COS_Handle& data, unsigned short column, long length, long& actual)
{
    // The handle grows with the parts the driver hands over (the first part bounded, each
    // next one as large as all before it), so a length column announcing more than comes
    // costs only what comes. No more than the announced length is read.
    constexpr long kFirstPart = 65536;
    auto getData = Call<decltype(&SQLGetData)>(eGetData);
    long room = length < kFirstPart ? length : kFirstPart;
    long have = 0;
    short code = 0;
    bool more = false;   // the value goes on beyond the length
    actual = 0;
    if (!data.SetSize(room))
        return kZIMErr_OutOfMemory;
    while (have < length) {
        if (have == room) {
            room = length - room < room ? length : 2 * room;
            if (!data.SetSize(room)) {
                code = kZIMErr_OutOfMemory;
                break;
            }
        }
        char* bytes = data.Lock();
        SQLLEN left = 0;   // what the value holds from this part on, as the driver says
        code = getData(mStatement, static_cast<SQLUSMALLINT>(column), SQL_C_BINARY, bytes + have, room - have, &left);
        data.Unlock();
        if (code == SQL_NO_DATA_FOUND && have > 0) {
            code = 0;   // the value ended exactly at the end of the previous part
            break;
        }
        if (!Succeeded(code))
            break;
        if (left == SQL_NULL_DATA) {
            have = 0;
            code = 0;
            break;
        }
        bool last = code == SQL_SUCCESS || (left != SQL_NO_TOTAL && left >= 0 && left <= room - have);
        have += left != SQL_NO_TOTAL && left >= 0 && left < room - have ? static_cast<long>(left) : room - have;
        more = !last && have == length;
        code = 0;
        if (last)
            break;
    }
    // A value that failed half-way keeps nothing: its bytes would be a part taken for the whole.
    data.SetSize(code == 0 ? have : 0);
    actual = more ? -1 : have;
    return code;
}

short CZIMdb_ODBC::ColumnAttributeNumber(long column, unsigned short field, long& number)
{
    number = 0;
    if (mStatement == nullptr || mEntries[eColAttributes] == nullptr)
        return 0;
    SQLLEN value = 0;
    short code = Call<decltype(&SQLColAttributes)>(eColAttributes)(
        mStatement, static_cast<SQLUSMALLINT>(column), static_cast<SQLUSMALLINT>(field), nullptr, 0, nullptr, &value);
    ClearSQL_SUCCESS_WITH_INFO(code);
    if (code == 0)
        number = static_cast<long>(value);
    RaiseError(code);
    return code;
}

short CZIMdb_ODBC::doDBGetColDataLength(long& length)
{
    return ColumnAttributeNumber(mCurColCount, SQL_COLUMN_LENGTH, length);
}

short CZIMdb_ODBC::doDBGetColDisplaySize(short column, short& size)
{
    long number = 0;
    short code = ColumnAttributeNumber(column, SQL_COLUMN_DISPLAY_SIZE, number);
    size = static_cast<short>(number > 32767 ? 32767 : number);
    return code;
}

short CZIMdb_ODBC::doDBGetColName(short column, CString& name)
{
    name.SetSize(256);
    name.SetNil();
    if (mStatement == nullptr || mEntries[eColAttributes] == nullptr)
        return 0;
    char label[256] = {};
    SQLSMALLINT length = 0;
    SQLLEN number = 0;
    short code = Call<decltype(&SQLColAttributes)>(eColAttributes)(
        mStatement, static_cast<SQLUSMALLINT>(column), SQL_COLUMN_LABEL, label, 255, &length, &number);
    ClearSQL_SUCCESS_WITH_INFO(code);
    label[255] = 0;
    if (code == 0)
        name.Set(label);
    RaiseError(code);
    return code;
}

// --- Tables ----------------------------------------------------------------------------------

short CZIMdb_ODBC::doDBGetAllTables(CString& names)
{
    names.SetNil();
    short code = NewCursor();
    if (code != 0 || mStatement == nullptr)
        return code != 0 ? code : ReportError(kZIMErr_Missing, "no statement");
    code = Call<decltype(&SQLTables)>(eTables)(mStatement, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0);
    return CatalogList(code, names, const_cast<char*>("%%%%%s\t%s"));
}

short CZIMdb_ODBC::CatalogList(short code, CString& list, char* rowFormat)
{
    ClearSQL_SUCCESS_WITH_INFO(code);
    if (code == 0) {
        SQLSMALLINT columns = 0;
        Call<decltype(&SQLNumResultCols)>(eNumResultCols)(mStatement, &columns);
        mMaxColCount = columns;
        code = GetResultAsArray(list, rowFormat);
    }
    RaiseError(code);
    return code;
}

short CZIMdb_ODBC::doDBGetAllColsFromTable(CString& columns, char* table)
{
    columns.SetNil();
    short code = NewCursor();
    if (code != 0 || mStatement == nullptr)
        return code != 0 ? code : ReportError(kZIMErr_Missing, "no statement");
    // The table name goes to the catalog call as a value, never into statement text.
    code = Call<decltype(&SQLColumns)>(eColumns)(mStatement, nullptr, 0, nullptr, 0,
                                                 reinterpret_cast<SQLCHAR*>(table != nullptr ? table : const_cast<char*>("")),
                                                 SQL_NTS, nullptr, 0);
    return CatalogList(code, columns, const_cast<char*>("%%%%%%%s\t%%%s"));
}

// --- Blobs -----------------------------------------------------------------------------------

short CZIMdb_ODBC::ExecBlob(CString& sql, char* bytes, long byteCount, bool atExecution)
{
    mCurColCount = mCurRowCount = mMaxColCount = mMaxRowCount = mAffecedRows = 0;
    short code = NewCursor();
    if (code != 0 || mStatement == nullptr)
        return code != 0 ? code : ReportError(kZIMErr_Missing, "no statement");
    SQLLEN size = byteCount > 0 ? byteCount : 0;
    char empty = 0;
    if (bytes == nullptr)
        bytes = &empty;
    mCmdBuffer.SetNil();
    SendCmd(sql.Get());
    EncodeCmdBuffer();
    std::string text;
    long length = 0;
    PrepareCommandText(text, length);
    code = StatementTextCall(ePrepare, text.data(), length);
    CZIMdb::doDBExecCmdBuffer();
    auto bind = Call<decltype(&SQLBindParameter)>(eBindParameter);
    SQLLEN indicator = size;
    if (Succeeded(code) && !atExecution) {
        code = bind(mStatement, 1, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_LONGVARBINARY, static_cast<SQLULEN>(size), 1,
                    bytes, size, &indicator);
        if (Succeeded(code))
            code = Call<decltype(&SQLExecute)>(eExecute)(mStatement);
    } else if (Succeeded(code)) {
        // The blob's size goes with the mark: drivers that need the length ahead (the
        // SQLite one among them) would otherwise keep an empty value.
        indicator = SQL_LEN_DATA_AT_EXEC(size);
        code = bind(mStatement, 1, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_LONGVARBINARY, 0, 0,
                    reinterpret_cast<SQLPOINTER>(static_cast<intptr_t>(1)), 0, &indicator);
        if (Succeeded(code))
            code = Call<decltype(&SQLExecute)>(eExecute)(mStatement);
        if (code == SQL_NEED_DATA) {
            SQLPOINTER token = nullptr;
            code = Call<decltype(&SQLParamData)>(eParamData)(mStatement, &token);
            while (code == SQL_NEED_DATA) {
                // In parts: a driver may pass each on as a packet of its own, and a server
                // refuses a value beyond its packet limit with its reason where one packet
                // beyond the limit would make it drop the connection. A refused part ends the
                // insert with the driver's code, not as a success.
                SQLLEN sent = 0;
                do {
                    SQLLEN part = size - sent < kBlobPart ? size - sent : kBlobPart;
                    code = Call<decltype(&SQLPutData)>(ePutData)(mStatement, bytes + sent, part);
                    sent += part;
                } while (Succeeded(code) && sent < size);
                if (!Succeeded(code))
                    break;
                code = Call<decltype(&SQLParamData)>(eParamData)(mStatement, &token);
            }
        }
    }
    if (Succeeded(code)) {
        SQLLEN rows = 0;
        Call<decltype(&SQLRowCount)>(eRowCount)(mStatement, &rows);
        mMaxRowCount = static_cast<long>(rows);
        mAffecedRows = static_cast<long>(rows);
        mCurRowCount = 1;
    }
    ClearSQL_SUCCESS_WITH_INFO(code);
    RaiseError(code);
    return code;
}

short CZIMdb_ODBC::ExecBlob(CString& sql, COS_Handle& blob, bool atExecution)
{
    char* bytes = blob.Lock();
    short code = ExecBlob(sql, bytes, blob.GetSize(), atExecution);
    blob.Unlock();
    return code;
}

short CZIMdb_ODBC::ExecWithBlobMSSQLServer(CString& sql, COS_Handle& blob)
{
    return ExecBlob(sql, blob, false);
}

short CZIMdb_ODBC::ExecWithBlobSybaseAnywhere(CString& sql, COS_Handle& blob)
{
    return ExecBlob(sql, blob, true);
}

short CZIMdb_ODBC::doExecWithBlob(CString& sql, COS_Handle& blob)
{
    return ExecBlob(sql, blob, (mFlags & kZIMdb_MSSQL) == 0);
}

short CZIMdb_ODBC::doExecWithBlob(CString& sql, void* data, long length)
{
    return ExecBlob(sql, static_cast<char*>(data), length, (mFlags & kZIMdb_MSSQL) == 0);
}
