// UOS_ThreadHelper.cpp — COS_ThreadHelper: start one POSIX thread, cancel and join it.
#include "platform/UOS_ThreadHelper.h"

#include "foundation/ZIM_ErrorCodes.h"

COS_ThreadHelper::~COS_ThreadHelper()
{
    Shutdown();
}

void* COS_ThreadHelper::ThreadEntryPoint(void* helper)
{
    COS_ThreadHelper* self = static_cast<COS_ThreadHelper*>(helper);
    self->mFunction(self->mArgument);
    return nullptr;
}

short COS_ThreadHelper::Start(ThreadFunction function, void* argument)
{
    // A second thread would take the place of the first, which could then never be joined.
    if (mStarted)
        return kZIMErr_AlreadyActive;
    if (function == nullptr)
        return kZIMErr_ParamErr;
    mFunction = function;
    mArgument = argument;
    int status = pthread_create(&mThread, nullptr, ThreadEntryPoint, this);
    if (status != 0)
        return static_cast<short>(status);
    mStarted = true;
    return 0;
}

short COS_ThreadHelper::Shutdown()
{
    if (!mStarted)
        return 0;
    pthread_cancel(mThread);  // a thread that has already returned is simply joined
    pthread_join(mThread, nullptr);
    mStarted = false;
    return 0;
}

short COS_ThreadHelper::Wait(long)
{
    return kZIMErr_NotImplemented;
}
