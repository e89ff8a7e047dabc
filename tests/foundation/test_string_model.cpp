// CString's model: construction, storage sizing, set/add/insert/delete, comparison and
// numbers, failed resizes and failed construction, platform strings and temporary strings.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include <Carbon/Carbon.h>
#include "testing.h"

#include "foundation/UString.h"
#include "foundation/ZIM_globale.h"
#include "qm_test_support.h"

namespace {

// Every resize moves the block while the fixture lives, so a stale text address shows at once.
class MovingBlocks : public ::testing::Test {
protected:
    void SetUp() override { qm_testing::SetAlwaysMoveOnResize(true); }
    // Both settings outlive the test object. A failure still armed here would otherwise hit an
    // allocation in some later test.
    void TearDown() override
    {
        qm_testing::SetAlwaysMoveOnResize(false);
        qm_testing::FailNextAllocations(0);
    }
};

}  // namespace

TEST(StringModel, ANewStringIsEmptyMacRomanText)
{
    CString s;
    EXPECT_FALSE(s.IsConstructFailed());
    EXPECT_EQ(s.Len(), 0);
    // IsNil means that the text is empty, not that storage is missing: Get still answers a valid
    // empty C string. Only a string whose construction failed answers a null address.
    EXPECT_TRUE(s.IsNil());
    // An empty text answers offset 0, not -1, so this offset alone does not tell an empty text
    // from one with a single character.
    EXPECT_EQ(s.LastCharOffset(), 0);
    EXPECT_EQ(s.GetEncoding(), kZIMEncoding_MacRoman);
    EXPECT_STREQ(s.Get(), "");
    EXPECT_EQ(s.LastChar(), 0) << "no byte before an empty text is read";
}

TEST(StringModel, ConstructorsSizeTheStorageAndCopyTheText)
{
    CString a(T("hello"));
    EXPECT_STREQ(a.Get(), "hello");
    // The block has 5 + 2 = 7 bytes, and GetSize leaves one of them out, which gives 6.
    EXPECT_EQ(a.GetSize(), 6) << "storage for strlen characters is strlen + 2 bytes";

    CString cut(T("abcdef"), 3, 0);
    EXPECT_STREQ(cut.Get(), "abc");

    CString number(-1234567L);
    EXPECT_STREQ(number.Get(), "-1234567");
    CString wide(static_cast<long>(INT64_MIN));
    EXPECT_STREQ(wide.Get(), "-9223372036854775808") << "a 64-bit value does not fit the 10 characters first made";

    CString table(T("x"), T(";"), T("|"));
    a.SetEncoding(kZIMEncoding_UTF8);
    CString copy(a);
    EXPECT_STREQ(copy.Get(), "hello");
    EXPECT_EQ(copy.GetEncoding(), kZIMEncoding_UTF8);
    // The copy has a block of its own, so changing or ending one string leaves the other's text
    // alone.
    EXPECT_EQ(copy.Get() == a.Get(), false);
}

// Each constructor makes the string's one block: room for the characters it was made for
// plus two bytes. The text lives in that block (Get() is its address) and GetSize reports it,
// also for an empty string, which has room for one character and its zero.
TEST(StringModel, EveryConstructorMakesABlockOfItsCharactersPlusTwoBytes)
{
    struct Case {
        const char* name;
        std::function<CString*()> make;
        // This is the size of the whole block in bytes. GetSize must report one less, so a 5-byte
        // block for "abc" gives 4. The number case has 12 because room is made for 10 characters
        // before the digits are written.
        long blockBytes;
        const char* text;
    };
    CString empty;
    CString four(T("abcd"));
    const Case cases[] = {
        {"new", [] { return new CString(); }, 2, ""},
        {"empty C text", [] { return new CString(T("")); }, 2, ""},
        {"C text", [] { return new CString(T("abc")); }, 5, "abc"},
        {"copy of an empty string", [&] { return new CString(empty); }, 2, ""},
        {"copy", [&] { return new CString(four); }, 6, "abcd"},
        {"sized and cut", [] { return new CString(T("abcdef"), 3, 0); }, 5, "abc"},
        {"sized without text", [] { return new CString(nullptr, 7, 0); }, 9, ""},
        {"with separators", [] { return new CString(T("ab"), T(";"), T("|")); }, 4, "ab"},
        {"number", [] { return new CString(42L); }, 12, "42"},
        {"no platform string", [] { return new CString(static_cast<CFStringRef>(nullptr), 0); }, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The count is taken inside the loop because the two source strings above already hold
        // blocks of their own. Only the difference belongs to the case.
        long handles = qm_testing::LiveHandleCount();
        std::unique_ptr<CString> s(c.make());
        ASSERT_FALSE(s->IsConstructFailed());
        EXPECT_EQ(qm_testing::LiveHandleCount(), handles + 1) << "one block per string";
        char** block = s->GetDHdl();
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(GetHandleSize(block), c.blockBytes);
        EXPECT_EQ(s->GetSize(), c.blockBytes - 1);
        // The handle is the address of a master pointer, so one dereference gives the place where
        // the text starts.
        EXPECT_EQ(s->Get(), *block) << "the text is the block's";
        EXPECT_STREQ(s->Get(), c.text);
        // Ending the string by hand lets the loop check the count while the case's trace name is
        // still in force.
        s.reset();
        EXPECT_EQ(qm_testing::LiveHandleCount(), handles) << "the destructor frees the block";
    }
}

TEST(StringModel, CopyingWideTextKeepsItsUnitsAndZeroUnit)
{
    const unsigned short units[] = {0x4E2D, 0x0041, 0};
    CString s;
    // The length counts units without the closing zero, so this is 2 for an array of three.
    s.SetUTF(const_cast<unsigned short*>(units), 2, kZIMUTF_FromUTF16 | kZIMUTF_ToUTF16);
    ASSERT_EQ(s.GetEncoding(), kZIMEncoding_UTF16);
    CString copy(s);
    EXPECT_EQ(copy.Len(), 2);
    // Six bytes are three 16-bit units: both characters and the zero unit. A copy that stopped at
    // the first zero byte would break here, since 0x0041 contains one.
    EXPECT_EQ(memcmp(copy.Get(), units, 6), 0);
}

TEST(StringSizing, SetSizeCutsTheTextAndLeavesThreeBytesOfSlack)
{
    CString s(T("abcdef"));
    // Success is 0 here. The room becomes 3 + 3 = 6, as the slack is added to the requested size
    // and not to the old one.
    EXPECT_EQ(s.SetSize(3), 0);
    EXPECT_STREQ(s.Get(), "abc");
    EXPECT_EQ(s.GetSize(), 6);
    EXPECT_EQ(s.SetSize(100), 0);
    EXPECT_EQ(s.GetSize(), 103);
    EXPECT_STREQ(s.Get(), "abc");
    // SetBufferSize answers 1 where SetSize answers 0 on success, so the two results can't be
    // tested the same way.
    EXPECT_EQ(s.SetBufferSize(10, 0), 1);
    EXPECT_EQ(s.SetSize(-1), kZIMErr_ParamErr) << "a negative size would end the text before the block";
    EXPECT_STREQ(s.Get(), "abc");
}

TEST(StringSizing, KeepBufferNeverShrinksAndGrowsWithSlack)
{
    // The last argument of 1 turns on the keep-buffer behaviour. With 0, the same SetSize(3) would
    // reduce the reported size to 6.
    CString s(T("abcdef"), 6, 1);
    long before = s.GetSize();
    EXPECT_EQ(s.SetSize(3), 0);
    EXPECT_STREQ(s.Get(), "abc");
    EXPECT_EQ(s.GetSize(), before);
    // One character more than the room forces growth. The new size is the request plus 4096 plus
    // the usual 3, so that many small additions don't each need a resize.
    EXPECT_EQ(s.SetSize(before + 1), 0);
    EXPECT_EQ(s.GetSize(), before + 1 + 4096 + 3);
}

TEST(StringSizing, KeepBufferSetTakesWhatFitsInItsRoomAndGrowsForMore)
{
    CString s(nullptr, 8, 1);
    // The limit is read from the string instead of being computed, so the cases below sit exactly
    // at the edge: room characters must fit, and room + 1 must grow.
    const long room = s.GetSize();
    const std::string full(static_cast<size_t>(room), 'x');
    EXPECT_EQ(s.Set(const_cast<char*>(full.c_str())), 0);
    EXPECT_EQ(s.Get(), full) << "a text as long as the room fits it";
    EXPECT_EQ(s.GetSize(), room);
    EXPECT_EQ(s.Set(T("abc")), 0);
    EXPECT_STREQ(s.Get(), "abc");
    EXPECT_EQ(s.GetSize(), room) << "the room stays";
    // Source and destination overlap in the same block here, so the text has to be moved in a way
    // that allows overlap.
    EXPECT_EQ(s.Set(s.Get() + 1), 0);
    EXPECT_STREQ(s.Get(), "bc") << "its own tail";
    const std::string more(static_cast<size_t>(room + 1), 'y');
    EXPECT_EQ(s.Set(const_cast<char*>(more.c_str())), 0);
    EXPECT_EQ(s.Get(), more);
    EXPECT_EQ(s.GetSize(), room + 1 + 4096 + 3) << "grown with the slack";
}

TEST(StringSizing, WideEncodingsCountCapacityInUnits)
{
    CString s;
    s.SetEncoding(kZIMEncoding_UTF16);
    s.SetSize(10);
    // The capacity is counted in units of the current encoding. Twelve 2-byte units are 24 bytes,
    // and the same room counted in 4-byte units gives 24 / 4 = 6 after the change of encoding
    // below.
    EXPECT_EQ(s.GetSize(), 12);
    s.SetEncoding(kZIMEncoding_UTF32);
    EXPECT_EQ(s.GetSize(), 6);
    EXPECT_EQ(s.Len(), 0);
}

TEST_F(MovingBlocks, SetFromTheStringsOwnTextSurvivesTheBlockMoving)
{
    CString s(T("hello world"));
    // The argument points into the string's own block. Once a resize moves that block the address
    // is stale, so the source has to be found again from its offset or saved beforehand.
    EXPECT_EQ(s.Set(s.Get()), 0);
    EXPECT_STREQ(s.Get(), "hello world");
    s.Set(s.Get() + 6);
    EXPECT_STREQ(s.Get(), "world");
    // The source is also the text that grows, so its length has to be fixed before appending.
    // Otherwise the copy would run after its own end.
    s.Add(s.Get());
    EXPECT_STREQ(s.Get(), "worldworld");
    // A length of -7 means up to but not including offset 7. From "worldworld" this takes offsets
    // 2 to 6, which is "rldwo".
    s.Set(s.Get(), 2, -7);
    EXPECT_STREQ(s.Get(), "rldwo");
    // Offset 3 of "rldwo" is "wo". Inserted at 1 it gives "r" + "wo" + "ldwo", although opening
    // the gap shifts the very bytes being inserted.
    s.Insert(1, s.Get() + 3);
    EXPECT_STREQ(s.Get(), "rwoldwo");
}

TEST(StringSet, RangesWithNegativeLengthsEndAtAnOffset)
{
    struct RangeCase {
        long start, len;
        const char* want;
    };
    // With start 2 and length -5 the range covers offsets 2, 3 and 4, hence "cde". A start at or
    // behind the end offset gives an empty text, as 6 with -5 and 3 with -3 show, and a positive
    // length is a plain count.
    const RangeCase cases[] = {{2, -5, "cde"}, {6, -5, ""}, {0, 3, "abc"}, {1, 0, ""}, {3, -3, ""}};
    for (const auto& c : cases) {
        CString s(T("zzz"));
        s.Set(T("abcdefgh"), c.start, c.len);
        EXPECT_STREQ(s.Get(), c.want) << c.start << "," << c.len;
        // The room follows the length actually taken, not the length of the source: "cde" gives 3
        // + 3 = 6, and an empty range gives 3.
        EXPECT_EQ(s.GetSize(), static_cast<long>(strlen(c.want)) + 3);
    }
}

TEST(StringAdd, AppendsGrowWithSlackAndNumbersAreDecimal)
{
    CString s(T("ab"));
    s.Add(T("cd"));
    EXPECT_STREQ(s.Get(), "abcd");
    // Appending reserves 256 characters beyond the new length of 4, plus the usual 3, so the size
    // is 263. Set and SetSize add no such reserve to a string that doesn't keep its buffer.
    EXPECT_EQ(s.GetSize(), 4 + 256 + 3);
    s.AddChars(T("xyz"), 2);
    EXPECT_STREQ(s.Get(), "abcdxy");
    // A count of -1 takes the source up to its zero.
    s.AddChars(T("12"), -1);
    EXPECT_STREQ(s.Get(), "abcdxy12");

    struct NumberCase {
        int kind;  // 0 long, 1 unsigned long, 2 short
        long value;
        const char* want;
    };
    // The long form prints the full 64-bit value, while the unsigned long form prints the low 32
    // bits read as a signed number. So 2147483648 gives "2147483648" through the first and
    // "-2147483648" through the second, and 4294967295 gives "-1".
    const NumberCase cases[] = {
        {0, -42, "-42"},          {0, 2147483648L, "2147483648"}, {1, 4294967295L, "-1"},
        {1, 2147483648L, "-2147483648"}, {1, 7, "7"},               {2, -5, "-5"},
    };
    for (const auto& c : cases) {
        CString n;
        if (c.kind == 0)
            n.Add(c.value);
        else if (c.kind == 1)
            n.Add(static_cast<unsigned long>(c.value));
        else
            n.Add(static_cast<short>(c.value));
        EXPECT_STREQ(n.Get(), c.want) << c.value;
    }
}

TEST(StringInsertDelete, EditsKeepTheTerminatorAndStayInsideTheText)
{
    CString s(T("abef"));
    s.Insert(2, T("cd"));
    EXPECT_STREQ(s.Get(), "abcdef");
    // The offset just behind the last character is valid and appends.
    s.Insert(s.Len(), T("!"));
    EXPECT_STREQ(s.Get(), "abcdef!");
    // A negative offset changes nothing, so the text must still match the previous step.
    s.Insert(-1, T("?"));
    EXPECT_STREQ(s.Get(), "abcdef!");
    // The arguments are an offset and a count: removing 2 characters from offset 1 of "abcdef!"
    // takes out "bc".
    s.Del(1, 2);
    EXPECT_STREQ(s.Get(), "adef!");
    s.Del(3, 100);
    EXPECT_STREQ(s.Get(), "ade") << "deleting past the end stops at the end";
    s.ShiftLeft(1);
    EXPECT_STREQ(s.Get(), "de");
    s.Set(T("abcdef"));
    // The argument is the number of characters to drop from the end, not the length to keep.
    // Dropping more than there are, as below, leaves an empty text.
    s.ShrinkRight(2);
    EXPECT_STREQ(s.Get(), "abcd");
    s.ShrinkRight(10);
    EXPECT_STREQ(s.Get(), "");
    s.SetNil();
    EXPECT_TRUE(s.IsNil());
}

TEST(StringCompare, ComparesBytesAndConvertsNumbers)
{
    CString s(T("12abc"));
    // Compare answers 1 for equal and 0 for different, the reverse of strcmp, and gives no order.
    // A mere prefix counts as different.
    EXPECT_EQ(s.Compare(T("12abc")), 1);
    EXPECT_EQ(s.Compare(T("12ab")), 0);
    // Conversion stops at the first character that doesn't belong to the number, and a text
    // without digits gives 0 and not an error.
    EXPECT_EQ(s.ToLong(), 12);
    EXPECT_EQ(CString().ToLong(), 0);
    EXPECT_DOUBLE_EQ(CString(T("2.5x")).ToDouble(), 2.5);
    EXPECT_DOUBLE_EQ(CString().ToDouble(), 0.0);

    char buf[8];
    // Filling the buffer first makes a missing closing zero visible.
    memset(buf, 'x', sizeof buf);
    // The limit counts characters without the zero, so the buffer needs one byte more than the
    // limit: 4 bytes here. The form without a limit copies the whole text, and the caller must
    // provide room for it.
    EXPECT_EQ(s.CopyIn(buf, 3), 3);
    EXPECT_STREQ(buf, "12a");
    EXPECT_STREQ(s.CopyIn(buf), "12abc");
}

TEST(StringAccess, CharactersOutsideTheStorageAreNeitherReadNorWritten)
{
    CString s(T("ab"));
    EXPECT_EQ(s.GetChar(1), 'b');
    s.SetChar(0, 'X');
    EXPECT_STREQ(s.Get(), "Xb");
    EXPECT_EQ(s.GetChar(-1), 0);
    // This offset is far past the block, so a read without a bounds check would leave the string's
    // storage.
    EXPECT_EQ(s.GetChar(1 << 20), 0);
    s.SetChar(1 << 20, 'Z');
    s.SetChar(-3, 'Z');
    EXPECT_STREQ(s.Get(), "Xb");
    EXPECT_EQ(s.GetChar(0), 'X');
    CString high(T("\xC4"));
    // Byte 0xC4 is 196, which is 196 - 256 = -60 as a signed char. The outer cast keeps the
    // comparison right whether plain char is signed or not.
    EXPECT_EQ(high.GetChar(0), static_cast<char>(static_cast<signed char>(-60)));
    EXPECT_EQ(s.LastChar(), 'b');
    EXPECT_EQ(s.This(), &s);
    ASSERT_NE(s.GetDHdl(), nullptr);
    EXPECT_TRUE(qm_testing::IsHandleLocked(s.GetDHdl())) << "the storage stays locked while the string holds it";
    // Unlock leaves the storage in place, but from here on the block may move, so an address taken
    // earlier holds only until the next lock or resize.
    s.Unlock();
    EXPECT_FALSE(qm_testing::IsHandleLocked(s.GetDHdl()));
    EXPECT_STREQ(s.Lock(), "Xb");
    EXPECT_TRUE(qm_testing::IsHandleLocked(s.GetDHdl()));
    s.Unlock();
    // The string is unlocked when it grows. Its text must be reachable through Get afterwards, so
    // the resize has to leave the block locked whatever its state was before.
    s.Set(T("a text long enough to move the block to a larger place"));
    EXPECT_TRUE(qm_testing::IsHandleLocked(s.GetDHdl())) << "growing locks the block again";
    EXPECT_STREQ(s.Get(), "a text long enough to move the block to a larger place");
}

TEST_F(MovingBlocks, AFailedResizeLeavesTheTextAndCopiesNothing)
{
    // A thousand characters exceed the room of "short" many times over, so each step must allocate
    // and can't succeed within the old block.
    std::string big(1000, 'x');
    CString s(T("short"));
    struct Step {
        const char* name;
        short (*run)(CString&, char*);
    };
    const Step steps[] = {
        {"Set", [](CString& t, char* b) { return t.Set(b); }},
        {"Add", [](CString& t, char* b) { return t.Add(b); }},
        {"AddChars", [](CString& t, char* b) { return t.AddChars(b, 900); }},
        {"Insert", [](CString& t, char* b) { return t.Insert(2, b); }},
        {"SetRange", [](CString& t, char* b) { return t.Set(b, 10, 500); }},
    };
    for (const auto& step : steps) {
        // Exactly one failure is armed, which hits the resize inside the step.
        qm_testing::FailNextAllocations(1);
        EXPECT_EQ(step.run(s, big.data()), kZIMErr_OutOfMemory) << step.name;
        // Disarming keeps a failure that a step didn't use up from striking the next one.
        qm_testing::FailNextAllocations(0);
        EXPECT_STREQ(s.Get(), "short") << step.name;
        // An unchanged size shows that the old block stayed as it was: 5 characters plus 2 bytes,
        // reported as 6. The order matters here, because moving the tail for Insert before the
        // resize succeeded would already have damaged the text.
        EXPECT_EQ(s.GetSize(), 6) << step.name;
    }
    s.Add(T("!"));
    EXPECT_STREQ(s.Get(), "short!") << "the string works again once memory is back";
}

TEST(StringConstruction, AFailedStorageMarksTheStringAndLeavesItHarmless)
{
    // The register is cleared first, so the code found below can only come from this constructor.
    ZIM_ClearError();
    long handles = qm_testing::LiveHandleCount();
    qm_testing::FailNextAllocations(1);
    CString s(T("text"));
    EXPECT_TRUE(s.IsConstructFailed());
    EXPECT_EQ(ZIM_GetError(), kZIMErr_ConstructFailed);
    // A constructor has no result to answer, so the failure shows in IsConstructFailed, the error
    // register and this null address. The other queries still have to work without a block.
    EXPECT_EQ(s.Get(), nullptr);
    EXPECT_EQ(s.Len(), 0);
    EXPECT_EQ(s.GetSize(), 0);
    EXPECT_TRUE(s.IsNil());
    // Only one allocation was set to fail, yet Set and Add still refuse: a string that failed in
    // its constructor doesn't get storage later.
    EXPECT_EQ(s.Set(T("x")), kZIMErr_OutOfMemory);
    EXPECT_EQ(s.Add(T("x")), kZIMErr_OutOfMemory);
    EXPECT_EQ(qm_testing::LiveHandleCount(), handles);
}

TEST(StringInterface, AStringIsUsedAndEndedThroughItsInterface)
{
    long handles = qm_testing::LiveHandleCount();
    IOS_String* i = new CString(T("abc"));
    EXPECT_EQ(i->Len(), 3);
    i->Add(T("d"));
    EXPECT_EQ(i->Compare(T("abcd")), 1);
    EXPECT_EQ(i->SetSize(1), 0);
    EXPECT_STREQ(i->Get(), "a");
    // Release deletes the object together with its block, which the handle count below proves. The
    // pointer must not be used afterwards.
    i->Release();
    EXPECT_EQ(qm_testing::LiveHandleCount(), handles);
}

// The slot a virtual operation occupies, read from its member pointer as the Itanium C++ ABI
// of g++ and clang lays it out (the table offset in bytes, plus one).
template <typename Member>
long SlotOf(Member member)
{
    // The reading below relies on this layout, so a compiler with another form of member pointer
    // stops the build instead of yielding wrong slot numbers.
    static_assert(sizeof(Member) == 2 * sizeof(uintptr_t), "a member pointer holds two words");
    uintptr_t words[2];
    // Copying the bytes is the defined way to look at the representation. A cast between these
    // pointer types isn't allowed.
    memcpy(words, &member, sizeof words);
    // With 8-byte pointers, slot 3 is held as 3 * 8 + 1 = 25, and (25 - 1) / 8 gives 3 again.
    return static_cast<long>((words[0] - 1) / sizeof(void*));
}

TEST(StringInterface, SlotsKeepTheOrderSharedWithThePlugIn)
{
    // The entries stand in the required table order, so an operation added or moved in the middle
    // of the interface shifts the ones after it and fails from that index on. Callers built
    // separately call by position, so such a shift would make them run the wrong operation.
    const long slots[] = {
        SlotOf(&IOS_String::Release),           SlotOf(&IOS_String::SetEncoding),
        SlotOf(&IOS_String::GetEncoding),       SlotOf(&IOS_String::SetSize),
        SlotOf(&IOS_String::GetSize),           SlotOf(&IOS_String::Len),
        SlotOf(&IOS_String::LastCharOffset),    SlotOf(&IOS_String::IsNil),
        SlotOf(&IOS_String::IsDigit),           SlotOf(&IOS_String::IsAlpha),
        SlotOf(&IOS_String::IsAlphaNum),        SlotOf(&IOS_String::IsLower),
        SlotOf(&IOS_String::IsUpper),           SlotOf(&IOS_String::Get),
        SlotOf(&IOS_String::SetNil),            SlotOf(&IOS_String::SetUTF),
        SlotOf(&IOS_String::EncodeUTF),         SlotOf(&IOS_String::Set),
        SlotOf(&IOS_String::Add),               SlotOf(&IOS_String::Compare),
        SlotOf(&IOS_String::Find),              SlotOf(&IOS_String::Replace),
        SlotOf(&IOS_String::ReplaceAll),        SlotOf(&IOS_String::ShrinkRight),
        SlotOf(&IOS_String::ToLower),           SlotOf(&IOS_String::ToUpper),
        SlotOf(&IOS_String::GetClipboard),      SlotOf(&IOS_String::SetClipboard),
        SlotOf(&IOS_String::FindRow),           SlotOf(&IOS_String::FindCell),
        SlotOf(&IOS_String::AdjustArrayBounds), SlotOf(&IOS_String::PurgeMemory),
        SlotOf(&IOS_String::SetSeperators),     SlotOf(&IOS_String::GetSeperators),
        SlotOf(&IOS_String::ExistCell),         SlotOf(&IOS_String::DeleteCols),
        SlotOf(&IOS_String::DeleteRows),        SlotOf(&IOS_String::AddCol),
        SlotOf(&IOS_String::AddColWithLong),    SlotOf(&IOS_String::AddRow),
        SlotOf(&IOS_String::GetCellAsString),   SlotOf(&IOS_String::GetCellAsStringRet),
        SlotOf(&IOS_String::GetCellAsLong),     SlotOf(&IOS_String::SetCellWithString),
        SlotOf(&IOS_String::SetCellWithLong),   SlotOf(&IOS_String::CompareCell),
        SlotOf(&IOS_String::CountCols),         SlotOf(&IOS_String::CountRows),
        SlotOf(&IOS_String::GetProfileDataInt), SlotOf(&IOS_String::SetProfileData),
        SlotOf(&IOS_String::SetProfileDataInt),
    };
    // The count guards the loop bound, which is written as a number. The 51 slots run from 0 to
    // 50, which is why CString's own operations are expected above 50.
    ASSERT_EQ(sizeof slots / sizeof slots[0], 51u);
    for (long i = 0; i < 51; ++i)
        EXPECT_EQ(slots[i], i);
    // CString's own operations follow the interface's in the same table.
    EXPECT_EQ(SlotOf(static_cast<short (CString::*)(CString&)>(&CString::SetUTF)) > 50, true);
}

TEST(StringPlatformString, SetCopiesMacRomanAndReleasesOnRequest)
{
    long live = qm_testing::LiveCFStringCount();
    // The UTF-8 bytes C3 A4 are a-umlaut, which Mac Roman holds as the single byte 8A, so a
    // correct conversion shortens the text from three bytes to two.
    CFStringRef cf = CFStringCreateWithCString(nullptr, "a\xC3\xA4", kCFStringEncodingUTF8);
    CString s(cf, 0);
    EXPECT_STREQ(s.Get(), "a\x8A");
    EXPECT_EQ(qm_testing::LiveCFStringCount(), live + 1) << "kept: release was 0";
    // A release argument of 1 hands over the caller's reference, so cf must not be used after this
    // call. Success is 1 here, while Set from a C string answers 0.
    EXPECT_EQ(s.Set(cf, 1), 1);
    EXPECT_EQ(qm_testing::LiveCFStringCount(), live);

    const UniChar han[] = {'x', 0x4E2D};
    // The string is created within the call and nobody else holds it, so it has to be released
    // even though the conversion fails. The count below would otherwise stay one too high.
    EXPECT_EQ(s.Set(CFStringCreateWithCharacters(nullptr, han, 2), 1), 0) << "no Mac Roman form: the copy fails";
    EXPECT_EQ(qm_testing::LiveCFStringCount(), live);

    s.Set(T("old"));
    // A null string is a failure that also empties the old text. The release request must be
    // skipped for it, because CFRelease does not accept null.
    EXPECT_EQ(s.Set(static_cast<CFStringRef>(nullptr), 1), 0);
    EXPECT_TRUE(s.IsNil());
}

TEST(StringTemporaries, TemporaryStringsLiveUntilPurged)
{
    long handles = qm_testing::LiveHandleCount();
    {
        CString table(T("a\tb"));
        // The table owns what it hands out. Callers must not delete these strings or keep the
        // pointers beyond PurgeMemory or the end of the table.
        CString* first = table.PushTmpString(1, 1);
        CString* second = table.PushTmpString(2, 1);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_NE(first, second);
        table.PurgeMemory();
        // The one remaining block is the table's own text, so both temporary strings are gone with
        // their storage.
        EXPECT_EQ(qm_testing::LiveHandleCount(), handles + 1);
        // This string is deliberately left unpurged, so that the check after the scope covers the
        // destructor as well. It also shows that the table can make new ones after a purge.
        EXPECT_NE(table.PushTmpString(1, 1), nullptr);
    }
    EXPECT_EQ(qm_testing::LiveHandleCount(), handles) << "the destructor deletes what is left";
}
