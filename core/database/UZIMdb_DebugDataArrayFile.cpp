// UZIMdb_DebugDataArrayFile.cpp — the replay back end: login on a recording file, commands
// answered from the process-wide index, rows and values handed out as recorded.
#include "database/UZIMdb_DebugDataArrayFile.h"

#include <cstring>
#include <new>

#include "database/ZIMdb_Hooks.h"
#include "database/ZIMdb_Recorders.h"
#include "foundation/UB_LLArray.h"
#include "foundation/ZIM_CString.h"
#include "foundation/ZIM_globale.h"

namespace {

// Answers commands from a recording instead of a database. Login lets the user choose a file,
// loads it and passes it to gDataArrayHelp, which indexes a copy; a command is then looked up
// there by its text, the entry found becomes mCurEntry, doDBNextRow steps through its rows and
// NextValue through a row's values. Connections and cursors share that one index, so a login on
// one of them replaces it for the others, and mGeneration tells whether a kept entry still exists.
constexpr char kSourceFile[] = "UZIMdb_DebugDataArrayFile.cpp";

}  // namespace

CZIMdb_DebugDataArrayFile::CZIMdb_DebugDataArrayFile(long fFlags) : CZIMdb(fFlags) {}

// The recording, current entry, row and generation are not copied but start at their defaults, so
// a cursor has no rows until it runs a command itself.
CZIMdb_DebugDataArrayFile::CZIMdb_DebugDataArrayFile(CZIMdb_DebugDataArrayFile& other)
    : CZIM_Debug(), CZIMdb(other)
{
}

CZIMdb_DebugDataArrayFile::~CZIMdb_DebugDataArrayFile() = default;

void CZIMdb_DebugDataArrayFile::Release()
{
    // The object must have been made with new, and the caller's pointer is dead afterwards.
    delete this;
}

CZIMdb* CZIMdb_DebugDataArrayFile::doCreateCursor()
{
    auto* cursor = new (std::nothrow) CZIMdb_DebugDataArrayFile(*this);
    if (cursor == nullptr) {
        ZIM_TraceNewFailed(kSourceFile, __LINE__);
        return nullptr;
    }
    cursor->MarkAsCursor();
    return cursor;
}

short CZIMdb_DebugDataArrayFile::doCommit() { return 0; }
short CZIMdb_DebugDataArrayFile::doRollback() { return 0; }

// --- Login ----------------------------------------------------------------------------------

short CZIMdb_DebugDataArrayFile::doDBLoginWithDlog(CString*)
{
    // User and password stay empty because doDBLogin ignores them; its file chooser is the dialog.
    CString empty;
    return doDBLogin(const_cast<char*>(""), const_cast<char*>(""), &empty);
}

short CZIMdb_DebugDataArrayFile::doDBLogin(char*, char*, CString*)
{
    CString path;
    // Cancelling returns before anything is replaced, so an earlier recording and the index remain
    // in use.
    if (!ZIMdb_GetHooks().selectFile(path, kZIMdbReplayChooserList, kZIMdbReplayChooserPrompt,
                                     kZIMdbReplayChooserFilter))
        return kZIMErr_Cancelled;
    std::unique_ptr<CB_LLArray> recording(new (std::nothrow) CB_LLArray(path.Get()));
    if (recording == nullptr)
        return ZIM_Fail(kZIMErr_NewFailed);
    // A damaged or foreign file is refused as a whole: replaying what could be read of it
    // would answer commands from a recording that is not the one that was made.
    if (recording->IsConstructFailed()) {
        ReportError(kZIMErr_BadStream, "the recording file cannot be read");
        return ZIM_Fail(kZIMErr_BadStream);
    }
    // This frees the previous recording. Index entries point into the index's own copy, never into
    // mRecording, so none is left dangling here.
    mRecording = std::move(recording);
    return gDataArrayHelp.InitDynamicDataBase(mRecording.get());
}

short CZIMdb_DebugDataArrayFile::doDBLogout(CString*) { return kZIMErr_OutOfMemory; }

short CZIMdb_DebugDataArrayFile::doDBConnectionName(CString&) { return 0; }

// --- Commands and rows --------------------------------------------------------------------

bool CZIMdb_DebugDataArrayFile::EntryValid() const
{
    // Compares numbers without touching the entry: one taken under generation 3 is rejected once a
    // login or disposal has moved the index to 4.
    return mCurEntry != nullptr && mGeneration == gDataArrayHelp.Generation();
}

short CZIMdb_DebugDataArrayFile::doDBExecCmdBuffer()
{
    // The lookup needs the command text, so it must come before the base call. It also uses the
    // recording up: an entry refused below for lacking a column count is not offered again.
    CB_LLArray* entry = gDataArrayHelp.GetArrayForCmd(mCmdBuffer.Get());
    CZIMdb::doDBExecCmdBuffer();   // empties the buffer
    mCurRow = nullptr;
    mCurColCount = 0;
    if (entry != nullptr && entry->GetAsInt32(kRecColumnCount) != nullptr) {
        entry->SetupNextItem();
        mCurEntry = entry;
        // Kept together with the pointer, as EntryValid needs the generation the entry was taken
        // under.
        mGeneration = gDataArrayHelp.Generation();
        mCurRowCount = 1;
        mMaxColCount = entry->GetValue<long>(kRecColumnCount, 0);
        mAffecedRows = 1;
        return 0;
    }
    mCurEntry = nullptr;
    mCurRowCount = mMaxColCount = mAffecedRows = 0;
    return kZIMErr_NotSupported;
}

short CZIMdb_DebugDataArrayFile::doDBNextRow()
{
    // The index may have been rebuilt since the command ran; both pointers then lead into a freed
    // copy and are dropped unread.
    if (!EntryValid()) {
        mCurEntry = mCurRow = nullptr;
        return kZIMErr_OutOfMemory;
    }
    ++mCurRowCount;
    // Each row is read from its first value again, however many values of the previous row were
    // fetched.
    mCurColCount = 0;
    mCurRow = mCurEntry->NextCB_LLArray(kRecRow, nullptr);
    return mCurRow != nullptr ? 0 : kZIMErr_OutOfMemory;
}

// --- Values ---------------------------------------------------------------------------------

bool CZIMdb_DebugDataArrayFile::NextValue(CString& text)
{
    // mCurRow lies in the same copy as mCurEntry, so it needs the same generation check.
    if (mCurRow == nullptr || !EntryValid())
        return false;
    // Values are stored under consecutive ids: the first read of a row takes kRecValue, the third
    // kRecValue + 2. The counter advances even when nothing is stored there, so a gap yields empty
    // text and later columns keep their places.
    long id = kRecValue + mCurColCount++;
    if (!mCurRow->Convert2Str(id, text))
        text.SetNil();
    return true;
}

short CZIMdb_DebugDataArrayFile::doDBGetColAsString(CString& text)
{
    CString value;
    if (!NextValue(value))
        return kZIMErr_OutOfMemory;
    text.Set(value.Get());
    text.SetEncoding(value.GetEncoding());
    return 0;
}

short CZIMdb_DebugDataArrayFile::doDBGetColAsChar(char* buffer, long& size)
{
    CString value;
    if (!NextValue(value))
        return kZIMErr_OutOfMemory;
    // The value has already been consumed by now, so a call without room for it skips the column.
    if (buffer == nullptr || size <= 0) {
        size = 0;
        return 0;
    }
    // size bytes in all, the terminator among them.
    ZIM_StrCpyMax(buffer, value.Get() != nullptr ? value.Get() : const_cast<char*>(""), size - 1);
    // size goes in as capacity and comes out as length without the terminator: "abcdef" with size
    // 4 gives "abc" and 3. A caller must set it again before the next column.
    size = static_cast<long>(strlen(buffer));
    return 0;
}

short CZIMdb_DebugDataArrayFile::doDBGetColAsLong(long& value)
{
    CString text;
    if (!NextValue(text))
        return kZIMErr_OutOfMemory;
    value = text.ToLong();
    return 0;
}

short CZIMdb_DebugDataArrayFile::doDBGetColDataLength(long&) { return 0; }
short CZIMdb_DebugDataArrayFile::doDBGetColAsBinary(COS_Handle&) { return 0; }

short CZIMdb_DebugDataArrayFile::doDBGetAllTables(CString& names)
{
    names.SetNil();
    return 0;
}

short CZIMdb_DebugDataArrayFile::doDBGetAllColsFromTable(CString& columns, char*)
{
    columns.SetNil();
    return 0;
}

short CZIMdb_DebugDataArrayFile::doDBGetColName(short, CString&) { return 0; }

short CZIMdb_DebugDataArrayFile::doDBGetColDisplaySize(short, short& size)
{
    size = kZIMdbReplayDisplaySize;
    return 0;
}

short CZIMdb_DebugDataArrayFile::doExecWithBlob(CString&, COS_Handle&) { return 0; }
