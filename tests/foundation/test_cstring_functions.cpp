// The C-string functions: bounded copies, lengths, comparisons with signed bytes and case
// folding, search and number conversion.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/ZIM_CString.h"

namespace {

// A UTF-16 text from ASCII, with its terminator.
std::vector<unsigned short> W(const char* s)
{
    std::vector<unsigned short> w;
    for (; *s; ++s)
        w.push_back(static_cast<unsigned char>(*s));
    w.push_back(0);
    return w;
}

TEST(StrCpyMax, CutsAtMaxAndTerminatesBehindIt)
{
    char dst[16];
    memset(dst, 'Z', sizeof dst);
    EXPECT_EQ(ZIM_StrCpyMax(dst, (char*)"abcdef", 4), 4);
    EXPECT_STREQ(dst, "abcd");
    EXPECT_EQ(dst[5], 'Z') << "nothing is written behind dst[max]";

    memset(dst, 'Z', sizeof dst);
    EXPECT_EQ(ZIM_StrCpyMax(dst, (char*)"abcdef", 10), 7);
    EXPECT_STREQ(dst, "abcdef");
    EXPECT_EQ(dst[7], 'Z');

    // strlen + 1 == max still fits with its terminator; one less is cut.
    EXPECT_EQ(ZIM_StrCpyMax(dst, (char*)"abcdef", 7), 7);
    EXPECT_STREQ(dst, "abcdef");
    EXPECT_EQ(ZIM_StrCpyMax(dst, (char*)"abcdef", 6), 6);
    EXPECT_STREQ(dst, "abcdef");
    EXPECT_EQ(ZIM_StrCpyMax(dst, (char*)"abc", 0), 0);
    EXPECT_STREQ(dst, "");
}

TEST(StrCpyMax, WideFormCountsUnitsAndTakesNullAsEmpty)
{
    unsigned short dst[8];
    std::fill(std::begin(dst), std::end(dst), 0x7777);
    auto src = W("abcdef");
    EXPECT_EQ(ZIM_StrCpyMaxW(dst, src.data(), 4), 4);
    EXPECT_EQ(dst[3], 'd');
    EXPECT_EQ(dst[4], 0);
    EXPECT_EQ(dst[5], 0x7777);
    EXPECT_EQ(ZIM_StrCpyMaxW(dst, src.data(), 7), 7);
    EXPECT_EQ(ZIM_StrLenW(dst), 6);
    EXPECT_EQ(ZIM_StrCpyMaxW(dst, nullptr, 7), 1);
    EXPECT_EQ(dst[0], 0);
}

TEST(StrLen, CountsUnitsOfEachWidthAndNullIsEmpty)
{
    EXPECT_EQ(ZIM_StrLen(nullptr), 0);
    EXPECT_EQ(ZIM_StrLen((char*)""), 0);
    EXPECT_EQ(ZIM_StrLen((char*)"abc"), 3);
    auto w = W("abcd");
    EXPECT_EQ(ZIM_StrLenW(w.data()), 4);
    EXPECT_EQ(ZIM_StrLenW(nullptr), 0);
    // UTF-32 units are 32 bits even where long is 64: a 64-bit reading of these units
    // would see the pair 0x41,0x42 as one unit and stop late or early.
    uint32_t w32[] = {0x41, 0x1F600, 0x42, 0};
    EXPECT_EQ(ZIM_StrLenW32(w32), 3);
    EXPECT_EQ(ZIM_StrLenW32(nullptr), 0);
}

struct CmpCase {
    const char* a;
    const char* b;
    long max;
    short ignoreCase;
    short want;
};

TEST(StrCmpMax, OrdersBySignedBytesWithOptionalFolding)
{
    const CmpCase cases[] = {
        {"abc", "ABD", 1 << 30, 1, -1},
        {"abc", "ABC", 1 << 30, 1, 0},
        {"abc", "ABC", 1 << 30, 0, 1},
        {"a", "", 1 << 30, 0, 1},
        {"", "a", 1 << 30, 0, -1},
        {"", "", 1 << 30, 0, 0},
        {"abcX", "abcY", 3, 0, 0},
        {"abcX", "abcY", 4, 0, -1},
        {"ab", "abc", 1 << 30, 0, -1},
        {"abc", "ab", 1 << 30, 0, 1},
        // Bytes from 0x80 up are negative: below ASCII and even below the end of a text.
        {"\x80", "a", 1 << 30, 0, -1},
        {"a\xE4", "a", 1 << 30, 0, -1},
        {"a", "a\xE4", 1 << 30, 0, 1},
        {"", "\xE4", 1 << 30, 0, 1},
        // Folding is the C library's, so only A-Z fold in the C locale.
        {"\xC4", "\xE4", 1 << 30, 1, -1},
        {"Z", "[", 1 << 30, 1, 1},
        {"Z", "[", 1 << 30, 0, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZIM_StrCmpMax((char*)c.a, (char*)c.b, c.max, c.ignoreCase), c.want)
            << '"' << c.a << "\" vs \"" << c.b << "\" max " << c.max << " fold " << c.ignoreCase;
}

TEST(StrCmpMax, NullTextsAreSmallerThanAnyOther)
{
    EXPECT_EQ(ZIM_StrCmp(nullptr, (char*)"x", 1), -1);
    EXPECT_EQ(ZIM_StrCmp((char*)"x", nullptr, 0), 1);
    EXPECT_EQ(ZIM_StrCmp(nullptr, (char*)"", 0), -1);
    EXPECT_EQ(ZIM_StrCmp(nullptr, nullptr, 0), 0);
    EXPECT_EQ(ZIM_StrCmpMaxW(nullptr, W("x").data(), 5, 0), -1);
    EXPECT_EQ(ZIM_StrCmpMaxW(W("x").data(), nullptr, 5, 0), 1);
}

TEST(StrCmpMax, StopsAtTheTerminatorOfEqualTexts)
{
    // Equal texts followed by different bytes in their buffers still compare equal.
    char a[] = {'a', 'b', 0, 'x'};
    char b[] = {'a', 'b', 0, 'y'};
    EXPECT_EQ(ZIM_StrCmpMax(a, b, 4, 0), 0);
    unsigned short wa[] = {'a', 0, 'x'};
    unsigned short wb[] = {'a', 0, 'y'};
    EXPECT_EQ(ZIM_StrCmpMaxW(wa, wb, 3, 0), 0);
}

TEST(StrCmpW, ComparesUnitsUnsignedWithFoldingAndPrefixesFirst)
{
    auto abc = W("abc");
    auto ABD = W("ABD");
    auto ab = W("ab");
    EXPECT_EQ(ZIM_StrCmpW(abc.data(), ABD.data(), 1), -1);
    EXPECT_EQ(ZIM_StrCmpW(abc.data(), W("ABC").data(), 1), 0);
    EXPECT_EQ(ZIM_StrCmpW(abc.data(), W("ABC").data(), 0), 1);
    EXPECT_EQ(ZIM_StrCmpW(ab.data(), abc.data(), 0), -1);
    EXPECT_EQ(ZIM_StrCmpW(abc.data(), ab.data(), 0), 1);
    // UTF-16 units compare unsigned: U+4E2D is above every ASCII unit.
    unsigned short han[] = {0x4E2D, 0};
    EXPECT_EQ(ZIM_StrCmpW(han, abc.data(), 0), 1);
    EXPECT_EQ(ZIM_StrCmpMaxW(han, abc.data(), 5, 1), 1);
    EXPECT_EQ(ZIM_StrCmpMaxW(abc.data(), ABD.data(), 2, 1), 0);
    EXPECT_EQ(ZIM_StrCmpMaxW(abc.data(), ABD.data(), 3, 1), -1);
}

struct FindCase {
    const char* text;
    long start;
    const char* s;
    long len;
    short ignoreCase;
    long want;
};

TEST(StrFind, FindsTheFirstMatchAtOrAfterStart)
{
    const FindCase cases[] = {
        {"abcabc", 0, "bc", -1, 0, 1},
        {"abcabc", 2, "bc", -1, 0, 4},
        {"abcabc", 5, "bc", -1, 0, -1},
        {"abcABC", 0, "Cab", -1, 1, 2},
        {"abcABC", 0, "Cab", -1, 0, -1},
        {"abcabc", 0, "bcX", 2, 0, 1},  // only len bytes of s count
        {"ab", 0, "abc", -1, 0, -1},    // longer than the text
        {"abcdef", 0, "def", -1, 0, 3}, // a match that ends with the text
        {"abc", 0, nullptr, 3, 0, -1},
        {"abc", 7, "c", -1, 0, -1},     // a start behind the text finds nothing
        {"abc", -1, "a", -1, 0, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZIM_StrFind((char*)c.text, c.start, (char*)c.s, c.len, c.ignoreCase), c.want)
            << c.text << " from " << c.start << " for " << (c.s ? c.s : "(null)");
}

TEST(StrToNumbers, FollowTheCLibraryWithinThirtyTwoBits)
{
    EXPECT_EQ(ZIM_StrToInt32(nullptr), 0);
    EXPECT_EQ(ZIM_StrToInt32((char*)"12abc"), 12);
    EXPECT_EQ(ZIM_StrToInt32((char*)"  -42"), -42);
    EXPECT_EQ(ZIM_StrToInt32((char*)"x"), 0);
    EXPECT_EQ(ZIM_StrToInt32((char*)"2147483647"), 2147483647L);
    EXPECT_EQ(ZIM_StrToInt32((char*)"99999999999"), 2147483647L);
    EXPECT_EQ(ZIM_StrToInt32((char*)"-99999999999"), -2147483647L - 1);
    EXPECT_DOUBLE_EQ(ZIM_StrToDouble(nullptr), 0.0);
    EXPECT_DOUBLE_EQ(ZIM_StrToDouble((char*)"2.5e2x"), 250.0);
    EXPECT_DOUBLE_EQ(ZIM_StrToDouble((char*)"-0.125"), -0.125);
}

}  // namespace
