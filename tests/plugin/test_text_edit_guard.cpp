// test_text_edit_guard.cpp — the text pre-processor: deletions and replacements that touch
// hidden links go to the link service, a refusal cancels the host's text command, ranges that
// split a link schedule a verify run, and the armed drop capture cancels one text insertion.
#include <gtest/gtest.h>

#include <Carbon/Carbon.h>

#include <array>
#include <memory>

#include "FakeCore.h"
#include "HidTxtFacade.h"
#include "HidTxtCommands.h"
#include "HidTxtModel.h"
#include "InHidTxtHelper.h"
#include "IndesignMain.h"
#include "TolvaneTextPreProcess.h"
#include "HIToolbox/testing_appearance.h"
#include "layouthost/LHLinks.h"
#include "layouthost/LHSession.h"
#include "layouthost/LHTextModel.h"
#include "plugin_test_support.h"

namespace {

// A story "01" OPEN "234" CLOSE "56789" in a text frame: the open marker's anchor at 2, the
// close marker's at 6, with the pre-processor registered and a main object whose core hands
// out a link service (or none) that answers as the test says.
class TextEditGuard : public plugin_test::FreshHost {
protected:
    void SetUp() override
    {
        FreshHost::SetUp();
        RegisterHiddenText();
        lh::AddTextPreProcess(&mPreProcess);
        CInHidTxtHelper::sVerifyCmdCounter = 0;
        CInHidTxtHelper::sInsideVerifyCmd = 0;
        lh::Database* db = lh::Application::Get().NewDocument("guard");
        lh::UID layer = lh::Application::Get().ViewOf(db)->ActiveSpreadLayer();
        mFrame = lh::CreateTextFrame(*db, layer, {10, 10, 200, 200});
        mStory = {db, db->Get(mFrame)->story};
        db->Get(mStory.uid)->paragraphs = {{"Body", u"0123456789"}};
        ASSERT_EQ(HidTxtFacade(mStory, 2).CreateHiddenText(lh::HostString::FromUTF8("BFQT:link").Text()), lh::kSuccess);
        ASSERT_EQ(HidTxtFacade(mStory, 6).CreateHiddenText(lh::HostString::FromUTF8("BFQ4").Text()), lh::kSuccess);
    }
    void TearDown() override
    {
        mMain.reset();
        CInHidTxtHelper::sVerifyCmdCounter = 0;
        CInHidTxtHelper::sInsideVerifyCmd = 0;
        CIndesignMain::sAbortDropTask = 0;
        CIndesignMain::sDropReceived = 0;
        UnregisterHiddenText();
        FreshHost::TearDown();
    }
    void StartMain(bool withLinkService)
    {
        mMain = std::make_unique<CIndesignMain>();
        gFakeCoreSink = nullptr;
        mMain->BindCore(&MakeInProcessFakeCore, nullptr);
        gLastFakeCore->answerLinkService = withLinkService;
        gLastFakeCore->mayDeleteHiddenRange = [this](long frame, long start, long end) -> short {
            mAsked.push_back({frame, start, end});
            return mAnswer;
        };
        mMain->OnStartup();
    }
    std::u16string MainText() const
    {
        return lh::ReadText(*mStory.db, mStory.uid, 0, lh::MainThreadSpan(*mStory.db, mStory.uid) - 1);
    }

    TolvaneTextPreProcess mPreProcess;
    // What the link service answers, and the ranges it was asked about.
    short mAnswer = 1;
    std::vector<std::array<long, 3>> mAsked;
    std::unique_ptr<CIndesignMain> mMain;
    lh::UID mFrame = lh::kInvalidUID;
    lh::UIDRef mStory;
};

TEST_F(TextEditGuard, RangesWithMarkersGoToTheLinkServiceAndSplitLinksScheduleAVerifyRun)
{
    StartMain(true);
    struct Case {
        int32_t start, end;
        short answer;
        int16_t allowed;
        bool asked;
        int32_t verifyRuns;
        const char* what;
    };
    const Case cases[] = {
        {0, 10, 1, 1, true, 0, "the whole link"},
        {5, 8, 1, 1, true, 1, "only the close marker"},
        {1, 4, 1, 1, true, 1, "only the open marker"},
        {0, 10, 0, 0, true, 0, "the service refuses"},
        {5, 8, 0, 0, true, 0, "a refused split schedules nothing"},
        {3, 6, 0, 1, false, 0, "text between the markers"},
        {4, 4, 0, 1, false, 0, "an empty range"},
    };
    for (const Case& c : cases) {
        mAnswer = c.answer;
        mAsked.clear();
        CInHidTxtHelper::sVerifyCmdCounter = 0;
        int32_t start = c.start, end = c.end;
        EXPECT_EQ(TolvaneTextPreProcess::HiddenTextDeleteRequest(mStory, start, end), c.allowed) << c.what;
        EXPECT_EQ(CInHidTxtHelper::sVerifyCmdCounter, c.verifyRuns) << c.what;
        ASSERT_EQ(mAsked.size(), c.asked ? 1u : 0u) << c.what;
        if (c.asked) {
            EXPECT_EQ(mAsked[0][0], mFrame) << c.what;
            EXPECT_EQ(mAsked[0][1], c.start) << c.what;
            EXPECT_EQ(mAsked[0][2], c.end) << c.what;
        }
    }
}

TEST_F(TextEditGuard, MarkersOfAnotherLinkTypeDoNotPairWithEachOther)
{
    StartMain(true);
    // An inner-type close marker after the default link: the range holds a default open and
    // close pair and an inner close without its open marker.
    ASSERT_EQ(HidTxtFacade(mStory, 9).CreateHiddenText(lh::HostString::FromUTF8("BFQ$").Text()), lh::kSuccess);
    int32_t start = 0, end = 11;
    EXPECT_EQ(TolvaneTextPreProcess::HiddenTextDeleteRequest(mStory, start, end), 1);
    EXPECT_EQ(CInHidTxtHelper::sVerifyCmdCounter, 1);
}

TEST_F(TextEditGuard, EditsGoAheadUnaskedWithoutLinkServiceMainObjectOrWhileTheVerifyRunDeletes)
{
    int32_t start = 5, end = 8;
    EXPECT_EQ(TolvaneTextPreProcess::HiddenTextDeleteRequest(mStory, start, end), 1);  // no main object
    StartMain(false);
    EXPECT_EQ(TolvaneTextPreProcess::HiddenTextDeleteRequest(mStory, start, end), 1);
    mMain.reset();
    StartMain(true);
    mAnswer = 0;
    CInHidTxtHelper::sInsideVerifyCmd = 1;
    EXPECT_EQ(TolvaneTextPreProcess::HiddenTextDeleteRequest(mStory, start, end), 1);
    EXPECT_TRUE(mAsked.empty());
    EXPECT_EQ(CInHidTxtHelper::sVerifyCmdCounter, 0);
}

TEST_F(TextEditGuard, ARefusedDeletionOrReplacementCancelsTheHostCommandAndLeavesTheStory)
{
    StartMain(true);
    mAnswer = 0;
    const std::u16string before = MainText();
    EXPECT_EQ(lh::ProcessDeleteText(*mStory.db, mStory.uid, 1, 7), lh::kCancel);
    EXPECT_EQ(MainText(), before);
    EXPECT_EQ(lh::ProcessReplaceText(*mStory.db, mStory.uid, 5, 3, u"x"), lh::kCancel);
    EXPECT_EQ(MainText(), before);
    EXPECT_EQ(lh::ProcessCutText(*mStory.db, mStory.uid, 5, 3), lh::kCancel);
    EXPECT_EQ(MainText(), before);
    EXPECT_EQ(lh::OwnedItemAnchors(*mStory.db, mStory.uid).size(), 2u);

    mAnswer = 1;
    EXPECT_EQ(lh::ProcessDeleteText(*mStory.db, mStory.uid, 0, 7), lh::kSuccess);
    EXPECT_EQ(MainText(), u"56789");
    EXPECT_TRUE(lh::OwnedItemAnchors(*mStory.db, mStory.uid).empty());
    // Plain text still goes without a question.
    mAsked.clear();
    EXPECT_EQ(lh::ProcessDeleteText(*mStory.db, mStory.uid, 0, 2), lh::kSuccess);
    EXPECT_TRUE(mAsked.empty());
}

TEST_F(TextEditGuard, TheArmedDropCaptureCancelsOneInsertionAndKeepsTheMousePosition)
{
    StartMain(true);
    const std::u16string before = MainText();
    mMain->AppDeveloperHelpMethode(20006, 0, 0, 0, 0);
    qm_testing::MoveMouse(Point{40, 30});
    EXPECT_EQ(lh::ProcessInsertText(*mStory.db, mStory.uid, 0, u"a"), lh::kCancel);
    EXPECT_EQ(MainText(), before);
    EXPECT_EQ(CIndesignMain::sMousePosition, (lh::PMPoint{30, 40}));
    EXPECT_EQ(CIndesignMain::sAbortDropTask, 0);
    EXPECT_EQ(CIndesignMain::sDropReceived, 1);

    qm_testing::MoveMouse(Point{1, 1});
    EXPECT_EQ(lh::ProcessInsertText(*mStory.db, mStory.uid, 0, u"b"), lh::kSuccess);
    EXPECT_EQ(MainText(), u"b" + before);
    EXPECT_EQ(CIndesignMain::sMousePosition, (lh::PMPoint{30, 40}));
    // Disarmed before a drop came: the insertion goes through and is noted.
    mMain->AppDeveloperHelpMethode(20006, 0, 0, 0, 0);
    mMain->AppDeveloperHelpMethode(20009, 0, 0, 0, 0);
    EXPECT_EQ(CIndesignMain::sDropReceived, 0);
    EXPECT_EQ(lh::ProcessInsertText(*mStory.db, mStory.uid, 0, u"c"), lh::kSuccess);
    EXPECT_EQ(CIndesignMain::sDropReceived, 1);
}

}  // namespace
