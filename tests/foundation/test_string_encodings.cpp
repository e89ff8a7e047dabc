// CString's encodings: SetUTF between the five encodings and the length-prefixed form with
// the "<0x…>" fallbacks, EncodeUTF and the Get/Len conversions, platform strings, the
// Windows/Mac byte tables and the canonical Unicode forms.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <Carbon/Carbon.h>
#include "testing.h"

#include "foundation/UString.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "qm_test_support.h"
#include "code_charts.h"

namespace {

// Bytes in one unit of the encoding. Len counts units, so comparing stored bytes needs this
// factor; the 8-bit encodings, UTF-8 and the length-prefixed form all use 1.
long Width(long encoding)
{
    return encoding == kZIMEncoding_UTF16 ? 2 : encoding == kZIMEncoding_UTF32 ? 4 : 1;
}

// The stored text as bytes, without its terminator.
std::string Stored(CString& s)
{
    // The explicit length keeps zeros inside the text, which UTF-16 and UTF-32 are full of. Three
    // characters in UTF-32 give 3 * 4 = 12 bytes. For the length-prefixed form the length byte is
    // part of the result: "abc" gives four bytes.
    return std::string(s.Get(), static_cast<size_t>(s.Len() * Width(s.GetEncoding())));
}

// UTF-16 units as the host stores them.
std::string HostUnits(std::initializer_list<unsigned short> units)
{
    // Copies the units as they lie in memory, so the bytes have the host's order, the same order
    // in which SetUTF reads its UTF-16 source.
    std::vector<unsigned short> v(units);
    return std::string(reinterpret_cast<const char*>(v.data()), v.size() * 2);
}

}  // namespace

// src and want are std::string because both may hold zeros. For UTF-16 and UTF-32, len counts
// units, not bytes: eight bytes of UTF-32 are given as 2. The 8-bit rows give 0 and are read up to
// their zero. wantEncoding follows the target: 1 Mac Roman, 2 Windows, 3 UTF-8, 4 UTF-16, 5
// UTF-32; the length-prefixed form is stored as 2.
struct ConvertCase {
    const char* name;
    std::string src;  // bytes handed to SetUTF (a zero is added behind them)
    long len;
    long flags;
    short wantResult;
    std::string want;
    long wantEncoding;
};

// A character without a Mac Roman form becomes its number in angle brackets, as in "<0x4e2d>", and
// the call still answers 1. A byte of broken UTF-8 is widened with its sign first: C3 is negative
// as a signed char and so appears as ffffffc3.
TEST(StringSetUTF, ConvertsBetweenFormsWithTheFixedFallbackTexts)
{
    using std::string;
    // Failures leave different states. A source that cannot be read, such as the value 0x110000
    // just past the end of Unicode, or that has no source flag, keeps "old" and its encoding. A
    // text the target cannot hold is emptied and already carries the target's encoding, while a
    // missing target flag empties it and keeps the encoding. With several flags set, the Windows
    // target wins over UTF-8, and a UTF-8 source wins over UTF-16 and is read to its zero,
    // although len says 1.
    const ConvertCase cases[] = {
        {"broken UTF-8 to Mac Roman", "a\xC3" "b", 0, kZIMUTF_FromUTF8 | kZIMUTF_ToMacRoman, 1, "a<0xffffffc3>b", 1},
        {"broken UTF-8, two bytes", "\xE4\xB8", 0, kZIMUTF_FromUTF8 | kZIMUTF_ToMacRoman, 1, "<0xffffffe4><0xffffffb8>", 1},
        {"han to Mac Roman", HostUnits({0x4E2D}), 1, kZIMUTF_FromUTF16 | kZIMUTF_ToMacRoman, 1, "<0x4e2d>", 1},
        {"latin letters below 256 stay", HostUnits({0xE4, 0x4E2D}), 2, kZIMUTF_FromUTF16 | kZIMUTF_ToMacRoman, 1, "\x8A<0x4e2d>", 1},
        {"units from 256 up fall back in a rebuilt text", HostUnits({0x2022, 0x4E2D}), 2, 0x1001, 1,
         "<0x2022><0x4e2d>", 1},
        {"a Latin-1 sign Mac Roman lacks", HostUnits({'5', 0xD7, '3'}), 3, kZIMUTF_FromUTF16 | kZIMUTF_ToMacRoman, 1, "5<0xd7>3", 1},
        {"euro and a umlaut to Mac Roman", HostUnits({0x20AC, 0xE4}), 2, kZIMUTF_FromUTF16 | kZIMUTF_ToMacRoman, 1, "\xDB\x8A", 1},
        {"Mac Roman to Windows", "\x80\xDB", 0, kZIMUTF_FromMacRoman | kZIMUTF_ToWindowsLatin1, 1, "\xC4\x80", 2},
        {"Windows to Mac Roman", "\xE4\x80", 0, kZIMUTF_FromWindowsLatin1 | kZIMUTF_ToMacRoman, 1, "\x8A\xDB", 1},
        {"no Windows form fails the copy", "\xAD", 0, kZIMUTF_FromMacRoman | kZIMUTF_ToWindowsLatin1, 0, "", 2},
        {"Mac Roman to UTF-8", "\x80", 0, kZIMUTF_FromMacRoman | kZIMUTF_ToUTF8, 1, "\xC3\x84", 3},
        {"Mac Roman to UTF-16", "A\x80", 0, kZIMUTF_FromMacRoman | kZIMUTF_ToUTF16, 1, HostUnits({0x41, 0xC4}), 4},
        {"Mac Roman to UTF-32", "A\x80", 0, kZIMUTF_FromMacRoman | kZIMUTF_ToUTF32, 1, string("A\0\0\0\xC4\0\0\0", 8), 5},
        {"UTF-32 to Mac Roman", string("A\0\0\0\xC4\0\0\0", 8), 2, kZIMUTF_FromUTF32 | kZIMUTF_ToMacRoman, 1, "A\x80", 1},
        {"UTF-8 pair to UTF-16", "\xF0\x9F\x98\x80", 0, kZIMUTF_FromUTF8 | kZIMUTF_ToUTF16, 1, HostUnits({0xD83D, 0xDE00}), 4},
        {"lone surrogate has no UTF-8 form", HostUnits({0xD800}), 1, kZIMUTF_FromUTF16 | kZIMUTF_ToUTF8, 0, "", 3},
        {"UTF-8 to length-prefixed", "abc", 0, kZIMUTF_FromUTF8 | kZIMUTF_ToPascal, 1, "\x03" "abc", 2},
        {"unreadable UTF-32 changes nothing", string("\0\0\x11\0", 4), 1, kZIMUTF_FromUTF32 | kZIMUTF_ToMacRoman, 0, "old", 1},
        {"no source form changes nothing", "abc", 0, kZIMUTF_ToMacRoman, 0, "old", 1},
        {"no target form empties the text", "abc", 0, kZIMUTF_FromMacRoman, 0, "", 1},
        // UTF-16 of ASCII units only: the same bytes and encodings as through the platform.
        {"ASCII units to Mac Roman", HostUnits({'a', ':', 'Z'}), 3, kZIMUTF_FromUTF16 | kZIMUTF_ToMacRoman, 1, "a:Z", 1},
        {"ASCII units to UTF-8", HostUnits({'a', '/', '7'}), 3, kZIMUTF_FromUTF16 | kZIMUTF_ToUTF8, 1, "a/7", 3},
        {"no ASCII units", HostUnits({}), 0, kZIMUTF_FromUTF16 | kZIMUTF_ToUTF8, 1, "", 3},
        {"only the given units count", HostUnits({'a', 'b', 'c'}), 2, kZIMUTF_FromUTF16 | kZIMUTF_ToMacRoman, 1, "ab", 1},
        {"ASCII then a umlaut to UTF-8", HostUnits({'a', 0xE4}), 2, kZIMUTF_FromUTF16 | kZIMUTF_ToUTF8, 1, "a\xC3\xA4", 3},
        {"ASCII then a umlaut to Mac Roman", HostUnits({'a', 0xE4}), 2, kZIMUTF_FromUTF16 | kZIMUTF_ToMacRoman, 1, "a\x8A", 1},
        {"ASCII units to length-prefixed", HostUnits({'a', 'b'}), 2, kZIMUTF_FromUTF16 | kZIMUTF_ToPascal, 1, "\x02" "ab", 2},
        {"ASCII units, Windows before UTF-8", HostUnits({'a'}), 1, kZIMUTF_FromUTF16 | kZIMUTF_ToWindowsLatin1 | kZIMUTF_ToUTF8, 1, "a", 2},
        {"ASCII units, UTF-8 source first", "ab", 1, kZIMUTF_FromUTF8 | kZIMUTF_FromUTF16 | kZIMUTF_ToMacRoman, 1, "ab", 1},
    };
    for (const auto& c : cases) {
        // Starting from "old" tells an untouched string from an emptied one.
        CString s(T("old"));
        // Four zeros make one whole terminator even for UTF-32; a single zero byte would not end a
        // wide source. The buffer is also a copy that the call may write to.
        std::string buf = c.src + std::string(4, '\0');
        EXPECT_EQ(s.SetUTF(buf.data(), c.len, c.flags), c.wantResult) << c.name;
        EXPECT_EQ(s.GetEncoding(), c.wantEncoding) << c.name;
        EXPECT_EQ(Stored(s), c.want) << c.name;
    }
}

TEST(StringSetUTF, NullSourceAndNegativeLengthAnswerOneAtOnce)
{
    CString s(T("keep"));
    // An answer of 1 does not prove that anything was converted: with a null source or a negative
    // length the string keeps its text. Length 0 is different and does convert.
    EXPECT_EQ(s.SetUTF(nullptr, 0, kZIMUTF_FromMacRoman | kZIMUTF_ToMacRoman), 1);
    EXPECT_EQ(s.SetUTF(T("x"), -1, kZIMUTF_FromMacRoman | kZIMUTF_ToMacRoman), 1);
    EXPECT_STREQ(s.Get(), "keep");
}

TEST(StringSetUTF, ALengthPrefixedSourceBecomesACStringInTheCallersBuffer)
{
    // The 3 is the length, so the 'Z' lies outside the text. SetUTF moves the three characters to
    // the front and puts a zero after them, which leaves 'a', 80, 'c', 0 in the buffer. Its
    // contents are read as Mac Roman, where 80 is 'Ä', and afterwards the caller can no longer use
    // the buffer as a length-prefixed text.
    unsigned char pascal[] = {3, 'a', 0x80, 'c', 'Z'};
    CString s;
    EXPECT_EQ(s.SetUTF(pascal, 0, kZIMUTF_FromPascal | kZIMUTF_ToUTF8), 1);
    EXPECT_EQ(Stored(s), "a\xC3\x84" "c");
    EXPECT_EQ(memcmp(pascal, "a\x80" "c\0", 4), 0);
}

TEST(StringEncodeUTF, ConvertsInPlaceAndKnowsWhenNothingIsToDo)
{
    CString s(T("\x80"));
    EXPECT_EQ(s.EncodeUTF(kZIMUTF_FromCurrent | kZIMUTF_ToMacRoman), 1);
    EXPECT_EQ(Stored(s), "\x80");
    EXPECT_EQ(s.EncodeUTF(kZIMUTF_FromCurrent | kZIMUTF_ToCurrent), 1) << "target: the current encoding";

    CString a(T("\x80"));
    // The Get calls with an encoding in their name convert the string itself and not a copy, so
    // its bytes and encoding stay changed until GetASCII turns them back to Mac Roman.
    a.GetUTF8();
    EXPECT_EQ(Stored(a), "\xC3\x84");
    EXPECT_EQ(a.GetEncoding(), kZIMEncoding_UTF8);
    a.GetASCII();
    EXPECT_EQ(Stored(a), "\x80");
    EXPECT_EQ(a.GetEncoding(), kZIMEncoding_MacRoman);
}

TEST(StringEncodeUTF, TextSurvivesATripThroughEveryEncoding)
{
    CString s(T("A\x80\xDB"));  // A, Ä, the euro sign
    // The Len calls convert as well: each leaves the string in the encoding it counts, which the
    // next call then starts from.
    EXPECT_EQ(s.LenUTF16(), 3);
    EXPECT_EQ(s.GetEncoding(), kZIMEncoding_UTF16);
    EXPECT_EQ(s.LenUTF32(), 3);
    // The euro sign is 20AC and is stored low byte first as AC 20 00 00. The count of 12 is needed
    // because of the zeros in between.
    EXPECT_EQ(Stored(s), std::string("A\0\0\0\xC4\0\0\0\xAC\x20\0\0", 12));
    EXPECT_EQ(s.EncodeUTF(kZIMUTF_FromCurrent | kZIMUTF_ToWindowsLatin1), 1);
    EXPECT_EQ(Stored(s), "A\xC4\x80");
    // UTF-8 takes one byte for 'A', two for 'Ä' and three for the euro sign, six in all; back in
    // Mac Roman each is one byte again.
    EXPECT_EQ(s.LenUTF8(), 6);
    EXPECT_EQ(s.LenASCII(), 3);
    EXPECT_EQ(Stored(s), "A\x80\xDB");
}

TEST(StringEncodeUTF, LengthPrefixedFormIsMadeOnceAndCutAt255)
{
    CString s(T("abc"));
    s.GetAsPascal();
    EXPECT_EQ(Stored(s), "\x03" "abc");
    EXPECT_EQ(s.GetEncoding(), kZIMEncoding_WindowsLatin1);
    // The second call has to notice that the text already has its length byte. Adding another
    // would turn it into a text of four characters that starts with 03.
    s.GetAsPascal();
    EXPECT_EQ(Stored(s), "\x03" "abc") << "a second call changes nothing";

    std::string longText(300, 'x');
    CString big(longText.data());
    unsigned char* p = reinterpret_cast<unsigned char*>(big.GetAsPascal());
    EXPECT_EQ(p[0], 255);
    // The string behind the length byte is read up to a zero, so this also shows that a terminator
    // follows the 255 characters kept.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p) + 1), std::string(255, 'x'));
}

TEST(StringEncodeUTF, AFailedResizeKeepsTextAndEncoding)
{
    CString s(T("old"));
    // The new text is longer than "old" and needs a bigger block. When that fails, the text and
    // the encoding must stay together: old bytes marked as UTF-8 would be read wrongly later.
    qm_testing::FailNextAllocations(1);
    EXPECT_EQ(s.SetUTF(T("a much longer text"), 0, kZIMUTF_FromMacRoman | kZIMUTF_ToUTF8), 0);
    qm_testing::FailNextAllocations(0);
    EXPECT_STREQ(s.Get(), "old");
    EXPECT_EQ(s.GetEncoding(), kZIMEncoding_MacRoman);
}

TEST(StringEncodeUTF, AFailedResizeOfASCIIUnitsKeepsTextAndEncoding)
{
    CString s(T("old"));
    // The same promise for a source with ASCII units only: 18 units and a terminator, which the
    // length passed below leaves out.
    const unsigned short units[] = {'a', ' ', 'm', 'u', 'c', 'h', ' ', 'l', 'o', 'n', 'g', 'e', 'r', ' ', 't', 'e', 'x', 't', 0};
    qm_testing::FailNextAllocations(1);
    EXPECT_EQ(s.SetUTF(const_cast<unsigned short*>(units), 18, kZIMUTF_FromUTF16 | kZIMUTF_ToUTF8), 0);
    qm_testing::FailNextAllocations(0);
    EXPECT_STREQ(s.Get(), "old");
    EXPECT_EQ(s.GetEncoding(), kZIMEncoding_MacRoman);
}

TEST(StringEncodeUTF, StringToStringOperationsConvertBothToUTF8)
{
    CString dst(T("x"));
    CString src(T("\x80"));
    // The string overload converts the source in place before it copies, so the caller's src has
    // another encoding and other bytes afterwards.
    dst.SetUTF(src);
    EXPECT_EQ(Stored(dst), "\xC3\x84");
    EXPECT_EQ(dst.GetEncoding(), kZIMEncoding_UTF8);
    EXPECT_EQ(Stored(src), "\xC3\x84") << "the source is converted too";
    dst.AddUTF(src);
    EXPECT_EQ(Stored(dst), "\xC3\x84\xC3\x84");
    CString mac(T("\x80"));
    // Despite the call's name the string ends up in UTF-8: the 80 it held becomes C3 84 before the
    // '!' is appended.
    mac.AddASCII(T("!"));
    EXPECT_EQ(Stored(mac), "\xC3\x84!");
}

TEST(StringPlatformString, SetEncodeAndGetCFStringRefOwnOnlyWhatTheyShould)
{
    long live = qm_testing::LiveCFStringCount();
    CFStringRef cf = CFStringCreateWithCString(nullptr, "\xC3\xA4", kCFStringEncodingUTF8);
    CString s;
    // The last argument settles who releases the platform string. With 0 it stays with the caller
    // and the live count is one up; with 1 SetEncode releases it, and cf must not be used after
    // that.
    EXPECT_EQ(s.SetEncode(cf, 0x0440, 0), 1);
    EXPECT_EQ(Stored(s), "\xC3\xA4");
    EXPECT_EQ(qm_testing::LiveCFStringCount(), live + 1);
    EXPECT_EQ(s.SetEncode(cf, 0x1040, 1), 1);
    EXPECT_EQ(Stored(s), "\x8A");
    EXPECT_EQ(qm_testing::LiveCFStringCount(), live);

    s.GetUTF16();
    // Without a text argument the string's own contents are converted, here from UTF-16. The
    // result belongs to the caller, hence the CFRelease after each use.
    CFStringRef back = s.GetCFStringRef(kZIMUTF_FromCurrent, nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(CFStringGetLength(back), 1);
    EXPECT_EQ(CFStringGetCharacterAtIndex(back, 0), 0xE4);
    CFRelease(back);
    // A given text is used in place of the string's own and read in the encoding of the flag: 80
    // as Mac Roman is C4 in Unicode.
    CFStringRef given = s.GetCFStringRef(kZIMUTF_FromMacRoman, T("\x80x"));
    ASSERT_NE(given, nullptr);
    EXPECT_EQ(CFStringGetCharacterAtIndex(given, 0), 0xC4);
    CFRelease(given);
    EXPECT_EQ(s.GetCFStringRef(kZIMUTF_ToMacRoman, nullptr), nullptr) << "no source form named";
    EXPECT_EQ(qm_testing::LiveCFStringCount(), live);
}

TEST(StringByteTables, GermanLettersConvertBothWays)
{
    CString s(T("\xE4\xC4\xF6\xD6\xFC\xDC\xDF" "a\x80"));
    // ConvertWinNT turns Windows bytes into Mac Roman and changes only the seven German letters.
    s.ConvertWinNT();
    EXPECT_EQ(Stored(s), "\x8A\x80\x9A\x85\x9F\x86\xA7" "a\x80") << "the Windows 80 is not a German letter";
    // The way back is no exact reverse for the last byte: the 80 that was left alone above is 'Ä'
    // in Mac Roman, so it now becomes C4.
    s.ConvertMacOS();
    EXPECT_EQ(Stored(s), "\xE4\xC4\xF6\xD6\xFC\xDC\xDF" "a\xC4");
}

// The second Windows table: a Mac Roman character that code page 1252 has becomes its byte
// there (both published charts, tests/support/code_charts.h); the others become a look-alike
// or '?', as listed here.
struct Approximation {
    unsigned char mac;
    unsigned char windows;
};
const Approximation kV2Approximations[] = {
    {0xAD, '?'}, {0xB0, '8'}, {0xB2, '='}, {0xB3, '='}, {0xB6, '?'},  {0xB7, '?'}, {0xB8, '?'},
    {0xB9, 'p'}, {0xBA, '?'}, {0xBD, 'O'}, {0xC3, 'v'}, {0xC5, 0x98}, {0xC6, '?'}, {0xD7, '?'},
    {0xDA, '/'}, {0xDE, '?'}, {0xDF, '?'}, {0xF0, '?'}, {0xF5, 'i'},  {0xF9, '?'}, {0xFA, '?'},
    {0xFB, 0xB0}, {0xFD, '?'}, {0xFE, '?'}, {0xFF, '?'},
};

// Gives the Windows byte expected for a Mac Roman byte: ASCII stays, then the published charts
// decide, and the list of approximations is asked only for characters the code page lacks.
unsigned char V2Expected(int b)
{
    if (b < 0x80)
        return static_cast<unsigned char>(b);
    // The chart begins at byte 80, hence the offset. Byte 80 is 'Ä', which code page 1252 has at
    // C4; a negative answer means it has no such character.
    int windows = qm_charts::Cp1252ByteOf(qm_charts::kMacRomanHigh[b - 0x80]);
    if (windows >= 0)
        return static_cast<unsigned char>(windows);
    for (const auto& a : kV2Approximations)
        if (a.mac == b)
            return a.windows;
    // A byte that neither the charts nor the list cover is reported here, so a gap in the
    // expectations cannot go by unseen.
    ADD_FAILURE() << "no expectation for " << std::hex << b;
    return 0;
}

TEST(StringByteTables, VersionTwoMapsEveryHighByte)
{
    // The bytes start at 20, so no zero can end the text early. As the conversion replaces one
    // byte by one byte, the result for b stands at b - 0x20.
    std::string all;
    for (int b = 0x20; b < 0x100; ++b)
        all.push_back(static_cast<char>(b));
    CString s(all.data());
    s.ConvertWinNT_V2();
    for (int b = 0x20; b < 0x100; ++b) {
        unsigned char want = V2Expected(b);
        EXPECT_EQ(static_cast<unsigned char>(s.Get()[b - 0x20]), want) << std::hex << b;
    }

    struct BackCase {
        const char* in;
        const char* want;
    };
    // 'p' and 'i' are look-alikes for the Mac bytes B9 and F5, yet "pig" must stay as it is: on
    // the way back ASCII is not replaced, and '?' stays '?' too. 98 comes from both C5 and F7, and
    // C5 is the one taken. 81 is the result of no Mac byte and passes through, and 80 turns into
    // the Mac euro sign DB, which the first table leaves alone.
    const BackCase back[] = {
        {"pig", "pig"},
        {"\xC4", "\x80"},
        {"\x98", "\xC5"},  // 98 stands for two Mac characters: the first one wins
        {"\x81\x3F", "\x81\x3F"},
        {"\xDF\x80", "\xA7\xDB"},
    };
    for (const auto& c : back) {
        CString t(T(c.in));
        t.ConvertMacOS_V2();
        EXPECT_EQ(Stored(t), c.want) << c.in;
    }
}

TEST(StringCanonical, ComposesAndDecomposesIntoTheCallersBuffer)
{
    // The first argument chooses the direction, 1 to compose and 0 to decompose, and all sizes are
    // in bytes. Here eight bytes shrink to four: 'a' with 0308 becomes E4, 'A' with 030A becomes
    // C5.
    unsigned short decomposed[] = {'a', 0x0308, 'A', 0x030A};
    unsigned short out[8] = {};
    unsigned long bytes = 0;
    EXPECT_EQ(CString::ConvertUnicodeToCanonical(1, decomposed, sizeof decomposed, out, sizeof out, &bytes), 0);
    EXPECT_EQ(bytes, 4u);
    EXPECT_EQ(out[0], 0xE4);
    EXPECT_EQ(out[1], 0xC5);

    unsigned short composed[] = {0xC5};
    // Decomposing can double the size: the two bytes of C5 need four in the output, so a buffer as
    // large as the source is not enough.
    EXPECT_EQ(CString::ConvertUnicodeToCanonical(0, composed, 2, out, sizeof out, &bytes), 0);
    EXPECT_EQ(bytes, 4u);
    EXPECT_EQ(out[0], 'A');
    EXPECT_EQ(out[1], 0x030A);

    // Room for one unit where two are needed. The marker value shows that the call refuses before
    // it writes, and does not leave half a result.
    unsigned short tiny[1] = {0x7777};
    EXPECT_EQ(CString::ConvertUnicodeToCanonical(0, composed, 2, tiny, sizeof tiny, &bytes), kZIMErr_ParamErr);
    EXPECT_EQ(tiny[0], 0x7777) << "nothing is written when the result does not fit";
    EXPECT_EQ(CString::ConvertUnicodeToCanonical(1, nullptr, 2, out, sizeof out, &bytes), kZIMErr_Missing);
}
