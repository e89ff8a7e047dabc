// fake_odbc_driver.cpp — a driver manager of the fuzz targets' own, loaded by the ODBC back
// end like the real one: every call succeeds but those that answer a result, which take their
// answer from a byte script the target hands over (QMFakeOdbcScript). Result codes, column
// and row counts, value lengths and bytes all come from the script; the driver never writes
// beyond the buffer it is given, as a driver must not, and answers lengths as it likes, as a
// driver may. An exhausted script answers "no data".
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <cstdint>
#include <cstring>

namespace {

const uint8_t* gAt = nullptr;
const uint8_t* gEnd = nullptr;
int gHandle = 0;   // the address every handle takes

bool More() { return gAt < gEnd; }

uint8_t Byte()
{
    return gAt < gEnd ? *gAt++ : 0;
}

uint32_t Word()
{
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i)
        w = w << 8 | Byte();
    return w;
}

// A result code: mostly success, sometimes with information, no data or an error.
SQLRETURN Code(uint8_t b)
{
    static const SQLRETURN codes[8] = {SQL_SUCCESS, SQL_SUCCESS, SQL_SUCCESS, SQL_SUCCESS_WITH_INFO,
                                       SQL_SUCCESS_WITH_INFO, SQL_NO_DATA, SQL_ERROR, SQL_INVALID_HANDLE};
    return codes[b & 7];
}

// The length a driver answers for n bytes of value: the truth, SQL NULL, "no total", or a
// length far beyond what it hands over.
SQLLEN Indicator(uint8_t b, size_t n)
{
    switch ((b >> 3) & 3) {
    case 0: return static_cast<SQLLEN>(n);
    case 1: return SQL_NULL_DATA;
    case 2: return SQL_NO_TOTAL;
    default: return static_cast<SQLLEN>(n) + static_cast<SQLLEN>(Word());
    }
}

}  // namespace

#define QM_EXPORT extern "C" __attribute__((visibility("default")))

QM_EXPORT void QMFakeOdbcScript(const uint8_t* data, size_t size)
{
    gAt = data;
    gEnd = data + size;
}

QM_EXPORT SQLRETURN SQL_API SQLAllocEnv(SQLHENV* e) { *e = &gHandle; return SQL_SUCCESS; }
QM_EXPORT SQLRETURN SQL_API SQLAllocConnect(SQLHENV, SQLHDBC* c) { *c = &gHandle; return SQL_SUCCESS; }
QM_EXPORT SQLRETURN SQL_API SQLAllocStmt(SQLHDBC, SQLHSTMT* s) { *s = &gHandle; return SQL_SUCCESS; }
QM_EXPORT SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT, SQLUSMALLINT) { return SQL_SUCCESS; }
QM_EXPORT SQLRETURN SQL_API SQLFreeConnect(SQLHDBC) { return SQL_SUCCESS; }
QM_EXPORT SQLRETURN SQL_API SQLFreeEnv(SQLHENV) { return SQL_SUCCESS; }
QM_EXPORT SQLRETURN SQL_API SQLDisconnect(SQLHDBC) { return SQL_SUCCESS; }
QM_EXPORT SQLRETURN SQL_API SQLSetStmtOption(SQLHSTMT, SQLUSMALLINT, SQLULEN) { return SQL_SUCCESS; }
QM_EXPORT SQLRETURN SQL_API SQLGetStmtOption(SQLHSTMT, SQLUSMALLINT, SQLPOINTER) { return SQL_ERROR; }
QM_EXPORT SQLRETURN SQL_API SQLSetConnectOption(SQLHDBC, SQLUSMALLINT, SQLULEN) { return SQL_SUCCESS; }
QM_EXPORT SQLRETURN SQL_API SQLSetStmtAttr(SQLHSTMT, SQLINTEGER, SQLPOINTER, SQLINTEGER) { return SQL_SUCCESS; }
QM_EXPORT SQLRETURN SQL_API SQLGetStmtAttr(SQLHSTMT, SQLINTEGER, SQLPOINTER, SQLINTEGER, SQLINTEGER*) { return SQL_ERROR; }
QM_EXPORT SQLRETURN SQL_API SQLTransact(SQLHENV, SQLHDBC, SQLUSMALLINT) { return SQL_SUCCESS; }
QM_EXPORT SQLRETURN SQL_API SQLGetInfo(SQLHDBC, SQLUSMALLINT, SQLPOINTER, SQLSMALLINT, SQLSMALLINT*) { return SQL_ERROR; }
QM_EXPORT SQLRETURN SQL_API SQLPrepare(SQLHSTMT, SQLCHAR*, SQLINTEGER) { return SQL_SUCCESS; }
QM_EXPORT SQLRETURN SQL_API SQLPrepareW(SQLHSTMT, SQLWCHAR*, SQLINTEGER) { return SQL_SUCCESS; }
QM_EXPORT SQLRETURN SQL_API SQLExecute(SQLHSTMT) { return SQL_SUCCESS; }
QM_EXPORT SQLRETURN SQL_API SQLBindParameter(SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLULEN,
                                             SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*) { return SQL_SUCCESS; }
QM_EXPORT SQLRETURN SQL_API SQLParamData(SQLHSTMT, SQLPOINTER*) { return SQL_SUCCESS; }
QM_EXPORT SQLRETURN SQL_API SQLPutData(SQLHSTMT, SQLPOINTER, SQLLEN) { return SQL_SUCCESS; }
QM_EXPORT SQLRETURN SQL_API SQLTables(SQLHSTMT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT,
                                      SQLCHAR*, SQLSMALLINT) { return SQL_SUCCESS; }
QM_EXPORT SQLRETURN SQL_API SQLColumns(SQLHSTMT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT,
                                       SQLCHAR*, SQLSMALLINT) { return SQL_SUCCESS; }
QM_EXPORT SQLRETURN SQL_API SQLDataSources(SQLHENV, SQLUSMALLINT, SQLCHAR*, SQLSMALLINT, SQLSMALLINT*, SQLCHAR*,
                                           SQLSMALLINT, SQLSMALLINT*) { return SQL_NO_DATA; }
QM_EXPORT SQLRETURN SQL_API SQLDataSourcesW(SQLHENV, SQLUSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*, SQLWCHAR*,
                                            SQLSMALLINT, SQLSMALLINT*) { return SQL_NO_DATA; }
QM_EXPORT SQLRETURN SQL_API SQLError(SQLHENV, SQLHDBC, SQLHSTMT, SQLCHAR* state, SQLINTEGER* native, SQLCHAR* message,
                                     SQLSMALLINT room, SQLSMALLINT* length)
{
    // A message filling the buffer to the last byte, terminated, and a native code.
    if (state != nullptr)
        memcpy(state, "HY000", 6);
    if (native != nullptr)
        *native = static_cast<SQLINTEGER>(Word());
    if (message != nullptr && room > 0) {
        memset(message, 'e', static_cast<size_t>(room - 1));
        message[room - 1] = 0;
    }
    if (length != nullptr)
        *length = room > 0 ? static_cast<SQLSMALLINT>(room - 1) : 0;
    return SQL_SUCCESS;
}
QM_EXPORT SQLRETURN SQL_API SQLDriverConnect(SQLHDBC, SQLHWND, SQLCHAR*, SQLSMALLINT, SQLCHAR* out, SQLSMALLINT room,
                                             SQLSMALLINT* length, SQLUSMALLINT)
{
    if (out != nullptr && room > 0)
        out[0] = 0;
    if (length != nullptr)
        *length = 0;
    return SQL_SUCCESS;
}

QM_EXPORT SQLRETURN SQL_API SQLExecDirect(SQLHSTMT, SQLCHAR*, SQLINTEGER) { return Code(Byte()); }
QM_EXPORT SQLRETURN SQL_API SQLExecDirectW(SQLHSTMT, SQLWCHAR*, SQLINTEGER) { return Code(Byte()); }
QM_EXPORT SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT, SQLSMALLINT* n)
{
    *n = static_cast<SQLSMALLINT>(static_cast<int8_t>(Byte()));
    return SQL_SUCCESS;
}
QM_EXPORT SQLRETURN SQL_API SQLRowCount(SQLHSTMT, SQLLEN* n)
{
    *n = static_cast<SQLLEN>(static_cast<int32_t>(Word()));
    return SQL_SUCCESS;
}
QM_EXPORT SQLRETURN SQL_API SQLFetch(SQLHSTMT)
{
    return More() ? Code(Byte()) : SQL_NO_DATA;
}
QM_EXPORT SQLRETURN SQL_API SQLColAttributes(SQLHSTMT, SQLUSMALLINT, SQLUSMALLINT, SQLPOINTER, SQLSMALLINT,
                                             SQLSMALLINT* length, SQLLEN* number)
{
    if (length != nullptr)
        *length = 0;
    if (number != nullptr)
        *number = static_cast<SQLLEN>(static_cast<int32_t>(Word()));
    return SQL_SUCCESS;
}
// One value: a control byte (result code, kind of length), the number of value bytes the
// script holds for it (one byte), then those bytes. Text is handed over as a driver does:
// what fits the buffer less its terminator, then the terminator; binary what fits; a fixed
// type its own size.
QM_EXPORT SQLRETURN SQL_API SQLGetData(SQLHSTMT, SQLUSMALLINT, SQLSMALLINT type, SQLPOINTER target, SQLLEN room,
                                       SQLLEN* indicator)
{
    if (!More())
        return SQL_NO_DATA;
    uint8_t control = Byte();
    size_t n = Byte();
    if (n > static_cast<size_t>(gEnd - gAt))
        n = static_cast<size_t>(gEnd - gAt);
    const uint8_t* bytes = gAt;
    gAt += n;
    SQLRETURN code = Code(control);
    if (target == nullptr || code == SQL_ERROR || code == SQL_INVALID_HANDLE || code == SQL_NO_DATA) {
        if (indicator != nullptr)
            *indicator = Indicator(control, n);
        return code;
    }
    if (type == SQL_C_LONG) {
        int32_t v = 0;
        memcpy(&v, bytes, n < sizeof v ? n : sizeof v);
        memcpy(target, &v, sizeof v);
        if (indicator != nullptr)
            *indicator = (control & 0x18) == 0x08 ? SQL_NULL_DATA : static_cast<SQLLEN>(sizeof v);
        return code;
    }
    size_t terminator = type == SQL_C_CHAR ? 1 : type == SQL_C_WCHAR ? sizeof(SQLWCHAR) : 0;
    size_t fits = room > 0 && static_cast<size_t>(room) > terminator ? static_cast<size_t>(room) - terminator : 0;
    size_t put = n < fits ? n : fits;
    if (room > 0) {
        memcpy(target, bytes, put);
        if (terminator > 0 && put + terminator <= static_cast<size_t>(room))
            memset(static_cast<char*>(target) + put, 0, terminator);
    }
    // A driver that hands over the whole value says how long it was (or that it was NULL);
    // one that filled the buffer and holds more may say anything about the rest.
    if (indicator != nullptr)
        *indicator = put < n || room <= 0 ? Indicator(control, n)
                                          : (control & 0x18) == 0x08 ? SQL_NULL_DATA : static_cast<SQLLEN>(n);
    return code;
}
