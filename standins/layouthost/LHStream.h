// LHStream.h — the host's byte streams for plug-in persistent data: a stream reads or
// writes, and its Xfer operations do whichever it does, so one ReadWrite routine serves
// both. Numbers go big-endian unless the stream swaps bytes. A stream reads from a block
// of memory or writes to a growable buffer of its own or to a caller's byte sink.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lh {

// A caller's byte sink or source under a stream.
class XferBytes {
public:
    virtual ~XferBytes() = default;
    virtual size_t Read(void* buffer, size_t count) = 0;  // bytes read
    virtual size_t Write(const void* buffer, size_t count) = 0;  // bytes written; fewer on failure
    virtual bool Seek(long offset) { return false; }
};

enum StreamState { kStreamOK = 0, kStreamEnd = 1, kStreamFailed = 2 };

class Stream {
public:
    // Reads `size` bytes at `data`, which must outlive the stream.
    static Stream ForReading(const uint8_t* data, size_t size);
    static Stream ForWriting();
    static Stream ForWritingTo(XferBytes* sink);

    bool IsReading() const { return mReading; }
    bool IsWriting() const { return !mReading; }
    bool GetSwapBytes() const { return mSwap; }
    void SetSwapBytes(bool swap) { mSwap = swap; }
    StreamState GetState() const { return mState; }

    void XferInt16(int16_t& value);
    void XferInt32(int32_t& value);
    void XferBytes(void* bytes, size_t count);

    // Moves the read position by `delta` (reading streams only); false outside the data.
    bool SeekBy(long delta);
    size_t Position() const { return mPos; }
    // What a stream of its own has written.
    const std::vector<uint8_t>& Written() const { return mOut; }

private:
    Stream() = default;
    void Move(uint8_t* bytes, size_t count);
    void Xfer(uint8_t* bytes, size_t count);  // one number: byte order applied

    bool mReading = true;
    bool mSwap = false;
    StreamState mState = kStreamOK;
    const uint8_t* mIn = nullptr;
    size_t mInSize = 0;
    size_t mPos = 0;
    std::vector<uint8_t> mOut;
    lh::XferBytes* mSink = nullptr;
};

}  // namespace lh
