// UOS_ThreadHelper.h — COS_ThreadHelper, which runs one function on a POSIX thread of its own
// and ends that thread by cancelling it and waiting for it.
#pragma once
#include <pthread.h>

#include "foundation/UZIM_Debug.h"

class COS_ThreadHelper : public virtual CZIM_Debug {
public:
    typedef void (*ThreadFunction)(void* argument);

    COS_ThreadHelper() = default;
    // Ends a thread that is still running (Shutdown): a helper never leaves its thread behind,
    // running on an argument its owner may be about to free.
    ~COS_ThreadHelper() override;

    COS_ThreadHelper(const COS_ThreadHelper&) = delete;
    COS_ThreadHelper& operator=(const COS_ThreadHelper&) = delete;

    // Runs function(argument) on a new thread with default attributes. The thread creation's
    // status (0 success); kZIMErr_AlreadyActive while a thread of this helper has not been shut down.
    short Start(ThreadFunction function, void* argument);
    // When a thread was started: requests its cancellation (it ends at its next cancellation
    // point, or when the function returns) and waits for it to end. 0.
    short Shutdown();
    short Wait(long);  // kZIMErr_NotImplemented: not implemented

private:
    static void* ThreadEntryPoint(void* helper);

    void* mArgument = nullptr;
    pthread_t mThread{};
    ThreadFunction mFunction = nullptr;
    bool mStarted = false;  // a thread was created and has not been joined yet
};
