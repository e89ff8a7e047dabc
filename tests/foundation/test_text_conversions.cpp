// Text conversions: wide strings to and from the platform string object, UTF-32 and Mac
// Roman buffers to UTF-16 (surrogate pairs, a leading U+FEFF, invalid units, in place), the
// marked wide literals converted once, the compile-time wide literals, CMacFStringRef, and
// the check lines the converters write through the logging facade's writers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "testing.h"

#include "foundation/IUNI_WString.h"
#include "foundation/OS_DatatypeConverter.h"
#include "foundation/UMacFStringRef.h"
#include "foundation/UString.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "wide_text_support.h"

using wide_test::C;
using wide_test::U8;
using wide_test::Units;
using Units16 = std::vector<unsigned short>;

namespace {

// The check lines written during a test, in order. The tests compare the whole list, so an
// unexpected extra line fails them as much as a missing one.
std::vector<std::string> gChecks;

// Drops the file and line arguments, so that expectations hold only the checked expression and do
// not break when the converters' source moves.
void RecordNull(const char*, long, const char* expression)
{
    gChecks.push_back(std::string("NULL Pointer: ") + expression);
}

void RecordOk(const char*, long, const char*, long value)
{
    gChecks.push_back("Check Ok: " + std::to_string(value));
}

// Routes the converters' check lines into gChecks for one test at a time. Tests that provoke
// failures arm them through qm_testing, and the fixture disarms them.
class Conversions : public ::testing::Test {
protected:
    void SetUp() override
    {
        gChecks.clear();
        ZIM_SetConverterCheckWriters(RecordNull, RecordOk);
    }
    // Runs even when an ASSERT has ended the test early, so a failure that was armed but not used
    // up cannot hit the next test.
    void TearDown() override
    {
        ZIM_SetConverterCheckWriters(nullptr, nullptr);
        qm_testing::FailNextAllocations(0);
        qm_testing::FailNextCFStringCreations(0);
    }
};

// The caller owns the result and must CFRelease it, by Core Foundation's Create rule.
CFStringRef MakeCF(const Units16& units)
{
    return CFStringCreateWithCharacters(kCFAllocatorDefault, units.data(), static_cast<CFIndex>(units.size()));
}

// n units read from memory of any type and alignment.
Units16 ReadUnits(const void* p, size_t n)
{
    Units16 out(n);
    // Copying bytes avoids reading char or uint32_t storage through an unsigned short pointer,
    // which the aliasing rules forbid.
    memcpy(out.data(), p, n * 2);
    return out;
}

}  // namespace

TEST_F(Conversions, PlatformStringToWideStringTakesEveryUnit)
{
    // The cases cover the empty string, a surrogate pair, a leading U+FEFF that must stay in the
    // text, and 300 units, more than the 63 a new string has room for.
    const Units16 cases[] = {{}, {'a', 'b', 'c'}, {0xE9}, {'x', 0xD83D, 0xDE00}, {0xFEFF, 'z'}, Units16(300, 'q')};
    for (const Units16& units : cases) {
        CFStringRef cf = MakeCF(units);
        IUNI_WString dest;
        // Old content shows that the conversion replaces the text, also when the source is empty.
        dest.Set(W(u"previous text"), -1);
        EXPECT_EQ(ZIM_CFString2IOS_WString(&dest, cf), 0) << units.size();
        EXPECT_EQ(Units(dest.Get()), units);
        EXPECT_EQ(dest.Len(), static_cast<long>(units.size()));
        CFRelease(cf);
    }
    EXPECT_TRUE(gChecks.empty());
}

TEST_F(Conversions, PlatformStringToWideStringReportsMissingObjectsAndNoRoom)
{
    IUNI_WString dest;
    dest.Set(W(u"kept"), -1);
    // 500 units do not fit the string's first room, so the conversion has to allocate; a shorter
    // text could succeed without meeting the failure armed below.
    CFStringRef cf = MakeCF(Units16(500, 'q'));
    EXPECT_EQ(ZIM_CFString2IOS_WString(nullptr, cf), kZIMErr_Missing);
    EXPECT_EQ(ZIM_CFString2IOS_WString(&dest, nullptr), kZIMErr_Missing);
    EXPECT_EQ(gChecks, (std::vector<std::string>{"NULL Pointer: destString", "NULL Pointer: sourceString"}));

    qm_testing::FailNextAllocations(1);
    EXPECT_EQ(ZIM_CFString2IOS_WString(&dest, cf), kZIMErr_OutOfMemory) << "never copied past the storage";
    EXPECT_EQ(U8(dest), "kept");
    CFRelease(cf);
}

TEST_F(Conversions, WideStringToPlatformStringAndBack)
{
    // The count is taken before any string is made; once cf is released it must be back at this
    // value, so the converter may leave no temporary string behind.
    long live = qm_testing::LiveCFStringCount();
    IUNI_WString wide;
    wide.Set(W(u"a\U0001F600\u00E9"), -1);
    CFStringRef cf = ZIM_IOS_WString2CFString(&wide);
    ASSERT_NE(cf, nullptr);
    // One unit for a, two for the pair of U+1F600 and one for U+00E9.
    EXPECT_EQ(CFStringGetLength(cf), 4);
    IUNI_WString back;
    EXPECT_EQ(ZIM_CFString2IOS_WString(&back, cf), 0);
    EXPECT_EQ(U8(back), "a\U0001F600\u00E9");
    CFRelease(cf);
    EXPECT_EQ(qm_testing::LiveCFStringCount(), live);

    EXPECT_EQ(ZIM_IOS_WString2CFString(nullptr), nullptr);
    EXPECT_EQ(gChecks, (std::vector<std::string>{"NULL Pointer: sourceString"}));
}

// U+1F600 becomes a pair: minus 0x10000 it is 0xF600, whose upper ten bits 0x3D give 0xD83D and
// whose lower ten bits 0x200 give 0xDE00. One invalid unit makes the whole conversion answer null,
// even behind valid text.
TEST_F(Conversions, UTF32ToUTF16)
{
    struct Case {
        std::vector<uint32_t> in;  // the units converted; a 0 unit follows them
        bool ok;
        Units16 want;
    };
    const Case cases[] = {
        {{'a', 0x1F600, 'b'}, true, {'a', 0xD83D, 0xDE00, 'b'}},
        {{0x10FFFF}, true, {0xDBFF, 0xDFFF}},
        {{0xFEFF, 'x'}, true, {0xFEFF, 'x'}},  // a leading U+FEFF is text, not a byte-order mark
        {{0xFFFE0000u, 'x'}, false, {}},       // nor is a swapped one an order to follow
        {{}, true, {}},
        {{'a', 0x110000}, false, {}},          // beyond Unicode
        {{'a', 0xD800}, false, {}},            // a surrogate value is no character
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> src = c.in;
        src.push_back(0);
        // Two units for each source unit, the worst case when all become pairs, and room for the
        // zero. The 0xAAAA filling makes a missing terminator show up as extra text.
        Units16 dest(2 * src.size(), 0xAAAA);
        unsigned short* got = ZIM_UTF32toUTF16(dest.data(), src.data(), static_cast<long>(c.in.size()));
        EXPECT_EQ(got != nullptr, c.ok) << c.in.size();
        if (got != nullptr) {
            EXPECT_EQ(Units(got), c.want);
        }
    }

    // Only n units are read, and the result is terminated even when unit n is not 0.
    uint32_t abc[] = {'a', 'b', 'c'};
    Units16 dest(8, 0xAAAA);
    ASSERT_NE(ZIM_UTF32toUTF16(dest.data(), abc, 2), nullptr);
    EXPECT_EQ(Units(dest.data()), (Units16{'a', 'b'}));

    // The failing rows above have written check lines of their own; the list below is for these
    // four calls alone.
    gChecks.clear();
    uint32_t bad[] = {0x110000, 0};
    EXPECT_EQ(ZIM_UTF32toUTF16(dest.data(), bad, 1), nullptr);
    EXPECT_EQ(ZIM_UTF32toUTF16(nullptr, abc, 1), nullptr);
    EXPECT_EQ(ZIM_UTF32toUTF16(dest.data(), nullptr, 1), nullptr);
    EXPECT_EQ(ZIM_UTF32toUTF16(dest.data(), abc, -1), nullptr);
    // Four calls but three lines: the negative count is refused without one. A failed conversion
    // is reported as a null utfStr.
    EXPECT_EQ(gChecks, (std::vector<std::string>{"NULL Pointer: (Ptr)utfStr", "NULL Pointer: destString",
                                                 "NULL Pointer: (char *)sourceString"}));
}

TEST_F(Conversions, MacRomanToUTF16AlsoInPlace)
{
    Units16 dest(8, 0xAAAA);
    ASSERT_NE(ZIM_ASCIItoUTF16(dest.data(), C("\x8E"), 1), nullptr);
    EXPECT_EQ(Units(dest.data()), (Units16{0xE9}));
    // A count of 0 reads nothing from the source but still writes the terminator.
    ASSERT_NE(ZIM_ASCIItoUTF16(dest.data(), C("xyz"), 0), nullptr);
    EXPECT_EQ(dest[0], 0);

    unsigned short inPlace[8];
    // Five bytes without their zero: the count alone ends the input.
    memcpy(inPlace, "caf\x8E\xA5", 5);
    // The output is twice as wide as the input, so writing the first unit already covers the
    // second source byte. In place this works only if the source has been taken in full before
    // anything is written.
    ASSERT_EQ(ZIM_ASCIItoUTF16(inPlace, reinterpret_cast<char*>(inPlace), 5), inPlace);
    EXPECT_EQ(Units(inPlace), (Units16{'c', 'a', 'f', 0xE9, 0x2022}));

    EXPECT_EQ(ZIM_ASCIItoUTF16(nullptr, C("a"), 1), nullptr);
    EXPECT_EQ(ZIM_ASCIItoUTF16(dest.data(), nullptr, 1), nullptr);
    // The conversion goes through a temporary platform string; when that cannot be made, the
    // answer is null and the check line names tmpUniStrRef.
    qm_testing::FailNextCFStringCreations(1);
    EXPECT_EQ(ZIM_ASCIItoUTF16(dest.data(), C("a"), 1), nullptr);
    EXPECT_EQ(gChecks, (std::vector<std::string>{"NULL Pointer: destString", "NULL Pointer: (char *)sourceString",
                                                 "NULL Pointer: (Ptr)tmpUniStrRef"}));
}

// The first byte is both marker and state: '-' means still 8-bit, 0 means converted. The UTF-16
// text starts right behind it, so the storage needs two bytes for each character and for the
// terminator, more than the literal itself takes.
TEST_F(Conversions, AMarkedEightBitLiteralIsConvertedOnceInPlace)
{
    // Marker at an odd address, so the UTF-16 text behind it is 2-byte aligned.
    alignas(2) char storage[1 + 2 * 8] = {};
    char* literal = storage + 1;
    strcpy(literal, "-%ld\x8E");

    unsigned short* first = ___MacOSX___Constant_ASCII_to_ZIM_UTF16___(literal);
    ASSERT_EQ(reinterpret_cast<char*>(first), storage + 2);
    EXPECT_EQ(literal[0], 0);
    EXPECT_EQ(ReadUnits(first, 5), (Units16{'%', 'l', 'd', 0xE9, 0}));

    // A second use answers the same address and converts nothing.
    storage[2] = 'X';
    unsigned short* second = ___MacOSX___Constant_ASCII_to_ZIM_UTF16___(literal);
    EXPECT_EQ(second, first);
    // The changed first unit is still there, so the text was not converted again from the 8-bit
    // form.
    EXPECT_EQ(ReadUnits(second, 2), (Units16{'X', 'l'}));

    // A conversion that fails keeps the marker: the 8-bit text is never taken for UTF-16.
    alignas(2) char other[1 + 2 * 4] = {};
    strcpy(other + 1, "-ab");
    qm_testing::FailNextCFStringCreations(1);
    EXPECT_EQ(___MacOSX___Constant_ASCII_to_ZIM_UTF16___(other + 1), nullptr);
    EXPECT_EQ(other[1], '-');
    // With the marker still in place, a later call can convert the untouched text.
    unsigned short* retried = ___MacOSX___Constant_ASCII_to_ZIM_UTF16___(other + 1);
    ASSERT_NE(retried, nullptr);
    EXPECT_EQ(ReadUnits(retried, 3), (Units16{'a', 'b', 0}));
}

// The UTF-32 form keeps its marker in a whole unit, so the text starts at literal + 1. It fits in
// place because UTF-16 needs at most the same four bytes for a character, here for the pair.
TEST_F(Conversions, AMarkedUTF32LiteralIsConvertedOnceInPlace)
{
    uint32_t literal[6] = {'-', 'a', 0x1F600, '!', 0, 0};
    unsigned short* first = ___MacOSX___Constant_UTF32_to_ZIM_UTF16___(literal);
    ASSERT_EQ(reinterpret_cast<void*>(first), reinterpret_cast<void*>(literal + 1));
    EXPECT_EQ(literal[0], 0u);
    EXPECT_EQ(ReadUnits(first, 5), (Units16{'a', 0xD83D, 0xDE00, '!', 0}));
    EXPECT_EQ(___MacOSX___Constant_UTF32_to_ZIM_UTF16___(literal), first);
    EXPECT_EQ(ReadUnits(first, 5), (Units16{'a', 0xD83D, 0xDE00, '!', 0})) << "not converted a second time";
}

TEST(WideLiterals, AreUTF16UnitsMadeOnceAtCompileTime)
{
    unsigned short* a = ZIM_WSTR(u"%ld \U0001F600");
    EXPECT_EQ(Units(a), (Units16{'%', 'l', 'd', ' ', 0xD83D, 0xDE00}));
    // Equal literals share one array, so a write through one pointer would show at the other use.
    EXPECT_EQ(ZIM_WSTR(u"%ld \U0001F600"), a) << "one copy per literal";
    EXPECT_EQ(Units(ZIM_WSTR(u"")), Units16{});
}

TEST_F(Conversions, MacFStringRefCopiesOutAsMacRomanAndEscapesForURLs)
{
    // The inner scope below ends all the CMacFStringRef objects before the count is compared.
    long live = qm_testing::LiveCFStringCount();
    {
        IUNI_WString wide;
        wide.Set(W(u"\u00C4b\U0001F600"), -1);
        CMacFStringRef ref(&wide);
        CString out(C("a much longer previous text"));
        EXPECT_EQ(ref.CopyAsString(out), 0);
        // The literal is split because \x80b would be read as a single hex escape. A character
        // that Mac Roman lacks comes out as one bracketed number for each UTF-16 unit, so the pair
        // gives two.
        EXPECT_STREQ(out.Get(), "\x80" "b<0xd83d><0xde00>");

        wide.Set(W(u"a b/\u00FC?x=1"), -1);
        CMacFStringRef url(&wide);
        url.UrlEncoding();
        EXPECT_EQ(url.CopyAsString(out), 0);
        // The space and the UTF-8 bytes C3 BC of U+00FC are escaped, while the slash, the question
        // mark and the equals sign stay as they are.
        EXPECT_STREQ(out.Get(), "a%20b/%C3%BC?x=1");

        const unsigned short lone[] = {'a', ' ', 0xD83D, 0};
        wide.Set(const_cast<unsigned short*>(lone), -1);
        CMacFStringRef half(&wide);
        CFStringRef before = half.Get();
        half.UrlEncoding();
        // Compares the pointers, not the texts: the object must go on holding the very same
        // string.
        EXPECT_EQ(half.Get(), before) << "no UTF-8 form: the old string stays";

        CMacFStringRef none(nullptr);
        EXPECT_EQ(none.Get(), nullptr);
        // Without a string the copy still succeeds and empties the destination, which held the URL
        // text before.
        EXPECT_EQ(none.CopyAsString(out), 0);
        EXPECT_STREQ(out.Get(), "");
        // Must do nothing when no string is held.
        none.UrlEncoding();
    }
    EXPECT_EQ(qm_testing::LiveCFStringCount(), live) << "every held string released";
}
