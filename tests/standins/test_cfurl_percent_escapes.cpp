// URL escaping of the platform strings: which characters are escaped, the bytes of their
// encoding, and replacing escapes, including malformed and invalid ones.
#include <gtest/gtest.h>

#include <string>

#include <CoreFoundation/CoreFoundation.h>
#include "testing.h"

namespace {

CFStringRef MakeUTF8(const char* text)
{
    return CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
}

// The string's text as UTF-8, or "<null>" for no string; releases the string.
std::string TakeUTF8(CFStringRef s)
{
    if (s == nullptr)
        return "<null>";
    char buffer[1024];
    std::string out = CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingUTF8) ? buffer : "<unconvertible>";
    CFRelease(s);
    return out;
}

std::string Escape(const char* utf8, CFStringRef keep = nullptr, CFStringRef force = nullptr,
                   CFStringEncoding encoding = kCFStringEncodingUTF8)
{
    CFStringRef s = MakeUTF8(utf8);
    std::string out = TakeUTF8(CFURLCreateStringByAddingPercentEscapes(nullptr, s, keep, force, encoding));
    CFRelease(s);
    return out;
}

std::string Unescape(const char* utf8, CFStringRef keep, CFStringEncoding encoding = kCFStringEncodingUTF8)
{
    CFStringRef s = MakeUTF8(utf8);
    std::string out = TakeUTF8(CFURLCreateStringByReplacingPercentEscapesUsingEncoding(nullptr, s, keep, encoding));
    CFRelease(s);
    return out;
}

struct EscapeCase {
    const char* text;
    const char* want;
};

const EscapeCase kEscapes[] = {
    {"abcXYZ019", "abcXYZ019"},
    {"-._~!*'();/?:@&=+$,#[]", "-._~!*'();/?:@&=+$,#[]"},  // legal in a URL: kept
    {"a b", "a%20b"},
    {"100%", "100%25"},                                  // a bare percent sign is escaped
    {"\"<>\\^`{|}", "%22%3C%3E%5C%5E%60%7B%7C%7D"},
    {"tab\there\r\n", "tab%09here%0D%0A"},
    {"\x7F", "%7F"},
    {"\xC3\xA4", "%C3%A4"},                              // U+00E4 as its two UTF-8 bytes, upper-case hex
    {"\xE2\x82\xAC", "%E2%82%AC"},                       // U+20AC
    {"\xF0\x9F\x98\x80", "%F0%9F%98%80"},                // a surrogate pair is one character
    {"file:///Root/a folder/Bild 1.tif", "file:///Root/a%20folder/Bild%201.tif"},
    {"", ""},
};

TEST(CFURLPercentEscapes, EscapesExactlyTheCharactersAURLMayNotHold)
{
    long live = qm_testing::LiveCFStringCount();
    for (const auto& c : kEscapes)
        EXPECT_EQ(Escape(c.text), c.want) << c.text;
    EXPECT_EQ(qm_testing::LiveCFStringCount(), live);
}

TEST(CFURLPercentEscapes, KeepAndForceSetsAndUnencodableText)
{
    EXPECT_EQ(Escape("a b/c", CFSTR(" "), CFSTR("/")), "a b%2Fc");
    EXPECT_EQ(Escape("a&b", nullptr, CFSTR("&")), "a%26b");
    // Mac Roman has no form for U+0100: the whole escape fails.
    EXPECT_EQ(Escape("\xC4\x80", nullptr, nullptr, kCFStringEncodingMacRoman), "<null>");
    EXPECT_EQ(Escape("\xC3\xA4", nullptr, nullptr, kCFStringEncodingMacRoman), "%8A");
    EXPECT_EQ(CFURLCreateStringByAddingPercentEscapes(nullptr, nullptr, nullptr, nullptr, kCFStringEncodingUTF8),
              nullptr);
}

const EscapeCase kUnescapes[] = {
    {"a%20b", "a b"},
    {"%C3%A4%c3%a4", "\xC3\xA4\xC3\xA4"},  // either case of hex digits
    {"%F0%9F%98%80!", "\xF0\x9F\x98\x80!"},
    {"100%25", "100%"},
    {"%2525", "%25"},                        // decoded once, not repeatedly
    {"plain", "plain"},
    {"%", "<null>"},                        // malformed escapes
    {"abc%2", "<null>"},
    {"%G1", "<null>"},
    {"%FF", "<null>"},                      // not UTF-8
    {"%C3", "<null>"},                      // a character cut short
};

TEST(CFURLPercentEscapes, ReplacesEscapesAndRefusesMalformedOnes)
{
    long live = qm_testing::LiveCFStringCount();
    for (const auto& c : kUnescapes)
        EXPECT_EQ(Unescape(c.text, CFSTR("")), c.want) << c.text;
    EXPECT_EQ(qm_testing::LiveCFStringCount(), live);
}

TEST(CFURLPercentEscapes, LeaveEscapedSetKeepsTheOriginalEscapes)
{
    EXPECT_EQ(Unescape("a%20b%2fc%2Fd", nullptr), "a%20b%2fc%2Fd");  // null set replaces nothing
    EXPECT_EQ(Unescape("a%20b%2fc%2Fd%C3%A4", CFSTR("/")), "a b%2fc%2Fd\xC3\xA4");
    EXPECT_EQ(Unescape("%8A", CFSTR(""), kCFStringEncodingMacRoman), "\xC3\xA4");
}

TEST(CFURLPercentEscapes, EscapingThenReplacingGivesTheTextBack)
{
    const char* texts[] = {"a b%c", "Grüße/ä ö ü ß", "\xF0\x9F\x98\x80 #[x]", "\t\r\n\"<>"};
    for (const char* t : texts) {
        std::string escaped = Escape(t);
        EXPECT_EQ(Unescape(escaped.c_str(), CFSTR("")), t) << escaped;
    }
}

}  // namespace
