// test_stories.cpp — inline frames anchored in a story's text, the owned items of a text
// range, and a story's thread over pages and groups.
#include <gtest/gtest.h>

#include "layouthost/LHLinks.h"
#include "layouthost/LHSession.h"
#include "layouthost/LHStories.h"
#include "lh_test_support.h"

namespace {

using lh_test::HostTest;

class StoriesTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        mDb = lh::Application::Get().NewDocument("stories");
        mLayer = lh::Application::Get().ViewOf(mDb)->ActiveSpreadLayer();
        mFrame = lh::CreateTextFrame(*mDb, mLayer, {10, 10, 200, 200});
        ASSERT_NE(mFrame, lh::kInvalidUID);
        mStory = mDb->Get(mFrame)->story;
        mDb->Get(mStory)->paragraphs = {{"Body", u"abc"}, {"Body", u"defg"}};  // "abc\rdefg": 8
    }

    lh::Database* mDb = nullptr;
    lh::UID mLayer = lh::kInvalidUID, mFrame = lh::kInvalidUID, mStory = lh::kInvalidUID;
};

TEST_F(StoriesTest, InlineFramesAreAnchoredInTextOrderWhereverTheyAreInserted)
{
    EXPECT_EQ(lh::StoryTextLength(*mDb, mStory), 8);
    lh::UID second = lh::NewInlineFrame(*mDb, mStory, 6, 20, 30);  // inside "defg"
    lh::UID first = lh::NewInlineFrame(*mDb, mStory, 1, 10, 10);   // inside "abc", inserted later
    ASSERT_NE(second, lh::kInvalidUID);
    ASSERT_NE(first, lh::kInvalidUID);
    EXPECT_EQ(mDb->Get(mStory)->paragraphs[0].text, u"a\uFFFCbc");
    EXPECT_EQ(mDb->Get(mStory)->paragraphs[1].text, u"de\uFFFCfg");  // index 6 moved to 7 by the first
    EXPECT_EQ(lh::StoryTextLength(*mDb, mStory), 10);

    std::vector<lh::UID> all = lh::OwnedItems(*mDb, mStory, 0, 10);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(lh::InlineFrame(*mDb, all[0]), first);
    EXPECT_EQ(lh::InlineFrame(*mDb, all[1]), second);
    lh_test::ExpectRectNear(mDb->Get(second)->inner, {0, 0, 20, 30});
    // Ranges: [start, end) over the anchors at 1 and 7.
    EXPECT_EQ(lh::OwnedItems(*mDb, mStory, 2, 7).size(), 0u);
    EXPECT_EQ(lh::OwnedItems(*mDb, mStory, 7, 8), std::vector<lh::UID>{all[1]});

    // Refused: no story, an index outside the text, an empty size; nothing changes.
    lh::DatabaseContent before = mDb->Snapshot();
    EXPECT_EQ(lh::NewInlineFrame(*mDb, mFrame, 0, 10, 10), lh::kInvalidUID);
    EXPECT_EQ(lh::NewInlineFrame(*mDb, mStory, 11, 10, 10), lh::kInvalidUID);
    EXPECT_EQ(lh::NewInlineFrame(*mDb, mStory, -1, 10, 10), lh::kInvalidUID);
    EXPECT_EQ(lh::NewInlineFrame(*mDb, mStory, 0, 0, 10), lh::kInvalidUID);
    EXPECT_EQ(mDb->Snapshot(), before);
}

TEST_F(StoriesTest, AThreadRunsInDocumentOrderThroughGroupsAndSpreads)
{
    lh::UID spread2 = lh::NewSpread(*mDb, false);
    lh::AddPage(*mDb, spread2, 595, 842);
    lh::UID docLayer = mDb->Root().layers.front();
    lh::UID onSpread2 = lh::NewFrame(*mDb, spread2, docLayer, {10, 10, 100, 100});
    lh::UID a = lh::NewFrame(*mDb, mDb->Root().spreads.front(), docLayer, {300, 10, 400, 100});
    lh::UID b = lh::NewFrame(*mDb, mDb->Root().spreads.front(), docLayer, {300, 200, 400, 300});
    ASSERT_NE(lh::GroupItems(*mDb, lh::UIDList(mDb, {a, b})), lh::kInvalidUID);
    for (lh::UID f : {onSpread2, b})
        mDb->Get(f)->story = mStory;
    EXPECT_EQ(lh::StoryThread(*mDb, mStory), (std::vector<lh::UID>{mFrame, b, onSpread2}));
    EXPECT_TRUE(lh::StoryThread(*mDb, mFrame).empty());
}

}  // namespace

namespace {

TEST_F(StoriesTest, InlineFramesSurviveASaveAndGoWithTheirStory)
{
    lh::UID inlineFrame = lh::NewInlineFrame(*mDb, mStory, 2, 15, 25);
    ASSERT_NE(inlineFrame, lh::kInvalidUID);
    lh::UID image = mDb->NewUID(lh::kImageClass);
    lh::AttachChild(*mDb, inlineFrame, image);  // a picture in the inline frame

    lh::Database copy;
    std::string error;
    ASSERT_EQ(lh::ReadDocument(lh::WriteDocument(*mDb), copy, &error), lh::kSuccess) << error;
    std::vector<lh::UID> owned = lh::OwnedItems(copy, mStory, 0, lh::StoryTextLength(copy, mStory));
    ASSERT_EQ(owned.size(), 1u);
    EXPECT_EQ(lh::InlineFrame(copy, owned[0]), inlineFrame);
    lh_test::ExpectRectNear(copy.Get(inlineFrame)->inner, {0, 0, 15, 25});
    EXPECT_EQ(copy.Get(inlineFrame)->children, std::vector<lh::UID>{image});

    // Anchors and inlines must pair up.
    std::string text = lh::WriteDocument(*mDb);
    size_t at = text.find("<inline");
    ASSERT_NE(at, std::string::npos);
    std::string unpaired = text.substr(0, at) + text.substr(text.find("</inline>") + 9);
    lh::Database refused;
    EXPECT_NE(lh::ReadDocument(unpaired, refused, &error), lh::kSuccess);
    EXPECT_NE(error.find("anchor"), std::string::npos) << error;

    // Deleting the only frame of the story takes the story and its inline frame along.
    ASSERT_EQ(lh::DeleteItem(*mDb, mFrame), lh::kSuccess);
    EXPECT_FALSE(mDb->Exists(mStory));
    EXPECT_FALSE(mDb->Exists(owned[0]));
    EXPECT_FALSE(mDb->Exists(inlineFrame));
    EXPECT_FALSE(mDb->Exists(image));
}

}  // namespace
