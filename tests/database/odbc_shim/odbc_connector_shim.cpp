// odbc_connector_shim.cpp — a stand-in for the connector library of the ODBC back end's tests:
// it exports the connector's "__"-prefixed entry points and forwards each to the driver
// manager it is linked with. Built twice: whole, and without "__SQLPutData" to show that a
// missing entry is reported and never called.
#include <sql.h>
#include <sqlext.h>

// Defines, with each use of the macro, one exported C function whose name is the given one with
// "__" in front, and whose body passes its arguments to the plain function and returns that
// SQLRETURN unchanged. No state is kept, so handles, buffers and length pointers go through as the
// caller gave them. extern "C" leaves the symbol unmangled, and default visibility exports it even
// from a build that hides symbols. QM_FORWARD(SQLFetch, (SQLHSTMT s), (s)) becomes
// __SQLFetch(SQLHSTMT s) { return SQLFetch (s); }.
#define QM_FORWARD(name, params, args) \
    extern "C" __attribute__((visibility("default"))) SQLRETURN SQL_API __##name params { return name args; }

// The parameter and argument lists carry their own parentheses, so their commas do not split the
// macro's three arguments. Keep both lists in the same order: neighbours of one type, such as the
// name and length pairs of SQLTables, would still compile when swapped. The types follow the ODBC
// headers; a narrower one, SQLINTEGER for SQLLEN say, would cut values on 64-bit builds.
QM_FORWARD(SQLAllocEnv, (SQLHENV* e), (e))
QM_FORWARD(SQLFreeStmt, (SQLHSTMT s, SQLUSMALLINT o), (s, o))
QM_FORWARD(SQLAllocStmt, (SQLHDBC c, SQLHSTMT* s), (c, s))
QM_FORWARD(SQLSetStmtOption, (SQLHSTMT s, SQLUSMALLINT o, SQLULEN v), (s, o, v))
QM_FORWARD(SQLGetStmtOption, (SQLHSTMT s, SQLUSMALLINT o, SQLPOINTER v), (s, o, v))
QM_FORWARD(SQLError, (SQLHENV e, SQLHDBC c, SQLHSTMT s, SQLCHAR* st, SQLINTEGER* n, SQLCHAR* m, SQLSMALLINT b,
                      SQLSMALLINT* l), (e, c, s, st, n, m, b, l))
QM_FORWARD(SQLSetConnectOption, (SQLHDBC c, SQLUSMALLINT o, SQLULEN v), (c, o, v))
QM_FORWARD(SQLPrepare, (SQLHSTMT s, SQLCHAR* t, SQLINTEGER l), (s, t, l))
QM_FORWARD(SQLExecute, (SQLHSTMT s), (s))
QM_FORWARD(SQLRowCount, (SQLHSTMT s, SQLLEN* n), (s, n))
QM_FORWARD(SQLNumResultCols, (SQLHSTMT s, SQLSMALLINT* n), (s, n))
QM_FORWARD(SQLTransact, (SQLHENV e, SQLHDBC c, SQLUSMALLINT t), (e, c, t))
QM_FORWARD(SQLExecDirect, (SQLHSTMT s, SQLCHAR* t, SQLINTEGER l), (s, t, l))
QM_FORWARD(SQLFetch, (SQLHSTMT s), (s))
QM_FORWARD(SQLColAttributes, (SQLHSTMT s, SQLUSMALLINT c, SQLUSMALLINT f, SQLPOINTER p, SQLSMALLINT b, SQLSMALLINT* l,
                              SQLLEN* n), (s, c, f, p, b, l, n))
QM_FORWARD(SQLGetData, (SQLHSTMT s, SQLUSMALLINT c, SQLSMALLINT t, SQLPOINTER p, SQLLEN b, SQLLEN* l),
           (s, c, t, p, b, l))
QM_FORWARD(SQLTables, (SQLHSTMT s, SQLCHAR* a, SQLSMALLINT al, SQLCHAR* b, SQLSMALLINT bl, SQLCHAR* c, SQLSMALLINT cl,
                       SQLCHAR* d, SQLSMALLINT dl), (s, a, al, b, bl, c, cl, d, dl))
QM_FORWARD(SQLColumns, (SQLHSTMT s, SQLCHAR* a, SQLSMALLINT al, SQLCHAR* b, SQLSMALLINT bl, SQLCHAR* c,
                        SQLSMALLINT cl, SQLCHAR* d, SQLSMALLINT dl), (s, a, al, b, bl, c, cl, d, dl))
QM_FORWARD(SQLAllocConnect, (SQLHENV e, SQLHDBC* c), (e, c))
QM_FORWARD(SQLDriverConnect, (SQLHDBC c, SQLHWND w, SQLCHAR* i, SQLSMALLINT il, SQLCHAR* o, SQLSMALLINT ob,
                              SQLSMALLINT* ol, SQLUSMALLINT d), (c, w, i, il, o, ob, ol, d))
QM_FORWARD(SQLDisconnect, (SQLHDBC c), (c))
QM_FORWARD(SQLFreeConnect, (SQLHDBC c), (c))
QM_FORWARD(SQLFreeEnv, (SQLHENV e), (e))
QM_FORWARD(SQLGetInfo, (SQLHDBC c, SQLUSMALLINT t, SQLPOINTER p, SQLSMALLINT b, SQLSMALLINT* l), (c, t, p, b, l))
QM_FORWARD(SQLBindParameter, (SQLHSTMT s, SQLUSMALLINT n, SQLSMALLINT io, SQLSMALLINT ct, SQLSMALLINT st, SQLULEN sz,
                              SQLSMALLINT d, SQLPOINTER p, SQLLEN b, SQLLEN* l), (s, n, io, ct, st, sz, d, p, b, l))
QM_FORWARD(SQLParamData, (SQLHSTMT s, SQLPOINTER* p), (s, p))
#ifndef QM_SHIM_WITHOUT_PUTDATA
QM_FORWARD(SQLPutData, (SQLHSTMT s, SQLPOINTER p, SQLLEN l), (s, p, l))
#endif
