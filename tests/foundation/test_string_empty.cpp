// Empty strings without storage: a new CString, CWString or wide engine holds the empty text
// without a memory block, every reader sees a valid empty text, operations that leave the text
// empty make no block, and the first text that needs room makes one it can be written into.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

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
    long before = qm_testing::LiveHandleCount();
    op();
    return qm_testing::LiveHandleCount() - before;
}

struct NarrowCase {
    const char* name;
    std::function<void(CString&)> op;
    const char* text;   // the text afterwards
    bool makesStorage;  // whether the operation needs a block
};

struct WideCase {
    const char* name;
    std::function<void(CWString&)> op;
    const char* text;  // the text afterwards, as UTF-8
    bool makesStorage;
};

}  // namespace

TEST(EmptyStrings, NewAndCopiedEmptyStringsHoldNoStorage)
{
    EXPECT_EQ(BlocksMadeBy([] {
                  CString a;
                  CString b(T(""));
                  CString c(a);
                  CString d(static_cast<CFStringRef>(nullptr), 0);
                  CWString w;
                  CWString x(T(""));
                  CWString y(w);
                  CWString z(W(u""));
                  IUNI_WString e;
                  EXPECT_STREQ(a.Get(), "");
                  EXPECT_STREQ(c.Get(), "");
                  EXPECT_EQ(U8(y), "");
                  EXPECT_EQ(U8(z), "");
                  EXPECT_EQ(e.Get()[0], 0);
              }),
              0);
    // A string asked for room keeps making it at once, so the caller can write into it.
    CString sized(static_cast<char*>(nullptr), 0L, static_cast<short>(0));
    ASSERT_NE(sized.GetDHdl(), nullptr);
    sized.Get()[0] = 0;
}

TEST(EmptyStrings, NarrowOperationsOnAnEmptyString)
{
    const std::vector<NarrowCase> cases = {
        {"read the text", [](CString& s) { EXPECT_STREQ(s.Get(), ""); }, "", false},
        {"length and size",
         [](CString& s) {
             EXPECT_EQ(s.Len(), 0);
             EXPECT_EQ(s.GetSize(), 0);
             EXPECT_EQ(s.LastChar(), 0);
             EXPECT_EQ(s.GetChar(0), 0);
             EXPECT_EQ(s.IsNil(), 1);
             EXPECT_EQ(s.ToLong(), 0);
         },
         "", false},
        {"compare",
         [](CString& s) {
             EXPECT_EQ(s.Compare(T("")), 1);
             EXPECT_EQ(s.Compare(T("a")), 0);
         },
         "", false},
        {"find",
         [](CString& s) {
             EXPECT_EQ(s.Find(0, T("a"), -1, 0), -1);
             EXPECT_EQ(s.FindBackward(-1, T("a"), -1, 0), -1);
             EXPECT_EQ(s.FindChar('a'), -1);
             EXPECT_EQ(s.FindChars(T("ab")), -1);
             long pos = 0;
             EXPECT_EQ(s.FindWild(pos, T("a*")), -1);
             EXPECT_EQ(s.Replace(0, T("a"), T("b"), 0), -1);
             EXPECT_EQ(s.ReplaceAll(0, T("a"), T("b"), 0), 0);
         },
         "", false},
        {"set and append the empty text",
         [](CString& s) {
             EXPECT_EQ(s.Set(T("")), 0);
             EXPECT_EQ(s.Set(T("abc"), 1, 0), 0);
             EXPECT_EQ(s.Add(T("")), 0);
             EXPECT_EQ(s.Insert(0, T("")), 0);
             EXPECT_EQ(s.SetSize(0), 0);
         },
         "", false},
        {"edit in place",
         [](CString& s) {
             s.SetNil();
             s.Del(0, 3);
             s.ShrinkRight(1);
             s.ToUpper();
             s.TrimChars(T(" "));
             s.ReplaceAllChars(T("a"), 'b');
             s.ReplaceEscCharacters();
             s.SetChar(0, 'x');  // outside the storage: ignored
         },
         "", false},
        {"convert", [](CString& s) { EXPECT_STREQ(s.GetUTF8(), ""); }, "", false},
        {"read an empty payload",
         [](CString& s) {
             const unsigned char zero[1] = {0};
             EXPECT_EQ(s.SetPayloadText(zero, 1, 0), 0);
         },
         "", false},
        {"set", [](CString& s) { EXPECT_EQ(s.Set(T("path/to/file")), 0); }, "path/to/file", true},
        {"set a range", [](CString& s) { EXPECT_EQ(s.Set(T("abcdef"), 2, 3), 0); }, "cde", true},
        {"append", [](CString& s) { EXPECT_EQ(s.Add(T("ab")), 0); }, "ab", true},
        {"append a number", [](CString& s) { EXPECT_EQ(s.Add(-42L), 0); }, "-42", true},
        {"insert", [](CString& s) { EXPECT_EQ(s.Insert(0, T("xy")), 0); }, "xy", true},
        {"sized, then written by the caller",
         [](CString& s) {
             ASSERT_EQ(s.SetSize(5), 0);
             ASSERT_GE(s.GetSize(), 5);
             memcpy(s.Get(), "hello", 6);
         },
         "hello", true},
        {"locked, then written by the caller",
         [](CString& s) {
             char* p = s.Lock();
             ASSERT_NE(p, nullptr);
             p[0] = 'q';
             p[1] = 0;
         },
         "q", true},
        {"format", [](CString& s) { EXPECT_EQ(s.Sprintf(T("%ld-%s"), 7L, "x"), 1); }, "7-x", true},
        {"cells", [](CString& s) { EXPECT_EQ(s.AddCol(T("v"), 1), 0); }, "v\t", true},
    };
    for (const NarrowCase& c : cases) {
        SCOPED_TRACE(c.name);
        CString s;
        long made = BlocksMadeBy([&] { c.op(s); });
        EXPECT_EQ(made > 0, c.makesStorage) << made << " blocks made";
        ASSERT_NE(s.Get(), nullptr);
        EXPECT_STREQ(s.Get(), c.text);
        EXPECT_EQ(s.Len(), static_cast<long>(strlen(c.text)));
        // The copy of the result holds its text in storage of its own.
        CString copy(s);
        EXPECT_STREQ(copy.Get(), c.text);
    }
}

TEST(EmptyStrings, EmptyTextInEveryEncodingNeedsNoStorage)
{
    // Wide encodings end with a zero unit of 2 or 4 bytes: the empty text must end the same.
    for (long flag : {kZIMUTF_ToUTF16, kZIMUTF_ToUTF32, kZIMUTF_ToPascal, kZIMUTF_ToWindowsLatin1}) {
        SCOPED_TRACE(flag);
        CString s;
        long made = BlocksMadeBy([&] { EXPECT_EQ(s.EncodeUTF(kZIMUTF_FromCurrent | flag), 1); });
        EXPECT_EQ(made, 0);
        EXPECT_EQ(s.Len(), 0);
        EXPECT_EQ(memcmp(s.Get(), "\0\0\0\0", 4), 0);
        CString copy(s);
        EXPECT_EQ(copy.GetEncoding(), s.GetEncoding());
        EXPECT_EQ(copy.Len(), 0);
        // The first text in that encoding makes storage with its zero unit.
        s.SetUTF(W(u"ab"), 2, kZIMUTF_FromUTF16 | flag);
        EXPECT_GT(s.Len(), 0);
    }
}

TEST(EmptyStrings, WideOperationsOnAnEmptyString)
{
    const std::vector<WideCase> cases = {
        {"read the text", [](CWString& s) { ASSERT_NE(s.Get(), nullptr); EXPECT_EQ(s.Get()[0], 0); }, "", false},
        {"length",
         [](CWString& s) {
             EXPECT_EQ(s.Len(), 0);
             EXPECT_EQ(s.GetEngine().LastChar(), 0);
             EXPECT_EQ(s.GetChar(0), 0);
             EXPECT_EQ(s.GetChar(1), 0);
             EXPECT_EQ(s.IsNil(), 1);
             EXPECT_EQ(s.ToLong(), 0);
         },
         "", false},
        {"compare",
         [](CWString& s) {
             CWString empty;
             CWString a(T("a"));
             EXPECT_EQ(s.StrCmp(empty), 0);
             EXPECT_EQ(s.StrCmp(a), 1) << "a sorts after the empty text";
         },
         "", false},
        {"find",
         [](CWString& s) {
             EXPECT_EQ(s.Find(0, W(u"a"), -1, 0), -1);
             EXPECT_EQ(s.FindBackward(-1, W(u"a"), -1, 0), -1);
             EXPECT_EQ(s.Replace(0, W(u"a"), W(u"b"), 0), -1);
             EXPECT_EQ(s.GetEngine().ReplaceAll(0, W(u"a"), W(u"b"), 0), 0);
             long pos = 0;
             EXPECT_EQ(s.GetEngine().FindWild(pos, W(u"a*")), -1);
         },
         "", false},
        {"set and append the empty text",
         [](CWString& s) {
             EXPECT_EQ(s.Set(W(u"")), 0);
             EXPECT_EQ(s.Set(T("")), 0);
             EXPECT_EQ(s.SetUTF8(T("")), 0);
             EXPECT_EQ(s.Add(W(u"")), 0);
             EXPECT_EQ(s.Add(T("")), 0);
             CString none;
             EXPECT_EQ(s.Set(none), 0);
             s.GetEngine().Insert(0, W(u""));
             EXPECT_EQ(s.SetSize(0), 0);
         },
         "", false},
        {"edit in place",
         [](CWString& s) {
             IUNI_WString& e = s.GetEngine();
             s.SetNil();
             e.Del(0, 3);
             e.ToUpper();
             e.TrimChars(W(u" "));
             e.ReplaceArray(W(u"a"), W(u"b"));
             CWString part;
             EXPECT_EQ(s.Extract(part, 0, 0), 1);
             EXPECT_EQ(part.Len(), 0);
         },
         "", false},
        {"convert",
         [](CWString& s) {
             EXPECT_STREQ(s.GetASCII(), "");
             EXPECT_STREQ(s.GetUTF8(), "");
         },
         "", false},
        {"payload",
         [](CWString& s) {
             const unsigned char zero[1] = {0};
             EXPECT_EQ(s.GetEngine().SetPayloadText(zero, 1), 0);
             unsigned char out[8] = {};
             long written = 0;
             EXPECT_EQ(s.GetEngine().WritePayload(out, sizeof out, written), 0);
             EXPECT_EQ(std::string(reinterpret_cast<char*>(out), written), std::string("\0\0\0\1\0", 5));
         },
         "", false},
        {"set", [](CWString& s) { EXPECT_EQ(s.Set(W(u"Bild \u00e4.tif")), 0); }, "Bild \u00e4.tif", true},
        {"set from 8-bit text", [](CWString& s) { EXPECT_EQ(s.Set(T("abc")), 0); }, "abc", true},
        {"append", [](CWString& s) { EXPECT_EQ(s.Add(W(u"ab")), 2); }, "ab", true},
        {"append a number", [](CWString& s) { EXPECT_EQ(s.GetEngine().AddInt32(-42), 3); }, "-42", true},
        {"insert", [](CWString& s) { s.GetEngine().Insert(0, W(u"xy")); }, "xy", true},
        // The room a caller is told of, or writes a unit into, is given when it asks.
        {"size", [](CWString& s) { EXPECT_EQ(s.GetEngine().GetSize(), 63); }, "", true},
        {"write a unit", [](CWString& s) { s.GetEngine().SetChar(0, 'x'); }, "x", true},
        {"sized, then written by the caller",
         [](CWString& s) {
             ASSERT_EQ(s.SetSize(5), 0);
             ASSERT_GE(s.GetEngine().GetSize(), 5);
             const unsigned short text[] = {'h', 'e', 'l', 'l', 'o', 0};
             memcpy(s.Get(), text, sizeof text);
         },
         "hello", true},
        {"format", [](CWString& s) { EXPECT_EQ(s.Sprintf(W(u"%ld"), 7L), 0); }, "7", true},
        {"payload with text",
         [](CWString& s) {
             const unsigned char bytes[4] = {'a', 'b', 'c', 0};
             EXPECT_EQ(s.GetEngine().SetPayloadText(bytes, 4), 0);
         },
         "abc", true},
    };
    for (const WideCase& c : cases) {
        SCOPED_TRACE(c.name);
        CWString s;
        long made = BlocksMadeBy([&] { c.op(s); });
        EXPECT_EQ(made > 0, c.makesStorage) << made << " blocks made";
        ASSERT_NE(s.Get(), nullptr);
        EXPECT_EQ(U8(s), c.text);
        CWString copy(s);
        EXPECT_EQ(U8(copy), c.text);
    }
}

TEST(EmptyStrings, FirstStorageOfAWideStringFitsATextSetWholeAndGivesSlackToOneThatGrows)
{
    // A short text set whole gets its own size, rounded up to whole steps of 8 units below 64
    // units; a short text that comes in by appending or sizing gets 64 units. A long first
    // text gets its own size when set whole, and slack when appended.
    struct Case {
        const char* name;
        std::function<void(IUNI_WString&)> op;
        long size;  // the room the storage holds, before anyone asks its size
    };
    // The room held, read without giving the string the room GetSize would.
    struct Held : IUNI_WString {
        long Room() { return Capacity(); }
    };
    const std::vector<unsigned short> longText(100, 'x');
    std::vector<unsigned short> longZ(longText);
    longZ.push_back(0);
    auto setUnits = [](long n) {
        return [n](IUNI_WString& s) {
            std::vector<unsigned short> text(static_cast<size_t>(n), 'y');
            text.push_back(0);
            s.Set(text.data(), -1);
        };
    };
    const std::vector<Case> cases = {
        {"set", [](IUNI_WString& s) { s.Set(W(u"abc"), -1); }, 7},
        {"set 7", setUnits(7), 7},
        {"set 8", setUnits(8), 15},
        {"set 55", setUnits(55), 55},
        {"set 56", setUnits(56), 63},
        {"set 63", setUnits(63), 63},
        {"set 64", setUnits(64), 64},
        {"append", [](IUNI_WString& s) { s.Add(W(u"abc"), 0); }, 63},
        {"size", [](IUNI_WString& s) { s.SetSize(10); }, 63},
        {"set long", [&](IUNI_WString& s) { s.Set(longZ.data(), -1); }, 100},
        {"append long", [&](IUNI_WString& s) { s.Add(longZ.data(), 0); }, 200},
        {"size long", [](IUNI_WString& s) { s.SetSize(100); }, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Held s;
        c.op(s);
        EXPECT_EQ(s.Room(), c.size);
        EXPECT_EQ(s.GetSize(), c.size > 63 ? c.size : 63) << "what a caller is told";
    }
}

TEST(EmptyStrings, ClearAfterSetKeepsAWorkingString)
{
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
    EXPECT_NE(a.Get(), b.Get());
    CWString wa;
    CWString wb;
    EXPECT_NE(wa.Get(), wb.Get());
}

TEST(EmptyStrings, FailedFirstStorageLeavesTheEmptyText)
{
    CString s;
    qm_testing::FailNextAllocations(1);
    EXPECT_EQ(s.Set(T("abc")), kZIMErr_OutOfMemory);
    qm_testing::FailNextAllocations(0);
    EXPECT_STREQ(s.Get(), "");
    EXPECT_EQ(s.Set(T("abc")), 0);
    EXPECT_STREQ(s.Get(), "abc");

    CWString w;
    qm_testing::FailNextAllocations(1);
    EXPECT_EQ(w.Set(W(u"abc")), kZIMErr_OutOfMemory);
    qm_testing::FailNextAllocations(0);
    EXPECT_EQ(w.Len(), 0);
    EXPECT_EQ(w.Add(W(u"abc")), 3);
    EXPECT_EQ(U8(w), "abc");
}
