// fuzz_text_decoding.cpp — text decoding with any bytes: CString::SetUTF from every source
// form (UTF-8 whole or broken, UTF-16 in both byte orders, UTF-32, Windows Latin-1, Mac Roman,
// the length-prefixed form) to every target, canonical composition and decomposition, the
// wide string's UTF-8 reader and the platform string's decoders. The first byte chooses the
// source form. Oracle: nothing reads or writes out of bounds, and encoding a decoded text
// and decoding it again gives the same text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <CoreFoundation/CoreFoundation.h>

#include "foundation/UString.h"
#include "foundation/UWString.h"

namespace {

std::vector<UniChar> UnitsOf(CFStringRef cf)
{
    std::vector<UniChar> units(static_cast<size_t>(CFStringGetLength(cf)));
    CFStringGetCharacters(cf, CFRangeMake(0, static_cast<CFIndex>(units.size())), units.data());
    return units;
}

// Whether the units are whole UTF-16 (no lone surrogate), so every Unicode form holds them.
bool WellFormed(const std::vector<UniChar>& units)
{
    for (size_t i = 0; i < units.size(); ++i) {
        if (units[i] >= 0xD800 && units[i] < 0xDC00) {
            if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] >= 0xE000)
                return false;
            ++i;
        } else if (units[i] >= 0xDC00 && units[i] < 0xE000) {
            return false;
        }
    }
    return true;
}

// The platform string's decoders: a text decoded from any encoding writes out in each Unicode
// form and reads back to the same units.
void CheckPlatformDecoders(const uint8_t* data, size_t size, uint8_t choice)
{
    static const CFStringEncoding kEncodings[] = {
        kCFStringEncodingUTF8,    kCFStringEncodingUTF16,   kCFStringEncodingUTF16BE,      kCFStringEncodingUTF16LE,
        kCFStringEncodingUTF32,   kCFStringEncodingUTF32BE, kCFStringEncodingUTF32LE,      kCFStringEncodingMacRoman,
        kCFStringEncodingASCII,   kCFStringEncodingISOLatin1, kCFStringEncodingWindowsLatin1};
    CFStringEncoding from = kEncodings[choice % (sizeof kEncodings / sizeof kEncodings[0])];
    CFStringRef cf = CFStringCreateWithBytes(nullptr, data, static_cast<CFIndex>(size), from, (choice & 0x80) != 0);
    if (cf == nullptr)
        return;
    std::vector<UniChar> units = UnitsOf(cf);
    if (WellFormed(units)) {
        for (CFStringEncoding to : {kCFStringEncodingUTF8, kCFStringEncodingUTF16LE, kCFStringEncodingUTF32BE}) {
            CFIndex used = 0;
            CFIndex length = static_cast<CFIndex>(units.size());
            CFStringGetBytes(cf, CFRangeMake(0, length), to, 0, false, nullptr, 0, &used);
            std::vector<UInt8> bytes(static_cast<size_t>(used) + 1);
            CFIndex written = 0;
            if (CFStringGetBytes(cf, CFRangeMake(0, length), to, 0, false, bytes.data(), used, &written) != length ||
                written != used)
                __builtin_trap();
            CFStringRef back = CFStringCreateWithBytes(nullptr, bytes.data(), written, to, false);
            if (back == nullptr || UnitsOf(back) != units)
                __builtin_trap();
            CFRelease(back);
        }
    }
    char small[5];
    CFStringGetCString(cf, small, sizeof small, kCFStringEncodingUTF8);   // must stay in its 5 bytes
    CFMutableStringRef copy = CFStringCreateMutableCopy(nullptr, 0, cf);
    CFStringNormalize(copy, kCFStringNormalizationFormD);
    CFStringNormalize(copy, kCFStringNormalizationFormC);
    CFRelease(copy);
    CFRelease(cf);
}

// Canonical composition and decomposition of the bytes as UTF-16, into a room that fits and
// one that may not; the length answered never exceeds the room.
void CheckCanonical(const uint8_t* data, size_t size)
{
    std::vector<unsigned short> src(size / 2 + 1, 0);
    memcpy(src.data(), data, size / 2 * 2);
    for (unsigned char composed : {0, 1}) {
        for (size_t room : {size / 2 * 2, size * 4 + 16}) {
            std::vector<unsigned short> dst(room / 2 + 1, 0);
            unsigned long out = 0;
            if (CString::ConvertUnicodeToCanonical(composed, src.data(), size / 2 * 2, dst.data(), room, &out) == 0 &&
                out > room)
                __builtin_trap();
        }
    }
}

// Valid UTF-8 through every other form of CString and back again.
void CheckRoundTrips(const std::string& utf8)
{
    static const long kVia[] = {kZIMUTF_ToUTF16, kZIMUTF_ToUTF32};
    static const long kFrom[] = {kZIMUTF_FromUTF16, kZIMUTF_FromUTF32};
    for (int i = 0; i < 2; ++i) {
        CString text;
        if (text.SetUTF(const_cast<char*>(utf8.c_str()), 0, kZIMUTF_FromUTF8 | kVia[i]) != 1)
            __builtin_trap();
        if (text.EncodeUTF(kFrom[i] | kZIMUTF_ToUTF8) != 1 || utf8 != text.Get())
            __builtin_trap();
    }
    CWString wide;
    if (wide.SetUTF8(const_cast<char*>(utf8.c_str())) == 0) {
        char* back = wide.GetUTF8();
        if (back == nullptr || utf8 != back)
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 8192)
        return 0;
    uint8_t choice = data[0];
    ++data;
    --size;
    static const long kTargets[] = {kZIMUTF_ToUTF8, kZIMUTF_ToUTF16, kZIMUTF_ToUTF32, kZIMUTF_ToMacRoman,
                                    kZIMUTF_ToWindowsLatin1, kZIMUTF_ToPascal};
    long to = kTargets[(choice >> 3) % 6];

    // Every source form gets its own copy with room for the terminator it reads up to.
    std::vector<uint8_t> buffer(size + 8, 0);
    memcpy(buffer.data(), data, size);
    CString text;
    switch (choice % 8) {
    case 0:
        text.SetUTF(buffer.data(), 0, kZIMUTF_FromUTF8 | to);
        break;
    case 1:
        text.SetUTF(buffer.data(), static_cast<long>(size / 2), kZIMUTF_FromUTF16 | to);
        break;
    case 2: {  // UTF-16 in the other byte order
        for (size_t i = 0; i + 1 < size; i += 2)
            std::swap(buffer[i], buffer[i + 1]);
        text.SetUTF(buffer.data(), static_cast<long>(size / 2), kZIMUTF_FromUTF16 | to);
        break;
    }
    case 3:
        text.SetUTF(buffer.data(), static_cast<long>(size / 4), kZIMUTF_FromUTF32 | to);
        break;
    case 4:
        text.SetUTF(buffer.data(), 0, kZIMUTF_FromWindowsLatin1 | to);
        break;
    case 5:
        text.SetUTF(buffer.data(), 0, kZIMUTF_FromMacRoman | to);
        break;
    case 6: {  // a length-prefixed string lives in a buffer of 256 bytes
        std::vector<uint8_t> pascal(256, 0);
        memcpy(pascal.data(), data, size < 256 ? size : 256);
        text.SetUTF(pascal.data(), 0, kZIMUTF_FromPascal | to);
        break;
    }
    default:
        CheckCanonical(data, size);
        break;
    }
    // Whatever it became converts onwards from its recorded form.
    text.EncodeUTF(kZIMUTF_FromCurrent | kZIMUTF_ToUTF8);

    CheckPlatformDecoders(data, size, choice);
    std::string bytes(reinterpret_cast<const char*>(data), size);
    bytes = bytes.substr(0, bytes.find('\0'));
    if (CFStringRef valid = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(bytes.data()),
                                                    static_cast<CFIndex>(bytes.size()), kCFStringEncodingUTF8, false)) {
        CFRelease(valid);
        CheckRoundTrips(bytes);
    } else {
        CString broken;
        broken.SetUTF(bytes.data(), 0, kZIMUTF_FromUTF8 | kZIMUTF_ToUTF8);   // broken UTF-8 is spelt out
    }
    return 0;
}
