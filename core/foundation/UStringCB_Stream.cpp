// UStringCB_Stream.cpp — CString's text payload on a container stream: the payload built by
// WritePayload goes out in one write; reading takes the count, checks it against the bytes the
// stream has left, then the text.
#include "foundation/UString.h"

#include "foundation/UB_Stream.h"
#include "foundation/internal/UB_StreamScratch.h"

short CString::WriteStream(CB_Stream& stream)
{
    return StreamWritePayload(*this, stream);
}

short CString::ReadStream(CB_Stream& stream)
{
    return StreamReadPayload<CString>(stream, [this, &stream](const unsigned char* bytes, long n) {
        short fromWindows = (stream.GetFlags() & kZIMStream_Windows) != 0 ? 1 : 0;
        return SetPayloadText(bytes, n, fromWindows);
    });
}
