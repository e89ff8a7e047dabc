// OS_DatatypeConverter.cpp — the converters between wide strings, the platform string
// object, UTF-32 and Mac Roman buffers, the marked wide literals, and the check writers
// through which the converters report failures.
#include "foundation/OS_DatatypeConverter.h"

#include <bit>
#include <climits>
#include <cstring>

#include "IOS_WString.h"
#include "foundation/ZIM_CString.h"
#include "foundation/ZIM_globale.h"

namespace {

const char* const kSourceFile = "zim3/MacOSX/DatatypeConverter/OS_DatatypeConverter";

// Host byte order named explicitly: with the unnamed order the platform would take a leading
// U+FEFF of the text for a byte-order mark and drop it.
const CFStringEncoding kHostUTF16 =
    std::endian::native == std::endian::little ? kCFStringEncodingUTF16LE : kCFStringEncodingUTF16BE;
const CFStringEncoding kHostUTF32 =
    std::endian::native == std::endian::little ? kCFStringEncodingUTF32LE : kCFStringEncodingUTF32BE;

ZIM_CheckNullWriter gCheckNull = nullptr;
ZIM_CheckOkWriter gCheckOk = nullptr;

// 1 (after a "NULL Pointer" line) for a null pointer, else 0.
short CheckNull(long line, const char* expression, const void* pointer)
{
    if (pointer != nullptr)
        return 0;
    if (gCheckNull != nullptr)
        gCheckNull(kSourceFile, line, expression);
    return 1;
}

// The value, after a "Check Ok" line when it is not 1.
short CheckOk(long line, const char* expression, short value)
{
    if (value != 1 && gCheckOk != nullptr)
        gCheckOk(kSourceFile, line, expression, value);
    return value;
}

// Writes the terminator unit at unit offset n without assuming alignment: a marked 8-bit
// literal's UTF-16 text may start at any address.
void Terminate(unsigned short* text, long n)
{
    const unsigned short zero = 0;
    memcpy(reinterpret_cast<char*>(text) + n * 2, &zero, sizeof zero);
}

// The bytes at source, read in the encoding, as UTF-16 in dest (capacity bytes) and
// terminated: dest; null after a check line naming the platform string (madeName) when it
// cannot be made, or destString when not all of its characters fit.
unsigned short* BytesToUTF16(unsigned short* dest, const void* source, long bytes, CFStringEncoding encoding,
                             CFIndex capacity, const char* madeName)
{
    CFStringRef made =
        CFStringCreateWithBytes(kCFAllocatorDefault, static_cast<const UInt8*>(source), bytes, encoding, false);
    if (CheckNull(__LINE__, madeName, made))
        return nullptr;
    CFIndex length = CFStringGetLength(made);
    CFIndex used = 0;
    CFIndex done = CFStringGetBytes(made, CFRangeMake(0, length), kHostUTF16, 0, false,
                                    reinterpret_cast<UInt8*>(dest), capacity, &used);
    CFRelease(made);
    if (CheckOk(__LINE__, "destString", done == length ? 1 : 0) != 1)
        return nullptr;
    Terminate(dest, used / 2);
    return dest;
}

}  // namespace

void ZIM_SetConverterCheckWriters(ZIM_CheckNullWriter checkNull, ZIM_CheckOkWriter checkOk)
{
    gCheckNull = checkNull;
    gCheckOk = checkOk;
}

short ZIM_CFString2IOS_WString(IOS_WString* destString, CFStringRef sourceString)
{
    short missing = CheckNull(__LINE__, "destString", destString);
    missing |= CheckNull(__LINE__, "sourceString", sourceString);
    if (missing)
        return kZIMErr_Missing;
    CFIndex n = CFStringGetLength(sourceString);
    // Copying into a destination that could not grow would write past its storage.
    short err = destString->SetSize(n);
    if (err != 0)
        return err;
    CFIndex used = 0;
    CFIndex done = CFStringGetBytes(sourceString, CFRangeMake(0, n), kHostUTF16, 0, false,
                                    reinterpret_cast<UInt8*>(destString->Get()), 2 * n + 1, &used);
    if (CheckOk(__LINE__, "destString", done == n ? 1 : 0) != 1)
        return kZIMErr_ConversionFailed;
    destString->SetChar(n, 0);
    return 0;
}

CFStringRef ZIM_IOS_WString2CFString(IOS_WString* sourceString)
{
    if (CheckNull(__LINE__, "sourceString", sourceString))
        return nullptr;
    return CFStringCreateWithCharacters(kCFAllocatorDefault, sourceString->Get(), sourceString->Len());
}

unsigned short* ZIM_UTF32toUTF16(unsigned short* destString, uint32_t* sourceString, long n)
{
    short missing = CheckNull(__LINE__, "destString", destString);
    missing |= CheckNull(__LINE__, "(char *)sourceString", sourceString);
    if (missing || n < 0 || n > LONG_MAX / 4 - 1)
        return nullptr;
    // The n units are read and the terminator written here, so a source whose unit n is not
    // 0 neither gives an unterminated result nor is read past. The UTF-16 form of n
    // characters and its terminator always fit in (n + 1) x 4 bytes.
    return BytesToUTF16(destString, sourceString, n * 4, kHostUTF32, (n + 1) * 4, "(Ptr)utfStr");
}

unsigned short* ZIM_ASCIItoUTF16(unsigned short* destString, char* sourceString, long n)
{
    short missing = CheckNull(__LINE__, "destString", destString);
    missing |= CheckNull(__LINE__, "(char *)sourceString", sourceString);
    if (missing || n < 0 || n > LONG_MAX / 2 - 1)
        return nullptr;
    // The bytes are read into the platform string before anything is written, so the
    // destination may be the source's own memory. Each Mac Roman byte is one UTF-16 unit.
    return BytesToUTF16(destString, sourceString, n, kCFStringEncodingMacRoman, 2 * n + 2, "(Ptr)tmpUniStrRef");
}

namespace {

// A literal is a marker unit ('-' until converted) followed by its text, converted in place
// to UTF-16 the first time it is asked for. Marked as converted only after the conversion
// succeeded: a failed conversion leaves the text and its marker.
template <class Unit>
unsigned short* ConvertLiteralOnce(Unit* literal, long line, unsigned short* (*convert)(unsigned short*, Unit*, long),
                                   long (*length)(Unit*))
{
    if (CheckNull(line, "sourceString", literal))
        return nullptr;
    unsigned short* text = reinterpret_cast<unsigned short*>(literal + 1);
    if (literal[0] != '-')
        return text;  // converted before
    if (convert(text, literal + 1, length(literal + 1)) == nullptr)
        return nullptr;
    literal[0] = 0;
    return text;
}

}  // namespace

unsigned short* ___MacOSX___Constant_UTF32_to_ZIM_UTF16___(uint32_t* literal)
{
    return ConvertLiteralOnce(literal, __LINE__, ZIM_UTF32toUTF16, ZIM_StrLenW32);
}

unsigned short* ___MacOSX___Constant_ASCII_to_ZIM_UTF16___(char* literal)
{
    return ConvertLiteralOnce(literal, __LINE__, ZIM_ASCIItoUTF16, ZIM_StrLen);
}
