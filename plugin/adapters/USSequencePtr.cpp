// USSequencePtr.cpp — CSSequencePtr, the command-sequence guard.
#include "CSSequencePtr.h"

#include "layouthost/LHCommands.h"

CSSequencePtr::CSSequencePtr(lh::ErrorCode state) : mState(state)
{
    lh::BeginCommandSequence();
}

CSSequencePtr::~CSSequencePtr()
{
    // The code goes in before the sequence closes, so EndCommandSequence runs with mState already
    // set.
    lh::SetGlobalErrorCode(mState);
    lh::EndCommandSequence();
}
