// The wildcard matcher: stars (shortest match), question marks, sets with ranges, and the
// 8-bit and UTF-16 forms.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <CoreServices/MacMemory.h>

#include "foundation/ZIM_CString.h"

namespace {

std::vector<unsigned short> W(const char* s)
{
    std::vector<unsigned short> w;
    for (; *s; ++s)
        w.push_back(static_cast<unsigned char>(*s));
    w.push_back(0);
    return w;
}

struct WildCase {
    const char* pattern;
    const char* text;
    long want;
};

const WildCase kFindWild[] = {
    {"a*c", "abcd", 3},    {"a*", "abc", 1},      {"*", "abc", 0},      {"a*b", "a", -1},
    {"[a-c]x", "bx", 2},   {"ab", "xab", -1},     {"ab", "abc", 2},     {"", "abc", 0},
    {"a?c", "abcd", 3},    {"a?c", "ac", -1},     {"*c", "abcabc", 3},  {"a**c", "abc", 3},
    {"a*", "", -1},        {"*", "", 0},          {"**", "", 0},        {"a*c*", "ac", 2},
    // Only the last star is widened: after it is passed, the earlier one stays where it is.
    {"*b*d", "abxbd", 5},  {"x*y*z", "xyyz", 4},
    {"[abc]", "c", 1},     {"[abc]", "d", -1},    {"[a-cx-z]", "y", 1}, {"[a-cx-z]", "m", -1},
    {"[]a", "a", -1},      {"[a-]", "-", 1},      {"[z-a]", "m", -1},   {"[!a]", "b", -1},
    {"[!a]", "!", 1},      // no negation: "!" is one member of the set
    {"?", "", -1},
};

TEST(WildcardFind, MatchesTheBeginningAndCountsTheCoveredText)
{
    for (const auto& c : kFindWild)
        EXPECT_EQ(ZIM_StrFindWild((char*)c.pattern, (char*)c.text), c.want) << c.pattern << " on " << c.text;
}

TEST(WildcardFind, WideFormFollowsTheSameRules)
{
    for (const auto& c : kFindWild) {
        auto p = W(c.pattern);
        auto t = W(c.text);
        EXPECT_EQ(ZIM_StrFindWildW(p.data(), t.data()), c.want) << c.pattern << " on " << c.text;
    }
}

TEST(WildcardFind, RangesCompareSignedBytesButUnsignedUnits)
{
    // In 8-bit text E4 is negative: below 'a', so the range a-z does not hold it, while the
    // range from 80 to 7F (negative to positive) holds both E4 and 'a'.
    EXPECT_EQ(ZIM_StrFindWild((char*)"[a-z]", (char*)"\xE4"), -1);
    EXPECT_EQ(ZIM_StrFindWild((char*)"[\x80-\x7F]", (char*)"\xE4"), 1);
    EXPECT_EQ(ZIM_StrFindWild((char*)"[\x80-\x7F]", (char*)"a"), 1);
    EXPECT_EQ(ZIM_StrFindWild((char*)"[a-\xE4]", (char*)"b"), -1);
    unsigned short p[] = {'[', 'a', '-', 0x4E2D, ']', 0};
    unsigned short han[] = {0x4E2D, 0};
    unsigned short ae[] = {0xE4, 0};
    EXPECT_EQ(ZIM_StrFindWildW(p, han), 1);
    EXPECT_EQ(ZIM_StrFindWildW(p, ae), 1);
}

TEST(WildcardCompare, MatchesOnlyWholeTexts)
{
    const WildCase cases[] = {
        {"*.tif", "pic.tif", 1}, {"abc", "xyz", 0},    {"ab", "abc", 0},        {"a?c*", "abc", 1},
        {"*.tif", "pic.tiff", 0}, {"*a", "aba", 1},    {"a*", "abc", 1},        {"*", "", 1},
        {"", "", 1},             {"", "a", 0},         {"[A-Z]*[0-9]", "Pic7", 1}, {"[A-Z]*[0-9]", "pic7", 0},
        {"*.TIF", "pic.tif", 0}, // case-sensitive
        {"a*b*c", "aXbYbZc", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZIM_StrCmpWild((char*)c.pattern, (char*)c.text), c.want) << c.pattern << " with " << c.text;
}

// A set that never closes is read up to the pattern's end and no further; the "[" then stands
// for itself. The pattern sits at the very end of a guarded block so that an over-read shows
// under the address sanitizer.
TEST(WildcardFind, OpenSetNeverReadsPastThePattern)
{
    const char* patterns[] = {"[", "a[", "[a-", "*[abc"};
    for (const char* pat : patterns) {
        size_t n = strlen(pat) + 1;
        Ptr p = NewPtr(static_cast<Size>(n));
        ASSERT_NE(p, nullptr);
        memcpy(p, pat, n);
        EXPECT_EQ(ZIM_StrFindWild(p, (char*)"zzz"), -1) << pat;
        EXPECT_EQ(ZIM_StrCmpWild(p, (char*)"q"), 0) << pat;
        DisposePtr(p);
    }
    EXPECT_EQ(ZIM_StrFindWild((char*)"[", (char*)"[x"), 1);
    EXPECT_EQ(ZIM_StrFindWild((char*)"a[b", (char*)"a[b"), 3);
    EXPECT_EQ(ZIM_StrCmpWild((char*)"*[abc", (char*)"x[abc"), 1);
    auto p = W("x[");
    auto t = W("x[");
    EXPECT_EQ(ZIM_StrFindWildW(p.data(), t.data()), 2);
}

}  // namespace
