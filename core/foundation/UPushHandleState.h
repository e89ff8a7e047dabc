// UPushHandleState.h — CPushHandleState: locks or unlocks a memory handle for the length of a
// scope and restores its lock state at the end.
#pragma once

class COS_Handle;

class CPushHandleState {
public:
    CPushHandleState(COS_Handle& handle, short lock);
    virtual ~CPushHandleState();

    CPushHandleState(const CPushHandleState&) = delete;
    CPushHandleState& operator=(const CPushHandleState&) = delete;

private:
    COS_Handle* mHandle;
    short mWasLocked;
};
