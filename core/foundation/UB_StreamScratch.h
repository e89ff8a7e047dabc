// UB_StreamScratch.h — StreamScratchBuffer, the scratch bytes in which a text payload is built
// or received: on the stack when small, else on the heap. Used by the string classes' stream
// operations only.
#pragma once

#include <cstddef>
#include <new>

class StreamScratchBuffer {
public:
    // Get() is null when the heap could not give size bytes.
    explicit StreamScratchBuffer(long size)
    {
        if (size <= kStackBytes) {
            mBytes = mSmall;
            return;
        }
        mHeap = new (std::nothrow) unsigned char[static_cast<size_t>(size)];
        mBytes = mHeap;
    }
    ~StreamScratchBuffer() { delete[] mHeap; }
    StreamScratchBuffer(const StreamScratchBuffer&) = delete;
    StreamScratchBuffer& operator=(const StreamScratchBuffer&) = delete;

    unsigned char* Get() { return mBytes; }

private:
    static constexpr long kStackBytes = 256;
    unsigned char mSmall[kStackBytes];
    unsigned char* mHeap = nullptr;
    unsigned char* mBytes = nullptr;
};
