// Hexadecimal dumps, HTML and URL encoding with their exact byte lists, and the one-pass
// replace-all, including a string used as its own source and memory that runs out.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "testing.h"

#include "foundation/UString.h"
#include "foundation/ZIM_StringCoding.h"
#include "foundation/ZIM_globale.h"

namespace {

std::string Text(CString& s)
{
    return std::string(s.Get());
}

TEST(HexDump, TwoUpperCaseDigitsPerByteAndBack)
{
    CString in((char*)"AZ\x01\xFF");
    CString out;
    EXPECT_EQ(ZIM_inBytesToHexDump(out, in), 0);
    EXPECT_EQ(Text(out), "415A01FF");
    CString bytes;
    EXPECT_EQ(ZIM_inHexDumpToBytes(bytes, out), 0);
    EXPECT_EQ(Text(bytes), "AZ\x01\xFF");

    struct { const char* dump; const char* want; } cases[] = {
        {"415a", "AZ"}, {"41G", "A"}, {"", ""}, {"4", ""},
        {"4zz1", "@\x01"},  // a character that is no digit counts as 0
        {"zz41", ""},   // ... so "zz" gives a zero byte, which ends the text
    };
    for (const auto& c : cases) {
        CString d((char*)c.dump);
        CString b((char*)"old text");
        EXPECT_EQ(ZIM_inHexDumpToBytes(b, d), 0);
        EXPECT_EQ(Text(b), c.want) << c.dump;
    }
    CString empty;
    ZIM_inBytesToHexDump(out, empty);
    EXPECT_EQ(Text(out), "");
}

TEST(HexDump, AStringCanBeItsOwnSource)
{
    CString s((char*)"Hello, world");
    EXPECT_EQ(ZIM_inBytesToHexDump(s, s), 0);
    EXPECT_EQ(Text(s), "48656C6C6F2C20776F726C64");
    EXPECT_EQ(ZIM_inHexDumpToBytes(s, s), 0);
    EXPECT_EQ(Text(s), "Hello, world");
}

TEST(HexDump, CharToHexAcceptsBothCases)
{
    const char digits[] = "0123456789ABCDEFabcdef";
    const char want[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 10, 11, 12, 13, 14, 15};
    for (size_t i = 0; i < sizeof want; ++i)
        EXPECT_EQ(ZIM_inCharToHex(digits[i]), want[i]) << digits[i];
    for (char c : {'G', 'g', ' ', '/', ':', '@', '`', '\xE4'})
        EXPECT_EQ(ZIM_inCharToHex(c), 0) << c;
}

TEST(HTMLEncode, EscapesMarkupAndWritesControlAndHighBytesAsNumbers)
{
    struct { const char* in; const char* want; } cases[] = {
        {"a<b & c", "a&lt;b &amp; c"},
        {"\t", "&#9;"},
        {"\"x\" > y", "&quot;x&quot; &gt; y"},
        {"&amp;", "&amp;amp;"},
        {"\xE4", "&#228;"},                       // Mac Roman 'a-umlaut' goes out as its byte value
        {"\xA0\xFF", "&#160;&#255;"},
        {"\x80\x9F ~'", "\x80\x9F ~'"},           // 0x20-0x9F stay as they are
        {"\x01\x1F", "&#1;&#31;"},
        {"", ""},
    };
    for (const auto& c : cases) {
        CString s((char*)c.in);
        EXPECT_EQ(ZIM_HTMLEncode(s), 0);
        EXPECT_EQ(Text(s), c.want) << c.in;
    }
}

TEST(URLEncode, EscapesExactlyItsByteList)
{
    CString s((char*)"a b/c%");
    EXPECT_EQ(ZIM_URLEncode(s), 0);
    EXPECT_EQ(Text(s), "a%20b%2fc%25");

    // Every byte from 1 to 255 once: exactly the listed ones come out escaped, in lower case.
    const unsigned char listed[] = {0x25, 0x09, 0x0A, 0x0D, 0x20, 0x21, 0x23, 0x2A, 0x2F, 0x3C,
                                    0x3E, 0x3F, 0xC4, 0xD6, 0xDC, 0xDF, 0xE4, 0xF6, 0xFC, 0x26};
    std::string all;
    std::string want;
    for (int b = 1; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
        bool escaped = false;
        for (unsigned char l : listed)
            escaped = escaped || l == b;
        if (escaped) {
            char buf[4];
            snprintf(buf, sizeof buf, "%%%02x", b);
            want += buf;
        } else {
            want.push_back(static_cast<char>(b));
        }
    }
    CString every(const_cast<char*>(all.c_str()));
    ZIM_URLEncode(every);
    EXPECT_EQ(Text(every), want);
    EXPECT_NE(Text(every).find("%2a+,-.%2f"), std::string::npos) << "'+' passes unescaped";
    EXPECT_NE(Text(every).find("%3c=%3e%3f"), std::string::npos) << "'=' passes unescaped";
}

TEST(FastReplaceAll, ReplacesEveryOccurrenceInOnePass)
{
    struct { const char* text; const char* find; const char* repl; const char* want; long count; } cases[] = {
        {"aXbXc", "X", "123", "a123b123c", 2},
        {"aXbXc", "X", "", "abc", 2},
        {"aXbXc", "X", nullptr, "abc", 2},
        {"aaaa", "aa", "b", "bb", 2},          // occurrences do not overlap
        {"aaa", "aa", "xyz", "xyza", 1},
        {"abc", "z", "y", "abc", 0},
        {"abc", "", "y", "abc", 0},
        {"abc", nullptr, "y", "abc", 0},
        {"XX", "X", "XX", "XXXX", 2},          // the replacement is not searched again
        {"path/to/file", "/", "::", "path::to::file", 2},
        {"", "x", "y", "", 0},
    };
    for (const auto& c : cases) {
        CString s((char*)c.text);
        EXPECT_EQ(ZIM_FastReplaceAll(s, (char*)c.find, (char*)c.repl), c.count) << c.text;
        EXPECT_EQ(Text(s), c.want) << c.text;
    }
}

TEST(FastReplaceAll, ArgumentsMayPointIntoTheTextItself)
{
    CString s((char*)"ab-ab-ab");
    char* text = s.Get();
    // find is the last "ab" of the text, repl the whole text: both move when the text grows.
    EXPECT_EQ(ZIM_FastReplaceAll(s, text + 6, text), 3);
    EXPECT_EQ(Text(s), "ab-ab-ab-ab-ab-ab-ab-ab-ab");
}

TEST(StringCoding, FailedGrowthLeavesTheTextAndSaysSo)
{
    CString s((char*)"a<b");
    qm_testing::FailNextAllocations(1);
    EXPECT_EQ(ZIM_HTMLEncode(s), -108);
    EXPECT_EQ(Text(s), "a<b");
    qm_testing::FailNextAllocations(1);
    EXPECT_EQ(ZIM_URLEncode(s), -108);
    qm_testing::FailNextAllocations(1);
    ZIM_ClearError();
    EXPECT_EQ(ZIM_FastReplaceAll(s, (char*)"<", (char*)"&lt;"), 0);
    EXPECT_EQ(ZIM_GetError(), -108);
    EXPECT_EQ(Text(s), "a<b");
    EXPECT_EQ(qm_testing::PendingAllocationFailures(), 0);
    EXPECT_EQ(ZIM_FastReplaceAll(s, (char*)"<", (char*)"&lt;"), 1);
    EXPECT_EQ(Text(s), "a&lt;b");
}

}  // namespace
