// CString's searches: plain find forwards, backwards and in a range, with and without case
// folding; wildcard find; single characters and character sets.
#include <gtest/gtest.h>

#include "foundation/UString.h"
#include "qm_test_support.h"

namespace {

struct FindCase {
    const char* text;
    long start;
    const char* s;
    long len;
    short ignoreCase;
    long want;
};

}  // namespace

TEST(StringFind, FindsTheFirstMatchAtOrAfterStart)
{
    const FindCase cases[] = {
        {"abc", 0, "", -1, 0, -1},      // an empty text is never found
        {"abc", 3, "bc", -1, 0, -1},    // start + len past the end
        {"abc", 0, "B", -1, 1, 1},      // case folded
        {"abc", 0, "B", -1, 0, -1},     // case kept
        {"abcabc", 1, "abc", -1, 0, 3},
        {"abc", 2, "c", -1, 0, 2},
        {"abc", 0, "bcd", 2, 0, 1},     // only len bytes of s count
        {"abc", -1, "a", -1, 0, -1},    // nothing in front of the text is read
        {"ab", 0, "abc", -1, 0, -1},    // longer than the text
        {"", 0, "a", -1, 0, -1},
    };
    for (const auto& c : cases) {
        CString s(T(c.text));
        EXPECT_EQ(s.Find(c.start, T(c.s), c.len, c.ignoreCase), c.want) << c.s << " in " << c.text << " from " << c.start;
    }
}

TEST(StringFind, FindBackwardTestsFromStartDownToZero)
{
    const FindCase cases[] = {
        {"abab", -1, "a", -1, 0, 2},   // a negative start means text length - len
        {"abab", 1, "a", -1, 0, 0},
        {"abab", 3, "ab", -1, 0, 2},   // a start too late for the whole text is moved back
        {"abab", 5, "a", -1, 0, -1},   // start past the text length
        {"ab", -1, "abc", -1, 0, -1},  // longer than the text
        {"ABab", -1, "AB", -1, 1, 2},
        {"ABab", -1, "AB", -1, 0, 0},
        {"xyz", -1, "a", -1, 0, -1},
    };
    for (const auto& c : cases) {
        CString s(T(c.text));
        EXPECT_EQ(s.FindBackward(c.start, T(c.s), c.len, c.ignoreCase), c.want)
            << c.s << " in " << c.text << " from " << c.start;
    }
}

TEST(StringFind, FindInRangeIncludesTheEndOffset)
{
    CString s(T("abcabc"));
    EXPECT_EQ(s.FindInRange(0, 2, T("c"), -1, 0), 2);
    EXPECT_EQ(s.FindInRange(0, 1, T("c"), -1, 0), -1);
    EXPECT_EQ(s.FindInRange(1, 3, T("abc"), -1, 0), 3) << "a match that starts at end counts";
    EXPECT_EQ(s.FindInRange(3, -1, T("c"), -1, 0), 5) << "a negative end sets no bound";
    EXPECT_EQ(s.FindInRange(0, -1, T("C"), -1, 1), 2);
}

TEST(StringFind, FindWildReturnsTheMatchLengthAndMovesPosToItsStart)
{
    struct WildCase {
        const char* text;
        long pos;
        const char* pattern;
        long want;
        long posAfter;
    };
    const WildCase cases[] = {
        {"abcde", 0, "b?d", 3, 1},
        {"abcde", 0, "x*", -1, 5},    // no match: pos stands at the end
        {"abc", 4, "a", -1, 4},       // a pos beyond the text
        {"abc", 1, "*", 0, 1},        // an empty match at the first position tried
        {"a1b22", 0, "[0-9]", 1, 1},
        {"a1b22", 2, "[0-9]*", 1, 3}, // the shortest match wins
        {"", 0, "*", -1, 0},          // an empty text never matches
    };
    for (const auto& c : cases) {
        CString s(T(c.text));
        long pos = c.pos;
        EXPECT_EQ(s.FindWild(pos, T(c.pattern)), c.want) << c.pattern << " in " << c.text;
        EXPECT_EQ(pos, c.posAfter) << c.pattern << " in " << c.text;
    }
}

TEST(StringFind, FindWildCopiesTheMatchedText)
{
    CString s(T("path/to/file.tif"));
    CString found(T("old"));
    long pos = 0;
    EXPECT_EQ(s.FindWild(pos, T("f*.t?f"), found), 8);
    EXPECT_EQ(pos, 8);
    EXPECT_STREQ(found.Get(), "file.tif");

    pos = 0;
    EXPECT_EQ(s.FindWild(pos, T("*.jpg"), found), -1);
    EXPECT_STREQ(found.Get(), "file.tif") << "no match leaves found alone";
}

// Bytes are taken as signed chars: Mac Roman 'Ä' (0x80) is found as -128, never as 128.
TEST(StringFind, FindCharComparesBytesAsSignedChars)
{
    CString s(T("a\x80" "b"));
    EXPECT_EQ(s.FindChar('b'), 2);
    EXPECT_EQ(s.FindChar(0x80), -1);
    EXPECT_EQ(s.FindChar(-128), 1);
    EXPECT_EQ(s.FindChar(0), -1);
    EXPECT_EQ(s.FindCharNotEqu('a'), 1);

    CString same(T("aaa"));
    EXPECT_EQ(same.FindCharNotEqu('a'), -1);
    CString empty;
    EXPECT_EQ(empty.FindChar('a'), -1);
    EXPECT_EQ(empty.FindCharNotEqu('a'), -1);
}

TEST(StringFind, CharacterSetSearches)
{
    CString s(T("hello world"));
    EXPECT_EQ(s.FindChars(T(" o")), 4);
    EXPECT_EQ(s.FindChars(T("xyz")), -1);
    EXPECT_EQ(s.FindCharsNotEqu(T("hel")), 4);
    EXPECT_EQ(s.FindCharsNotEqu(T("helo wrd")), -1);

    CString path(T("a/b/c"));
    EXPECT_EQ(path.FindCharsBackward(T("/"), -1), 3) << "a negative start means the last character";
    EXPECT_EQ(path.FindCharsBackward(T("/"), 2), 1);
    EXPECT_EQ(path.FindCharsBackward(T("/"), 0), -1);
    EXPECT_EQ(path.FindCharsBackward(T("/"), 99), 3) << "a start past the text begins at its last character";

    CString padded(T("ab  "));
    EXPECT_EQ(padded.FindCharsNotEquBackward(T(" ")), 1);
    CString blanks(T("   "));
    EXPECT_EQ(blanks.FindCharsNotEquBackward(T(" ")), -1);
}

TEST(StringFind, SearchesReachedThroughTheInterface)
{
    CString s(T("Quillmoor"));
    IOS_String* i = &s;
    EXPECT_EQ(i->Find(0, T("MOOR"), -1, 1), 5);
    EXPECT_EQ(i->Find(0, T("MOOR"), -1, 0), -1);
}
