// The platform string object: round trips per encoding, loss reporting, strict UTF-8,
// Pascal strings, comparison and canonical composition and decomposition.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <Carbon/Carbon.h>
#include "testing.h"
#include "code_charts.h"

namespace {

// Owns one platform string for the length of a test.
struct CFHolder {
    explicit CFHolder(CFStringRef s) : ref(s) {}
    ~CFHolder()
    {
        if (ref != nullptr)
            CFRelease(ref);
    }
    CFStringRef ref;
};

std::vector<UniChar> Units(CFStringRef s)
{
    std::vector<UniChar> out(static_cast<size_t>(CFStringGetLength(s)));
    CFStringGetCharacters(s, CFRangeMake(0, CFStringGetLength(s)), out.data());
    return out;
}

std::vector<UInt8> Bytes(CFStringRef s, CFStringEncoding encoding, UInt8 lossByte, CFIndex* converted,
                         Boolean external = false)
{
    CFIndex length = CFStringGetLength(s);
    CFIndex need = 0;
    CFStringGetBytes(s, CFRangeMake(0, length), encoding, lossByte, external, nullptr, 0, &need);
    std::vector<UInt8> out(static_cast<size_t>(need));
    CFIndex used = 0;
    *converted = CFStringGetBytes(s, CFRangeMake(0, length), encoding, lossByte, external, out.data(), need, &used);
    out.resize(static_cast<size_t>(used));
    return out;
}

}  // namespace

// Every high byte of both 8-bit encodings reads as the character of the published chart
// (tests/support/code_charts.h) and writes back as the same byte.
TEST(CFString8Bit, BytesReadAsTheirCharactersAndWriteBack)
{
    for (CFStringEncoding encoding : {kCFStringEncodingMacRoman, kCFStringEncodingWindowsLatin1}) {
        for (int b = 0x80; b < 0x100; ++b) {
            UniChar want = encoding == kCFStringEncodingMacRoman ? qm_charts::kMacRomanHigh[b - 0x80]
                                                                 : qm_charts::Cp1252Char(static_cast<unsigned char>(b));
            char text[2] = {static_cast<char>(b), 0};
            CFHolder s(CFStringCreateWithCString(nullptr, text, encoding));
            ASSERT_NE(s.ref, nullptr) << std::hex << b;
            ASSERT_EQ(CFStringGetLength(s.ref), 1);
            EXPECT_EQ(CFStringGetCharacterAtIndex(s.ref, 0), want) << std::hex << encoding << " " << b;
            char back[4] = {};
            ASSERT_TRUE(CFStringGetCString(s.ref, back, sizeof back, encoding));
            EXPECT_EQ(static_cast<UInt8>(back[0]), b);
        }
    }
}

TEST(CFString8Bit, EveryByteSurvivesARoundTrip)
{
    for (CFStringEncoding encoding : {kCFStringEncodingMacRoman, kCFStringEncodingWindowsLatin1}) {
        std::vector<UInt8> all;
        for (int b = 1; b < 256; ++b)
            all.push_back(static_cast<UInt8>(b));
        CFHolder s(CFStringCreateWithBytes(nullptr, all.data(), static_cast<CFIndex>(all.size()), encoding, false));
        ASSERT_NE(s.ref, nullptr);
        CFIndex converted = 0;
        EXPECT_EQ(Bytes(s.ref, encoding, 0, &converted), all);
        EXPECT_EQ(converted, 255);
    }
}

TEST(CFString8Bit, MacRomanAndWindowsLatin1ConvertThroughUnicode)
{
    // Mac Roman 8A (ä) is Windows Latin-1 E4; Mac Roman DB (euro) is Windows Latin-1 80.
    const UInt8 mac[] = {0x8A, 0xDB, 0x41};
    CFHolder s(CFStringCreateWithBytes(nullptr, mac, 3, kCFStringEncodingMacRoman, false));
    CFIndex converted = 0;
    EXPECT_EQ(Bytes(s.ref, kCFStringEncodingWindowsLatin1, 0, &converted), (std::vector<UInt8>{0xE4, 0x80, 0x41}));
}

TEST(CFStringLoss, ACharacterWithoutAFormStopsTheConversionOrBecomesTheLossByte)
{
    const UniChar text[] = {'a', 0x4E2D, 'b', 0x00D7};  // U+00D7 is not in Mac Roman
    CFHolder s(CFStringCreateWithCharacters(nullptr, text, 4));
    CFIndex converted = 0;
    EXPECT_EQ(Bytes(s.ref, kCFStringEncodingMacRoman, 0, &converted), (std::vector<UInt8>{'a'}));
    EXPECT_EQ(converted, 1) << "a short count reports the first character without a form";
    EXPECT_EQ(Bytes(s.ref, kCFStringEncodingMacRoman, '?', &converted), (std::vector<UInt8>{'a', '?', 'b', '?'}));
    EXPECT_EQ(converted, 4);
    EXPECT_EQ(Bytes(s.ref, kCFStringEncodingWindowsLatin1, '?', &converted),
              (std::vector<UInt8>{'a', '?', 'b', 0xD7}));

    char buf[16];
    memset(buf, 'x', sizeof buf);
    EXPECT_FALSE(CFStringGetCString(s.ref, buf, sizeof buf, kCFStringEncodingMacRoman));
    EXPECT_EQ(buf[0], 0);
}

TEST(CFStringLoss, ALoneSurrogateHasNoUTF8OrUTF32Form)
{
    const UniChar text[] = {'a', 0xD800, 'b'};
    CFHolder s(CFStringCreateWithCharacters(nullptr, text, 3));
    CFIndex converted = 0;
    EXPECT_EQ(Bytes(s.ref, kCFStringEncodingUTF8, 0, &converted), (std::vector<UInt8>{'a'}));
    EXPECT_EQ(converted, 1);
    Bytes(s.ref, kCFStringEncodingUTF32LE, 0, &converted);
    EXPECT_EQ(converted, 1);
    EXPECT_EQ(Bytes(s.ref, kCFStringEncodingUTF16LE, 0, &converted).size(), 6u);
    EXPECT_EQ(converted, 3);
}

TEST(CFStringBuffers, OutputStopsAtTheBufferAndNeverWritesPastIt)
{
    CFHolder s(CFStringCreateWithCString(nullptr, "abcdef", kCFStringEncodingMacRoman));
    UInt8 buf[8];
    memset(buf, 0xEE, sizeof buf);
    CFIndex used = 0;
    EXPECT_EQ(CFStringGetBytes(s.ref, CFRangeMake(0, 6), kCFStringEncodingUTF16LE, 0, false, buf, 5, &used), 2);
    EXPECT_EQ(used, 4) << "a unit that does not fit whole is not written";
    EXPECT_EQ(buf[4], 0xEE);

    char small[6];
    EXPECT_FALSE(CFStringGetCString(s.ref, small, sizeof small, kCFStringEncodingMacRoman))
        << "six characters and the terminator need seven bytes";
    char exact[7];
    EXPECT_TRUE(CFStringGetCString(s.ref, exact, sizeof exact, kCFStringEncodingMacRoman));
    EXPECT_STREQ(exact, "abcdef");
    EXPECT_EQ(CFStringGetBytes(s.ref, CFRangeMake(4, 5), kCFStringEncodingMacRoman, 0, false, buf, 8, &used), 0)
        << "a range beyond the end converts nothing";

    // 7-bit runs around a character of more bytes, into every buffer size: whole characters
    // only, the count converted, and nothing past the room given.
    const UniChar mixed[] = {'a', 'b', 0xE9, 'c', 'd'};
    CFHolder m(CFStringCreateWithCharacters(nullptr, mixed, 5));
    const struct {
        CFStringEncoding encoding;
        UInt8 lossByte;
        std::vector<UInt8> whole;
        CFIndex wholeCount;
    } forms[] = {
        {kCFStringEncodingUTF8, 0, {'a', 'b', 0xC3, 0xA9, 'c', 'd'}, 5},
        {kCFStringEncodingMacRoman, 0, {'a', 'b', 0x8E, 'c', 'd'}, 5},
        {kCFStringEncodingASCII, '?', {'a', 'b', '?', 'c', 'd'}, 5},
        {kCFStringEncodingASCII, 0, {'a', 'b'}, 2},
    };
    for (const auto& f : forms) {
        SCOPED_TRACE(f.encoding);
        CFIndex sized = -1;
        EXPECT_EQ(CFStringGetBytes(m.ref, CFRangeMake(0, 5), f.encoding, f.lossByte, false, nullptr, 0, &sized),
                  f.wholeCount);
        EXPECT_EQ(sized, static_cast<CFIndex>(f.whole.size()));
        for (CFIndex room = 0; room <= 7; ++room) {
            UInt8 out[8];
            memset(out, 0xEE, sizeof out);
            CFIndex got = CFStringGetBytes(m.ref, CFRangeMake(0, 5), f.encoding, f.lossByte, false, out, room, &used);
            // The longest start of the whole that ends on a character and fits.
            CFIndex fits = std::min<CFIndex>(room, static_cast<CFIndex>(f.whole.size()));
            if (f.encoding == kCFStringEncodingUTF8 && fits == 3)
                fits = 2;
            EXPECT_EQ(used, fits) << "room " << room;
            EXPECT_EQ(got, f.encoding == kCFStringEncodingUTF8 && fits >= 4 ? fits - 1 : fits) << "room " << room;
            EXPECT_EQ(std::vector<UInt8>(out, out + used), std::vector<UInt8>(f.whole.begin(), f.whole.begin() + used));
            EXPECT_EQ(out[room], 0xEE) << "room " << room;
        }
    }
}

// Strict UTF-8: each of these is refused as a whole.
const char* const kInvalidUTF8[] = {
    "\xC0\xAF",          // overlong '/'
    "\xE0\x80\xAF",      // overlong, three bytes
    "\xF0\x80\x80\xAF",  // overlong, four bytes
    "\xED\xA0\x80",      // encoded surrogate D800
    "\xF4\x90\x80\x80",  // above U+10FFFF
    "\xF8\x88\x80\x80\x80",
    "a\xC3",             // truncated
    "\x80",              // lone continuation
    "\xC3\x28",          // bad continuation
    "plain\xC0\xAFplain", // overlong between runs of 7-bit bytes
};

TEST(CFStringUTF8, InvalidSequencesAreRefused)
{
    long live = qm_testing::LiveCFStringCount();
    for (const char* bytes : kInvalidUTF8)
        EXPECT_EQ(CFStringCreateWithCString(nullptr, bytes, kCFStringEncodingUTF8), nullptr) << bytes;
    EXPECT_EQ(qm_testing::LiveCFStringCount(), live);
}

TEST(CFStringUTF8, ValidSequencesRoundTripThroughEveryUnicodeForm)
{
    // a, ä, the euro sign, a CJK character and U+1F600 (a surrogate pair).
    const char* text = "a\xC3\xA4\xE2\x82\xAC\xE4\xB8\xAD\xF0\x9F\x98\x80";
    CFHolder s(CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8));
    ASSERT_NE(s.ref, nullptr);
    EXPECT_EQ(Units(s.ref), (std::vector<UniChar>{0x61, 0xE4, 0x20AC, 0x4E2D, 0xD83D, 0xDE00}));

    struct Form {
        CFStringEncoding encoding;
        std::vector<UInt8> golden;
    };
    const Form forms[] = {
        {kCFStringEncodingUTF8, std::vector<UInt8>(text, text + strlen(text))},
        {kCFStringEncodingUTF16LE, {0x61, 0, 0xE4, 0, 0xAC, 0x20, 0x2D, 0x4E, 0x3D, 0xD8, 0x00, 0xDE}},
        {kCFStringEncodingUTF16BE, {0, 0x61, 0, 0xE4, 0x20, 0xAC, 0x4E, 0x2D, 0xD8, 0x3D, 0xDE, 0x00}},
        {kCFStringEncodingUTF32LE,
         {0x61, 0, 0, 0, 0xE4, 0, 0, 0, 0xAC, 0x20, 0, 0, 0x2D, 0x4E, 0, 0, 0x00, 0xF6, 0x01, 0}},
    };
    for (const auto& f : forms) {
        CFIndex converted = 0;
        std::vector<UInt8> got = Bytes(s.ref, f.encoding, 0, &converted);
        EXPECT_EQ(got, f.golden) << std::hex << f.encoding;
        EXPECT_EQ(converted, 6);
        CFHolder back(CFStringCreateWithBytes(nullptr, got.data(), static_cast<CFIndex>(got.size()), f.encoding, false));
        ASSERT_NE(back.ref, nullptr);
        EXPECT_EQ(CFStringCompare(back.ref, s.ref, 0), kCFCompareEqualTo);
    }
}

TEST(CFStringUTF16, HostOrderIsTheDefaultAndAByteOrderMarkDecides)
{
    const UniChar host[] = {0x4E2D, 'x'};
    CFHolder a(CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(host), 4, kCFStringEncodingUTF16, false));
    EXPECT_EQ(Units(a.ref), (std::vector<UniChar>{0x4E2D, 'x'}));
    const UInt8 marked[] = {0xFE, 0xFF, 0x4E, 0x2D};
    CFHolder b(CFStringCreateWithBytes(nullptr, marked, 4, kCFStringEncodingUTF16, true));
    EXPECT_EQ(Units(b.ref), (std::vector<UniChar>{0x4E2D}));
    const UInt8 odd[] = {0x41, 0x00, 0x42};
    EXPECT_EQ(CFStringCreateWithBytes(nullptr, odd, 3, kCFStringEncodingUTF16LE, false), nullptr);
    const UInt8 tooBig[] = {0x00, 0x00, 0x11, 0x00};
    EXPECT_EQ(CFStringCreateWithBytes(nullptr, tooBig, 4, kCFStringEncodingUTF32LE, false), nullptr);
}

TEST(CFStringPascal, LengthByteThenCharacters)
{
    const unsigned char p[] = {3, 'a', 0x80, 'c'};
    CFHolder s(CFStringCreateWithPascalString(nullptr, p, kCFStringEncodingMacRoman));
    EXPECT_EQ(Units(s.ref), (std::vector<UniChar>{'a', 0xC4, 'c'}));
    Str255 out;
    ASSERT_TRUE(CFStringGetPascalString(s.ref, out, sizeof out, kCFStringEncodingMacRoman));
    EXPECT_EQ(memcmp(out, p, 4), 0);
    unsigned char tiny[3];
    EXPECT_FALSE(CFStringGetPascalString(s.ref, tiny, sizeof tiny, kCFStringEncodingMacRoman));

    std::string longText(256, 'x');
    CFHolder big(CFStringCreateWithCString(nullptr, longText.c_str(), kCFStringEncodingMacRoman));
    EXPECT_FALSE(CFStringGetPascalString(big.ref, out, sizeof out, kCFStringEncodingMacRoman))
        << "a length byte cannot count 256 characters";
}

TEST(CFStringNormalize, ComposesAndDecomposesCanonically)
{
    const UniChar decomposed[] = {'a', 0x0308, 'A', 0x030A};
    CFMutableStringRef s = CFStringCreateMutable(nullptr, 0);
    CFStringAppendCharacters(s, decomposed, 4);
    CFStringNormalize(s, kCFStringNormalizationFormC);
    EXPECT_EQ(Units(s), (std::vector<UniChar>{0xE4, 0xC5}));
    CFStringNormalize(s, kCFStringNormalizationFormD);
    EXPECT_EQ(Units(s), (std::vector<UniChar>(decomposed, decomposed + 4)));
    CFRelease(s);
}

TEST(CFStringEditing, MutableStringsAppendCopyAndDelete)
{
    long live = qm_testing::LiveCFStringCount();
    CFMutableStringRef s = CFStringCreateMutable(nullptr, 0);
    CFStringAppendCString(s, "ab", kCFStringEncodingMacRoman);
    CFStringAppend(s, s);
    const unsigned char p[] = {1, 'z'};
    CFStringAppendPascalString(s, p, kCFStringEncodingMacRoman);
    CFStringRef copy = CFStringCreateCopy(nullptr, s);
    CFStringDelete(s, CFRangeMake(1, 2));
    EXPECT_EQ(Units(s), (std::vector<UniChar>{'a', 'b', 'z'}));
    EXPECT_EQ(Units(copy), (std::vector<UniChar>{'a', 'b', 'a', 'b', 'z'}));
    EXPECT_EQ(CFGetTypeID(copy), CFStringGetTypeID());
    EXPECT_EQ(qm_testing::LiveCFStringCount(), live + 2);
    CFRelease(copy);
    CFRelease(s);
    EXPECT_EQ(qm_testing::LiveCFStringCount(), live);

    qm_testing::FailNextCFStringCreations(1);
    EXPECT_EQ(CFStringCreateWithCString(nullptr, "x", kCFStringEncodingMacRoman), nullptr);
    CFHolder after(CFStringCreateWithCString(nullptr, "x", kCFStringEncodingMacRoman));
    EXPECT_NE(after.ref, nullptr);
}

// The units pointer shows the string's units as they stand (read straight, without a copy),
// follows an edit when asked again, and is null where there is nothing to show.
TEST(CFStringBuffers, TheUnitsPointerShowsTheStringAsItStands)
{
    CFMutableStringRef s = CFStringCreateMutable(nullptr, 0);
    EXPECT_EQ(CFStringGetCharactersPtr(s), nullptr) << "empty";
    EXPECT_EQ(CFStringGetCharactersPtr(nullptr), nullptr);
    CFStringAppendCString(s, "caf\x8e", kCFStringEncodingMacRoman);
    const UniChar* units = CFStringGetCharactersPtr(s);
    ASSERT_NE(units, nullptr);
    EXPECT_EQ(std::vector<UniChar>(units, units + CFStringGetLength(s)), (std::vector<UniChar>{'c', 'a', 'f', 0xE9}));
    CFStringAppendCString(s, "s", kCFStringEncodingMacRoman);
    units = CFStringGetCharactersPtr(s);
    ASSERT_NE(units, nullptr);
    EXPECT_EQ(std::vector<UniChar>(units, units + CFStringGetLength(s)), Units(s));
    EXPECT_EQ(CFStringGetCStringPtr(s, kCFStringEncodingMacRoman), nullptr) << "no 8-bit form is kept";
    CFRelease(s);
}

TEST(CFStringCompare, OrdersByUnitWithCaseFoldingAndNumbersOnRequest)
{
    struct CompareCase {
        const char* a;
        const char* b;
        CFStringCompareFlags flags;
        CFComparisonResult want;
    };
    const CompareCase cases[] = {
        {"abc", "abc", 0, kCFCompareEqualTo},        {"abc", "abd", 0, kCFCompareLessThan},
        {"abc", "ab", 0, kCFCompareGreaterThan},     {"ABC", "abc", 0, kCFCompareLessThan},
        {"ABC", "abc", kCFCompareCaseInsensitive, kCFCompareEqualTo},
        {"file9", "file10", 0, kCFCompareGreaterThan},
        {"file9", "file10", kCFCompareNumerically, kCFCompareLessThan},
        {"a007", "a7", kCFCompareNumerically, kCFCompareEqualTo},
    };
    for (const auto& c : cases) {
        CFHolder a(CFStringCreateWithCString(nullptr, c.a, kCFStringEncodingMacRoman));
        CFHolder b(CFStringCreateWithCString(nullptr, c.b, kCFStringEncodingMacRoman));
        EXPECT_EQ(CFStringCompare(a.ref, b.ref, c.flags), c.want) << c.a << " vs " << c.b;
    }
}

TEST(CFStringConstant, LiteralsAreSharedAndOutliveReleases)
{
    CFStringRef a = CFSTR("hello");
    EXPECT_EQ(a, CFSTR("hello"));
    CFRelease(a);
    CFRelease(a);
    EXPECT_EQ(CFStringGetLength(CFSTR("hello")), 5);
    EXPECT_EQ(CFStringGetMaximumSizeForEncoding(4, kCFStringEncodingUTF8), 12);
    EXPECT_EQ(CFStringGetMaximumSizeForEncoding(4, 0x12345), kCFNotFound);
}
