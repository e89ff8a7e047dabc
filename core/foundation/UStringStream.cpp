// UStringStream.cpp — CString's stream payload as the container stream writes and reads it:
// a 32-bit big-endian count Len() + 1, then the text and its terminating zero.
#include "foundation/UString.h"

#include <cstdint>
#include <cstring>

#include "foundation/internal/UB_StreamScratch.h"
#include "foundation/ZIM_globale.h"

long CString::PayloadSize()
{
    return 4 + Len() + 1;
}

short CString::WritePayload(unsigned char* out, long outSize, long& written)
{
    return StreamPutPayload(Get(), Len(), out, outSize, written);
}

short CString::ReadPayloadCount(const unsigned char* in4, long bytesAfterCount, long& count)
{
    count = 0;
    if (in4 == nullptr || bytesAfterCount < 0)
        return kZIMErr_ReadBeyondEnd;
    uint32_t raw = (static_cast<uint32_t>(in4[0]) << 24) | (static_cast<uint32_t>(in4[1]) << 16) |
                   (static_cast<uint32_t>(in4[2]) << 8) | static_cast<uint32_t>(in4[3]);
    // A count that is negative as a 32-bit value was never written by a stream.
    if (raw > static_cast<uint32_t>(INT32_MAX))
        return kZIMErr_BadStream;
    // The count is trusted only as far as the bytes that follow it: a hostile count can
    // neither make the string allocate more than the input holds nor read past its end.
    if (static_cast<long>(raw) > bytesAfterCount)
        return kZIMErr_ReadBeyondEnd;
    count = static_cast<long>(raw);
    return 0;
}

short CString::SetPayloadText(const unsigned char* bytes, long n, short fromWindows)
{
    if (n < 0 || (n > 0 && bytes == nullptr))
        return kZIMErr_ParamErr;
    short err = SetSize(n);
    if (err != 0)
        return err;
    if (n > 0)
        memcpy(Get(), bytes, static_cast<size_t>(n));
    Get()[n] = 0;  // a payload without its zero still ends within the storage
    if (fromWindows)
        ConvertWinNT();  // German letters written on Windows become their Mac Roman bytes
    return 0;
}

short CString::ReadPayload(const unsigned char* in, long inSize, long& consumed, short fromWindows)
{
    return StreamTakePayload<CString>(in, inSize, consumed, [this, fromWindows](const unsigned char* bytes, long n) {
        return SetPayloadText(bytes, n, fromWindows);
    });
}
