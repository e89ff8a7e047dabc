// UStream.cpp — Stream: reading and writing numbers and bytes over memory or a byte sink.
#include "layouthost/LHStream.h"

#include <algorithm>
#include <cstring>

namespace lh {

// The stream keeps the pointer, not a copy, so the bytes must outlive it. Null data counts as size
// 0, whatever size was given.
Stream Stream::ForReading(const uint8_t* data, size_t size)
{
    Stream s;
    s.mIn = data;
    s.mInSize = data == nullptr ? 0 : size;
    return s;
}

Stream Stream::ForWriting()
{
    Stream s;
    s.mReading = false;
    return s;
}

Stream Stream::ForWritingTo(lh::XferBytes* sink)
{
    Stream s;
    s.mReading = false;
    s.mSink = sink;
    if (sink == nullptr)
        s.mState = kStreamFailed;
    return s;
}

void Stream::Move(uint8_t* bytes, size_t count)
{
    if (mState != kStreamOK) {
        if (mReading)
            memset(bytes, 0, count);  // a failed read hands back zeros, never stale memory
        return;
    }
    if (mReading) {
        // Comparing with what is left cannot overflow, because mPos stays at or below mInSize. A
        // read that asks for too much gets zeros throughout, not the part that was there, and the
        // position goes to the end.
        if (count > mInSize - mPos) {
            memset(bytes, 0, count);
            mPos = mInSize;
            mState = kStreamEnd;
            return;
        }
        memcpy(bytes, mIn + mPos, count);
        mPos += count;
    } else if (mSink != nullptr) {
        size_t n = mSink->Write(bytes, count);
        mPos += n;
        if (n != count)
            mState = kStreamFailed;
    } else {
        mOut.insert(mOut.end(), bytes, bytes + count);
        mPos += count;
    }
}

void Stream::Xfer(uint8_t* bytes, size_t count)
{
    // Numbers are held native; the stream's order is big-endian, little-endian when swapped.
    uint8_t buf[8];
    bool bigEndianHost = false;
    // The host is taken as little-endian, so this is true unless mSwap is set: 0x0102 lies in
    // memory as 02 01 and goes out as 01 02.
    bool reverse = !bigEndianHost != mSwap;
    if (IsWriting()) {
        // Reversing a copy leaves the caller's value untouched by a write.
        memcpy(buf, bytes, count);
        if (reverse)
            std::reverse(buf, buf + count);
        Move(buf, count);
        return;
    }
    Move(buf, count);
    if (reverse)
        std::reverse(buf, buf + count);
    memcpy(bytes, buf, count);
}

void Stream::XferInt16(int16_t& value)
{
    Xfer(reinterpret_cast<uint8_t*>(&value), 2);
}

void Stream::XferInt32(int32_t& value)
{
    Xfer(reinterpret_cast<uint8_t*>(&value), 4);
}

void Stream::XferBytes(void* bytes, size_t count)
{
    if (count > 0 && bytes != nullptr)
        Move(static_cast<uint8_t*>(bytes), count);
}

// Moves the read position within [0, mInSize]; a target outside changes nothing. A successful seek
// clears the end state, so reading can resume, but a failed stream stays failed.
bool Stream::SeekBy(long delta)
{
    if (!mReading)
        return false;
    long target = static_cast<long>(mPos) + delta;
    if (target < 0 || target > static_cast<long>(mInSize))
        return false;
    mPos = static_cast<size_t>(target);
    if (mState == kStreamEnd)
        mState = kStreamOK;
    return true;
}

}  // namespace lh
