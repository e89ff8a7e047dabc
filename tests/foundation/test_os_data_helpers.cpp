// The operating-system helpers for data, text and system values: memory blocks,
// four-character codes, byte order, packed pairs, fixed point, length-prefixed strings and
// their scoped converters, character classes, URL escaping, random numbers and limits.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "IOS_DateTime.h"
#include "ZIM_ObjectIds.h"
#include "foundation/OS_DataHelpers.h"
#include "foundation/UOS_CStrToPStr.h"
#include "foundation/UString.h"
#include "foundation/ZIM_ObjectFactory.h"
#include "foundation/ZIM_globale.h"
#include "testing.h"

namespace {

// --- Memory blocks ---------------------------------------------------------------------------

TEST(OSBlocks, MoveHandlesOverlapInBothDirections)
{
    // The source comes first and the target second. Copying "abcd" two places up must give
    // "ababcd"; a plain copy from the front would read bytes it had already overwritten and give
    // "ababab".
    char up[] = "abcdef";
    EXPECT_EQ(OS_BlockMove(up, up + 2, 4), up + 2);
    EXPECT_STREQ(up, "ababcd");
    // The opposite overlap: a copy that always ran from the back would turn this into "efefef", so
    // the direction has to depend on how the two ranges lie.
    char down[] = "abcdef";
    OS_BlockMove(down + 2, down, 4);
    EXPECT_STREQ(down, "cdefef");
    char untouched[] = "xyz";
    OS_BlockMove("abc", untouched, 0);
    // The count is signed, and a negative one must count as nothing to do; turned into an unsigned
    // size it would become a huge length.
    OS_BlockMove("abc", untouched, -5);
    EXPECT_STREQ(untouched, "xyz");
}

TEST(OSBlocks, SetUsesTheLowByteAndNullClears)
{
    unsigned char b[4] = {1, 2, 3, 4};
    // Only the low byte of 0x1FF is used, which is 0xFF. The count 3 leaves the fourth byte at 4,
    // so a write past the end would show.
    OS_BlockSet(0x1FF, b, 3);
    EXPECT_EQ(b[0], 0xFF);
    EXPECT_EQ(b[2], 0xFF);
    EXPECT_EQ(b[3], 4);
    OS_BlockNull(b, 2);
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(b[1], 0);
    EXPECT_EQ(b[2], 0xFF);
    OS_BlockSet(7, b, -1);  // a negative count writes nothing
    EXPECT_EQ(b[0], 0);
}

TEST(OSBlocks, CompareGivesTheSignOfTheFirstUnsignedDifference)
{
    const unsigned char low[] = {0x01, 0x02};
    const unsigned char high[] = {0x80, 0x00};
    EXPECT_EQ(OS_BlockCompare(high, low, 2), 1);  // 0x80 is above 0x01, not negative
    EXPECT_EQ(OS_BlockCompare(low, high, 2), -1);
    // The texts differ only in their fourth character, so a count of 3 sees them as equal and a
    // count of 4 does not. With a count of 0 there is nothing to differ.
    EXPECT_EQ(OS_BlockCompare("abcX", "abcY", 3), 0);
    EXPECT_EQ(OS_BlockCompare("abcX", "abcY", 4), -1);
    EXPECT_EQ(OS_BlockCompare(low, high, 0), 0);
}

TEST(OSBlocks, OnlyANullPointerCountsAsBad)
{
    int x = 0;
    // The answer 1 means bad, so callers must not read it as a success.
    EXPECT_EQ(OS_IsBadReadPtr(nullptr), 1);
    EXPECT_EQ(OS_IsBadReadPtr(&x), 0);
    EXPECT_GT(OS_FreeMem(), 0);
}

// --- Four-character codes ---------------------------------------------------------------------

struct CodeCase {
    // The two codes hold the same four characters in opposite order: in code the first character
    // is the highest byte, in hidden the lowest. For "ab" that gives 0x61620000 and 0x00006261.
    const char* text;
    OSType code;
    OSType hidden;
};
const CodeCase kCodes[] = {
    {"TEXT", 0x54455854U, 0x54584554U},
    {"zimT", 0x7A696D54U, 0x546D697AU},
    {"XRESmore", 0x58524553U, 0x53455258U},  // only the first four count
    {"ab", 0x61620000U, 0x00006261U},        // short texts: zero bytes after the end
    {"\xFF\x80\x01\x02", 0xFF800102U, 0x020180FFU},
    {"", 0, 0},
    {nullptr, 0, 0},
};

TEST(FourCharCodes, FirstCharacterIsMostSignificant)
{
    for (const auto& c : kCodes) {
        // Streaming a null char pointer is undefined, so the null row needs a printable name for
        // its failure messages.
        const char* name = c.text ? c.text : "(null)";
        EXPECT_EQ(OS_Str2OSType(c.text), c.code) << name;
        EXPECT_EQ(OS_Str2OSTypeHidden(c.text), c.hidden) << name;
        EXPECT_EQ(OS_StrOSTypeCmp(c.text, c.code), 1) << name;
        // Flipping the lowest bit gives a code that differs in its last character alone, which
        // must be enough to make the comparison fail.
        EXPECT_EQ(OS_StrOSTypeCmp(c.text, c.code ^ 1U), 0) << name;
    }
}

TEST(FourCharCodes, IdTagHasTheTextThenTheIdInMemory)
{
    // The layout is defined by the bytes in memory, not by the numeric value, so the test copies
    // them out instead of comparing the tag with a constant that would depend on the byte order.
    OSType tag = OS_Str2OSTypeID("VOD", 30);
    unsigned char bytes[4];
    memcpy(bytes, &tag, 4);
    EXPECT_EQ(bytes[0], 'V');
    EXPECT_EQ(bytes[1], 'O');
    EXPECT_EQ(bytes[2], 'D');
    EXPECT_EQ(bytes[3], 30);
    // Only three characters fit beside the id, so "VODKA" is cut to "VOD". The id 0xF0 needs the
    // cast because it may not fit a signed char, and it must arrive as the same byte.
    tag = OS_Str2OSTypeID("VODKA", static_cast<char>(0xF0));
    memcpy(bytes, &tag, 4);
    EXPECT_EQ(bytes[2], 'D');
    EXPECT_EQ(bytes[3], 0xF0);
}

// The valid numbers are 0 to 255; everything else gives 0xFFFFFFFF, which no valid text can
// produce. Leading zeros and a plus sign are accepted, while spaces or letters after digits are
// not.
struct EasyCase {
    const char* text;
    OSType want;
};
const EasyCase kEasy[] = {
    {"255", 255},  {"0", 0},      {"007", 7},   {"+7", 7},
    {"256", 0xFFFFFFFFU},         {"-5", 0xFFFFFFFFU},  // negative values are huge when unsigned
    {"12a", 0xFFFFFFFFU},         {"", 0xFFFFFFFFU},    {"1 2", 0xFFFFFFFFU},
    {"--5", 0xFFFFFFFFU},         {"99999999999999999999999", 0xFFFFFFFFU},
    {"\xB5", 0xFFFFFFFFU},        {nullptr, 0xFFFFFFFFU},
};

TEST(FourCharCodes, EasyCodesAreSmallDecimalNumbers)
{
    for (const auto& c : kEasy)
        EXPECT_EQ(OS_EasyStrOSType(c.text), c.want) << (c.text ? c.text : "(null)");
    // The code's bytes form the text least significant first: '4','2' then zeros.
    EXPECT_EQ(OS_EasyOSType(0x00003234U), 42U);
    // The hidden form puts the first character in the lowest byte, which is the order
    // OS_EasyOSType reads, so "255" comes back as the number 255.
    EXPECT_EQ(OS_EasyOSType(OS_Str2OSTypeHidden("255")), 255U);
    EXPECT_EQ(OS_EasyOSType(OS_Str2OSType("255")), 0xFFFFFFFFU);  // "\0552" read backwards: empty text
    // Four digits fill the code completely, with no zero byte to end the text, and 1256 is above
    // the limit of 255.
    EXPECT_EQ(OS_EasyOSType(0x36353231U), 0xFFFFFFFFU);            // "1256"
}

// --- Byte order -----------------------------------------------------------------------------------

TEST(ByteOrder, BigEndianReadAndWriteAreExact32Bit)
{
    const unsigned char positive[] = {0x01, 0x02, 0x03, 0x04};
    const unsigned char negative[] = {0x80, 0x00, 0x00, 0x01};
    EXPECT_EQ(OS_Char2Int(positive), 0x01020304L);
    EXPECT_EQ(OS_Char2Int(negative), -2147483647L);  // sign of the 32-bit value, on a 64-bit long

    // The two 0xAA bytes stand guard: on a platform with a 64-bit long, storing the whole long
    // would overwrite them.
    unsigned char out[6] = {0, 0, 0, 0, 0xAA, 0xAA};
    EXPECT_EQ(OS_Int2Char(0x7F01020304L, out), out);  // bits above 31 are not stored
    const unsigned char want[] = {0x01, 0x02, 0x03, 0x04, 0xAA, 0xAA};
    EXPECT_EQ(memcmp(out, want, 6), 0);
    // Stored as FF FF FF FE. Reading it back has to restore the sign from bit 31, or the result on
    // a 64-bit long would be 4294967294.
    OS_Int2Char(-2, out);
    EXPECT_EQ(OS_Char2Int(out), -2);
}

TEST(ByteOrder, PackBitsTurnsBigEndianValuesIntoHostOrder)
{
    unsigned char w16[] = {0x12, 0x34};
    OS_PackBitsInt16(w16);
    // memcpy reads the value without assuming that the byte array is aligned for it or breaking
    // the aliasing rules.
    uint16_t v16;
    memcpy(&v16, w16, 2);
    EXPECT_EQ(v16, 0x1234);

    // The codes are 0x42, 0x46, 0x51 and 0x12, so in host order the value must read 0x42465112.
    unsigned char w32[] = {'B', 'F', 'Q', 0x12};
    OS_PackBitsInt32(w32);
    uint32_t v32;
    memcpy(&v32, w32, 4);
    EXPECT_EQ(v32, 0x42465112U);

    // Each half is turned on its own and stays in its place.
    unsigned char w64[] = {0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02};
    // Reversing all eight bytes at once would also exchange the halves on a little-endian host and
    // give 2 and 1 instead of 1 and 2.
    OS_PackBitsInt64(w64);
    uint32_t halves[2];
    memcpy(halves, w64, 8);
    EXPECT_EQ(halves[0], 1U);
    EXPECT_EQ(halves[1], 2U);
}

// --- Packed pairs and fixed point ---------------------------------------------------------------

TEST(PackedPairs, FirstInTheLowHalfSecondInTheHighHalf)
{
    // The packed value is 7 * 65536 + 5. Despite the names, OS_GetHi returns the low 16 bits,
    // which hold the first argument, and OS_GetLo the high 16 bits with the second.
    long packed = OS_SetHiLo(5, 7);
    EXPECT_EQ(packed, 0x00070005L);
    EXPECT_EQ(OS_GetHi(packed), 5);
    EXPECT_EQ(OS_GetLo(packed), 7);
    // 65535 is 0xFFFF in the low half, and the halves come back as signed 16-bit numbers, hence
    // -1.
    EXPECT_EQ(OS_GetHi(65535), -1);

    // A second value from 0x8000 makes the 32-bit value negative, as the system's long held it.
    long menuNoItem = OS_SetHiLo(128, 65535);
    // 128 is 0x0080 and 65535 is 0xFFFF, together 0xFFFF0080. The cast through int32_t builds the
    // sign-extended long that the function must return.
    EXPECT_EQ(menuNoItem, static_cast<long>(static_cast<int32_t>(0xFFFF0080U)));
    EXPECT_EQ(OS_GetHi(menuNoItem), 128);
    EXPECT_EQ(OS_GetLo(menuNoItem), -1);
}

TEST(PackedPairs, GetLoShiftsTheThirtyTwoBitValueNotTheLong)
{
    // Bits above 31 of a 64-bit long are not part of the pair.
    EXPECT_EQ(OS_GetLo(0x1234'0007'0005L), 7);
    // The low 32 bits are 0x00070005, the same pair as before, so the 0x1234 above them must not
    // show up in either half.
    EXPECT_EQ(OS_GetHi(0x1234'0007'0005L), 5);
    // The same 32 bits held sign-extended or zero-extended give the same halves.
    EXPECT_EQ(OS_GetLo(0xFFFF0000L), -1);
    EXPECT_EQ(OS_GetLo(static_cast<long>(static_cast<int32_t>(0xFFFF0000U))), -1);
    // The largest and the smallest signed high half: 0x7FFF gives 32767 and 0x8000 gives -32768.
    EXPECT_EQ(OS_GetLo(0x7FFF0000L), 32767);
    EXPECT_EQ(OS_GetLo(0x80000000L), -32768);
}

// A Fixed holds the whole number in its upper 16 bits and the fraction in units of 1/65536 below.
// The value 0xFFFE8000 is -98304, and -98304 / 65536 is -1.5; rounding goes toward the lower
// number, not toward zero.
struct FixedCase {
    Fixed value;
    short whole;
};
const FixedCase kFixed[] = {
    {0x00018000, 1},                              // 1.5 rounds down to 1
    {static_cast<Fixed>(0xFFFE8000U), -2},        // -1.5 rounds down to -2
    {0x7FFFFFFF, 32767},
    {static_cast<Fixed>(0x80000000U), -32768},
    {0x0000FFFF, 0},
};

TEST(FixedPoint, ShiftsRoundDownAndScaleExactly)
{
    for (const auto& c : kFixed)
        EXPECT_EQ(FixedToInt16(c.value), c.whole) << std::hex << c.value;
    EXPECT_EQ(Int16ToFixed(3), 0x00030000);
    EXPECT_EQ(Int16ToFixed(-1), -65536);
    // -32768 * 65536 is exactly the smallest 32-bit value, so the lower end of the range still
    // fits.
    EXPECT_EQ(Int16ToFixed(-32768), INT32_MIN);
    // Going to Fixed and back loses nothing, because a whole number has no fraction to round away.
    EXPECT_EQ(FixedToInt16(Int16ToFixed(-123)), -123);
}

// --- Length-prefixed strings ---------------------------------------------------------------------

TEST(PascalStrings, ConvertInPlaceBothWays)
{
    // Both forms of "Hello" need six bytes, the text plus either a length byte or a closing zero.
    // That is why the conversion can shift the characters by one within the same buffer.
    char buf[16] = "Hello";
    EXPECT_EQ(OS_C2P(buf), buf);
    EXPECT_EQ(buf[0], 5);
    EXPECT_EQ(memcmp(buf + 1, "Hello", 5), 0);
    EXPECT_EQ(OS_P2C(buf), buf);
    EXPECT_STREQ(buf, "Hello");

    // An empty text is a single zero byte in either form, so nothing needs to move.
    char empty[2] = "";
    OS_C2P(empty);
    EXPECT_EQ(empty[0], 0);
    OS_P2C(empty);
    EXPECT_STREQ(empty, "");

    char win[8] = "abc";
    OS_WIN_C2P(win);
    EXPECT_EQ(win[0], 3);
    OS_WIN_P2C(win);
    EXPECT_STREQ(win, "abc");
    // Null is passed through, so a caller may convert an optional string without testing it first.
    EXPECT_EQ(OS_C2P(nullptr), nullptr);
    EXPECT_EQ(OS_P2C(nullptr), nullptr);
}

TEST(PascalStrings, LongTextsKeepTheirFirst255Characters)
{
    // 300 characters would give a length byte of 300 mod 256 = 44 and lose the rest.
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += static_cast<char>('a' + i % 26);
    // The conversion overwrites its buffer, so a copy is converted and the original text stays
    // available for the comparison.
    std::string buf = text;
    OS_C2P(buf.data());
    EXPECT_EQ(static_cast<unsigned char>(buf[0]), 255);
    EXPECT_EQ(buf.compare(1, 255, text, 0, 255), 0);
    // The way back ends the text after 255 characters, so the characters cut off by the first
    // conversion do not come back even though the buffer still has room for 300.
    OS_P2C(buf.data());
    EXPECT_STREQ(buf.c_str(), text.substr(0, 255).c_str());

    std::string exact(255, 'x');
    OS_C2P(exact.data());
    EXPECT_EQ(static_cast<unsigned char>(exact[0]), 255);
}

TEST(PascalStrings, CopiesWriteOnlyWhatTheFormHolds)
{
    // Exactly-sized heap buffers: the sanitizer catches a write past either end.
    const char pascal[] = "\x03" "abcXYZ";
    char* c = static_cast<char*>(malloc(4));
    EXPECT_EQ(OS_P2C_CPY(c, pascal), c);
    EXPECT_STREQ(c, "abc");

    char* p = static_cast<char*>(malloc(4));
    EXPECT_EQ(OS_C2P_CPY(p, "abc"), p);
    EXPECT_EQ(memcmp(p, "\x03" "abc", 4), 0);

    std::string longText(400, 'q');
    // The largest length-prefixed string takes 256 bytes: one for the length and 255 for
    // characters. Of the 400 characters, the last one kept lands at index 255.
    char* p256 = static_cast<char*>(malloc(256));
    OS_C2P_CPY(p256, longText.c_str());
    EXPECT_EQ(static_cast<unsigned char>(p256[0]), 255);
    EXPECT_EQ(p256[255], 'q');

    char* copy = static_cast<char*>(malloc(4));
    EXPECT_EQ(OS_PASCAL_CPY(copy, pascal), copy);
    EXPECT_EQ(memcmp(copy, "\x03" "abc", 4), 0);
    free(c);
    free(p);
    free(p256);
    free(copy);
}

// --- Scoped converters ----------------------------------------------------------------------------

TEST(ScopedConverters, CStringIsLengthPrefixedForTheScopeAndRestoredAfter)
{
    char buf[16] = "Menu";
    {
        // The 1 asks for a conversion in place. The constructor changes buf itself and the
        // destructor changes it back, so within the block buf must not be read as a C string.
        COS_CStrToPStr p(buf, 1);
        EXPECT_EQ(buf[0], 4);
        EXPECT_EQ(memcmp(buf + 1, "Menu", 4), 0);
        EXPECT_EQ(p.StrLen(), 4);
        // The sign is that of the buffer's text against the argument: a shorter text that matches
        // so far is lower, giving -1 for "Menus", and 'u' is above 'a', giving 1 for "Mena".
        EXPECT_EQ(p.StrCmp((char*)"Menu"), 0);
        EXPECT_EQ(p.StrCmp((char*)"Menus"), -1);
        EXPECT_EQ(p.StrCmp((char*)"Mena"), 1);
        EXPECT_EQ(p.StrCmp((char*)"Men"), 1);
        EXPECT_EQ(buf[0], 4) << "comparing leaves the buffer length-prefixed";
    }
    EXPECT_STREQ(buf, "Menu");
}

TEST(ScopedConverters, PascalStringIsACStringForTheScopeAndRestoredAfter)
{
    char buf[16] = "\x05" "Datei";
    {
        // The mirror image of COS_CStrToPStr: the length byte is gone and a closing zero is
        // present until the end of the block, where the length-prefixed form returns.
        COS_PStrToCStr c(buf, 1);
        EXPECT_STREQ(buf, "Datei");
        EXPECT_EQ(c.StrLen(), 5);
        EXPECT_EQ(c.StrCmp((char*)"Datei"), 0);
        EXPECT_EQ(c.StrCmp((char*)"Dz"), -1);
    }
    EXPECT_EQ(memcmp(buf, "\x05" "Datei", 6), 0);
}

TEST(ScopedConverters, WithoutConvertTheBufferIsNeverTouched)
{
    // Converting "back" a buffer that was never converted would cut "Save as" to the
    // number of characters given by the code of 'S' and drop the 'S'.
    char cText[16] = "Save as";
    {
        // With 0 the object only wraps the buffer. StrCmp and StrLen must then read it in the form
        // it already has, a C string here and a length-prefixed one in the second half.
        COS_CStrToPStr p(cText, 0);
        EXPECT_EQ(p.StrCmp((char*)"Save as"), 0);
        EXPECT_EQ(p.StrLen(), 7);
    }
    EXPECT_STREQ(cText, "Save as");

    char pText[16] = "\x02" "Ok";
    {
        COS_PStrToCStr c(pText, 0);
        EXPECT_EQ(c.StrCmp((char*)"Ok"), 0);
        EXPECT_EQ(c.StrLen(), 2);
    }
    // Three bytes are compared: the length and both letters, so a shift in either direction would
    // be noticed.
    EXPECT_EQ(memcmp(pText, "\x02" "Ok", 3), 0);
}

TEST(ScopedConverters, NoBufferComparesAsDifferent)
{
    // Both constructors and destructors have to cope with null even when a conversion is asked
    // for. Comparing with an empty text still gives 1, so a missing buffer does not pass for an
    // empty string, although its length is 0.
    COS_CStrToPStr p(nullptr, 1);
    COS_PStrToCStr c(nullptr, 1);
    EXPECT_EQ(p.StrCmp((char*)""), 1);
    EXPECT_EQ(c.StrCmp((char*)""), 1);
    EXPECT_EQ(p.StrLen(), 0);
    EXPECT_EQ(c.StrLen(), 0);
}

// --- Character classes -------------------------------------------------------------------------------

struct ClassCase {
    // The expected answers are exactly 0 or 1. The C library promises only some non-zero value for
    // yes, so the wrappers have to normalise it for these comparisons to hold.
    int c;
    int upper, lower, alpha, alnum, digit, print;
};
const ClassCase kClasses[] = {
    {'A', 1, 0, 1, 1, 0, 1},  {'z', 0, 1, 1, 1, 0, 1},  {'5', 0, 0, 0, 1, 1, 1},
    {' ', 0, 0, 0, 0, 0, 1},  {'\t', 0, 0, 0, 0, 0, 0}, {0x7F, 0, 0, 0, 0, 0, 0},
    {0xC4, 0, 0, 0, 0, 0, 0},  // beyond 7 bits nothing is a letter in the C locale
    {0xE4, 0, 0, 0, 0, 0, 0},
};

TEST(CharacterClasses, EightBitAndUTF16FollowTheCLocale)
{
    for (const auto& c : kClasses) {
        EXPECT_EQ(zim_isupper(c.c), c.upper) << c.c;
        EXPECT_EQ(zim_islower(c.c), c.lower) << c.c;
        EXPECT_EQ(zim_isalpha(c.c), c.alpha) << c.c;
        EXPECT_EQ(zim_isalnum(c.c), c.alnum) << c.c;
        EXPECT_EQ(zim_isdigit(c.c), c.digit) << c.c;
        EXPECT_EQ(zim_isprint(c.c), c.print) << c.c;
        // The same code is tested as a UTF-16 unit, so one table fixes both families and they
        // cannot drift apart.
        unsigned short w = static_cast<unsigned short>(c.c);
        EXPECT_EQ(zim_wisupper(w), c.upper) << c.c;
        EXPECT_EQ(zim_wislower(w), c.lower) << c.c;
        EXPECT_EQ(zim_wisalpha(w), c.alpha) << c.c;
        EXPECT_EQ(zim_wisalnum(w), c.alnum) << c.c;
        EXPECT_EQ(zim_wisdigit(w), c.digit) << c.c;
        EXPECT_EQ(zim_wisprint(w), c.print) << c.c;
    }
    // 304 has the same low byte as '0'. A function that cut its argument to eight bits would
    // wrongly call it a digit.
    EXPECT_EQ(zim_isdigit('0' + 256), 0);  // above 255 nothing is a digit
    // -60 is what the byte 0xC4 becomes in a signed char. The standard isalpha is undefined for
    // such negative values, so the wrapper has to give a defined answer.
    EXPECT_EQ(zim_isalpha(-60), 0);        // a signed char from 0x80 up
    EXPECT_EQ(zim_wisdigit(0x0660), 0);    // Arabic-Indic zero
}

TEST(CharacterClasses, CaseMappingIsTheCLibrarys)
{
    EXPECT_EQ(zim_toupper('a'), 'A');
    EXPECT_EQ(zim_tolower('Q'), 'q');
    EXPECT_EQ(zim_toupper('1'), '1');
    // A value outside the character range comes back unchanged, and so does 0xE4, which has no
    // capital in the C locale.
    EXPECT_EQ(zim_toupper(-3), -3);
    EXPECT_EQ(zim_toupper(0xE4), 0xE4);
    EXPECT_EQ(zim_wtoupper(u'a'), u'A');
    EXPECT_EQ(zim_wtolower(u'Z'), u'z');
    EXPECT_EQ(zim_wtoupper(0x00E4), 0x00E4);
    EXPECT_EQ(zim_wtolower(0xFFFF), 0xFFFF);
}

TEST(CharacterClasses, AProcessLocaleDoesNotChangeTheAnswers)
{
    const char* before = setlocale(LC_CTYPE, nullptr);
    // Copied because a later setlocale call may overwrite the string that the first one returned.
    std::string saved = before ? before : "C";
    if (setlocale(LC_CTYPE, "C.UTF-8") == nullptr)
        GTEST_SKIP() << "the C.UTF-8 locale is not installed";
    // Both answers are taken while the other locale is active, and the old one is restored before
    // they are checked. The locale belongs to the whole process and would otherwise leak into
    // later tests.
    int alpha = zim_wisalpha(0x00C4);
    unsigned short upper = zim_wtoupper(0x00E4);
    setlocale(LC_CTYPE, saved.c_str());
    EXPECT_EQ(alpha, 0);
    EXPECT_EQ(upper, 0x00E4);
}

// --- URL escaping ----------------------------------------------------------------------------------------

struct UrlCase {
    // The table is read in both directions: the first column must encode to the second, and the
    // second must decode back to the first.
    const char* macRoman;
    const char* escaped;
};
// A character beyond ASCII goes through UTF-8 first, so the single byte 0x8A becomes U+00E4, then
// the bytes C3 A4, then "%C3%A4". The percent sign itself becomes "%25", or decoding could not
// tell it from an escape.
const UrlCase kUrls[] = {
    {"file:///Root/Bilder/a b.tif", "file:///Root/Bilder/a%20b.tif"},
    {"\x8A\x9A\x9F\xA7", "%C3%A4%C3%B6%C3%BC%C3%9F"},  // Mac Roman a, o, u umlauts and sharp s
    {"50%", "50%25"},
    {"http://h/?q=1&r=[2]#x", "http://h/?q=1&r=[2]#x"},
    {"<\"\\>", "%3C%22%5C%3E"},
    {"\xDB", "%E2%82%AC"},  // Mac Roman 0xDB is the euro sign
    {"", ""},
};

TEST(UrlEscaping, EncodesMacRomanAsEscapedUTF8AndDecodesItBack)
{
    for (const auto& c : kUrls) {
        CString s((char*)c.macRoman);
        EXPECT_EQ(OS_UrlEncoding(&s), 0) << c.macRoman;
        EXPECT_STREQ(s.Get(), c.escaped);
        // Works on the string that was just encoded, so this is a true round trip and relies on
        // the encoded text being correct.
        EXPECT_EQ(OS_UrlDecoding(&s), 0) << c.escaped;
        EXPECT_STREQ(s.Get(), c.macRoman);
    }
}

TEST(UrlEscaping, DecodingDecodesRatherThanEscapingAgain)
{
    CString s((char*)"a%20b%2Fc");
    EXPECT_EQ(OS_UrlDecoding(&s), 0);
    EXPECT_STREQ(s.Get(), "a b/c");
    // Exactly one level is removed: "%25" turns into "%", and the "%20" that results must not be
    // decoded in the same call.
    CString once((char*)"%2520");
    EXPECT_EQ(OS_UrlDecoding(&once), 0);
    EXPECT_STREQ(once.Get(), "%20");
    // The encoder can also be called with a reference instead of a pointer, and both ways give the
    // same escapes.
    CString byRef((char*)"a b");
    EXPECT_EQ(OS_UrlEncoding(byRef), 0);
    EXPECT_STREQ(byRef.Get(), "a%20b");
}

TEST(UrlEscaping, UndecodableTextStaysAsItIs)
{
    const char* bad[] = {
        "100%",          // escape cut short
        "%zz",           // not hex
        "%FF",           // not UTF-8
        "%E2%82",        // UTF-8 cut short
        "%C4%80",        // U+0100 has no Mac Roman form
        "a%00b",         // a zero byte cannot live in a C string
    };
    for (const char* text : bad) {
        CString s((char*)text);
        // Cleared in every round, so the error read below comes from this text and not from the
        // one before.
        ZIM_ClearError();
        EXPECT_EQ(OS_UrlDecoding(&s), kZIMErr_ConversionFailed) << text;
        // A failure is all or nothing: in "a%00b" the harmless 'a' before the bad escape must not
        // be written on its own.
        EXPECT_STREQ(s.Get(), text);
        EXPECT_EQ(ZIM_GetError(), kZIMErr_ConversionFailed);
    }
    EXPECT_EQ(OS_UrlEncoding(nullptr), kZIMErr_ParamErr);
    EXPECT_EQ(OS_UrlDecoding(nullptr), kZIMErr_ParamErr);
}

TEST(UrlEscaping, APlatformStringFailureLeavesTheText)
{
    CString s((char*)"a b");
    // Counted before the failure is arranged, so the comparison at the end shows that the error
    // path leaves no platform string behind.
    long live = qm_testing::LiveCFStringCount();
    qm_testing::FailNextCFStringCreations(1);
    EXPECT_EQ(OS_UrlEncoding(&s), kZIMErr_ConversionFailed);
    EXPECT_STREQ(s.Get(), "a b");
    // Switched off again so that an unused failure cannot hit a later test.
    qm_testing::FailNextCFStringCreations(0);
    EXPECT_EQ(qm_testing::LiveCFStringCount(), live);
}

// --- Network address and user name ---------------------------------------------------------------

TEST(SystemNames, AddressIsDottedIPv4OrAnErrorWithTheOutputUnchanged)
{
    // A known text makes it visible whether a failing call wrote to its output.
    CString addr((char*)"unchanged");
    ZIM_ClearError();
    // The result depends on the machine running the test, so both outcomes are valid and each has
    // its own checks.
    short err = OS_GetTCPIP_Addr_From_This_Computer(&addr);
    if (err == 0) {
        // inet_pton returns 1 only for a complete dotted IPv4 address, so this checks the form
        // without knowing the number.
        in_addr parsed{};
        EXPECT_EQ(inet_pton(AF_INET, addr.Get(), &parsed), 1) << addr.Get();
        EXPECT_NE(strncmp(addr.Get(), "127.", 4), 0) << "the loopback is never the answer";
    } else {
        EXPECT_EQ(err, kZIMErr_NotFound);  // a machine with the loopback only
        EXPECT_STREQ(addr.Get(), "unchanged");
        EXPECT_EQ(ZIM_GetError(), kZIMErr_NotFound);
    }
    EXPECT_EQ(OS_GetTCPIP_Addr_From_This_Computer(nullptr), kZIMErr_ParamErr);
}

TEST(SystemNames, UserNameIsTheLoginOrTheFullName)
{
    CString login;
    // The second argument chooses the name: 0 gives the login, 1 the full name.
    ASSERT_EQ(OS_GetNetworkUserName(&login, 0), 0);
    // getpwuid may return static storage that a later call overwrites, so the login is compared
    // before the full name is asked for.
    const struct passwd* account = getpwuid(getuid());
    ASSERT_NE(account, nullptr);
    EXPECT_STREQ(login.Get(), account->pw_name);

    CString full;
    ASSERT_EQ(OS_GetNetworkUserName(&full, 1), 0);
    EXPECT_GT(full.Len(), 0);
    EXPECT_EQ(strchr(full.Get(), ','), nullptr) << "only the first field of the comment";
}

// --- Ticks and beeps ------------------------------------------------------------------------------------

TEST(TicksAndBeeps, TickCountsFollowThePlatformClock)
{
    // The virtual clock moves only when the test advances it, so exact tick values can be
    // compared. It has to be switched off at the end for the tests that follow.
    qm_testing::SetVirtualClock(true);
    unsigned long start = OS_TickCount();
    EXPECT_EQ(ZIM_TickCount(), start);
    qm_testing::AdvanceTicks(90);
    // The count is 32 bits wide and wraps, so the expected value is masked as well: from
    // 0xFFFFFFF0, 90 ticks lead to 0x4A.
    EXPECT_EQ(OS_TickCount(), (start + 90) & 0xFFFFFFFFUL);
    EXPECT_EQ(ZIM_TickCount(), OS_TickCount());
    qm_testing::SetVirtualClock(false);
}

TEST(TicksAndBeeps, OnlyTheBeepSounds)
{
    qm_testing::ResetBeepCount();
    OS_DebugBeep();
    EXPECT_EQ(qm_testing::BeepCount(), 0);
    OS_Beep();
    EXPECT_EQ(qm_testing::BeepCount(), 1);
}

// --- Random numbers ------------------------------------------------------------------------------------

// A date-time service whose answers the test sets; counts the objects asked for and alive.
struct FakeClock {
    // The first two fields are the result codes that the fake returns, with 0 for success. The
    // counter made is raised by the factory and live by the object itself, so a leak shows as live
    // staying above 0.
    short setCurTime = 0;
    short toUInt = 0;
    unsigned long seconds = 0;
    long made = 0;
    long live = 0;
    long toUIntCalls = 0;
};
FakeClock gClock;

class FakeDateTime final : public IOS_DateTime {
public:
    FakeDateTime() { ++gClock.live; }
    // The object deletes itself, so it must come from new and must not be used after this call.
    void Release() override
    {
        --gClock.live;
        delete this;
    }
    short SetCurTime() override { return gClock.setCurTime; }
    short SetUTC(UTCDateTime&) override { return 0; }
    short ToString(IOS_WString*, long) override { return 0; }
    short GetDate(long*, long*, long*) override { return 0; }
    short GetTime(long*, long*, long*) override { return 0; }
    // The seconds are written even when the result code reports a failure, so a caller that
    // ignored the code would seed from them and be found out.
    short ToUInt(unsigned long* seconds) override
    {
        ++gClock.toUIntCalls;
        *seconds = gClock.seconds;
        return gClock.toUInt;
    }
};

void* ClockFactory(long id, void*)
{
    if (id != kZIMObjDateTime)
        return nullptr;
    ++gClock.made;
    // Converted to the interface type before it becomes a void pointer, because the receiver can
    // only cast it back correctly to the type it was converted from.
    return static_cast<IOS_DateTime*>(new FakeDateTime);
}

// The seed comes from the date-time service: without one, or when it fails, nothing is
// seeded and the next call asks again; once seeded, later calls answer 0 at once.
TEST(RandomNumbers, SeedOnceFromTheDateTimeService)
{
    gClock = FakeClock{};
    ZIM_SetCreateObjectHook(nullptr);
    // Seeding with 7 twice puts the generator back to the start of a known sequence. If the next
    // number still equals unseeded after the failed calls, none of them seeded or drew a number.
    srand(7);
    const long unseeded = rand();
    srand(7);
    // No hook means no service object can be made, which is reported as missing and does not count
    // in gClock.made.
    EXPECT_EQ(OS_InitRandom(), kZIMErr_Missing);

    ZIM_SetCreateObjectHook(ClockFactory);
    gClock.setCurTime = -50;
    EXPECT_EQ(OS_InitRandom(), -50);
    EXPECT_EQ(gClock.toUIntCalls, 0) << "the time is not read when it could not be set";
    gClock.setCurTime = 0;
    gClock.toUInt = -5000;
    EXPECT_EQ(OS_InitRandom(), -5000);
    EXPECT_EQ(rand(), unseeded) << "no failed call replaced the seed";

    gClock.toUInt = 0;
    gClock.seconds = 3061152000UL;  // 1 January 2001, 00:00
    EXPECT_EQ(OS_InitRandom(), 0);
    // One object each for the failed SetCurTime, the failed ToUInt and the successful call.
    EXPECT_EQ(gClock.made, 3);
    const long first = rand();
    srand(static_cast<unsigned int>(3061152000UL));
    EXPECT_EQ(first, rand()) << "seeded with the service's seconds";

    // The service would now fail if it were asked, so the answer 0 proves that the seeded state is
    // checked first.
    gClock.setCurTime = -50;
    EXPECT_EQ(OS_InitRandom(), 0);
    EXPECT_EQ(gClock.made, 3) << "seeded once: the service is not asked again";
    EXPECT_EQ(gClock.live, 0) << "every service object was released";
    ZIM_SetCreateObjectHook(nullptr);
}

TEST(RandomNumbers, StayInRange)
{
    // Index 0 stays unused, so a drawn number can serve as the index directly. The two ASSERT
    // lines before the write keep that index within the array.
    bool seen[7] = {};
    for (int i = 0; i < 2000; ++i) {
        unsigned short r = OS_GetRandom(1, 6);
        ASSERT_GE(r, 1);
        ASSERT_LE(r, 6);
        seen[r] = true;
    }
    for (int v = 1; v <= 6; ++v)
        EXPECT_TRUE(seen[v]) << v;
    EXPECT_EQ(OS_GetRandom(9, 9), 9);
}

TEST(RandomNumbers, ScalesTheLow16BitsOfTheNextNumber)
{
    OS_InitRandom();  // without a date-time service nothing is seeded: the seed below stays
    srand(42);
    uint32_t r = static_cast<uint32_t>(rand()) % 65536U;
    srand(42);
    // The 16-bit number is scaled to the span of 100 values: 0 gives 100, and 65535 gives 100 +
    // 6553500 / 65536 = 199, so both ends can be reached and neither is exceeded.
    EXPECT_EQ(OS_GetRandom(100, 199), 100 + (r * 100U) / 65536U);
    srand(42);
    // OS_Random passes on the next library number unscaled, so the same seed must give the same
    // value.
    long next = rand();
    srand(42);
    EXPECT_EQ(OS_Random(), next);
}

// --- System values ---------------------------------------------------------------------------------------

TEST(SystemValues, MaximumFilesOpenIsTheHardLimit)
{
    struct rlimit limit {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    long count = -1;
    EXPECT_EQ(OS_GetMaximumFilesOpen(count), 0);
    // An unlimited hard limit has no number to return, so in that case the current soft limit is
    // expected instead.
    if (limit.rlim_max != RLIM_INFINITY)
        EXPECT_EQ(count, static_cast<long>(limit.rlim_max));
    else
        EXPECT_EQ(count, static_cast<long>(limit.rlim_cur));
    // Converted to the unsigned limit type, -1 would become the largest value, so it has to be
    // refused before that. The second getrlimit confirms that nothing changed.
    EXPECT_EQ(OS_SetMaximumFilesOpen(-1), EINVAL) << "never read as unlimited";
    struct rlimit after {};
    getrlimit(RLIMIT_NOFILE, &after);
    EXPECT_EQ(after.rlim_max, limit.rlim_max);
}

TEST(SystemValues, SettingTheMaximumSetsBothLimits)
{
    // Lowering the hard limit cannot be undone, so a child process does it.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        long count = 0;
        // The child reports through its exit status, with one bit for each failed check, so a
        // status of 6 would mean that the second and the third check failed.
        int fails = 0;
        if (OS_SetMaximumFilesOpen(64) != 0)
            fails |= 1;
        struct rlimit limit {};
        getrlimit(RLIMIT_NOFILE, &limit);
        if (limit.rlim_cur != 64 || limit.rlim_max != 64)
            fails |= 2;
        if (OS_GetMaximumFilesOpen(count) != 0 || count != 64)
            fails |= 4;
        // Only an ordinary user must get EPERM; root may raise the hard limit, so there the result
        // is not counted.
        if (OS_SetMaximumFilesOpen(65) != EPERM && getuid() != 0)
            fails |= 8;  // raising the hard limit needs privileges
        // _exit leaves at once, without running the exit handlers or flushing the output buffers
        // that the child inherited from the test program.
        _exit(fails);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit status is meaningful only if the child ended by itself and not by a signal, so this
    // must be checked first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(SystemValues, FixedAnswers)
{
    // These functions answer the same fixed value on every call, so callers get a plain 0 and must
    // not use the two small tick counts to measure time.
    EXPECT_EQ(OS_InializeNetwork(), 0);
    EXPECT_EQ(OS_MiniTickCount(), 0UL);
    EXPECT_EQ(OS_MiniTickCountSecond(), 0UL);
    EXPECT_EQ(OS_MacSendMouseDown(), 0);
    EXPECT_EQ(OS_MacSendMouseDownToWindowTitleBar(), 0);
    EXPECT_EQ(OS_Make_O_IGNORED(5), 0);
    OS_Sleep(0);
    // A negative duration must return like a zero one and not turn into a very long wait.
    OS_Sleep(-3);
}

}  // namespace
