// test_container_model.cpp — the typed container: trees built with flat calls and the target
// stack, first-match lookups, typed getters, GetValue and the text conversions, replacing and
// deleting items, and the target stack staying valid when a pushed array is deleted.
#include <gtest/gtest.h>

#include "qm_test_support.h"

#include <string>
#include <vector>

#include <Carbon/Carbon.h>
#include "testing.h"

#include "foundation/UB_LLArray.h"
#include "foundation/UB_LLResArray.h"
#include "foundation/UOS_Handle.h"
#include "foundation/UZIM_DebugLog.h"
#include "foundation/ZIM_globale.h"

namespace {

using qm_test::U;
using qm_test::FromUnits;

// "id:tag" of every item of a list, nested arrays in brackets.
std::string Shape(CB_LLArray& a)
{
    std::string out;
    for (CB_LLItem* item = a.GetFirst(); item != nullptr; item = item->GetNext()) {
        CX_LLTypeBase* typed = static_cast<CX_LLTypeBase*>(item);
        if (!out.empty())
            out += " ";
        out += std::to_string(typed->GetID()) + ":" + std::to_string(typed->GetType());
        if (typed->GetType() == kZIMTag_Array)
            out += "[" + Shape(*static_cast<CX_LLArray*>(typed)->GetValue<CB_LLArray*>()) + "]";
        if (typed->GetType() == kZIMTag_ResArray)
            out += "[" + Shape(*static_cast<CX_LLResArray*>(typed)->GetValue<CB_LLResArray*>()) + "]";
    }
    return out;
}

// Int32 items of the IDs in order; 0 stands for an array of ID 7 holding one item of innerId.
void AddItems(CB_LLArray& a, const std::vector<long>& ids, long innerId)
{
    for (long id : ids) {
        if (id != 0) {
            a.AddInt32(id, id);
            continue;
        }
        a.InsArray(7, 1);
        a.AddInt32(innerId, 1);
        a.AddEndArray();
    }
}

// Lines the debug log received while a test had it open.
std::vector<std::string>& LogLines()
{
    static std::vector<std::string> lines;
    return lines;
}
void RecordLine(const char* text)
{
    LogLines().push_back(text);
}

class ContainerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZIM_ClearError();
        LogLines().clear();
    }
    void TearDown() override { ZIM_CloseDebugLogSink(); }
};

}  // namespace

TEST_F(ContainerTest, FlatCallsBuildATreeThroughTheTargetStack)
{
    CB_LLArray a;
    ASSERT_NE(a.InsArray(10, 1), nullptr);
    EXPECT_EQ(a.AddInt32(1, 5), 1);
    EXPECT_EQ(a.AddEndArray(), 1);
    EXPECT_EQ(a.AddInt32(2, 6), 1);
    EXPECT_EQ(Shape(a), "10:1000[1:3] 2:3");
    EXPECT_EQ(a.GetAsArray(10)->GetValue<long>(1, 0), 5);

    // Popping more often than pushing is harmless: the container stays the target.
    EXPECT_EQ(a.AddEndArray(), 0);
    EXPECT_EQ(a.AddInt16(3, 1), 1);
    EXPECT_EQ(Shape(a), "10:1000[1:3] 2:3 3:1");

    // Three levels, then back out one level at a time.
    CB_LLArray b;
    b.InsArray(1, 1);
    b.InsArray(2, 1);
    b.InsResArray(3, 77, T("named"));
    b.AddInt32(4, 0);
    b.AddEndArray();
    b.AddInt32(5, 0);
    b.AddEndArray();
    b.AddInt32(6, 0);
    b.AddEndArray();
    b.AddInt32(7, 0);
    EXPECT_EQ(Shape(b), "1:1000[2:1000[3:500[4:3] 5:3] 6:3] 7:3");
    CB_LLResArray* named = b.GetAsArray(1)->GetAsArray(2)->GetAsResArray(3)->Get();
    EXPECT_STREQ(named->GetName().Get(), "named");
    EXPECT_EQ(named->GetResType(), 77);

    // Not pushed: InsArray without the flag, InsArrayOnlyIfNotExist, GetArray.
    CB_LLArray c;
    c.InsArray(1, 0);
    c.AddInt32(2, 0);
    EXPECT_EQ(Shape(c), "1:1000[] 2:3");
}

TEST_F(ContainerTest, GetAndPushArrayPushesOnlyAnExistingArray)
{
    CB_LLArray a;
    a.InsArray(10, 0);
    a.AddInt32(11, 0);
    EXPECT_EQ(a.GetAndPushArray(99), 0);
    EXPECT_EQ(a.GetAndPushArray(11), 0) << "an int32 item is no array";
    a.AddInt32(1, 0);
    EXPECT_EQ(Shape(a), "10:1000[] 11:3 1:3");

    EXPECT_EQ(a.GetAndPushArray(10), 1);
    a.AddInt32(2, 0);
    a.AddEndArray();
    EXPECT_EQ(Shape(a), "10:1000[2:3] 11:3 1:3");
}

TEST_F(ContainerTest, LookupsTakeTheFirstItemWithTheId)
{
    CB_LLArray a;
    a.AddInt32(7, 42);
    a.InsCString(7, T("text"));
    a.AddInt32(8, 1);

    ASSERT_NE(a.GetAsInt32(7), nullptr);
    EXPECT_EQ(a.GetAsInt32(7)->Get()->Get(), 42);
    EXPECT_EQ(a.GetAsCString(7), nullptr) << "the first item 7 is no text, the later one is hidden";
    EXPECT_EQ(a.GetItem(7)->GetType(), kZIMTag_Int32);
    ASSERT_NE(a.GetItem(7, kZIMTag_CString), nullptr);
    EXPECT_EQ(a.GetItem(7, kZIMTag_XRect32), nullptr);

    EXPECT_EQ(a.DeleteItem(7), 1);
    EXPECT_STREQ(a.GetAsChar(7), "text") << "the int32 went first";
    EXPECT_EQ(a.DeleteItem(99), 0);

    a.AddInt32(7, 1);
    a.AddInt32(7, 2);
    EXPECT_EQ(a.DeleteItem(7, kZIMTag_Int32), 1);
    EXPECT_EQ(Shape(a), "7:5 8:3 7:3");
    EXPECT_EQ(a.DeleteAllItems(7), 1);
    EXPECT_EQ(Shape(a), "8:3");
    EXPECT_EQ(a.DeleteAllItems(7), 1);
}

// Lookups follow an item's identifier however it got it: made with it, renumbered, read from a
// stream, copied; an identifier beyond 32 bits is its 32-bit value for GetID and lookups alike.
TEST_F(ContainerTest, LookupsFollowTheIdentifierAnItemHasNow)
{
    CB_LLArray a;
    a.AddInt32(7, 42);
    a.InsCString(8, T("text"));
    ASSERT_NE(a.GetItem(7), nullptr);
    ASSERT_NE(a.GetItem(8), nullptr);
    a.GetItem(7)->SetID(70);
    EXPECT_EQ(a.GetItem(7), nullptr) << "renumbered";
    ASSERT_NE(a.GetAsInt32(70), nullptr);
    EXPECT_EQ(a.GetAsInt32(70)->Get()->Get(), 42);
    const long wide = 0x100000009L;   // 9 in its low 32 bits
    a.GetItem(8)->SetID(wide);
    ASSERT_NE(a.GetItem(9), nullptr);
    EXPECT_EQ(a.GetItem(9)->GetID(), 9);
    EXPECT_STREQ(a.GetAsChar(9), "text");
    EXPECT_EQ(a.GetItem(wide), nullptr) << "no item has the 64-bit value";

    // A copy goes through the stream form: its items are read from a stream.
    CB_LLArray copy;
    copy.Set(&a);
    EXPECT_EQ(Shape(copy), "70:3 9:5");
    ASSERT_NE(copy.GetAsInt32(70), nullptr);
    EXPECT_EQ(copy.GetAsInt32(70)->Get()->Get(), 42);
    EXPECT_STREQ(copy.GetAsChar(9), "text");
}

// Every item of the ID goes however the matches lie: next to each other, at both ends, all of
// them; an array of the ID goes with what it holds, and items inside it are no items of the list.
TEST_F(ContainerTest, DeleteAllItemsTakesEveryMatchWhereverItLies)
{
    struct Case {
        const char* name;
        std::vector<long> ids;   // int32 items in this order; 0 stands for an array of ID 7
        const char* left;
    } const cases[] = {
        {"adjacent in the middle", {1, 7, 7, 7, 2}, "1:3 2:3"},
        {"first and last", {7, 1, 2, 7}, "1:3 2:3"},
        {"every item", {7, 7, 7}, ""},
        {"none", {1, 2}, "1:3 2:3"},
        {"an array of the ID beside its namesakes", {7, 0, 7, 3}, "3:3"},
    };
    for (const Case& c : cases) {
        CB_LLArray a;
        AddItems(a, c.ids, 7);
        EXPECT_EQ(a.DeleteAllItems(7), 1) << c.name;
        EXPECT_EQ(Shape(a), c.left) << c.name;
    }
}

// Several IDs at once: every item of any of them goes, the rest stay in their order; an
// array of one of them goes with what it holds.
TEST_F(ContainerTest, DeleteAllItemsOfSeveralIDsKeepsTheRestInOrder)
{
    struct Case {
        const char* name;
        std::vector<long> ids;      // int32 items in this order; 0 stands for an array of ID 7
        std::vector<long> remove;   // sorted
        const char* left;
    } const cases[] = {
        {"interleaved", {1, 7, 2, 9, 3, 7, 9}, {7, 9}, "1:3 2:3 3:3"},
        {"first, middle and last IDs of the list", {2, 5, 8, 5, 2}, {2, 5, 8}, ""},
        {"IDs the list lacks", {1, 2, 3}, {4, 6, 8}, "1:3 2:3 3:3"},
        {"no IDs", {1, 2}, {}, "1:3 2:3"},
        {"an array among them", {3, 0, 4, 9}, {4, 7}, "3:3 9:3"},
    };
    for (const Case& c : cases) {
        CB_LLArray a;
        AddItems(a, c.ids, 4);
        EXPECT_EQ(a.DeleteAllItemsOf(c.remove.data(), static_cast<long>(c.remove.size())), 1) << c.name;
        EXPECT_EQ(Shape(a), c.left) << c.name;
    }
}

// The first item of each ID, found in one walk: a later namesake is not taken, an ID the list
// lacks finds nothing, and an item inside a nested array is no item of the list.
TEST_F(ContainerTest, FindFirstItemsOfSeveralIDsTakesTheFirstOfEach)
{
    CB_LLArray a;
    a.AddInt32(5, 50);
    a.AddInt32(2, 20);
    AddItems(a, {0}, 9);          // an array of ID 7 holding an item of ID 9
    a.AddInt32(5, 51);
    a.InsCString(3, T("30"));
    const long ids[] = {1, 2, 3, 5, 7, 9};
    CX_LLTypeBase* found[6];
    a.FindFirstItemsOf(ids, 6, found);
    EXPECT_EQ(found[0], nullptr);
    EXPECT_EQ(CB_LLArray::ValueOf<long>(found[1], -1), 20);
    EXPECT_EQ(CB_LLArray::ValueOf<long>(found[2], -1), 30) << "a decimal text";
    EXPECT_EQ(CB_LLArray::ValueOf<long>(found[3], -1), 50) << "the first of two";
    ASSERT_NE(found[4], nullptr);
    EXPECT_EQ(found[4]->GetType(), kZIMTag_Array);
    EXPECT_EQ(found[5], nullptr) << "inside the nested array";
    EXPECT_EQ(CB_LLArray::ValueOf<long>(nullptr, -1), -1);
}

TEST_F(ContainerTest, TypedGettersAnswerTheirKindOnly)
{
    CB_LLArray a;
    a.AddInt16(1, -2);
    a.AddUint16(2, 65535);
    a.AddInt32(3, -70000);
    a.AddUint32(4, 4000000000UL);
    a.InsCString(5, T("abc"));
    std::vector<unsigned short> wide = U(u"h\u00E9");
    a.InsCWString(6, wide.data());
    unsigned char bytes[] = {1, 2, 3};
    COS_Handle source(bytes, 3, 0);
    ASSERT_NE(a.AddCOS_Handle(7, source), nullptr);
    source.Free();
    a.InsXRect32(8, 1, 2, 3, 4);
    a.InsXRectFix(9, -1, -2, -3, -4);
    a.InsArray(10, 0);
    a.InsResArray(11, 5, T("r"));
    a.AddEndArray();

    EXPECT_EQ(a.GetAsSInt16(1)->Get()->Get(), -2);
    EXPECT_EQ(a.GetAsUint16(2)->Get()->Get(), 65535);
    EXPECT_EQ(a.GetAsInt32(3)->Get()->Get(), -70000);
    EXPECT_EQ(a.GetAsUint32(4)->Get()->Get(), 4000000000UL);
    EXPECT_STREQ(a.GetAsSCString(5)->Get()->Get(), "abc");
    EXPECT_EQ(FromUnits(a.GetAsWChar(6)), u"h\u00E9");
    EXPECT_EQ(a.GetAsCStreamHandle(7)->Get()->GetSize(), 3);
    long t = 0, l = 0, b = 0, r = 0;
    EXPECT_EQ(a.GetXRect32(8, t, l, b, r), 1);
    EXPECT_EQ(std::vector<long>({t, l, b, r}), std::vector<long>({1, 2, 3, 4}));
    EXPECT_EQ(a.GetAsXRectFix(9)->Get()->bottom, -3);
    EXPECT_NE(a.GetSAsArray(10), nullptr);
    EXPECT_EQ(a.GetAsResArray(11)->Get()->GetResType(), 5);

    // Each getter refuses every other kind.
    EXPECT_EQ(a.GetAsSInt16(2), nullptr);
    EXPECT_EQ(a.GetAsUint16(1), nullptr);
    EXPECT_EQ(a.GetAsInt32(4), nullptr);
    EXPECT_EQ(a.GetAsUint32(3), nullptr);
    EXPECT_EQ(a.GetAsCString(6), nullptr);
    EXPECT_EQ(a.GetAsCWString(5), nullptr);
    EXPECT_EQ(a.GetAsCStreamHandle(8), nullptr);
    EXPECT_EQ(a.GetAsXRect32(9), nullptr);
    EXPECT_EQ(a.GetAsXRectFix(8), nullptr);
    EXPECT_EQ(a.GetAsArray(11), nullptr);
    EXPECT_EQ(a.GetAsResArray(10), nullptr);
    EXPECT_EQ(a.GetXRect32(9, t, l, b, r), 0);

    // Text getters never give null.
    ASSERT_NE(a.GetAsChar(99), nullptr);
    EXPECT_STREQ(a.GetAsChar(99), "");
    ASSERT_NE(a.GetAsWChar(99), nullptr);
    EXPECT_EQ(a.GetAsWChar(99)[0], 0);

    // Copies: a result and an untouched output when absent.
    CString text(T("keep"));
    EXPECT_EQ(a.GetAsCString(99, text), 0);
    EXPECT_STREQ(text.Get(), "keep");
    EXPECT_EQ(a.GetAsCString(5, text), 1);
    EXPECT_STREQ(text.Get(), "abc");
    CWString wtext(T("keep"));
    EXPECT_EQ(a.GetAsCWString(99, wtext), 0);
    EXPECT_EQ(FromUnits(wtext.Get()), u"keep");
    EXPECT_EQ(a.GetAsCWString(6, wtext), 1);
    EXPECT_EQ(FromUnits(wtext.Get()), u"h\u00E9");
}

TEST_F(ContainerTest, GetAsInt16ReportsAMissingItemAsFailure)
{
    // A missing item answers 0 so that a caller testing the result does not take its own
    // untouched value for a stored one.
    CB_LLArray a;
    a.AddInt16(1, -9);
    a.AddInt32(2, 5);
    short out = 77;
    EXPECT_EQ(a.GetAsInt16(99, out), 0);
    EXPECT_EQ(out, 77);
    EXPECT_EQ(a.GetAsInt16(2, out), 0) << "an int32 item is no int16";
    EXPECT_EQ(out, 77);
    EXPECT_EQ(a.GetAsInt16(1, out), 1);
    EXPECT_EQ(out, -9);
}

TEST_F(ContainerTest, BlobsCopyTheirBytesInAndOut)
{
    CB_LLArray a;
    unsigned char bytes[] = {9, 8, 7, 6};
    COS_Handle source(bytes, 4, 0);
    CStreamHandle* blob = a.InsCStreamHandle(1, source);
    ASSERT_NE(blob, nullptr);
    bytes[0] = 0;
    source.SetBytes(bytes, 4, 0);  // the blob holds its own copy
    source.Free();

    CTmpHandle out;
    EXPECT_EQ(a.GetAsCOS_Handle(1, out), 1);
    ASSERT_EQ(out.GetSize(), 4);
    EXPECT_EQ(static_cast<unsigned char>(out.Lock()[0]), 9);

    // An empty source makes an empty blob, and an empty blob copies as an empty block.
    COS_Handle none;
    ASSERT_NE(a.AddCOS_Handle(2, none), nullptr);
    EXPECT_EQ(a.GetAsCOS_Handle(2, out), 1);
    EXPECT_EQ(out.GetSize(), 0);

    CTmpHandle untouched(bytes, 4);
    EXPECT_EQ(a.GetAsCOS_Handle(99, untouched), 0);
    EXPECT_EQ(untouched.GetSize(), 4);

    // SetCOS_Handle replaces and moves the blob to the end.
    a.AddInt32(3, 0);
    unsigned char other[] = {5};
    CTmpHandle replacement(other, 1);
    EXPECT_EQ(a.SetCOS_Handle(1, replacement), 1);
    EXPECT_EQ(Shape(a), "2:1500 3:3 1:1500");
    EXPECT_EQ(a.GetAsCOS_Handle(1, out), 1);
    EXPECT_EQ(out.GetSize(), 1);
}

// A text item counts only when it holds digits alone: a sign ("-5", "+5") or any other
// character gives the default, and the empty text is 0.
TEST_F(ContainerTest, GetValueConvertsNumbersAndTextsOfDigitsOnly)
{
    CB_LLArray a;
    a.AddInt16(1, -2);
    a.AddUint16(2, 65535);
    a.InsCString(3, T("1234"));
    a.InsCString(4, T("12a"));
    a.InsCString(5, T("-5"));
    a.InsCString(6, T(""));
    a.InsXRect32(7, 0, 0, 0, 0);
    a.AddInt32(8, 65537);
    a.AddUint32(9, 0xFFFFFFFFUL);
    std::vector<unsigned short> w42 = U(u"42");
    std::vector<unsigned short> wneg = U(u"-7");
    std::vector<unsigned short> wbad = U(u"4x");
    a.InsCWString(10, w42.data());
    a.InsCWString(11, wneg.data());
    a.InsCWString(12, wbad.data());
    a.InsCString(13, T("-"));
    a.InsCString(14, T("99999999999"));
    a.InsCString(15, T("+5"));

    struct Case {
        long id;
        long wantLong;
        short wantShort;
    };
    const Case cases[] = {
        {1, -2, -2},      {2, 65535, -1},  {3, 1234, 1234}, {4, 9, 9},   {5, 9, 9},
        {6, 0, 0},        {7, 9, 9},       {8, 65537, 1},   {9, -1, -1}, {10, 42, 42},
        {11, 9, 9},       {12, 9, 9},      {13, 9, 9},      {99, 9, 9},  {14, 2147483647, -1},
        {15, 9, 9},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(a.GetValue<long>(c.id, 9L), c.wantLong) << "item " << c.id;
        EXPECT_EQ(a.GetValue<short>(c.id, static_cast<short>(9)), c.wantShort) << "item " << c.id;
    }
}

TEST_F(ContainerTest, GetValueTracesTheDefaultWhileTheLogIsOpen)
{
    CB_LLArray a;
    a.InsXRect32(1, 0, 0, 0, 0);
    a.AddInt32(2, 3);
    EXPECT_EQ(a.GetValue<long>(1, 4L), 4);
    EXPECT_TRUE(LogLines().empty()) << "the log is closed";

    ZIM_OpenDebugLogSink(RecordLine);
    EXPECT_EQ(a.GetValue<long>(1, 4L), 4);
    ASSERT_EQ(LogLines().size(), 2u);
    EXPECT_NE(LogLines()[0].find("wrong datatype!"), std::string::npos) << LogLines()[0];
    EXPECT_NE(LogLines()[0].find("zim3/Zim/ZIMLinkedList/UB_LLArray"), std::string::npos);
    EXPECT_NE(LogLines()[1].find("fName does not exist!"), std::string::npos) << LogLines()[1];

    LogLines().clear();
    EXPECT_EQ(a.GetValue<long>(99, 4L), 4);
    ASSERT_EQ(LogLines().size(), 1u);
    EXPECT_NE(LogLines()[0].find("fName does not exist!"), std::string::npos);

    LogLines().clear();
    EXPECT_EQ(a.GetValue<long>(2, 4L), 3);
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(ContainerTest, Convert2StrGivesDecimalTextOrACopy)
{
    CB_LLArray a;
    a.AddInt16(1, -3);
    a.AddUint16(2, 65535);
    a.AddInt32(3, -70000);
    a.AddUint32(4, 4294967295UL);
    a.InsCString(5, T("abc"));
    std::vector<unsigned short> wide = U(u"\u00E9t\u00E9");
    a.InsCWString(6, wide.data());
    a.InsXRect32(7, 1, 1, 1, 1);

    struct Case {
        long id;
        short want;
        const char* text;
    };
    const Case cases[] = {
        {1, 1, "-3"}, {2, 1, "65535"}, {3, 1, "-70000"}, {4, 1, "4294967295"},
        {5, 1, "abc"}, {6, 1, "\x8Et\x8E"}, {7, 0, ""},
    };
    for (const Case& c : cases) {
        CString out(T("old"));
        EXPECT_EQ(a.Convert2Str(c.id, out), c.want) << "item " << c.id;
        EXPECT_STREQ(out.Get(), c.text) << "item " << c.id;
    }
    CString untouched(T("old"));
    EXPECT_EQ(a.Convert2Str(99, untouched), 0);
    EXPECT_STREQ(untouched.Get(), "old");
}

TEST_F(ContainerTest, Convert2WStrGivesDecimalTextOrAConvertedCopy)
{
    CB_LLArray a;
    a.AddInt16(1, -3);
    a.AddUint32(4, 4294967295UL);
    a.InsCString(5, T("\x8E"));  // Mac Roman e acute
    std::vector<unsigned short> wide = U(u"x\u4E2Dy");
    a.InsCWString(6, wide.data());
    a.InsArray(7, 0);

    struct Case {
        long id;
        short want;
        std::u16string text;
    };
    const Case cases[] = {
        {1, 1, u"-3"}, {4, 1, u"4294967295"}, {5, 1, u"\u00E9"}, {6, 1, u"x\u4E2Dy"}, {7, 0, u""},
    };
    for (const Case& c : cases) {
        CWString out(T("old"));
        EXPECT_EQ(a.Convert2WStr(c.id, out), c.want) << "item " << c.id;
        EXPECT_EQ(FromUnits(out.Get()), c.text) << "item " << c.id;
    }
    CWString untouched(T("old"));
    EXPECT_EQ(a.Convert2WStr(99, untouched), 0);
    EXPECT_EQ(FromUnits(untouched.Get()), u"old");
}

TEST_F(ContainerTest, SetOperationsReplaceAndMoveToTheEnd)
{
    CB_LLArray a;
    a.AddInt32(7, 1);
    a.AddInt32(8, 2);
    EXPECT_EQ(a.SetWithCString(7, T("seven")), 1);
    EXPECT_EQ(Shape(a), "8:3 7:5");
    EXPECT_STREQ(a.GetAsChar(7), "seven");

    // Replacing an item with its own text keeps the text.
    EXPECT_EQ(a.SetWithCString(7, *a.GetAsCString(7)), 1);
    EXPECT_STREQ(a.GetAsChar(7), "seven");

    EXPECT_EQ(a.SetWithInt32(8, 3), 1);
    EXPECT_EQ(Shape(a), "7:5 8:3");
    EXPECT_EQ(a.GetValue<long>(8, 0L), 3);

    std::vector<unsigned short> wide = U(u"w");
    EXPECT_EQ(a.SetWithCWString(7, wide.data()), 1);
    EXPECT_EQ(a.SetWithCWString(7, *a.GetAsCWString(7)), 1);
    EXPECT_EQ(Shape(a), "8:3 7:7");
    EXPECT_EQ(FromUnits(a.GetAsWChar(7)), u"w");

    EXPECT_EQ(a.SetXRect32(9, 1, 2, 3, 4), 1) << "a missing item is simply added";
    EXPECT_EQ(Shape(a), "8:3 7:7 9:1501");
}

TEST_F(ContainerTest, SetOnATextOfTheSameKindReusesTheItemAndItsStorage)
{
    // Records are refilled by the thousand: a text item takes a new text of its size in the
    // storage it has, without one allocation, and still moves to the end.
    struct Case {
        const char* name;
        short (*set)(CB_LLArray&, const char*);
        std::u16string (*read)(CB_LLArray&);
        short (*setOwnTail)(CB_LLArray&);  // the text from the second character of its own
    };
    const Case cases[] = {
        {"narrow", [](CB_LLArray& a, const char* t) { return a.SetWithCString(7, const_cast<char*>(t)); },
         [](CB_LLArray& a) {
             std::string s = a.GetAsChar(7);
             return std::u16string(s.begin(), s.end());
         },
         [](CB_LLArray& a) { return a.SetWithCString(7, a.GetAsChar(7) + 1); }},
        {"wide",
         [](CB_LLArray& a, const char* t) {
             std::string s = t;
             std::vector<unsigned short> w = U(std::u16string(s.begin(), s.end()));
             return a.SetWithCWString(7, w.data());
         },
         [](CB_LLArray& a) { return FromUnits(a.GetAsWChar(7)); },
         [](CB_LLArray& a) { return a.SetWithCWString(7, a.GetAsWChar(7) + 1); }},
    };
    for (const Case& c : cases) {
        CB_LLArray a;
        a.AddInt32(1, 0);
        ASSERT_EQ(c.set(a, "seventy"), 1) << c.name;  // a missing item is added
        a.AddInt32(2, 0);
        const std::string tag = std::string(c.name) == "narrow" ? "5" : "7";

        qm_testing::FailNextAllocations(1);
        EXPECT_EQ(c.set(a, "sixteen"), 1) << c.name;
        EXPECT_EQ(qm_testing::PendingAllocationFailures(), 1) << c.name << ": nothing allocated";
        qm_testing::FailNextAllocations(0);
        EXPECT_EQ(Shape(a), "1:3 2:3 7:" + tag) << c.name;
        EXPECT_EQ(c.read(a), u"sixteen") << c.name;

        EXPECT_EQ(c.setOwnTail(a), 1) << c.name;
        EXPECT_EQ(c.read(a), u"ixteen") << c.name;

        // A text that needs more storage than memory gives leaves the item as it was.
        const std::string longer(300, 'x');
        qm_testing::FailNextAllocations(1);
        EXPECT_EQ(c.set(a, longer.c_str()), 0) << c.name;
        qm_testing::FailNextAllocations(0);
        ZIM_ClearError();
        EXPECT_EQ(c.read(a), u"ixteen") << c.name;
        EXPECT_EQ(c.set(a, longer.c_str()), 1) << c.name;
        EXPECT_EQ(c.read(a), std::u16string(300, u'x')) << c.name;

        // While an array is pushed the item moves into it, as a new one would go there.
        a.InsArray(10, 1);
        EXPECT_EQ(c.set(a, "in"), 1) << c.name;
        a.AddEndArray();
        EXPECT_EQ(Shape(a), "1:3 2:3 10:1000[7:" + tag + "]") << c.name;
    }
}

TEST_F(ContainerTest, SetTakesItsTextFromTheItemOfAnotherKindItReplaces)
{
    // The replaced item is deleted only after the new text has been read from it.
    CB_LLArray a;
    char bytes[] = "from the blob";
    COS_Handle narrow(bytes, static_cast<long>(sizeof bytes), 0);
    COS_Handle* stored = a.AddCOS_Handle(3, narrow);
    narrow.Free();  // the container keeps a copy; a handle frees its block only when told
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(a.SetWithCString(3, stored->Get_OS_Ptr()), 1);
    EXPECT_STREQ(a.GetAsChar(3), "from the blob");

    std::vector<unsigned short> units = U(u"wide blob");
    COS_Handle wide(units.data(), static_cast<long>(units.size() * sizeof(unsigned short)), 0);
    stored = a.AddCOS_Handle(4, wide);
    wide.Free();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(a.SetWithCWString(4, reinterpret_cast<unsigned short*>(stored->Get_OS_Ptr())), 1);
    EXPECT_EQ(FromUnits(a.GetAsWChar(4)), u"wide blob");
    EXPECT_EQ(Shape(a), "3:5 4:7");
}

TEST_F(ContainerTest, SetWhileAnArrayIsPushedMovesTheItemIntoIt)
{
    // Deletion looks at the container's own list, addition goes to the current target:
    // callers rely on this move.
    CB_LLArray a;
    a.AddInt32(5, 1);
    a.InsArray(10, 1);
    EXPECT_EQ(a.SetWithInt32(5, 2), 1);
    a.AddEndArray();
    EXPECT_EQ(Shape(a), "10:1000[5:3]");
    EXPECT_EQ(a.GetAsArray(10)->GetValue<long>(5, 0L), 2);
}

TEST_F(ContainerTest, DeletingThePushedArrayGivesTheTargetBackToTheContainer)
{
    struct Case {
        const char* name;
        void (*run)(CB_LLArray&);
    };
    const Case cases[] = {
        {"DeleteItem", [](CB_LLArray& a) { a.DeleteItem(10); }},
        {"DeleteAllItems", [](CB_LLArray& a) { a.DeleteAllItems(10); }},
        {"SetWithInt32 on the pushed array's ID", [](CB_LLArray& a) { a.SetWithInt32(10, 9); }},
        {"SetWithCString on the pushed array's ID",
         [](CB_LLArray& a) { a.SetWithCString(10, const_cast<char*>("ten")); }},
        {"SetWithCWString on the pushed array's ID",
         [](CB_LLArray& a) { a.SetWithCWString(10, U(u"ten").data()); }},
        {"ReplaceItem deleting the pushed array",
         [](CB_LLArray& a) { a.ReplaceItem(10, a.NewArrayItem(0), 1); }},
    };
    for (const Case& c : cases) {
        CB_LLArray a;
        a.InsArray(10, 1);
        a.InsArray(20, 1);  // the target lies two levels inside item 10
        a.AddInt32(1, 1);
        c.run(a);
        EXPECT_EQ(a.AddInt32(2, 2), 1) << c.name;
        EXPECT_EQ(a.GetValue<long>(2, 0L), 2) << c.name << ": the new item is in the container";
        EXPECT_EQ(a.AddEndArray(), 0) << c.name << ": nothing left on the stack";
    }

    // Deleting an array that holds no target leaves the stack alone.
    CB_LLArray b;
    b.InsArray(1, 0);
    b.InsArray(2, 1);
    EXPECT_EQ(b.DeleteItem(1), 1);
    b.AddInt32(3, 0);
    b.AddEndArray();
    EXPECT_EQ(Shape(b), "2:1000[3:3]");
}

TEST_F(ContainerTest, ReplaceItemSwapsInPlace)
{
    CB_LLArray a;
    a.AddInt32(1, 1);
    a.AddInt32(2, 2);
    a.AddInt32(3, 3);

    CX_LLArray* fresh = a.NewArrayItem(2);
    ASSERT_NE(fresh, nullptr);
    CX_LLTypeBase* old = a.ReplaceItem(2, fresh, 0);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(Shape(a), "1:3 2:1000[] 3:3");
    EXPECT_EQ(old->GetOwner(), nullptr) << "the old item is the caller's now";
    EXPECT_EQ(old->GetType(), kZIMTag_Int32);
    delete old;

    EXPECT_EQ(a.ReplaceItem(2, a.NewArrayItem(2), 1), nullptr);
    EXPECT_EQ(Shape(a), "1:3 2:1000[] 3:3");

    EXPECT_EQ(a.ReplaceItem(9, a.NewArrayItem(9), 1), nullptr) << "no item 9: appended";
    EXPECT_EQ(Shape(a), "1:3 2:1000[] 3:3 9:1000[]");

    // An item that still stands in another list leaves it.
    CB_LLArray other;
    other.AddInt32(4, 4);
    other.AddInt32(5, 5);
    delete a.ReplaceItem(1, other.GetItem(4), 0);
    EXPECT_EQ(Shape(a), "4:3 2:1000[] 3:3 9:1000[]");
    EXPECT_EQ(Shape(other), "5:3");
}

TEST_F(ContainerTest, ArraysByIdAndUnlinkedItems)
{
    CB_LLArray a;
    a.AddInt32(1, 0);
    CB_LLArray* first = a.InsArrayOnlyIfNotExist(2);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(a.GetArray(2), first);
    CB_LLArray* second = a.InsArrayOnlyIfNotExist(1);
    EXPECT_NE(second, nullptr) << "item 1 is no array: a new one is added";
    // Later calls find that array behind the number instead of adding one each time.
    EXPECT_EQ(a.InsArrayOnlyIfNotExist(1), second);
    EXPECT_EQ(a.GetArray(1), second);
    EXPECT_EQ(a.GetAsArray(1), second);
    a.AddInt32(3, 0);
    EXPECT_EQ(Shape(a), "1:3 2:1000[] 1:1000[] 3:3");

    CX_LLArray* item = a.NewArrayItem(5);
    item->GetValue<CB_LLArray*>()->AddInt32(6, 6);
    EXPECT_EQ(item->GetOwner(), nullptr);
    EXPECT_EQ(a.AddToArray(item, 8), 1);
    EXPECT_EQ(a.AddToArray(nullptr), 0);
    EXPECT_EQ(Shape(a), "1:3 2:1000[] 1:1000[] 3:3 8:1000[6:3]");
}

TEST_F(ContainerTest, LookupsDoNotDisturbAnIterationInProgress)
{
    CB_LLArray a;
    for (long id = 1; id <= 4; ++id)
        a.AddInt32(id, id);
    a.SetupNextItem();
    EXPECT_EQ(static_cast<CX_LLTypeBase*>(a.NextItem())->GetID(), 1);
    EXPECT_NE(a.GetItem(4), nullptr);
    EXPECT_EQ(a.GetValue<long>(3, 0L), 3);
    EXPECT_EQ(a.DeleteItem(2), 1) << "the cursor stood on item 2";
    EXPECT_EQ(static_cast<CX_LLTypeBase*>(a.NextItem())->GetID(), 3);
}

TEST_F(ContainerTest, FailedAllocationsAddNothing)
{
    CB_LLArray a;
    a.AddInt32(1, 1);
    qm_testing::FailNextAllocations(1);
    EXPECT_EQ(a.InsCString(2, T("x")), nullptr);
    qm_testing::FailNextAllocations(0);

    unsigned char bytes[] = {1, 2};
    COS_Handle source(bytes, 2, 0);
    qm_testing::FailNextAllocations(1);
    EXPECT_EQ(a.AddCOS_Handle(3, source), nullptr);
    qm_testing::FailNextAllocations(0);
    source.Free();
    EXPECT_EQ(Shape(a), "1:3");
}

TEST_F(ContainerTest, AContainerEndsWithItsPushedTargetsAndItems)
{
    long before = qm_testing::LiveHandleCount();
    {
        CB_LLArray a;
        a.InsArray(1, 1);
        a.InsCString(2, T("text"));
        a.InsResArray(3, 0, T("n"));
    }
    EXPECT_EQ(qm_testing::LiveHandleCount(), before) << "stack, strings and names are freed";
}
