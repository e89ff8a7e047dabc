// UStringEncoding.cpp — CString's conversions: the flag resolution, SetUTF and EncodeUTF
// between Mac Roman, Windows Latin-1, UTF-8, UTF-16, UTF-32 and the length-prefixed form
// through one platform string, the byte tables between Windows and Mac letters, and the
// canonical Unicode forms.
#include "foundation/UString.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include <Carbon/Carbon.h>

#include "foundation/ZIM_ErrorCodes.h"

namespace {

enum : long {
    kSourceBits = kZIMUTF_FromUTF16 | kZIMUTF_FromUTF8 | kZIMUTF_FromMacRoman | kZIMUTF_FromWindowsLatin1 |
                  kZIMUTF_FromUTF32 | kZIMUTF_FromCFString | kZIMUTF_FromPascal,
    kByteSourceBits = kZIMUTF_FromMacRoman | kZIMUTF_FromPascal | kZIMUTF_FromWindowsLatin1 | kZIMUTF_FromUTF8,
};

// Units (of `width` bytes) before the first zero unit, counting no further than `limit` units.
long CountUnits(const char* p, long width, long limit)
{
    for (long i = 0; i < limit; ++i) {
        bool zero = true;
        for (long k = 0; k < width; ++k)
            zero = zero && p[i * width + k] == 0;
        if (zero)
            return i;
    }
    return limit;
}

void AppendAscii(std::vector<UniChar>& units, const char* text)
{
    for (; *text != 0; ++text)
        units.push_back(static_cast<unsigned char>(*text));
}

// UTF-8 that is not valid as a whole: bytes below 0x80 stay, every other byte becomes the
// text "<0x%x>" of the byte sign-extended to 32 bits (C3 gives "<0xffffffc3>").
CFStringRef ReadBrokenUTF8(const unsigned char* p)
{
    std::vector<UniChar> units;
    for (; *p != 0; ++p) {
        if (*p < 0x80) {
            units.push_back(*p);
            continue;
        }
        char fallback[16];
        int32_t extended = static_cast<signed char>(*p);
        snprintf(fallback, sizeof fallback, "<0x%x>", static_cast<unsigned>(static_cast<uint32_t>(extended)));
        AppendAscii(units, fallback);
    }
    return CFStringCreateWithCharacters(kCFAllocatorDefault, units.data(), static_cast<CFIndex>(units.size()));
}

// The platform string of a source named by the first source bit that is set. fromCaller
// tells that the object is the caller's own (kZIMUTF_FromCFString) and must not be released here.
CFStringRef MakePlatformString(void* src, long len, long flags, bool& fromCaller)
{
    fromCaller = false;
    if (flags & kZIMUTF_FromPascal) {
        // A length-prefixed string becomes a C string in place in the caller's buffer.
        unsigned char* p = static_cast<unsigned char*>(src);
        unsigned char n = p[0];
        memmove(p, p + 1, n);
        p[n] = 0;
        return CFStringCreateWithCString(kCFAllocatorDefault, static_cast<char*>(src), kCFStringEncodingMacRoman);
    }
    if (flags & kZIMUTF_FromMacRoman)
        return CFStringCreateWithCString(kCFAllocatorDefault, static_cast<char*>(src), kCFStringEncodingMacRoman);
    if (flags & kZIMUTF_FromWindowsLatin1)
        return CFStringCreateWithCString(kCFAllocatorDefault, static_cast<char*>(src), kCFStringEncodingWindowsLatin1);
    if (flags & kZIMUTF_FromUTF8) {
        CFStringRef cf = CFStringCreateWithCString(kCFAllocatorDefault, static_cast<char*>(src), kCFStringEncodingUTF8);
        return cf != nullptr ? cf : ReadBrokenUTF8(static_cast<unsigned char*>(src));
    }
    if (flags & kZIMUTF_FromUTF16)
        return CFStringCreateWithCharacters(kCFAllocatorDefault, static_cast<UniChar*>(src), len);
    if (flags & kZIMUTF_FromUTF32) {
        if (len > LONG_MAX / 4)
            return nullptr;
        return CFStringCreateWithBytes(kCFAllocatorDefault, static_cast<UInt8*>(src), len * 4,
                                       kCFStringEncodingUTF32LE, false);
    }
    if (flags & kZIMUTF_FromCFString) {
        fromCaller = true;
        return static_cast<CFStringRef>(src);
    }
    return nullptr;
}

// Whether a unit below 256 has a Mac Roman form (most do; a few Latin-1 signs do not).
bool HasMacRomanForm(UniChar unit)
{
    static signed char known[256];  // 0 not yet asked, 1 yes, -1 no
    if (unit >= 256)
        return false;
    if (known[unit] == 0) {
        CFStringRef one = CFStringCreateWithCharacters(kCFAllocatorDefault, &unit, 1);
        if (one == nullptr)
            return false;
        CFIndex done = CFStringGetBytes(one, CFRangeMake(0, 1), kCFStringEncodingMacRoman, 0, false, nullptr, 0, nullptr);
        CFRelease(one);
        known[unit] = done == 1 ? 1 : -1;
    }
    return known[unit] == 1;
}

// The text rebuilt for a Mac Roman target: a unit below 256 stays that character, any other
// unit becomes "<0x%x>" with its value. A unit below 256 that Mac Roman cannot hold either
// (the multiplication sign, superscripts, some Icelandic letters) gets the same fallback
// text: keeping it would make the second conversion fail and lose the whole text.
CFStringRef RebuildForMacRoman(CFStringRef cf)
{
    CFIndex n = CFStringGetLength(cf);
    std::vector<UniChar> in(static_cast<size_t>(n));
    CFStringGetCharacters(cf, CFRangeMake(0, n), in.data());
    std::vector<UniChar> out;
    out.reserve(in.size());
    for (UniChar u : in) {
        if (u < 256 && HasMacRomanForm(u)) {
            out.push_back(u);
            continue;
        }
        char fallback[16];
        snprintf(fallback, sizeof fallback, "<0x%x>", static_cast<unsigned>(u));
        AppendAscii(out, fallback);
    }
    return CFStringCreateWithCharacters(kCFAllocatorDefault, out.data(), static_cast<CFIndex>(out.size()));
}

}  // namespace

short CString::TranslateUTFFlag(long& flags)
{
    static const long kSourceOf[6] = {0, kZIMUTF_FromMacRoman, kZIMUTF_FromWindowsLatin1, kZIMUTF_FromUTF8,
                                      kZIMUTF_FromUTF16, kZIMUTF_FromUTF32};
    static const long kTargetOf[6] = {0, kZIMUTF_ToMacRoman, kZIMUTF_ToWindowsLatin1, kZIMUTF_ToUTF8,
                                      kZIMUTF_ToUTF16, kZIMUTF_ToUTF32};
    long encoding = GetEncoding();
    bool known = encoding >= 1 && encoding <= 5;
    if ((flags & kZIMUTF_FromCurrent) && known)
        flags |= kSourceOf[encoding];
    if ((flags & kZIMUTF_ToCurrent) && known)
        flags |= kTargetOf[encoding];
    if (known && (flags & kTargetOf[encoding]))
        return 0;
    return 1;
}

short CString::SetUTFFromASCIIUnits(void* src, long len, long flags)
{
    // UTF-16 whose units are all ASCII reads the same in Mac Roman and in UTF-8: it is
    // narrowed unit by unit, without a platform string for every path and name converted.
    constexpr long kOtherSources = kZIMUTF_FromPascal | kZIMUTF_FromMacRoman | kZIMUTF_FromWindowsLatin1 | kZIMUTF_FromUTF8;
    if ((flags & kZIMUTF_FromUTF16) == 0 || (flags & kOtherSources) != 0 || (flags & kZIMUTF_ToPascal) != 0)
        return -1;
    long encoding = 0;
    if (flags & kZIMUTF_ToMacRoman)
        encoding = kZIMEncoding_MacRoman;
    else if ((flags & (kZIMUTF_ToWindowsLatin1 | kZIMUTF_ToUTF8)) == kZIMUTF_ToUTF8)
        encoding = kZIMEncoding_UTF8;
    else
        return -1;
    // A source inside this string's own storage (EncodeUTF) would move as the storage grows.
    if (PointsIntoStorage(static_cast<const char*>(src)))
        return -1;
    const UniChar* units = static_cast<const UniChar*>(src);
    for (long i = 0; i < len; ++i)
        if (units[i] == 0 || units[i] >= 0x80)
            return -1;
    if (SetSize(len + 1) != 0)
        return 0;   // as the platform's route: text and encoding as they were
    char* out = Get();
    for (long i = 0; i < len; ++i)
        out[i] = static_cast<char>(units[i]);
    out[len] = 0;
    SetEncoding(encoding);
    return 1;
}

short CString::SetUTF(void* src, long len, long flags)
{
    if (src == nullptr || len < 0)
        return 1;
    TranslateUTFFlag(flags);
    short narrowed = SetUTFFromASCIIUnits(src, len, flags);
    if (narrowed >= 0)
        return narrowed;

    bool fromCaller = false;
    CFStringRef cf = MakePlatformString(src, len, flags, fromCaller);
    if (cf == nullptr)
        return 0;

    const long length = CFStringGetLength(cf);
    const long oldEncoding = GetEncoding();
    SetEncoding(kZIMEncoding_MacRoman);
    short ok = 0;
    long newEncoding = kZIMEncoding_MacRoman;
    // Every copy below goes into storage that SetSize has just given room; when SetSize
    // fails nothing is copied and the string keeps its text and its encoding.
    bool roomFailed = false;

    if (flags & (kZIMUTF_ToPascal | kZIMUTF_ToMacRoman)) {
        // Mac Roman, directly or with a length byte in front.
        CFStringRef text = cf;
        CFStringRef rebuilt = nullptr;
        for (int pass = 0; pass < 2 && !ok && !roomFailed; ++pass) {
            if (pass == 1) {
                rebuilt = RebuildForMacRoman(cf);
                if (rebuilt == nullptr)
                    break;
                text = rebuilt;
            }
            if (SetSize(CFStringGetLength(text) + 1) != 0) {
                roomFailed = true;
                break;
            }
            ok = CFStringGetCString(text, Get(), StorageBytes(), kCFStringEncodingMacRoman) ? 1 : 0;
        }
        if (rebuilt != nullptr)
            CFRelease(rebuilt);
        if (!roomFailed && (flags & kZIMUTF_ToPascal)) {
            // A length byte holds at most 255: a longer text keeps its first 255 characters.
            char* p = Get();
            long n = static_cast<long>(strlen(p));
            if (n > 255)
                n = 255;
            memmove(p + 1, p, static_cast<size_t>(n));
            p[0] = static_cast<char>(static_cast<unsigned char>(n));
            p[n + 1] = 0;
            // The length-prefixed form is recorded as encoding 2, which its readers expect.
            newEncoding = kZIMEncoding_WindowsLatin1;
        }
    } else if (flags & kZIMUTF_ToWindowsLatin1) {
        if (SetSize(length + 1) != 0)
            roomFailed = true;
        else
            ok = CFStringGetCString(cf, Get(), StorageBytes(), kCFStringEncodingWindowsLatin1) ? 1 : 0;
        newEncoding = kZIMEncoding_WindowsLatin1;
    } else if (flags & kZIMUTF_ToUTF8) {
        if (length > LONG_MAX / 8 || SetSize(4 * length + 1) != 0)
            roomFailed = true;
        else
            ok = CFStringGetCString(cf, Get(), StorageBytes(), kCFStringEncodingUTF8) ? 1 : 0;
        newEncoding = kZIMEncoding_UTF8;
    } else if (flags & kZIMUTF_ToUTF16) {
        if (length > LONG_MAX / 8 || SetSize(2 * length + 1) != 0) {
            roomFailed = true;
        } else {
            std::vector<UniChar> units(static_cast<size_t>(length) + 1, 0);
            CFStringGetCharacters(cf, CFRangeMake(0, length), units.data());
            memcpy(Get(), units.data(), units.size() * sizeof(UniChar));  // with the zero unit
            ok = 1;
        }
        newEncoding = kZIMEncoding_UTF16;
    } else if (flags & kZIMUTF_ToUTF32) {
        if (length > LONG_MAX / 8 || SetSize(4 * length + 1) != 0) {
            roomFailed = true;
        } else {
            CFIndex used = 0;
            CFIndex done = CFStringGetBytes(cf, CFRangeMake(0, length), kCFStringEncodingUTF32LE, 0, false,
                                            reinterpret_cast<UInt8*>(Get()), 4 * length, &used);
            memset(Get() + used, 0, 4);
            ok = done == length ? 1 : 0;
        }
        newEncoding = kZIMEncoding_UTF32;
    } else {
        SetNil();
    }

    if (roomFailed) {
        SetEncoding(oldEncoding);
        ok = 0;
    } else {
        SetEncoding(newEncoding);
    }
    if (!fromCaller)
        CFRelease(cf);
    return ok;
}

short CString::EncodeUTF(long flags)
{
    if (!TranslateUTFFlag(flags))
        return 1;
    if ((flags & kZIMUTF_ToPascal) && GetEncoding() == kZIMEncoding_WindowsLatin1)
        return 1;
    char* text = Get();
    if (text == nullptr)
        return 1;
    if (flags & kByteSourceBits)
        return SetUTF(text, 0, flags);
    if (flags & kZIMUTF_FromUTF16)
        return SetUTF(text, CountUnits(text, 2, StorageBytes() / 2), flags);
    if (flags & kZIMUTF_FromUTF32)
        return SetUTF(text, CountUnits(text, 4, StorageBytes() / 4), flags);
    return 1;
}

CFStringRef CString::GetCFStringRef(long flags, char* p)
{
    TranslateUTFFlag(flags);
    if ((flags & kSourceBits) == 0)
        return nullptr;
    char* src = p != nullptr ? p : Get();
    if (src == nullptr)
        return nullptr;
    long len = 0;
    if (!(flags & kByteSourceBits) && (flags & (kZIMUTF_FromUTF16 | kZIMUTF_FromUTF32))) {
        long width = (flags & kZIMUTF_FromUTF16) ? 2 : 4;
        // Our own text is counted within its storage; a caller's text up to its zero unit.
        len = src == Get() ? CountUnits(src, width, StorageBytes() / width) : CountUnits(src, width, LONG_MAX / 4);
    }
    bool fromCaller = false;
    CFStringRef cf = MakePlatformString(src, len, flags, fromCaller);
    if (cf != nullptr && fromCaller)
        CFRetain(cf);  // the caller owns what it gets back
    return cf;
}

// ---------------------------------------------------------------------------------------
// Byte tables between Windows Latin-1 and Mac Roman

namespace {

const unsigned char kGermanWindows[7] = {0xE4, 0xC4, 0xF6, 0xD6, 0xFC, 0xDC, 0xDF};
const unsigned char kGermanMac[7] = {0x8A, 0x80, 0x9A, 0x85, 0x9F, 0x86, 0xA7};

// Windows Latin-1 bytes of Mac Roman 80-FF; 3F where Windows has no such character.
const unsigned char kMacToWindows[128] = {
    0xC4, 0xC5, 0xC7, 0xC9, 0xD1, 0xD6, 0xDC, 0xE1, 0xE0, 0xE2, 0xE4, 0xE3, 0xE5, 0xE7, 0xE9, 0xE8,
    0xEA, 0xEB, 0xED, 0xEC, 0xEE, 0xEF, 0xF1, 0xF3, 0xF2, 0xF4, 0xF6, 0xF5, 0xFA, 0xF9, 0xFB, 0xFC,
    0x86, 0xB0, 0xA2, 0xA3, 0xA7, 0x95, 0xB6, 0xDF, 0xAE, 0xA9, 0x99, 0xB4, 0xA8, 0x3F, 0xC6, 0xD8,
    0x38, 0xB1, 0x3D, 0x3D, 0xA5, 0xB5, 0x3F, 0x3F, 0x3F, 0x70, 0x3F, 0xAA, 0xBA, 0x4F, 0xE6, 0xF8,
    0xBF, 0xA1, 0xAC, 0x76, 0x83, 0x98, 0x3F, 0xAB, 0xBB, 0x85, 0xA0, 0xC0, 0xC3, 0xD5, 0x8C, 0x9C,
    0x96, 0x97, 0x93, 0x94, 0x91, 0x92, 0xF7, 0x3F, 0xFF, 0x9F, 0x2F, 0x80, 0x8B, 0x9B, 0x3F, 0x3F,
    0x87, 0xB7, 0x82, 0x84, 0x89, 0xC2, 0xCA, 0xC1, 0xCB, 0xC8, 0xCD, 0xCE, 0xCF, 0xCC, 0xD3, 0xD4,
    0x3F, 0xD2, 0xDA, 0xDB, 0xD9, 0x69, 0x88, 0x98, 0xAF, 0x3F, 0x3F, 0xB0, 0xB8, 0x3F, 0x3F, 0x3F,
};

void MapBytes(char* text, long n, const unsigned char* from, const unsigned char* to, int count)
{
    for (long i = 0; i < n; ++i) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        for (int k = 0; k < count; ++k) {
            if (b == from[k]) {
                text[i] = static_cast<char>(to[k]);
                break;
            }
        }
    }
}

}  // namespace

void CString::ConvertWinNT()
{
    MapBytes(Get(), Len(), kGermanWindows, kGermanMac, 7);
}

void CString::ConvertMacOS()
{
    MapBytes(Get(), Len(), kGermanMac, kGermanWindows, 7);
}

void CString::ConvertWinNT_V2()
{
    char* text = Get();
    long n = Len();
    for (long i = 0; i < n; ++i) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        if (b >= 0x80)
            text[i] = static_cast<char>(kMacToWindows[b - 0x80]);
    }
}

void CString::ConvertMacOS_V2()
{
    // The reverse of the table above: the first position at which each byte occurs.
    static int reverse[256];
    static bool built = false;
    if (!built) {
        for (int b = 0; b < 256; ++b)
            reverse[b] = -1;
        for (int i = 127; i >= 0; --i)
            reverse[kMacToWindows[i]] = 0x80 + i;
        built = true;
    }
    char* text = Get();
    long n = Len();
    for (long i = 0; i < n; ++i) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        if (b >= 0x80 && reverse[b] >= 0)
            text[i] = static_cast<char>(reverse[b]);
    }
}

// ---------------------------------------------------------------------------------------
// Canonical Unicode forms

short CString::ConvertUnicodeToCanonical(unsigned char composed, unsigned short* src, unsigned long srcBytes,
                                         unsigned short* dst, unsigned long dstBytes, unsigned long* outBytes)
{
    if (src == nullptr || dst == nullptr || outBytes == nullptr)
        return kZIMErr_Missing;
    *outBytes = 0;
    if (srcBytes / 2 > static_cast<unsigned long>(LONG_MAX))
        return kZIMErr_ParamErr;
    CFMutableStringRef text = CFStringCreateMutable(kCFAllocatorDefault, 0);
    if (text == nullptr)
        return kZIMErr_Missing;
    CFStringAppendCharacters(text, src, static_cast<CFIndex>(srcBytes / 2));
    CFStringNormalize(text, composed ? kCFStringNormalizationFormC : kCFStringNormalizationFormD);
    CFIndex n = CFStringGetLength(text);
    short result = 0;
    if (static_cast<unsigned long>(n) * 2 > dstBytes) {
        result = kZIMErr_ParamErr;  // the destination cannot hold the result: nothing written
    } else {
        CFStringGetCharacters(text, CFRangeMake(0, n), dst);
        *outBytes = static_cast<unsigned long>(n) * 2;
    }
    CFRelease(text);
    return result;
}
