// IUNI_WStringCB_Stream.cpp — the UTF-16 engine's payload on a container stream: the UTF-8
// payload built by WritePayload goes out in one write; reading takes the count, checks it
// against the bytes the stream has left, then the text. The Windows table does not apply.
#include "foundation/IUNI_WString.h"

#include "foundation/UB_Stream.h"
#include "foundation/internal/UB_StreamScratch.h"

short IUNI_WString::WriteStream(CB_Stream& stream)
{
    // The text is measured once for both the buffer's size and the payload written into it.
    const long len = mBuffer != nullptr ? Len() : 0;
    const long n = UTF8PayloadLength(len);
    return StreamWriteBuiltPayload(stream, 4 + (n < 0 ? 0 : n) + 1, [&](unsigned char* out, long size, long& written) {
        return WriteMeasuredPayload(len, n, out, size, written);
    });
}

short IUNI_WString::ReadStream(CB_Stream& stream)
{
    return StreamReadPayload<IUNI_WString>(
        stream, [this](const unsigned char* bytes, long n) { return SetPayloadText(bytes, n); });
}
