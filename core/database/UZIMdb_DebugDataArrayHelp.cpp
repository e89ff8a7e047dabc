// UZIMdb_DebugDataArrayHelp.cpp — the replay index: built from a recording through the
// sorter, looked up by command text, each entry answered once.
#include "database/UZIMdb_DebugDataArrayHelp.h"

#include <new>
#include <string>

#include "database/UDynamicDataSort.h"
#include "database/UZIMdb.h"
#include "database/ZIMdb_Recorders.h"
#include "foundation/UB_LLArray.h"
#include "foundation/ZIM_globale.h"
#include "platform/UOS_ZIMMain.h"

namespace {

// Maps command texts to their recorded entries. InitDynamicDataBase copies the recording and
// stores one table row per command: its position in mEntries, a running number and the text.
// GetArrayForCmd picks the lowest number still above 0 for a text and sets it to 0, so a repeated
// command walks through its recordings. Entries handed out belong to mCopy and die with Dispose,
// which raises the generation so that holders can notice.
constexpr char kSourceFile[] = "UZIMdb_DebugDataArrayHelp.cpp";

// Turns it's into it''s, and null into empty text. Storing and lookup must both use it, or texts
// with quotes would no longer match.
std::string Doubled(const char* text)
{
    std::string out;
    for (const char* p = text != nullptr ? text : ""; *p != 0; ++p) {
        out += *p;
        if (*p == '\'')
            out += '\'';
    }
    return out;
}

char* Sql(const char* text)
{
    return const_cast<char*>(text);
}

}  // namespace

CZIMdb_DebugDataArrayHelp gDataArrayHelp;

void ZIMdb_ReleaseReplayIndex(CZIMdb* database)
{
    // Has to run while the connection is still open, since Dispose drops the table through it.
    if (gDataArrayHelp.Uses(database))
        gDataArrayHelp.Dispose();
}

CZIMdb_DebugDataArrayHelp::~CZIMdb_DebugDataArrayHelp()
{
    Dispose();
}

void CZIMdb_DebugDataArrayHelp::Dispose()
{
    mSort.reset();   // drops the table
    mCopy.reset();
    // The list only borrows its pointers from mCopy, so clearing it frees nothing.
    mEntries.clear();
    mSortDatabase = nullptr;
    ++mGeneration;
}

short CZIMdb_DebugDataArrayHelp::InitDynamicDataBase(CB_LLArray* recording)
{
    Dispose();
    CZIMdb* database = mDatabase;
    // A connection given by SetDatabase wins; the application's temporary database is only the
    // fallback.
    if (database == nullptr && gOS_ZIMMainPtr != nullptr)
        database = gOS_ZIMMainPtr->GetDynamicDatabase(0);
    mSort.reset(database != nullptr ? new (std::nothrow) CDynamicDataSort(database)
                                    : new (std::nothrow) CDynamicDataSort());
    mCopy.reset(recording != nullptr ? new (std::nothrow) CB_LLArray(*recording) : new (std::nothrow) CB_LLArray());
    if (mSort == nullptr || mCopy == nullptr || mCopy->IsConstructFailed()) {
        Dispose();
        return ZIM_Fail(kZIMErr_NewFailed);
    }
    mSortDatabase = database;
    // The order of these columns must match the arguments of AddData below.
    mSort->AddCol(const_cast<char*>("ArrayPtr"), kSortColInt | kSortColIndex);
    mSort->AddCol(const_cast<char*>("ItemSort"), kSortColInt | kSortColIndex);
    mSort->AddCol(const_cast<char*>("SqlCmd"), kSortColText | kSortColIndex);
    short code = mSort->FinishAddCol();
    mCopy->SetupNextItem();
    long number = 0;
    while (code == 0) {
        CB_LLArray* entry = mCopy->NextCB_LLArray(kRecCommand, nullptr);
        if (entry == nullptr)
            break;
        // Numbers start at 1 because 0 marks an answered row. Commands A, B, A are stored as (0,
        // 1), (1, 2), (2, 3); looking up A gives position 0, then 2, then null.
        ++number;
        mEntries.push_back(entry);
        std::string text = Doubled(entry->GetAsChar(kRecCommandText));
        code = mSort->AddData(nullptr, static_cast<long>(mEntries.size() - 1), number, text.c_str());
    }
    if (code == 0)
        code = mSort->FinishAddData();
    if (code != 0) {
        // A half-built index answers nothing: it goes, and its open transaction with it.
        ZIM_TraceErr(code, kSourceFile, __LINE__);
        Dispose();
    }
    return code;
}

CB_LLArray* CZIMdb_DebugDataArrayHelp::GetArrayForCmd(char* command)
{
    if (mSort == nullptr)
        return nullptr;
    std::string text = Doubled(command);
    char* table = mSort->GetTableName().Get();
    CZIMdb* cursor = mSort->SelectDataf(
        Sql("select ArrayPtr, ItemSort from %s where SqlCmd = %q and ItemSort > 0 order by ItemSort"), table,
        text.c_str());
    if (cursor == nullptr)
        return nullptr;
    if (!mSort->NextRow(cursor)) {
        mSort->DisposeRef(cursor);
        return nullptr;
    }
    // The two reads follow the column order of the select.
    long position = mSort->GetColAsInt32(cursor);
    long number = mSort->GetColAsInt32(cursor);
    mSort->DisposeRef(cursor);
    // Numbers are unique within the index, so this marks just the one row. If it fails, the entry
    // is withheld.
    CZIMdb* update = mSort->SelectDataf(Sql("update %s set ItemSort = 0 where ItemSort = %ld"), table, number);
    if (update == nullptr)
        return nullptr;
    mSort->DisposeRef(update);
    if (position < 0 || position >= static_cast<long>(mEntries.size()))
        return nullptr;
    return mEntries[static_cast<size_t>(position)];
}
