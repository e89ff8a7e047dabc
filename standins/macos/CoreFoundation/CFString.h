// CFString.h — the platform string object of the stand-in: an immutable or mutable run of
// UTF-16 units, made from and read back into 8-bit, UTF-8, UTF-16 and UTF-32 forms.
#pragma once
#include "CoreFoundation/CFBase.h"

// A platform string. The units are kept in host order; mutable strings grow without limit.
struct QMCFString;
typedef const QMCFString* CFStringRef;
typedef QMCFString* CFMutableStringRef;

typedef UInt32 CFStringEncoding;

// Encodings the stand-in reads and writes. UTF-16 and UTF-32 without an order suffix are in
// host order (little-endian on the machines we build for).
enum : CFStringEncoding {
    kCFStringEncodingMacRoman = 0,
    kCFStringEncodingWindowsLatin1 = 0x0500,
    kCFStringEncodingISOLatin1 = 0x0201,
    kCFStringEncodingASCII = 0x0600,
    kCFStringEncodingUnicode = 0x0100,
    kCFStringEncodingUTF8 = 0x08000100,
    kCFStringEncodingUTF16 = 0x0100,
    kCFStringEncodingUTF16BE = 0x10000100,
    kCFStringEncodingUTF16LE = 0x14000100,
    kCFStringEncodingUTF32 = 0x0c000100,
    kCFStringEncodingUTF32BE = 0x18000100,
    kCFStringEncodingUTF32LE = 0x1c000100,
    kCFStringEncodingInvalidId = 0xffffffffU,
};

typedef CFOptionFlags CFStringCompareFlags;
enum : CFStringCompareFlags {
    kCFCompareCaseInsensitive = 1,
    kCFCompareBackwards = 4,
    kCFCompareAnchored = 8,
    kCFCompareNonliteral = 16,
    kCFCompareLocalized = 32,
    kCFCompareNumerically = 64,
};

typedef CFIndex CFStringNormalizationForm;
enum : CFStringNormalizationForm {
    kCFStringNormalizationFormD = 0,
    kCFStringNormalizationFormKD = 1,
    kCFStringNormalizationFormC = 2,
    kCFStringNormalizationFormKC = 3,
};

CFTypeID CFStringGetTypeID();

// --- Making strings. Each returns a new object with a retain count of 1, or null when the
// bytes are not valid in the named encoding (UTF-8 is strict: no overlong forms, no
// surrogates, nothing above U+10FFFF) or the encoding is not one of the above. UTF-16 and
// UTF-32 bytes in host order may begin with a byte-order mark, which then decides the order.
// Windows Latin-1 reads its five unassigned bytes as the control characters of that number.
CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* cStr, CFStringEncoding encoding);
CFStringRef CFStringCreateWithBytes(CFAllocatorRef alloc, const UInt8* bytes, CFIndex numBytes,
                                    CFStringEncoding encoding, Boolean isExternalRepresentation);
CFStringRef CFStringCreateWithCharacters(CFAllocatorRef alloc, const UniChar* chars, CFIndex numChars);
CFStringRef CFStringCreateWithPascalString(CFAllocatorRef alloc, ConstStr255Param pStr, CFStringEncoding encoding);
CFStringRef CFStringCreateWithSubstring(CFAllocatorRef alloc, CFStringRef str, CFRange range);
CFStringRef CFStringCreateCopy(CFAllocatorRef alloc, CFStringRef str);
// maxLength 0 means no limit; the stand-in never enforces a limit.
CFMutableStringRef CFStringCreateMutable(CFAllocatorRef alloc, CFIndex maxLength);
CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef alloc, CFIndex maxLength, CFStringRef str);

// A string constant that lives for the whole process; releasing it does nothing.
// CFSTR("text") takes a 7-bit literal, as on the platform.
CFStringRef QMCFStringMakeConstant(const char* cStr);
#define CFSTR(cStr) QMCFStringMakeConstant("" cStr "")

// --- Editing mutable strings.
void CFStringAppend(CFMutableStringRef theString, CFStringRef appended);
void CFStringAppendCharacters(CFMutableStringRef theString, const UniChar* chars, CFIndex numChars);
void CFStringAppendCString(CFMutableStringRef theString, const char* cStr, CFStringEncoding encoding);
void CFStringAppendPascalString(CFMutableStringRef theString, ConstStr255Param pStr, CFStringEncoding encoding);
void CFStringDelete(CFMutableStringRef theString, CFRange range);
void CFStringReplaceAll(CFMutableStringRef theString, CFStringRef replacement);
// Canonical (C, D) and compatibility (KC, KD) composition and decomposition.
void CFStringNormalize(CFMutableStringRef theString, CFStringNormalizationForm theForm);

// --- Reading.
CFIndex CFStringGetLength(CFStringRef theString);
UniChar CFStringGetCharacterAtIndex(CFStringRef theString, CFIndex idx);
void CFStringGetCharacters(CFStringRef theString, CFRange range, UniChar* buffer);
// The stand-in keeps no 8-bit form inside: the C string pointer is always null, and callers
// copy out.
const char* CFStringGetCStringPtr(CFStringRef theString, CFStringEncoding encoding);
// The string's UTF-16 units where it keeps them, valid while it lives unchanged; null for an
// empty string (callers then copy out, as they must wherever the pointer is null).
const UniChar* CFStringGetCharactersPtr(CFStringRef theString);

// Converts the characters of range into buffer (or only measures when buffer is null).
// Returns the number of UTF-16 units converted; *usedBufLen gets the bytes written.
// A character with no form in the encoding is written as lossByte, or, when lossByte is 0,
// stops the conversion there: a result below range.length reports the loss.
// isExternalRepresentation puts a byte-order mark before UTF-16 and UTF-32 output.
CFIndex CFStringGetBytes(CFStringRef theString, CFRange range, CFStringEncoding encoding, UInt8 lossByte,
                         Boolean isExternalRepresentation, UInt8* buffer, CFIndex maxBufLen, CFIndex* usedBufLen);
// The whole string, zero-terminated; false (and buffer[0] = 0 when bufferSize > 0) when a
// character has no form in the encoding or the buffer is too small.
Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize, CFStringEncoding encoding);
// A length byte then the characters; false when longer than 255 bytes, than bufferSize - 1,
// or when a character has no form in the encoding.
Boolean CFStringGetPascalString(CFStringRef theString, StringPtr buffer, CFIndex bufferSize,
                                CFStringEncoding encoding);
// The most bytes that length UTF-16 units can take in the encoding (no terminator);
// kCFNotFound for an unknown encoding.
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);
Boolean CFStringIsEncodingAvailable(CFStringEncoding encoding);

// Orders by UTF-16 unit; kCFCompareCaseInsensitive folds case first, kCFCompareNumerically
// compares runs of decimal digits by value. Other flags are accepted and ignored.
CFComparisonResult CFStringCompare(CFStringRef theString1, CFStringRef theString2,
                                   CFStringCompareFlags compareOptions);
