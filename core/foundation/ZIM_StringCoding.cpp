// ZIM_StringCoding.cpp — hexadecimal dumps, HTML and URL encoding of a CString in place, and the
// one-pass replace-all. Encodings size the string once and fill it from the end, so the text is
// read before it is overwritten and no second buffer is needed.
#include "foundation/ZIM_StringCoding.h"

#include <cstdio>
#include <cstring>

#include <CoreServices/MacMemory.h>

#include "foundation/UString.h"
#include "foundation/ZIM_globale.h"

namespace {

const char kUpperHex[] = "0123456789ABCDEF";
const char kLowerHex[] = "0123456789abcdef";

// The bytes ZIM_URLEncode escapes.
bool IsURLEscaped(unsigned char b)
{
    switch (b) {
    case 0x25: case 0x09: case 0x0A: case 0x0D: case 0x20: case 0x21: case 0x23: case 0x2A:
    case 0x2F: case 0x3C: case 0x3E: case 0x3F: case 0xC4: case 0xD6: case 0xDC: case 0xDF:
    case 0xE4: case 0xF6: case 0xFC: case 0x26:
        return true;
    default:
        return false;
    }
}

// The HTML form of one byte into out (at least 7 bytes); its length.
long HTMLForm(unsigned char b, char* out)
{
    const char* entity = nullptr;
    switch (b) {
    case '&': entity = "&amp;"; break;
    case '"': entity = "&quot;"; break;
    case '<': entity = "&lt;"; break;
    case '>': entity = "&gt;"; break;
    default: break;
    }
    if (entity != nullptr) {
        const size_t n = strlen(entity);
        memcpy(out, entity, n);
        return static_cast<long>(n);
    }
    if (b < 0x20 || b >= 0xA0)
        return snprintf(out, 7, "&#%ld;", static_cast<long>(b));
    out[0] = static_cast<char>(b);
    return 1;
}

long URLForm(unsigned char b, char* out)
{
    if (!IsURLEscaped(b)) {
        out[0] = static_cast<char>(b);
        return 1;
    }
    out[0] = '%';
    out[1] = kLowerHex[b >> 4];
    out[2] = kLowerHex[b & 15];
    return 3;
}

// Rewrites the text byte by byte through form(), which never makes a byte shorter: the string
// is sized for the result first and filled from the end.
short EncodeInPlace(CString& s, long (*form)(unsigned char, char*))
{
    char* text = s.Get();
    if (text == nullptr)
        return 0;
    const long n = static_cast<long>(strlen(text));
    char piece[8];
    long total = 0;
    for (long i = 0; i < n; ++i)
        total += form(static_cast<unsigned char>(text[i]), piece);
    if (total == n)
        return 0;
    if (s.SetSize(total) != 0)
        return ZIM_Fail(kZIMErr_OutOfMemory);
    text = s.Get();
    long w = total;
    text[w] = 0;
    for (long i = n - 1; i >= 0; --i) {
        const long len = form(static_cast<unsigned char>(text[i]), piece);
        w -= len;
        memcpy(text + w, piece, static_cast<size_t>(len));
    }
    return 0;
}

}  // namespace

char ZIM_inCharToHex(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<char>(c - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<char>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f')
        return static_cast<char>(c - 'a' + 10);
    return 0;
}

short ZIM_inBytesToHexDump(CString& out, CString& in)
{
    const long n = in.Get() != nullptr ? in.Len() : 0;
    if (out.SetSize(2 * n + 2) != 0)
        return ZIM_Fail(kZIMErr_OutOfMemory);
    // Read after the sizing: out may be in. Byte i goes to 2i and 2i + 1, never before i, so
    // filling from the end reads each byte before it is overwritten.
    const unsigned char* src = reinterpret_cast<unsigned char*>(in.Get());
    char* dst = out.Get();
    dst[2 * n] = 0;
    dst[2 * n + 1] = 0;
    for (long i = n - 1; i >= 0; --i) {
        const unsigned char b = src[i];
        dst[2 * i + 1] = kUpperHex[b & 15];
        dst[2 * i] = kUpperHex[b >> 4];
    }
    return 0;
}

short ZIM_inHexDumpToBytes(CString& out, CString& in)
{
    const long n = in.Get() != nullptr ? in.Len() : 0;
    const long m = n / 2;
    const bool same = &out == &in;
    // Sized (and so cut) only afterwards when out is in, which still holds the digits.
    if (!same && out.SetSize(m + 1) != 0)
        return ZIM_Fail(kZIMErr_OutOfMemory);
    const char* src = in.Get();
    char* dst = out.Get();
    for (long j = 0; j < m; ++j)
        dst[j] = static_cast<char>((ZIM_inCharToHex(src[2 * j]) << 4) | ZIM_inCharToHex(src[2 * j + 1]));
    dst[m] = 0;
    if (same)
        out.SetSize(m + 1);  // only shrinks; the text is already terminated
    return 0;
}

short ZIM_HTMLEncode(CString& s)
{
    return EncodeInPlace(s, HTMLForm);
}

short ZIM_URLEncode(CString& s)
{
    return EncodeInPlace(s, URLForm);
}

long ZIM_FastReplaceAll(CString& s, char* find, char* repl)
{
    char* text = s.Get();
    if (find == nullptr || *find == 0 || text == nullptr)
        return 0;
    const long findLen = static_cast<long>(strlen(find));
    const long replLen = repl != nullptr ? static_cast<long>(strlen(repl)) : 0;
    const long textLen = static_cast<long>(strlen(text));

    long count = 0;
    for (const char* at = strstr(text, find); at != nullptr; at = strstr(at + findLen, find))
        ++count;
    if (count == 0)
        return 0;

    // One copy of the text and of both arguments: either argument may point into the text,
    // which the resize below moves.
    Ptr copy = NewPtr(textLen + 1 + findLen + 1 + replLen + 1);
    if (copy == nullptr) {
        ZIM_SetError(static_cast<unsigned short>(kZIMErr_OutOfMemory));
        return 0;
    }
    char* oldText = copy;
    char* oldFind = copy + textLen + 1;
    char* oldRepl = oldFind + findLen + 1;
    memcpy(oldText, text, static_cast<size_t>(textLen) + 1);
    memcpy(oldFind, find, static_cast<size_t>(findLen) + 1);
    if (replLen > 0)
        memcpy(oldRepl, repl, static_cast<size_t>(replLen));
    oldRepl[replLen] = 0;

    const long newLen = textLen + (replLen - findLen) * count;
    if (s.SetSize(newLen) != 0) {
        DisposePtr(copy);
        ZIM_SetError(static_cast<unsigned short>(kZIMErr_OutOfMemory));
        return 0;
    }
    char* w = s.Get();
    const char* r = oldText;
    for (const char* at = strstr(r, oldFind); at != nullptr; at = strstr(r, oldFind)) {
        memcpy(w, r, static_cast<size_t>(at - r));
        w += at - r;
        memcpy(w, oldRepl, static_cast<size_t>(replLen));
        w += replLen;
        r = at + findLen;
    }
    const size_t tail = strlen(r);
    memcpy(w, r, tail);
    w[tail] = 0;
    DisposePtr(copy);
    return count;
}
