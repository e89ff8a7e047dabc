// The formatting dialect: named directives, C conversions read by their real type and
// bounded to their scratch buffer, "%%", the 8-bit and UTF-16 walks, the one-value
// formatters and the conversion helpers.
#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "testing.h"

#include "IOS_String.h"
#include "foundation/UFixedValue.h"
#include "foundation/UString.h"
#include "foundation/UWString.h"
#include "foundation/UZIM_DebugLog.h"
#include "foundation/ZIM_FileNames.h"
#include "foundation/ZIM_Format.h"
#include "foundation/ZIM_globale.h"
#include "qm_test_support.h"

namespace {

// The functions under test take non-const unsigned short pointers while the tests write char16_t
// literals. The cast drops the const, so such a text may only be read through the result.
unsigned short* W(const char16_t* s)
{
    return reinterpret_cast<unsigned short*>(const_cast<char16_t*>(s));
}

// The 8-bit walk's result as a std::string.
std::string Fmt(const char* format, ...)
{
    CString out;
    va_list args;
    va_start(args, format);
    short r = ZIM_Vsprintf(out, T(format), args);
    va_end(args);
    // Every format given to Fmt must succeed; a failure is reported with its format text here,
    // before the caller compares the result.
    EXPECT_EQ(r, 1) << format;
    return out.Get();
}

// The UTF-16 walk's result.
std::u16string FmtW(const char16_t* format, ...)
{
    // Starting with "old" shows in every use that the walk replaces its output rather than
    // appending to it.
    CWString out(W(u"old"));
    va_list args;
    va_start(args, format);
    short r = ZIM_VsprintfW(out, W(format), args);
    va_end(args);
    EXPECT_EQ(r, 1);
    return std::u16string(reinterpret_cast<const char16_t*>(out.Get()), static_cast<size_t>(out.Len()));
}

std::u16string U16(const std::string& ascii)
{
    // Each char is widened to one unit, which is correct for ASCII only; Mac Roman bytes above
    // 0x7F would need a real conversion.
    return std::u16string(ascii.begin(), ascii.end());
}

// The hook takes no argument, so the name it is to return has to be held in a global.
const char* gName = nullptr;
const char* NameHook()
{
    return gName;
}

// Restores the application-name hook whatever a test did.
class ApplicationName : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The hook outlives a test, so it is removed here even when an ASSERT has ended the test
        // body early.
        ZIM_SetApplicationNameHook(nullptr);
        gName = nullptr;
    }
};

// A host measure that writes its value and the unit it was asked for.
class FakeMeasure final : public IOS_FixedValue {
public:
    void Release() override { delete this; }
    short Set(IOS_FixedValue*) override { return 0; }
    short Add(IOS_FixedValue*) override { return 0; }
    short Sub(IOS_FixedValue*) override { return 0; }
    short Div(IOS_FixedValue*) override { return 0; }
    short Mult(IOS_FixedValue*) override { return 0; }
    short Equal(IOS_FixedValue*) override { return 0; }
    short NotEqual(IOS_FixedValue*) override { return 0; }
    short LessThan(IOS_FixedValue*) override { return 0; }
    short GreaterThan(IOS_FixedValue*) override { return 0; }
    short SetWithChar(char*) override { return 0; }
    short ConvertToChar(IOS_String* text, long unit) override
    {
        static const char* const kUnits[] = {"12.5 mm", "50%", "45 deg", "12.5"};
        // The mask keeps the index within the four texts. They depend on the unit alone, so a
        // wrong unit code shows as a wrong text.
        text->Set(T(kUnits[unit & 3]));
        return 0;
    }
    short SetWithFixed(long) override { return 0; }
    long GetAsFixed() override { return 0; }
    short SetWithDouble(double) override { return 0; }
    double GetAsDouble() override { return 0.0; }
    short SetWithInt32(long) override { return 0; }
    long GetAsInt32() override { return 0; }
    short Round() override { return 0; }
    long Truncate() override { return 0; }
};

IOS_FixedValue* MakeFakeMeasure()
{
    return new FakeMeasure();
}

}  // namespace

// --- Directives ----------------------------------------------------------------------------

TEST(FormatDialect, DirectivesGiveTheirTexts)
{
    // %LF writes a carriage return, not a line feed.
    EXPECT_EQ(Fmt("%s=%ld%LF", "a", 5L), "a=5\r");
    EXPECT_EQ(Fmt("%FD"), "");
    EXPECT_EQ(Fmt("[%FD]%d", 3), "[]3");  // %FD takes no argument
    EXPECT_EQ(Fmt("%FN", ":Disk:Folder:Pic.tif"), "Pic.tif");
    // The closing colon of "Disk:Folder:" is skipped, so the folder's own name is the last
    // element.
    EXPECT_EQ(Fmt("%FN|%FN", "C:\\dir\\file.txt", "Disk:Folder:"), "file.txt|Folder");
    EXPECT_EQ(Fmt("%FN", "Pic.tif"), "Pic.tif");  // a bare name is its own file name
    // A null measure prints as NULL PTR, and each directive still uses up its argument.
    EXPECT_EQ(Fmt("%mm|%AN|%PER", nullptr, nullptr, nullptr), "NULL PTR|NULL PTR|NULL PTR");
    EXPECT_EQ(Fmt("%s|%FN", nullptr, nullptr), "NULL PTR|NULL PTR");
    EXPECT_EQ(Fmt(""), "");
}

namespace {

// The file name behind %FN.
struct FileNameCase {
    const char* path;
    // The expected return value: 1 when an element was found behind a separator, 0 for a bare
    // name, a volume alone or an empty path.
    short found;
    const char* name;  // the path itself when nothing was found
};
// The rows cover colon, drive and network paths. "Disk:Folder:" yields Folder, but "Disk:" has
// nothing behind its volume name and counts as not found.
const FileNameCase kFileNames[] = {
    {":Disk:Folder:Pic.tif", 1, "Pic.tif"},
    {"Disk:Folder:", 1, "Folder"},
    {"C:\\dir\\file.txt", 1, "file.txt"},
    {"\\\\server\\share\\a:b", 1, "a:b"},  // a network path separates with backslashes
    {"\\top", 1, "top"},
    {"Pic.tif", 0, "Pic.tif"},
    {"Disk:", 0, "Disk:"},
    {":", 0, ":"},
    {"", 0, ""},
};

}  // namespace

TEST(FormatDialect, FileNameIsTheLastElementOfThePath)
{
    for (const auto& c : kFileNames) {
        CString path(T(c.path));
        CString name(T("untouched"));
        // The call with a separate output has to come first, because the one with a null output
        // below overwrites path.
        EXPECT_EQ(ZIM_ExtractFileName(path, &name), c.found) << c.path;
        // When nothing is found the output keeps its earlier text, so a caller must look at the
        // return value.
        EXPECT_STREQ(name.Get(), c.found ? c.name : "untouched") << c.path;
        EXPECT_STREQ(path.Get(), c.path);
        EXPECT_EQ(ZIM_ExtractFileName(path, nullptr), c.found) << c.path;
        // A null output makes the path itself the result. When nothing was found it stays whole,
        // which is why those rows repeat the path as their name.
        EXPECT_STREQ(path.Get(), c.name) << c.path;  // in place
    }
}

TEST(FormatDialect, EmptyOrNullFormatGivesEmptyTextAndOne)
{
    CString out(T("old"));
    EXPECT_EQ(ZIM_Sprintf(out, T("")), 1);
    EXPECT_STREQ(out.Get(), "");
    out.Set(T("old"));
    // A null format counts as an empty one: it succeeds and clears the output instead of leaving
    // "old" in it.
    EXPECT_EQ(ZIM_Sprintf(out, nullptr), 1);
    EXPECT_STREQ(out.Get(), "");
}

TEST(FormatDialect, LettersThatStartNoDirectivePrintThemselvesAndTakeNoArgument)
{
    EXPECT_EQ(Fmt("%Ax"), "Ax");
    // The per-cent signs disappear and the letters stay. The only argument, 7, must still be there
    // for the final %d, which proves that nothing before it took one.
    EXPECT_EQ(Fmt("%Ax%Fy%Lz%Mq%Nr%Ps%Sv%Tw%mk%d", 7), "AxFyLzMqNrPsSvTwmk7");
    // Near misses of directive names fall back to the same rule.
    EXPECT_EQ(Fmt("%Lf %NAM %TIM %PE %STR %d", 8), "Lf NAM TIM PE STR 8");
}

TEST_F(ApplicationName, NameComesFromTheInstalledHook)
{
    EXPECT_EQ(Fmt(":TEMP:%NAME_Log.txt"), ":TEMP:_Log.txt");  // no application object yet
    gName = "Quillmoor";
    ZIM_SetApplicationNameHook(NameHook);
    EXPECT_EQ(Fmt(":TEMP:%NAME_Log.txt"), ":TEMP:Quillmoor_Log.txt");
    // An installed hook that returns null gives the same empty text as no hook at all.
    gName = nullptr;
    EXPECT_EQ(Fmt("[%NAME]"), "[]");
}

TEST(FormatDialect, TimeIsTheCurrentAnsiDate)
{
    // The clock is read on both sides of the call because the second may change in between; either
    // date is then accepted.
    time_t before = time(nullptr);
    std::string got = Fmt("%TIME");
    time_t after = time(nullptr);
    CString a, b;
    a.ToAnsiDate(static_cast<long>(before));
    b.ToAnsiDate(static_cast<long>(after));
    EXPECT_TRUE(got == a.Get() || got == b.Get()) << got;
    // 24 characters is the length of the C library's ctime layout without its newline.
    EXPECT_EQ(got.size(), 24u);
}

TEST(FormatDialect, StringListItemTakesNoArgument)
{
    // The expected text comes from CString's own string-list constructor, so the test holds
    // whatever text that list item has.
    CString item(30003L, 13L);
    EXPECT_EQ(Fmt("%STR(30003,13)!"), std::string(item.Get()) + "!");
    CString other(1L, 2L);
    // The space after the comma is accepted, and 9 still reaches %d because the numbers in
    // brackets belong to the format.
    EXPECT_EQ(Fmt("%STR(1, 2)%d", 9), std::string(other.Get()) + "9");
    // Without ")" the rest of the format belongs to the directive.
    EXPECT_EQ(Fmt("%STR(1,2"), std::string(other.Get()));
}

TEST(FormatDialect, FixedPointValueTakesExactlyOneArgument)
{
    // The integers carry 16 fraction bits: 0x18000 is 98304 / 65536 = 1.5, and 0x644000 is 0x64 =
    // 100 plus 0x4000 / 0x10000 = 0.25. The final 5 shows that each %MM took exactly one argument.
    EXPECT_EQ(Fmt("(xrectfix)Top: %MM,Left %MM,Bottom %MM,Right %MM|%d", 0x00018000, -0x00020000, 0, 0x00644000, 5),
              "(xrectfix)Top: 1.5,Left -2,Bottom 0,Right 100.25|5");
}

TEST(FormatDialect, MeasuresPrintInTheirUnits)
{
    // The creator must be in place before v is built, since v gets its host value from it; the
    // inner block ends v before the old creator returns.
    CFixedValueCreator old = CFixedValue::SetHostValueCreator(MakeFakeMeasure);
    {
        CFixedValue v;
        EXPECT_EQ(Fmt("%mm|%AN|%PER|%d", &v, &v, &v, 4), "12.5 mm|45 deg|50%|4");
    }
    CFixedValue::SetHostValueCreator(old);
}

// --- C conversions ---------------------------------------------------------------------------

TEST(FormatDialect, CConversionsGiveTheCLibraryText)
{
    EXPECT_EQ(Fmt("%5.2f", 3.14159), " 3.14");
    EXPECT_EQ(Fmt("%5.2f%s", 3.14159, "x"), " 3.14x");
    EXPECT_EQ(Fmt("%d", 42), "42");
    EXPECT_EQ(Fmt("%c|%08X|%-10s|", 'q', 0xBEEFu, "left"), "q|0000BEEF|left      |");
    EXPECT_EQ(Fmt("%dx%d", 100, 200), "100x200");  // the x after d joins the conversion and prints as text
    // The h length keeps the low 16 bits: 70000 - 65536 = 4464, and 0x12345 becomes 0x2345.
    EXPECT_EQ(Fmt("%hd|%hx", 70000, 0x12345), "4464|2345");
    EXPECT_EQ(Fmt("%e|%g|%E", 1.5, 0.25, 2.0), "1.500000e+00|0.25|2.000000E+00");
}

TEST(FormatDialect, ArgumentsAreReadByTheirRealType)
{
    // Pointers, longs and doubles mixed with ints: a 32-bit read of any of them would shift
    // every later argument.
    EXPECT_EQ(Fmt("%d %s %5.1f %ld %s", 1, "two", 3.0, 4L, "five"), "1 two   3.0 4 five");
    // These texts need a 64-bit long; reading only 32 bits would change the digits.
    EXPECT_EQ(Fmt("%ld|%lu|%lx|%lX", LONG_MIN, ULONG_MAX, 0x123456789abcdefUL, 0xABCDEF012UL),
              "-9223372036854775808|18446744073709551615|123456789abcdef|ABCDEF012");
    EXPECT_EQ(Fmt("%lf|%li|%lo|%s", 2.5, 1L << 40, 8L, "end"), "2.500000|1099511627776|10|end");
    // A width is a minimum: the nine digits of 0xFFFFFFFFF are all printed although the spec asks
    // for eight.
    EXPECT_EQ(Fmt("%5ld|%-5lu|%08lX|%hu|%s", 3L, 4UL, 0xFFFFFFFFFUL, 65535, "end"),
              "    3|4    |FFFFFFFFF|65535|end");
    EXPECT_EQ(Fmt("%lld|%zu|%jd|%s", 1LL << 50, static_cast<size_t>(7), static_cast<intmax_t>(-1), "end"),
              "1125899906842624|7|-1|end");
    // Each star takes an int of its own ahead of the value: 4 then 7, and 6, 1 then 2.25. The
    // closing "end" would go wrong if one star were missed.
    EXPECT_EQ(Fmt("%*d|%-*.*f|%s", 4, 7, 6, 1, 2.25, "end"), "   7|2.2   |end");
    // "L" behind a width or a precision is a length: a long double for a real, a 64-bit
    // integer otherwise (a bare "%L" starts a name instead).
    EXPECT_EQ(Fmt("%.2Lf|%14Ld|%s", 3.14159L, 5000000000LL, "end"), "3.14|    5000000000|end");
    EXPECT_EQ(FmtW(u"%.2Lf|%14Ld|%s", 3.14159L, 5000000000LL, "end"), u"3.14|    5000000000|end");
    char expected[64];
    int x = 0;
    // The text of a pointer differs between platforms, so the expected value is made by the C
    // library at run time.
    snprintf(expected, sizeof expected, "%p|end", static_cast<void*>(&x));
    EXPECT_EQ(Fmt("%p|%s", static_cast<void*>(&x), "end"), expected);
}

TEST(FormatDialect, DoublePercentPrintsOnePercentAndTakesNoArgument)
{
    EXPECT_EQ(Fmt("100%% done"), "100% done");
    // "%%d" prints as "%d" and takes nothing, which leaves "end" for the %s behind it.
    EXPECT_EQ(Fmt("%d%%|%%d|%s", 50, "end"), "50%|%d|end");
    EXPECT_EQ(Fmt("50%"), "50%");  // a per-cent sign that ends the format stands for itself
}

TEST(FormatDialect, TextThatIsNoConversionPrintsAsItStandsAndTakesNoArgument)
{
    // Unknown specs keep their per-cent sign, unlike the letters that begin a directive name. The
    // 3 passes both of them and reaches %d.
    EXPECT_EQ(Fmt("%y|%5k|%d|%l", 3), "%y|%5k|3|%l");
    // A spec runs to the next letter, so "%l|%d" is one text that is no conversion.
    EXPECT_EQ(Fmt("%l|%d|%s", "end"), "%l|%d|end");
    // The underscore is neither flag nor letter, so the x behind it does not turn the text into a
    // hexadecimal conversion.
    EXPECT_EQ(Fmt("%_x|%d", 4), "%_x|4");
}

TEST(FormatDialect, CountConversionWritesNothing)
{
    int target = 7;
    // %n uses up its pointer but stores nothing through it: target keeps 7, and "end" still lines
    // up with %s.
    EXPECT_EQ(Fmt("ab%n|%s", &target, "end"), "ab|end");
    EXPECT_EQ(target, 7);
}

TEST(FormatDialect, OneConversionIsCutToItsScratchBuffer)
{
    std::string big(5000, 'z');
    // The scratch buffer holds 1024 bytes, one of them for the terminator, so a single conversion
    // gives at most 1023 characters.
    EXPECT_EQ(Fmt("%2000d", 1).size(), 1023u);
    // A width makes this a C conversion and so subject to the cut; the bar behind it is format
    // text and is still written.
    EXPECT_EQ(Fmt("%-3000s|", big.c_str()), std::string(1023, 'z') + "|");
    EXPECT_EQ(Fmt("%.4000f", 1.0).size(), 1023u);
    EXPECT_EQ(Fmt("%*d", 100000, 1).size(), 1023u);
    // A width too large for an int is cut in the same way: 1023 characters of conversion plus the
    // bar make 1024.
    EXPECT_EQ(Fmt("%999999999999999999999d|", 1).size(), 1024u);
    // The %s directive is no C conversion: it appends the whole text.
    EXPECT_EQ(Fmt("%s", big.c_str()), big);
}

// --- CString members and failures ----------------------------------------------------------------

TEST(FormatDialect, CStringSprintfReplacesAndSprintfAddAppends)
{
    CString s(T("old"));
    s.Sprintf(T("%s-%d"), "new", 1);
    EXPECT_STREQ(s.Get(), "new-1");
    // SprintfAdd reports success as 0, while ZIM_Sprintf reports it as 1.
    EXPECT_EQ(s.SprintfAdd(T("+%ld%LF"), 2L), 0);
    EXPECT_STREQ(s.Get(), "new-1+2\r");
    // The string's own text may be an argument.
    s.Sprintf(T("[%s]"), s.Get());
    EXPECT_STREQ(s.Get(), "[new-1+2\r]");
}

TEST(FormatDialect, AnOutputThatCannotGrowIsLeftAlone)
{
    CString out(T("kept"));
    // The 200 characters are far more than "kept" occupies, so storing the result needs the
    // allocation that is made to fail.
    std::string longer(200, 'n');
    // Clearing the error first ensures that the -108 read below comes from this call.
    ZIM_ClearError();
    qm_testing::FailNextAllocations(1);
    EXPECT_EQ(ZIM_Sprintf(out, T("%s"), longer.c_str()), 0);
    // Setting the count to 0 ends the forced failures, so that none is left over for later code.
    qm_testing::FailNextAllocations(0);
    EXPECT_STREQ(out.Get(), "kept");
    EXPECT_EQ(ZIM_GetError(), -108);
}

TEST(FormatDialect, WalksOnSeveralThreadsAtOnceEachGiveTheirOwnText)
{
    std::vector<std::thread> threads;
    // Sized before the threads start. Each thread writes its own element only, so no lock is
    // needed, and the counts are read after all joins.
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &wrong] {
            for (long i = 0; i < 2000; ++i) {
                CString out;
                ZIM_Sprintf(out, T("%ld-%ld-%s"), static_cast<long>(t), i, "x");
                std::string want = std::to_string(t) + "-" + std::to_string(i) + "-x";
                // Mismatches are counted here and checked once on the main thread.
                if (out.Get() == nullptr || want != out.Get())
                    ++wrong[static_cast<size_t>(t)];
            }
        });
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

TEST(FormatDialect, AWalkInsideAWalkHasAWorkTextOfItsOwn)
{
    // A measure's or a hook's text may itself be formatted while the outer walk runs; the
    // outer text must come out whole, and a grown work text is given up after use.
    static CString inner;
    // A lambda without captures converts to the plain function pointer the hook needs. That is why
    // inner is static: it is reachable without a capture and its text stays valid after the hook
    // returns.
    ZIM_SetApplicationNameHook([]() -> const char* {
        ZIM_Sprintf(inner, T("<%ld|%s>"), 7L, "in");
        return inner.Get();
    });
    CString out;
    // The outer walk has written "a" when the hook runs a complete walk of its own giving
    // "<7|in>". With one shared work text the "a" would be lost.
    EXPECT_EQ(ZIM_Sprintf(out, T("a%NAMEb%ld"), 5L), 1);
    EXPECT_STREQ(out.Get(), "a<7|in>b5");
    // This test does not use the ApplicationName fixture, so it has to remove the hook itself.
    ZIM_SetApplicationNameHook(nullptr);

    // 40001 characters force the work text to grow; the short call after it must show nothing left
    // over from the long one.
    std::string big(40000, 'x');
    EXPECT_EQ(ZIM_Sprintf(out, T("%s."), big.c_str()), 1);
    EXPECT_EQ(std::string(out.Get()), big + ".");
    EXPECT_EQ(ZIM_Sprintf(out, T("[%s]"), "small"), 1);
    EXPECT_STREQ(out.Get(), "[small]");
}

namespace {
std::string gLogText;
void CollectLogText(const char* text)
{
    // Appending rather than assigning catches everything the log writes, whether it arrives in one
    // call or in several.
    gLogText += text;
}
}  // namespace

TEST(FormatDialect, DebugLogWritesInTheDialectAndSurvivesFailingMemory)
{
    gLogText.clear();
    ZIM_OpenDebugLogSink(CollectLogText);
    // A typed null, so that the variable argument really is a char pointer when %s reads it.
    const char* none = nullptr;
    ZIM_WriteErrorLog("%s|%ld|%5.1f%%|%s", "a", 2L, 1.5, none);
    EXPECT_EQ(gLogText, "a|2|  1.5%|NULL PTR");
    // Each failed allocation inside the formatting traces itself through the same log: that
    // nested write must not recurse.
    gLogText.clear();
    // The count is large so that the allocations of a nested log write fail as well, not just the
    // first one.
    qm_testing::FailNextAllocations(100000);
    ZIM_WriteErrorLog("lost %ld", 1L);
    qm_testing::FailNextAllocations(0);
    // A line that could not be formatted is dropped whole; no part of it reaches the sink.
    EXPECT_EQ(gLogText, "");
    // Sink and error state are shared by the whole program, so both are put back for the tests
    // that follow.
    ZIM_CloseDebugLogSink();
    ZIM_ClearError();
}

// --- The UTF-16 walk -------------------------------------------------------------------------------

TEST(FormatDialectWide, StringsAndDirectives)
{
    // The literal is split because a hex escape takes every hex digit that follows: "\x8Ab" would
    // be read as one escape. Byte 0x8A is a with diaeresis in Mac Roman, U+00E4.
    EXPECT_EQ(FmtW(u"%S|%s", W(u"\u20ACuro"), "\x8A" "b"), u"\u20ACuro|\u00E4b");  // s is Mac Roman
    EXPECT_EQ(FmtW(u"%s=%ld%LF", "a", 5L), u"a=5\r");
    EXPECT_EQ(FmtW(u"%mm|%S|%s", nullptr, nullptr, nullptr), u"NULL PTR|NULL PTR|NULL PTR");
    EXPECT_EQ(FmtW(u"100%% done"), u"100% done");
    EXPECT_EQ(FmtW(u""), u"");
}

TEST(FormatDialectWide, SprintfWReplacesTheTextOrLeavesItOnFailure)
{
    CWString out(W(u"kept"));
    EXPECT_EQ(ZIM_SprintfW(out, W(u"%d-%S"), 1, W(u"x")), 1);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(out.Get())), u"1-x");
    // As in the 8-bit walk, a null format is a success that empties the output.
    EXPECT_EQ(ZIM_SprintfW(out, nullptr), 1);
    EXPECT_EQ(out.Len(), 0);

    out.Set(W(u"kept"));
    qm_testing::FailNextAllocations(1);
    EXPECT_EQ(ZIM_SprintfW(out, W(u"%s"), "new"), 0);
    qm_testing::FailNextAllocations(0);
    // The failed call answered 0 and must not have cleared or half replaced the old text.
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(out.Get())), u"kept");
}

TEST(FormatDialectWide, FileAndStringListNamesAreNoDirectives)
{
    // F drops the per-cent sign, S is the UTF-16 string, M is a C spec letter.
    EXPECT_EQ(FmtW(u"%FN|%FD|%d", 1), u"FN|FD|1");
    // %S takes the argument and prints "x"; the remaining "TR(1,2)" is ordinary text.
    EXPECT_EQ(FmtW(u"%STR(1,2)", W(u"x")), u"xTR(1,2)");
    // %MM keeps its per-cent sign here because it is handled as a spec that is no conversion. It
    // takes no argument, so 2 goes to %d.
    EXPECT_EQ(FmtW(u"%MM|%d", 2), u"%MM|2");
    EXPECT_EQ(FmtW(u"%Ax%Ly%Nz%Pq%Tr%ms"), u"AxLyNzPqTrms");
}

TEST_F(ApplicationName, WideNameIsConvertedFromMacRoman)
{
    gName = "Caf\x8E";  // Mac Roman e acute
    ZIM_SetApplicationNameHook(NameHook);
    // Byte 0x8E has to become U+00E9; widening the byte unchanged would give the control character
    // U+008E.
    EXPECT_EQ(FmtW(u":TEMP:%NAME_Log.txt"), u":TEMP:Caf\u00E9_Log.txt");
}

TEST(FormatDialectWide, ConversionsReadRealTypesAndAreCutToTheirBuffer)
{
    EXPECT_EQ(FmtW(u"%d %s %5.1f %ld %lu %S", 1, "two", 3.0, 4L, ULONG_MAX, W(u"five")),
              u"1 two   3.0 4 18446744073709551615 five");
    EXPECT_EQ(FmtW(u"%5.2f|%08X|%-4s|", 3.14159, 255u, "ab"), u" 3.14|000000FF|ab  |");
    // The scratch buffer of this walk holds 2048 units, so the cut comes at 2047 instead of 1023.
    EXPECT_EQ(FmtW(u"%3000d", 1).size(), 2047u);
    EXPECT_EQ(FmtW(u"%\u00E9d|%d", 5), u"%\u00E9d|5");  // a unit beyond ASCII makes no spec
}

// --- One-value formatters ----------------------------------------------------------------------------

TEST(FormatDialectWide, SprintfValueFormatsOneValue)
{
    unsigned short buf[64];
    // The return value counts the units written without the terminator: three spaces and "42" make
    // 5.
    EXPECT_EQ(OS_SprintfValue(buf, 64, W(u"%5ld"), 42), 5);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(buf)), u"   42");
    EXPECT_EQ(OS_SprintfValue(buf, 64, W(u"%08X"), -1), 8);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(buf)), u"FFFFFFFF");  // an int spec takes 32 bits
    // The value parameter is a long, so a string travels as its address; this needs a long as wide
    // as a pointer. The Mac Roman bytes are converted on the way.
    EXPECT_EQ(OS_SprintfValue(buf, 64, W(u"%s"), reinterpret_cast<long>("\x8A!")), 2);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(buf)), u"\u00E4!");
    EXPECT_EQ(OS_SprintfValueDouble(buf, 64, W(u"%5.2f"), 3.14159), 5);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(buf)), u" 3.14");
    // A doubled per-cent sign needs no value, so the 0 passed along is ignored.
    EXPECT_EQ(OS_SprintfValue(buf, 64, W(u"%% d"), 0), 3);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(buf)), u"% d");
}

TEST(FormatDialectWide, SprintfValueCutsOrRefuses)
{
    unsigned short buf[8];
    buf[0] = 'x';
    // The capacity includes the terminator: 3 units leave room for "12". The result is the length
    // after the cut, not the 5 that snprintf would report.
    EXPECT_EQ(OS_SprintfValue(buf, 3, W(u"%d"), 12345), 2);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(buf)), u"12");
    // A known unit is stored so that the zero found afterwards must have been written by the call.
    buf[0] = 'x';
    EXPECT_LT(OS_SprintfValue(buf, 8, W(u"%y"), 1), 0);
    EXPECT_EQ(buf[0], 0);  // emptied first
    // A star would need a second argument, and this function has only one value to give, so the
    // spec is refused.
    EXPECT_LT(OS_SprintfValue(buf, 8, W(u"%*d"), 1), 0);
    // With a capacity of 0 not even the terminator fits, so the call is refused without an output.
    EXPECT_LT(OS_SprintfValue(buf, 0, W(u"%d"), 1), 0);
    EXPECT_LT(OS_SprintfValue(buf, 8, nullptr, 1), 0);
}

// --- Spec and directive helpers -----------------------------------------------------------------------

namespace {

struct SpecCase {
    const char* after;  // text after the "%"
    const char* spec;
    // The length counts the per-cent sign that the function puts in front: "5.2f" gives "%5.2f",
    // which is 5.
    long length;
};
// A spec runs through flags, digits, blanks and even a second per-cent sign up to a letter, so "%
// done" gives "%% d". "dx" and "ld" keep both letters, while "lu" stops after the l. Without any
// letter the copy runs to the end of the text.
const SpecCase kSpecs[] = {
    {"5.2f rest", "%5.2f", 5}, {"c", "%c", 2},       {"08X;", "%08X", 4},  {"-10s|", "%-10s", 5},
    {"% done", "%% d", 4},     {"hd!", "%hd", 3},    {"dx", "%dx", 3},     {"ld", "%ld", 3},
    {"12", "%12", 3},          {"", "%", 1},         {"lu", "%l", 2},
};

}  // namespace

TEST(FormatDialect, GetFormatStrCopiesOneSpec)
{
    for (const auto& c : kSpecs) {
        char spec[kZIMFormatSpecMax];
        EXPECT_EQ(ZIM_Sprintf_GetFormatStr(spec, T(c.after)), c.length) << c.after;
        EXPECT_STREQ(spec, c.spec) << c.after;

        std::u16string after = U16(c.after);
        unsigned short wspec[kZIMFormatSpecMax];
        unsigned short last = 0;
        // The UTF-16 version must cut the same specs with the same lengths, and it also reports
        // the last unit it copied.
        EXPECT_EQ(ZIM_Sprintf_GetFormatStrW(wspec, W(after.c_str()), &last), c.length) << c.after;
        EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(wspec)), U16(c.spec)) << c.after;
        EXPECT_EQ(last, static_cast<unsigned char>(c.spec[strlen(c.spec) - 1])) << c.after;
    }
}

TEST(FormatDialect, GetFormatStrNeverWritesPastItsSpecBuffer)
{
    std::string longSpec(1000, '1');
    longSpec += "d";
    char spec[kZIMFormatSpecMax + 8];
    // The buffer is 8 bytes longer than the limit and filled with a marker, so a write past the
    // limit would change the byte checked at the end.
    memset(spec, 'q', sizeof spec);
    // The returned length is that of the whole spec, 1 + 1000 + 1 = 1002, although the copy is
    // shorter; a caller can thus step over all of it in the format.
    EXPECT_EQ(ZIM_Sprintf_GetFormatStr(spec, T(longSpec.c_str())), 1002);
    EXPECT_EQ(strlen(spec), static_cast<size_t>(kZIMFormatSpecMax - 1));
    EXPECT_EQ(spec[kZIMFormatSpecMax], 'q');
}

TEST(FormatDialect, IsFormatterAdvancesOnlyOnAMatch)
{
    char text[] = "LFabc";
    char* pos = text;
    // "LX" agrees in its first letter and fails at the second. The position must not have moved,
    // so that the next name can be tried from the same place.
    EXPECT_EQ(ZIM_Sprintf_Is_Formatter(&pos, T("LX")), 0);
    EXPECT_EQ(pos, text);
    EXPECT_EQ(ZIM_Sprintf_Is_Formatter(&pos, T("LF")), 1);
    EXPECT_EQ(pos, text + 2);
    // The position now stands at "abc", which ends before the fourth letter; the terminator counts
    // as a mismatch and stops the comparison.
    EXPECT_EQ(ZIM_Sprintf_Is_Formatter(&pos, T("abcd")), 0);  // longer than the text

    std::u16string wide = u"TIMEx";
    unsigned short* wpos = W(wide.c_str());
    EXPECT_EQ(ZIM_Sprintf_Is_FormatterW(&wpos, W(u"TIMX")), 0);
    EXPECT_EQ(ZIM_Sprintf_Is_FormatterW(&wpos, W(u"TIME")), 1);
    // After the match the position is at the first unit behind the name, where the walk goes on.
    EXPECT_EQ(*wpos, 'x');
}
