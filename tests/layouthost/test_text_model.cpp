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

    // An item on a new anchor at the main-text index with its thread holding `text`, made as
    // a hidden text makes its own.
    lh::UID Marker(int32_t index, const lh::WideString& text)
    {
        lh::UID item = mDb->NewUID(kItemClass);
        int32_t start = 0;
        EXPECT_EQ(lh::InsertText(*mDb, mStory, index, u"\uFEFF"), lh::kSuccess);
        EXPECT_EQ(lh::SetOwnedItem(*mDb, mStory, index, kItemClass, item), lh::kSuccess);
        EXPECT_EQ(lh::AddThreadDictionary(*mDb, mStory, item), lh::kSuccess);
        EXPECT_TRUE(lh::ThreadBlockRange(*mDb, mStory, item, &start, nullptr));
        EXPECT_EQ(lh::InsertThreadText(*mDb, mStory, item, start, text), lh::kSuccess);
        return item;
    }

    // Each dictionary's thread block as {start, span}.
    std::vector<std::pair<int32_t, int32_t>> Blocks(const std::vector<lh::UID>& dictionaries) const
    {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (lh::UID d : dictionaries) {
            int32_t start = -1, span = -1;
            lh::ThreadBlockRange(*mDb, mStory, d, &start, &span);
            out.push_back({start, span});
        }
        return out;
    }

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

// Threads made at the end, between others and at the front, a thread that grows and one that
// goes, and paragraphs split ahead of the anchors: each block stays where the threads' order
// and lengths put it.
TEST_F(TextModelTest, ThreadBlocksFollowThreadsMadeAnywhereAndTheirLengths)
{
    using Blocks_ = std::vector<std::pair<int32_t, int32_t>>;
    lh::UID a = Marker(1, u"A1");  // "a|bc\rdefg"
    lh::UID c = Marker(8, u"C");   // "a|bc\rdef|g"
    lh::UID b = Marker(5, u"BB");  // "a|bc\r|def|g": between the two
    EXPECT_EQ(Blocks({a, b, c}), (Blocks_{{12, 2}, {14, 2}, {16, 1}}));
    ASSERT_EQ(lh::InsertText(*mDb, mStory, 0, u"x\ry"), lh::kSuccess);  // "x\rya|bc\r|def|g"
    ASSERT_EQ(lh::InsertThreadText(*mDb, mStory, a, 17, u"+"), lh::kSuccess);  // the end of a's block
    EXPECT_EQ(Blocks({a, b, c}), (Blocks_{{15, 3}, {18, 2}, {20, 1}}));
    EXPECT_EQ(lh::TextModelLength(*mDb, mStory), 21);
    EXPECT_EQ(lh::ReadText(*mDb, mStory, 15, 6), u"A1+BBC");
    EXPECT_EQ((std::vector<int32_t>{lh::OwnedItemIndex(*mDb, mStory, a), lh::OwnedItemIndex(*mDb, mStory, b),
                                    lh::OwnedItemIndex(*mDb, mStory, c)}),
              (std::vector<int32_t>{4, 8, 12}));

    ASSERT_EQ(lh::RemoveThreadDictionary(*mDb, mStory, b), lh::kSuccess);
    EXPECT_EQ(Blocks({a, b, c}), (Blocks_{{15, 3}, {19, 0}, {18, 1}}));
    lh::UID d = Marker(0, u"D");  // "|x\rya|bc\r|def|g": ahead of all
    EXPECT_EQ(Blocks({d, a, c}), (Blocks_{{16, 1}, {17, 3}, {20, 1}}));
    EXPECT_EQ(lh::ReadText(*mDb, mStory, 16, 5), u"DA1+C");
    EXPECT_EQ(lh::ReplaceText(*mDb, mStory, 17, 2, u"a"), lh::kSuccess);  // inside a's thread
    EXPECT_EQ(lh::DeleteText(*mDb, mStory, 18, 1), lh::kSuccess);
    EXPECT_EQ(Blocks({d, a, c}), (Blocks_{{16, 1}, {17, 1}, {18, 1}}));
    EXPECT_EQ(lh::DeleteText(*mDb, mStory, 17, 2), lh::kFailure);  // across two threads
    EXPECT_EQ(Main(), u"\uFEFFx\rya\uFEFFbc\r\uFEFFdef\uFEFFg");
    // The paragraphs split ahead of the anchors still answer for their own indexes.
    EXPECT_EQ((std::vector<std::string>{lh::ParagraphStyleAt(*mDb, mStory, 2), lh::ParagraphStyleAt(*mDb, mStory, 8),
                                        lh::ParagraphStyleAt(*mDb, mStory, 9)}),
              (std::vector<std::string>{"Body", "Body", "Head"}));
}

// Two items that swap anchors leave their threads out of their order; a new thread still goes
// before the first thread anchored behind its own.
TEST_F(TextModelTest, ANewThreadAmongThreadsOutOfOrderGoesBeforeTheFirstAnchoredBehindIt)
{
    lh::UID x = Marker(0, u"X");  // "|abc\rdefg"
    lh::UID y = Marker(9, u"Y");  // "|abc\rdefg|"
    ASSERT_EQ(lh::SetOwnedItem(*mDb, mStory, 0, kItemClass, y), lh::kSuccess);
    ASSERT_EQ(lh::SetOwnedItem(*mDb, mStory, 9, kItemClass, x), lh::kSuccess);  // threads x, y; anchors y, x
    lh::UID z = Marker(2, u"Z");  // "|a|bc\rdefg|": anchors y, z, x
    EXPECT_EQ(lh::ReadText(*mDb, mStory, 12, 3), u"ZXY");
    using Blocks_ = std::vector<std::pair<int32_t, int32_t>>;
    EXPECT_EQ(Blocks({z, x, y}), (Blocks_{{12, 1}, {13, 1}, {14, 1}}));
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
