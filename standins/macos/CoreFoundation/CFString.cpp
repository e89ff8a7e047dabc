// CFString.cpp — the platform string object: UTF-16 units in host order, the 8-bit tables
// (Mac Roman, Windows code page 1252), strict UTF-8, UTF-16, UTF-32, Pascal strings,
// comparison and Unicode normalisation through ICU.
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/QMMacRoman.h"
#include "QMExtensions.h"
#include "QMTextKit.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>

#include <climits>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "CoreFoundation/testing_cfstring.h"

struct QMCFString : QMCFObject {
    QMCFString() : QMCFObject(kQMCFTypeString) { ++sLive; }
    ~QMCFString() override { --sLive; }

    // Lists make and drop a string for every cell they show: the records come from the
    // small-block pool, not the C heap (null when it has none left: no string is made).
    static void* operator new(size_t size) noexcept { return QMSmallAlloc(size); }
    static void operator delete(void* block, size_t size) { QMSmallFree(block, size); }

    std::vector<UniChar> mUnits;
    static long sLive;
};

long QMCFString::sLive = 0;

// The Mac Roman characters of bytes 0x80-0xFF, shared with the file names of the File Manager.
const UniChar kQMMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,  // 80
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,  // 88
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,  // 90
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,  // 98
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,  // A0
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,  // A8
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,  // B0
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,  // B8
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,  // C0
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,  // C8
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,  // D0
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,  // D8
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,  // E0
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,  // E8
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,  // F0
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,  // F8
};

namespace {

long gFailNextCreations = 0;

// ---------------------------------------------------------------------------------------
// 8-bit tables: the characters of bytes 0x80-0xFF. Bytes below 0x80 are ASCII in both
// (the Mac Roman one, kQMMacRomanHigh, stands above).


// Code page 1252, bytes 0x80-0x9F; from 0xA0 up every byte is the Latin-1 character of its
// value. The five bytes the code page leaves unassigned (81 8D 8F 90 9D) read as the control
// characters of the same number, so every byte survives a round trip.
const UniChar kWindowsLatin1_80_9F[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98
};

enum class Form { Invalid, MacRoman, WindowsLatin1, ISOLatin1, ASCII, UTF8, UTF16, UTF32 };
enum class Order { Host, Big, Little };

struct EncodingInfo {
    Form form = Form::Invalid;
    Order order = Order::Host;
};

EncodingInfo Describe(CFStringEncoding encoding)
{
    switch (encoding) {
    case kCFStringEncodingMacRoman: return {Form::MacRoman, Order::Host};
    case kCFStringEncodingWindowsLatin1: return {Form::WindowsLatin1, Order::Host};
    case kCFStringEncodingISOLatin1: return {Form::ISOLatin1, Order::Host};
    case kCFStringEncodingASCII: return {Form::ASCII, Order::Host};
    case kCFStringEncodingUTF8: return {Form::UTF8, Order::Host};
    case kCFStringEncodingUTF16: return {Form::UTF16, Order::Host};
    case kCFStringEncodingUTF16BE: return {Form::UTF16, Order::Big};
    case kCFStringEncodingUTF16LE: return {Form::UTF16, Order::Little};
    case kCFStringEncodingUTF32: return {Form::UTF32, Order::Host};
    case kCFStringEncodingUTF32BE: return {Form::UTF32, Order::Big};
    case kCFStringEncodingUTF32LE: return {Form::UTF32, Order::Little};
    default: return {};
    }
}

bool HostIsBigEndian()
{
    const uint16_t probe = 0x0102;
    unsigned char first;
    memcpy(&first, &probe, 1);
    return first == 0x01;
}

bool IsBig(Order order)
{
    return order == Order::Big || (order == Order::Host && HostIsBigEndian());
}

// The character of a byte from 0x80 up in one of the two 8-bit tables.
UniChar HighUnit(Form form, unsigned char byte)
{
    if (form == Form::MacRoman)
        return kQMMacRomanHigh[byte - 0x80];
    return byte < 0xA0 ? kWindowsLatin1_80_9F[byte - 0x80] : byte;
}

// Reverse lookup for the 8-bit tables: the byte of a unit, or -1 when it has none.
int ByteOfUnit(Form form, UniChar unit)
{
    switch (form) {
    case Form::ASCII: return unit < 0x80 ? unit : -1;
    case Form::ISOLatin1: return unit < 0x100 ? unit : -1;
    case Form::MacRoman:
    case Form::WindowsLatin1: {
        if (unit < 0x80)
            return unit;
        static std::map<UniChar, unsigned char> reverse[2];
        std::map<UniChar, unsigned char>& table = reverse[form == Form::MacRoman ? 0 : 1];
        if (table.empty()) {
            for (int byte = 0x80; byte < 0x100; ++byte)
                table.emplace(HighUnit(form, static_cast<unsigned char>(byte)), static_cast<unsigned char>(byte));
        }
        auto it = table.find(unit);
        return it == table.end() ? -1 : it->second;
    }
    default: return -1;
    }
}

bool IsHighSurrogate(uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

void AppendCodePoint(std::vector<UniChar>& out, uint32_t cp)
{
    UniChar units[2];
    size_t count = QMUTF16Put(cp, units);
    out.push_back(units[0]);
    if (count > 1)
        out.push_back(units[1]);
}

// Strict UTF-8: the shortest form only, no surrogates, nothing above U+10FFFF.
bool DecodeUTF8(const UInt8* p, CFIndex n, std::vector<UniChar>& out)
{
    for (CFIndex i = 0; i < n;) {
        // A run of 7-bit bytes is the same run of units, taken in one step.
        CFIndex ascii = i;
        while (ascii < n && p[ascii] < 0x80)
            ++ascii;
        if (ascii > i) {
            out.insert(out.end(), p + i, p + ascii);
            i = ascii;
            continue;
        }
        QMUTF8Unit u = QMUTF8Read(p + i, static_cast<size_t>(n - i));
        if (!u.valid)
            return false;
        AppendCodePoint(out, u.cp);
        i += static_cast<CFIndex>(u.length);
    }
    return true;
}

uint32_t ReadUnit(const UInt8* p, int width, bool big)
{
    uint32_t v = 0;
    for (int k = 0; k < width; ++k) {
        int shift = big ? 8 * (width - 1 - k) : 8 * k;
        v |= static_cast<uint32_t>(p[k]) << shift;
    }
    return v;
}

void WriteUnit(UInt8* p, uint32_t v, int width, bool big)
{
    for (int k = 0; k < width; ++k) {
        int shift = big ? 8 * (width - 1 - k) : 8 * k;
        p[k] = static_cast<UInt8>(v >> shift);
    }
}

// A leading byte-order mark of a UTF-16 or UTF-32 text without a named order decides the
// order and is dropped.
void TakeByteOrderMark(const UInt8*& p, CFIndex& n, int width, Order& order)
{
    if (order != Order::Host || n < width)
        return;
    if (ReadUnit(p, width, true) == 0xFEFF)
        order = Order::Big;
    else if (ReadUnit(p, width, false) == 0xFEFF)
        order = Order::Little;
    else
        return;
    p += width;
    n -= width;
}

bool Decode(const UInt8* p, CFIndex n, CFStringEncoding encoding, std::vector<UniChar>& out)
{
    EncodingInfo info = Describe(encoding);
    if (n < 0 || (n > 0 && p == nullptr))
        return false;
    switch (info.form) {
    case Form::Invalid: return false;
    case Form::ASCII:
        for (CFIndex i = 0; i < n; ++i)
            if (p[i] >= 0x80)
                return false;
        out.insert(out.end(), p, p + n);
        return true;
    case Form::ISOLatin1:
        out.insert(out.end(), p, p + n);
        return true;
    case Form::MacRoman:
    case Form::WindowsLatin1: {
        // One unit a byte, written in place.
        const size_t at = out.size();
        out.resize(at + static_cast<size_t>(n));
        UniChar* units = out.data() + at;
        for (CFIndex i = 0; i < n; ++i)
            units[i] = p[i] < 0x80 ? p[i] : HighUnit(info.form, p[i]);
        return true;
    }
    case Form::UTF8: return DecodeUTF8(p, n, out);
    case Form::UTF16: {
        if (n % 2 != 0)
            return false;
        TakeByteOrderMark(p, n, 2, info.order);
        bool big = IsBig(info.order);
        for (CFIndex i = 0; i < n; i += 2)
            out.push_back(static_cast<UniChar>(ReadUnit(p + i, 2, big)));
        return true;
    }
    case Form::UTF32: {
        if (n % 4 != 0)
            return false;
        TakeByteOrderMark(p, n, 4, info.order);
        bool big = IsBig(info.order);
        for (CFIndex i = 0; i < n; i += 4) {
            uint32_t cp = ReadUnit(p + i, 4, big);
            if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
                return false;
            AppendCodePoint(out, cp);
        }
        return true;
    }
    }
    return false;
}

QMCFString* NewString()
{
    if (gFailNextCreations > 0) {
        --gFailNextCreations;
        return nullptr;
    }
    return new QMCFString;
}

QMCFString* NewStringFromBytes(const UInt8* p, CFIndex n, CFStringEncoding encoding)
{
    std::vector<UniChar> units;
    if (n > 0)
        units.reserve(static_cast<size_t>(n));   // no encoding gives more units than bytes
    if (!Decode(p, n, encoding, units))
        return nullptr;
    QMCFString* s = NewString();
    if (s != nullptr)
        s->mUnits.swap(units);
    return s;
}

CFIndex Clamp(CFIndex v, CFIndex lo, CFIndex hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace

// ---------------------------------------------------------------------------------------

CFTypeID CFStringGetTypeID()
{
    return kQMCFTypeString;
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* cStr, CFStringEncoding encoding)
{
    if (cStr == nullptr)
        return nullptr;
    return NewStringFromBytes(reinterpret_cast<const UInt8*>(cStr), static_cast<CFIndex>(strlen(cStr)), encoding);
}

CFStringRef CFStringCreateWithBytes(CFAllocatorRef, const UInt8* bytes, CFIndex numBytes, CFStringEncoding encoding,
                                    Boolean)
{
    return NewStringFromBytes(bytes, numBytes, encoding);
}

CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar* chars, CFIndex numChars)
{
    if (numChars < 0 || (numChars > 0 && chars == nullptr))
        return nullptr;
    QMCFString* s = NewString();
    if (s != nullptr)
        s->mUnits.assign(chars, chars + numChars);
    return s;
}

CFStringRef CFStringCreateWithPascalString(CFAllocatorRef, ConstStr255Param pStr, CFStringEncoding encoding)
{
    if (pStr == nullptr)
        return nullptr;
    return NewStringFromBytes(pStr + 1, pStr[0], encoding);
}

CFStringRef CFStringCreateWithSubstring(CFAllocatorRef, CFStringRef str, CFRange range)
{
    if (str == nullptr)
        return nullptr;
    CFIndex size = static_cast<CFIndex>(str->mUnits.size());
    if (range.location < 0 || range.length < 0 || range.location > size || range.length > size - range.location)
        return nullptr;
    QMCFString* s = NewString();
    if (s != nullptr)
        s->mUnits.assign(str->mUnits.begin() + range.location, str->mUnits.begin() + range.location + range.length);
    return s;
}

CFStringRef CFStringCreateCopy(CFAllocatorRef alloc, CFStringRef str)
{
    return CFStringCreateMutableCopy(alloc, 0, str);
}

CFMutableStringRef CFStringCreateMutable(CFAllocatorRef, CFIndex)
{
    return NewString();
}

CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef, CFIndex, CFStringRef str)
{
    if (str == nullptr)
        return nullptr;
    QMCFString* s = NewString();
    if (s != nullptr)
        s->mUnits = str->mUnits;
    return s;
}

CFStringRef QMCFStringMakeConstant(const char* cStr)
{
    // Constants are kept by text for the life of the process; a count that no release can
    // bring to zero keeps them alive whatever callers do with them.
    // The table itself is never destroyed, so the constants stay reachable to the very end.
    static std::map<std::string, QMCFString*>& constants = *new std::map<std::string, QMCFString*>;
    if (cStr == nullptr)
        cStr = "";
    auto it = constants.find(cStr);
    if (it != constants.end())
        return it->second;
    QMCFString* s = new QMCFString;
    if (s == nullptr)
        return nullptr;
    size_t n = strlen(cStr);
    const UInt8* p = reinterpret_cast<const UInt8*>(cStr);
    if (!Decode(p, static_cast<CFIndex>(n), kCFStringEncodingUTF8, s->mUnits)) {
        s->mUnits.clear();
        Decode(p, static_cast<CFIndex>(n), kCFStringEncodingMacRoman, s->mUnits);
    }
    s->mRetainCount = LONG_MAX / 2;
    --QMCFString::sLive;  // constants are not counted as live objects
    constants.emplace(cStr, s);
    return s;
}

void CFStringAppend(CFMutableStringRef theString, CFStringRef appended)
{
    if (theString == nullptr || appended == nullptr)
        return;
    std::vector<UniChar> copy = appended->mUnits;  // appended may be theString itself
    theString->mUnits.insert(theString->mUnits.end(), copy.begin(), copy.end());
}

void CFStringAppendCharacters(CFMutableStringRef theString, const UniChar* chars, CFIndex numChars)
{
    if (theString == nullptr || chars == nullptr || numChars <= 0)
        return;
    theString->mUnits.insert(theString->mUnits.end(), chars, chars + numChars);
}

void CFStringAppendCString(CFMutableStringRef theString, const char* cStr, CFStringEncoding encoding)
{
    if (theString == nullptr || cStr == nullptr)
        return;
    std::vector<UniChar> units;
    if (Decode(reinterpret_cast<const UInt8*>(cStr), static_cast<CFIndex>(strlen(cStr)), encoding, units))
        theString->mUnits.insert(theString->mUnits.end(), units.begin(), units.end());
}

void CFStringAppendPascalString(CFMutableStringRef theString, ConstStr255Param pStr, CFStringEncoding encoding)
{
    if (theString == nullptr || pStr == nullptr)
        return;
    std::vector<UniChar> units;
    if (Decode(pStr + 1, pStr[0], encoding, units))
        theString->mUnits.insert(theString->mUnits.end(), units.begin(), units.end());
}

void CFStringDelete(CFMutableStringRef theString, CFRange range)
{
    if (theString == nullptr)
        return;
    CFIndex size = static_cast<CFIndex>(theString->mUnits.size());
    CFIndex start = Clamp(range.location, 0, size);
    CFIndex end = Clamp(range.length, 0, size - start) + start;
    theString->mUnits.erase(theString->mUnits.begin() + start, theString->mUnits.begin() + end);
}

void CFStringReplaceAll(CFMutableStringRef theString, CFStringRef replacement)
{
    if (theString == nullptr || replacement == nullptr)
        return;
    std::vector<UniChar> copy = replacement->mUnits;
    theString->mUnits.swap(copy);
}

void CFStringNormalize(CFMutableStringRef theString, CFStringNormalizationForm theForm)
{
    if (theString == nullptr || theString->mUnits.empty())
        return;
    UErrorCode err = U_ZERO_ERROR;
    const UNormalizer2* norm = nullptr;
    switch (theForm) {
    case kCFStringNormalizationFormD: norm = unorm2_getNFDInstance(&err); break;
    case kCFStringNormalizationFormKD: norm = unorm2_getNFKDInstance(&err); break;
    case kCFStringNormalizationFormC: norm = unorm2_getNFCInstance(&err); break;
    case kCFStringNormalizationFormKC: norm = unorm2_getNFKCInstance(&err); break;
    default: return;
    }
    if (U_FAILURE(err) || norm == nullptr)
        return;
    // ICU's unit type is char16_t; copy rather than alias our unsigned short units.
    const size_t n = theString->mUnits.size();
    if (n > static_cast<size_t>(INT32_MAX / 4))
        return;
    std::vector<UChar> src(theString->mUnits.begin(), theString->mUnits.end());
    std::vector<UChar> dest(n * 4 + 16);  // a decomposition grows each character at most a few times
    int32_t got = unorm2_normalize(norm, src.data(), static_cast<int32_t>(n), dest.data(),
                                   static_cast<int32_t>(dest.size()), &err);
    if (err == U_BUFFER_OVERFLOW_ERROR) {
        err = U_ZERO_ERROR;
        dest.resize(static_cast<size_t>(got));
        got = unorm2_normalize(norm, src.data(), static_cast<int32_t>(n), dest.data(), got, &err);
    }
    if (U_FAILURE(err))
        return;
    theString->mUnits.assign(dest.begin(), dest.begin() + got);
}

CFIndex CFStringGetLength(CFStringRef theString)
{
    return theString != nullptr ? static_cast<CFIndex>(theString->mUnits.size()) : 0;
}

UniChar CFStringGetCharacterAtIndex(CFStringRef theString, CFIndex idx)
{
    if (theString == nullptr || idx < 0 || idx >= static_cast<CFIndex>(theString->mUnits.size()))
        return 0;
    return theString->mUnits[static_cast<size_t>(idx)];
}

void CFStringGetCharacters(CFStringRef theString, CFRange range, UniChar* buffer)
{
    if (theString == nullptr || buffer == nullptr)
        return;
    CFIndex size = static_cast<CFIndex>(theString->mUnits.size());
    if (range.location < 0 || range.length <= 0 || range.location > size || range.length > size - range.location)
        return;
    memcpy(buffer, theString->mUnits.data() + range.location, static_cast<size_t>(range.length) * sizeof(UniChar));
}

const char* CFStringGetCStringPtr(CFStringRef, CFStringEncoding)
{
    return nullptr;
}

const UniChar* CFStringGetCharactersPtr(CFStringRef theString)
{
    return theString != nullptr && !theString->mUnits.empty() ? theString->mUnits.data() : nullptr;
}

CFIndex CFStringGetBytes(CFStringRef theString, CFRange range, CFStringEncoding encoding, UInt8 lossByte,
                         Boolean isExternalRepresentation, UInt8* buffer, CFIndex maxBufLen, CFIndex* usedBufLen)
{
    if (usedBufLen != nullptr)
        *usedBufLen = 0;
    EncodingInfo info = Describe(encoding);
    if (theString == nullptr || info.form == Form::Invalid)
        return 0;
    CFIndex size = static_cast<CFIndex>(theString->mUnits.size());
    if (range.location < 0 || range.length < 0 || range.location > size || range.length > size - range.location)
        return 0;
    if (buffer == nullptr || maxBufLen < 0)
        maxBufLen = buffer == nullptr ? LONG_MAX : 0;

    const UniChar* u = theString->mUnits.data() + range.location;
    const CFIndex n = range.length;
    const bool big = IsBig(info.order);
    CFIndex used = 0;
    UInt8 out[4];

    auto put = [&](const UInt8* bytes, CFIndex count) {
        if (count > maxBufLen - used)
            return false;
        if (buffer != nullptr)
            memcpy(buffer + used, bytes, static_cast<size_t>(count));
        used += count;
        return true;
    };

    if (isExternalRepresentation && info.order == Order::Host && (info.form == Form::UTF16 || info.form == Form::UTF32)) {
        int width = info.form == Form::UTF16 ? 2 : 4;
        WriteUnit(out, 0xFEFF, width, big);
        if (!put(out, width)) {
            if (usedBufLen != nullptr)
                *usedBufLen = used;
            return 0;
        }
    }

    // 7-bit units are the same bytes in UTF-8 and every 8-bit form: a run of them is copied
    // as it is, as far as the buffer has room.
    const bool sevenBitSame = info.form != Form::UTF16 && info.form != Form::UTF32;
    CFIndex i = 0;
    while (i < n) {
        if (sevenBitSame && u[i] < 0x80) {
            const CFIndex room = maxBufLen - used;
            const CFIndex limit = room < n - i ? i + room : n;
            CFIndex end = i;
            while (end < limit && u[end] < 0x80)
                ++end;
            if (buffer != nullptr)
                for (CFIndex k = i; k < end; ++k)
                    buffer[used + (k - i)] = static_cast<UInt8>(u[k]);
            used += end - i;
            i = end;
            if (i < n && used == maxBufLen)
                break;   // no room for what follows
            continue;
        }
        // One character: a surrogate pair when both halves are in the range, else one unit.
        uint32_t cp = u[i];
        CFIndex take = 1;
        bool lone = false;
        if (IsHighSurrogate(cp) && i + 1 < n && IsLowSurrogate(u[i + 1])) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (u[i + 1] - 0xDC00);
            take = 2;
        } else if (IsHighSurrogate(cp) || IsLowSurrogate(cp)) {
            lone = true;
        }

        CFIndex count = 0;
        bool ok = true;
        switch (info.form) {
        case Form::UTF16:
            WriteUnit(out, u[i], 2, big);
            count = 2;
            if (take == 2) {
                WriteUnit(out + 2, u[i + 1], 2, big);
                count = 4;
            }
            break;
        case Form::UTF32:
            if (lone) {
                ok = false;
                break;
            }
            WriteUnit(out, cp, 4, big);
            count = 4;
            break;
        case Form::UTF8:
            if (lone) {
                ok = false;
            } else {
                count = static_cast<CFIndex>(QMUTF8Put(cp, out));
            }
            break;
        default: {
            int b = take == 1 ? ByteOfUnit(info.form, u[i]) : -1;
            if (b < 0) {
                ok = false;
            } else {
                out[0] = static_cast<UInt8>(b);
                count = 1;
            }
            break;
        }
        }

        if (!ok) {
            if (lossByte == 0)
                break;  // the caller sees the loss as a short count
            out[0] = lossByte;
            count = 1;
        }
        if (!put(out, count))
            break;
        i += take;
    }
    if (usedBufLen != nullptr)
        *usedBufLen = used;
    return i;
}

Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize, CFStringEncoding encoding)
{
    if (buffer == nullptr || bufferSize <= 0)
        return false;
    buffer[0] = 0;
    if (theString == nullptr)
        return false;
    CFIndex length = static_cast<CFIndex>(theString->mUnits.size());
    CFIndex used = 0;
    CFIndex done = CFStringGetBytes(theString, CFRangeMake(0, length), encoding, 0, false,
                                    reinterpret_cast<UInt8*>(buffer), bufferSize - 1, &used);
    if (done != length) {
        buffer[0] = 0;
        return false;
    }
    buffer[used] = 0;
    return true;
}

Boolean CFStringGetPascalString(CFStringRef theString, StringPtr buffer, CFIndex bufferSize, CFStringEncoding encoding)
{
    if (buffer == nullptr || bufferSize <= 0)
        return false;
    buffer[0] = 0;
    if (theString == nullptr)
        return false;
    CFIndex room = bufferSize - 1 < 255 ? bufferSize - 1 : 255;
    CFIndex length = static_cast<CFIndex>(theString->mUnits.size());
    CFIndex used = 0;
    CFIndex done = CFStringGetBytes(theString, CFRangeMake(0, length), encoding, 0, false, buffer + 1, room, &used);
    if (done != length)
        return false;
    buffer[0] = static_cast<unsigned char>(used);
    return true;
}

CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding)
{
    if (length < 0)
        return kCFNotFound;
    switch (Describe(encoding).form) {
    case Form::Invalid: return kCFNotFound;
    case Form::UTF8: return length * 3;
    case Form::UTF16: return length * 2;
    case Form::UTF32: return length * 4;
    default: return length;
    }
}

Boolean CFStringIsEncodingAvailable(CFStringEncoding encoding)
{
    return Describe(encoding).form != Form::Invalid;
}

namespace {

bool IsDigitUnit(UniChar c)
{
    return c >= '0' && c <= '9';
}

UniChar Fold(UniChar c, bool fold)
{
    return fold ? static_cast<UniChar>(u_foldCase(c, U_FOLD_CASE_DEFAULT)) : c;
}

}  // namespace

CFComparisonResult CFStringCompare(CFStringRef theString1, CFStringRef theString2, CFStringCompareFlags compareOptions)
{
    static const std::vector<UniChar> empty;
    const std::vector<UniChar>& a = theString1 != nullptr ? theString1->mUnits : empty;
    const std::vector<UniChar>& b = theString2 != nullptr ? theString2->mUnits : empty;
    const bool fold = (compareOptions & kCFCompareCaseInsensitive) != 0;
    const bool numeric = (compareOptions & kCFCompareNumerically) != 0;
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (numeric && IsDigitUnit(a[i]) && IsDigitUnit(b[j])) {
            // Compare the digit runs by value: skip leading zeros, then the longer run is
            // bigger, then the first differing digit decides.
            while (i < a.size() && a[i] == '0' && i + 1 < a.size() && IsDigitUnit(a[i + 1]))
                ++i;
            while (j < b.size() && b[j] == '0' && j + 1 < b.size() && IsDigitUnit(b[j + 1]))
                ++j;
            size_t ea = i;
            size_t eb = j;
            while (ea < a.size() && IsDigitUnit(a[ea]))
                ++ea;
            while (eb < b.size() && IsDigitUnit(b[eb]))
                ++eb;
            if (ea - i != eb - j)
                return ea - i < eb - j ? kCFCompareLessThan : kCFCompareGreaterThan;
            for (; i < ea; ++i, ++j) {
                if (a[i] != b[j])
                    return a[i] < b[j] ? kCFCompareLessThan : kCFCompareGreaterThan;
            }
            continue;
        }
        UniChar ca = Fold(a[i], fold);
        UniChar cb = Fold(b[j], fold);
        if (ca != cb)
            return ca < cb ? kCFCompareLessThan : kCFCompareGreaterThan;
        ++i;
        ++j;
    }
    if (i < a.size())
        return kCFCompareGreaterThan;
    if (j < b.size())
        return kCFCompareLessThan;
    return kCFCompareEqualTo;
}

// ---------------------------------------------------------------------------------------

namespace qm_testing {

long LiveCFStringCount()
{
    return QMCFString::sLive;
}

void FailNextCFStringCreations(long count)
{
    gFailNextCreations = count > 0 ? count : 0;
}

}  // namespace qm_testing
