// test_text_box_threads.cpp — threading text frames and continuing an automatic text frame
// onto new pages based on master pages, with a scripted link service that marks the frames.
#include "text_box_fixture.h"

#include "layouthost/LHTextFrames.h"
#include "layouthost/testing.h"

namespace {

using text_box_test::TextBoxTest;

// Checks how CInTextBox threads text frames and continues an automatic frame over new pages.
// ThreadTest adds Chain to the shared fixture, which reads a thread back through the adapter
// itself; AutomaticFrameTest adds a master frame and a flags callback that tells the adapter which
// frames are automatic or continue the text. Tests put text in the frame, with a small
// columnCapacity so that a known number of characters overflows, and compare chain, pages and
// overflow. SetUp may run again inside a test to start over with a new document.
class ThreadTest : public TextBoxTest {
protected:
    std::vector<lh::UID> Chain(lh::UID f)
    {
        CInTextBox box;
        lh::UIDList list;
        EXPECT_EQ(box.GetAllThreadedGraphicFrames(f, list), 0);
        return list.UIDs();
    }
};

TEST_F(ThreadTest, ThreadingEmptiesTheTargetAndContinuesTheStoryInIt)
{
    Put(frame, u"abcdef");
    doc->Get(frame)->columnCapacity = 3;
    lh::UID target = lh::CreateTextFrame(*doc, layer, {100, 500, 400, 600});
    Put(target, u"xyz");
    // Read before threading, since StoryOf(target) gives the frame's story afterwards.
    lh::UID oldStory = StoryOf(target);

    auto box = Bind(frame);
    EXPECT_EQ(box->HasOverflow(), 1);
    EXPECT_EQ(box->ThreadToBox(target, 0), 0);
    EXPECT_EQ(StoryOf(target), StoryOf(frame));
    EXPECT_FALSE(doc->Exists(oldStory));
    EXPECT_EQ(box->HasOverflow(), 0);
    // The whole thread comes back in order, whichever of its frames is asked.
    EXPECT_EQ(Chain(frame), (std::vector<lh::UID>{frame, target}));
    EXPECT_EQ(Chain(target), (std::vector<lh::UID>{frame, target}));
    EXPECT_EQ(box->GetFirstThreadedGraphicFrame(target), frame);
    EXPECT_EQ(box->GetLastThreadedGraphicFrame(frame), target);
    EXPECT_EQ(box->GetLastThreadedGraphicFrame(12345), lh::kInvalidUID);
}

TEST_F(ThreadTest, AFailedThreadChangesNothing)
{
    Put(frame, u"abc");
    lh::UID picture = lh::CreateRectangleFrame(*doc, layer, {0, 0, 50, 50});
    auto box = Bind(frame);
    EXPECT_EQ(box->ThreadToBox(picture, 0), -1);

    lh::UID target = lh::CreateTextFrame(*doc, layer, {100, 500, 400, 600});
    // Taken after the target is created, so the comparison sees only what the failed command left
    // behind.
    lh::DatabaseContent before = doc->Snapshot();
    lh_testing::FailNextCommand(lh::kThreadTextCmdClass, 5);
    EXPECT_EQ(box->ThreadToBox(target, 0), -1);
    EXPECT_EQ(doc->Snapshot().objects, before.objects);
    EXPECT_EQ(Chain(frame), std::vector<lh::UID>{frame});
}

// A master with a continuation text frame; the frame on page 1 is automatic.
class AutomaticFrameTest : public ThreadTest {
protected:
    void SetUp() override
    {
        ThreadTest::SetUp();
        lh::UID master = doc->Root().masterSpreads.front();
        masterFrame = lh::CreateTextFrame(*doc, lh::SpreadLayerOf(*doc, master, doc->Root().layers.front()), {50, 50, 300, 300});
        ASSERT_NE(masterFrame, lh::kInvalidUID);
        doc->Get(masterFrame)->columnCapacity = 10;
        doc->Get(frame)->columnCapacity = 10;
        // Reads the members at call time, so a test can change continuationFlags after SetUp. An
        // override of the master frame on a page gets the same flags as the master frame itself.
        links.flags = [this](long uid, long* flags) {
            const lh::Object* o = doc->Get(static_cast<lh::UID>(uid));
            bool continuation = uid == masterFrame || (o != nullptr && o->overrides == masterFrame);
            *flags = uid == frame ? 16 : continuation ? continuationFlags : 0;
            return true;
        };
    }
    long PageOf(lh::UID item) const { return lh::PageNumber(*doc, lh::OwnerPage(*doc, item)); }

    lh::UID masterFrame = lh::kInvalidUID;
    // SetUp does not restore this value, so a test's change stays when SetUp runs again.
    long continuationFlags = 48;
};

TEST_F(AutomaticFrameTest, AnOversetAutomaticFrameGetsAPageForEachPartOfItsText)
{
    // 40 characters at 10 a frame fill four frames, the last one starting at 30.
    Put(frame, u"0123456789abcdefghijABCDEFGHIJklmnopqrst");
    auto box = Bind(frame);
    EXPECT_EQ(box->AdjustAutomaticTextFrame(), 0);
    EXPECT_EQ(lh::AllPages(*doc).size(), 4u);
    std::vector<lh::UID> chain = Chain(frame);
    ASSERT_EQ(chain.size(), 4u);
    for (size_t i = 0; i < chain.size(); ++i)
        EXPECT_EQ(PageOf(chain[i]), static_cast<long>(i + 1));
    EXPECT_EQ(box->HasOverflow(), 0);
    EXPECT_EQ(box->MasterPageNames(), std::vector<lh::HostString>{lh::HostString(u"A-Master")});
    std::vector<lh::TextColumn> columns = lh::StoryFrameList(*doc, StoryOf(frame));
    EXPECT_EQ(columns.back().start, 30);

    // An outermost load continues the frame too; a text that fits adds nothing.
    EXPECT_EQ(box->LoadText(const_cast<char*>("short"), 0x02), 0);
    // Five characters fit in the first frame, yet the three added pages stay.
    EXPECT_EQ(lh::AllPages(*doc).size(), 4u);
}

TEST_F(AutomaticFrameTest, WithoutAutomaticFlagOrContinuationFrameTheContinuationStops)
{
    Put(frame, u"0123456789abcdefghijABCDEFGHIJ");
    // Not automatic: nothing happens.
    links.flags = [](long, long* flags) {
        *flags = 0;
        return true;
    };
    auto box = Bind(frame);
    EXPECT_EQ(box->AdjustAutomaticTextFrame(), 0);
    EXPECT_EQ(lh::AllPages(*doc).size(), 1u);

    // A master frame that is not marked as a continuation: one page, then the text stays overset.
    SetUp();
    Put(frame, u"0123456789abcdefghijABCDEFGHIJ");
    continuationFlags = 16;
    auto again = Bind(frame);
    EXPECT_EQ(again->AdjustAutomaticTextFrame(), 0);
    // Of 30 characters, 10 stay on page 1 and 10 go to page 2; the frame there lacks the
    // continuation flags, so the last 10 remain overset.
    EXPECT_EQ(lh::AllPages(*doc).size(), 2u);
    EXPECT_EQ(again->HasOverflow(), 1);

    // Flags that cannot be read, or no link service at all, fail the continuation.
    SetUp();
    links.flags = [](long, long*) { return false; };
    EXPECT_EQ(Bind(frame)->AdjustAutomaticTextFrame(), -1);
    // From here the core gives null for the link service.
    withLinks = false;
    EXPECT_EQ(Bind(frame)->AdjustAutomaticTextFrame(), -1);
}

}  // namespace
