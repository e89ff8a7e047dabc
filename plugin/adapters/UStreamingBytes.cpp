// UStreamingBytes.cpp — CStreamingBytes: the growable write-only memory sink.
#include "StreamingBytes.h"

#include <cstring>
#include <new>

CStreamingBytes::CStreamingBytes(long capacity)
{
    size_t want = capacity > 0 ? static_cast<size_t>(capacity) : 0;
    mBuffer.reset(want > 0 ? new (std::nothrow) uint8_t[want] : nullptr);
    // A failed allocation counts as capacity 0, which leaves it to Write to allocate.
    mCapacity = mBuffer != nullptr ? want : 0;
}

size_t CStreamingBytes::Write(const void* buffer, size_t len)
{
    if (buffer == nullptr || len == 0)
        return 0;
    if (len > mCapacity - mPosition) {
        if (len > (SIZE_MAX - len) / 2 || mCapacity > (SIZE_MAX - len) / 2)
            return 0;
        // With capacity 100, position 90 and len 20, only 10 bytes are free, so the buffer grows
        // to 20 + 200 = 220.
        size_t grown = len + 2 * mCapacity;
        std::unique_ptr<uint8_t[]> bigger(new (std::nothrow) uint8_t[grown]);
        if (bigger == nullptr)
            return 0;
        if (mSize > 0)
            memcpy(bigger.get(), mBuffer.get(), mSize);
        // The old buffer is replaced only after the copy, so a failed allocation loses nothing
        // already written.
        mBuffer = std::move(bigger);
        mCapacity = grown;
    }
    memcpy(mBuffer.get() + mPosition, buffer, len);
    mPosition += len;
    if (mPosition > mSize)
        mSize = mPosition;
    return len;
}
