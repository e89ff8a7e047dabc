// CSSequencePtr.h — a guard around one host command sequence: it opens the sequence, and when
// it ends it sets the host's global error code to its state and closes the sequence, so the
// host rolls back what the sequence did when the state is not 0.
#pragma once
#include "layouthost/LHTypes.h"

class CSSequencePtr {
public:
    explicit CSSequencePtr(lh::ErrorCode state);
    ~CSSequencePtr();
    CSSequencePtr(const CSSequencePtr&) = delete;
    CSSequencePtr& operator=(const CSSequencePtr&) = delete;

    void SetState(lh::ErrorCode state) { mState = state; }
    lh::ErrorCode GetState() const { return mState; }

private:
    lh::ErrorCode mState;
};
