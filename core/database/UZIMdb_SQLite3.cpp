// UZIMdb_SQLite3.cpp — the SQLite back end: login on a database file (with the chooser for
// a missing one), execution with the first row fetched at once, column reads, blobs,
// guarded transactions and cursors that share the database handle.
#include "database/UZIMdb_SQLite3.h"

#include <CoreFoundation/CoreFoundation.h>
#include <sqlite3.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "database/ZIMdb_ColumnText.h"
#include "database/ZIMdb_Hooks.h"
#include "database/ZIMdb_Paths.h"
#include "foundation/UOS_FileSystem.h"
#include "foundation/UOS_Handle.h"
#include "foundation/ZIM_CString.h"
#include "foundation/ZIM_globale.h"
#include "platform/ULogging.h"
#include "platform/UOS_ZIMMainLogging.h"

namespace {

constexpr char kSourceFile[] = "UZIMdb_SQLite3.cpp";

// The chooser of a database file: string list 30003, prompt item 0, filter item 5.
constexpr short kChooserList = 30003;
constexpr short kChooserPrompt = 0;
constexpr short kChooserFilter = 5;

// Text conversions: the buffer from its own encoding to UTF-8 (SQLite's text), a column's
// UTF-8 text to Mac Roman.
constexpr long kCurrentToUTF8 = 0x420;
constexpr long kUTF8ToMacRoman = 4098;

const char kNull[] = "null";

bool IsAscii(const char* text, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return false;
    return true;
}

// Whether the text after a statement holds nothing but blanks, semicolons and comments.
bool NothingFollows(sqlite3* db, const char* tail, const char* end)
{
    // Blanks and semicolons alone ("BEGIN;") are seen without asking the parser.
    while (tail != nullptr && tail < end && (*tail == ' ' || *tail == '\t' || *tail == '\r' || *tail == '\n' || *tail == ';'))
        ++tail;
    while (tail != nullptr && tail < end) {
        sqlite3_stmt* next = nullptr;
        const char* after = nullptr;
        int rc = sqlite3_prepare_v2(db, tail, static_cast<int>(end - tail), &next, &after);
        sqlite3_finalize(next);
        if (next != nullptr || rc != SQLITE_OK || after == tail)
            return false;
        tail = after;
    }
    return true;
}

bool FileExists(const char* posix)
{
    struct stat info;
    return stat(posix, &info) == 0 && S_ISREG(info.st_mode);
}

// Whether UTF-8 text has a Mac Roman form, character for character. The string's own
// conversion writes a stand-in for a character it cannot hold; a column must say so instead.
bool HasMacRomanForm(const char* utf8)
{
    size_t length = strlen(utf8);
    CFStringRef text = CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(utf8),
                                               static_cast<CFIndex>(length), kCFStringEncodingUTF8, false);
    if (text == nullptr)
        return false;   // not even UTF-8
    CFIndex characters = CFStringGetLength(text);
    CFIndex done = CFStringGetBytes(text, CFRangeMake(0, characters), kCFStringEncodingMacRoman, 0, false, nullptr,
                                    0, nullptr);
    CFRelease(text);
    return done == characters;
}

// Whether the statement drops something (a table, an index, a view, a trigger).
bool Drops(const char* sql)
{
    if (sql == nullptr)
        return false;
    while (*sql == ' ' || *sql == '\t' || *sql == '\r' || *sql == '\n')
        ++sql;
    return strncasecmp(sql, "drop", 4) == 0 && (sql[4] == ' ' || sql[4] == '\t' || sql[4] == '\r' || sql[4] == '\n');
}

}  // namespace

CZIMdb_SQLite3::CZIMdb_SQLite3(long fFlags) : CZIMdb(fFlags)
{
    mBindsValues = true;
}

CZIMdb_SQLite3::CZIMdb_SQLite3(CZIMdb_SQLite3& other)
    : CZIM_Debug(), CZIMdb(other), mDatabase(other.mDatabase), mCache(other.mCache)
{
    mBindsValues = true;
}

CZIMdb_SQLite3::~CZIMdb_SQLite3()
{
    Finalize();
    // A cursor leaves the kept statements to the connection it was made from.
    if (!mIsCursor)
        FinalizeCache();
    // The owner normally closes the database at logout; one deleted without a logout closes
    // it here instead of leaving the file open.
    if (!mIsCursor && mDatabase != nullptr)
        sqlite3_close_v2(mDatabase);
    mDatabase = nullptr;
}

void CZIMdb_SQLite3::StatementCache::Clear()
{
    for (auto& entry : entries)
        sqlite3_finalize(entry.second.statement);
    entries.clear();
}

void CZIMdb_SQLite3::GiveBack(sqlite3_stmt* statement)
{
    auto found = mCache->entries.find(mLentKey);
    if (found != mCache->entries.end() && found->second.usable && found->second.statement == nullptr &&
        sqlite3_db_handle(statement) == mCache->database)
        found->second.statement = statement;
    else
        sqlite3_finalize(statement);
}

void CZIMdb_SQLite3::Finalize()
{
    if (mStatement != nullptr && mStatementCached) {
        sqlite3_reset(mStatement);
        GiveBack(mStatement);
    } else if (mStatement != nullptr) {
        sqlite3_finalize(mStatement);
    }
    mStatement = nullptr;
    mStatementCached = false;
    mStepState = 0;
    mFinished = false;
}

void CZIMdb_SQLite3::FinalizeCache()
{
    if (mStatementCached)
        Finalize();
    mCache->Clear();
}

void CZIMdb_SQLite3::ToUTF8(std::string& text)
{
    if ((mFlags & (kZIMdb_UTF8 | kZIMdb_UTF16 | kZIMdb_UTF32)) != 0 || IsAscii(text.data(), text.size()))
        return;   // UTF-8 already, or ASCII, which reads the same in both
    CString converted(const_cast<char*>(text.c_str()));
    converted.SetEncoding(kZIMEncoding_MacRoman);
    converted.EncodeUTF(kCurrentToUTF8);
    text = converted.Get();
}

void CZIMdb_SQLite3::ToUTF8(CString& text)
{
    long encoding = text.GetEncoding();
    bool eightBit = encoding == kZIMEncoding_MacRoman || encoding == kZIMEncoding_UTF8;
    if (eightBit && IsAscii(text.Get(), static_cast<size_t>(text.Len())))
        text.SetEncoding(kZIMEncoding_UTF8);
    else
        text.EncodeUTF(kCurrentToUTF8);
}

short CZIMdb_SQLite3::LogError(short code)
{
    if (code == 0)
        return 0;
    CString message(const_cast<char*>(mDatabase != nullptr ? sqlite3_errmsg(mDatabase) : "no database"));
    doErrorMsg(code, message);
    return code;
}

CZIMdb* CZIMdb_SQLite3::doCreateCursor()
{
    auto* cursor = new (std::nothrow) CZIMdb_SQLite3(*this);
    if (cursor == nullptr) {
        ReportError(kZIMdbSQLite_CursorFailed, "cursor allocation failed");
        return nullptr;
    }
    cursor->MarkAsCursor();
    return cursor;
}

// --- Login and logout ----------------------------------------------------------------------

short CZIMdb_SQLite3::doDBLogin(char* user, char* password, CString* profile)
{
    CString port, path;
    if (profile != nullptr) {
        profile->GetProfileData(const_cast<char*>("Login"), const_cast<char*>("Port"), const_cast<char*>(""), port);
        profile->GetProfileData(const_cast<char*>("Login"), const_cast<char*>("TCPIP"), const_cast<char*>(""), path);
        profile->SetProfileData(const_cast<char*>("Login"), const_cast<char*>("Port"), const_cast<char*>(""));
    }
    const ZIMdb_Hooks& hooks = ZIMdb_GetHooks();
    short result = 0;
    CString posix;
    // A file that is not there is named to the user and asked for again, as often as it
    // takes: the user ends the loop by choosing a file that is there or by cancelling.
    for (;;) {
        if (path.IsNil()) {
            if (!hooks.selectFile(path, kChooserList, kChooserPrompt, kChooserFilter)) {
                doDBLogout(nullptr);
                return kZIMErr_Cancelled;
            }
            if (profile != nullptr)
                profile->SetProfileData(const_cast<char*>("Login"), const_cast<char*>("TCPIP"), path.Get());
        }
        result = CZIMdb::doDBLogin(user, password, profile);
        // A framework path (":TEMP:...") becomes the full path of its file, the one the
        // database opens and the message names.
        {
            COS_FileSystem translator(&path, 0);
        }
        if (ZIMdb_PosixPath(path.Get(), posix) != 0)
            posix.SetNil();
        if (!port.IsNil() || (!posix.IsNil() && FileExists(posix.Get())))
            break;
        CString message;
        message.Set(const_cast<char*>("Orlyn Database '"));
        message.Add(path.Get());
        message.Add(const_cast<char*>("' does not exist. Please select a valid one."));
        hooks.message(kZIMdbMsg_LoginError, message.Get());
        path.SetNil();
    }
    if (posix.IsNil())
        return ZIM_Fail(kZIMErr_PathConversion);
    // With a port the file may be made; it is never reached through a symbolic link then,
    // so a link planted in the temporary folder cannot redirect the new database.
    int flags = SQLITE_OPEN_READWRITE;
    if (!port.IsNil())
        flags |= SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW;
    Finalize();
    FinalizeCache();
    if (mDatabase != nullptr && !mIsCursor)
        sqlite3_close_v2(mDatabase);
    mDatabase = nullptr;
    // Cursors of the handle closed above keep their statements to themselves.
    if (mCache.use_count() > 1)
        mCache = std::make_shared<StatementCache>();
    int rc = sqlite3_open_v2(posix.Get(), &mDatabase, flags, nullptr);
    mCache->database = mDatabase;
    if (rc != SQLITE_OK) {
        // Reported and returned: a database that did not open is no successful login.
        LogError(static_cast<short>(rc));
        sqlite3_close_v2(mDatabase);
        mDatabase = nullptr;
        return static_cast<short>(rc);
    }
    Execf(const_cast<char*>("PRAGMA integrity_check"));
    return result;
}

short CZIMdb_SQLite3::doDBLogout(CString*)
{
    if (mDatabase == nullptr)
        return 0;
    doCommit();
    Finalize();
    if (!mIsCursor) {
        FinalizeCache();
        sqlite3_close_v2(mDatabase);
    }
    mDatabase = nullptr;
    return 0;
}

// --- Execution ------------------------------------------------------------------------------

short CZIMdb_SQLite3::Prepare(const char* sql, long length)
{
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(mDatabase, sql, static_cast<int>(length), &mStatement, &tail);
    if (rc != SQLITE_OK) {
        Finalize();
        return LogError(static_cast<short>(rc));
    }
    // SQLite compiles only the first statement of the text. What follows may be blanks,
    // semicolons and comments; a further statement is refused rather than silently dropped.
    if (!NothingFollows(mDatabase, tail, sql + length)) {
        Finalize();
        return ReportError(SQLITE_ERROR, "the command holds more than one statement");
    }
    return 0;
}

short CZIMdb_SQLite3::PrepareBoundForm(bool& used)
{
    used = false;
    auto found = mCache->entries.find(mBoundText);
    if (found != mCache->entries.end() && !found->second.usable)
        return 0;
    sqlite3_stmt* statement = nullptr;
    if (found != mCache->entries.end() && found->second.statement != nullptr) {
        statement = found->second.statement;   // lent until Finalize gives it back
        found->second.statement = nullptr;
    } else {
        // Not kept yet, or lent to another cursor of the handle: prepared here, and kept when
        // given back to an entry that holds none.
        if (found == mCache->entries.end() && mCache->entries.size() >= kCachedStatements)
            mCache->Clear();
        std::string sql = mBoundText;
        ToUTF8(sql);
        const char* tail = nullptr;
        int rc = sqlite3_prepare_v3(mDatabase, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                    &statement, &tail);
        bool usable = rc == SQLITE_OK && statement != nullptr &&
                      NothingFollows(mDatabase, tail, sql.data() + sql.size()) &&
                      sqlite3_bind_parameter_count(statement) == static_cast<int>(mBoundValues.size());
        if (found == mCache->entries.end()) {
            CachedStatement entry;
            entry.usable = usable;
            mCache->entries.emplace(mBoundText, entry);
        }
        if (!usable) {
            // A value in a place SQLite takes no parameter (a name, a type, a pragma) or
            // inside a quoted text: the spliced text runs, with its escaped values.
            sqlite3_finalize(statement);
            return 0;
        }
    }
    used = true;
    sqlite3_reset(statement);   // every parameter is bound again below
    mStatement = statement;
    mStatementCached = true;
    mLentKey = mBoundText;
    int rc = SQLITE_OK;
    for (size_t i = 0; i < mBoundValues.size() && rc == SQLITE_OK; ++i) {
        ZIMdbBoundValue& value = mBoundValues[i];
        if (!value.isText) {
            rc = sqlite3_bind_int64(statement, static_cast<int>(i + 1), value.number);
            continue;
        }
        ToUTF8(value.text);
        rc = sqlite3_bind_text(statement, static_cast<int>(i + 1), value.text.data(), static_cast<int>(value.text.size()),
                               SQLITE_TRANSIENT);
    }
    return LogError(static_cast<short>(rc));
}

short CZIMdb_SQLite3::doDBExecCmdBuffer()
{
    mCurColCount = mCurRowCount = mMaxColCount = mMaxRowCount = 0;
    EncodeCmdBuffer();
    Finalize();
    short code = 0;
    bool bound = false;
    if (mDatabase == nullptr) {
        code = ReportError(SQLITE_MISUSE, "no database");
    } else {
        // A composed command runs in its bound form where it has one: its values reach
        // SQLite as parameters, and the prepared statement is kept for the next such command.
        if (HasBoundForm() && !mBoundValues.empty())
            code = PrepareBoundForm(bound);
        if (!bound) {
            // SQLite takes UTF-8: a Mac Roman (or UTF-16, UTF-32) buffer is handed over as
            // UTF-8, so that the texts it stores read back through the column conversion.
            ToUTF8(mCmdBuffer);
            code = Prepare(mCmdBuffer.Get(), mCmdBuffer.Len());
        }
    }
    if (code == 0 && mStatement != nullptr) {
        mMaxRowCount = 1;
        mStepState = 0;
        code = doDBNextRow();
        if (code == 0) {
            mStepState = 100;
        } else if (code == kZIMdbSQLite_End) {
            mStepState = kZIMdbSQLite_End;
            code = 0;
        }
        mMaxColCount = sqlite3_column_count(mStatement);
    }
    const bool dropped = code == 0 && mStatement != nullptr && Drops(sqlite3_sql(mStatement));
    // The buffer is emptied before the commit, which composes its own command in it.
    CZIMdb::doDBExecCmdBuffer();
    if (code == 0)
        AutoCommit();
    // The kept statements that name what was dropped can never run again; a temporary sort
    // table gets a new name each time, so they would otherwise fill the cache until it is
    // flushed whole. The live ones are prepared again on their next use.
    if (dropped)
        FinalizeCache();
    return code;
}

short CZIMdb_SQLite3::doDBNextRow()
{
    if (mStepState == kZIMdbSQLite_End) {
        mStepState = 0;
        return kZIMdbSQLite_End;
    }
    if (mStepState == 100) {
        mStepState = 0;
        return 0;
    }
    // Once a statement has ended it stays ended: stepping it again would start it over and
    // hand out its rows a second time.
    if (mStatement == nullptr || mFinished)
        return kZIMdbSQLite_End;
    int rc = sqlite3_step(mStatement);
    if (rc == SQLITE_ROW)
        rc = 0;
    else if (rc == SQLITE_DONE)
        mFinished = true;
    else
        LogError(static_cast<short>(rc));
    ++mCurRowCount;
    mCurColCount = 0;
    return static_cast<short>(rc);
}

// --- Columns ----------------------------------------------------------------------------------

bool CZIMdb_SQLite3::ColumnReadable()
{
    return mStatement != nullptr && mCurColCount >= 0 && mCurColCount < sqlite3_column_count(mStatement);
}

short CZIMdb_SQLite3::doDBGetColDataLength(long& length)
{
    length = ColumnReadable() ? sqlite3_column_bytes(mStatement, static_cast<int>(mCurColCount)) : 0;
    return 0;
}

short CZIMdb_SQLite3::doDBGetColAsChar(char* buffer, long& size)
{
    if (!ColumnReadable())
        return SQLITE_RANGE;
    int col = static_cast<int>(mCurColCount++);
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(mStatement, col));
    ZIMdb_CopyColumnText(buffer, size, text != nullptr ? text : kNull);
    return 0;
}

short CZIMdb_SQLite3::doDBGetColAsLong(long& value)
{
    if (ColumnReadable() && sqlite3_column_type(mStatement, static_cast<int>(mCurColCount)) == SQLITE_INTEGER) {
        value = static_cast<long>(sqlite3_column_int64(mStatement, static_cast<int>(mCurColCount++)));
        return 0;   // the number its text would give, without the text
    }
    char text[256];
    long size = sizeof text;
    short code = doDBGetColAsChar(text, size);
    if (code != 0)
        return code;
    if (text[0] != 0)
        value = atol(text);
    return 0;
}

short CZIMdb_SQLite3::doDBGetColAsString(CString& text)
{
    if (!ColumnReadable())
        return SQLITE_RANGE;
    int col = static_cast<int>(mCurColCount++);
    const char* value = reinterpret_cast<const char*>(sqlite3_column_text(mStatement, col));
    text.Set(const_cast<char*>(value != nullptr ? value : kNull));
    text.SetEncoding(kZIMEncoding_UTF8);
    if ((mFlags & kZIMdb_UTF8) != 0)
        return 0;
    if (IsAscii(text.Get(), static_cast<size_t>(text.Len()))) {
        text.SetEncoding(kZIMEncoding_MacRoman);   // the same bytes in Mac Roman
        return 0;
    }
    bool convertible = HasMacRomanForm(text.Get());
    if (text.EncodeUTF(kUTF8ToMacRoman) == 0 || !convertible) {
        // Reported, so that a text that cannot be shown is not taken for an empty one.
        char message[128];
        snprintf(message, sizeof message, "the text of column %d has no Mac Roman form", col + 1);
        return ReportError(kZIMdbSQLite_TextNotMacRoman, message);
    }
    return 0;
}

short CZIMdb_SQLite3::doDBGetColAsBinary(COS_Handle& data)
{
    long length = 0;
    short code = GetCurColAsLong(length);   // the length column before the blob
    if (code != 0)
        return code;
    if (!ColumnReadable())
        return SQLITE_RANGE;
    int col = static_cast<int>(mCurColCount++);
    const void* bytes = sqlite3_column_blob(mStatement, col);
    long count = sqlite3_column_bytes(mStatement, col);
    if (!ZIMdb_CopyColumnBytes(data, bytes, count))
        return ReportError(kZIMdbSQLite_BlobCopyFailed, "the blob could not be copied");
    return CheckBinaryLength(data, length, count);
}

short CZIMdb_SQLite3::doDBGetColName(short column, CString& name)
{
    name.SetNil();
    const char* text = mStatement != nullptr ? sqlite3_column_name(mStatement, column - 1) : nullptr;
    if (text != nullptr)
        name.Set(const_cast<char*>(text));
    return 0;
}

short CZIMdb_SQLite3::doDBGetColDisplaySize(short, short& size)
{
    size = 15;
    return 0;
}

// --- Tables ---------------------------------------------------------------------------------

short CZIMdb_SQLite3::doDBGetAllTables(CString& names)
{
    CLoggingCallMethode scope(kZIMLog_Info, kZIMLogSource_Default, kSourceFile, __LINE__,
                              "CZIMdb_SQLite3::doDBGetAllTables");
    short code = Execf(const_cast<char*>("%s"),
                       "SELECT name FROM sqlite_master WHERE type like 'table%'  UNION ALL SELECT name FROM "
                       "sqlite_temp_master WHERE type like 'table%' ORDER BY name");
    if (code != 0)
        return code;
    return GetResultAsArray(names, const_cast<char*>("%s"));
}

short CZIMdb_SQLite3::doDBGetAllColsFromTable(CString& columns, char* table)
{
    CLoggingCallMethode scope(kZIMLog_Info, kZIMLogSource_Default, kSourceFile, __LINE__,
                              "CZIMdb_SQLite3::doDBGetAllColsFromTable");
    columns.SetNil();
    std::string quoted = QuotedIdentifier(table != nullptr ? table : "");
    if (Execf(const_cast<char*>("PRAGMA table_info(%s);"), quoted.c_str()) != 0)
        return 0;
    while (NextRow() == 0) {
        CString number, name, type;
        GetCurColAsString(number);
        GetCurColAsString(name);
        GetCurColAsString(type);
        columns.Add(name.Get());
        columns.Add(const_cast<char*>("\t"));
        columns.Add(type.Get());
        columns.Add(const_cast<char*>("\r"));
    }
    return 0;
}

// --- Blobs ----------------------------------------------------------------------------------

short CZIMdb_SQLite3::doExecWithBlob(CString& sql, void* data, long length)
{
    mCurColCount = mCurRowCount = mMaxColCount = mMaxRowCount = 0;
    Finalize();
    mCmdBuffer.Set(sql.Get());
    mCmdBuffer.SetEncoding(sql.GetEncoding());
    EncodeCmdBuffer();
    ToUTF8(mCmdBuffer);
    short code = mDatabase == nullptr ? ReportError(SQLITE_MISUSE, "no database")
                                      : Prepare(mCmdBuffer.Get(), mCmdBuffer.Len());
    if (code == 0) {
        mMaxRowCount = 1;
        // Copied at binding: the caller's bytes may go away before the statement does.
        int rc = sqlite3_bind_blob(mStatement, 1, data, static_cast<int>(length), SQLITE_TRANSIENT);
        if (rc == SQLITE_OK)
            rc = sqlite3_step(mStatement);
        if (rc == SQLITE_DONE || rc == SQLITE_ROW)
            rc = 0;
        code = LogError(static_cast<short>(rc));
        if (code == 0) {
            mCurColCount = 0;
            ++mCurRowCount;
            mMaxColCount = sqlite3_column_count(mStatement);
        }
    }
    CZIMdb::doDBExecCmdBuffer();
    if (code == 0)
        AutoCommit();
    return code;
}

// --- Transactions ---------------------------------------------------------------------------

short CZIMdb_SQLite3::GetAutoCommit()
{
    return mDatabase == nullptr ? 1 : static_cast<short>(sqlite3_get_autocommit(mDatabase));
}

short CZIMdb_SQLite3::AutoCommit()
{
    return (mFlags & kZIMdb_AutoCommit) != 0 ? doCommit() : 0;
}

short CZIMdb_SQLite3::doCommit()
{
    if (mDatabase == nullptr || GetAutoCommit() || mIsCursor || mCommitGuard != 0)
        return 0;
    mCommitGuard = 1;   // the execution of "commit" comes back here
    short code = Execf(const_cast<char*>("commit"));
    mCommitGuard = 0;
    return code;
}

short CZIMdb_SQLite3::doRollback()
{
    if (mDatabase == nullptr || GetAutoCommit() || mIsCursor)
        return 0;
    return Execf(const_cast<char*>("rollback"));
}

short CZIMdb_SQLite3::TurboExec(char* sql)
{
    if (mDatabase == nullptr)
        return SQLITE_MISUSE;
    return static_cast<short>(sqlite3_exec(mDatabase, sql, nullptr, nullptr, nullptr));
}

// --- Dialect, names and type names ----------------------------------------------------------

std::string CZIMdb_SQLite3::QuotedIdentifier(const std::string& name)
{
    std::string quoted = "\"";
    for (char c : name) {
        quoted += c;
        if (c == '"')
            quoted += c;
    }
    return quoted + "\"";
}

short CZIMdb_SQLite3::ZIMDb_VSprintfVerifySQLText(CString& text)
{
    const char* p = text.Get();
    if (strchr(p, '\'') == nullptr)
        return 1;   // nothing to double
    std::string doubled;
    doubled.reserve(strlen(p) + 8);
    for (const char* quote; (quote = strchr(p, '\'')) != nullptr; p = quote + 1)
        doubled.append(p, static_cast<size_t>(quote - p + 1)).append(1, '\'');
    doubled.append(p);
    text.Set(doubled.data());
    return 1;
}

short CZIMdb_SQLite3::GetTypeText(CString& name) { return name.Set(const_cast<char*>("TEXT")); }
short CZIMdb_SQLite3::GetTypeInt(CString& name) { return name.Set(const_cast<char*>("INTEGER")); }
short CZIMdb_SQLite3::GetTypeFloat(CString& name) { return name.Set(const_cast<char*>("REAL")); }
short CZIMdb_SQLite3::GetTypeDate(CString& name) { return name.Set(const_cast<char*>("TEXT")); }
