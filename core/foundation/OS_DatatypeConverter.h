// OS_DatatypeConverter.h — converters between the framework's wide strings and the
// platform string object, between UTF-32 or Mac Roman buffers and UTF-16, and the framework's
// wide literals. CMacFStringRef (UMacFStringRef.h) holds one platform string for a scope.
#pragma once
#include <cstddef>
#include <cstdint>

#include <CoreFoundation/CFString.h>

class IOS_WString;

// destString := the platform string's UTF-16 units. 0; kZIMErr_Missing when either is null; kZIMErr_ConversionFailed when
// the platform cannot deliver the characters (destString is then sized but its text
// undefined); kZIMErr_OutOfMemory when destString cannot be given room.
short ZIM_CFString2IOS_WString(IOS_WString* destString, CFStringRef sourceString);
// A new platform string (the caller releases it) with the wide string's units; null when
// sourceString is null or the platform string cannot be made.
CFStringRef ZIM_IOS_WString2CFString(IOS_WString* sourceString);

// The n UTF-32 units (host byte order) of sourceString as 0-terminated UTF-16 in
// destString, which has room for (n + 1) x 4 bytes (a character beyond the Basic
// Multilingual Plane takes two units). destString; null when a pointer is null, n is
// negative or a unit is no character (above U+10FFFF or a surrogate value).
unsigned short* ZIM_UTF32toUTF16(unsigned short* destString, uint32_t* sourceString, long n);
// The n Mac Roman bytes of sourceString as 0-terminated UTF-16 in destString (room for
// n + 1 units); destString may be the same memory as sourceString. destString, or null.
unsigned short* ZIM_ASCIItoUTF16(unsigned short* destString, char* sourceString, long n);

// The framework's marked wide literals: a writable buffer holding a marker "-" (one byte,
// or one 32-bit unit), then the literal's 8-bit (or UTF-32) text and its terminator, with
// room behind the marker for the UTF-16 form. The first use converts the text in place and
// sets the marker to 0; every use answers the UTF-16 text just behind the marker. A failed
// conversion answers null and keeps the marker, so the text is never taken for UTF-16.
// Place an 8-bit literal's marker at an odd address so its UTF-16 text is 2-byte aligned.
// Never pass a string literal: it is read-only. New code writes ZIM_WSTR(u"...") instead.
unsigned short* ___MacOSX___Constant_UTF32_to_ZIM_UTF16___(uint32_t* literal);
unsigned short* ___MacOSX___Constant_ASCII_to_ZIM_UTF16___(char* literal);

// Wide literals stored directly as UTF-16: ZIM_WSTR(u"%ld") is an unsigned short* to one
// static copy of the literal, made at compile time. Nothing converts on use and nothing
// writes into read-only data; callers treat the units as constant.
template <std::size_t N>
struct ZIM_WideLiteral {
    unsigned short units[N];
    constexpr ZIM_WideLiteral(const char16_t (&text)[N]) : units{}
    {
        for (std::size_t i = 0; i < N; ++i)
            units[i] = static_cast<unsigned short>(text[i]);
    }
};
template <ZIM_WideLiteral Literal>
unsigned short* ZIM_WideLiteralUnits()
{
    static ZIM_WideLiteral copy = Literal;
    return copy.units;
}
#define ZIM_WSTR(text) (ZIM_WideLiteralUnits<ZIM_WideLiteral(text)>())

// The converters report failed checks through the logging facade's CheckNull ("NULL Pointer:
// %s" with the expression's text) and CheckOk ("Check Ok: %ld" for a result other than 1).
// The facade belongs to the platform layer above this library: it installs its writers here
// when it comes to life and removes them (null) when it ends. Without them nothing is written.
typedef void (*ZIM_CheckNullWriter)(const char* sourceFile, long line, const char* expression);
typedef void (*ZIM_CheckOkWriter)(const char* sourceFile, long line, const char* expression, long value);
void ZIM_SetConverterCheckWriters(ZIM_CheckNullWriter checkNull, ZIM_CheckOkWriter checkOk);
