// UZIMdb_ODBC.cpp — the ODBC back end's driver-manager loading and resolution, login and
// logout, the data-source list, error reports, transactions and the connection's settings.
#include "database/UZIMdb_ODBC.h"

#include <CoreServices/Resources.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>
#include <strings.h>

#include <cctype>
#include <cstring>
#include <new>
#include <string>

#include "IApp_Tolvane.h"
#include "IOS_String.h"
#include "ZIM_ObjectIds.h"
#include "database/UZIMdb_SharedLibrary.h"
#include "database/ZIMdb_Recorders.h"
#include "foundation/UInPtr.h"
#include "foundation/ZIM_globale.h"

namespace {

// Talks to ODBC databases through function pointers taken from a library loaded at run time:
// LoadDynamic fills mEntries, and Call casts a slot to the ODBC function type. doDBLogin and
// doDBGetDSN load the library first; login then allocates the environment and connection handles
// and connects, and DBHiddenLogin connects again from the string that login kept. A cursor borrows
// its parent's handles and has its own statement and value buffer. The loaded libraries sit in
// gModules, shared by the process and counted per object. Driver failures are reported through
// RaiseError, while the callers here keep the driver's code as their own result.
constexpr char kSourceFile[] = "UZIMdb_ODBC.cpp";

// The libraries behind the two driver-manager names on this system.
std::string gManagerPath = "libodbc.so.2";
long gManagerWideWidth = 2;
std::string gConnectorPath;

// Per kind (0 the manager, 1 the connector): the loaded module and how many objects use it.
struct SharedModule {
    IOS_LoadModule* module = nullptr;
    long count = 0;
};
// A module stays loaded while its count is above zero. LoadDynamic and the cursor constructor add
// to the count, and DropModule takes away.
SharedModule gModules[2];

// The entry names in resolution order; the wide names where the connection sends wide text.
const char* const kEntryNames[CZIMdb_ODBC::kEntryCount] = {
    "SQLAllocEnv", "SQLFreeStmt", "SQLAllocStmt", "SQLSetStmtOption", "SQLGetStmtOption", "SQLError",
    "SQLSetConnectOption", "SQLPrepare", "SQLExecute", "SQLRowCount", "SQLNumResultCols", "SQLTransact",
    "SQLExecDirect", "SQLFetch", "SQLColAttributes", "SQLGetData", "SQLTables", "SQLColumns", "SQLAllocConnect",
    "SQLDriverConnect", "SQLDisconnect", "SQLFreeConnect", "SQLFreeEnv", "SQLGetInfo", "SQLBindParameter",
    "SQLParamData", "SQLPutData", "SQLGetStmtAttr", "SQLSetStmtAttr", "SQLDataSources"};
// The connector offers the entries up to SQLPutData only.
constexpr int kConnectorEntries = CZIMdb_ODBC::eGetStmtAttr;

void ReadProfile(CString& profile, const char* section, const char* key, CString& value)
{
    profile.GetProfileData(const_cast<char*>(section), const_cast<char*>(key), const_cast<char*>(""), value);
}

// SQL_SUCCESS_WITH_INFO is a success with a diagnostic attached, so testing for zero alone would
// turn good logins into failures.
bool Succeeded(SQLRETURN rc)
{
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

// One value of a connection string: as it is when it holds nothing the string's syntax
// reads, else in braces with its closing braces doubled, so that a ';' in a password
// cannot add an attribute.
std::string AttributeValue(const char* value)
{
    std::string text = value != nullptr ? value : "";
    // Blanks at either end also force braces, since a parser may trim them from a bare value. The
    // casts matter because isspace is undefined for negative char values, which bytes above 127
    // can be.
    bool plain = text.find_first_of(";{}=") == std::string::npos &&
                 (text.empty() || (!isspace(static_cast<unsigned char>(text.front())) &&
                                   !isspace(static_cast<unsigned char>(text.back()))));
    if (plain)
        return text;
    // Worked example: the value p;w} becomes {p;w}}}, where the first two closing braces stand for
    // the one in the value and the last ends it.
    std::string braced = "{";
    for (char c : text)
        braced.append(c == '}' ? 2 : 1, c);
    return braced + "}";
}

}  // namespace

// Walks the string one attribute at a time and copies those whose key is not a password key.
// DSN=a;PWD=x;UID=u gives DSN=a;UID=u. Null gives an empty result.
std::string ZIMdb_ODBCStringWithoutPassword(const char* completed)
{
    const std::string text = completed != nullptr ? completed : "";
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        // Whichever comes first decides the case: a '=' ends a key, while a ';' means the segment
        // has no value and ends right there. With neither, the segment runs to the end of the
        // text.
        size_t equals = text.find_first_of("=;", at);
        size_t end = equals != std::string::npos && text[equals] == '='
                         ? ZIMdb_ConnectionValueEnd(text, equals + 1, ";")
                         : (equals != std::string::npos ? equals : text.size());
        bool password = equals != std::string::npos && text[equals] == '=' &&
                        ZIMdb_IsPasswordKey(text.c_str() + at, equals - at);
        // Empty segments, as between two semicolons, are dropped, and the separator is written
        // only before a later attribute, so the result neither starts with a ';' nor doubles one.
        if (end > at && !password) {
            if (!out.empty())
                out += ';';
            out.append(text, at, end - at);
        }
        // Steps over the ';'. After the last segment this lands one past the size, which ends the
        // loop.
        at = end + 1;
    }
    return out;
}

// Call it before the first login. The paths are read only when a library is loaded, so a module
// already in use stays as it is until its last user lets go, while the width takes effect at once.
// Any width other than 4 counts as 2.
void ZIMdb_SetODBCLibraries(const char* managerPath, long managerWideWidth, const char* connectorPath)
{
    gManagerPath = managerPath != nullptr ? managerPath : "";
    gManagerWideWidth = managerWideWidth == 4 ? 4 : 2;
    gConnectorPath = connectorPath != nullptr ? connectorPath : "";
}

long CZIMdb_ODBC::ModuleUseCount(int which)
{
    return which == 0 || which == 1 ? gModules[which].count : 0;
}

// Remembers the resource file that is current now, because RestoreResFile puts this one back after
// driver calls. No library is loaded yet, so the entry table is still all null.
CZIMdb_ODBC::CZIMdb_ODBC(long fFlags) : CZIMdb(fFlags), mSavedResFile(CurResFile())
{
    mBindsValues = true;
    mValueBuffer.reset(new (std::nothrow) CString());
    if (mValueBuffer == nullptr || mValueBuffer->SetSize(kZIMdbODBCValueBuffer) != 0)
        ZIM_CONSTRUCT_FAILED(this);
}

// The environment and connection handles are borrowed, not duplicated: once the parent logs out,
// these copies point at freed handles, so cursors should be gone by then. mStatement and
// mConnected keep their defaults, so the cursor starts with no statement and does not count as
// connected.
CZIMdb_ODBC::CZIMdb_ODBC(CZIMdb_ODBC& other)
    : CZIM_Debug(), CZIMdb(other), mModule(other.mModule), mModuleKind(other.mModuleKind),
      mEnvironment(other.mEnvironment), mConnection(other.mConnection), mSavedResFile(other.mSavedResFile)
{
    mBindsValues = true;
    memcpy(mEntries, other.mEntries, sizeof mEntries);
    memcpy(mConnectionString, other.mConnectionString, sizeof mConnectionString);
    mManagerName.Set(other.mManagerName.Get());
    // The cursor holds its own share of the module, so the library stays loaded even if the parent
    // is destroyed first.
    if (mModuleKind >= 0)
        ++gModules[mModuleKind].count;
    mValueBuffer.reset(new (std::nothrow) CString());
    if (mValueBuffer == nullptr || mValueBuffer->SetSize(kZIMdbODBCValueBuffer) != 0)
        ZIM_CONSTRUCT_FAILED(this);
}

CZIMdb_ODBC::~CZIMdb_ODBC()
{
    // The driver manager must not go while it still holds this connection's handles.
    if (mConnected != 0 || mStatement != nullptr || (!mIsCursor && mEnvironment != nullptr))
        doDBLogout(nullptr);
    DropModule();
}

void CZIMdb_ODBC::Release()
{
    delete this;
}

// Gives back this object's share and unloads the library with the last one. Setting the kind to -1
// makes a second call harmless to the count, and clearing the table lets the null checks elsewhere
// stop calls into unloaded code.
void CZIMdb_ODBC::DropModule()
{
    if (mModuleKind >= 0) {
        SharedModule& shared = gModules[mModuleKind];
        if (--shared.count < 1 && shared.module != nullptr) {
            shared.module->UnLoad();
            shared.module->Release();
            shared.module = nullptr;
            shared.count = 0;
        }
    }
    mModuleKind = -1;
    mModule = nullptr;
    memset(mEntries, 0, sizeof mEntries);
}

// The current resource file is a setting of the whole process, so it is put back after calls into
// a driver that might have changed it.
void CZIMdb_ODBC::RestoreResFile()
{
    UseResFile(mSavedResFile);
}

CZIMdb* CZIMdb_ODBC::doCreateCursor()
{
    auto* cursor = new (std::nothrow) CZIMdb_ODBC(*this);
    if (cursor == nullptr)
        return nullptr;
    // The mark decides ownership: without it, destroying the cursor would disconnect and free the
    // parent's handles.
    cursor->MarkAsCursor();
    return cursor;
}

// Either flag selects the wide entry points. The size of a wide character comes from WideWidth,
// not from which of the two flags is set.
bool CZIMdb_ODBC::Wide() const
{
    return (mFlags & (kZIMdb_UTF16 | kZIMdb_UTF32)) != 0;
}

long CZIMdb_ODBC::WideWidth() const
{
    return mModuleKind == 1 ? 4 : gManagerWideWidth;
}

// For callers that treat any code other than 0 as a failure.
void CZIMdb_ODBC::ClearSQL_SUCCESS_WITH_INFO(short& code)
{
    if (code == SQL_SUCCESS_WITH_INFO)
        code = 0;
}

// --- Loading ---------------------------------------------------------------------------------

short CZIMdb_ODBC::LoadDynamic(char* name)
{
    const char* shown = name != nullptr ? name : "";
    int kind = strcmp(shown, kZIMdbODBCConnectorName) == 0 ? 1 : 0;
    // Moving to the other library gives up the share in the old one first, since an object holds
    // at most one.
    if (mModuleKind >= 0 && mModuleKind != kind)
        DropModule();
    SharedModule& shared = gModules[kind];
    if (shared.count < 1 || shared.module == nullptr) {
        auto* loader = new (std::nothrow) CZIMdb_SharedLibrary();
        if (loader == nullptr)
            return ZIM_Fail(kZIMErr_OutOfMemory);
        // The name only chooses between the two configured paths and serves in the error text; it
        // is never itself opened as a path.
        std::string path = kind == 1 ? gConnectorPath : gManagerPath;
        short code = loader->Load(path.data());
        if (code != 0) {
            // Nothing has been counted at this point, so the loader is released here and the
            // shared slot stays empty for a later try.
            loader->Release();
            ZIM_AddErrorf(kSourceFile, __LINE__, code, kZIMErr_ModuleLoad, "%s", shown);
            return ZIM_Fail(code);
        }
        shared.module = loader;
        shared.count = 0;
    }
    // One count per object, however often it logs in.
    if (mModuleKind != kind)
        ++shared.count;
    mModuleKind = kind;
    mModule = shared.module;
    memset(mEntries, 0, sizeof mEntries);
    // For the connector the loop stops before eGetStmtAttr, so the slots from there on stay null
    // and must be tested before use.
    int entries = kind == 1 ? kConnectorEntries : kEntryCount;
    for (int i = 0; i < entries; ++i) {
        std::string entry = kind == 1 ? "__" : "";
        entry += kEntryNames[i];
        // Only these three entries have a wide form here; the rest, the connect call and SQLError
        // among them, stay narrow on every connection. On a wide connection to the connector the
        // prepare slot resolves to __SQLPrepareW.
        if (Wide() && (i == ePrepare || i == eExecDirect || i == eDataSources))
            entry += 'W';
        mEntries[i] = mModule->GetProcAddress(entry.data());
        if (mEntries[i] == nullptr) {
            // Reported, and nothing of the module is called through a partial table.
            memset(mEntries, 0, sizeof mEntries);
            ZIM_AddErrorf(kSourceFile, __LINE__, 0, kZIMErr_EntryMissing, "%s", entry.c_str());
            return ZIM_Fail(kZIMErr_EntryMissing);
        }
    }
    return 0;
}

short CZIMdb_ODBC::LoadManagerOf(CString& profile)
{
    ReadProfile(profile, "ODBC-Setup", "DLL", mManagerName);
    if (mManagerName.IsNil())
        mManagerName.Set(const_cast<char*>(kZIMdbODBCManagerName));
    return LoadDynamic(mManagerName.Get());
}

// --- Errors ----------------------------------------------------------------------------------

short CZIMdb_ODBC::RaiseError(short code)
{
    if (code == SQL_SUCCESS || code == SQL_SUCCESS_WITH_INFO)
        return 0;
    CString text;
    short reported = code;
    short result = 0;
    // SQLError needs the handles and its entry point. Without them, as when data sources are
    // listed before a login, only the code can be reported.
    if (mEnvironment == nullptr || mConnection == nullptr || mEntries[eError] == nullptr) {
        text.Sprintf(const_cast<char*>("Error:[ODBC Init Failed:] OSError [%ld]"), static_cast<long>(code));
    } else {
        SQLCHAR state[8] = {};
        SQLCHAR message[256] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        // With a null statement the driver answers for the connection instead. Both buffers start
        // zeroed, so the text below is well formed even if SQLError fills in nothing.
        result = Call<decltype(&SQLError)>(eError)(mEnvironment, mConnection, mStatement, state, &native, message,
                                                   255, &length);
        text.Sprintf(const_cast<char*>("Error:[%s] State:[%s] Native:[%ld]"), reinterpret_cast<char*>(message),
                     reinterpret_cast<char*>(state), static_cast<long>(native));
        // The native code when it fits; a driver that gives none (or one too wide for the
        // code word) still has its error reported, under the call's code.
        if (native != 0 && native >= -32768 && native <= 32767)
            reported = static_cast<short>(native);
    }
    RestoreResFile();
    doErrorMsg(reported, text);
    return result;
}

// --- Login -----------------------------------------------------------------------------------

short CZIMdb_ODBC::doDBLogin(char* user, char* password, CString* profile)
{
    CString empty;
    CString& p = profile != nullptr ? *profile : empty;
    // Must come first, because every driver call below goes through the table this fills.
    short code = LoadManagerOf(p);
    if (code != 0)
        return code;
    CString given, dsn, prompt;
    ReadProfile(p, "ODBC-Setup", "ConnectionString", given);
    CZIMdb::doDBLogin(user, password, profile);

    code = Call<decltype(&SQLAllocEnv)>(eAllocEnv)(&mEnvironment);
    if (Succeeded(code))
        code = Call<decltype(&SQLAllocConnect)>(eAllocConnect)(mEnvironment, &mConnection);
    // The logout frees whichever handle was already made, so a failed login leaves none behind.
    if (!Succeeded(code)) {
        RaiseError(code);
        doDBLogout(profile);
        return code;
    }
    auto setOption = Call<decltype(&SQLSetConnectOption)>(eSetConnectOption);
    // Both options have to be set before connecting: the timeout governs the connect itself, and
    // the cursor library is chosen at that point. Their results are ignored, so a driver that
    // refuses them can still log in.
    setOption(mConnection, SQL_LOGIN_TIMEOUT, 150);
    setOption(mConnection, SQL_ODBC_CURSORS, SQL_CUR_USE_IF_NEEDED);

    ReadProfile(p, "ODBC-Setup", "SystemDSN", dsn);
    std::string in;
    bool hasUser = user != nullptr && user[0] != 0;
    // User sa, password p;w and data source Shop give UID=sa;PWD={p;w};DSN=Shop. With neither a
    // data source nor a user the string stays empty.
    if (!dsn.IsNil() || hasUser)
        in = "UID=" + AttributeValue(user) + ";PWD=" + AttributeValue(password);
    if (!dsn.IsNil())
        in += ";DSN=" + AttributeValue(dsn.Get());
    // A complete connection string in the profile replaces everything built above, including the
    // user and password passed in.
    if (!given.IsNil())
        in = given.Get();
    ReadProfile(p, "ODBC-Setup", "Prompt", prompt);
    SQLUSMALLINT completion = profile != nullptr && prompt.Compare(const_cast<char*>("NoPrompt")) != 0
                                  ? SQL_DRIVER_NOPROMPT
                                  : SQL_DRIVER_COMPLETE_REQUIRED;
    // No window to ask in: the driver completes from what it has.
    SQLSMALLINT length = 0;
    // Clearing the buffer and offering one byte less than its size keeps the completed string
    // terminated.
    memset(mConnectionString, 0, sizeof mConnectionString);
    code = Call<decltype(&SQLDriverConnect)>(eDriverConnect)(
        mConnection, nullptr, reinterpret_cast<SQLCHAR*>(in.data()), SQL_NTS,
        reinterpret_cast<SQLCHAR*>(mConnectionString), sizeof mConnectionString - 1, &length, completion);
    RaiseError(code);
    RestoreResFile();
    if (Succeeded(code)) {
        mConnected = 1;
        LearnDatabaseDialect();
        if ((mFlags & kZIMdb_AutoCommit) != 0)
            AutoCommitON();
        else
            AutoCommitOFF();
        if (profile != nullptr) {
            // Only the profile's copy loses the password. mConnectionString keeps the whole
            // string, because DBHiddenLogin connects with it.
            std::string kept = ZIMdb_ODBCStringWithoutPassword(mConnectionString);
            profile->SetProfileData(const_cast<char*>("ODBC-Setup"), const_cast<char*>("ConnectionString"),
                                    kept.data());
        }
        return 0;
    }
    RaiseError(code);
    doDBLogout(profile);
    ZIM_AddErrorf(kSourceFile, __LINE__, code, 0, "Login failed");
    return code;
}

// Shows no dialog; user and password come from the profile's Login section. doDBLogin always gets
// a profile from here, an empty temporary one if the caller passed null.
short CZIMdb_ODBC::doDBLoginWithDlog(CString* profile)
{
    CString empty;
    CString& p = profile != nullptr ? *profile : empty;
    CString user, password;
    ReadProfile(p, "Login", "User", user);
    ReadProfile(p, "Login", "Pass", password);
    return doDBLogin(user.Get(), password.Get(), &p);
}

// Opens a connection from the string completed by an earlier doDBLogin, without asking for
// anything. It loads no library itself, so the entry table must already be filled.
short CZIMdb_ODBC::DBHiddenLogin()
{
    if (mEntries[eAllocEnv] == nullptr)
        return ReportError(kZIMErr_Missing, "no driver manager loaded");
    short code = Call<decltype(&SQLAllocEnv)>(eAllocEnv)(&mEnvironment);
    if (Succeeded(code))
        code = Call<decltype(&SQLAllocConnect)>(eAllocConnect)(mEnvironment, &mConnection);
    if (!Succeeded(code)) {
        RaiseError(code);
        return code;
    }
    auto setOption = Call<decltype(&SQLSetConnectOption)>(eSetConnectOption);
    setOption(mConnection, SQL_LOGIN_TIMEOUT, 200);
    setOption(mConnection, SQL_ODBC_CURSORS, SQL_CUR_USE_IF_NEEDED);
    // Input is a copy because the driver writes the completed string back into mConnectionString
    // during the same call.
    std::string in = mConnectionString;
    SQLSMALLINT length = 0;
    code = Call<decltype(&SQLDriverConnect)>(eDriverConnect)(
        mConnection, nullptr, reinterpret_cast<SQLCHAR*>(in.data()), SQL_NTS,
        reinterpret_cast<SQLCHAR*>(mConnectionString), sizeof mConnectionString - 1, &length, SQL_DRIVER_NOPROMPT);
    if (Succeeded(code)) {
        mConnected = 1;
        LearnDatabaseDialect();
        // Only the off case needs a call, since a new ODBC connection starts with autocommit on.
        if ((mFlags & kZIMdb_AutoCommit) == 0)
            AutoCommitOFF();
        return 0;
    }
    RaiseError(code);
    doDBLogout(nullptr);
    return code;
}

// SQL_DROP frees the statement handle itself, not just its cursor, so the pointer is cleared even
// when there was nothing to call.
void CZIMdb_ODBC::DropStatement()
{
    if (mStatement != nullptr && mEntries[eFreeStmt] != nullptr)
        Call<decltype(&SQLFreeStmt)>(eFreeStmt)(mStatement, SQL_DROP);
    mStatement = nullptr;
}

// Works inward out as ODBC demands: statement, disconnect, connection handle, environment. A
// cursor drops only its statement and leaves the parent's handles alone. The result is that of
// freeing the connection, or 0 if there was none, so calling it twice does no harm.
short CZIMdb_ODBC::doDBLogout(CString*)
{
    short code = 0;
    DropStatement();
    if (!mIsCursor && mEntries[eDisconnect] != nullptr) {
        if (mConnected != 0) {
            mConnected = 0;
            Call<decltype(&SQLDisconnect)>(eDisconnect)(mConnection);
        }
        if (mConnection != nullptr)
            code = Call<decltype(&SQLFreeConnect)>(eFreeConnect)(mConnection);
        if (mEnvironment != nullptr)
            Call<decltype(&SQLFreeEnv)>(eFreeEnv)(mEnvironment);
    }
    if (!mIsCursor) {
        mConnection = nullptr;
        mEnvironment = nullptr;
        // Runs after the connection is cleared, so it falls back to the defaults instead of asking
        // the driver.
        LearnDatabaseDialect();   // none without a database
    }
    mConnected = 0;
    RestoreResFile();
    return code;
}

// --- Data sources ----------------------------------------------------------------------------

short CZIMdb_ODBC::doDBGetDSN(CString& list, long which, CString* profile)
{
    list.SetNil();
    if (Wide())
        list.SetEncoding(kZIMEncoding_UTF8);
    CString empty;
    CString& p = profile != nullptr ? *profile : empty;
    short code = LoadManagerOf(p);
    if (code != 0)
        return code;
    if (mEntries[eDataSources] == nullptr) {
        // The connector lists no data sources: reported, never called.
        ZIM_AddErrorf(kSourceFile, __LINE__, 0, kZIMErr_EntryMissing, "%s", kEntryNames[eDataSources]);
        return ZIM_Fail(kZIMErr_EntryMissing);
    }
    bool madeEnvironment = false;
    if (mEnvironment == nullptr) {
        code = Call<decltype(&SQLAllocEnv)>(eAllocEnv)(&mEnvironment);
        if (!Succeeded(code)) {
            mEnvironment = nullptr;
            ZIM_AddErrorf(kSourceFile, __LINE__, code, 0, "Get DSN failed");
            return code;
        }
        // Remembers that the environment was made here: one that belongs to an open login must
        // survive this call.
        madeEnvironment = true;
    }
    // The test for both bits has to come first, because 3 would also pass the test for bit 1
    // alone.
    SQLUSMALLINT direction = (which & 3) == 3 ? SQL_FETCH_FIRST
                             : (which & 1) != 0 ? SQL_FETCH_FIRST_USER
                             : (which & 2) != 0 ? SQL_FETCH_FIRST_SYSTEM
                                                : 0;
    // The wide entry is called through its own type; its buffers hold wide characters.
    auto sources = [this](SQLHENV environment, SQLUSMALLINT fetch, SQLCHAR* name, SQLSMALLINT nameRoom,
                          SQLSMALLINT* nameLength, SQLCHAR* description, SQLSMALLINT descriptionRoom,
                          SQLSMALLINT* descriptionLength) -> SQLRETURN {
        if (Wide())
            return Call<decltype(&SQLDataSourcesW)>(eDataSources)(
                environment, fetch, reinterpret_cast<SQLWCHAR*>(name), nameRoom, nameLength,
                reinterpret_cast<SQLWCHAR*>(description), descriptionRoom, descriptionLength);
        return Call<decltype(&SQLDataSources)>(eDataSources)(environment, fetch, name, nameRoom, nameLength,
                                                             description, descriptionRoom, descriptionLength);
    };
    // The name goes into the value buffer because DecodeString is handed only a length, not a
    // pointer.
    char* name = mValueBuffer->Get();
    alignas(4) SQLCHAR description[1024];   // wide characters on wide connections
    // Both buffers in characters of the call's width.
    long width = Wide() ? WideWidth() : 1;
    // The room is counted in characters: 1024 for narrow text, 512 at width 2 and 256 at width 4.
    SQLSMALLINT nameRoom = static_cast<SQLSMALLINT>(1024 / width);
    SQLSMALLINT descriptionRoom = static_cast<SQLSMALLINT>(sizeof description / width);
    SQLSMALLINT nameLength = 0, descriptionLength = 0;
    code = sources(mEnvironment, direction, reinterpret_cast<SQLCHAR*>(name), nameRoom, &nameLength, description,
                   descriptionRoom, &descriptionLength);
    while (Succeeded(code)) {
        CString entry;
        // This counts characters until it is multiplied by the width. A name that was cut is
        // reported with its full length, so the count is held to the room less its terminator: a
        // length of 600 with room 512 gives 511 characters, or 1022 bytes at width 2.
        long bytes = nameLength < nameRoom ? nameLength : nameRoom - 1;
        DecodeString(entry, bytes * width);
        list.AddCol(entry, 1);
        code = sources(mEnvironment, SQL_FETCH_NEXT, reinterpret_cast<SQLCHAR*>(name), nameRoom, &nameLength,
                       description, descriptionRoom, &descriptionLength);
    }
    // Running out of sources is the normal end of the loop, so it is turned into 0 before
    // RaiseError could report it.
    if (code == SQL_NO_DATA_FOUND)
        code = 0;
    RaiseError(code);
    RestoreResFile();
    ClearSQL_SUCCESS_WITH_INFO(code);
    if (madeEnvironment) {
        Call<decltype(&SQLFreeEnv)>(eFreeEnv)(mEnvironment);
        mEnvironment = nullptr;
    }
    if (code != 0)
        ZIM_AddErrorf(kSourceFile, __LINE__, code, 0, "Get DSN failed");
    return code;
}

// --- Transactions and settings ---------------------------------------------------------------

short CZIMdb_ODBC::SetAutoCommit(unsigned long on)
{
    if (mConnection == nullptr || mEntries[eSetConnectOption] == nullptr)
        return 0;
    auto setOption = Call<decltype(&SQLSetConnectOption)>(eSetConnectOption);
    short code = setOption(mConnection, SQL_AUTOCOMMIT, on);
    RestoreResFile();
    return code;
}

short CZIMdb_ODBC::AutoCommitON() { return SetAutoCommit(SQL_AUTOCOMMIT_ON); }
short CZIMdb_ODBC::AutoCommitOFF() { return SetAutoCommit(SQL_AUTOCOMMIT_OFF); }

// Ends the transaction for the whole connection. A cursor holds the same handles, so committing
// through it also commits its parent's work. Without a connection there is nothing to commit and
// the answer is 0.
short CZIMdb_ODBC::doCommit()
{
    if (mConnection == nullptr || mEntries[eTransact] == nullptr)
        return 0;
    short code = Call<decltype(&SQLTransact)>(eTransact)(mEnvironment, mConnection, SQL_COMMIT);
    ClearSQL_SUCCESS_WITH_INFO(code);
    RaiseError(code);
    return code;
}

// Has the same reach as doCommit: called on a cursor, it also undoes the uncommitted work of the
// parent and its other cursors.
short CZIMdb_ODBC::doRollback()
{
    if (mConnection == nullptr || mEntries[eTransact] == nullptr)
        return 0;
    short code = Call<decltype(&SQLTransact)>(eTransact)(mEnvironment, mConnection, SQL_ROLLBACK);
    ClearSQL_SUCCESS_WITH_INFO(code);
    RaiseError(code);
    return code;
}

short CZIMdb_ODBC::doDBConnectionName(CString& name)
{
    if (mConnection == nullptr || mEntries[eGetInfo] == nullptr)
        return ReportError(kZIMErr_Missing, "not logged in");
    name.SetSize(256);
    char* buffer = name.Get();
    SQLSMALLINT length = 0;
    short code = Call<decltype(&SQLGetInfo)>(eGetInfo)(mConnection, SQL_DATA_SOURCE_NAME, buffer, 256, &length);
    // A cut name is reported with its full length, so a length of 300 ends the text at index 255,
    // the last byte of the buffer.
    if (Succeeded(code))
        buffer[length >= 0 && length < 256 ? length : 255] = 0;
    else
        buffer[0] = 0;
    RaiseError(code);
    return code;
}

void CZIMdb_ODBC::LearnDatabaseDialect()
{
    // The defaults are set first, so a missing connection or a failed query leaves no trace of the
    // previous database.
    mIdentifierQuote = 0;
    mBytesType = "TEXT";
    if (mConnection == nullptr || mEntries[eGetInfo] == nullptr)
        return;
    auto getInfo = Call<decltype(&SQLGetInfo)>(eGetInfo);
    char quote[8] = {};
    SQLSMALLINT length = 0;
    short code = getInfo(mConnection, SQL_IDENTIFIER_QUOTE_CHAR, quote, sizeof quote, &length);
    // One character; a blank means the database has no quote for names.
    if (Succeeded(code) && length == 1 && quote[0] != ' ')
        mIdentifierQuote = quote[0];
    // A server of the MySQL family converts the bytes of a text column by its character set.
    char dbms[64] = {};
    // The buffer is zeroed and one byte is held back, so the name is terminated. Only the start is
    // compared, so a longer product name that begins this way matches too.
    code = getInfo(mConnection, SQL_DBMS_NAME, dbms, sizeof dbms - 1, &length);
    if (Succeeded(code) && (strncasecmp(dbms, "MySQL", 5) == 0 || strncasecmp(dbms, "MariaDB", 7) == 0))
        mBytesType = "LONGBLOB";
    RestoreResFile();
}

long CZIMdb_ODBC::GetCmdBufferLen()
{
    long length = mCmdBuffer.Len();
    // The link service of the product family knows the driver manager it was built with.
    // Its version 1 takes a command's length as the room of a text of four bytes a
    // character with its terminator; the buffer is given that room. Without the service
    // (none is built into this system), or with any other answer, the text's length holds.
    InPtr<IApp_Tolvane> links(kZIMObjTolvApp);
    InPtr<IOS_String> answer(kZIMObjString);
    if (links == nullptr || answer == nullptr)
        return length;
    links->GetNamedValue(const_cast<char*>("$iODBCversion$"), answer.operator->());
    if (answer->GetCellAsLong(1, 1) != 1)
        return length;
    // A command of 10 bytes gets room for 44: four bytes for each, and four more for a wide
    // terminator.
    long room = length * 4 + 4;
    mCmdBuffer.SetSize(room);
    return room;
}

// Turns O'Neil into O''Neil and answers 1, telling the caller to put quotes around it. The word
// NULL comes with 0, because in quotes it would be ordinary text.
short CZIMdb_ODBC::ZIMDb_VSprintfVerifySQLText(CString& text)
{
    if (text.IsNil()) {
        text.Set(const_cast<char*>("NULL"));
        return 0;
    }
    std::string doubled;
    for (const char* c = text.Get(); *c != 0; ++c)
        doubled.append(*c == '\'' ? 2 : 1, *c);
    text.Set(doubled.data());
    return 1;
}
