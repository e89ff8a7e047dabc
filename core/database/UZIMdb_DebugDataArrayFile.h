// UZIMdb_DebugDataArrayFile.h — CZIMdb_DebugDataArrayFile, the replay back end: it needs no
// database and answers every command from a recording file written by the container
// recorder, each recording of a command once, in recording order.
#pragma once
#include <memory>

#include "database/UZIMdb.h"
#include "database/UZIMdb_DebugDataArrayHelp.h"

class CB_LLArray;

// The chooser of the recording file: string list 30003, prompt item 7, filter item 6.
constexpr short kZIMdbReplayChooserList = 30003;
constexpr short kZIMdbReplayChooserPrompt = 7;
constexpr short kZIMdbReplayChooserFilter = 6;
// The display size of every replayed column.
constexpr short kZIMdbReplayDisplaySize = 255;

class CZIMdb_DebugDataArrayFile : public CZIMdb {
public:
    explicit CZIMdb_DebugDataArrayFile(long fFlags);
    // A cursor: no recording of its own; it answers from the same process-wide index.
    CZIMdb_DebugDataArrayFile(CZIMdb_DebugDataArrayFile& other);
    ~CZIMdb_DebugDataArrayFile() override;

    CZIMdb* doCreateCursor() override;
    short doCommit() override;     // 0
    short doRollback() override;   // 0
    // 0 with the recorded column count for a command that has a recording left; 29007
    // (and no rows) otherwise.
    short doDBExecCmdBuffer() override;
    short doDBNextRow() override;   // -108 after the last recorded row
    short doDBGetColDataLength(long& length) override;   // 0, length unchanged
    short doDBGetColAsChar(char* buffer, long& size) override;
    short doDBGetColAsString(CString& text) override;
    short doDBGetColAsLong(long& value) override;
    short doDBGetColAsBinary(COS_Handle& data) override;   // bytes are not replayed: 0, unchanged
    short doDBGetAllTables(CString& names) override;       // empty, 0
    short doDBGetAllColsFromTable(CString& columns, char* table) override;   // empty, 0
    short doDBGetColName(short column, CString& name) override;              // 0, unchanged
    short doDBGetColDisplaySize(short column, short& size) override;         // 255, 0
    short doDBLoginWithDlog(CString* profile) override;
    // Asks for the recording file and builds the index from it: 29014 when cancelled,
    // 29016 for a file that is no readable recording (the index then stays as it was).
    short doDBLogin(char* user, char* password, CString* profile) override;
    short doDBLogout(CString* profile) override;            // -108
    short doDBConnectionName(CString& name) override;       // 0, unchanged
    void Release() override;                                // deletes the object
    using CZIMdb::doExecWithBlob;
    virtual short doExecWithBlob(CString& sql, COS_Handle& data);   // slot 36: 0

    short DBHiddenLogin() { return 0; }
    short ExecWithBlobMSSQLServer(CString&, COS_Handle&) { return 0; }
    short ExecWithBlobSybaseAnywhere(CString&, COS_Handle&) { return 0; }

    CB_LLArray* GetRecording() { return mRecording.get(); }

private:
    // The current row's next value as text (empty when the row holds none there); false
    // without a current row.
    bool NextValue(CString& text);
    bool EntryValid() const;

    std::unique_ptr<CB_LLArray> mRecording;
    CB_LLArray* mCurEntry = nullptr;   // in the index's copy, while its generation lasts
    CB_LLArray* mCurRow = nullptr;
    unsigned long mGeneration = 0;
};
