// test_text_model.cpp — a story's text model: main-text edits over paragraphs, owned items on
// their anchors, hidden threads behind the main text, and undo and redo of commands.
#include <gtest/gtest.h>

#include "layouthost/LHCommands.h"
#include "layouthost/LHDocumentFile.h"
#include "layouthost/LHLinks.h"
#include "layouthost/LHSession.h"
#include "layouthost/LHStories.h"
#include "layouthost/LHTextModel.h"
#include "lh_test_support.h"

namespace {

using lh_test::HostTest;

constexpr lh::ClassID kItemClass = 0x7777;

class TextModelTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        mDb = lh::Application::Get().NewDocument("text");
        lh::UID layer = lh::Application::Get().ViewOf(mDb)->ActiveSpreadLayer();
        lh::UID frame = lh::CreateTextFrame(*mDb, layer, {10, 10, 200, 200});
        ASSERT_NE(frame, lh::kInvalidUID);
        mStory = mDb->Get(frame)->story;
        mDb->Get(mStory)->paragraphs = {{"Body", u"abc"}, {"Head", u"defg"}};  // "abc\rdefg"
    }

    lh::WideString Main() const { return lh::ReadText(*mDb, mStory, 0, lh::MainThreadSpan(*mDb, mStory) - 1); }

    lh::Database* mDb = nullptr;
    lh::UID mStory = lh::kInvalidUID;
};

TEST_F(TextModelTest, EditsOfTheMainTextSplitAndJoinParagraphs)
{
    struct Case {
        const char* what;
        bool insert;
        int32_t start, length;
        lh::WideString text;
        lh::WideString main;
        std::vector<std::string> styles;
        lh::ErrorCode result;
    };
    const Case cases[] = {
        {"insert in a paragraph", true, 1, 0, u"XY", u"aXYbc\rdefg", {"Body", "Head"}, lh::kSuccess},
        {"insert a return splits, keeping the style", true, 5, 0, u"1\r2", u"abc\rd1\r2efg", {"Body", "Head", "Head"}, lh::kSuccess},
        {"insert at the very end", true, 8, 0, u"!", u"abc\rdefg!", {"Body", "Head"}, lh::kSuccess},
        {"insert beyond the main text", true, 9, 0, u"!", u"abc\rdefg", {"Body", "Head"}, lh::kFailure},
        {"insert an inline anchor", true, 0, 0, u"\uFFFC", u"abc\rdefg", {"Body", "Head"}, lh::kFailure},
        {"delete over a return joins", false, 2, 3, u"", u"abefg", {"Body"}, lh::kSuccess},
        {"delete the whole text", false, 0, 8, u"", u"", {"Body"}, lh::kSuccess},
        {"delete into the final return", false, 7, 2, u"", u"abc\rdefg", {"Body", "Head"}, lh::kFailure},
    };
    for (const Case& c : cases) {
        mDb->Get(mStory)->paragraphs = {{"Body", u"abc"}, {"Head", u"defg"}};
        lh::ErrorCode err = c.insert ? lh::InsertText(*mDb, mStory, c.start, c.text) : lh::DeleteText(*mDb, mStory, c.start, c.length);
        EXPECT_EQ(err, c.result) << c.what;
        EXPECT_EQ(Main(), c.main) << c.what;
        std::vector<std::string> styles;
        for (const lh::Paragraph& p : mDb->Get(mStory)->paragraphs)
            styles.push_back(p.style);
        EXPECT_EQ(styles, c.styles) << c.what;
    }
}

// A copied return carries its paragraph's style and tab stops into the paste; the text after
// the last pasted return joins the paragraph it lands in, which keeps its own.
TEST_F(TextModelTest, PastedReturnsBringTheirParagraphsAttributes)
{
    mDb->Get(mStory)->paragraphs = {{"A", u"one", {10}}, {"B", u"two", {20}}, {"C", u"three", {30}}};
    auto attributes = [this] {
        std::vector<std::pair<std::string, std::vector<lh::PMReal>>> out;
        for (const lh::Paragraph& p : mDb->Get(mStory)->paragraphs)
            out.push_back({p.style, p.tabStops});
        return out;
    };
    ASSERT_EQ(lh::CopyText(*mDb, mStory, 1, 5), lh::kSuccess);  // "ne\rtw"
    ASSERT_EQ(lh::ProcessPasteText(*mDb, mStory, 10), lh::kSuccess);  // into "th|ree"
    EXPECT_EQ(Main(), u"one\rtwo\rthne\rtwree");
    using Attr = std::pair<std::string, std::vector<lh::PMReal>>;
    EXPECT_EQ(attributes(), (std::vector<Attr>{{"A", {10}}, {"B", {20}}, {"A", {10}}, {"C", {30}}}));

    // Text without a return takes the attributes of the paragraph it joins.
    ASSERT_EQ(lh::CopyText(*mDb, mStory, 4, 2), lh::kSuccess);  // "tw"
    ASSERT_EQ(lh::ProcessPasteText(*mDb, mStory, 0), lh::kSuccess);
    EXPECT_EQ(attributes(), (std::vector<Attr>{{"A", {10}}, {"B", {20}}, {"A", {10}}, {"C", {30}}}));
}

TEST_F(TextModelTest, OwnedItemsFollowTheirAnchorsThroughEdits)
{
    lh::UID a = mDb->NewUID(kItemClass), b = mDb->NewUID(kItemClass);
    ASSERT_EQ(lh::InsertText(*mDb, mStory, 6, u"\uFEFF"), lh::kSuccess);  // "abc\rde|fg"
    ASSERT_EQ(lh::InsertText(*mDb, mStory, 1, u"\uFEFF"), lh::kSuccess);  // "a|bc\rde|fg"
    EXPECT_EQ(lh::SetOwnedItem(*mDb, mStory, 0, kItemClass, a), lh::kFailure);  // no anchor there
    ASSERT_EQ(lh::SetOwnedItem(*mDb, mStory, 1, kItemClass, a), lh::kSuccess);
    ASSERT_EQ(lh::SetOwnedItem(*mDb, mStory, 7, kItemClass, b), lh::kSuccess);
    EXPECT_EQ(mDb->Get(a)->parent, mStory);
    EXPECT_EQ(lh::OwnedItemAt(*mDb, mStory, 7, kItemClass), b);
    EXPECT_EQ(lh::OwnedItemAt(*mDb, mStory, 7, kItemClass + 1), lh::kInvalidUID);

    ASSERT_EQ(lh::InsertText(*mDb, mStory, 0, u"xx\r"), lh::kSuccess);
    EXPECT_EQ(lh::OwnedItemIndex(*mDb, mStory, a), 4);
    EXPECT_EQ(lh::OwnedItemIndex(*mDb, mStory, b), 10);
    // Deleting the text around the first anchor takes its entry; the second keeps its item.
    ASSERT_EQ(lh::DeleteText(*mDb, mStory, 3, 3), lh::kSuccess);
    EXPECT_EQ(lh::OwnedItemIndex(*mDb, mStory, a), -1);
    EXPECT_EQ(lh::OwnedItemIndex(*mDb, mStory, b), 7);
    EXPECT_EQ(lh::OwnedItemAnchors(*mDb, mStory), std::vector<int32_t>{7});
}

TEST_F(TextModelTest, AnchorsFollowChangesMadeOutsideTheTextModelAndByUndo)
{
    ASSERT_EQ(lh::InsertText(*mDb, mStory, 1, u"\uFEFF"), lh::kSuccess);  // "a|bc\rdefg"
    ASSERT_EQ(lh::ProcessInsertText(*mDb, mStory, 6, u"\uFEFF"), lh::kSuccess);  // "a|bc\rd|efg"
    EXPECT_EQ(lh::OwnedItemAnchors(*mDb, mStory), (std::vector<int32_t>{1, 6}));
    // A story asked for changeable may change in any way: the model reads it again.
    mDb->Get(mStory)->paragraphs[0].text.insert(0, u"\uFEFFxy");  // "|xya|bc\rd|efg"
    EXPECT_EQ(lh::OwnedItemAnchors(*mDb, mStory), (std::vector<int32_t>{0, 4, 9}));
    EXPECT_EQ(lh::MainThreadSpan(*mDb, mStory), 13 + 1);  // and its final return
    // Undo puts back the story as it was before the command, anchors and all.
    ASSERT_EQ(mDb->Undo(), lh::kSuccess);
    EXPECT_EQ(Main(), u"a\uFEFFbc\rdefg");
    EXPECT_EQ(lh::OwnedItemAnchors(*mDb, mStory), (std::vector<int32_t>{1}));
    ASSERT_EQ(mDb->Redo(), lh::kSuccess);
    EXPECT_EQ(lh::OwnedItemAnchors(*mDb, mStory), (std::vector<int32_t>{1, 6}));
}

TEST_F(TextModelTest, HiddenThreadsStandBehindTheMainTextInAnchorOrder)
{
    lh::UID a = mDb->NewUID(kItemClass), b = mDb->NewUID(kItemClass);
    lh::InsertText(*mDb, mStory, 0, u"\uFEFF");
    lh::InsertText(*mDb, mStory, 3, u"\uFEFF");  // "|ab|c\rdefg": anchors at 0 and 3
    lh::SetOwnedItem(*mDb, mStory, 0, kItemClass, a);
    lh::SetOwnedItem(*mDb, mStory, 3, kItemClass, b);
    // b's thread goes in first, yet a's anchor comes first in the text.
    ASSERT_EQ(lh::AddThreadDictionary(*mDb, mStory, b), lh::kSuccess);
    ASSERT_EQ(lh::InsertThreadText(*mDb, mStory, b, 11, u"BB\r"), lh::kSuccess);
    ASSERT_EQ(lh::AddThreadDictionary(*mDb, mStory, a), lh::kSuccess);
    EXPECT_EQ(lh::AddThreadDictionary(*mDb, mStory, a), lh::kFailure);
    int32_t start = 0, span = 0;
    ASSERT_TRUE(lh::ThreadBlockRange(*mDb, mStory, a, &start, &span));
    EXPECT_EQ(start, 11);  // main text 10 and its return
    EXPECT_EQ(span, 0);
    ASSERT_EQ(lh::InsertThreadText(*mDb, mStory, a, 11, u"A\r"), lh::kSuccess);
    EXPECT_EQ(lh::TextModelLength(*mDb, mStory), 16);
    EXPECT_EQ(lh::ReadText(*mDb, mStory, 9, 7), u"g\rA\rBB\r");
    EXPECT_EQ(lh::StoryTextLength(*mDb, mStory), 10);  // frames show the main text only

    // Edits stay inside one thread.
    EXPECT_EQ(lh::DeleteText(*mDb, mStory, 12, 2), lh::kFailure);  // across two threads
    EXPECT_EQ(lh::ReplaceText(*mDb, mStory, 13, 2, u"xyz"), lh::kSuccess);
    EXPECT_EQ(lh::ReadText(*mDb, mStory, 11, 6), u"A\rxyz\r");
    ASSERT_EQ(lh::RemoveThreadDictionary(*mDb, mStory, a), lh::kSuccess);
    ASSERT_TRUE(lh::ThreadBlockRange(*mDb, mStory, b, &start, &span));
    EXPECT_EQ(start, 11);
    EXPECT_EQ(span, 4);
    ASSERT_TRUE(lh::ThreadBlockRange(*mDb, mStory, a, &start, &span));
    EXPECT_EQ(start, 15);  // not in the hierarchy: the end of the model
}

TEST_F(TextModelTest, InlineFramesAreNotDeletedByTextEdits)
{
    ASSERT_NE(lh::NewInlineFrame(*mDb, mStory, 1, 10, 10), lh::kInvalidUID);
    EXPECT_EQ(lh::DeleteText(*mDb, mStory, 0, 3), lh::kFailure);
    EXPECT_EQ(lh::ReplaceText(*mDb, mStory, 1, 1, u"x"), lh::kFailure);
    EXPECT_EQ(Main(), u"a\uFFFCbc\rdefg");
}

TEST_F(TextModelTest, CommandsAreUndoneAndRedoneAsWholeSteps)
{
    ASSERT_EQ(lh::ProcessInsertText(*mDb, mStory, 3, u"!"), lh::kSuccess);
    lh::BeginCommandSequence();
    lh::ProcessDeleteText(*mDb, mStory, 0, 1);
    lh::ProcessReplaceText(*mDb, mStory, 0, 1, u"\r");
    lh::EndCommandSequence();
    EXPECT_EQ(Main(), u"\rc!\rdefg");

    ASSERT_EQ(mDb->Undo(), lh::kSuccess);  // the whole sequence
    EXPECT_EQ(Main(), u"abc!\rdefg");
    ASSERT_EQ(mDb->Undo(), lh::kSuccess);
    EXPECT_EQ(Main(), u"abc\rdefg");
    ASSERT_EQ(mDb->Redo(), lh::kSuccess);
    EXPECT_EQ(Main(), u"abc!\rdefg");

    // A failed command leaves no step; a new one drops what could be redone.
    EXPECT_EQ(lh::ProcessDeleteText(*mDb, mStory, 5, 9), lh::kFailure);
    EXPECT_TRUE(mDb->CanRedo());
    ASSERT_EQ(lh::ProcessInsertText(*mDb, mStory, 0, u">"), lh::kSuccess);
    EXPECT_FALSE(mDb->CanRedo());
    ASSERT_EQ(mDb->Undo(), lh::kSuccess);
    ASSERT_EQ(mDb->Undo(), lh::kSuccess);
    EXPECT_EQ(Main(), u"abc\rdefg");
}

TEST_F(TextModelTest, DocumentFilesRefuseOwnedItemsThatDoNotFitTheirStory)
{
    struct Case {
        const char* story;
        const char* error;  // empty: the file reads
    };
    const Case cases[] = {
        {"<p>a<anchor/>b</p><owned uid=\"9\" class=\"0x7777\"/><thread dictionary=\"9\" hex=\"780D\"/>", ""},
        {"<p>a<anchor/>b<anchor/></p><owned/><owned uid=\"9\" class=\"0x7777\"/>", ""},
        {"<p>ab</p><owned uid=\"9\" class=\"0x7777\"/>", "0 owned-item anchors and 1 owned items"},
        {"<p>a<anchor/></p><owned uid=\"9\" class=\"0x7777\"/><thread dictionary=\"8\" hex=\"0D\"/>",
         "is no owned item of the story"},
        {"<p>a<anchor/></p><owned uid=\"9\" class=\"0x7777\"/><thread dictionary=\"9\" hex=\"0D\"/>"
         "<thread dictionary=\"9\" hex=\"0D\"/>",
         "has two threads"},
        {"<p>a<anchor/></p><owned uid=\"9\" class=\"0x0107\"/>", "host's own class"},
        {"<p>a<anchor/></p><owned uid=\"9\" class=\"0x7777\"/><thread dictionary=\"9\" hex=\"0\"/>", "two digits"},
    };
    for (const Case& c : cases) {
        std::string text = std::string("<document><stories><story uid=\"5\">") + c.story + "</story></stories></document>";
        lh::Database db;
        std::string error;
        lh::ErrorCode err = lh::ReadDocument(text, db, &error);
        if (c.error[0] == 0) {
            EXPECT_EQ(err, lh::kSuccess) << c.story << ": " << error;
            EXPECT_EQ(lh::OwnedItemAt(db, 5, lh::OwnedItemAnchors(db, 5).back(), kItemClass), 9) << c.story;
        } else {
            EXPECT_NE(err, lh::kSuccess) << c.story;
            EXPECT_NE(error.find(c.error), std::string::npos) << c.story << ": " << error;
        }
    }
}

}  // namespace
