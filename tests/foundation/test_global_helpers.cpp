// test_global_helpers.cpp — the global unit's text helpers (texts shortened to a display
// width, text classes, ZIM_Zero), rectangle fitting and centring, and calendar time.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <Carbon/Carbon.h>
#include "testing.h"

#include "foundation/UString.h"
#include "foundation/ZIM_GlobalHelpers.h"

namespace {

// Held as a char so that it can be joined to strings and compared with the bytes of a buffer.
constexpr char kEll = static_cast<char>(kZIMEllipsis);

// A text in a buffer with room for its terminator and a guard area behind it that no
// function may touch.
struct TextBuffer {
    // The whole buffer is filled with '#' first, then the text and its terminator go over the
    // front. "ab" takes 11 bytes: two letters, the terminator and eight guard bytes.
    explicit TextBuffer(const std::string& text) : bytes(text.size() + 1 + kGuard, '#')
    {
        memcpy(bytes.data(), text.c_str(), text.size() + 1);
        length = static_cast<long>(text.size());
    }
    char* Get() { return bytes.data(); }
    // Counts from the original length, which stays as it was when a function shortens the text.
    // The guard therefore starts behind the first terminator, and bytes freed by shortening are
    // not checked.
    bool GuardIntact() const
    {
        for (size_t i = static_cast<size_t>(length) + 1; i < bytes.size(); ++i)
            if (bytes[i] != '#')
                return false;
        return true;
    }
    static constexpr size_t kGuard = 8;
    std::vector<char> bytes;
    long length;
};

// The character widths are shared by all tests in the program, so they are reset on both sides of
// a test; otherwise a width set in one would change the cuts in the next. After a reset the
// characters used here count as 1 wide, the ellipsis included.
class DisplayWidth : public ::testing::Test {
protected:
    void SetUp() override { qm_testing::ResetCharWidths(); }
    void TearDown() override { qm_testing::ResetCharWidths(); }
};

// --- DoEndDotString ---------------------------------------------------------------------

struct EndDotCase {
    const char* text;
    short maxWidth;
    const char* want;  // '~' stands for the ellipsis
};

// Lets the tables show the ellipsis as a visible '~'. A test text can therefore not contain a real
// '~' in its expected result.
std::string WithEllipsis(const char* pattern)
{
    std::string s(pattern);
    for (char& c : s)
        if (c == '~')
            c = kEll;
    return s;
}

TEST_F(DisplayWidth, EndDotStringCutsAndEndsInTheEllipsis)
{
    // Text that reaches the maximum keeps as many characters as fit beside the ellipsis, and the
    // last one kept is then replaced by it. At width 5 four letters and the ellipsis fit, so 'd'
    // gives way and "abc~" is left, one narrower than allowed. An empty text gets no ellipsis,
    // even at width 0.
    const EndDotCase cases[] = {
        {"abcdefghij", 11, "abcdefghij"},  // narrower than the maximum: unchanged
        {"abcdefghij", 10, "abcdefgh~"},   // exactly as wide: shortened
        {"abcdefghij", 5, "abc~"},
        {"abc", 3, "a~"},
        {"ab", 2, "~"},
        {"ab", 1, "~"},                    // not even one character fits beside the ellipsis
        {"a", 0, "~"},
        {"", 0, ""},
    };
    for (const auto& c : cases) {
        TextBuffer buf(c.text);
        short n = DoEndDotString(buf.Get(), static_cast<short>(buf.length), c.maxWidth);
        std::string want = WithEllipsis(c.want);
        // The return value is the new length in characters, with the ellipsis counted as one.
        EXPECT_EQ(n, static_cast<short>(want.size())) << c.text << " in " << c.maxWidth;
        EXPECT_EQ(std::string(buf.Get()), want) << c.text << " in " << c.maxWidth;
        EXPECT_TRUE(buf.GuardIntact()) << c.text;
    }
}

TEST_F(DisplayWidth, EndDotStringMeasuresWithTheFontWidths)
{
    // Unequal widths show that the cut goes by width and not by the number of characters: five
    // characters would pass a limit of 12 if they were merely counted.
    qm_testing::SetCharWidth('W', 4);
    qm_testing::SetCharWidth(kZIMEllipsis, 3);
    TextBuffer buf("WWWii");  // width 14
    short n = DoEndDotString(buf.Get(), 5, 12);
    // W(4)+W(4)+ellipsis(3) fits 12, a third W does not: two kept, the second replaced.
    EXPECT_EQ(n, 2);
    EXPECT_EQ(std::string(buf.Get()), std::string("W") + kEll);
}

// The count stops before the character at which the running width reaches the maximum, so reaching
// it exactly already excludes that character. With 'm' 5 wide and a maximum of 10, the second 'm'
// reaches 10 and the answer is 1. The text is only measured and has to stay unchanged.
TEST_F(DisplayWidth, GetDisplayMaxChars)
{
    struct Case {
        const char* text;
        short maxWidth;
        long want;
    } const cases[] = {
        {"abcdef", 7, 6},   // narrower: the whole length
        {"abcdef", 6, 5},   // reaches the maximum at the sixth character
        {"abcdef", 3, 2},
        {"abcdef", 1, 0},
        {"abcdef", 0, 0},
    };
    for (const auto& c : cases) {
        TextBuffer buf(c.text);
        EXPECT_EQ(DoGetDisplayMaxChars(buf.Get(), buf.length, c.maxWidth), c.want) << c.text << " in " << c.maxWidth;
        EXPECT_EQ(std::string(buf.Get()), c.text);
    }
    qm_testing::SetCharWidth('m', 5);
    TextBuffer wide("mmm");
    EXPECT_EQ(DoGetDisplayMaxChars(wide.Get(), 3, 10), 1);
}

// --- DoDotString --------------------------------------------------------------------------

TEST_F(DisplayWidth, DotStringKeepsHeadAndTailAndTerminates)
{
    // A shortened text keeps equally many characters at both ends with one '.' between them. At
    // width 10 that is "abc", the dot and "hij", seven characters; at width 2 nothing but the dot
    // is left.
    struct Case {
        const char* text;
        short maxWidth;
        const char* want;
    } const cases[] = {
        {"abcdefghij", 11, "abcdefghij"},  // narrower: unchanged
        {"abcdefghij", 10, "abc.hij"},
        {"abcdefghij", 6, "a.j"},
        {"ab", 2, "."},
    };
    for (const auto& c : cases) {
        TextBuffer buf(c.text);
        short length = static_cast<short>(buf.length);
        short n = DoDotString(buf.Get(), length, c.maxWidth);
        // The length is passed by reference and updated, so the returned value has to agree with
        // the variable after the call.
        EXPECT_EQ(n, length);
        EXPECT_EQ(length, static_cast<short>(strlen(c.want))) << c.text << " in " << c.maxWidth;
        // Terminated at the new length, also when the tail moved.
        EXPECT_EQ(std::string(buf.Get()), c.want) << c.text << " in " << c.maxWidth;
        EXPECT_TRUE(buf.GuardIntact()) << c.text;
    }
}

TEST_F(DisplayWidth, DotStringLeavesTextWhoseTailMeetsItsHead)
{
    // Widths where the head ends at 'c' and the tail starts at 'c': replacing would make
    // the text longer than its buffer.
    qm_testing::SetCharWidth('a', 0);
    // Only 'c' has a width, so the text is 2 wide. That is not narrower than the maximum of 2, and
    // the shortening is really tried instead of being skipped.
    qm_testing::SetCharWidth('b', 0);
    qm_testing::SetCharWidth('c', 2);
    qm_testing::SetCharWidth('d', 0);
    // The terminator's width is set as well because the measuring of the tail takes it in.
    qm_testing::SetCharWidth(0, 0);
    qm_testing::SetCharWidth('.', 0);
    TextBuffer buf("abcd");
    short length = 4;
    EXPECT_EQ(DoDotString(buf.Get(), length, 2), 4);
    EXPECT_EQ(length, 4);
    EXPECT_EQ(std::string(buf.Get()), "abcd");
    EXPECT_TRUE(buf.GuardIntact());
}

TEST_F(DisplayWidth, DotStringLeavesTextWhoseTailNeverReachesHalf)
{
    // Every character and the terminator 0 wide: the tail's width never reaches half.
    for (int c = 0; c < 256; ++c)
        qm_testing::SetCharWidth(static_cast<unsigned char>(c), 0);
    // Has to follow the loop, which sets 'a' to 0 too. The text is then 4 wide and reaches the
    // maximum of 4, but all of the width lies in its first character.
    qm_testing::SetCharWidth('a', 4);
    TextBuffer buf("abbb");
    short length = 4;
    EXPECT_EQ(DoDotString(buf.Get(), length, 4), 4);
    EXPECT_EQ(std::string(buf.Get()), "abbb");
}

// --- Text classes --------------------------------------------------------------------------

TEST(TextClasses, OnlyDigits)
{
    // One sign may stand in front, and at least one digit has to follow; a sign alone, a second
    // sign or a sign at the end is refused. An empty text is no number, although the white-space
    // test below accepts one.
    struct Case {
        const char* text;
        short want;
    } const cases[] = {
        {"123", 1}, {"-5", 1}, {"+7", 1}, {"0", 1},  {"", 0},     {"5-", 0},     {"1 2", 0},
        {"--5", 0}, {"+", 0},  {"-", 0},  {"1a", 0}, {" 1", 0},   {"1\xB9", 0},  {"\xB0", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZIM_OnlyDigits(c.text), c.want) << '"' << c.text << '"';
}

TEST(TextClasses, OnlySpacesTakesTheSixWhiteSpaceCharacters)
{
    struct Case {
        const char* text;
        short want;
    } const cases[] = {
        {"", 1},   {" ", 1},    {" \t\n\v\f\r", 1}, {"  x ", 0},
        {"x", 0},  {"\xCA", 0},  // Mac Roman's non-breaking space is no white space
        {"_", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZIM_OnlySpaces(c.text), c.want) << '"' << c.text << '"';
        // Both functions have to give the same answer for this table, so a change to the accepted
        // characters concerns the two of them.
        EXPECT_EQ(ZIM_OnlySpacesTabCR(c.text), c.want) << '"' << c.text << '"';
    }
}

TEST(ZeroFill, FillsExactlyCountBytes)
{
    char bytes[8];
    memset(bytes, 'x', sizeof bytes);
    // Filling starts at the second byte, so a write on either side of the five bytes would show:
    // byte 0 and the last two have to remain 'x'.
    EXPECT_EQ(ZIM_Zero(bytes + 1, 5), bytes + 1);
    // The length is given because the text holds zero bytes, at which a plain literal would end.
    EXPECT_EQ(std::string(bytes, 8), std::string("x\0\0\0\0\0xx", 8));
    memset(bytes, 'x', sizeof bytes);
    ZIM_Zero(bytes, 0);
    // A negative count has to fill nothing; turned into an unsigned size it would become a huge
    // one.
    ZIM_Zero(bytes, -3);
    EXPECT_EQ(std::string(bytes, 8), "xxxxxxxx");
}

// --- Rectangles ----------------------------------------------------------------------------

struct FitCase {
    float target[4];  // top, left, bottom, right
    float rect[4];
    short centre;
    float wantRect[4];
    float wantScale;
    short wantWidthLimited;
};

// The scale is the smaller of the height and width ratios, and the flag tells whether the width
// set it. In the fourth row the ratios are 200/20 = 10 and 100/40 = 2.5, so the result is 50 high
// and 100 wide. The 150 left over in height is halved, which puts the top at 20 + 75 = 95.
const FitCase kFits[] = {
    // Height-limited: scaled by 2, top-left kept.
    {{0, 0, 100, 200}, {0, 0, 50, 50}, 0, {0, 0, 100, 100}, 2, 0},
    // The same, centred horizontally.
    {{0, 0, 100, 200}, {0, 0, 50, 50}, 1, {0, 50, 100, 150}, 2, 0},
    // Width-limited: scaled by 2, top-left (10, 10) kept.
    {{0, 0, 200, 100}, {10, 10, 60, 60}, 0, {10, 10, 110, 110}, 2, 1},
    // Width-limited and centred vertically in a target that does not start at 0.
    {{20, 30, 220, 130}, {0, 0, 20, 40}, 1, {95, 30, 145, 130}, 2.5f, 1},
    // Shrinking.
    {{0, 0, 10, 10}, {0, 0, 40, 20}, 0, {0, 0, 10, 5}, 0.25f, 0},
};

TEST(RectFitting, FloatScalesKeepingTheAspectRatio)
{
    for (const auto& c : kFits) {
        // A copy, because the function writes its result into the coordinates and the Fixed test
        // reads the same table.
        float r[4] = {c.rect[0], c.rect[1], c.rect[2], c.rect[3]};
        // Starts at a value that is neither 0 nor 1, so a function that forgot to set the flag
        // would be noticed.
        short widthLimited = -1;
        float scale = ZIM_FloatPositionRectInRect(c.target[0], c.target[1], c.target[2], c.target[3], r[0], r[1], r[2],
                                                  r[3], c.centre, widthLimited);
        EXPECT_FLOAT_EQ(scale, c.wantScale);
        EXPECT_EQ(widthLimited, c.wantWidthLimited);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(r[i], c.wantRect[i]) << "coordinate " << i;
    }
}

// Fixed holds 16 bits of whole number and 16 bits of fraction, so 2.5 becomes 163840. The cast
// drops what is left below 1/65536.
Fixed F(float v)
{
    return static_cast<Fixed>(v * 65536.0f);
}

TEST(RectFitting, FixedGivesTheSameResultsInSixteenSixteen)
{
    for (const auto& c : kFits) {
        Fixed r[4] = {F(c.rect[0]), F(c.rect[1]), F(c.rect[2]), F(c.rect[3])};
        short widthLimited = -1;
        Fixed scale = ZIM_FixedPositionRectInRect(F(c.target[0]), F(c.target[1]), F(c.target[2]), F(c.target[3]),
                                                  r[0], r[1], r[2], r[3], c.centre, widthLimited);
        // Compared exactly, which works because the table's scales and coordinates have an exact
        // 16.16 form.
        EXPECT_EQ(scale, F(c.wantScale));
        EXPECT_EQ(widthLimited, c.wantWidthLimited);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(r[i], F(c.wantRect[i])) << "coordinate " << i;
    }
}

TEST(RectFitting, FixedSurvivesAnEmptyRectangle)
{
    // A rectangle without width: the division saturates instead of trapping.
    Fixed top = 0, left = F(5), bottom = F(10), right = F(5);
    short widthLimited = -1;
    // The height ratio is 100/10 = 10. The width ratio divides by 0 and saturates to a very large
    // value, so the height decides, and a width of 0 stays 0 after scaling.
    Fixed scale = ZIM_FixedPositionRectInRect(0, 0, F(100), F(100), top, left, bottom, right, 0, widthLimited);
    EXPECT_EQ(widthLimited, 0);
    EXPECT_EQ(scale, F(10));
    EXPECT_EQ(bottom, F(100));
    EXPECT_EQ(right, F(5));
}

// The vertical half sits in the low 16 bits. Both values go through uint16_t first, since the sign
// bits of a negative v would otherwise run over h: v = -100 has to give just 0xFF9C.
int32_t PackPoint(short v, short h)
{
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(h)) << 16) | static_cast<uint16_t>(v));
}

TEST(RectFitting, PackedPointsFitCentreAndRoundDown)
{
    struct Case {
        Rect target;
        Rect rect;
        Rect want;
    } const cases[] = {
        {{10, 20, 110, 220}, {0, 0, 50, 50}, {10, 70, 110, 170}},
        // 10/3 in 16.16 leaves the bottom just under 10: rounded down to 9.
        {{0, 0, 10, 10}, {0, 0, 3, 3}, {0, 0, 9, 10}},
        // Negative coordinates: the horizontal half of the point is its high 16 bits.
        {{-100, -50, 0, 50}, {0, 0, 10, 10}, {-100, -50, 0, 50}},
    };
    for (const auto& c : cases) {
        int32_t tl = PackPoint(c.target.top, c.target.left);
        int32_t br = PackPoint(c.target.bottom, c.target.right);
        Rect r = c.rect;
        // These two functions always centre and have to agree. They change the rectangle in place,
        // hence a copy for the one and a copy for the other.
        ZIM_PositionRectInRect(tl, br, &r);
        Rect x = c.rect;
        ZIM_XRectPositionRectInRect(tl, br, &x);
        for (const Rect* got : {&r, &x}) {
            EXPECT_EQ(got->top, c.want.top);
            EXPECT_EQ(got->left, c.want.left);
            EXPECT_EQ(got->bottom, c.want.bottom);
            EXPECT_EQ(got->right, c.want.right);
        }
    }
}

// The destination takes on the source's size around its own centre; where the source lies does not
// matter. In the first row (100 - 11) / 2 gives 44 and (100 - 21) / 2 gives 39. For the difference
// of -5 the division gives -2, where a right shift would give -3.
TEST(RectFitting, CenterRectAndResize)
{
    struct Case {
        Rect dest;
        Rect source;
        Rect want;
    } const cases[] = {
        {{0, 0, 100, 100}, {0, 0, 11, 21}, {44, 39, 55, 60}},
        {{10, 20, 30, 60}, {5, 5, 15, 25}, {15, 30, 25, 50}},
        // A larger source: the difference is negative and halves toward zero.
        {{0, 0, 10, 10}, {0, 0, 15, 15}, {-2, -2, 13, 13}},
    };
    for (const auto& c : cases) {
        Rect d = c.dest;
        EXPECT_EQ(ZIM_CenterRectAndResize(&d, &c.source), &d);
        EXPECT_EQ(d.top, c.want.top);
        EXPECT_EQ(d.left, c.want.left);
        EXPECT_EQ(d.bottom, c.want.bottom);
        EXPECT_EQ(d.right, c.want.right);
    }
}

// --- Calendar time (the tests run with TZ=UTC) ------------------------------------------------

constexpr long kJan1st2008 = 1199145600;  // 2008-01-01 00:00:00 UTC

TEST(CalendarTime, MkTimeCountsHourMinuteSecondFromOne)
{
    // For hour, minute and second both 0 and 1 mean the first, so the first two rows are the same
    // midnight. Hour 13 is noon, and 24:60:60 is the last second of the day. 29 February lies 31 +
    // 28 = 59 days after 1 January.
    struct Case {
        short day, month, year, hour, minute, second;
        long want;
    } const cases[] = {
        {1, 1, 2008, 0, 0, 0, kJan1st2008},
        {1, 1, 2008, 1, 1, 1, kJan1st2008},
        {1, 1, 2008, 13, 1, 1, kJan1st2008 + 12 * 3600},
        {1, 1, 2008, 0, 31, 0, kJan1st2008 + 30 * 60},
        {29, 2, 2008, 24, 60, 60, kJan1st2008 + 59 * 86400 + 23 * 3600 + 59 * 60 + 59},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZIM_MkTime(c.day, c.month, c.year, c.hour, c.minute, c.second), c.want)
            << c.day << "." << c.month << "." << c.year << " " << c.hour << ":" << c.minute << ":" << c.second;
}

TEST(CalendarTime, MkTimeStrReadsTheCellsOfRowOne)
{
    // Tabs part the cells in the order day, month, year, hour, minute, second, and the return
    // character ends the row. Hour 13 counts from one and so means noon.
    CString full(const_cast<char*>("1\t1\t2008\t13\t1\t1\rignored\trow"));
    EXPECT_EQ(ZIM_MkTimeStr(&full), kJan1st2008 + 12 * 3600);
    // Missing time cells give midnight, the same as zeros.
    CString dateOnly(const_cast<char*>("2\t1\t2008"));
    EXPECT_EQ(ZIM_MkTimeStr(&dateOnly), kJan1st2008 + 86400);
    EXPECT_EQ(ZIM_MkTimeStr(nullptr), -1);
}

// Differences are the second time minus the first, so an earlier second time gives a negative
// result. Days are whole days: 47 hours make 1 and 48 make 2.
TEST(CalendarTime, Differences)
{
    EXPECT_EQ(ZIM_DifferenzTimeDays(kJan1st2008, kJan1st2008 + 47 * 3600), 1);
    EXPECT_EQ(ZIM_DifferenzTimeDays(kJan1st2008 + 47 * 3600, kJan1st2008), -1);  // toward zero
    EXPECT_EQ(ZIM_DifferenzTimeDays(kJan1st2008, kJan1st2008 + 48 * 3600), 2);
    EXPECT_DOUBLE_EQ(ZIM_DifferenzTime(100, 40), -60.0);
    // The clock is read before and after the call, so the test also holds when a second passes in
    // between.
    long before = static_cast<long>(time(nullptr));
    long now = ZIM_Curtime();
    EXPECT_GE(now, before);
    EXPECT_LE(now, static_cast<long>(time(nullptr)));
}

}  // namespace
