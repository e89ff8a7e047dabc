// test_container_named.cpp — named sub-arrays and the container profile: the named
// sub-array's stream form byte for byte, truncated streams, and the profile's sections,
// entries, numbers and wide texts.
#include <gtest/gtest.h>

#include "qm_test_support.h"

#include <string>
#include <vector>

#include "foundation/UB_LLArray.h"
#include "foundation/UB_LLProfile.h"
#include "foundation/UB_LLResArray.h"

namespace {

using qm_test::U;
using qm_test::FromUnits;

// The length is passed explicitly because the literals hold zero bytes: built from the pointer
// alone, a string would stop at the first one, and the header would come out empty.
std::string B(const char* bytes, size_t n)
{
    return std::string(bytes, n);
}

// Big-endian like all numbers of the format: version 1, then flags 1.
const std::string kHeader = B("\0\0\0\1\0\0\0\1", 8);
// 0x03E9 is 1001, the tag that ends a list of items. It stands once behind a sub-array's items and
// once more behind the outermost list.
const std::string kEnd = B("\0\0\x03\xE9", 4);
// A named sub-array, ID 9, type 77, name "nm", holding the int32 item 1 = 2.
const std::string kNamedItem = B("\0\0\x01\xF4", 4)                            // tag 500
                               + B("\0\0\0\3" "\0\0\0\2" "\0\0\0\1", 12) + kEnd  // its items
                               + B("\0\0\0\3" "nm\0", 7)                       // name payload
                               + B("\0\0\0\x4D", 4)                            // type 77
                               + B("\0\0\0\x09", 4);                           // ID 9

// The result begins with the header, since opening for writing already puts it on the stream. The
// length comes from GetSize because the bytes contain zeros.
std::string Written(CB_LLArray& a)
{
    CStreamHandle stream(0);
    EXPECT_TRUE(stream.OpenWrite(nullptr));
    EXPECT_TRUE(a.WriteStream(stream));
    long size = stream.GetSize();
    return std::string(stream.Lock(), static_cast<size_t>(size));
}

// A memory stream opened for reading on the bytes.
void OpenOn(CStreamHandle& stream, const std::string& bytes)
{
    CTmpHandle block(T(bytes.data()), static_cast<long>(bytes.size()));
    ASSERT_TRUE(stream.Set(block));
    // Opening takes the 8 header bytes, so a following ReadStream starts at the first tag. A
    // failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_TRUE(stream.doOpenRead(nullptr));
}

}  // namespace

// --- Named sub-arrays ------------------------------------------------------------------------

TEST(NamedSubArray, StartsEmptyWithTheNameAndTypeGiven)
{
    CB_LLResArray plain;
    EXPECT_STREQ(plain.GetName().Get(), "");
    EXPECT_EQ(plain.GetResType(), 0);
    EXPECT_EQ(plain.GetFirst(), nullptr);

    CB_LLResArray named(123, -5, T("label"));
    EXPECT_STREQ(named.GetName().Get(), "label");
    EXPECT_EQ(named.GetResType(), -5);
    EXPECT_FALSE(named.IsConstructFailed());
}

TEST(NamedSubArray, StreamFormIsItemsEndMarkerNameAndTypeThenTheId)
{
    CB_LLArray a;
    CB_LLResArray* res = a.InsResArray(9, 77, T("nm"));
    ASSERT_NE(res, nullptr);
    a.AddInt32(1, 2);  // into the named sub-array: InsResArray pushed it
    // Closes the named sub-array, so that further items would go into the outer container again.
    a.AddEndArray();
    // Two end markers are expected: the one inside kNamedItem closes the sub-array, the last one
    // closes the container itself.
    EXPECT_EQ(Written(a), kHeader + kNamedItem + kEnd);

    CStreamHandle stream(0);
    OpenOn(stream, kHeader + kNamedItem + kEnd);
    CB_LLArray b;
    ASSERT_EQ(b.ReadStream(stream), 1);
    CX_SResArray* payload = b.GetAsResArray(9);
    ASSERT_NE(payload, nullptr);
    EXPECT_STREQ(payload->Get()->GetName().Get(), "nm");
    EXPECT_EQ(payload->Get()->GetResType(), 77);
    EXPECT_EQ(payload->Get()->GetValue<long>(1, 0L), 2);
}

TEST(NamedSubArray, ReadsItselfFromAnOpenStream)
{
    CB_LLResArray source(0, 3, T("own"));
    source.InsCString(4, T("text"));
    CStreamHandle stream(0);
    ASSERT_TRUE(stream.OpenWrite(nullptr));
    ASSERT_EQ(source.WriteStream(stream), 1);
    // Reopening goes back to the start of the bytes just written and passes the header, which
    // leaves the stream where the reading constructor needs it.
    ASSERT_TRUE(stream.doOpenRead(nullptr));
    CB_LLResArray copy(stream);
    EXPECT_STREQ(copy.GetName().Get(), "own");
    EXPECT_EQ(copy.GetResType(), 3);
    EXPECT_STREQ(copy.GetAsChar(4), "text");
}

TEST(NamedSubArray, ATruncatedStreamKeepsNoHalfReadNamedSubArray)
{
    const std::string whole = kHeader + kNamedItem + kEnd;
    // The item is 35 bytes long, so the cuts run from 12, just behind its tag, to 42, one byte
    // short of its end. A cut at 8 would fall between items, where the end of the stream ends the
    // list without an error.
    for (size_t cut = kHeader.size() + 4; cut < kHeader.size() + kNamedItem.size(); ++cut) {
        CStreamHandle stream(0);
        OpenOn(stream, whole.substr(0, cut));
        CB_LLArray a;
        EXPECT_EQ(a.ReadStream(stream), 0) << cut;
        EXPECT_EQ(a.GetFirst(), nullptr) << cut;
    }
    CStreamHandle stream(0);
    OpenOn(stream, kHeader + kNamedItem);  // only the last end marker is missing
    CB_LLArray a;
    EXPECT_EQ(a.ReadStream(stream), 1);
    EXPECT_NE(a.GetAsResArray(9), nullptr);

    // On its own it reads its items, their end marker, the name and the type: a stream that
    // stops before the type ends is a failure.
    const std::string own = kNamedItem.substr(4, kNamedItem.size() - 8);  // no tag, no ID
    // The 27 bytes are the items up to 12, the end marker up to 16, the name's length up to 20,
    // the name up to 23 and the type up to 27. With cut 0 the item list may end there, but the
    // name is missing, so the result is still 0.
    const struct {
        size_t cut;
        short want;
    } cuts[] = {{0, 0}, {16, 0}, {20, 0}, {23, 0}, {26, 0}, {27, 1}};
    for (const auto& c : cuts) {
        CStreamHandle s(0);
        OpenOn(s, kHeader + own.substr(0, c.cut));
        CB_LLResArray res;
        EXPECT_EQ(res.ReadStream(s), c.want) << c.cut;
    }
}

// --- Profile ---------------------------------------------------------------------------------

TEST(ContainerProfile, NumbersAreKeptAsDecimalTextInTheirSection)
{
    CB_LLArray a;
    CB_LLProfile profile(&a);
    long value = 0;
    // A missing entry still returns 1 and delivers the default, so the result does not tell
    // whether the entry exists.
    EXPECT_EQ(profile.GetInt32(value, 3, 4, 17), 1);
    EXPECT_EQ(value, 17);
    EXPECT_EQ(a.GetFirst(), nullptr) << "reading makes nothing";

    EXPECT_EQ(profile.SetInt32(3, 4, 17), 1);
    ASSERT_NE(a.GetAsArray(3), nullptr);
    EXPECT_STREQ(a.GetAsArray(3)->GetAsChar(4), "17");
    // The default differs from the stored 17 this time, so only a real read can give 17.
    EXPECT_EQ(profile.GetInt32(value, 3, 4, 0), 1);
    EXPECT_EQ(value, 17);

    // The smallest 32-bit value is written as a difference because 2147483648 itself does not fit
    // a 32-bit int.
    EXPECT_EQ(profile.SetInt32(3, 5, -2147483647 - 1), 1);
    EXPECT_EQ(profile.GetInt32(value, 3, 5, 0), 1);
    EXPECT_EQ(value, -2147483647 - 1);
    // Leading digits count and the rest is ignored: "12abc" gives 12.
    EXPECT_EQ(profile.SetString(3, 6, T("12abc")), 1);
    EXPECT_EQ(profile.GetInt32(value, 3, 6, 0), 1);
    EXPECT_EQ(value, 12);
    EXPECT_EQ(profile.SetString(3, 6, T("abc")), 1);
    EXPECT_EQ(profile.GetInt32(value, 3, 6, 9), 1);
    EXPECT_EQ(value, 0) << "an entry that is no number reads as 0, not as the default";
    // CountItems goes into the section: section 3 plus its entries 4, 5 and 6. Setting entry 6
    // twice replaced its text and added no second item.
    EXPECT_EQ(a.CountItems(), 4) << "one section, three entries";
}

TEST(ContainerProfile, TextsAndTheirDefaults)
{
    CB_LLArray a;
    CB_LLProfile profile(&a);
    CString out(T("old"));
    EXPECT_EQ(profile.GetString(out, 1, 1, T("def")), 1);
    EXPECT_STREQ(out.Get(), "def");
    // A null default empties the text; the "def" from the call before does not stay.
    EXPECT_EQ(profile.GetString(out, 1, 1, nullptr), 1);
    EXPECT_STREQ(out.Get(), "");
    EXPECT_EQ(profile.FindEntry(1, 1), nullptr);
    EXPECT_EQ(a.GetFirst(), nullptr);

    EXPECT_EQ(profile.SetString(1, 1, T("value")), 1);
    EXPECT_EQ(profile.SetString(1, 1, T("second")), 1) << "the same entry again";
    EXPECT_EQ(profile.GetString(out, 1, 1, T("def")), 1);
    EXPECT_STREQ(out.Get(), "second");
    EXPECT_EQ(a.CountItems(), 2);
    ASSERT_NE(profile.FindEntry(1, 1), nullptr);
    EXPECT_EQ(profile.GetEntry(a.GetAsArray(1), 1), profile.FindEntry(1, 1));
    // Unlike FindEntry, GetEntry makes a missing entry, with an empty text, in the section it is
    // given.
    CString* made = profile.GetEntry(a.GetAsArray(1), 2);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->Get(), "");
    EXPECT_EQ(profile.GetEntry(nullptr, 2), nullptr);
}

TEST(ContainerProfile, AnEntryHeldByAnotherKindIsNeitherReadNorOverwritten)
{
    CB_LLArray a;
    // Entry 7 is an int32 item here, while the profile keeps even its numbers as texts.
    a.InsArray(2, 0)->AddInt32(7, 99);
    CB_LLProfile profile(&a);
    EXPECT_EQ(profile.SetString(2, 7, T("text")), 0);
    EXPECT_EQ(profile.SetInt32(2, 7, 1), 0);
    EXPECT_EQ(a.GetAsArray(2)->GetValue<long>(7, 0L), 99);
    EXPECT_EQ(a.GetAsArray(2)->Count(), 1);
    EXPECT_EQ(profile.FindEntry(2, 7), nullptr);
    long value = 0;
    // To a reader, an entry of another kind counts as missing and gives the default 5. A text
    // entry that is no number would give 0 instead.
    EXPECT_EQ(profile.GetInt32(value, 2, 7, 5), 1);
    EXPECT_EQ(value, 5);
}

TEST(ContainerProfile, DeletingSectionsAndEntries)
{
    CB_LLArray a;
    CB_LLProfile profile(&a);
    // The result 0 says that there was no entry to delete, yet the call changes the array: it
    // leaves an empty section 9 behind.
    EXPECT_EQ(profile.DeleteEntry(9, 1), 0);
    ASSERT_NE(a.GetAsArray(9), nullptr) << "the section is made when missing";
    EXPECT_EQ(a.GetAsArray(9)->GetFirst(), nullptr);

    profile.SetString(9, 1, T("x"));
    profile.SetString(9, 2, T("y"));
    EXPECT_EQ(profile.DeleteEntry(9, 1), 1);
    EXPECT_EQ(profile.FindEntry(9, 1), nullptr);
    EXPECT_NE(profile.FindEntry(9, 2), nullptr);
    // The section goes together with entry 2, which it still holds. Deleting it again returns 0
    // and, unlike DeleteEntry, does not make the section anew.
    EXPECT_EQ(profile.DeleteSection(9), 1);
    EXPECT_EQ(profile.DeleteSection(9), 0);
    EXPECT_EQ(a.GetFirst(), nullptr);
}

TEST(ContainerProfile, WideTextsComeBackAsTheyWereStored)
{
    CB_LLArray a;
    CB_LLProfile profile(&a);
    // The characters cover UTF-8 sequences of one to four bytes. U+1F600 is a surrogate pair in
    // UTF-16, and its two units must be joined into the single sequence F0 9F 98 80.
    const std::u16string text = u"\u00e4\u00f6\u20ac \u4e2d \U0001F600 plain";
    CWString value(U(text).data());
    EXPECT_EQ(profile.SetWString(4, 1, value), 1);
    EXPECT_STREQ(profile.FindEntry(4, 1)->Get(), "\xC3\xA4\xC3\xB6\xE2\x82\xAC \xE4\xB8\xAD \xF0\x9F\x98\x80 plain")
        << "stored as UTF-8";
    CWString out;
    EXPECT_EQ(profile.GetWString(out, 4, 1, nullptr), 1);
    EXPECT_EQ(FromUnits(out.Get()), text);

    // A text stored as Mac Roman (not UTF-8) reads as Mac Roman.
    profile.SetString(4, 2, T("\x8A\x9A"));
    // 8A and 9A are continuation bytes, which cannot begin a UTF-8 sequence, so the text falls
    // back to Mac Roman.
    EXPECT_EQ(profile.GetWString(out, 4, 2, nullptr), 1);
    EXPECT_EQ(FromUnits(out.Get()), u"\u00e4\u00f6");
    profile.SetString(4, 3, T("ascii"));
    EXPECT_EQ(profile.GetWString(out, 4, 3, nullptr), 1);
    EXPECT_EQ(FromUnits(out.Get()), u"ascii");
    // C0 and C1 followed by 80-BF look like a two-byte sequence but could only be an overlong
    // form: such Mac Roman text is not UTF-8.
    const struct {
        const char* roman;
        std::u16string want;
    } overlong[] = {{"\xC0\x83", u"\u00bf\u00c9"}, {"\xC1\xBF", u"\u00a1\u00f8"}, {"a\xC0\x80", u"a\u00bf\u00c4"}};
    // Decoded as two bytes, C0 83 would give U+0003 and C1 BF U+007F, both of which fit in one
    // byte. UTF-8 forbids such longer forms, so each byte must come back as its own Mac Roman
    // character.
    for (const auto& c : overlong) {
        profile.SetString(4, 5, T(c.roman));
        EXPECT_EQ(profile.GetWString(out, 4, 5, nullptr), 1);
        EXPECT_EQ(FromUnits(out.Get()), c.want) << c.roman;
    }

    // Entry 9 was never set, so the default is delivered. The vector made by U lives until the end
    // of this statement, which covers the call.
    EXPECT_EQ(profile.GetWString(out, 4, 9, U(u"def").data()), 1);
    EXPECT_EQ(FromUnits(out.Get()), u"def");
    EXPECT_EQ(profile.GetWString(out, 4, 9, nullptr), 1);
    EXPECT_EQ(FromUnits(out.Get()), u"");
}

TEST(ContainerProfile, AViewWithoutAnArrayGivesDefaultsAndWritesNothing)
{
    // With no array behind it the profile still answers reads with the default and result 1, while
    // setting and deleting return 0 and GetSection returns null.
    CB_LLProfile profile(nullptr);
    long value = 0;
    EXPECT_EQ(profile.GetInt32(value, 1, 1, 8), 1);
    EXPECT_EQ(value, 8);
    EXPECT_EQ(profile.SetString(1, 1, T("x")), 0);
    EXPECT_EQ(profile.GetSection(1), nullptr);
    EXPECT_EQ(profile.DeleteSection(1), 0);
    EXPECT_EQ(profile.DeleteEntry(1, 1), 0);
}
