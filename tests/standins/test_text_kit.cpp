// Tests of the text kit: the one UTF-8 reader (strict and lenient use) and the UTF-16 and
// UTF-8 writers that the stand-in, the foundation and the platform services share.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QMTextKit.h"

namespace {

std::vector<uint16_t> Utf16Of(uint32_t cp)
{
    uint16_t units[2];
    return std::vector<uint16_t>(units, units + QMUTF16Put(cp, units));
}

std::string Utf8Of(uint32_t cp)
{
    unsigned char bytes[4];
    return std::string(reinterpret_cast<char*>(bytes), QMUTF8Put(cp, bytes));
}

}  // namespace

TEST(TextKit, ReadsOneSequenceWithItsLengthAndWhetherItIsWellFormed)
{
    struct Case {
        const char* name;
        std::string bytes;
        uint32_t cp;          // when valid
        size_t length;
        bool complete;
        bool valid;
    };
    const Case cases[] = {
        {"ASCII", "A", 'A', 1, true, true},
        {"two bytes", "\xC3\xA4", 0xE4, 2, true, true},
        {"three bytes", "\xE2\x82\xAC", 0x20AC, 3, true, true},
        {"four bytes", "\xF0\x9F\x98\x80", 0x1F600, 4, true, true},
        {"last code point", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4, true, true},
        // Complete but ill-formed: the whole sequence is one bad character.
        {"overlong NUL", "\xC0\x80", 0, 2, true, false},
        {"overlong three", "\xE0\x80\xAF", 0, 3, true, false},
        {"overlong four", "\xF0\x8F\xBF\xBF", 0, 4, true, false},
        {"surrogate", "\xED\xA0\x80", 0, 3, true, false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", 0, 4, true, false},
        {"F5 lead", "\xF5\x80\x80\x80", 0, 4, true, false},
        // Broken: one byte at a time.
        {"stray continuation", "\x80" "A", 0, 1, false, false},
        {"F8 lead", "\xF8\x80\x80\x80\x80", 0, 1, false, false},
        {"cut short", "\xE2\x82", 0, 1, false, false},
        {"continuation missing", "\xC3" "A", 0, 1, false, false},
    };
    for (const Case& c : cases) {
        QMUTF8Unit u = QMUTF8Read(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size());
        EXPECT_EQ(u.length, c.length) << c.name;
        EXPECT_EQ(u.complete, c.complete) << c.name;
        EXPECT_EQ(u.valid, c.valid) << c.name;
        if (c.valid) {
            EXPECT_EQ(u.cp, c.cp) << c.name;
        }
    }
}

TEST(TextKit, ValidatesWholeTexts)
{
    auto valid = [](const std::string& s) {
        return QMUTF8IsValid(reinterpret_cast<const unsigned char*>(s.data()), s.size());
    };
    EXPECT_TRUE(valid(""));
    EXPECT_TRUE(valid("plain \xC3\xA4 \xE2\x82\xAC \xF0\x9F\x98\x80"));
    EXPECT_FALSE(valid("ends cut \xE2\x82"));
    EXPECT_FALSE(valid("Mac Roman \x8A"));
    EXPECT_FALSE(valid("\xED\xB0\x80"));
}

TEST(TextKit, WritesUtf16AndUtf8AndReadsUtf16Back)
{
    EXPECT_EQ(Utf16Of('A'), (std::vector<uint16_t>{0x41}));
    EXPECT_EQ(Utf16Of(0xFFFD), (std::vector<uint16_t>{0xFFFD}));
    EXPECT_EQ(Utf16Of(0x10000), (std::vector<uint16_t>{0xD800, 0xDC00}));
    EXPECT_EQ(Utf16Of(0x1F600), (std::vector<uint16_t>{0xD83D, 0xDE00}));
    EXPECT_EQ(Utf16Of(0x10FFFF), (std::vector<uint16_t>{0xDBFF, 0xDFFF}));

    EXPECT_EQ(Utf8Of(0x7F), "\x7F");
    EXPECT_EQ(Utf8Of(0x80), "\xC2\x80");
    EXPECT_EQ(Utf8Of(0x7FF), "\xDF\xBF");
    EXPECT_EQ(Utf8Of(0x800), "\xE0\xA0\x80");
    EXPECT_EQ(Utf8Of(0xFFFF), "\xEF\xBF\xBF");
    EXPECT_EQ(Utf8Of(0x10000), "\xF0\x90\x80\x80");

    const uint16_t text[] = {'a', 0xD83D, 0xDE00, 0xDC00, 0xD800};
    size_t units = 0;
    EXPECT_EQ(QMUTF16Read(text, 0, 5, &units), 'a');
    EXPECT_EQ(units, 1u);
    EXPECT_EQ(QMUTF16Read(text, 1, 5, &units), 0x1F600u);
    EXPECT_EQ(units, 2u);
    EXPECT_EQ(QMUTF16Read(text, 3, 5, &units), 0xFFFDu) << "a lone low half";
    EXPECT_EQ(QMUTF16Read(text, 4, 5, &units), 0xFFFDu) << "a high half at the end";
    EXPECT_EQ(units, 1u);
}

TEST(TextKit, EveryWrittenCodePointReadsBack)
{
    for (uint32_t cp = 0; cp <= 0x10FFFF; cp += (cp < 0x3000 ? 1 : 97)) {
        if (cp >= 0xD800 && cp <= 0xDFFF)
            continue;
        std::string bytes = Utf8Of(cp);
        QMUTF8Unit u = QMUTF8Read(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        ASSERT_TRUE(u.valid) << std::hex << cp;
        ASSERT_EQ(u.cp, cp);
        ASSERT_EQ(u.length, bytes.size());
    }
}
