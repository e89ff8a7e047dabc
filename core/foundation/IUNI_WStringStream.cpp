// IUNI_WStringStream.cpp — the UTF-16 engine's stream payload (container item type 7) as
// byte-buffer functions: a 32-bit big-endian count, the UTF-8 length + 1, then the text in
// UTF-8 and a zero byte. The container stream writes and reads items through these.
#include <cstdint>
#include <cstring>

#include "foundation/IUNI_WString.h"
#include "foundation/internal/UB_StreamScratch.h"
#include "foundation/UString.h"
#include "foundation/ZIM_CString.h"
#include "foundation/ZIM_globale.h"

#include "QMExtensions.h"

namespace {

// The length of the UTF-8 form of len UTF-16 units, or -1 when they hold an unpaired surrogate.
long UTF8LengthOf(const unsigned short* text, long len)
{
    long bytes = 0;
    for (long i = 0; i < len; ++i) {
        unsigned short u = text[i];
        if (u < 0x80) {
            bytes += 1;
        } else if (u < 0x800) {
            bytes += 2;
        } else if (u >= 0xD800 && u <= 0xDBFF && i + 1 < len && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            bytes += 4;
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            return -1;  // a surrogate half without its partner has no UTF-8 form
        } else {
            bytes += 3;
        }
    }
    return bytes;
}

}  // namespace

long IUNI_WString::UTF8PayloadLength()
{
    return UTF8PayloadLength(mBuffer != nullptr ? Len() : 0);
}

long IUNI_WString::UTF8PayloadLength(long len)
{
    return mBuffer != nullptr ? UTF8LengthOf(mBuffer, len) : 0;
}

long IUNI_WString::PayloadSize()
{
    long n = UTF8PayloadLength();
    return 4 + (n < 0 ? 0 : n) + 1;
}

short IUNI_WString::WritePayload(unsigned char* out, long outSize, long& written)
{
    // The text is measured once: its length in units, then the length of its UTF-8 form.
    const long len = mBuffer != nullptr ? Len() : 0;
    return WriteMeasuredPayload(len, UTF8PayloadLength(len), out, outSize, written);
}

short IUNI_WString::WriteMeasuredPayload(long len, long n, unsigned char* out, long outSize, long& written)
{
    written = 0;
    // Writing the empty text in place of one that cannot be converted would lose it silently.
    if (n < 0)
        return ZIM_Fail(kZIMErr_ConversionFailed);
    // The count, then the text encoded straight into the payload: the same bytes as the UTF-8
    // conversion gives, without building the conversion string for every item.
    if (out == nullptr || n + 1 > static_cast<long>(INT32_MAX) || outSize < 4 || outSize - 4 < n + 1)
        return kZIMErr_ParamErr;
    const uint32_t count = static_cast<uint32_t>(n + 1);
    out[0] = static_cast<unsigned char>(count >> 24);
    out[1] = static_cast<unsigned char>(count >> 16);
    out[2] = static_cast<unsigned char>(count >> 8);
    out[3] = static_cast<unsigned char>(count);
    unsigned char* p = out + 4;
    const size_t units = static_cast<size_t>(len);
    for (size_t i = 0; i < units;) {
        size_t taken = 1;
        uint32_t cp = QMUTF16Read(mBuffer, i, units, &taken);
        p += QMUTF8Put(cp, p);
        i += taken;
    }
    *p = 0;
    written = 4 + n + 1;
    return 0;
}

short IUNI_WString::ReadPayloadCount(const unsigned char* in4, long bytesAfterCount, long& count)
{
    // The same count as the 8-bit string's payload, with the same checks against the input.
    return CString::ReadPayloadCount(in4, bytesAfterCount, count);
}

short IUNI_WString::SetPayloadText(const unsigned char* bytes, long n)
{
    if (n < 0 || (n > 0 && bytes == nullptr))
        return kZIMErr_ParamErr;
    if (mBuffer == nullptr)
        return kZIMErr_OutOfMemory;
    // Valid UTF-8 (up to the first zero byte, as a C text ends) is decoded straight into the
    // storage; anything else takes the general conversion, which spells out broken bytes.
    const size_t textBytes = strnlen(reinterpret_cast<const char*>(bytes), static_cast<size_t>(n));
    if (QMUTF8IsValid(bytes, textBytes)) {
        // UTF-16 never needs more units than UTF-8 has bytes. The whole text is known, so
        // the storage takes its size without growth slack.
        if (static_cast<long>(textBytes) > Capacity()) {
            short err = Grow(static_cast<long>(textBytes), false);
            if (err != 0)
                return err;
        }
        size_t units = 0;
        for (size_t i = 0; i < textBytes;) {
            QMUTF8Unit u = QMUTF8Read(bytes + i, textBytes - i);
            units += QMUTF16Put(u.cp, mBuffer + units);
            i += u.length;
        }
        mBuffer[units] = 0;
        return 0;
    }
    // The payload bytes become a terminated text in a scratch string of their own size, so a
    // payload without its zero byte is never read past its end.
    CString utf8(nullptr, n, 0);
    if (utf8.IsConstructFailed())
        return kZIMErr_OutOfMemory;
    if (n > 0)
        memcpy(utf8.Get(), bytes, static_cast<size_t>(n));
    utf8.Get()[n] = 0;
    return SetUTF8(utf8.Get());
}

short IUNI_WString::ReadPayload(const unsigned char* in, long inSize, long& consumed)
{
    return StreamTakePayload<IUNI_WString>(
        in, inSize, consumed, [this](const unsigned char* bytes, long n) { return SetPayloadText(bytes, n); });
}
