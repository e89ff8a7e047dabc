// The UTF-16 string engine IUNI_WString: storage and growth, editing with its bounds and
// out-of-memory behaviour, search and replace, trimming, wildcard find-and-replace (with
// surrogate pairs kept whole and the ask hook), conversions out, the table view and the
// type-7 stream payload.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "testing.h"

#include "foundation/IUNI_WString.h"
#include "foundation/IUNI_WStringReplaceWildHook.h"
#include "foundation/UStreamHandle.h"
#include "foundation/UWString.h"
#include "foundation/UZIM_DebugLog.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "foundation/ZIM_globale.h"
#include "wide_text_support.h"

using wide_test::C;
using wide_test::U8;

namespace {

// An engine holding text, for the tables below.
struct Text {
    explicit Text(unsigned short* units) { s.Set(units, -1); }
    IUNI_WString s;
};

class WideEngineMemory : public ::testing::Test {
protected:
    void TearDown() override
    {
        qm_testing::FailNextAllocations(0);
        qm_testing::SetAlwaysMoveOnResize(false);
    }
};

}  // namespace

// --- Storage ------------------------------------------------------------------------------

TEST(WideEngineStorage, StartsEmptyWithRoomFor63Units)
{
    IUNI_WString s;
    EXPECT_FALSE(s.IsConstructFailed());
    EXPECT_EQ(s.Len(), 0);
    EXPECT_EQ(s.GetSize(), 63);
    EXPECT_EQ(s.IsNil(), 1);
    EXPECT_EQ(s.IsDigit(), 1) << "every unit of no units passes";
    EXPECT_EQ(s.LastChar(), 0);
    EXPECT_EQ(s.LastCharOffset(), 0);
}

// A new string holds its 64 units from the start: a caller writes 63 units and the zero unit
// straight into Get() without asking anything first, and reads them back. The buffer is the
// storage block's address and stays put while the text fits: asking the size, writing a
// unit, or setting or adding a text within the 63 units never moves it. Sizing is another
// matter: SetSize grows whenever its count, taken as at least 64, exceeds the room (below).
TEST(WideEngineStorage, ANewStringsBufferHolds63UnitsAndStaysPutWhileTheTextFits)
{
    // What lies behind the string in memory, to show that nothing is written past it.
    struct Guarded {
        IUNI_WString s;
        unsigned short behind[96];
    };
    auto g = std::make_unique<Guarded>();
    std::fill(std::begin(g->behind), std::end(g->behind), static_cast<unsigned short>(0xBEEF));
    unsigned short* buffer = g->s.Get();
    std::string want;
    for (long i = 0; i < 63; ++i) {
        buffer[i] = static_cast<unsigned short>('A' + i % 26);
        want += static_cast<char>('A' + i % 26);
    }
    buffer[63] = 0;
    EXPECT_EQ(g->s.Len(), 63);
    EXPECT_EQ(U8(g->s), want);
    EXPECT_TRUE(std::all_of(std::begin(g->behind), std::end(g->behind), [](unsigned short u) { return u == 0xBEEF; }))
        << "the units went into the string's own storage";

    const std::vector<std::pair<const char*, std::function<void(IUNI_WString&)>>> keepTheBuffer = {
        {"size asked", [](IUNI_WString& s) { EXPECT_EQ(s.GetSize(), 63); }},
        {"unit written", [](IUNI_WString& s) { s.SetChar(62, 'z'); }},
        {"short text set", [](IUNI_WString& s) { EXPECT_EQ(s.Set(W(u"abc"), -1), 0); }},
        {"63 units set", [](IUNI_WString& s) {
             std::vector<unsigned short> text(63, 'y');
             text.push_back(0);
             EXPECT_EQ(s.Set(text.data(), -1), 0);
         }},
        {"appended", [](IUNI_WString& s) {
             std::vector<unsigned short> text(61, 'x');
             text.push_back(0);
             EXPECT_EQ(s.Add(text.data(), 0), 61);
             EXPECT_EQ(s.Add(W(u"!"), 0), 62);
         }},
        {"inserted", [](IUNI_WString& s) {
             s.Set(W(u"ab"), -1);
             s.Insert(1, W(u"xyz"));
         }},
        {"number set", [](IUNI_WString& s) { EXPECT_EQ(s.SetValue(-1234567), 0); }},
        {"8-bit text set", [](IUNI_WString& s) { EXPECT_EQ(s.SetASCII(C("Bild.tif"), -1), 0); }},
    };
    for (const auto& [name, op] : keepTheBuffer) {
        SCOPED_TRACE(name);
        IUNI_WString s;
        unsigned short* first = s.Get();
        op(s);
        EXPECT_EQ(s.Get(), first);
        EXPECT_EQ(s.GetSize(), 63);
    }

    // One unit more than the room holds needs a new block.
    IUNI_WString s;
    std::vector<unsigned short> text(64, 'w');
    text.push_back(0);
    EXPECT_EQ(s.Set(text.data(), -1), 0);
    EXPECT_EQ(s.Len(), 64);
}

// Units written one by one into a new string, from the far end of its room back to the
// start, make the text; a unit written alone ends at the zeros behind it.
TEST(WideEngineStorage, EveryUnitWithinTheRoomOfANewStringCanBeWritten)
{
    for (const char* first : {"", "ab"}) {
        SCOPED_TRACE(first);
        IUNI_WString s;
        if (*first != 0)
            s.SetUTF8(C(first));
        EXPECT_EQ(U8(s), first);
        for (long i = 62; i >= 0; --i)
            s.SetChar(i, static_cast<unsigned short>('A' + i % 26));
        s.SetChar(63, 0);
        std::string want;
        for (long i = 0; i < 63; ++i)
            want += static_cast<char>('A' + i % 26);
        EXPECT_EQ(U8(s), want);
        EXPECT_EQ(s.GetChar(62), 'A' + 62 % 26);
    }

    IUNI_WString one;
    one.SetChar(0, 'q');
    EXPECT_EQ(U8(one), "q");
    IUNI_WString far;
    far.SetChar(40, 'q');
    EXPECT_EQ(far.Len(), 0);
    EXPECT_EQ(far.GetChar(40), 'q');
    IUNI_WString beyond;
    beyond.SetChar(64, 'q');
    EXPECT_EQ(beyond.GetChar(64), 0) << "beyond the room: ignored";
}

// SetSize takes any count below 64 as 64: whenever that exceeds the room, the block grows
// to twice it (64 x 4 + 2 bytes, room for 128 units) and the buffer is read again from the
// block, which may have moved; the text up to the count stays.
TEST(WideEngineStorage, SetSizeGrowsWhenSixtyFourUnitsOrTheCountExceedTheRoom)
{
    struct Case {
        long size;
        long room;  // GetSize afterwards, starting from a new string's 63
    };
    const Case cases[] = {{0, 128}, {3, 128}, {10, 128}, {63, 128}, {64, 128}, {65, 130}, {100, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        IUNI_WString s;
        ASSERT_EQ(s.GetSize(), 63);
        s.Set(W(u"ab"), -1);
        EXPECT_EQ(s.SetSize(c.size), 0);
        EXPECT_EQ(s.GetSize(), c.room);
        EXPECT_EQ(U8(s), std::string("ab").substr(0, static_cast<size_t>(c.size)));
    }

    // Once the room holds 64 units, a small size keeps the block where it is.
    IUNI_WString s;
    ASSERT_EQ(s.SetSize(10), 0);
    unsigned short* grown = s.Get();
    EXPECT_EQ(s.SetSize(10), 0);
    EXPECT_EQ(s.SetSize(128), 0);
    EXPECT_EQ(s.Get(), grown);
    EXPECT_EQ(s.GetSize(), 128);
}

TEST_F(WideEngineMemory, SetSizeReadsTheBufferAgainAfterTheBlockMoved)
{
    IUNI_WString s;
    s.Set(W(u"abc"), -1);
    unsigned short* first = s.Get();
    qm_testing::SetAlwaysMoveOnResize(true);
    EXPECT_EQ(s.SetSize(10), 0);
    qm_testing::SetAlwaysMoveOnResize(false);
    EXPECT_NE(s.Get(), first) << "the block moved";
    EXPECT_EQ(U8(s), "abc");
    EXPECT_EQ(s.GetSize(), 128);
}

TEST(WideEngineStorage, SetSizeDoublesWhenItGrowsAndCutsALongerText)
{
    IUNI_WString s;
    EXPECT_EQ(s.SetSize(100), 0);
    EXPECT_EQ(s.GetSize(), 200);
    s.Set(W(u"abcdef"), -1);
    EXPECT_EQ(s.SetSize(3), 0);
    EXPECT_EQ(U8(s), "abc");
    EXPECT_EQ(s.GetSize(), 200) << "a shorter size keeps the storage";
    EXPECT_EQ(s.SetSize(-1), kZIMErr_ParamErr);
    EXPECT_EQ(U8(s), "abc");
}

TEST(WideEngineStorage, SetSizesTheStorageToTheWholeTextButAddingKeepsSlack)
{
    std::vector<unsigned short> longText(150, 'p');
    longText.push_back(0);
    IUNI_WString set;
    EXPECT_EQ(set.Set(longText.data(), -1), 0);
    EXPECT_EQ(set.Len(), 150);
    EXPECT_EQ(set.GetSize(), 150) << "a whole text set at once gets no growth slack";
    EXPECT_EQ(U8(set), std::string(150, 'p'));
    EXPECT_EQ(set.Add(W(u"q"), 0), 151) << "and still grows when added to";
    EXPECT_EQ(U8(set), std::string(150, 'p') + "q");
    const long afterAdd = set.GetSize();
    EXPECT_GT(afterAdd, 151);
    EXPECT_EQ(set.Set(W(u"short"), -1), 0);
    EXPECT_EQ(set.GetSize(), afterAdd) << "a shorter text keeps the storage";

    IUNI_WString grown;
    EXPECT_EQ(grown.SetSize(150), 0);
    EXPECT_EQ(grown.GetSize(), 300) << "an explicit size keeps its slack";
}

TEST(WideEngineStorage, AppendingAndInsertingPastTheFirstRoomGrowWithSlack)
{
    // Appending and inserting beyond the 63 units ask for 256 units of slack (SetSize doubles
    // that), and a shorter text then keeps the grown storage.
    std::vector<unsigned short> sixty(60, 'a');
    sixty.push_back(0);
    IUNI_WString s;
    EXPECT_EQ(s.Set(sixty.data(), -1), 0);
    EXPECT_EQ(s.Add(W(u"defgh"), 0), 65);
    EXPECT_EQ(U8(s), std::string(60, 'a') + "defgh");
    EXPECT_EQ(s.GetSize(), 2 * (65 + 256));
    EXPECT_EQ(s.Set(W(u"xy"), -1), 0);
    EXPECT_EQ(U8(s), "xy");
    EXPECT_EQ(s.GetSize(), 2 * (65 + 256));

    IUNI_WString inserted;
    EXPECT_EQ(inserted.Set(sixty.data(), -1), 0);
    inserted.Insert(1, W(u"0123456789"));
    EXPECT_EQ(U8(inserted), "a0123456789" + std::string(59, 'a'));
    EXPECT_EQ(inserted.GetSize(), 2 * (70 + 257));
}

TEST(WideEngineStorage, SetTakesNoMoreThanTheTextHolds)
{
    IUNI_WString s;
    EXPECT_EQ(s.Set(W(u"abcdef"), 2), 0);
    EXPECT_EQ(U8(s), "ab");
    EXPECT_EQ(s.Set(W(u"xyz"), 50), 0) << "a count past the terminator stops at it";
    EXPECT_EQ(U8(s), "xyz");
    EXPECT_EQ(s.Set(s.Get(), 1), 0);
    EXPECT_EQ(U8(s), "xyz") << "its own buffer is ignored";
    EXPECT_EQ(s.Set(s.Get() + 1, -1), 0);
    EXPECT_EQ(U8(s), "yz") << "a tail of its own text";
}

// --- Editing ------------------------------------------------------------------------------

TEST(WideEngineEditing, AddAppendsAtZeroAndCutsAtAnyOtherOffset)
{
    struct Case {
        long offset;
        const char* want;
        long result;
    };
    const Case cases[] = {
        {0, "abcdefx", 7},  {2, "abx", 3}, {6, "abcdefx", 7},
        {9, "abcdefx", 7},  // past the end: appended, never written behind the terminator
        {-1, "abcdef", 6},  // negative: nothing, never written before the text
    };
    for (const Case& c : cases) {
        Text t(W(u"abcdef"));
        EXPECT_EQ(t.s.Add(W(u"x"), c.offset), c.result) << c.offset;
        EXPECT_EQ(U8(t.s), c.want) << c.offset;
    }
}

TEST(WideEngineEditing, InsertPlacesTextBeforeTheOffset)
{
    struct Case {
        long offset;
        const char* want;
    };
    const Case cases[] = {{0, "XYabc"}, {1, "aXYbc"}, {3, "abcXY"}, {10, "abcXY"}, {-1, "abc"}};
    for (const Case& c : cases) {
        Text t(W(u"abc"));
        t.s.Insert(c.offset, W(u"XY"));
        EXPECT_EQ(U8(t.s), c.want) << c.offset;
    }
}

TEST(WideEngineEditing, DelAndShiftLeftStayInsideTheText)
{
    struct Case {
        long offset, count;
        const char* want;
    };
    const Case cases[] = {
        {2, 2, "abef"}, {0, 1, "bcdef"}, {4, 100, "abcd"}, {-1, 2, "abcdef"}, {6, 1, "abcdef"}, {2, 0, "abcdef"},
        {2, -3, "abcdef"},
    };
    for (const Case& c : cases) {
        Text t(W(u"abcdef"));
        t.s.Del(c.offset, c.count);
        EXPECT_EQ(U8(t.s), c.want) << c.offset << "," << c.count;
    }
    Text t(W(u"abcdef"));
    t.s.ShiftLeft(2);
    EXPECT_EQ(U8(t.s), "cdef");
    t.s.ShiftLeft(99);
    EXPECT_EQ(U8(t.s), "");
}

TEST(WideEngineEditing, CharAccessStaysInsideTheStorage)
{
    Text t(W(u"abc"));
    IUNI_WString& s = t.s;
    EXPECT_EQ(s.GetChar(1), u'b');
    EXPECT_EQ(s.GetChar(-1), 0);
    EXPECT_EQ(s.GetChar(s.GetSize() + 1), 0);
    s.SetChar(-1, 'x');
    s.SetChar(s.GetSize() + 1, 'x');
    EXPECT_EQ(U8(s), "abc");
    s.SetChar(1, 'B');
    EXPECT_EQ(U8(s), "aBc");
    EXPECT_EQ(s.LastChar(), u'c');

    // Filling the whole storage: the last unit refuses anything but 0, so the text still ends
    // inside its block.
    long cap = s.GetSize();
    for (long i = 0; i <= cap; ++i)
        s.SetChar(i, 'z');
    EXPECT_EQ(s.Len(), cap);
    EXPECT_EQ(s.GetChar(cap), 0);
}

TEST(WideEngineEditing, ExtractCopiesAHalfOpenRangeAndRefusesOneOutsideTheText)
{
    Text t(W(u"abcdef"));
    IUNI_WString out;
    EXPECT_EQ(t.s.Extract(&out, 1, 4), 1);
    EXPECT_EQ(U8(out), "bcd");
    EXPECT_EQ(t.s.ExtractFrom(&out, 4, 2), 1);
    EXPECT_EQ(U8(out), "ef");

    const long bad[][2] = {{-1, 2}, {3, 2}, {0, 7}, {7, 7}};
    for (const auto& r : bad) {
        EXPECT_EQ(t.s.Extract(&out, r[0], r[1]), 0) << r[0] << ".." << r[1];
        EXPECT_EQ(U8(out), "ef");
    }
    EXPECT_EQ(t.s.ExtractFrom(&out, 4, 3), 0);
    EXPECT_EQ(t.s.ExtractFrom(&out, 2, 0x7fffffffffffffffL), 0) << "a huge count cannot wrap around";

    // Into itself, from the middle and from the start.
    EXPECT_EQ(t.s.Extract(&t.s, 2, 5), 1);
    EXPECT_EQ(U8(t.s), "cde");
    EXPECT_EQ(t.s.Extract(&t.s, 0, 2), 1);
    EXPECT_EQ(U8(t.s), "cd");
}

TEST_F(WideEngineMemory, EditingWithItsOwnTextSurvivesABlockThatMoves)
{
    qm_testing::SetAlwaysMoveOnResize(true);
    std::u16string big(70, u'q');
    IUNI_WString s;
    s.Set(W(u"ab"), -1);
    s.Add(s.Get(), 0);
    EXPECT_EQ(U8(s), "abab");

    s.Set(W(u"0123456789012345678901234567890123456789012345678901234567890"), -1);  // 61 units
    s.Insert(1, s.Get() + 58);
    EXPECT_EQ(U8(s).substr(0, 7), "0890123");
    EXPECT_EQ(s.Len(), 64);

    s.Set(W(u"abc"), -1);
    EXPECT_EQ(s.Replace(0, W(u"b"), 1, s.Get(), -1, 0), 4);
    EXPECT_EQ(U8(s), "aabcc");

    s.Set(W(u"a-a-a"), -1);
    EXPECT_EQ(s.ReplaceAll(0, s.Get() + 4, W(u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"), 0), 3)
        << "the searched text is taken before the first replacement changes or moves it";
    EXPECT_EQ(s.Len(), 2 + 3 * 82);
}

TEST_F(WideEngineMemory, GrowthFailureLeavesTheTextAsItWas)
{
    unsigned short* longText = W(u"0123456789012345678901234567890123456789012345678901234567890123456789");
    long handlesBefore = qm_testing::LiveHandleCount();
    {
        Text t(W(u"abc"));
        const long capacity = t.s.GetSize();
        ZIM_ClearError();

        qm_testing::FailNextAllocations(1);
        EXPECT_EQ(t.s.Add(longText, 0), 3);
        EXPECT_EQ(U8(t.s), "abc");
        EXPECT_EQ(ZIM_GetError(), kZIMErr_OutOfMemory);

        qm_testing::FailNextAllocations(1);
        t.s.Insert(1, longText);
        EXPECT_EQ(U8(t.s), "abc");

        qm_testing::FailNextAllocations(1);
        EXPECT_EQ(t.s.Replace(0, W(u"b"), longText, 0), -1);
        EXPECT_EQ(U8(t.s), "abc");

        qm_testing::FailNextAllocations(1);
        EXPECT_EQ(t.s.Set(longText, -1), kZIMErr_OutOfMemory);
        EXPECT_EQ(U8(t.s), "abc");

        qm_testing::FailNextAllocations(1);
        EXPECT_EQ(t.s.SetSize(1000), kZIMErr_OutOfMemory);
        EXPECT_EQ(t.s.GetSize(), capacity);

        qm_testing::FailNextAllocations(0);
        EXPECT_EQ(t.s.Add(longText, 0), 73) << "usable again once memory is back";
    }
    EXPECT_EQ(qm_testing::LiveHandleCount(), handlesBefore);
}

// A string whose storage cannot be made says so: the flag, the memory manager's code in the
// register and, while the debug log is open, the two trace lines naming this source.
TEST_F(WideEngineMemory, AStringWhoseStorageCannotBeMadeReportsConstructionFailure)
{
    std::vector<std::string> lines;
    static std::vector<std::string>* sink = nullptr;
    sink = &lines;
    ZIM_OpenDebugLogSink([](const char* text) { sink->push_back(text); });
    ZIM_ClearError();
    qm_testing::FailNextAllocations(1);
    auto s = std::make_unique<IUNI_WString>();
    ZIM_CloseDebugLogSink();
    EXPECT_EQ(s->IsConstructFailed(), 1);
    EXPECT_EQ(ZIM_GetError(), memFullErr);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("iErr: \"-108\" in File: zim3/Zim/Interfaces/IUNI_WString Line: ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("File: zim3/Zim/Interfaces/IUNI_WString Line: ", 0), 0u) << lines[1];
    // Readers still see an empty text and writers of single units are refused.
    ASSERT_NE(s->Get(), nullptr);
    EXPECT_EQ(s->Len(), 0);
    EXPECT_EQ(s->GetSize(), 0);
    s->SetChar(0, 'x');
    EXPECT_EQ(s->Len(), 0);

    qm_testing::FailNextAllocations(1);
    CWString w;
    EXPECT_EQ(w.IsConstructFailed(), 1);
}

// --- Numbers, classes, comparison ------------------------------------------------------------

TEST(WideEngineValues, NumbersClassesAndCase)
{
    IUNI_WString s;
    s.SetValue(-5);
    EXPECT_EQ(U8(s), "-5");
    EXPECT_EQ(s.AddInt32(42), 4);
    EXPECT_EQ(U8(s), "-542");
    EXPECT_EQ(s.ToLong(), -542);

    s.Set(W(u"12abc"), -1);
    EXPECT_EQ(s.ToLong(), 12);
    s.Set(W(u"3.25"), -1);
    EXPECT_DOUBLE_EQ(s.ToDouble(), 3.25);
    s.SetNil();
    EXPECT_EQ(s.ToLong(), 0);
    EXPECT_DOUBLE_EQ(s.ToDouble(), 0.0);

    struct Case {
        unsigned short* text;
        short digit, alpha, alnum, lower, upper, print;
    };
    const Case cases[] = {
        {W(u"123"), 1, 0, 1, 0, 0, 1},
        {W(u"abc"), 0, 1, 1, 1, 0, 1},
        {W(u"ABC"), 0, 1, 1, 0, 1, 1},
        {W(u"a1"), 0, 0, 1, 0, 0, 1},
        {W(u"a\tb"), 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Text t(c.text);
        EXPECT_EQ(t.s.IsDigit(), c.digit) << U8(c.text);
        EXPECT_EQ(t.s.IsAlpha(), c.alpha) << U8(c.text);
        EXPECT_EQ(t.s.IsAlphaNum(), c.alnum) << U8(c.text);
        EXPECT_EQ(t.s.IsLower(), c.lower) << U8(c.text);
        EXPECT_EQ(t.s.IsUpper(), c.upper) << U8(c.text);
        EXPECT_EQ(t.s.IsPrint(), c.print) << U8(c.text);
    }

    s.Set(W(u"MiXeD 1"), -1);
    s.ToUpper();
    EXPECT_EQ(U8(s), "MIXED 1");
    s.ToLower();
    EXPECT_EQ(U8(s), "mixed 1");
}

TEST(WideEngineValues, StrCmpPutsTheOtherTextFirst)
{
    struct Case {
        unsigned short* own;
        unsigned short* other;
        short want;
    };
    const Case cases[] = {
        {W(u"b"), W(u"a"), -1}, {W(u"a"), W(u"b"), 1}, {W(u"ab"), W(u"ab"), 0},
        {W(u"ab"), W(u"a"), -1},  // the other is a prefix of this one: it sorts first
        {W(u"a"), W(u"A"), -1},   // case-sensitive, by unit value
        {W(u"\uFFFF"), W(u"a"), -1},  // units compare unsigned
    };
    for (const Case& c : cases) {
        Text t(c.own);
        EXPECT_EQ(t.s.StrCmp(c.other), c.want) << U8(c.own) << " vs " << U8(c.other);
    }
}

// --- Search and replace --------------------------------------------------------------------------

TEST(WideEngineSearch, FindAndFindBackward)
{
    Text t(W(u"abcabc"));
    IUNI_WString& s = t.s;
    struct Case {
        long start;
        unsigned short* what;
        long n;
        short ignoreCase;
        long forward, backward;
    };
    const Case cases[] = {
        {0, W(u"bc"), -1, 0, 1, -1},
        {2, W(u"bc"), -1, 0, 4, 1},
        {-1, W(u"bc"), -1, 0, -1, 4},  // forward refuses a start outside the text
        {0, W(u"BC"), -1, 1, 1, -1},
        {0, W(u"BC"), -1, 0, -1, -1},
        {0, W(u"bcx"), 2, 0, 1, -1},  // only the first n units are looked for
        {5, W(u"bc"), -1, 0, -1, 4},  // backward from a start that leaves no room begins lower
        {7, W(u"a"), -1, 0, -1, -1},
        {0, W(u""), -1, 0, -1, -1},
        {-1, W(u""), -1, 0, -1, 6},  // the empty text is found backward only at the very end
        {0, W(u"abcabcabc"), -1, 0, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s.Find(c.start, c.what, c.n, c.ignoreCase), c.forward) << U8(c.what) << " from " << c.start;
        EXPECT_EQ(s.FindBackward(c.start, c.what, c.n, c.ignoreCase), c.backward) << U8(c.what) << " from " << c.start;
    }
}

TEST(WideEngineSearch, ReplaceOnceEverywhereAndByPosition)
{
    Text t(W(u"abcdef"));
    EXPECT_EQ(t.s.Replace(0, nullptr, 2, W(u"xyz"), -1, 0), 3);
    EXPECT_EQ(U8(t.s), "xyzcdef");
    EXPECT_EQ(t.s.Replace(5, nullptr, 3, W(u"!"), -1, 0), -1) << "the units replaced must lie in the text";
    EXPECT_EQ(t.s.Replace(-1, nullptr, 1, W(u"!"), -1, 0), -1);
    EXPECT_EQ(t.s.Replace(0, W(u"CD"), W(u"-"), 1), 4);
    EXPECT_EQ(U8(t.s), "xyz-ef");
    EXPECT_EQ(t.s.Replace(0, W(u"q"), W(u"-"), 0), -1);
    EXPECT_EQ(t.s.Replace(0, W(u""), W(u"-"), 0), -1);
    EXPECT_EQ(t.s.Replace(0, W(u"-"), nullptr, 0), 3) << "a null replacement removes";
    EXPECT_EQ(U8(t.s), "xyzef");
    EXPECT_EQ(t.s.Replace(0, W(u"z"), -1, W(u"123"), 2, 0), 4);
    EXPECT_EQ(U8(t.s), "xy12ef");

    Text a(W(u"aaa"));
    EXPECT_EQ(a.s.ReplaceAll(0, W(u"a"), W(u"aa"), 0), 3) << "each round goes on behind the inserted text";
    EXPECT_EQ(U8(a.s), "aaaaaa");
    EXPECT_EQ(a.s.ReplaceAll(1, W(u"a"), W(u""), 0), 5);
    EXPECT_EQ(U8(a.s), "a");

    // Long replacements grow the storage.
    Text g(W(u"x-x-x"));
    std::u16string wide(200, u'w');
    std::vector<unsigned short> with(wide.begin(), wide.end());
    with.push_back(0);
    EXPECT_EQ(g.s.ReplaceAll(0, W(u"x"), with.data(), 0), 3);
    EXPECT_EQ(g.s.Len(), 602);
}

TEST(WideEngineSearch, ReplaceArrayChainsTranslations)
{
    Text t(W(u"ab-ab"));
    t.s.ReplaceArray(W(u"ab"), W(u"bc"));
    EXPECT_EQ(U8(t.s), "cc-cc");
    Text u(W(u"abc"));
    u.s.ReplaceArray(W(u"abc"), W(u"x"));
    EXPECT_EQ(U8(u.s), "xbc") << "only the pairs both lists hold";
}

TEST(WideEngineSearch, TrimmingAndTheNotInSetSearches)
{
    unsigned short* space = W(u" \t");
    Text t(W(u"  ab c \t"));
    EXPECT_EQ(t.s.FindCharsNotEqu(space), 2);
    EXPECT_EQ(t.s.FindCharsNotEquBackward(space), 5);
    EXPECT_EQ(t.s.RightTrimChars(space), 5);
    EXPECT_EQ(U8(t.s), "  ab c");
    EXPECT_EQ(t.s.LeftTrimChars(space), 2);
    EXPECT_EQ(U8(t.s), "ab c");
    EXPECT_EQ(t.s.TrimChars(space), 0);

    Text blank(W(u" \t "));
    EXPECT_EQ(blank.s.TrimChars(space), -1);
    EXPECT_EQ(U8(blank.s), " \t ") << "nothing changes when every unit is in the set";
    IUNI_WString empty;
    EXPECT_EQ(empty.FindCharsNotEqu(space), -1);
    EXPECT_EQ(empty.RightTrimChars(space), -1);
}

// --- Wildcards -------------------------------------------------------------------------------------

TEST(WideEngineWildcards, FindWildAnswersTheLengthAndLeavesTheStartInPos)
{
    struct Case {
        unsigned short* pattern;
        unsigned short* text;
        long from;
        long length, pos;
    };
    const Case cases[] = {
        {W(u"b?d"), W(u"abcde"), 0, 3, 1},
        {W(u"[x-z]"), W(u"abc"), 0, -1, 3},
        {W(u"a*c"), W(u"abcbc"), 0, 3, 0},  // the shortest match
        {W(u"*"), W(u"abc"), 0, 0, 0},
        {W(u"c*"), W(u"abc"), 0, 1, 2},
        {W(u"[0-9][0-9]"), W(u"a1b22"), 0, 2, 3},
        {W(u"[]a]"), W(u"a]"), 0, -1, 2},       // a class whose first entry is "]" matches nothing
        {W(u"[a[b]"), W(u"x[b"), 0, 1, 2},      // "[" after the first entry is skipped ...
        {W(u"[a[b]"), W(u"[["), 0, -1, 2},      // ... and is no entry of the class
        {W(u"[[a]"), W(u"x["), 0, 1, 1},        // as the first entry it is one
        {W(u"[a-]"), W(u"x-"), 0, 1, 1},        // a hyphen before "]" stands for itself
        {W(u"[ab"), W(u"x[ab"), 0, 3, 1},       // no closing bracket: "[" matches itself
        {W(u"A"), W(u"a"), 0, -1, 1},           // case-sensitive
        {W(u"b"), W(u"abcb"), 2, 1, 3},
        {W(u"b"), W(u"ab"), 3, -1, 3},          // a start past the text
        {W(u"b"), W(u"ab"), -1, -1, -1},        // a negative start is refused
        {W(u"a"), W(u""), 0, -1, 0},            // an empty text never matches
    };
    for (const Case& c : cases) {
        Text t(c.text);
        long pos = c.from;
        EXPECT_EQ(t.s.FindWild(pos, c.pattern), c.length) << U8(c.pattern) << " on " << U8(c.text);
        EXPECT_EQ(pos, c.pos) << U8(c.pattern) << " on " << U8(c.text);
    }
}

TEST(WideEngineWildcards, ReplaceWildReplacesTheMatchWhereItWasFound)
{
    Text t(W(u"a1b22"));
    EXPECT_EQ(t.s.ReplaceWildAll(0, W(u"[0-9]"), W(u"x"), -1), 3);
    EXPECT_EQ(U8(t.s), "axbxx");

    Text u(W(u"name_001.tif"));
    IUNI_WString matched;
    EXPECT_EQ(u.s.ReplaceWild(0, W(u"_*."), W(u"-v2."), -1, &matched), 8);
    EXPECT_EQ(U8(u.s), "name-v2.tif");
    EXPECT_EQ(U8(matched), "_001.");

    EXPECT_EQ(u.s.ReplaceWild(0, W(u"*"), W(u"x"), -1, nullptr), -1) << "a match of no units replaces nothing";
    EXPECT_EQ(U8(u.s), "name-v2.tif");
    EXPECT_EQ(u.s.ReplaceWild(0, W(u"q?"), W(u"x"), -1, nullptr), -1);
    EXPECT_EQ(u.s.ReplaceWild(0, W(u".tif"), W(u".jpgXX"), 4, nullptr), 11);
    EXPECT_EQ(U8(u.s), "name-v2.jpg");
    EXPECT_EQ(u.s.ReplaceWildAll(0, W(u"?"), W(u"ab"), -1), 11) << "replacement text is never searched again";
    EXPECT_EQ(u.s.Len(), 22);
}

// A file name outside the Basic Multilingual Plane: U+1F600 is the pair D83D DE00.
TEST(WideEngineWildcards, ASurrogatePairIsOneCharacter)
{
    const unsigned short face[] = {0xD83D, 0xDE00, 0};
    const unsigned short laugh[] = {0xD83D, 0xDE02, 0};
    std::vector<unsigned short> name = {'x', 0xD83D, 0xDE00, 'y', 0};

    struct Case {
        std::vector<unsigned short> pattern;
        long from;
        long length, pos;
    };
    const Case cases[] = {
        {{'x', '?', 'y', 0}, 0, 4, 0},
        {{'?', 'y', 0}, 0, 3, 1},                        // "?" takes the whole pair, not its second half
        {{'?', 0}, 1, 2, 1},
        {{'?', 0}, 2, 1, 3},                             // a start inside a pair moves past it
        {{'[', face[0], face[1], ']', 0}, 0, 2, 1},      // a pair as a class entry
        {{'[', face[0], face[1], '-', laugh[0], laugh[1], ']', 'y', 0}, 0, 3, 1},  // a range of pairs
        {{'[', 0xD83D, ']', 0}, 0, -1, 4},               // half a pair is not the character
        {{0xD83D, 0}, 0, -1, 4},
        {{'x', '*', 'y', 0}, 0, 4, 0},
        // The star widens by the whole pair: it never stops between the halves, where a class
        // of lone low halves would take the second one.
        {{'x', '*', '[', 0xDC00, '-', 0xDFFF, ']', 0}, 0, -1, 4},
        {{'*', '[', 0xDC00, '-', 0xDFFF, ']', 0}, 0, -1, 4},
    };
    for (const Case& c : cases) {
        Text t(name.data());
        long pos = c.from;
        std::vector<unsigned short> pattern = c.pattern;
        EXPECT_EQ(t.s.FindWild(pos, pattern.data()), c.length) << U8(pattern.data());
        EXPECT_EQ(pos, c.pos) << U8(pattern.data());
    }

    // Find-and-replace over a path keeps the pair whole, so the name converts back to UTF-8.
    Text path(W(u"/pics/\U0001F600b.tif"));
    EXPECT_EQ(path.s.ReplaceWildAll(0, W(u"?b"), W(u"B"), -1), 1);
    EXPECT_EQ(U8(path.s), "/pics/B.tif");
    Text each(W(u"a\U0001F600"));
    EXPECT_EQ(each.s.ReplaceWildAll(0, W(u"?"), W(u"_"), -1), 2);
    EXPECT_EQ(U8(each.s), "__");
    Text keep(W(u"\U0001F600\U0001F602.tif"));
    EXPECT_EQ(keep.s.ReplaceWildAll(0, W(u"*.tif"), W(u".jpg"), -1), 1);
    EXPECT_EQ(U8(keep.s), ".jpg");
    Text star(W(u"\U0001F600\U0001F602x"));
    EXPECT_EQ(star.s.ReplaceWildAll(0, W(u"*x"), W(u"-"), -1), 1);
    EXPECT_EQ(U8(star.s), "-");
    Text second(W(u"\U0001F600\U0001F602"));
    EXPECT_EQ(second.s.ReplaceWildAll(0, W(u"\U0001F602"), W(u"!"), -1), 1);
    EXPECT_STREQ(second.s.GetUTF8(), "\xF0\x9F\x98\x80!");
}

namespace {
// Replaces every second match, and counts and records what it was asked about.
class EverySecondMatch : public IUNI_WStringReplaceWildHook {
public:
    short AskReplace(long parameter) override
    {
        ++asked;
        seen += U8(mFound) + "|";
        lastParameter = parameter;
        mReplacement.SetValue(asked * 10);
        return asked % 2 == 0 ? 1 : 0;
    }
    long asked = 0;
    long lastParameter = 0;
    std::string seen;
};
}  // namespace

TEST(WideEngineWildcards, TheHookDecidesEachMatch)
{
    Text t(W(u"a1 b22 c333"));
    EverySecondMatch hook;
    EXPECT_EQ(t.s.ReplaceWildAllHook(0, W(u"[0-9]"), &hook, 77), 6) << "every match visited, replaced or not";
    EXPECT_EQ(hook.lastParameter, 77);
    EXPECT_EQ(hook.seen, "1|2|2|3|3|3|");
    EXPECT_EQ(U8(t.s), "a1 b202 c40360") << "the replacement set inside AskReplace is the one used";

    EverySecondMatch once;
    Text u(W(u"x\U0001F600y"));
    EXPECT_EQ(u.s.ReplaceWildHook(1, W(u"?"), &once, 0), 3) << "declined: on one character, the whole pair, later";
    EXPECT_EQ(u.s.ReplaceWildHook(1, W(u"?"), &once, 0), 3);
    EXPECT_EQ(U8(u.s), "x20y") << "the whole pair replaced";
    EXPECT_EQ(u.s.ReplaceWildHook(0, W(u"q"), &once, 0), -1);
    EXPECT_EQ(u.s.ReplaceWildHook(0, W(u"x"), nullptr, 0), -1);
}

// --- Conversions out ------------------------------------------------------------------------------

TEST(WideEngineConversions, EightBitFormsAndTheirLossFallbacks)
{
    IUNI_WString s;
    s.Set(W(u"\u00C4\u00E9"), -1);
    EXPECT_STREQ(s.GetASCII(), "\x80\x8E");
    EXPECT_STREQ(s.GetUTF8(), "\xC3\x84\xC3\xA9");

    s.Set(W(u"a\u4E2Db"), -1);
    EXPECT_STREQ(s.GetASCII(), "a<0x4e2d>b") << "a character Mac Roman lacks";
    s.Set(W(u"\U0001F600"), -1);
    EXPECT_STREQ(s.GetASCII(), "<0xd83d><0xde00>");
    EXPECT_STREQ(s.GetUTF8(), "\xF0\x9F\x98\x80");
    uint32_t* utf32 = s.GetUTF32();
    EXPECT_EQ(utf32[0], 0x1F600u);
    EXPECT_EQ(utf32[1], 0u);

    s.Set(W(u"abc"), -1);
    char* pascal = s.GetAsPascal();
    EXPECT_EQ(std::string(pascal, 4), std::string("\x03" "abc", 4));

    const unsigned short lone[] = {'a', 0xD83D, 0};
    s.Set(const_cast<unsigned short*>(lone), -1);
    EXPECT_STREQ(s.GetUTF8(), "") << "no UTF-8 form for half a pair";
}

TEST(WideEngineConversions, EightBitFormsIn)
{
    IUNI_WString s;
    EXPECT_EQ(s.SetASCII(C("\x8E" "t\x8E"), -1), 0);
    EXPECT_EQ(wide_test::Units(s.Get()), (std::vector<unsigned short>{0xE9, 't', 0xE9}));
    EXPECT_EQ(s.SetASCII(C("abcdef"), 2), 0);
    EXPECT_EQ(U8(s), "ab");
    EXPECT_EQ(s.AddASCII(C("\x80")), 3);
    EXPECT_EQ(U8(s), "ab\u00C4");
    EXPECT_EQ(s.SetUTF8(C("\xF0\x9F\x98\x80!")), 0);
    EXPECT_EQ(wide_test::Units(s.Get()), (std::vector<unsigned short>{0xD83D, 0xDE00, '!'}));
    EXPECT_EQ(s.SetUTF8(C("a\xC3" "b")), 0);
    EXPECT_EQ(U8(s), "a<0xffffffc3>b") << "broken UTF-8 keeps its bytes visible";
}

TEST(WideEngineConversions, AsciiTextIsWidenedWithoutAPlatformString)
{
    // With every platform string failing, ASCII still comes in whole in both 8-bit forms;
    // anything else still goes through the platform (and fails here).
    struct Restore {
        ~Restore() { qm_testing::FailNextCFStringCreations(0); }
    } restore;
    qm_testing::FailNextCFStringCreations(1000);
    const std::string longest(511, 'x');
    IUNI_WString s;
    EXPECT_EQ(s.SetUTF8(C("Root:Bilder:a.tif")), 0);
    EXPECT_EQ(U8(s), "Root:Bilder:a.tif");
    EXPECT_EQ(s.SetASCII(C("\t\x01 ~\x7F"), -1), 0);
    EXPECT_EQ(wide_test::Units(s.Get()), (std::vector<unsigned short>{'\t', 1, ' ', '~', 0x7F}));
    EXPECT_EQ(s.SetASCII(C("abcdef"), 3), 0);
    EXPECT_EQ(U8(s), "abc");
    EXPECT_EQ(s.SetASCII(C("ab"), 10), 0);
    EXPECT_EQ(U8(s), "ab");
    EXPECT_EQ(s.AddASCII(C("cd")), 4);
    EXPECT_EQ(s.SetUTF8(C(longest.c_str())), 0);
    EXPECT_EQ(s.Len(), 511);
    EXPECT_NE(s.SetUTF8(C((longest + "x").c_str())), 0) << "a longer text takes the platform's way";
    EXPECT_NE(s.SetASCII(C("abc\x8E"), 2), 0) << "a text with any other byte too, however little is taken";
    EXPECT_NE(s.SetUTF8(C("\xC3\xA9")), 0);
    qm_testing::FailNextCFStringCreations(0);
    EXPECT_EQ(s.SetASCII(C("abc\x8E"), 2), 0);
    EXPECT_EQ(U8(s), "ab");
    EXPECT_EQ(s.SetUTF8(C((longest + "y").c_str())), 0);
    EXPECT_EQ(s.Len(), 512);
}

TEST(WideEngineStorage, LenFindsTheFirstZeroUnitAtEveryPlaceUpToTheStorage)
{
    // Units whose high bit is set or that are 1 sit next to the zero unit, which stands at
    // each place of a word in turn; a text without one fills the storage.
    IUNI_WString s;
    ASSERT_EQ(s.SetSize(80), 0);
    const long capacity = s.GetSize();
    ASSERT_GE(capacity, 80);
    for (long length = 0; length <= capacity; ++length) {
        for (long i = 0; i < capacity; ++i)
            s.SetChar(i, i % 3 == 0 ? 0x8000 : (i % 3 == 1 ? 0xFFFF : 1));
        s.SetChar(length, 0);
        if (length + 1 < capacity)
            s.SetChar(length + 1, 0x8001);
        ASSERT_EQ(s.Len(), length) << "capacity " << capacity;
    }
}

TEST(WideEngineConversions, OnlyOneConversionLivesAtATime)
{
    IUNI_WString s;
    s.Set(W(u"text"), -1);
    s.GetUTF8();
    long handles = qm_testing::LiveHandleCount();
    for (int i = 0; i < 50; ++i) {
        s.GetUTF8();
        s.GetASCII();
        s.CountRows();
    }
    EXPECT_EQ(qm_testing::LiveHandleCount(), handles);
}

// --- Table view -----------------------------------------------------------------------------------

TEST(WideEngineTable, RowsAndCellsThroughTheUTF8Form)
{
    Text t(W(u"a\tb\rc"));
    EXPECT_EQ(t.s.CountRows(), 2);
    EXPECT_EQ(t.s.CountCols(-1), 2);
    EXPECT_EQ(t.s.CountCols(2), 1) << "row 2 has one cell";
    EXPECT_EQ(t.s.CountCols(3), -1);

    CWString cell;
    EXPECT_EQ(t.s.GetCellAsCString(cell, 2, 1, 0), 1);
    EXPECT_EQ(U8(cell), "b");
    EXPECT_EQ(t.s.GetCellAsCString(cell, 3, 1, 0), 0);
    EXPECT_EQ(U8(cell), "");

    Text semi(W(u"\u00E9;\U0001F600|x;y"));
    semi.s.SetSeperators(W(u";"), W(u"|"));
    EXPECT_EQ(semi.s.CountRows(), 2);
    EXPECT_EQ(semi.s.GetCellAsCString(cell, 2, 1, 0), 1);
    EXPECT_EQ(U8(cell), "\U0001F600");
    EXPECT_EQ(semi.s.GetCellAsCString(cell, 1, 1, 0), 1);
    EXPECT_EQ(U8(cell), "\u00E9");
}

// --- Stream payload ---------------------------------------------------------------------------------

namespace {
std::vector<unsigned char> Payload(IUNI_WString& s)
{
    std::vector<unsigned char> out(static_cast<size_t>(s.PayloadSize()));
    long written = 0;
    EXPECT_EQ(s.WritePayload(out.data(), static_cast<long>(out.size()), written), 0);
    EXPECT_EQ(written, static_cast<long>(out.size()));
    return out;
}
}  // namespace

TEST(WideEnginePayload, WritesTheUTF8LengthPlusOneBigEndianThenTheTextAndAZero)
{
    using Bytes = std::vector<unsigned char>;
    IUNI_WString s;
    EXPECT_EQ(Payload(s), (Bytes{0x00, 0x00, 0x00, 0x01, 0x00}));
    s.Set(W(u"ab"), -1);
    EXPECT_EQ(Payload(s), (Bytes{0x00, 0x00, 0x00, 0x03, 0x61, 0x62, 0x00}));
    s.Set(W(u"\u00E9\U0001F600"), -1);
    EXPECT_EQ(Payload(s), (Bytes{0x00, 0x00, 0x00, 0x07, 0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80, 0x00}));

    unsigned char small[10];
    long written = 99;
    EXPECT_EQ(s.WritePayload(small, sizeof small, written), kZIMErr_ParamErr);
    EXPECT_EQ(written, 0);

    const unsigned short lone[] = {'a', 0xDE00, 0};
    s.Set(const_cast<unsigned short*>(lone), -1);
    unsigned char out[16];
    EXPECT_EQ(s.WritePayload(out, sizeof out, written), kZIMErr_ConversionFailed)
        << "never written as an empty text reported as success";
    EXPECT_EQ(written, 0);
}

// A text written to a container stream is measured once and built straight into the stream's
// scratch bytes: the bytes must be those of WritePayload, on the stack and on the heap alike,
// and a text without a UTF-8 form must write nothing and say why.
TEST(WideEnginePayload, OnAStreamWritesThePayloadBytesAndRefusesALoneSurrogate)
{
    const std::u16string texts[] = {u"", u"ab", u"\u00E9\U0001F600", std::u16string(300, u'\u4E2D')};
    char noPath[] = "";
    for (const std::u16string& text : texts) {
        std::vector<unsigned short> units(text.begin(), text.end());
        units.push_back(0);
        IUNI_WString s;
        ASSERT_EQ(s.Set(units.data(), -1), 0);
        CStreamHandle out(0);
        ASSERT_TRUE(out.OpenWrite(noPath));
        long before = out.GetSize();
        ASSERT_EQ(s.WriteStream(out), 1);
        char* bytes = out.Lock();
        EXPECT_EQ(std::vector<unsigned char>(bytes + before, bytes + out.GetSize()), Payload(s)) << text.size();
    }

    const unsigned short lone[] = {'a', 0xDE00, 0};
    IUNI_WString s;
    s.Set(const_cast<unsigned short*>(lone), -1);
    CStreamHandle out(0);
    ASSERT_TRUE(out.OpenWrite(noPath));
    long before = out.GetSize();
    ZIM_SetError(0);
    EXPECT_EQ(s.WriteStream(out), 0);
    EXPECT_EQ(ZIM_GetError(), kZIMErr_ConversionFailed);
    EXPECT_EQ(out.GetSize(), before);
}

// The payload is encoded and decoded directly; it must agree with the engine's own UTF-8
// conversion for every kind of character, also beyond the first storage block.
TEST(WideEnginePayload, AgreesWithTheUTF8ConversionBothWays)
{
    std::u16string longText;
    for (int i = 0; i < 100; ++i)
        longText += u"a\u00E9\u4E2D\U0001F600";
    const std::u16string texts[] = {u"", u"plain ascii", u"\u00E9\u00FC\u00DF", u"\u07FF\u0800\uFFFD\uFFFF",
                                    u"\U00010000\U0010FFFF", longText};
    for (const std::u16string& text : texts) {
        std::vector<unsigned short> units(text.begin(), text.end());
        units.push_back(0);
        IUNI_WString s;
        ASSERT_EQ(s.Set(units.data(), -1), 0);
        std::string utf8 = s.GetUTF8();
        std::vector<unsigned char> want = {static_cast<unsigned char>((utf8.size() + 1) >> 24),
                                           static_cast<unsigned char>((utf8.size() + 1) >> 16),
                                           static_cast<unsigned char>((utf8.size() + 1) >> 8),
                                           static_cast<unsigned char>(utf8.size() + 1)};
        want.insert(want.end(), utf8.begin(), utf8.end());
        want.push_back(0);
        std::vector<unsigned char> got = Payload(s);
        EXPECT_EQ(got, want) << text.size() << " units";

        IUNI_WString back;
        long consumed = 0;
        ASSERT_EQ(back.ReadPayload(got.data(), static_cast<long>(got.size()), consumed), 0);
        EXPECT_EQ(consumed, static_cast<long>(got.size()));
        EXPECT_EQ(wide_test::Units(back.Get()), wide_test::Units(s.Get())) << text.size() << " units";
    }
}

TEST(WideEnginePayload, ReadsBackAndReportsTheBytesUsed)
{
    const unsigned char in[] = {0x00, 0x00, 0x00, 0x05, 0xF0, 0x9F, 0x98, 0x80, 0x00, 0xEE};
    IUNI_WString s;
    long consumed = 0;
    EXPECT_EQ(s.ReadPayload(in, sizeof in, consumed), 0);
    EXPECT_EQ(consumed, 9);
    EXPECT_EQ(wide_test::Units(s.Get()), (std::vector<unsigned short>{0xD83D, 0xDE00}));

    const unsigned char empty[] = {0x00, 0x00, 0x00, 0x01, 0x00};
    EXPECT_EQ(s.ReadPayload(empty, sizeof empty, consumed), 0);
    EXPECT_EQ(s.Len(), 0);

    const unsigned char noZero[] = {0x00, 0x00, 0x00, 0x02, 'a', 'b'};
    EXPECT_EQ(s.ReadPayload(noZero, sizeof noZero, consumed), 0);
    EXPECT_EQ(U8(s), "ab") << "a payload without its zero byte ends with its bytes";

    const unsigned char inner[] = {0x00, 0x00, 0x00, 0x04, 'a', 0x00, 'b', 0x00};
    EXPECT_EQ(s.ReadPayload(inner, sizeof inner, consumed), 0);
    EXPECT_EQ(U8(s), "a");
    EXPECT_EQ(consumed, 8);

    const unsigned char broken[] = {0x00, 0x00, 0x00, 0x02, 0xC3, 0x00};
    EXPECT_EQ(s.ReadPayload(broken, sizeof broken, consumed), 0);
    EXPECT_EQ(U8(s), "<0xffffffc3>");
}

TEST_F(WideEngineMemory, TruncatedHostileOrUnallocatablePayloadsLeaveTheTextAlone)
{
    struct Case {
        std::vector<unsigned char> bytes;
        short want;
    };
    const Case cases[] = {
        {{}, kZIMErr_ReadBeyondEnd},
        {{0x00, 0x00, 0x00}, kZIMErr_ReadBeyondEnd},
        {{0x00, 0x00, 0x00, 0x03, 'a', 'b'}, kZIMErr_ReadBeyondEnd},
        {{0x7F, 0xFF, 0xFF, 0xFF, 'a', 0x00}, kZIMErr_ReadBeyondEnd},
        {{0xFF, 0xFF, 0xFF, 0xF0, 'a', 0x00}, kZIMErr_BadStream},
    };
    for (const Case& c : cases) {
        Text t(W(u"kept"));
        long consumed = 99;
        EXPECT_EQ(t.s.ReadPayload(c.bytes.data(), static_cast<long>(c.bytes.size()), consumed), c.want)
            << c.bytes.size() << " bytes";
        EXPECT_EQ(consumed, 0);
        EXPECT_EQ(U8(t.s), "kept");
    }

    // A count the input holds, but memory cannot: an error, and the old text stays.
    std::vector<unsigned char> big(4 + 5000, 'z');
    big[0] = 0x00;
    big[1] = 0x00;
    big[2] = 0x13;
    big[3] = 0x88;
    for (int stage = 0; stage < 2; ++stage) {
        Text t(W(u"kept"));
        long consumed = 99;
        // Valid UTF-8 is decoded into the text's own room; other bytes take the conversion.
        big[4] = stage == 0 ? 'z' : 0xFF;
        if (stage == 0)
            qm_testing::FailNextAllocations(1);  // the room for 5000 units
        else
            qm_testing::FailNextCFStringCreations(2);  // the conversion to UTF-16 and its fallback
        short err = t.s.ReadPayload(big.data(), static_cast<long>(big.size()), consumed);
        qm_testing::FailNextAllocations(0);
        qm_testing::FailNextCFStringCreations(0);
        EXPECT_EQ(err, kZIMErr_OutOfMemory) << stage;
        EXPECT_EQ(consumed, 0) << stage;
        EXPECT_EQ(U8(t.s), "kept") << stage;
    }
}
