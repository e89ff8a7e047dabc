// Box slugs through the host (the stored forms of texts, handles and containers, copy and
// move) and the vertical alignment of box groups named by their slugs.
#include <string>
#include <vector>

#include "foundation/OS_DataHelpers.h"
#include "foundation/UB_LLArray.h"
#include "foundation/UOS_Handle.h"
#include "foundation/UString.h"
#include "foundation/UWString.h"
#include "foundation/ZIM_CString.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "tracker/UInXPSlug.h"
#include "tracker/UInXPVerticalAlign.h"
#include "tracker_test_support.h"

using namespace tracker_test;
using host_sim::Box;
using host_sim::HostSim;

namespace {

// Checks CInXPSlug and CInXPVerticalAlign against a HostSim whose slug map and boxes the tests
// read directly, so a result is judged by what reached the host as well as by return values. Both
// fixtures add a document before they start the product on the host, because slugs and boxes are
// looked up in the current document. The slug tests write through a slug object and look into
// mSlugs. The alignment tests go the other way: they plant group names in mSlugs, run AddBox,
// Sort, IsHeightOK and Align in that order, and then read the box positions.
const unsigned long kTag = OS_Str2OSTypeID("TST", 1);

class SlugTest : public TrackerTest {
protected:
    void SetUp() override
    {
        TrackerTest::SetUp();
        auto& doc = mHost.AddDocument(Colon(mRoot + "/docs/Layout.indd"));
        for (long id : {1, 2, 3}) {
            Box b;
            b.id = id;
            doc.boxes.push_back(b);
        }
        ASSERT_NE(Start(&mHost), nullptr);
    }
    void TearDown() override
    {
        // The slugs a test creates are locals of its body and are gone by now, so a count other
        // than zero means a host object was not released exactly once.
        EXPECT_EQ(mHost.mLive, 0) << "every host object released";
        TrackerTest::TearDown();
    }
    std::string Stored(long box, unsigned long tag)
    {
        auto it = mHost.mSlugs.find({mHost.Current()->id, kInXPSlugBox, box, tag});
        return it != mHost.mSlugs.end() ? it->second : "<none>";
    }
    HostSim mHost;
};

TEST_F(SlugTest, TextsAreStoredWithTheirTerminatorAndReadBackWhole)
{
    CInXPSlug slug(1, kInXPSlugBox, kTag, 1);
    EXPECT_EQ(slug.Exist(), 0);
    CString untouched(const_cast<char*>("kept"));
    EXPECT_EQ(slug.Get(untouched), 0);
    EXPECT_STREQ(untouched.Get(), "kept") << "nothing stored leaves the text alone";

    CString empty(const_cast<char*>(""));
    // An empty text is stored as its single NUL byte, so it counts as existing and differs from a
    // slug that was never set.
    slug.Set(empty);
    EXPECT_NE(slug.Exist(), 0);
    EXPECT_EQ(Stored(1, kTag), std::string(1, '\0'));
    CString back(const_cast<char*>("something"));
    slug.Get(back);
    EXPECT_STREQ(back.Get(), "");

    unsigned short units[] = {'G', 'r', 0xFC, 0xDF, 'e', 0};
    CWString wide(units);
    ASSERT_EQ(wide.Len(), 5);
    slug.Set(wide);
    // Six units of two bytes each, the terminator included, make 12 bytes.
    EXPECT_EQ(slug.GetSize(), 12) << "five units and a terminating unit";
    CWString wideBack;
    slug.Get(wideBack);
    EXPECT_EQ(wideBack.Len(), 5);
    EXPECT_EQ(ZIM_StrCmpW(wideBack.Get(), wide.Get(), 0), 0);

    // Bytes stored without a NUL read as a terminated text all the same.
    slug.SetData(const_cast<char*>("abc"), 3);
    CString bare;
    slug.Get(bare);
    EXPECT_STREQ(bare.Get(), "abc");
}

TEST_F(SlugTest, OnlyAChangedTextIsWritten)
{
    CInXPSlug slug(1, kInXPSlugBox, kTag, 1);
    CString text(const_cast<char*>("Group A"));
    EXPECT_EQ(slug.SetStringSlugOnlyIfChanged(text), 1);
    // The length 8 takes in the seven letters and the literal's own NUL, which is part of the
    // stored form.
    EXPECT_EQ(Stored(1, kTag), std::string("Group A", 8));
    EXPECT_EQ(slug.SetStringSlugOnlyIfChanged(text), 0);
    // As long as the first text and different only in its last letter, so comparing lengths alone
    // would miss the change.
    CString other(const_cast<char*>("Group B"));
    EXPECT_EQ(slug.SetStringSlugOnlyIfChanged(other), 1);
    EXPECT_EQ(Stored(1, kTag), std::string("Group B", 8));
}

TEST_F(SlugTest, HandlesAndContainersRoundTrip)
{
    CInXPSlug slug(2, kInXPSlugBox, kTag, 1);
    CTmpHandle empty;
    EXPECT_EQ(slug.SetCHndl(empty), 0);
    EXPECT_EQ(slug.Exist(), 0) << "an empty handle stores nothing";

    CTmpHandle bytes(const_cast<char*>("\x01\x02\x03"), 3);
    slug.SetCHndl(bytes);
    CTmpHandle back;
    slug.GetCHndl(back);
    ASSERT_EQ(back.GetSize(), 3);
    EXPECT_EQ(std::string(back.Lock(), 3), "\x01\x02\x03");

    CB_LLArray container;
    container.AddInt32(7, 42);
    EXPECT_NE(slug.SetFrom_CB_LLArray(&container), 0);
    // The container returned is a new object that the caller owns, hence the delete below.
    CB_LLArray* read = slug.GetAs_CB_LLArray();
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->GetAsInt32(7), nullptr);
    EXPECT_EQ(read->GetAsInt32(7)->Get()->Get(), 42);
    delete read;

    // Fifteen bytes that are not a stored container must give a null pointer, not a half-read
    // object.
    slug.SetData(const_cast<char*>("not a container"), 15);
    EXPECT_EQ(slug.GetAs_CB_LLArray(), nullptr);
    slug.Delete();
    EXPECT_EQ(slug.Exist(), 0);
    // Filled beforehand to show that GetCHndl empties its target when nothing is stored, whereas
    // Get with a CString leaves the text as it was.
    CTmpHandle none(const_cast<char*>("xx"), 2);
    slug.GetCHndl(none);
    EXPECT_EQ(none.GetSize(), 0);
}

TEST_F(SlugTest, CopyKeepsOrChangesTheTagAndMoveRemovesTheSource)
{
    const unsigned long other = OS_Str2OSTypeID("OTH", 2);
    CInXPSlug slug(1, kInXPSlugBox, kTag, 1);
    CString text(const_cast<char*>("payload"));
    slug.Set(text);

    // A tag of 0 keeps the source's tag; any other value becomes the tag of the copy, as the next
    // call shows.
    slug.Copy(2, 0);
    EXPECT_EQ(Stored(2, kTag), std::string("payload", 8));
    slug.Copy(3, other);
    EXPECT_EQ(Stored(3, other), std::string("payload", 8));
    EXPECT_EQ(Stored(3, kTag), "<none>");
    EXPECT_NE(slug.Exist(), 0) << "a copy keeps the source";

    slug.Move(3, 0);
    EXPECT_EQ(Stored(3, kTag), std::string("payload", 8));
    EXPECT_EQ(slug.Exist(), 0);
    // The move above took the slug away from box 1, so this object names a source that no longer
    // exists.
    CInXPSlug nothing(1, kInXPSlugBox, kTag, 1);
    nothing.Copy(2, other);
    EXPECT_EQ(Stored(2, other), "<none>") << "nothing stored copies nothing";

    CInXPSlug twin(slug);
    EXPECT_EQ(twin.GetTag(), kTag);
}

TEST_F(SlugTest, AMoveWhoseCopyDidNotArriveKeepsTheSource)
{
    CInXPSlug slug(1, kInXPSlugBox, kTag, 1);
    CString text(const_cast<char*>("payload"));
    slug.Set(text);
    // The host answers the write at reference 4 with success and stores nothing there.
    mHost.mUnwritableSlugRefs.insert(4);
    // The host reported success, so the error has to come from checking what arrived at the
    // target. Move depends on that check, since deleting the source after a lost write would
    // destroy the only copy.
    EXPECT_EQ(slug.Copy(4, 0), kZIMErr_CannotAdd);
    EXPECT_EQ(slug.Move(4, 0), kZIMErr_CannotAdd);
    EXPECT_EQ(Stored(1, kTag), std::string("payload", 8)) << "the bytes stay where they were";
    EXPECT_EQ(Stored(4, kTag), "<none>");
    EXPECT_EQ(slug.Move(2, 0), 0);
    EXPECT_EQ(Stored(2, kTag), std::string("payload", 8));
    EXPECT_EQ(slug.Exist(), 0);
}

TEST_F(SlugTest, WithoutAHostSlugEverythingAnswersZero)
{
    // From here on the host supplies no slug object, and each call has to cope with that by
    // itself.
    mHost.mAnswers.erase(kZIMObjSlug);
    CInXPSlug slug(1, kInXPSlugBox, kTag, 1);
    CString text(const_cast<char*>("x"));
    EXPECT_EQ(slug.Set(text), 0);
    EXPECT_EQ(slug.Exist(), 0);
    EXPECT_EQ(slug.GetSize(), 0);
    EXPECT_EQ(slug.GetAs_CB_LLArray(), nullptr);
    EXPECT_TRUE(mHost.mSlugs.empty());
}

// --- Vertical alignment -------------------------------------------------------------------

class AlignTest : public TrackerTest {
protected:
    void SetUp() override
    {
        TrackerTest::SetUp();
        mHost.AddDocument(Colon(mRoot + "/docs/Layout.indd"));
        ASSERT_NE(Start(&mHost), nullptr);
    }
    void TearDown() override
    {
        EXPECT_EQ(mHost.mLive, 0) << "every host object released";
        TrackerTest::TearDown();
    }
    // A box at top with height and a group name ("" for none).
    void AddBox(long id, double top, double height, const std::string& group, double left = 20)
    {
        Box b;
        b.id = id;
        b.top = top;
        b.bottom = top + height;
        b.left = left;
        b.right = left + 50;
        mHost.Current()->boxes.push_back(b);
        // Plants the name in the form CInXPSlug::Set stores, with its NUL: "pair" takes five
        // bytes. An empty group writes no entry at all, not an empty text.
        if (!group.empty())
            mHost.mSlugs[{mHost.Current()->id, kInXPSlugBox, id, InXP_VerticalAlignGroupTag()}] =
                std::string(group.c_str(), group.size() + 1);
    }
    // The frame 10 mm to 110 mm high, 0 to 200 mm wide.
    static void Frame(CFixedValueRect& frame, double top = 10, double bottom = 110)
    {
        frame.left.SetWithDouble(0);
        frame.right.SetWithDouble(200);
        frame.top.SetWithDouble(top);
        frame.bottom.SetWithDouble(bottom);
    }
    // The box is used without a null check, so id must belong to a box the test has added.
    double Top(long id) { return mHost.FindBox(id)->top; }
    HostSim mHost;
};

TEST_F(AlignTest, GroupsAreSpreadWithEqualGapsInTheOrderOfTheirTops)
{
    // Heights 10, 20 and 30 mm in a frame 100 mm high: gaps of 20 mm. The group named "a" lies
    // lowest, so names do not decide the order.
    AddBox(1, 80, 30, "a");
    AddBox(2, 15, 10, "c");
    AddBox(3, 40, 20, "b");
    CFixedValueRect frame;
    Frame(frame);
    CInXPVerticalAlign align(frame);
    for (long id : {1, 2, 3})
        align.AddBox(id);
    align.Sort();
    ASSERT_EQ(align.IsHeightOK(), 1);
    ASSERT_EQ(align.Align(), 1);
    // The heights add up to 60, which leaves 40 for two gaps of 20: box 2 takes 10 to 20, box 3
    // takes 40 to 60 and box 1 takes 80 to 110. Only box 2 really moves. Box 1 touches the frame's
    // bottom at 110 and still counts as inside.
    EXPECT_DOUBLE_EQ(Top(2), 10);
    EXPECT_DOUBLE_EQ(Top(3), 40);
    EXPECT_DOUBLE_EQ(Top(1), 80);
    EXPECT_DOUBLE_EQ(mHost.FindBox(1)->bottom, 110) << "the last group ends at the frame's bottom";
}

TEST_F(AlignTest, BoxesOfOneNameMoveTogetherAndOthersStay)
{
    AddBox(1, 30, 10, "pair", 20);
    AddBox(2, 50, 20, "pair", 5);   // the pair spans 30..70, its left edge at 5
    AddBox(3, 60, 10, "");          // no group name
    AddBox(4, 100, 20, "late");     // reaches below the frame
    CFixedValueRect frame;
    Frame(frame);
    CInXPVerticalAlign align(frame);
    for (long id : {1, 2, 3, 4})
        align.AddBox(id);
    align.Sort();
    // Only the pair is counted: box 3 has no name, and box 4 ends at 120, past the frame's bottom
    // at 110.
    EXPECT_EQ(align.CountGroups(), 1);
    ASSERT_EQ(align.IsHeightOK(), 1);
    ASSERT_EQ(align.Align(), 1);
    EXPECT_DOUBLE_EQ(Top(1), 10) << "a single group goes to the frame's top";
    // The pair's top goes from 30 to 10, so box 2 moves up by the same 20, from 50 to 30.
    EXPECT_DOUBLE_EQ(Top(2), 30) << "both boxes moved by the same distance";
    EXPECT_DOUBLE_EQ(mHost.FindBox(2)->left, 5) << "the group keeps its left";
    EXPECT_DOUBLE_EQ(mHost.FindBox(1)->left, 20);
    EXPECT_DOUBLE_EQ(Top(3), 60);
    EXPECT_DOUBLE_EQ(Top(4), 100);
}

TEST_F(AlignTest, GroupsTallerThanTheFrameAreNotMoved)
{
    // Each group lies within the frame, but 60 and 45 make 105, more than its 100. Align refuses
    // by itself too, even if a caller ignores IsHeightOK.
    AddBox(1, 10, 60, "a");
    AddBox(2, 60, 45, "b");
    CFixedValueRect frame;
    Frame(frame, 10, 110);
    CInXPVerticalAlign align(frame);
    align.AddBox(1);
    align.AddBox(2);
    align.Sort();
    EXPECT_EQ(align.IsHeightOK(), 0);
    EXPECT_EQ(align.Align(), 0);
    EXPECT_DOUBLE_EQ(Top(2), 60);
}

TEST_F(AlignTest, NothingToAlignAndNoLayoutObject)
{
    CFixedValueRect frame;
    Frame(frame);
    {
        CInXPVerticalAlign align(frame);
        align.Sort();
        EXPECT_EQ(align.IsHeightOK(), 1);
        EXPECT_EQ(align.Align(), 1) << "nothing to move is done";
    }
    AddBox(1, 20, 10, "a");
    // Without the layout helpers object the height check still works, but Align must answer 0. Box
    // 1 would otherwise have gone from 20 to 10.
    mHost.mAnswers.erase(kZIMObjLayoutHelpers);
    CInXPVerticalAlign align(frame);
    align.AddBox(1);
    align.Sort();
    ASSERT_EQ(align.IsHeightOK(), 1);
    EXPECT_EQ(align.Align(), 0);
    EXPECT_DOUBLE_EQ(Top(1), 20);
}

}  // namespace
