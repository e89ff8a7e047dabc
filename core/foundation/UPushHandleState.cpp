// UPushHandleState.cpp — CPushHandleState: the scoped lock state of a memory handle.
#include "foundation/UPushHandleState.h"

#include "foundation/UOS_Handle.h"

CPushHandleState::CPushHandleState(COS_Handle& handle, short lock)
    : mHandle(&handle), mWasLocked(handle.IsLocked())
{
    if (lock != 0)
        handle.Lock();
    else
        handle.Unlock();
}

CPushHandleState::~CPushHandleState()
{
    if (mWasLocked)
        mHandle->Lock();
    else
        mHandle->Unlock();
}
