// UZIMdb.cpp — CZIMdb: construction and the cursor copy, the base virtual operations, the
// command buffer and its execution, and the common login that reads the profile's flags.
#include "database/UZIMdb.h"

#include <new>

#include "database/UZIM_SqlDebugLog.h"
#include "foundation/UFile.h"
#include "foundation/UOS_Handle.h"
#include "foundation/ZIM_globale.h"
#include "platform/ULogging.h"
#include "platform/UOS_ZIMMainLogging.h"

namespace {

constexpr char kSourceFile[] = "UZIMdb.cpp";

// Conversions of CString::EncodeUTF: the string's own 8-bit text to UTF-8, UTF-16, UTF-32.
constexpr long kToUTF8 = 0x402;
constexpr long kToUTF16 = 0x802;
constexpr long kToUTF32 = 0x4002;

// A null value asks only whether the key holds text, so "Off" or "0" counts just as much as "On".
// Otherwise the answer is whether Compare gives a nonzero result for the text read. The fallback
// deflt is handed to the profile lookup and takes part in the same test.
bool Has(CString& profile, const char* section, const char* key, const char* value, const char* deflt = "")
{
    CString read;
    profile.GetProfileData(const_cast<char*>(section), const_cast<char*>(key), const_cast<char*>(deflt), read);
    return value == nullptr ? !read.IsNil() : read.Compare(const_cast<char*>(value)) != 0;
}

}  // namespace

// The command buffer keeps its storage between commands: it is filled and emptied for
// every execution.
constexpr long kCmdBufferRoom = 4096;

CZIMdb::CZIMdb(long fFlags)
    : mCmdBuffer(const_cast<char*>(""), kCmdBufferRoom, 1),
      mFlags(fFlags),
      mFormatArgument(const_cast<char*>(""), kCmdBufferRoom, 1)
{
    // Registered from the constructor body, once the initialisers have run, because registration
    // lets another connection's login find this one through its DebugDataDB entry.
    RegisterConnection();
}

// The copy takes over the log file pointer itself, not a second file. It must therefore be marked
// as a cursor before it is destroyed, or both destructors would close and delete the same file.
// The profile and the bound form of the command are not copied, only the composed text, the
// counts, the flags and the cached type and quote names.
CZIMdb::CZIMdb(CZIMdb& other)
    : CZIM_Debug(),
      mCmdBuffer(const_cast<char*>(""), kCmdBufferRoom, 1),
      mLogFile(other.mLogFile),
      mCurColCount(other.mCurColCount),
      mCurRowCount(other.mCurRowCount),
      mMaxColCount(other.mMaxColCount),
      mMaxRowCount(other.mMaxRowCount),
      mFlags(other.mFlags),
      mIdentifierQuote(other.mIdentifierQuote),
      mBytesType(other.mBytesType),
      mFormatArgument(const_cast<char*>(""), kCmdBufferRoom, 1)
{
    // Set receives a bare character pointer, which carries no encoding, so the encoding is copied
    // in a step of its own.
    mCmdBuffer.Set(other.mCmdBuffer.Get());
    mCmdBuffer.SetEncoding(other.mCmdBuffer.GetEncoding());
    // The copy gets its own data log object through CopyForCursor, since every destructor deletes
    // mSqlDataLog whether or not it belongs to a cursor.
    if ((mFlags & (kZIMdb_RecordToFile | kZIMdb_RecordToDB)) != 0 && other.mSqlDataLog != nullptr)
        mSqlDataLog = other.mSqlDataLog->CopyForCursor();
    RegisterConnection();
}

CZIMdb::~CZIMdb()
{
    // Unregistering comes first, so that a lookup by identity text no longer finds this connection
    // while its logs are being taken down.
    UnregisterConnection();
    // Only the connection that is not a cursor owns the log file; a cursor just drops its pointer.
    if (!mIsCursor && mLogFile != nullptr) {
        mLogFile->Close();
        delete mLogFile;
    }
    mLogFile = nullptr;
    delete mSqlDataLog;
    mSqlDataLog = nullptr;
}

// --- Base virtual operations ------------------------------------------------------------

short CZIMdb::Ok() { return 1; }
long CZIMdb::GetCmdBufferLen() { return mCmdBuffer.Len(); }

CZIMdb* CZIMdb::doCreateCursor()
{
    MarkAsCursor();
    return nullptr;
}

short CZIMdb::doCommit() { return 0; }
short CZIMdb::doRollback() { return 0; }

// Executes nothing but leaves the state expected after a command: an empty buffer, no bound form
// and no affected rows. Emptying the buffer matters because SendCmd appends, so leftover text
// would become the start of the next command.
short CZIMdb::doDBExecCmdBuffer()
{
    mCmdBuffer.SetNil();
    mHasBoundForm = false;
    mAffecedRows = 0;
    return 0;
}

// The base has no result set, so the reading operations fail and leave their output arguments as
// they were. Nothing is allocated here, so this code does not signal a real shortage of memory.
short CZIMdb::doDBNextRow() { return kZIMErr_OutOfMemory; }
short CZIMdb::doDBGetColDataLength(long&) { return kZIMErr_OutOfMemory; }
short CZIMdb::doDBGetColAsChar(char*, long&) { return kZIMErr_OutOfMemory; }
short CZIMdb::doDBGetColAsString(CString&) { return kZIMErr_OutOfMemory; }
short CZIMdb::doDBGetColAsLong(long&) { return kZIMErr_OutOfMemory; }
short CZIMdb::doDBGetColAsBinary(COS_Handle&) { return kZIMErr_OutOfMemory; }
short CZIMdb::doDBGetAllTables(CString&) { return kZIMErr_OutOfMemory; }
short CZIMdb::doDBGetAllColsFromTable(CString&, char*) { return kZIMErr_OutOfMemory; }
short CZIMdb::doDBGetColName(short, CString&) { return kZIMErr_OutOfMemory; }
short CZIMdb::doDBGetColDisplaySize(short, short&) { return kZIMErr_OutOfMemory; }
short CZIMdb::doDBLoginWithDlog(CString*) { return kZIMErr_NotImplemented; }
short CZIMdb::doDBLogout(CString*) { return kZIMErr_OutOfMemory; }

short CZIMdb::doDBConnectionName(CString& name)
{
    name.SetNil();
    return kZIMErr_OutOfMemory;
}

short CZIMdb::doDBGetDSN(CString&, long, CString*) { return kZIMErr_OutOfMemory; }
short CZIMdb::doExecWithBlob(CString&, void*, long) { return kZIMErr_OutOfMemory; }

short CZIMdb::ExecWithBlobFromFile(char*, char*, ...)
{
    CLoggingCallMethode scope(kZIMLog_Info, kZIMLogSource_Default, kSourceFile, __LINE__, "CZIMdb::ExecWithBlobf");
    return kZIMErr_NotImplemented;
}

short CZIMdb::CreateTables(CB_LLArray*) { return kZIMErr_NotImplemented; }
short CZIMdb::CreateTablesIndex(CB_LLArray*) { return kZIMErr_NotImplemented; }
short CZIMdb::GetTablesDesc(CB_LLArray*, char*) { return kZIMErr_NotImplemented; }
short CZIMdb::Copy(CZIMdb*, CB_LLArray*) { return kZIMErr_NotImplemented; }
short CZIMdb::ZIMDb_VSprintfVerifySQLText(CString&) { return 1; }
void CZIMdb::Release() {}
short CZIMdb::GetTypeText(CString& name) { return name.Set(const_cast<char*>("VARCHAR(255)")); }
short CZIMdb::GetTypeInt(CString& name) { return name.Set(const_cast<char*>("INTEGER")); }
short CZIMdb::GetTypeFloat(CString& name) { return name.Set(const_cast<char*>("FLOAT")); }
short CZIMdb::GetTypeDate(CString& name) { return name.Set(const_cast<char*>("DATE")); }

// --- Composing and executing ------------------------------------------------------------

short CZIMdb::SendCmd(char* text)
{
    // Any of the three Unicode flags labels the buffer UTF-8 while it is being composed, even for
    // UTF-16 or UTF-32; EncodeCmdBuffer does the conversion to the wider forms. The label is set
    // even when text is null.
    bool unicode = (mFlags & (kZIMdb_UTF8 | kZIMdb_UTF16 | kZIMdb_UTF32)) != 0;
    mCmdBuffer.SetEncoding(unicode ? kZIMEncoding_UTF8 : kZIMEncoding_MacRoman);
    if (text != nullptr)
        mCmdBuffer.Add(text);
    return 0;
}

short CZIMdb::SendCmd(short listId, short index)
{
    // An empty list item adds nothing and still answers 0, so the result does not tell whether the
    // item existed.
    CString item(static_cast<long>(listId), static_cast<long>(index));
    if (!item.IsNil())
        SendCmd(item.Get());
    return 0;
}

short CZIMdb::ExecCmd()
{
    // Logged before execution, because executing empties the command buffer.
    LOG_AddCmd(mCmdBuffer.Get());
    bool trace = (mFlags & (kZIMdb_PrintfCmd | kZIMdb_PrintfResult)) != 0;
    if (trace)
        WriteDataLog(const_cast<char*>("\r\r\r"));
    if ((mFlags & kZIMdb_PrintfCmd) != 0)
        WriteDataLog(mCmdBuffer.Get());   // the command as it is, never as a format
    // Cleared right before the execution, so that an error found afterwards belongs to this
    // command and not to an earlier one.
    ClearLastError();
    short code = doDBExecCmdBuffer();
    LOG_AddMaxColCount(mMaxColCount);
    if ((mFlags & kZIMdb_PrintfResult) != 0)
        WriteLog(const_cast<char*>("\tError:%ld"), static_cast<long>(code));
    if (trace)
        WriteDataLog(const_cast<char*>("\r"));
    return code;
}

short CZIMdb::Exec(CString& text)
{
    SendCmd(text.Get());
    return ExecCmd();
}

short CZIMdb::Execf(char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    short code = vExecf(fmt, args);
    va_end(args);
    return code;
}

short CZIMdb::vExecf(char* fmt, va_list args)
{
    // The bound form only stands for the whole buffer: not when text was sent before.
    bool bind = mBindsValues && mCmdBuffer.IsNil();
    // Without binding, FormatCommand gets null targets and mBoundText and mBoundValues may still
    // hold an earlier command; mHasBoundForm tells whether they count. For example, after
    // SendCmd("SELECT "), Execf("name FROM t") finds the buffer filled, binds nothing and runs
    // "SELECT name FROM t".
    FormatCommand(mFormatText, fmt, args, bind ? &mBoundText : nullptr, bind ? &mBoundValues : nullptr);
    SendCmd(mFormatText.data());
    mHasBoundForm = bind;
    return ExecCmd();
}

short CZIMdb::ExecAndRead(char* fmt, va_list args)
{
    // The argument list is walked once, by vExecf; the variadic callers keep va_start and va_end.
    // A row is fetched only after a successful execution, and any nonzero code from either step
    // goes back to the caller.
    short code = vExecf(fmt, args);
    if (code == 0)
        code = NextRow();
    return code;
}

// Reads one value from the first row. When the execution or the fetch fails, value keeps what the
// caller put in it.
short CZIMdb::ExecAndRecievef(long& value, char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    short code = ExecAndRead(fmt, args);
    va_end(args);
    return code != 0 ? code : GetCurColAsLong(value);
}

short CZIMdb::ExecAndRecievef(CString& value, char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    short code = vExecAndRecievef(value, fmt, args);
    va_end(args);
    return code;
}

short CZIMdb::vExecAndRecievef(CString& value, char* fmt, va_list args)
{
    short code = ExecAndRead(fmt, args);
    return code != 0 ? code : GetCurColAsString(value);
}

short CZIMdb::ExecAndRecievef(COS_Handle& value, char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    short code = ExecAndRead(fmt, args);
    va_end(args);
    return code != 0 ? code : GetCurColAsBinary(value);
}

short CZIMdb::ExecAndRecieveArrayf(CString& result, char* rowFormat, char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    short code = vExecf(fmt, args);
    va_end(args);
    // No row is fetched beforehand, unlike in the single-value variants; GetResultAsArray starts
    // right after the execution.
    return code != 0 ? code : GetResultAsArray(result, rowFormat);
}

void CZIMdb::EncodeCmdBuffer()
{
    CLoggingCallMethode scope(kZIMLog_Info, kZIMLogSource_Default, kSourceFile, __LINE__, "CZIMdb::EncodeCmdBuffer");
    // The flags are tested in a fixed order, so UTF-8 wins when several are set. With none set the
    // buffer stays as composed.
    if ((mFlags & kZIMdb_UTF8) != 0)
        mCmdBuffer.EncodeUTF(kToUTF8);
    else if ((mFlags & kZIMdb_UTF16) != 0)
        mCmdBuffer.EncodeUTF(kToUTF16);
    else if ((mFlags & kZIMdb_UTF32) != 0)
        mCmdBuffer.EncodeUTF(kToUTF32);
}

// --- The common login -------------------------------------------------------------------

short CZIMdb::doDBLogin(char*, char*, CString* profile)
{
    // Without a profile the login succeeds, forgets the stored profile and leaves the flags alone.
    // With one, flags are only added, so those from the constructor or an earlier login remain.
    if (profile == nullptr) {
        mProfile.SetNil();
        return 0;
    }
    CString& p = *profile;
    CString value;
    if (Has(p, "ZIM-Setup", "Error", "Alert"))
        mFlags |= kZIMdb_ErrorAlert;
    p.GetProfileData(const_cast<char*>("ZIM-Setup"), const_cast<char*>("LogFile"), const_cast<char*>(""), value);
    // A log that cannot be opened does not fail the login; only its flag stays unset. The two
    // recording targets below behave the same way.
    if (!value.IsNil() && OpenLog(value) == 0)
        mFlags |= kZIMdb_LogOpen;
    p.GetProfileData(const_cast<char*>("ZIM-Setup"), const_cast<char*>("DebugDataArrayFile"), const_cast<char*>(""),
                     value);
    if (!value.IsNil() && LOG_Enable(value.Get()) == 0)
        mFlags |= kZIMdb_RecordToFile;
    p.GetProfileData(const_cast<char*>("ZIM-Setup"), const_cast<char*>("DebugDataDB"), const_cast<char*>(""), value);
    if (!value.IsNil()) {
        // The value names another live connection by its identity text; anything else (an
        // address of something that is not a connection, a closed one, this one) is ignored.
        CZIMdb* target = FindRegisteredConnection(value.Get());
        if (target != nullptr && LOG_Enable(target) == 0)
            mFlags |= kZIMdb_RecordToDB;
    }
    if (Has(p, "ZIM-Setup", "UseDebugger", nullptr))
        mFlags |= kZIMdb_UseDebugger;
    if (Has(p, "ZIM-Setup", "PrintfCmd", nullptr))
        mFlags |= kZIMdb_PrintfCmd;
    if (Has(p, "ZIM-Setup", "PrintfResult", nullptr))
        mFlags |= kZIMdb_PrintfResult;
    if (Has(p, "ZIM-Setup", "PrintfError", nullptr))
        mFlags |= kZIMdb_PrintfError;
    if (Has(p, "ODBC-Setup", "DatabaseType", "SybaseServer"))
        mFlags |= kZIMdb_SybaseServer;
    if (Has(p, "ODBC-Setup", "DatabaseType", "MSSQL_6", "Sybase"))
        mFlags |= kZIMdb_MSSQL;
    // "Auto" is also the fallback, so a profile without a Commit entry is treated like one that
    // says Auto.
    if (Has(p, "ZIM-Setup", "Commit", "Auto", "Auto"))
        mFlags |= kZIMdb_AutoCommit;
    mProfile.Set(p.Get());
    mProfile.SetEncoding(p.GetEncoding());
    return 0;
}
