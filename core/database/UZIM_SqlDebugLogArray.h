// UZIM_SqlDebugLogArray.h — CZIM_SqlDebugLogArray, the recorder that collects a connection's
// commands and the values read from their rows in a container and writes it, scrambled, to
// the recording file when the recorder that was enabled ends. Scrambling hides the text from
// a casual look only: it is no protection, so the file is made readable by its owner alone.
#pragma once
#include <memory>

#include "database/UZIM_SqlDebugLog.h"
#include "foundation/UString.h"

class CB_LLArray;

class CZIM_SqlDebugLogArray : public CZIM_SqlDebugLog {
public:
    // A new, empty recording for the file at path (a framework, colon or POSIX path).
    explicit CZIM_SqlDebugLogArray(char* path);
    // A cursor's recorder: it adds to other's recording (none when other is null) and
    // writes no file.
    explicit CZIM_SqlDebugLogArray(CZIM_SqlDebugLogArray* other);
    // The enabled recorder writes the recording file.
    ~CZIM_SqlDebugLogArray() override;

    // AddCol of a handle: 29007 for a null handle, 29002 when the bytes cannot be added.
    ZIM_SQL_RECORDER_OPERATIONS;

    CB_LLArray* GetRecording() { return mArray.get(); }
    // Writes the recording to its file now (the destructor does it at the end): 0 or the
    // file's error.
    short WriteRecording();

private:
    CString mPath;
    // Shared with the cursors' recorders, which may outlive this one.
    std::shared_ptr<CB_LLArray> mArray;
    CB_LLArray* mCurCmd = nullptr;   // inside mArray
    CB_LLArray* mCurRow = nullptr;   // inside mCurCmd
    long mColCount = 0;
    short mIsCopy = 0;
};
