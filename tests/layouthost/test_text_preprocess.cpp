// test_text_preprocess.cpp — text command pre-processors: which commands ask them with what,
// a range they move is the one the command changes, and a pre-processor that sets the global
// error code cancels the command before anything changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layouthost/LHCommands.h"
#include "layouthost/LHLinks.h"
#include "layouthost/LHSession.h"
#include "layouthost/LHTextModel.h"
#include "layouthost/LHTextPreProcess.h"
#include "lh_test_support.h"

namespace {

// Notes each call as "kind start end [text]"; cancels while `cancel` is set and moves the
// start of a deletion by `shift`.
class Recorder final : public lh::TextCommandPreProcess {
public:
    // Entries hold the values as they were on entry, since each override records before it changes
    // or cancels anything. A cancelled call therefore still leaves its entry.
    std::vector<std::string> calls;
    bool cancel = false;
    int32_t shift = 0;

    int16_t DeletePreProcess(const lh::UIDRef&, int32_t& start, int32_t& end) override
    {
        calls.push_back("delete " + std::to_string(start) + " " + std::to_string(end));
        // `start` is a reference, so the shift reaches the caller, while `end` stays put: a
        // deletion of [0, 3) with a shift of 2 comes back as [2, 3).
        start += shift;
        return Done();
    }
    int16_t InsertPreProcess(const lh::UIDRef&, int32_t& position, const lh::WideString* text) override
    {
        calls.push_back("insert " + std::to_string(position) + " " + std::to_string(text->size()));
        return Done();
    }
    int16_t ReplacePreProcess(const lh::UIDRef&, int32_t& start, int32_t& end, const lh::WideString* text) override
    {
        calls.push_back("replace " + std::to_string(start) + " " + std::to_string(end) + " " + std::to_string(text->size()));
        return Done();
    }

private:
    // The result is 0 whether or not it cancels, so the global error code is the one sign of a
    // cancel that a caller gets.
    int16_t Done()
    {
        if (cancel)
            lh::SetGlobalErrorCode(lh::kCancel);
        return 0;
    }
};

class TextPreProcessTest : public lh_test::HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        mDb = lh::Application::Get().NewDocument("text");
        lh::UID layer = lh::Application::Get().ViewOf(mDb)->ActiveSpreadLayer();
        mStory = mDb->Get(lh::CreateTextFrame(*mDb, layer, {10, 10, 200, 200}))->story;
        mDb->Get(mStory)->paragraphs = {{"Body", u"abcdef"}};
        // Registration order matters: the cancel test relies on `mFirst` being asked before
        // `mSecond`. The list is given the addresses of fixture members.
        lh::AddTextPreProcess(&mFirst);
        lh::AddTextPreProcess(&mSecond);
    }
    // Reads from the start of the main thread and leaves out its last position, which the expected
    // strings don't count.
    lh::WideString Main() const { return lh::ReadText(*mDb, mStory, 0, lh::MainThreadSpan(*mDb, mStory) - 1); }

    Recorder mFirst, mSecond;
    lh::Database* mDb = nullptr;
    lh::UID mStory = lh::kInvalidUID;
};

TEST_F(TextPreProcessTest, EveryTextCommandAsksThePreProcessorsWithItsRange)
{
    ASSERT_EQ(lh::ProcessInsertText(*mDb, mStory, 1, u"XY"), lh::kSuccess);      // aXYbcdef
    ASSERT_EQ(lh::ProcessDeleteText(*mDb, mStory, 0, 1), lh::kSuccess);          // XYbcdef
    ASSERT_EQ(lh::ProcessReplaceText(*mDb, mStory, 0, 2, u"Q"), lh::kSuccess);    // Qbcdef
    // The last argument is a length, but pre-processors get an end: position 5 with length 1 is
    // recorded as "delete 5 6".
    ASSERT_EQ(lh::ProcessCutText(*mDb, mStory, 5, 1), lh::kSuccess);              // Qbcde
    ASSERT_EQ(lh::ProcessPasteText(*mDb, mStory, 0), lh::kSuccess);               // fQbcde
    ASSERT_EQ(lh::ProcessApplyParagraphStyle(*mDb, mStory, 0, 1, "Head"), lh::kSuccess);
    EXPECT_EQ(Main(), u"fQbcde");
    // Six commands give five entries: the cut asks as a deletion, the paste as an insertion of the
    // one cut character, and the paragraph style, which changes no characters, doesn't ask.
    const std::vector<std::string> want = {"insert 1 2", "delete 0 1", "replace 0 2 1", "delete 5 6", "insert 0 1"};
    EXPECT_EQ(mFirst.calls, want);
    EXPECT_EQ(mSecond.calls, want);
}

TEST_F(TextPreProcessTest, ACancelStopsTheCommandAndTheLaterPreProcessors)
{
    mFirst.cancel = true;
    EXPECT_EQ(lh::ProcessDeleteText(*mDb, mStory, 0, 3), lh::kCancel);
    EXPECT_EQ(lh::ProcessInsertText(*mDb, mStory, 0, u"z"), lh::kCancel);
    EXPECT_EQ(Main(), u"abcdef");
    EXPECT_EQ(mFirst.calls.size(), 2u);
    EXPECT_TRUE(mSecond.calls.empty());

    // Inside a sequence the cancel rolls the whole sequence back.
    mFirst.cancel = false;
    lh::BeginCommandSequence("two edits");
    EXPECT_EQ(lh::ProcessInsertText(*mDb, mStory, 0, u"z"), lh::kSuccess);
    // The insertion has already succeeded, giving "zabcdef", so the unchanged text checked at the
    // end shows that the sequence undid it.
    mSecond.cancel = true;
    EXPECT_EQ(lh::ProcessDeleteText(*mDb, mStory, 0, 1), lh::kCancel);
    EXPECT_EQ(lh::EndCommandSequence(), lh::kCancel);
    EXPECT_EQ(Main(), u"abcdef");
}

TEST_F(TextPreProcessTest, AMovedRangeIsTheOneDeletedAndMustStayInTheText)
{
    lh::RemoveTextPreProcess(&mSecond);
    mFirst.shift = 2;
    EXPECT_EQ(lh::ProcessDeleteText(*mDb, mStory, 0, 3), lh::kSuccess);  // [2, 3)
    EXPECT_EQ(Main(), u"abdef");
    mFirst.shift = 10;
    EXPECT_EQ(lh::ProcessDeleteText(*mDb, mStory, 0, 3), lh::kFailure);  // past the end
    // The text now has five characters, so a start of 4 lies inside it, and the range [4, 3) fails
    // purely because its ends are reversed.
    mFirst.shift = 4;
    EXPECT_EQ(lh::ProcessDeleteText(*mDb, mStory, 0, 3), lh::kFailure);  // start after end
    EXPECT_EQ(Main(), u"abdef");
}

}  // namespace
