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

namespace {

// A surrogate half without its partner has no UTF-8 form.
bool HasUnpairedSurrogate(const unsigned short* text, long n)
{
    for (long i = 0; i < n; ++i) {
        unsigned short u = text[i];
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
                ++i;
                continue;
            }
            return true;
        }
        if (u >= 0xDC00 && u <= 0xDFFF)
            return true;
    }
    return false;
}

}  // namespace

long IUNI_WString::ConvertToUTF8ForPayload()
{
    long len = Len();
    if (mBuffer != nullptr && HasUnpairedSurrogate(mBuffer, len))
        return -1;
    char* utf8 = GetUTF8();
    return ZIM_StrLen(utf8);
}

long IUNI_WString::PayloadSize()
{
    long n = ConvertToUTF8ForPayload();
    return 4 + (n < 0 ? 0 : n) + 1;
}

short IUNI_WString::WritePayload(unsigned char* out, long outSize, long& written)
{
    written = 0;
    long n = ConvertToUTF8ForPayload();
    // Writing the empty text in place of one that cannot be converted would lose it silently.
    if (n < 0)
        return ZIM_Fail(kZIMErr_ConversionFailed);
    // A text that should convert but came back empty: the conversion string could not be made.
    if (n == 0 && Len() > 0)
        return ZIM_Fail(kZIMErr_OutOfMemory);
    return StreamPutPayload(n > 0 ? mConversion->Get() : nullptr, n, out, outSize, written);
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
