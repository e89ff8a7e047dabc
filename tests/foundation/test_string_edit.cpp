// CString's editing without a search text: trimming, case, character classes, escape
// sequences, date texts and the clipboard.
#include <gtest/gtest.h>

#include <string>

#include <Carbon/Carbon.h>
#include "testing.h"

#include "foundation/UString.h"
#include "qm_test_support.h"

namespace {

}  // namespace

// The answers are byte positions, not counts of bytes removed. RightTrimChars gives the index of
// the last byte kept and LeftTrimChars the index of the first: in " \ta b\t " the 'b' stands at 4
// and the 'a' at 2. TrimChars answers with the left index, so "  a  " gives 2 although four bytes
// go. A text made of set bytes only, and likewise the empty text, gives -1 and stays as it was.
TEST(StringTrim, TrimsBytesOfTheSetAndLeavesAnAllSetTextAlone)
{
    struct TrimCase {
        const char* text;
        long right;
        const char* afterRight;
        long left;
        const char* afterLeft;
        long both;
        const char* afterBoth;
    };
    const TrimCase cases[] = {
        {"  a  ", 2, "  a", 2, "a  ", 2, "a"},
        {"   ", -1, "   ", -1, "   ", -1, "   "},
        {"", -1, "", -1, "", -1, ""},
        {"ab", 1, "ab", 0, "ab", 0, "ab"},
        {" \ta b\t ", 4, " \ta b", 2, "a b\t ", 2, "a b"},
    };
    for (const auto& c : cases) {
        // Trimming edits in place, so the three calls need a fresh string each; a shared one would
        // hand the second call an already trimmed text.
        CString r(T(c.text));
        EXPECT_EQ(r.RightTrimChars(T(" \t")), c.right) << "'" << c.text << "'";
        EXPECT_STREQ(r.Get(), c.afterRight);
        CString l(T(c.text));
        EXPECT_EQ(l.LeftTrimChars(T(" \t")), c.left) << "'" << c.text << "'";
        EXPECT_STREQ(l.Get(), c.afterLeft);
        CString b(T(c.text));
        EXPECT_EQ(b.TrimChars(T(" \t")), c.both) << "'" << c.text << "'";
        EXPECT_STREQ(b.Get(), c.afterBoth);
    }
}

// Mac Roman 'ß' is A7 and 'Ä' is 80: only the ASCII letters change.
TEST(StringCase, CaseMappingChangesOnlyAsciiLetters)
{
    // The literal is split because a hexadecimal escape takes in every hex digit that follows:
    // unsplit, the 'e' would join the escape. The space, digit and '!' show that ToUpper passes
    // over what is not a letter.
    CString s(T("stra\xA7" "e 1!"));
    IOS_String* i = &s;  // slots 24 and 25
    i->ToUpper();
    EXPECT_STREQ(s.Get(), "STRA\xA7" "E 1!");
    CString t(T("\x80" "BC-d"));
    i = &t;
    i->ToLower();
    EXPECT_STREQ(t.Get(), "\x80" "bc-d");
}

TEST(StringClasses, AWholeTextIsInAClassWhenEveryByteIs)
{
    struct ClassCase {
        const char* text;
        short digit, alpha, alnum, lower, upper, print;
    };
    // The empty text passes in all six classes, as no byte of it fails. A single byte outside the
    // class decides against the whole text: "a1" is neither alphabetic nor lower case because of
    // the digit, and the space takes "a b" out of the alphanumeric class while it still counts as
    // printable.
    const ClassCase cases[] = {
        {"", 1, 1, 1, 1, 1, 1},
        {"123", 1, 0, 1, 0, 0, 1},
        {"abc", 0, 1, 1, 1, 0, 1},
        {"ABC", 0, 1, 1, 0, 1, 1},
        {"a1", 0, 0, 1, 0, 0, 1},
        {"a b", 0, 0, 0, 0, 0, 1},
        {"\t", 0, 0, 0, 0, 0, 0},
        {"\x8A", 0, 0, 0, 0, 0, 0},  // Mac Roman 'ä': a byte from 0x80 up is in no class
    };
    for (const auto& c : cases) {
        CString s(T(c.text));
        EXPECT_EQ(s.IsDigit(), c.digit) << "'" << c.text << "'";
        EXPECT_EQ(s.IsAlpha(), c.alpha) << "'" << c.text << "'";
        EXPECT_EQ(s.IsAlphaNum(), c.alnum) << "'" << c.text << "'";
        EXPECT_EQ(s.IsLower(), c.lower) << "'" << c.text << "'";
        EXPECT_EQ(s.IsUpper(), c.upper) << "'" << c.text << "'";
        EXPECT_EQ(s.IsPrint(), c.print) << "'" << c.text << "'";
    }
}

TEST(StringClasses, TheClassOfOneByte)
{
    // Positions: 0 'a', 1 '1', 2 'B', 3 the high byte, 4 the space. Position 5 is the terminator
    // and -1 lies before the text; both answer 0 instead of failing.
    CString s(T("a1B\x8A "));
    EXPECT_EQ(s.IsCharAlpha(0), 1);
    EXPECT_EQ(s.IsCharLower(0), 1);
    EXPECT_EQ(s.IsCharDigit(1), 1);
    EXPECT_EQ(s.IsCharAlphaNum(1), 1);
    EXPECT_EQ(s.IsCharUpper(2), 1);
    EXPECT_EQ(s.IsCharLower(2), 0);
    EXPECT_EQ(s.IsCharAlpha(3), 0) << "0x8A is in no class";
    EXPECT_EQ(s.IsCharPrint(3), 0);
    EXPECT_EQ(s.IsCharPrint(4), 1);
    EXPECT_EQ(s.IsCharPrint(5), 0) << "outside the text";
    EXPECT_EQ(s.IsCharPrint(-1), 0);
}

TEST(StringEscapes, EachSequenceOfTheTableBecomesOneCharacter)
{
    struct EscCase {
        const char* text;
        const char* want;
    };
    // The doubled backslashes reach the string as single ones, so "\\x41" is four characters that
    // shrink to one. Both 'x' and 'X' open a hexadecimal escape and the digits may have either
    // case. Two digits are used up and no more: "\\x7e!" gives '~' and keeps the '!'.
    const EscCase table[] = {
        {"\\\"", "\x22"}, {"\\'", "\x27"}, {"\\?", "\x3F"}, {"\\\\", "\x5C"},
        {"\\a", "\x07"},  {"\\b", "\x08"}, {"\\f", "\x0C"}, {"\\n", "\x0A"},
        {"\\r", "\x0D"},  {"\\t", "\x09"}, {"\\v", "\x0B"}, {"\\x41", "A"},
        {"\\X4a", "J"},   {"\\x7e!", "~!"},
    };
    for (const auto& c : table) {
        CString s(T(c.text));
        s.ReplaceEscCharacters();
        EXPECT_STREQ(s.Get(), c.want) << c.text;
    }
    CString example(T("a\\tb\\x41"));
    example.ReplaceEscCharacters();
    EXPECT_STREQ(example.Get(), "a\tbA");
    CString plain(T("no escapes"));
    plain.ReplaceEscCharacters();
    EXPECT_STREQ(plain.Get(), "no escapes");
}

// The scan stops at the text's end whatever the last escape lacks.
TEST(StringEscapes, AnEscapeCutByTheEndStopsCleanly)
{
    struct EscCase {
        const char* text;
        const char* want;
    };
    // In "ab\\xg1" the 'g' and the '1' are both consumed though no character results, so the text
    // ends after "ab".
    const EscCase cases[] = {
        {"ab\\", "ab\\"},       // a backslash as the last character stays
        {"ab\\x", "ab"},        // no digits: nothing is written
        {"ab\\x4", "ab\x04"},   // one digit is read as it is
        {"ab\\xg1", "ab"},      // no hexadecimal value: nothing is written
        {"a\\qb", "aqb"},       // an unknown escape stands for its character
        {"\\\\\\", "\\\\"},     // an escaped backslash, then a lone one
    };
    for (const auto& c : cases) {
        CString s(T(c.text));
        s.ReplaceEscCharacters();
        EXPECT_STREQ(s.Get(), c.want) << c.text;
    }
}

// Tests run with TZ=UTC.
TEST(StringDates, AnsiDatesAreTheCtimeTextWithoutItsLineEnd)
{
    CString s(T("old"));
    // The casts select the overload with three short values; the 0L below selects the one that
    // takes seconds since 1970.
    s.ToAnsiDate(static_cast<short>(1), static_cast<short>(1), static_cast<short>(2000));
    EXPECT_STREQ(s.Get(), "Sat Jan  1 00:00:00 2000");
    s.ToAnsiDate(0L);
    EXPECT_STREQ(s.Get(), "Thu Jan  1 00:00:00 1970");
    // The ctime text has 25 characters with its line end, so 24 remain once that is cut.
    EXPECT_EQ(s.Len(), 24);
    // tm counts years from 1900 and months from 0: 126 is 2026 and 11 is December. tm_wday stays
    // 0, which would read as Sunday, so the expected "Sat" shows that the weekday is worked out
    // from the date.
    tm t = {};
    t.tm_year = 126;
    t.tm_mon = 11;
    t.tm_mday = 12;
    t.tm_hour = 23;
    t.tm_min = 34;
    t.tm_sec = 6;
    s.ToAnsiDate(&t);
    EXPECT_STREQ(s.Get(), "Sat Dec 12 23:34:06 2026");

    s.SetDate(1, 2);
    s.SetTime(3, 4);
    EXPECT_STREQ(s.Get(), "Sat Dec 12 23:34:06 2026") << "SetDate and SetTime do nothing";
}

namespace {

// The scrap outlives a single test, so it is reset on both sides: a test neither starts with a
// flavour left over nor leaves its own behind.
class Clipboard : public ::testing::Test {
protected:
    void SetUp() override { qm_testing::ResetScrap(); }
    void TearDown() override { qm_testing::ResetScrap(); }
};

const OSType kText = 0x54455854;  // 'TEXT'

}  // namespace

TEST_F(Clipboard, SetClipboardPutsTheTextWithItsTerminator)
{
    CString s(T("hello"));
    IOS_String* i = &s;  // slot 27
    EXPECT_EQ(i->SetClipboard(), 1);
    std::string held;
    ASSERT_TRUE(qm_testing::ReadScrapFlavor(kText, held));
    // The length 6 takes in the zero behind the five letters. The plain one-argument constructor
    // would stop before it and the comparison would miss the terminator.
    EXPECT_EQ(held, std::string("hello", 6));

    CString other(T("again"));
    EXPECT_EQ(other.SetClipboard(), 1) << "the clipboard is cleared before each put";
    ASSERT_TRUE(qm_testing::ReadScrapFlavor(kText, held));
    EXPECT_EQ(held, std::string("again", 6));
}

TEST_F(Clipboard, GetClipboardReadsTheTextFlavour)
{
    // The flavour holds three bytes without a terminator, so GetClipboard has to end the text
    // itself. The string starts with a longer text on purpose: without a new zero, "abc" would run
    // on into the rest of "previous text".
    qm_testing::PresetScrapFlavor(kText, "abc", 3);
    CString s(T("previous text"));
    IOS_String* i = &s;  // slot 26
    EXPECT_EQ(i->GetClipboard(), 1);
    EXPECT_STREQ(s.Get(), "abc");

    CString round(T("round trip"));
    round.SetClipboard();
    EXPECT_EQ(s.GetClipboard(), 1);
    EXPECT_STREQ(s.Get(), "round trip");
}

TEST_F(Clipboard, WithoutTextOnTheClipboardTheStringBecomesEmpty)
{
    // A clipboard with some other flavour is answered with 0, and the old text is cleared rather
    // than kept. A caller who still needs it must save it before the call.
    qm_testing::PresetScrapFlavor(0x50494354, "pict", 4);  // 'PICT' only
    CString s(T("previous text"));
    EXPECT_EQ(s.GetClipboard(), 0);
    EXPECT_STREQ(s.Get(), "");
}
