// CString's replacing: plain and repeated replace, wildcard replace with and without the
// asking hook, byte maps, cutting before or after an occurrence, and extracting.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <Carbon/Carbon.h>
#include "testing.h"

#include "foundation/UString.h"
#include "qm_test_support.h"

namespace {

// Every resize moves the block while the fixture lives, so a stale text address shows at once.
class ReplaceWithMovingBlocks : public ::testing::Test {
protected:
    // Both switches are global to the test support, so TearDown resets them. It also runs after a
    // failed ASSERT, which would skip a reset at the end of a test body.
    void SetUp() override { qm_testing::SetAlwaysMoveOnResize(true); }
    void TearDown() override
    {
        qm_testing::SetAlwaysMoveOnResize(false);
        qm_testing::FailNextAllocations(0);
    }
};

}  // namespace

TEST(StringReplace, ReplaceAnswersTheOffsetAfterTheReplacement)
{
    struct ReplaceCase {
        const char* text;
        long start;
        const char* find;
        const char* repl;
        short ignoreCase;
        long want;
        const char* after;
    };
    // The answer is the match offset plus the replacement length. In "abc" the 'b' at 1 becomes
    // "XYZ", giving 1 + 3 = 4. In "abcb" the search from 2 passes over the first 'b', so the match
    // is at 3 and the answer 4.
    const ReplaceCase cases[] = {
        {"axb", 0, "x", "", 0, 1, "ab"},
        {"abc", 0, "b", "XYZ", 0, 4, "aXYZc"},
        {"abcb", 2, "b", "-", 0, 4, "abc-"},
        {"aBc", 0, "b", "x", 1, 2, "axc"},
        {"aBc", 0, "b", "x", 0, -1, "aBc"},
        {"abc", 0, "", "x", 0, -1, "abc"},  // nothing to find
        {"abc", 0, "z", "x", 0, -1, "abc"},
    };
    for (const auto& c : cases) {
        CString s(T(c.text));
        EXPECT_EQ(s.Replace(c.start, T(c.find), T(c.repl), c.ignoreCase), c.want) << c.find << " in " << c.text;
        EXPECT_STREQ(s.Get(), c.after) << c.find << " in " << c.text;
    }
}

// Without a text to find, the length after it says how many bytes to replace at start. Here "bc"
// at 1 gives way to "Z", and the answer is 1 + 1 = 2.
TEST(StringReplace, ANullFindReplacesTheBytesAtStart)
{
    CString s(T("abcd"));
    EXPECT_EQ(s.Replace(1, nullptr, 2, T("Z"), -1, 0), 2);
    EXPECT_STREQ(s.Get(), "aZd");
    EXPECT_EQ(s.Replace(0, nullptr, 3, T("xy"), 1, 0), 1) << "only replLen bytes of the replacement";
    EXPECT_STREQ(s.Get(), "x");
    // The text is now "x", and 1 + 2 lies beyond its length of 1. The range is refused as a whole,
    // not shortened.
    EXPECT_EQ(s.Replace(1, nullptr, 2, T("Q"), -1, 0), -1) << "bytes past the end are not replaced";
    EXPECT_STREQ(s.Get(), "x");
}

TEST_F(ReplaceWithMovingBlocks, ReplaceGrowsTheTextAndSurvivesTheBlockMoving)
{
    CString s(T("a"));
    std::string want = "a";
    // A round adds 10 bytes, so the text grows from 1 to 401 and is resized on the way. The new
    // text starts with 'a' again, which gives the next round its match at 0.
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(s.Replace(0, T("a"), T("a0123456789"), 0), 11);
        want.replace(0, 1, "a0123456789");
        ASSERT_STREQ(s.Get(), want.c_str()) << "round " << i;
    }
}

TEST_F(ReplaceWithMovingBlocks, AReplacementTakenFromTheStringsOwnTextIsCopiedFirst)
{
    CString s(T("ab"));
    // s.Get() points into the block that the growth moves, so the replacement must be saved before
    // the resize. The 'a' becomes "ab", which turns "ab" into "abb".
    EXPECT_EQ(s.Replace(0, T("a"), -1, s.Get(), -1, 0), 2);
    EXPECT_STREQ(s.Get(), "abb");

    CString t(T("x-y"));
    // Here the text to find points into the string as well. "-y" is found at 1 and becomes "x-y"
    // behind the first 'x'.
    EXPECT_EQ(t.ReplaceAll(0, t.Get() + 1, t.Get(), 0), 1) << "find '-y' and replace by 'x-y', both from the text";
    EXPECT_STREQ(t.Get(), "xx-y");
}

TEST_F(ReplaceWithMovingBlocks, AFailedGrowthReplacesNothing)
{
    CString s(T("abc"));
    // The new text needs 27 characters where 3 were stored, so the resize is the allocation that
    // fails. The answer is the same -1 as for no match.
    qm_testing::FailNextAllocations(1);
    EXPECT_EQ(s.Replace(0, T("b"), T("a much longer replacement"), 0), -1);
    qm_testing::FailNextAllocations(0);
    EXPECT_STREQ(s.Get(), "abc");
}

TEST(StringReplace, ReplaceAllNeverSearchesReplacedText)
{
    struct AllCase {
        const char* text;
        long start;
        const char* find;
        const char* repl;
        short ignoreCase;
        long count;
        const char* after;
    };
    // The search goes on behind the replacement. In "aa" both letters are doubled once, and in
    // "aaaa" the pairs at 0 and 2 shrink to "aa", which is not taken as a new match.
    const AllCase cases[] = {
        {"aa", 0, "a", "aa", 0, 2, "aaaa"},
        {"a.b.c", 0, ".", "", 0, 2, "abc"},
        {"a.b.c", 2, ".", "-", 0, 1, "a.b-c"},
        {"AbA", 0, "a", "x", 1, 2, "xbx"},
        {"abc", 0, "z", "x", 0, 0, "abc"},
        {"aaaa", 0, "aa", "a", 0, 2, "aa"},
    };
    for (const auto& c : cases) {
        CString s(T(c.text));
        // The call goes through the base class pointer, so it also checks that the virtual
        // function reaches CString's version.
        IOS_String* i = &s;  // slot 22
        EXPECT_EQ(i->ReplaceAll(c.start, T(c.find), T(c.repl), c.ignoreCase), c.count) << c.find << " in " << c.text;
        EXPECT_STREQ(s.Get(), c.after) << c.find << " in " << c.text;
    }
}

TEST(StringReplace, ReplaceWildReplacesTheMatchAndReportsIt)
{
    CString s(T("abcde"));
    CString found;
    // "b?d" matches "bcd" at 1, and one byte takes its place, so the answer is 1 + 1 = 2. found
    // receives the text as it was before the replacement.
    EXPECT_EQ(s.ReplaceWild(0, T("b?d"), T("X"), -1, &found), 2);
    EXPECT_STREQ(s.Get(), "aXe");
    EXPECT_STREQ(found.Get(), "bcd");

    CString t(T("abcde"));
    // The match "cde" starts at 2 and just the "X" of "XY" is used, so the answer is 2 + 1 = 3.
    EXPECT_EQ(t.ReplaceWild(0, T("c*e"), T("XY"), 1, nullptr), 3) << "replLen counts";
    EXPECT_STREQ(t.Get(), "abX");
    EXPECT_EQ(t.ReplaceWild(0, T("z"), T("Q"), -1, nullptr), -1);
    EXPECT_STREQ(t.Get(), "abX");
}

TEST(StringReplace, ReplaceWildAllGoesOnAfterEachReplacement)
{
    CString s(T("a1b22"));
    // Without a '*' the pattern takes one digit at a time, so "22" counts as two matches.
    EXPECT_EQ(s.ReplaceWildAll(0, T("[0-9]"), T("x"), -1), 3);
    EXPECT_STREQ(s.Get(), "axbxx");

    CString t(T("1a1"));
    EXPECT_EQ(t.ReplaceWildAll(0, T("1"), T("11"), -1), 2) << "replaced text is not searched again";
    EXPECT_STREQ(t.Get(), "11a11");
}

// A pattern that matches zero characters replaces nothing: the loop must end, not insert the
// replacement forever.
TEST(StringReplace, AnEmptyWildcardMatchEndsTheReplacing)
{
    CString s(T("abc"));
    // '*' settles for the shortest match, which at offset 0 has no characters. ReplaceWild reports
    // that as -1, the same answer as for no match.
    EXPECT_EQ(s.ReplaceWild(0, T("*"), T("X"), -1, nullptr), -1);
    EXPECT_EQ(s.ReplaceWildAll(0, T("*"), T("X"), -1), 0);
    EXPECT_STREQ(s.Get(), "abc");
}

namespace {

// Replaces every match except "hat", with the match in upper case, and records what it saw.
class UpperExceptHat : public CStringReplaceWildHook {
public:
    // The caller puts the match into mFound before asking. What the hook leaves in mReplacement is
    // inserted when it answers 1.
    short AskReplace(long param) override
    {
        params.push_back(param);
        // Stored as a copy, since mFound holds the next match at the next call.
        seen.push_back(mFound.Get());
        // Compare answers non-zero for equal text, so this branch declines "hat".
        if (mFound.Compare(T("hat")))
            return 0;
        mReplacement.Set(mFound.Get());
        mReplacement.ToUpper();
        return 1;
    }
    std::vector<long> params;
    std::vector<std::string> seen;
};

// Answers 2: not a yes.
class AlwaysTwo : public CStringReplaceWildHook {
public:
    // Shows that the answer is compared with 1: another non-zero value declines the match too.
    short AskReplace(long) override { return 2; }
};

}  // namespace

TEST(StringReplace, TheHookDecidesEachMatchAndMayChangeTheReplacement)
{
    CString s(T("cat hat bat"));
    UpperExceptHat hook;
    // The last argument is handed to AskReplace unchanged with each match.
    EXPECT_EQ(s.ReplaceWildAll(0, T("?at"), &hook, 77), 3) << "matches found, replaced or not";
    EXPECT_STREQ(s.Get(), "CAT hat BAT");
    EXPECT_EQ(hook.seen, (std::vector<std::string>{"cat", "hat", "bat"}));
    EXPECT_EQ(hook.params, (std::vector<long>{77, 77, 77}));
}

TEST(StringReplace, ADeclinedMatchGoesOnOneCharacterLater)
{
    CString s(T("xaay"));
    AlwaysTwo hook;
    hook.mReplacement.Set(T("Q"));
    EXPECT_EQ(s.ReplaceWild(0, T("a*y"), &hook, 0), 2) << "match at 1, so 1 + 1";
    EXPECT_STREQ(hook.mFound.Get(), "aay");
    // The 'a' at 1 is declined and the search resumes at 2, where the second 'a' is found and
    // declined. Both count although the text stays the same.
    EXPECT_EQ(s.ReplaceWildAll(0, T("a"), &hook, 0), 2);
    EXPECT_STREQ(s.Get(), "xaay");
    EXPECT_EQ(s.ReplaceWild(0, T("z"), &hook, 0), -1);
    // The text does contain an 'a', so the -1 comes from the missing hook.
    EXPECT_EQ(s.ReplaceWild(0, T("a"), nullptr, 0), -1);

    UpperExceptHat empty;
    EXPECT_EQ(s.ReplaceWildAll(0, T("*"), &empty, 0), 0) << "an empty match ends the loop";
}

TEST(StringReplace, ReplaceAllCharsMapsEveryByteOfTheSet)
{
    CString s(T("a-b_c-"));
    s.ReplaceAllChars(T("-_"), '.');
    EXPECT_STREQ(s.Get(), "a.b.c.");
}

TEST(StringReplace, ReplaceArrayMapsByPositionWithoutChaining)
{
    struct ArrayCase {
        const char* text;
        const char* from;
        const char* to;
        const char* after;
    };
    // A byte is looked up once in from and takes the byte at the same position in to. With "aa"
    // and "12" the first 'a' decides, so the '2' is not used.
    const ArrayCase cases[] = {
        {"abc", "ab", "xy", "xyc"},
        {"a", "ab", "bc", "b"},        // the first match decides; no chain a -> b -> c
        {"aXa", "aa", "12", "1X1"},    // the first i wins
        {"a:b:c", ":", "\0", "a"},     // a 0 in to cuts the text
    };
    for (const auto& c : cases) {
        CString s(T(c.text));
        s.ReplaceArray(T(c.from), T(c.to));
        EXPECT_STREQ(s.Get(), c.after) << c.from << " -> " << c.to << " on " << c.text;
    }
}

// to is shorter than from: the bytes of from without a partner meet to's terminator and cut
// the text; nothing behind the terminator is read (the heap buffer is exactly two bytes).
TEST(StringReplace, ReplaceArrayNeverReadsPastAShorterList)
{
    std::unique_ptr<char[]> to(new char[2]{'X', 0});
    CString s(T("zzcab"));
    // 'a' pairs with 'X' and 'b' with the terminator, so 'c' has no byte of its own. The 'c' at
    // offset 2 cuts the text before the 'a' and 'b' behind it are reached.
    s.ReplaceArray(T("abc"), to.get());
    EXPECT_STREQ(s.Get(), "zz") << "'c' pairs with to's end";

    CString t(T("aaa"));
    t.ReplaceArray(T("abc"), to.get());
    EXPECT_STREQ(t.Get(), "XXX");
}

TEST(StringReplace, DelUntilRemovesThroughTheOccurrence)
{
    CString s(T("abcabc"));
    // start sets where the search begins, not where the cut begins. The 'c' is found at 2, and
    // everything from the front of the text through it goes, leaving the second "abc". The answer
    // is the offset of the occurrence before the cut.
    EXPECT_EQ(s.DelUntil(2, T("c"), -1, 0), 2);
    EXPECT_STREQ(s.Get(), "abc");
    EXPECT_EQ(s.DelUntil(0, T("z"), -1, 0), -1);
    EXPECT_STREQ(s.Get(), "abc");
    EXPECT_EQ(s.DelUntil(0, T("B"), -1, 1), 1);
    EXPECT_STREQ(s.Get(), "c");
}

TEST(StringReplace, DelUntilBackwardCutsAtTheOccurrence)
{
    CString s(T("a/b/c"));
    // The negative start searches from the end and finds the '/' at 3. The text is cut there, so
    // the separator goes as well.
    EXPECT_EQ(s.DelUntilBackward(-1, T("/"), -1, 0), 3);
    EXPECT_STREQ(s.Get(), "a/b");
    EXPECT_EQ(s.DelUntilBackward(-1, T("x"), -1, 0), -1);
    EXPECT_STREQ(s.Get(), "a/b");
}

TEST(StringReplace, ExtractCopiesAHalfOpenRange)
{
    CString s(T("abcdef"));
    CString out(T("old"));
    EXPECT_EQ(s.Extract(out, 1, 4), 1);
    EXPECT_STREQ(out.Get(), "bcd");
    s.Extract(out, 4, 99);
    EXPECT_STREQ(out.Get(), "ef") << "end is at most the text length";
    // An end in front of the start gives an empty result and clears what out held before.
    s.Extract(out, 5, 2);
    EXPECT_STREQ(out.Get(), "");
    // The last argument of ExtractFrom is a length, not an end offset: 2 bytes from offset 2.
    s.ExtractFrom(out, 2, 2);
    EXPECT_STREQ(out.Get(), "cd");
    // Source and target share one buffer here, so the range has to be taken before the old text is
    // overwritten.
    s.Extract(s, 2, 5);
    EXPECT_STREQ(s.Get(), "cde") << "out may be the string itself";
}
