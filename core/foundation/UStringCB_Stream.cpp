// UStringCB_Stream.cpp — CString's text payload on a container stream: the payload built by
// WritePayload goes out in one write; reading takes the count, checks it against the bytes the
// stream has left, then the text.
#include "UString.h"

#include "UB_Stream.h"
#include "UB_StreamScratch.h"
#include "ZIM_globale.h"

short CString::WriteStream(CB_Stream& stream)
{
    long size = PayloadSize();
    StreamScratchBuffer buffer(size);
    if (buffer.Get() == nullptr) {
        ZIM_SetError(kZIMErr_OutOfMemory);
        return 0;
    }
    long written = 0;
    short err = WritePayload(buffer.Get(), size, written);
    if (err != 0) {
        ZIM_SetError(static_cast<unsigned short>(err));
        return 0;
    }
    return stream.StreamWrite(buffer.Get(), written) ? 1 : 0;
}

short CString::ReadStream(CB_Stream& stream)
{
    unsigned char countBytes[4];
    if (!stream.StreamRead(countBytes, 4))
        return 0;
    long count = 0;
    // The count is trusted only as far as the bytes the stream still holds.
    short err = ReadPayloadCount(countBytes, stream.EOS(), count);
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
    short fromWindows = (stream.GetFlags() & kZIMStream_Windows) != 0 ? 1 : 0;
    err = SetPayloadText(buffer.Get(), count, fromWindows);
    if (err != 0) {
        ZIM_SetError(static_cast<unsigned short>(err));
        return 0;
    }
    return 1;
}
