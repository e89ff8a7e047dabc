// CWString, the wide string held by value: every constructor (with the 8-bit string read as
// Mac Roman whatever its encoding), construction failure, the comparison in the system's
// order, set and add from both string kinds, formatting, wildcard replacement, the forwarded
// operations and the interface part handed to other modules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing.h"

#include "IOS_WString.h"
#include "foundation/IUNI_WString.h"
#include "foundation/UString.h"
#include "foundation/UWString.h"
#include "foundation/UZIM_DebugLog.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "foundation/ZIM_globale.h"
#include "wide_text_support.h"

using wide_test::C;
using wide_test::U8;
using wide_test::Units;

namespace {

std::vector<std::string> gTrace;
void CollectTrace(const char* text)
{
    gTrace.emplace_back(text);
}

std::string AllTrace()
{
    std::string all;
    for (const std::string& line : gTrace)
        all += line;
    return all;
}

}  // namespace

TEST(WideValueConstructors, EachTextFormGivesItsUTF16Text)
{
    CWString empty;
    EXPECT_FALSE(empty.IsConstructFailed());
    EXPECT_EQ(empty.Len(), 0);
    EXPECT_EQ(empty.GetEngine().GetSize(), 63);

    std::vector<unsigned short> longText(100, 'w');
    longText.push_back(0);
    CWString wide(longText.data());
    EXPECT_EQ(wide.Len(), 100);
    EXPECT_GE(wide.GetEngine().GetSize(), 100);
    CWString none(static_cast<unsigned short*>(nullptr));
    EXPECT_FALSE(none.IsConstructFailed());
    EXPECT_EQ(none.Len(), 0);

    CWString roman(C("caf\x8E"));
    EXPECT_EQ(U8(roman), "caf\u00E9");

    CWString number(-5L);
    EXPECT_EQ(Units(number.Get()), (std::vector<unsigned short>{'-', '5'}));

    CWString copy(roman);
    roman.Add(C("!"));
    EXPECT_EQ(U8(copy), "caf\u00E9") << "the copy has storage of its own";

    CWString missingItem(29999L, 1L);
    EXPECT_FALSE(missingItem.IsConstructFailed());
    EXPECT_EQ(missingItem.Len(), 0) << "a string list that does not exist gives an empty text";
}

// Callers rely on this form: the bytes are Mac Roman whatever the CString records.
TEST(WideValueConstructors, AnEightBitStringIsReadAsMacRomanWhateverItsEncoding)
{
    CString utf8(C("\xC3\xA9"));  // the UTF-8 bytes of e with acute accent
    utf8.SetEncoding(kZIMEncoding_UTF8);
    CWString fromUtf8(utf8);
    EXPECT_EQ(Units(fromUtf8.Get()), (std::vector<unsigned short>{0x221A, 0x00A9}))
        << "two characters: Mac Roman C3 and A9";

    CString roman(C("\x80"));
    CWString fromRoman(roman);
    EXPECT_EQ(U8(fromRoman), "\u00C4");

    CWString set;
    set.Set(utf8);
    EXPECT_EQ(set.Len(), 2);
    set.Add(roman);
    EXPECT_EQ(Units(set.Get()), (std::vector<unsigned short>{0x221A, 0x00A9, 0x00C4}));
}

TEST(WideValueConstructors, AFailedConstructionIsFlaggedRecordedAndTraced)
{
    gTrace.clear();
    ZIM_OpenDebugLogSink(CollectTrace);
    ZIM_ClearError();
    qm_testing::FailNextAllocations(1);
    CWString failed(W(u"text"));
    qm_testing::FailNextAllocations(0);
    ZIM_CloseDebugLogSink();

    EXPECT_TRUE(failed.IsConstructFailed());
    EXPECT_EQ(ZIM_GetError(), kZIMErr_OutOfMemory);
    EXPECT_NE(AllTrace().find("iErr: \"-108\" in File: zim3/Zim/ZIMBasic/UWString"), std::string::npos) << AllTrace();
    EXPECT_NE(AllTrace().find("File: zim3/Zim/ZIMBasic/UWString Line:"), std::string::npos);
    EXPECT_EQ(failed.Len(), 0);
}

TEST(WideValueComparison, StrCmpComparesTheOtherTextWithItsOwn)
{
    struct Case {
        const char16_t* own;
        const char16_t* other;
        short want;
    };
    const Case cases[] = {
        {u"b", u"a", -1}, {u"a", u"b", 1}, {u"same", u"same", 0}, {u"ab", u"a", -1}, {u"a", u"ab", 1}, {u"", u"", 0},
    };
    for (const Case& c : cases) {
        std::vector<unsigned short> own(c.own, c.own + std::char_traits<char16_t>::length(c.own) + 1);
        std::vector<unsigned short> other(c.other, c.other + std::char_traits<char16_t>::length(c.other) + 1);
        CWString a(own.data());
        CWString b(other.data());
        EXPECT_EQ(a.StrCmp(b), c.want) << U8(a) << " with other " << U8(b);
    }
}

TEST(WideValueOperations, SetAndAddBetweenWideStrings)
{
    CWString a(W(u"ab"));
    CWString b;
    b.Set(a);
    EXPECT_EQ(b.Add(a), 4);
    EXPECT_EQ(b.Add(W(u"\U0001F600")), 6);
    EXPECT_EQ(b.Add(C("\x8E")), 7);
    EXPECT_EQ(U8(b), "abab\U0001F600\u00E9");
    b.Set(C("xyz"), 2);
    EXPECT_EQ(U8(b), "xy");
    b.Set(W(u"uvw"), 1);
    EXPECT_EQ(U8(b), "u");
    EXPECT_EQ(b.SetUTF8(C("\xC3\xA4")), 0);
    EXPECT_EQ(U8(b), "\u00E4");
    b.SetValue(1234);
    EXPECT_EQ(b.ToLong(), 1234);
    b.SetNil();
    EXPECT_EQ(b.IsNil(), 1);
}

TEST(WideValueOperations, SprintfReplacesAndSprintfAddAppends)
{
    CWString s(W(u"old"));
    EXPECT_EQ(s.Sprintf(W(u"%S=%ld%s"), W(u"\U0001F600"), 5L, C("\x8E")), 0);
    EXPECT_EQ(U8(s), "\U0001F600=5\u00E9");
    EXPECT_EQ(s.SprintfAdd(W(u"/%ld"), -7L), 0);
    EXPECT_EQ(U8(s), "\U0001F600=5\u00E9/-7");
    EXPECT_EQ(s.Sprintf(W(u"plain")), 0);
    EXPECT_EQ(U8(s), "plain");

    IUNI_WString engine;
    EXPECT_EQ(engine.Sprintf(W(u"%ld-%ld"), 1L, 2L), 0);
    EXPECT_EQ(engine.SprintfAdd(W(u"+")), 0);
    EXPECT_EQ(U8(engine), "1-2+");
}

TEST(WideValueOperations, ForwardedSearchReplaceAndExtract)
{
    CWString s(W(u"pics/a1.tif"));
    EXPECT_EQ(s.Find(0, W(u"A1"), -1, 1), 5);
    EXPECT_EQ(s.FindBackward(-1, W(u"."), -1, 0), 7);
    EXPECT_EQ(s.Replace(0, W(u".tif"), W(u".jpg"), 0), 11);

    CWString matched;
    EXPECT_EQ(s.ReplaceWild(0, W(u"[0-9]"), W(u"22"), -1, &matched), 8);
    EXPECT_EQ(U8(matched), "1");
    EXPECT_EQ(s.ReplaceWild(0, W(u"/?"), W(u"/b"), -1, nullptr), 6);
    EXPECT_EQ(U8(s), "pics/b22.jpg");

    CWString part;
    EXPECT_EQ(s.Extract(part, 5, 8), 1);
    EXPECT_EQ(U8(part), "b22");
    EXPECT_EQ(s.Extract(part, 5, 80), 0);
    EXPECT_EQ(s.GetChar(0), u'p');
    EXPECT_STREQ(s.GetASCII(), "pics/b22.jpg");
    EXPECT_STREQ(s.GetUTF8(), "pics/b22.jpg");
    EXPECT_EQ(s.GetUTF32()[4], static_cast<uint32_t>('/'));
    EXPECT_EQ(s.SetSize(4), 0);
    EXPECT_EQ(U8(s), "pics");

    CWString table(W(u"a;b|c"));
    table.SetSeperators(W(u";"), W(u"|"));
    EXPECT_EQ(table.CountCols(-1), 2);
    EXPECT_EQ(table.GetCellAsCString(part, 1, 2, 0), 1);
    EXPECT_EQ(U8(part), "c");
}

TEST(WideValueInterface, OtherModulesReachTheEngineThroughIOS_WString)
{
    CWString s;
    IOS_WString* i = s.GetIOS_WString();
    EXPECT_EQ(i->Set(W(u"Ab9"), -1), 0);
    EXPECT_EQ(i->Len(), 3);
    EXPECT_EQ(i->Add(W(u"!"), 0), 4);
    i->Insert(0, W(u"<"));
    EXPECT_EQ(i->Find(0, W(u"9"), -1, 0), 3);
    EXPECT_EQ(i->SetASCII(C("x\x8E"), -1), 0);
    EXPECT_STREQ(i->GetUTF8(), "x\xC3\xA9");
    EXPECT_EQ(i->StrCmp(W(u"a")), -1);
    EXPECT_EQ(U8(s), "x\u00E9") << "the interface works on the CWString's own text";

    // A factory-made wide string is ended by its owner through the interface.
    long handles = qm_testing::LiveHandleCount();
    IOS_WString* made = new IUNI_WString;
    made->Set(W(u"temporary"), -1);
    made->GetUTF8();
    made->Release();
    CWString* held = new CWString(W(u"held"));
    held->Release();
    EXPECT_EQ(qm_testing::LiveHandleCount(), handles);
}
