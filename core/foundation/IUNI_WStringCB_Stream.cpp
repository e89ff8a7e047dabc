// IUNI_WStringCB_Stream.cpp — the UTF-16 engine's payload on a container stream: the UTF-8
// payload built by WritePayload goes out in one write; reading takes the count, checks it
// against the bytes the stream has left, then the text. The Windows table does not apply.
#include "foundation/IUNI_WString.h"

#include "foundation/UB_Stream.h"
#include "foundation/internal/UB_StreamScratch.h"

short IUNI_WString::WriteStream(CB_Stream& stream)
{
    return StreamWritePayload(*this, stream);
}

short IUNI_WString::ReadStream(CB_Stream& stream)
{
    return StreamReadPayload<IUNI_WString>(
        stream, [this](const unsigned char* bytes, long n) { return SetPayloadText(bytes, n); });
}
