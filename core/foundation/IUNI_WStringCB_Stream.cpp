// IUNI_WStringCB_Stream.cpp — the UTF-16 engine's payload on a container stream: the UTF-8
// payload built by WritePayload goes out in one write; reading takes the count, checks it
// against the bytes the stream has left, then the text. The Windows table does not apply.
#include "IUNI_WString.h"

#include "UB_Stream.h"
#include "UB_StreamScratch.h"
#include "ZIM_globale.h"

short IUNI_WString::WriteStream(CB_Stream& stream)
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

short IUNI_WString::ReadStream(CB_Stream& stream)
{
    unsigned char countBytes[4];
    if (!stream.StreamRead(countBytes, 4))
        return 0;
    long count = 0;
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
    err = SetPayloadText(buffer.Get(), count);
    if (err != 0) {
        ZIM_SetError(static_cast<unsigned short>(err));
        return 0;
    }
    return 1;
}
