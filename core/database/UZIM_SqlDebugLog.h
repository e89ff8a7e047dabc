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
