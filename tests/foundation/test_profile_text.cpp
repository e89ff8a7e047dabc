// Profile text: reading keys of sections (line starts, name cut at blank or TAB, value to
// CR), writing a key in place, as the section's first line or in a new section, the
// numeric and Boolean readers and CString's profile members.
#include <gtest/gtest.h>

#include <string>

#include "testing.h"

#include "IOS_String.h"
#include "foundation/UString.h"
#include "foundation/ZIM_Profile.h"
#include "foundation/ZIM_globale.h"
#include "qm_test_support.h"

namespace {

std::string Read(const std::string& text, const char* section, const char* key, const char* deflt = "<default>")
{
    CString t(T(text.c_str()));
    CString result;
    EXPECT_EQ(ZIM_StrGetProfileString(T(section), T(key), T(deflt), result, t), 0);
    return result.Get();
}

struct ReadCase {
    const char* text;
    const char* section;
    const char* key;
    const char* want;
};
const ReadCase kReads[] = {
    {"[A]\rx=1\r[B]\rx=2", "B", "x", "2"},
    {"[A]\rx=1\r[B]\rx=2", "A", "x", "1"},
    {"[A]\rx=1\r[B]\rx=2", "C", "x", "<default>"},
    {"[A]\rkey = v", "A", "key", " v"},           // blanks before "=" allowed, after it kept
    {"[A]\r key=v", "A", "key", "<default>"},     // a leading blank hides the line
    {"[A]\rkeyA=1\rkey=2", "A", "key", "2"},
    {"[A]\rk\tnote=9", "A", "k", "9"},           // the name is cut at a TAB
    {"[A]\ra b=1", "A", "a b", "<default>"},      // a key with a blank never matches
    {"[A]\rx=a\nb\ry=2", "A", "x", "a\nb"},       // an LF belongs to the value
    {"[A]\rz=0\ny=2", "A", "y", "2"},             // a key counts after an LF too
    {"[A]\rx=1  ", "A", "x", "1  "},
    {"[A]\ry=1\r[B]\rx=2", "A", "x", "<default>"},  // the section ends at the next "["
    {"[AB]\rx=1\r[A]\rx=2", "A", "x", "2"},
    {"[a]\rx=1\r[A]\rX=1", "A", "x", "<default>"},  // case-sensitive
    {"[A]\rx=", "A", "x", ""},
    {"", "A", "x", "<default>"},
    {"[A]", "A", "x", "<default>"},
    // A line without "=" names no key: the "=" of a later line does not belong to it.
    {"[A]\rkey \r[B]\rx=5", "A", "key", "<default>"},
    {"[A]\rkeyword\rkey=1", "A", "key", "1"},
};

struct WriteCase {
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    const char* after;
};
const WriteCase kWrites[] = {
    {"[A]\rx=1\r", "A", "x", "5", "[A]\rx=5\r"},
    {"[A]\rx=1", "A", "y", "7", "[A]\ry=7\rx=1"},
    {"[A]\r", "A", "y", "7", "[A]\ry=7\r"},
    {"[A]\ra=1\rb=2\rc=3\r[B]\rb=9", "A", "b", "X", "[A]\ra=1\rb=X\rc=3\r[B]\rb=9"},
    {"[A]\rx=1\r[B]\rx=2", "B", "x", "3", "[A]\rx=1\r[B]\rx=3"},
    {"[A]\rx=1", "A", "x", "", "[A]\rx="},
    {"", "B", "z", "3", "[B]\rz=3\r"},
    {"[A]\rx=1\r", "B", "z", "3", "[A]\rx=1\r[B]\rz=3\r"},
    // A new section goes on a line of its own: glued to the last value it would become part
    // of that value ("x=1[B]").
    {"[A]\rx=1", "B", "z", "3", "[A]\rx=1\r[B]\rz=3\r"},
    {"[A]\rx=1\n", "B", "z", "3", "[A]\rx=1\n\r[B]\rz=3\r"},
    // Only the key line that reading finds changes: not another key ending in the same
    // text, not a line of a later section.
    {"[A]\rkx=1\rx=1", "A", "x", "5", "[A]\rkx=1\rx=5"},
    {"[A]\rx = 1\r[B]\rx= 1", "A", "x", "5", "[A]\rx=5\r[B]\rx= 1"},
    // A key written with blanks around its "=" is rewritten, not skipped with success.
    {"[A]\rx = 1", "A", "x", "5", "[A]\rx=5"},
    // Text behind a header on its line moves to a line of its own below the new key.
    {"[A]\tnote\rx=1", "A", "y", "7", "[A]\ry=7\r\tnote\rx=1"},
    // A value equal to the missing marker counts as missing: the key becomes the first line.
    {"[A]\rx=+a_1_b_2_z3_u-", "A", "x", "5", "[A]\rx=5\rx=+a_1_b_2_z3_u-"},
};

}  // namespace

TEST(ProfileText, ReadsTheKeyOfTheNamedSection)
{
    for (const auto& c : kReads)
        EXPECT_EQ(Read(c.text, c.section, c.key), c.want) << "text: " << c.text << " key: " << c.key;
}

TEST(ProfileText, NullNamesAndDefaultCountAsEmptyTexts)
{
    EXPECT_EQ(Read("[A]\rx=1", "A", "y", nullptr), "");
    CString t(T("[A]\rx=1"));
    CString result(T("old"));
    EXPECT_EQ(ZIM_StrGetProfileString(nullptr, nullptr, nullptr, result, t), 0);
    EXPECT_STREQ(result.Get(), "");
}

TEST(ProfileText, ResultMayBeTheTextItself)
{
    CString t(T("[A]\rx=value"));
    ZIM_StrGetProfileString(T("A"), T("x"), T("d"), t, t);
    EXPECT_STREQ(t.Get(), "value");
}

TEST(ProfileText, WritesChangeExactlyTheNamedKey)
{
    for (const auto& c : kWrites) {
        CString t(T(c.before));
        EXPECT_EQ(ZIM_StrSetProfileString(T(c.section), T(c.key), T(c.value), t), 0) << c.before;
        EXPECT_STREQ(t.Get(), c.after) << "before: " << c.before;
        EXPECT_EQ(Read(t.Get(), c.section, c.key), c.value) << "before: " << c.before;
    }
}

TEST(ProfileText, ValuesWrittenOneAfterAnotherAllReadBack)
{
    CString t;
    const char* const keys[] = {"a", "b", "ab", "ba"};
    const char* const sections[] = {"S", "T", "ST"};
    for (const char* s : sections)
        for (const char* k : keys)
            ASSERT_EQ(ZIM_StrSetProfileString(T(s), T(k), T((std::string(s) + "." + k).c_str()), t), 0);
    for (const char* s : sections)
        for (const char* k : keys)
            EXPECT_EQ(Read(t.Get(), s, k), std::string(s) + "." + k) << t.Get();
}

TEST(ProfileText, FailedAllocationLeavesTheTextUnchanged)
{
    for (long failures : {1L, 1000L}) {
        CString t(T("[A]\rx=1"));
        qm_testing::FailNextAllocations(failures);
        short r = ZIM_StrSetProfileString(T("B"), T("z"), T("3"), t);
        qm_testing::FailNextAllocations(0);
        EXPECT_EQ(r, -108);
        EXPECT_STREQ(t.Get(), "[A]\rx=1");
    }
}

TEST(ProfileText, NumbersAndBooleans)
{
    CString t(T("[A]\rn=42\rbig=99999999999\rneg=-17x\rword=abc\rt=TRUE\rs=true \rf=false"));
    struct {
        const char* key;
        long deflt;
        long want;
    } const numbers[] = {
        {"n", 0, 42}, {"big", 0, 2147483647}, {"neg", 0, -17}, {"word", 5, 0}, {"none", -7, -7},
    };
    for (const auto& c : numbers) {
        long v = 123;
        EXPECT_EQ(ZIM_StrGetProfileValue(T("A"), T(c.key), c.deflt, &v, t), 0);
        EXPECT_EQ(v, c.want) << c.key;
    }
    EXPECT_EQ(ZIM_StrGetProfileValue(T("A"), T("n"), 0, nullptr, t), 0);

    EXPECT_EQ(ZIM_StrGetProfileBoolean(T("A"), T("t"), 0, t), 1);      // any case
    EXPECT_EQ(ZIM_StrGetProfileBoolean(T("A"), T("s"), 1, t), 0);      // the blank is part of the value
    EXPECT_EQ(ZIM_StrGetProfileBoolean(T("A"), T("f"), 1, t), 0);
    EXPECT_EQ(ZIM_StrGetProfileBoolean(T("A"), T("none"), 1, t), 1);
    EXPECT_EQ(ZIM_StrGetProfileBoolean(T("A"), T("none"), 0, t), 0);
}

TEST(ProfileText, CStringMembersThroughTheInterface)
{
    CString s;
    IOS_String* i = &s;
    EXPECT_EQ(i->GetProfileDataInt(T("A"), T("n"), 9), 9);
    EXPECT_EQ(i->SetProfileDataInt(T("A"), T("n"), -12), 0);
    EXPECT_EQ(i->GetProfileDataInt(T("A"), T("n"), 9), -12);
    EXPECT_EQ(i->SetProfileData(T("A"), T("name"), T("Quill moor")), 0);
    EXPECT_STREQ(s.Get(), "[A]\rname=Quill moor\rn=-12\r");
    CString value;
    EXPECT_EQ(s.GetProfileData(T("A"), T("name"), T("d"), value), 0);
    EXPECT_STREQ(value.Get(), "Quill moor");
    EXPECT_EQ(s.GetProfileData(T("B"), T("name"), T("d"), value), 0);
    EXPECT_STREQ(value.Get(), "d");
}
