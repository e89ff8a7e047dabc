// Tests of the text parser: character classes, the token kinds with their offsets, the
// escape rule of quoted strings, unclosed strings, and the cursor functions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/UZIMTxtParser.h"

namespace {

// One token in the order NextToken reports it: class, offset of its first byte, length in bytes.
struct Tok {
    long cls, start, length;
    bool operator==(const Tok& o) const { return cls == o.cls && start == o.start && length == o.length; }
};

// Rewinds the parser and collects its tokens, so GenerateToken must have run before. The cursor is
// left behind the last token; a caller that goes on with it has to call SetupTokenList again.
std::vector<Tok> Tokens(CZIMTxtParser& parser)
{
    std::vector<Tok> out;
    parser.SetupTokenList();
    long c = 0, s = 0, l = 0;
    while (parser.NextToken(c, s, l))
        out.push_back({c, s, l});
    return out;
}

std::string Text(CString& s)
{
    return s.Get();
}

}  // namespace

TEST(TextParser, ClassesOfCharacters)
{
    // The zero byte is appended on its own, since a string built from a literal would end there.
    std::string text = std::string("\t\n\r 7a\"'\\/.<>)(,;") + '\0' + "\xE9";
    CZIMTxtParser p(text.data(), static_cast<long>(text.size()));
    const long expected[] = {7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 1, 6, 1};
    for (long i = 0; i < static_cast<long>(std::size(expected)); ++i)
        EXPECT_EQ(p.CharacterClassify(i), expected[i]) << "position " << i;
    // Before the text the answer is 5; behind it 6, the same as for a zero byte.
    EXPECT_EQ(p.CharacterClassify(-1), 5);
    EXPECT_EQ(p.CharacterClassify(static_cast<long>(text.size())), 6);
}

TEST(TextParser, WordCommaAndQuotedString)
{
    char text[] = "ab, \"c d\"";
    CZIMTxtParser p(text, 9);
    EXPECT_EQ(p.GenerateToken(), 0);
    std::vector<Tok> expected = {{1001, 0, 2}, {22, 2, 1}, {1004, 4, 5}};
    EXPECT_EQ(Tokens(p), expected);
    p.SetupTokenList();
    EXPECT_EQ(p.GotoTokenClassFromCursor(1004, 0), 1);
    CString out;
    p.GetCurTokenText(out, 0);
    EXPECT_EQ(Text(out), "c d");
    // Offsets count tokens from the cursor, which stands on the quoted string: -2 is the first
    // word, and 1 lies past the last token and gives an empty text.
    p.GetCurTokenText(out, -2);
    EXPECT_EQ(Text(out), "ab");
    p.GetCurTokenText(out, 1);
    EXPECT_EQ(Text(out), "");
    EXPECT_EQ(p.GetTokenClassFromCursor(-1), 22);
    EXPECT_EQ(p.GetTokenClassFromCursor(1), 5);
    p.GetTextBetweenToken(out, 2, 0);
    // From the end of the token two back, offset 2, to the start of the current one, offset 4; the
    // comma token between them is included. Three back is before the first token and gives
    // nothing.
    EXPECT_EQ(Text(out), ", ");
    p.GetTextBetweenToken(out, 3, 0);
    EXPECT_EQ(Text(out), "");
}

// An unclosed string gives 3 for double and 4 for single quotes and adds no token, but those
// before it stay. A line end also leaves a double-quoted string unclosed. A doubled single quote
// is no escape: it closes one string and opens the next.
TEST(TextParser, QuotedStringsAndTheirEscapes)
{
    struct Case {
        const char* text;
        long result;
        std::vector<Tok> tokens;
    } cases[] = {
        {"\"a\\\"b\" x", 0, {{1004, 0, 6}, {1001, 7, 1}}},   // an escaped quote goes on
        {"\"a\\\\\" x", 0, {{1004, 0, 5}, {1001, 6, 1}}},    // two backslashes: the quote closes
        {"'it''s'", 0, {{1005, 0, 4}, {1005, 4, 3}}},
        {"w 'open", 4, {{1001, 0, 1}}},
        {"w \"open", 3, {{1001, 0, 1}}},
        {"\"line\nend\"", 3, {}},
        {"a\xC3\xA9z", 0, {{1001, 0, 1}, {1, 1, 1}, {1, 2, 1}, {1001, 3, 1}}},
    };
    for (auto& c : cases) {
        std::string text = c.text;
        CZIMTxtParser p(text.data(), static_cast<long>(text.size()));
        long result = p.GenerateToken();
        EXPECT_EQ(result, c.result) << c.text;
        EXPECT_EQ(Tokens(p), c.tokens) << c.text;
    }
}

TEST(TextParser, SingleQuotedTextLosesItsQuotes)
{
    char text[] = "x='v\\'w'";
    CZIMTxtParser p(text, 8);
    ASSERT_EQ(p.GenerateToken(), 0);
    p.SetupTokenList();
    ASSERT_EQ(p.GotoTokenClassFromCursor(1005, 0), 1);
    CString out;
    p.GetCurTokenText(out, 0);
    // Only the outer quotes go; the backslash of the escaped quote remains in the text.
    EXPECT_EQ(Text(out), "v\\'w");
    EXPECT_EQ(p.NextToken(), 0);
    EXPECT_EQ(p.NextToken(), 0);
    EXPECT_EQ(p.GotoTokenClassFromCursor(1001, 0), 0);  // past the end: stays there
    // Class 5 is what a position without a token answers, so searching for it succeeds at the end.
    EXPECT_EQ(p.GotoTokenClassFromCursor(5, 0), 1);
}

// The second run must replace the token list, not add to it. The length of 13 takes in the bytes
// behind the zero, yet no token comes from them.
TEST(TextParser, RunningAgainRebuildsAndStopsAtZero)
{
    char text[] = "one two\0three";
    CZIMTxtParser p(text, 13);
    EXPECT_EQ(p.GenerateToken(), 0);
    EXPECT_EQ(p.GenerateToken(), 0);
    std::vector<Tok> expected = {{1001, 0, 3}, {1001, 4, 3}};
    EXPECT_EQ(Tokens(p), expected);
}
