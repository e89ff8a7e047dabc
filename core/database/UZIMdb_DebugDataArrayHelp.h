// UZIMdb_DebugDataArrayHelp.h — CZIMdb_DebugDataArrayHelp, the process-wide index of the
// replay back end: its own copy of the recording and a table of the temporary database, one
// row per recorded command, that hands out each command's recordings in recording order.
#pragma once
#include <memory>
#include <vector>

class CB_LLArray;
class CDynamicDataSort;
class CZIMdb;

class CZIMdb_DebugDataArrayHelp {
public:
    CZIMdb_DebugDataArrayHelp() = default;
    ~CZIMdb_DebugDataArrayHelp();

    CZIMdb_DebugDataArrayHelp(const CZIMdb_DebugDataArrayHelp&) = delete;
    CZIMdb_DebugDataArrayHelp& operator=(const CZIMdb_DebugDataArrayHelp&) = delete;

    // Replaces the index by one of this recording: 0 or the sorter's code (the index is
    // then empty).
    short InitDynamicDataBase(CB_LLArray* recording);
    // The first unanswered entry recorded for this command text, now marked answered; null
    // when none is left.
    CB_LLArray* GetArrayForCmd(char* command);
    // Ends the index and its table.
    void Dispose();

    // Grows with every rebuild and disposal: an entry taken under another generation is gone.
    unsigned long Generation() const { return mGeneration; }

    // The connection the index table lives in: null (the default) for the application's
    // temporary database; tools and tests without an application give their own.
    void SetDatabase(CZIMdb* database) { mDatabase = database; }
    // Whether the index's table lives in this connection.
    bool Uses(CZIMdb* database) const { return mSort != nullptr && mSortDatabase == database; }

private:
    std::unique_ptr<CDynamicDataSort> mSort;
    std::unique_ptr<CB_LLArray> mCopy;
    // The entries of mCopy by the number the table keeps for them (its "ArrayPtr"): the
    // table holds positions in this list, never addresses.
    std::vector<CB_LLArray*> mEntries;
    CZIMdb* mDatabase = nullptr;
    CZIMdb* mSortDatabase = nullptr;
    unsigned long mGeneration = 0;
};

// The one index of the process, ended with the process (or the bundle that holds it). Its
// table goes earlier, when the temporary database closes (ZIMdb_ReleaseReplayIndex).
extern CZIMdb_DebugDataArrayHelp gDataArrayHelp;

// Ends the index when its table lives in this connection, which is about to close.
void ZIMdb_ReleaseReplayIndex(CZIMdb* database);
