// UZIMdbLog.cpp — how a connection reports: errors by flag bits (error list, message box,
// trace log, debugger), the plain-text trace log, the SQL recorder's forwarding calls, and
// the registry of live connections that a "DebugDataDB" profile value may name.
#include <sys/stat.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <set>
#include <string>

#include "database/UZIMdb.h"
#include "database/UZIM_SqlDebugLog.h"
#include "database/ZIMdb_Hooks.h"
#include "database/ZIMdb_Recorders.h"
#include "foundation/UFile.h"
#include "foundation/UOS_Handle.h"
#include "foundation/ZIM_FileTools.h"
#include "foundation/ZIM_globale.h"

namespace {

// The error list shows where an error was reported with this source and line.
constexpr char kErrorListSource[] = "zim3/Zim/ZIMdb/UZIMdb";
constexpr long kErrorListLine = 901;

// The live connections: a profile may only name one of these, never an arbitrary address.
std::set<CZIMdb*>& Registry()
{
    static std::set<CZIMdb*> live;
    return live;
}

// The trace log holds every command in clear when asked to: only the owner may read it.
void MakePrivate(char* colonPath)
{
    CString posix(colonPath);
    if (posix.ConvertMacPathToUnix(kCFURLHFSPathStyle, 0) == 0)
        chmod(posix.Get(), 0600);
}

}  // namespace

void CZIMdb::RegisterConnection() { Registry().insert(this); }
void CZIMdb::UnregisterConnection() { Registry().erase(this); }

void CZIMdb::GetIdentityText(CString& text)
{
    char number[32];
    snprintf(number, sizeof number, "%" PRIuPTR, reinterpret_cast<uintptr_t>(this));
    text.Set(number);
}

CZIMdb* CZIMdb::FindRegisteredConnection(const char* identity)
{
    for (CZIMdb* db : Registry()) {
        if (db == this)
            continue;
        CString text;
        db->GetIdentityText(text);
        if (text.Compare(const_cast<char*>(identity)) != 0)
            return db;
    }
    return nullptr;
}

// --- Errors -------------------------------------------------------------------------------

short CZIMdb::ReportError(short code, const char* message)
{
    if (code == 0)
        return 0;
    CString text(const_cast<char*>(message != nullptr ? message : ""));
    doErrorMsg(code, text);
    return code;
}

void CZIMdb::WriteErrorLine(CString& message, short code)
{
    // The message on its own, so that a password in it is masked up to its own end only.
    WriteLog(const_cast<char*>("%sErrorMsg:"), "\r");
    WriteDataLog(message.Get());
    WriteLog(const_cast<char*>(" Error:%ld%s"), static_cast<long>(code), "\r");
}

short CZIMdb::doErrorMsg(short code, CString& message)
{
    if (code == 0)
        return 0;
    const ZIMdb_Hooks& hooks = ZIMdb_GetHooks();
    if ((mFlags & kZIMdb_ErrorsToErrorList) != 0)
        ZIM_AddWarningf(kErrorListSource, kErrorListLine, code, 0, "%s", message.Get());
    if ((mFlags & kZIMdb_ErrorAlert) != 0)
        hooks.message(kZIMdbMsg_Error, message.Get());
    if ((mFlags & kZIMdb_LogOpen) != 0)
        WriteErrorLine(message, code);
    if ((mFlags & kZIMdb_UseDebugger) != 0)
        hooks.debuggerBreak();
    if ((mFlags & kZIMdb_PrintfError) != 0)
        WriteErrorLine(message, code);
    mErrorText.Add(message.Get());
    mErrorText.Add(const_cast<char*>("\r"));
    return 0;
}

short CZIMdb::DisplayLastErrorMsg()
{
    if (mErrorText.IsNil())
        return 0;
    return ZIMdb_GetHooks().message(kZIMdbMsg_Error, mErrorText.Get());
}

// --- The text trace log -------------------------------------------------------------------

short CZIMdb::OpenLog(CString& path)
{
    if (!ZIM_ValidFilePath(path.Get()))
        return kZIMErr_BadName;
    if (mLogFile != nullptr)
        return 0;
    CFile* file = new (std::nothrow) CFile(path.Get());
    if (file == nullptr)
        return kZIMErr_OutOfMemory;
    file->Create(const_cast<char*>("ttxt"), const_cast<char*>("TEXT"));   // a text file of the text editor
    MakePrivate(path.Get());
    short code = file->Open(kZIMPerm_ReadWrite);
    if (code != 0) {
        delete file;
        return code;
    }
    file->SetEOF(0);
    mLogFile = file;
    time_t now = time(nullptr);
    char stamp[64];
    const char* text = ctime_r(&now, stamp);
    CString line(const_cast<char*>(" "));
    line.Add(const_cast<char*>(text != nullptr ? text : ""));
    if (line.LastChar() == '\n')
        line.ShrinkRight(1);
    line.Add(const_cast<char*>("\r"));
    return WriteDataLog(line.Get());
}

short CZIMdb::WriteLog(char* fmt, ...)
{
    if (mLogFile == nullptr)
        return 0;
    char text[kZIMdbFormatBuffer];
    va_list args;
    va_start(args, fmt);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    vsnprintf(text, sizeof text, fmt, args);   // a longer line is cut at the buffer's end
#pragma GCC diagnostic pop
    va_end(args);
    return WriteDataLog(text);
}

short CZIMdb::WriteDataLog(char* text)
{
    if (mLogFile == nullptr || text == nullptr)
        return 0;
    // Commands, values and messages may carry a password; the log never holds one in clear.
    std::string line(text);
    ZIMdb_MaskSecrets(line);
    mLogFile->SetFPos(mLogFile->GetEOF());
    long count = static_cast<long>(line.size());
    mLogFile->Write(count, line.data());
    mLogFile->Flush();
    return 0;
}

// --- The SQL recorder ---------------------------------------------------------------------

// Makes the recorder through the installed maker: 29002 without a target, 29038 while one
// is enabled, 29015 without a maker (no recorder part), 29001 when none could be made.
template <class Make>
short EnableRecorder(CZIM_SqlDebugLog*& recorder, bool hasTarget, bool hasMaker, Make make)
{
    if (!hasTarget)
        return kZIMErr_Missing;
    if (recorder != nullptr)
        return kZIMErr_AlreadyActive;
    if (!hasMaker)
        return kZIMErr_NotImplemented;
    recorder = make();
    return recorder != nullptr ? 0 : kZIMErr_NewFailed;
}

short CZIMdb::LOG_Enable(char* path)
{
    auto maker = ZIMdb_GetHooks().newFileRecorder;
    return EnableRecorder(mSqlDataLog, path != nullptr, maker != nullptr, [&] { return maker(path); });
}

short CZIMdb::LOG_Enable(CZIMdb* db)
{
    // A connection recording into itself, or into one that records (on however many steps)
    // into it, would record its own recording without end and lose the command it is running
    // to the recorder's statements.
    if (ZIMdb_RecordsInto(db, this))
        return ZIM_Fail(kZIMErr_ParamErr);
    auto maker = ZIMdb_GetHooks().newDatabaseRecorder;
    return EnableRecorder(mSqlDataLog, db != nullptr, maker != nullptr, [&] { return maker(db); });
}

short CZIMdb::LOG_Disable()
{
    delete mSqlDataLog;
    mSqlDataLog = nullptr;
    return 0;
}

short CZIMdb::LOG_AddCmd(char* command) { return mSqlDataLog != nullptr ? mSqlDataLog->AddCmd(command) : 0; }
short CZIMdb::LOG_AddMaxColCount(long count) { return mSqlDataLog != nullptr ? mSqlDataLog->AddMaxColCount(count) : 0; }
short CZIMdb::LOG_AddRow() { return mSqlDataLog != nullptr ? mSqlDataLog->AddRow() : 0; }
short CZIMdb::LOG_AddCol(long value) { return mSqlDataLog != nullptr ? mSqlDataLog->AddCol(value) : 0; }
short CZIMdb::LOG_AddCol(char* text) { return mSqlDataLog != nullptr ? mSqlDataLog->AddCol(text) : 0; }
short CZIMdb::LOG_AddCol(COS_Handle& data) { return mSqlDataLog != nullptr ? mSqlDataLog->AddCol(&data) : 0; }
