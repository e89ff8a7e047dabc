// StreamingBytes.h — CStreamingBytes, a growable write-only memory sink under a host stream;
// the store's persistent form is written through it for scripts.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "layouthost/LHStream.h"

class CStreamingBytes final : public lh::XferBytes {
public:
    explicit CStreamingBytes(long capacity);

    // Appends at the position, growing the buffer to len + 2 x capacity when it is full;
    // answers len, or 0 when the buffer could not grow (nothing written).
    size_t Write(const void* buffer, size_t len) override;
    size_t Read(void*, size_t) override { return 0; }
    bool Seek(long) override { return false; }
    void Flush() {}
    void SetEndOfStream() {}
    int32_t GetStreamState() const { return 0; }

    const uint8_t* GetBuffer() const { return mBuffer.get(); }
    size_t GetSize() const { return mSize; }
    size_t GetCapacity() const { return mCapacity; }

private:
    size_t mCapacity = 0;
    std::unique_ptr<uint8_t[]> mBuffer;
    size_t mPosition = 0;
    size_t mSize = 0;
};
