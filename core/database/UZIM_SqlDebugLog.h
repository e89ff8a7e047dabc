// UZIM_SqlDebugLog.h — CZIM_SqlDebugLog, the recorder a connection hands every command and
// every value it reads. The connection only forwards to it; the recorders that write into a
// container file or into another connection's tables derive from this class and are made
// through the recorder hooks of ZIMdb_Hooks.
#pragma once
#include "foundation/UZIM_Debug.h"

class COS_Handle;

class CZIM_SqlDebugLog : public CZIM_Debug {
public:
    CZIM_SqlDebugLog() = default;
    ~CZIM_SqlDebugLog() override = default;
    // A recorder shares its recording with its cursors' recorders: it is never copied.
    CZIM_SqlDebugLog(const CZIM_SqlDebugLog&) = delete;
    CZIM_SqlDebugLog& operator=(const CZIM_SqlDebugLog&) = delete;

    // Each answers 0 or the recorder's error.
    virtual short AddCmd(char* command) = 0;
    virtual short AddMaxColCount(long count) = 0;
    virtual short AddRow() = 0;
    virtual short AddCol(long value) = 0;
    virtual short AddCol(char* text) = 0;
    virtual short AddCol(COS_Handle* data) = 0;
    // A new recorder for a cursor of the recording connection, writing into the same
    // recording; null when it cannot be made. The caller owns it.
    virtual CZIM_SqlDebugLog* CopyForCursor() = 0;
};

// The recorder's operations as a recorder class declares them, in one list. Used inside the
// class as `ZIM_SQL_RECORDER_OPERATIONS;`.
#define ZIM_SQL_RECORDER_OPERATIONS                  \
    short AddCmd(char* command) override;            \
    short AddMaxColCount(long count) override;       \
    short AddRow() override;                         \
    short AddCol(long value) override;               \
    short AddCol(char* text) override;               \
    short AddCol(COS_Handle* data) override;         \
    CZIM_SqlDebugLog* CopyForCursor() override
