// Empty strings: a new CString holds the empty text in its own small block, every reader and
// editor sees a valid empty text, and the first text that needs room grows that block. A new
// wide string holds its 64 units from the start, and no operation that keeps its text within
// them makes another block.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <Carbon/Carbon.h>
#include "testing.h"

#include "foundation/IUNI_WString.h"
#include "foundation/UString.h"
#include "foundation/UWString.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "qm_test_support.h"
#include "wide_text_support.h"

using wide_test::U8;

namespace {

// Memory blocks made while an operation ran.
long BlocksMadeBy(const std::function<void()>& op)
{
    // The result is a net count of live handles. Blocks that the operation makes and frees again,
    // such as those of its local strings, do not show in it; only what is still held at the end
    // does.
    long before = qm_testing::LiveHandleCount();
    op();
    return qm_testing::LiveHandleCount() - before;
}

// One row of the narrow table. The operation gets a newly made empty string and checks its own
// return values; the loop then compares the text with the expected one and checks the storage.
struct NarrowCase {
    const char* name;
    std::function<void(CString&)> op;
    const char* text;  // the text afterwards
};

// The wide counterpart. conversionBlocks is 0 unless a row asks for 8-bit text, because that
// conversion is kept by the string and so still counts after the operation.
struct WideCase {
    const char* name;
    std::function<void(CWString&)> op;
    const char* text;           // the text afterwards, as UTF-8
    long conversionBlocks = 0;  // the 8-bit conversion string the string keeps, with its block
};

}  // namespace

TEST(EmptyStrings, NewAndCopiedEmptyStringsHoldABlockEach)
{
    // The strings die at the end of the lambda, so a count of 0 means that each block made inside
    // was freed. The cast gives the null a type and so picks the platform string constructor,
    // which accepts a null reference here.
    EXPECT_EQ(BlocksMadeBy([] {
                  CString a;
                  CString b(T(""));
                  CString c(a);
                  CString d(static_cast<CFStringRef>(nullptr), 0);
                  EXPECT_STREQ(a.Get(), "");
                  EXPECT_STREQ(c.Get(), "");
                  EXPECT_EQ(a.GetSize(), 1);
                  EXPECT_EQ(c.GetSize(), 1);
              }),
              0)
        << "and each frees its own";
    // This time the strings stay alive while the count is taken: three strings, three blocks, even
    // though all of them are empty.
    long before = qm_testing::LiveHandleCount();
    CString a;
    CString b(T(""));
    CString c(a);
    EXPECT_EQ(qm_testing::LiveHandleCount() - before, 3);
    // The room GetSize tells of can be written: one character and its zero.
    a.Get()[0] = 'x';
    a.Get()[1] = 0;
    EXPECT_STREQ(a.Get(), "x");
}

TEST(EmptyStrings, NarrowOperationsOnAnEmptyString)
{
    const std::vector<NarrowCase> cases = {
        {"read the text", [](CString& s) { EXPECT_STREQ(s.Get(), ""); }, ""},
        {"length and size",
         [](CString& s) {
             EXPECT_EQ(s.Len(), 0);
             EXPECT_EQ(s.GetSize(), 1);
             EXPECT_EQ(s.LastChar(), 0);
             EXPECT_EQ(s.GetChar(0), 0);
             EXPECT_EQ(s.IsNil(), 1);
             EXPECT_EQ(s.ToLong(), 0);
         },
         ""},
        {"compare",
         [](CString& s) {
             // Compare answers 1 for equal texts and 0 for different ones, the other way round
             // from the wide StrCmp, which gives 0 for equal.
             EXPECT_EQ(s.Compare(T("")), 1);
             EXPECT_EQ(s.Compare(T("a")), 0);
         },
         ""},
        {"find",
         [](CString& s) {
             EXPECT_EQ(s.Find(0, T("a"), -1, 0), -1);
             EXPECT_EQ(s.FindBackward(-1, T("a"), -1, 0), -1);
             EXPECT_EQ(s.FindChar('a'), -1);
             EXPECT_EQ(s.FindChars(T("ab")), -1);
             long pos = 0;
             EXPECT_EQ(s.FindWild(pos, T("a*")), -1);
             // A miss is reported in two ways: Replace gives -1, as the searches do, because it
             // answers with a position, while ReplaceAll gives the number of replacements, here 0.
             EXPECT_EQ(s.Replace(0, T("a"), T("b"), 0), -1);
             EXPECT_EQ(s.ReplaceAll(0, T("a"), T("b"), 0), 0);
         },
         ""},
        {"set and append the empty text",
         [](CString& s) {
             EXPECT_EQ(s.Set(T("")), 0);
             // The two numbers are start and length. Length 0 takes nothing and is not read as "to
             // the end"; further down, start 2 and length 3 take "cde" out of "abcdef".
             EXPECT_EQ(s.Set(T("abc"), 1, 0), 0);
             EXPECT_EQ(s.Add(T("")), 0);
             EXPECT_EQ(s.Insert(0, T("")), 0);
             EXPECT_EQ(s.SetSize(0), 0);
         },
         ""},
        {"edit in place",
         [](CString& s) {
             s.SetNil();
             // Both calls ask for more characters than the empty text has; they must leave it
             // empty and not move its end in front of the block.
             s.Del(0, 3);
             s.ShrinkRight(1);
             s.ToUpper();
             s.TrimChars(T(" "));
             s.ReplaceAllChars(T("a"), 'b');
             s.ReplaceEscCharacters();
             s.SetChar(5, 'x');  // outside the storage: ignored
         },
         ""},
        {"convert", [](CString& s) { EXPECT_STREQ(s.GetUTF8(), ""); }, ""},
        {"read an empty payload",
         [](CString& s) {
             // The payload is the terminator alone, one byte long, so it stands for an empty text
             // and not for a missing one.
             const unsigned char zero[1] = {0};
             EXPECT_EQ(s.SetPayloadText(zero, 1, 0), 0);
         },
         ""},
        {"set", [](CString& s) { EXPECT_EQ(s.Set(T("path/to/file")), 0); }, "path/to/file"},
        {"set a range", [](CString& s) { EXPECT_EQ(s.Set(T("abcdef"), 2, 3), 0); }, "cde"},
        {"append", [](CString& s) { EXPECT_EQ(s.Add(T("ab")), 0); }, "ab"},
        {"append a number", [](CString& s) { EXPECT_EQ(s.Add(-42L), 0); }, "-42"},
        {"insert", [](CString& s) { EXPECT_EQ(s.Insert(0, T("xy")), 0); }, "xy"},
        {"sized, then written by the caller",
         [](CString& s) {
             // The size leaves out the terminator: SetSize(5) gives room for five characters and
             // their zero, which is why copying six bytes is in order.
             ASSERT_EQ(s.SetSize(5), 0);
             ASSERT_GE(s.GetSize(), 5);
             memcpy(s.Get(), "hello", 6);
         },
         "hello"},
        {"locked, then written by the caller",
         [](CString& s) {
             // Two bytes may be written without sizing first, since an empty string already has
             // room for one character and its zero.
             char* p = s.Lock();
             ASSERT_NE(p, nullptr);
             p[0] = 'q';
             p[1] = 0;
         },
         "q"},
        {"format", [](CString& s) { EXPECT_EQ(s.Sprintf(T("%ld-%s"), 7L, "x"), 1); }, "7-x"},
        {"cells", [](CString& s) { EXPECT_EQ(s.AddCol(T("v"), 1), 0); }, "v\t"},
    };
    for (const NarrowCase& c : cases) {
        SCOPED_TRACE(c.name);
        CString s;
        // No row may add a block, not even those that store a longer text: the string resizes the
        // handle it has instead of making a second one.
        long made = BlocksMadeBy([&] { c.op(s); });
        EXPECT_EQ(made, 0) << "the string grows its own block";
        ASSERT_NE(s.Get(), nullptr);
        // The text begins at the start of the handle's block. Growing a handle can move its block,
        // so the pointer is fetched again after the operation and none from before it is used.
        EXPECT_EQ(s.Get(), *s.GetDHdl());
        EXPECT_STREQ(s.Get(), c.text);
        // In the locked case the text was written straight through the pointer and no call told
        // the string its new length, so Len has to find it from the text itself.
        EXPECT_EQ(s.Len(), static_cast<long>(strlen(c.text)));
        // The copy of the result holds its text in storage of its own.
        CString copy(s);
        EXPECT_STREQ(copy.Get(), c.text);
    }
}

TEST(EmptyStrings, EmptyTextInEveryEncodingEndsWithItsZeroUnit)
{
    // Wide encodings end with a zero unit of 2 or 4 bytes: the empty text must end the same.
    for (long flag : {kZIMUTF_ToUTF16, kZIMUTF_ToUTF32, kZIMUTF_ToPascal, kZIMUTF_ToWindowsLatin1}) {
        SCOPED_TRACE(flag);
        CString s;
        EXPECT_EQ(s.EncodeUTF(kZIMUTF_FromCurrent | flag), 1);
        // Four bytes are enough for the widest zero unit, that of UTF-32. The check reads the
        // handle size because Len is 0 in all these encodings and tells nothing about the room
        // behind the text.
        ASSERT_GE(GetHandleSize(s.GetDHdl()), 4);
        EXPECT_EQ(s.Len(), 0);
        EXPECT_EQ(memcmp(s.Get(), "\0\0\0\0", 4), 0);
        CString copy(s);
        // The encoding must travel with the copy: it decides how wide a unit is, and so where even
        // an empty text ends.
        EXPECT_EQ(copy.GetEncoding(), s.GetEncoding());
        EXPECT_EQ(copy.Len(), 0);
        // The first text in that encoding makes storage with its zero unit.
        s.SetUTF(W(u"ab"), 2, kZIMUTF_FromUTF16 | flag);
        // The exact length depends on the target: "ab" counts 2 in UTF-16 but 3 in the
        // length-prefixed form, where the length byte counts too. Hence only the test for more
        // than nothing.
        EXPECT_GT(s.Len(), 0);
    }
}

TEST(EmptyStrings, WideOperationsOnAnEmptyString)
{
    const std::vector<WideCase> cases = {
        {"read the text", [](CWString& s) { ASSERT_NE(s.Get(), nullptr); EXPECT_EQ(s.Get()[0], 0); }, ""},
        {"length",
         [](CWString& s) {
             EXPECT_EQ(s.Len(), 0);
             EXPECT_EQ(s.GetEngine().LastChar(), 0);
             EXPECT_EQ(s.GetChar(0), 0);
             // Position 1 lies beyond the text but inside the 64 units, and reads as 0 as well.
             EXPECT_EQ(s.GetChar(1), 0);
             EXPECT_EQ(s.IsNil(), 1);
             EXPECT_EQ(s.ToLong(), 0);
         },
         ""},
        {"compare",
         [](CWString& s) {
             CWString empty;
             CWString a(T("a"));
             // StrCmp gives 0 for equal texts and 1 when the argument sorts after the string. The
             // two local strings own blocks of their own, which are gone before the loop counts.
             EXPECT_EQ(s.StrCmp(empty), 0);
             EXPECT_EQ(s.StrCmp(a), 1) << "a sorts after the empty text";
         },
         ""},
        {"find",
         [](CWString& s) {
             EXPECT_EQ(s.Find(0, W(u"a"), -1, 0), -1);
             EXPECT_EQ(s.FindBackward(-1, W(u"a"), -1, 0), -1);
             EXPECT_EQ(s.Replace(0, W(u"a"), W(u"b"), 0), -1);
             EXPECT_EQ(s.GetEngine().ReplaceAll(0, W(u"a"), W(u"b"), 0), 0);
             long pos = 0;
             EXPECT_EQ(s.GetEngine().FindWild(pos, W(u"a*")), -1);
         },
         ""},
        {"set and append the empty text",
         [](CWString& s) {
             EXPECT_EQ(s.Set(W(u"")), 0);
             EXPECT_EQ(s.Set(T("")), 0);
             EXPECT_EQ(s.SetUTF8(T("")), 0);
             // The wide Add answers with a count of units, 0 here and 2 for "ab" further down,
             // whereas Set answers 0 for success. A non-zero result of Add is therefore no error
             // in itself.
             EXPECT_EQ(s.Add(W(u"")), 0);
             EXPECT_EQ(s.Add(T("")), 0);
             CString none;
             EXPECT_EQ(s.Set(none), 0);
             s.GetEngine().Insert(0, W(u""));
         },
         ""},
        {"edit in place",
         [](CWString& s) {
             // GetEngine hands out a reference to the string's own engine, so these edits act on
             // the tested string and not on a copy.
             IUNI_WString& e = s.GetEngine();
             s.SetNil();
             e.Del(0, 3);
             e.ToUpper();
             e.TrimChars(W(u" "));
             e.ReplaceArray(W(u"a"), W(u"b"));
             CWString part;
             // Taking out zero characters counts as a success: the answer is 1 and the target is
             // an empty text.
             EXPECT_EQ(s.Extract(part, 0, 0), 1);
             EXPECT_EQ(part.Len(), 0);
         },
         ""},
        {"convert",
         [](CWString& s) {
             // The first conversion makes the 8-bit string that the wide string keeps, and GetUTF8
             // uses it again; both calls together leave one extra block.
             EXPECT_STREQ(s.GetASCII(), "");
             EXPECT_STREQ(s.GetUTF8(), "");
         },
         "", 1},
        {"payload",
         [](CWString& s) {
             const unsigned char zero[1] = {0};
             EXPECT_EQ(s.GetEngine().SetPayloadText(zero, 1), 0);
             unsigned char out[8] = {};
             long written = 0;
             EXPECT_EQ(s.GetEngine().WritePayload(out, sizeof out, written), 0);
             // An empty text is written as five bytes: a four-byte length of 1, high byte first,
             // then the terminator that this length counts. The expected string needs its explicit
             // size 5, or it would end at the first zero.
             EXPECT_EQ(std::string(reinterpret_cast<char*>(out), written), std::string("\0\0\0\1\0", 5));
         },
         ""},
        {"set", [](CWString& s) { EXPECT_EQ(s.Set(W(u"Bild \u00e4.tif")), 0); }, "Bild \u00e4.tif"},
        {"set from 8-bit text", [](CWString& s) { EXPECT_EQ(s.Set(T("abc")), 0); }, "abc"},
        {"append", [](CWString& s) { EXPECT_EQ(s.Add(W(u"ab")), 2); }, "ab"},
        {"append a number", [](CWString& s) { EXPECT_EQ(s.GetEngine().AddInt32(-42), 3); }, "-42"},
        {"insert", [](CWString& s) { s.GetEngine().Insert(0, W(u"xy")); }, "xy"},
        {"size", [](CWString& s) { EXPECT_EQ(s.GetEngine().GetSize(), 63); }, ""},
        {"write a unit", [](CWString& s) { s.GetEngine().SetChar(0, 'x'); }, "x"},
        {"format", [](CWString& s) { EXPECT_EQ(s.Sprintf(W(u"%ld"), 7L), 0); }, "7"},
        {"payload with text",
         [](CWString& s) {
             const unsigned char bytes[4] = {'a', 'b', 'c', 0};
             EXPECT_EQ(s.GetEngine().SetPayloadText(bytes, 4), 0);
         },
         "abc"},
    };
    for (const WideCase& c : cases) {
        SCOPED_TRACE(c.name);
        CWString s;
        // The address is taken before the operation so that the check after it can show that the
        // text still lies in the same storage. A block count alone would not notice a block that
        // was moved or replaced.
        unsigned short* first = s.Get();
        long made = BlocksMadeBy([&] { c.op(s); });
        EXPECT_EQ(made, c.conversionBlocks) << "the text fits the 64 units the string was made with";
        EXPECT_EQ(s.Get(), first);
        EXPECT_EQ(U8(s), c.text);
        CWString copy(s);
        EXPECT_EQ(U8(copy), c.text);
    }
}

// Each new wide string, also an empty copy or one made from an empty text, makes its one
// block of 64 units at once; a first text that does not fit grows it, set whole to its own
// size, appended or sized with slack.
TEST(EmptyStrings, AWideStringStartsWithItsOwnBlockOf64Units)
{
    {
        // Five strings made in five ways, the bare engine among them, give five blocks. The inner
        // scope frees them before the size cases start.
        const long before = qm_testing::LiveHandleCount();
        CWString w;
        CWString x(T(""));
        CWString y(w);
        CWString z(W(u""));
        IUNI_WString e;
        EXPECT_EQ(qm_testing::LiveHandleCount() - before, 5);
        EXPECT_EQ(U8(y), "");
        EXPECT_EQ(U8(z), "");
        EXPECT_EQ(e.Get()[0], 0);
        // The block has 64 units, and GetSize leaves out the one for the terminator.
        EXPECT_EQ(e.GetSize(), 63);
        EXPECT_NE(w.Get(), y.Get());
    }

    // One way of filling a new engine string, with the size that GetSize must report afterwards,
    // again without the terminator.
    struct Case {
        const char* name;
        std::function<void(IUNI_WString&)> op;
        long size;  // the room the storage holds
    };
    // 100 units and a terminator, well past the first block. The lambdas that capture this vector
    // by reference run while it is still alive.
    std::vector<unsigned short> longZ(100, 'x');
    longZ.push_back(0);
    // Makes an operation that sets a text of n units. The returned lambda keeps n by value,
    // because the parameter is gone by the time the operation runs.
    auto setUnits = [](long n) {
        return [n](IUNI_WString& s) {
            std::vector<unsigned short> text(static_cast<size_t>(n), 'y');
            text.push_back(0);
            s.Set(text.data(), -1);
        };
    };
    // The rows pin down how each call grows the block. Set takes just what the text needs: 63
    // units still fit, 64 give 64 and 100 give 100. Add leaves slack: 2 * (100 + 256) = 712 for
    // 100 units. SetSize(100) doubles to 200, and SetSize(5) gives 128, so even a small request
    // enlarges the first block.
    const std::vector<Case> cases = {
        {"set", [](IUNI_WString& s) { s.Set(W(u"abc"), -1); }, 63},
        {"set 63", setUnits(63), 63},
        {"set 64", setUnits(64), 64},
        {"append", [](IUNI_WString& s) { s.Add(W(u"abc"), 0); }, 63},
        {"size, then written by the caller",
         [](IUNI_WString& s) {
             ASSERT_EQ(s.SetSize(5), 0);
             const unsigned short text[] = {'h', 'e', 'l', 'l', 'o', 0};
             // sizeof text is 12: six units of two bytes, the terminator included.
             memcpy(s.Get(), text, sizeof text);
             EXPECT_EQ(U8(s), "hello");
         },
         128},
        {"set long", [&](IUNI_WString& s) { s.Set(longZ.data(), -1); }, 100},
        {"append long", [&](IUNI_WString& s) { s.Add(longZ.data(), 0); }, 2 * (100 + 256)},
        {"size long", [](IUNI_WString& s) { s.SetSize(100); }, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new string for each row, so that the growth is measured from the first 64 units and
        // not from an earlier row's block.
        IUNI_WString s;
        c.op(s);
        EXPECT_EQ(s.GetSize(), c.size);
    }
}

TEST(EmptyStrings, ClearAfterSetKeepsAWorkingString)
{
    // Clearing with SetNil and setting an empty text must both leave storage that can be read and
    // filled again. The appends after the clearing show it: the narrow one answers 0 for success,
    // the wide one 1 for its one unit.
    CString s(T("abc"));
    s.SetNil();
    EXPECT_STREQ(s.Get(), "");
    EXPECT_EQ(s.Len(), 0);
    EXPECT_EQ(s.Add(T("d")), 0);
    EXPECT_STREQ(s.Get(), "d");
    s.Set(T(""));
    EXPECT_STREQ(s.Get(), "");

    CWString w(T("abc"));
    w.SetNil();
    EXPECT_EQ(w.Len(), 0);
    EXPECT_EQ(U8(w), "");
    EXPECT_EQ(w.Add(W(u"d")), 1);
    EXPECT_EQ(U8(w), "d");
    w.Set(W(u""));
    EXPECT_EQ(w.Len(), 0);
}

TEST(EmptyStrings, EmptyStringsDoNotShareTheirText)
{
    // Writes that readers make through Get() into an empty text stay in that string.
    CString a;
    CString b;
    // If empty strings pointed at one common constant, both addresses would be equal and a write
    // through one would show up in the other.
    EXPECT_NE(a.Get(), b.Get());
    CWString wa;
    CWString wb;
    EXPECT_NE(wa.Get(), wb.Get());
}

TEST(EmptyStrings, FailedFirstStorageLeavesTheEmptyText)
{
    // The string has to exist before the failure is armed; otherwise its own first block would use
    // it up and Set would succeed.
    CString s;
    qm_testing::FailNextAllocations(1);
    // Growing the small first block for "abc" counts as an allocation too, so this Set fails and
    // reports it. The old empty text must still be readable after that, and the same call must
    // work once the failure is disarmed.
    EXPECT_EQ(s.Set(T("abc")), kZIMErr_OutOfMemory);
    qm_testing::FailNextAllocations(0);
    EXPECT_STREQ(s.Get(), "");
    EXPECT_EQ(s.Set(T("abc")), 0);
    EXPECT_STREQ(s.Get(), "abc");

    // A wide text beyond the first 64 units needs a bigger block.
    std::vector<unsigned short> longText(80, 'a');
    // 80 units and a zero exceed the 64 at hand. A text that fitted would need no allocation, and
    // the armed failure would not be met.
    longText.push_back(0);
    CWString w;
    qm_testing::FailNextAllocations(1);
    EXPECT_EQ(w.Set(longText.data()), kZIMErr_OutOfMemory);
    qm_testing::FailNextAllocations(0);
    EXPECT_EQ(w.Len(), 0);
    // The append starts from an intact empty text, so its answer is exactly the 80 units added;
    // anything left over from the failed Set would make the text longer.
    EXPECT_EQ(w.Add(longText.data()), 80);
    EXPECT_EQ(U8(w), std::string(80, 'a'));
}
