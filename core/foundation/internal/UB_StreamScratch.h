// UB_StreamScratch.h — StreamScratchBuffer, the scratch bytes in which a text payload is built
// or received: on the stack when small, else on the heap; and what the string classes
// (CString, IUNI_WString) share of their stream payload: its bytes in a buffer and its way
// through a container stream. Used by their payload and stream operations only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "foundation/UB_Stream.h"
#include "foundation/ZIM_globale.h"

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

// Writes the payload of n text bytes: the 32-bit big-endian count n + 1, the bytes and a zero.
// 0 and the bytes written; kZIMErr_ParamErr (nothing written) without out or when outSize is too small.
inline short StreamPutPayload(const char* text, long n, unsigned char* out, long outSize, long& written)
{
    written = 0;
    long count = n + 1;
    // The count is exactly 32 bits on every machine.
    if (out == nullptr || count > static_cast<long>(INT32_MAX) || outSize < 4 || outSize - 4 < count)
        return kZIMErr_ParamErr;
    uint32_t raw = static_cast<uint32_t>(count);
    out[0] = static_cast<unsigned char>(raw >> 24);
    out[1] = static_cast<unsigned char>(raw >> 16);
    out[2] = static_cast<unsigned char>(raw >> 8);
    out[3] = static_cast<unsigned char>(raw);
    if (n > 0)
        memcpy(out + 4, text, static_cast<size_t>(n));
    out[4 + n] = 0;
    written = 4 + count;
    return 0;
}

// Reads a whole payload from a buffer: the count, checked against the bytes after it, then
// the bytes, which setText(bytes, n) makes the text and answers 0 or an error code. 0 and the
// bytes consumed, or the first error code.
template <class Text, class SetText>
short StreamTakePayload(const unsigned char* in, long inSize, long& consumed, SetText setText)
{
    consumed = 0;
    if (in == nullptr || inSize < 4)
        return kZIMErr_ReadBeyondEnd;
    long n = 0;
    short err = Text::ReadPayloadCount(in, inSize - 4, n);
    if (err != 0)
        return err;
    err = setText(in + 4, n);
    if (err != 0)
        return err;
    consumed = 4 + n;
    return 0;
}

// Writes a payload of at most size bytes, which build(out, size, written) puts into a scratch
// buffer and answers 0 or an error code, to the stream in one write: 1, or 0 with the error
// register set when the payload cannot be built.
template <class Build>
short StreamWriteBuiltPayload(CB_Stream& stream, long size, Build build)
{
    StreamScratchBuffer buffer(size);
    if (buffer.Get() == nullptr) {
        ZIM_SetError(kZIMErr_OutOfMemory);
        return 0;
    }
    long written = 0;
    short err = build(buffer.Get(), size, written);
    if (err != 0) {
        ZIM_SetError(static_cast<unsigned short>(err));
        return 0;
    }
    return stream.StreamWrite(buffer.Get(), written) ? 1 : 0;
}

// Writes the text's payload (built by its WritePayload) to the stream in one write: 1, or 0
// with the error register set when the payload cannot be built.
template <class Text>
short StreamWritePayload(Text& text, CB_Stream& stream)
{
    return StreamWriteBuiltPayload(stream, text.PayloadSize(), [&](unsigned char* out, long size, long& written) {
        return text.WritePayload(out, size, written);
    });
}

// Reads a payload from the stream: the count, checked against the bytes the stream has left,
// then the bytes, which setText(bytes, n) makes the text and answers 0 or an error code. 1, or
// 0 (the error register set for a bad count, a short memory or a refused text).
template <class Text, class SetText>
short StreamReadPayload(CB_Stream& stream, SetText setText)
{
    unsigned char countBytes[4];
    if (!stream.StreamRead(countBytes, 4))
        return 0;
    long count = 0;
    // The count is trusted only as far as the bytes the stream still holds.
    short err = Text::ReadPayloadCount(countBytes, stream.EOS(), count);
    if (err != 0) {
        ZIM_SetError(static_cast<unsigned short>(err));
        return 0;
    }
    StreamScratchBuffer buffer(count);
    if (buffer.Get() == nullptr) {
        ZIM_SetError(kZIMErr_OutOfMemory);
        return 0;
    }
    if (count > 0 && !stream.StreamRead(buffer.Get(), count))
        return 0;
    err = setText(buffer.Get(), count);
    if (err != 0) {
        ZIM_SetError(static_cast<unsigned short>(err));
        return 0;
    }
    return 1;
}
