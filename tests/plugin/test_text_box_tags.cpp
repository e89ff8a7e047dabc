// test_text_box_tags.cpp — link tags of a story becoming hidden links that show the link
// service's text, anchored-box tags becoming inline frames, and page items anchored inline.
// The hidden links come from a stand-in adapter that marks each link with a U+FEFF before
// and after its text, as the host's hidden links do, and keeps its link strings in order.
#include "text_box_fixture.h"

#include "HidTxtCommands.h"
#include "IOS_HiddenLink.h"
#include "InHidTxtHelper.h"
#include "InHiddenLink.h"
#include "InItemHelpers.h"
#include "InLibrary.h"
#include "InTable.h"
#include "InLayoutHelpers.h"
#include "TableTaggedText.h"
#include "image_fixtures.h"
#include "layouthost/LHArrange.h"
#include "layouthost/LHTables.h"
#include "qm_test_support.h"

namespace {

using text_box_test::TextBoxTest;

struct LinkLog {
    std::vector<std::string> strings;  // link strings in text order
    std::vector<long> visibleFlags;
    std::vector<long> binds;           // the type codes bound
};
LinkLog* gLinkLog = nullptr;

class MarkerLink final : public IOS_HiddenLink {
public:
    void Release() override { delete this; }
    short Initalize(long frame, long type, long, long, long) override
    {
        gLinkLog->binds.push_back(type);
        lh::Database* db = lh::Application::Get().FrontDocument();
        mStory = {db, db == nullptr ? lh::kInvalidUID : db->Get(static_cast<lh::UID>(frame))->story};
        return mStory.IsNull() ? -1 : 0;
    }
    short SetupNextHiddenLink() override { return 0; }
    short NextHiddenLink() override { return 0; }
    long GetOpenParenOffset() override { return mOpen; }
    long GetCloseParenOffset() override { return mClose; }
    short IsOffsetBetweenParen(long offset) override { return SelectHiddenLinkFromOffset(offset); }
    short SelectHiddenLinkFromOffset(long offset) override
    {
        std::vector<int32_t> m = Markers();
        for (size_t i = 0; i + 1 < m.size(); i += 2)
            if (m[i] <= offset && offset <= m[i + 1]) {
                mOpen = m[i];
                mClose = m[i + 1];
                return 1;
            }
        return 0;
    }
    short SetHiddenLink(char*) override { return 0; }
    short GetHiddenLink(char*, long) override { return 0; }
    short SetVisibleText(char* text, long flags) override
    {
        gLinkLog->visibleFlags.push_back(flags);
        lh::WideString wide = lh::HostString::FromSystem(text).Text();
        return lh::ProcessReplaceText(*mStory.db, mStory.uid, mOpen + 1, mClose - mOpen - 1, wide) == lh::kSuccess ? 1 : 0;
    }
    short GetVisibleText(char*, long, long) override { return 0; }
    long GetVisibleTextLength() override { return 0; }
    short CreateHiddenLink(char* link, long start, long end) override
    {
        size_t before = 0;
        for (int32_t m : Markers())
            before += m < start ? 1 : 0;
        if (lh::ProcessInsertText(*mStory.db, mStory.uid, static_cast<int32_t>(end), u"\uFEFF") != lh::kSuccess ||
            lh::ProcessInsertText(*mStory.db, mStory.uid, static_cast<int32_t>(start), u"\uFEFF") != lh::kSuccess)
            return 0;
        gLinkLog->strings.insert(gLinkLog->strings.begin() + static_cast<long>(before / 2), link);
        return 1;
    }
    short DeleteHiddenLink() override { return 0; }

private:
    std::vector<int32_t> Markers() const
    {
        std::vector<int32_t> out;
        lh::WideString text = lh::ReadText(*mStory.db, mStory.uid, 0, lh::StoryTextLength(*mStory.db, mStory.uid));
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == u'\uFEFF')
                out.push_back(static_cast<int32_t>(i));
        return out;
    }

    lh::UIDRef mStory;
    long mOpen = 0, mClose = 0;
};

class TagsTest : public TextBoxTest {
protected:
    void SetUp() override
    {
        TextBoxTest::SetUp();
        log = LinkLog();
        gLinkLog = &log;
        CInTextBox::sHiddenLinkMaker = []() -> IOS_HiddenLink* { return new MarkerLink; };
        main->OnStartup();  // the main object takes its link service
    }
    void TearDown() override
    {
        CInTextBox::sHiddenLinkMaker = mHostMaker;
        gLinkLog = nullptr;
        TextBoxTest::TearDown();
    }

    LinkLog log;
    CInTextBox::HiddenLinkMaker mHostMaker = CInTextBox::sHiddenLinkMaker;
};

TEST_F(TagsTest, LinkTagsBecomeHiddenLinksShowingTheLinkServicesText)
{
    links.answers = {{1, "Answer"}};
    Put(frame, u"xxTOLV3_B(1,2,)NameTOLV_Eyy");
    auto box = Bind(frame);
    EXPECT_EQ(box->TranslateTOLV_3_Tags(), 1);
    EXPECT_EQ(TextOf(frame), u"xx\uFEFFAnswer\uFEFFyy");
    EXPECT_EQ(log.strings, std::vector<std::string>{"TOlv1\t1\t2\t\t"});
    EXPECT_EQ(links.calls, std::vector<std::string>{"QueryLink 1 1 2 0"});
    EXPECT_EQ(log.visibleFlags, std::vector<long>{1});  // the state the query gave

    // A link the service does not know shows the tag's own text.
    SetUp();
    Put(frame, u"xxTOLV3_B(7,2,)NameTOLV_Eyy");
    EXPECT_EQ(Bind(frame)->HandleTolv3Tags(), 0);
    EXPECT_EQ(TextOf(frame), u"xx\uFEFFName\uFEFFyy");
    EXPECT_EQ(links.calls, std::vector<std::string>{"NoteUnknownLink 7"});
    EXPECT_EQ(log.visibleFlags, std::vector<long>{2});

    // A failed query fails the conversion.
    SetUp();
    links.answers = {{1, "Answer"}};
    links.queryResult = -5;
    Put(frame, u"TOLV3_B(1,2,)NameTOLV_E");
    EXPECT_EQ(Bind(frame)->TranslateTOLV_3_Tags(), 0);
}

TEST_F(TagsTest, TwoTagsAreConvertedFromTheLastAndEachLinkEndsWhereItsTagDid)
{
    links.answers = {{1, "One!"}, {3, "Three"}};
    Put(frame, u"aTOLV3_B(1,2,)OneTOLV_EbTOLV3_B(3,4,5)TwoTOLV_Ec");
    EXPECT_EQ(Bind(frame)->HandleTolv3Tags(), 0);
    EXPECT_EQ(TextOf(frame), u"a\uFEFFOne!\uFEFFb\uFEFFThree\uFEFFc");
    EXPECT_EQ(log.strings, (std::vector<std::string>{"TOlv1\t1\t2\t\t", "TOlv1\t3\t4\t\t5"}));
    EXPECT_EQ(links.calls, (std::vector<std::string>{"QueryLink 1 3 4 5", "QueryLink 1 1 2 0"}));
    const long type = static_cast<long>(HiddenLinkTypeArgument(kDefaultLinkType));
    EXPECT_EQ(log.binds, (std::vector<long>{type, type}));
}

TEST_F(TagsTest, ThePlugInsOwnLinksTakeTwoTagsSideBySide)
{
    // The real hidden-link adapter refuses a link that ends on another link's marker unless
    // the text box asks in its inner form.
    RegisterHiddenText();
    CInTextBox::sHiddenLinkMaker = mHostMaker;
    links.answers = {{1, "One"}, {3, "Three"}};
    links.queryState = kHiddenLinkPlainText;  // the service's state is the link's text form
    Put(frame, u"aTOLV3_B(1,2,)xTOLV_ETOLV3_B(3,4,)yTOLV_Eb");
    EXPECT_EQ(Bind(frame)->HandleTolv3Tags(), 0);
    EXPECT_EQ(TextOf(frame), u"a\uFEFFOne\uFEFF\uFEFFThree\uFEFFb");
    EXPECT_EQ(links.calls, (std::vector<std::string>{"QueryLink 1 3 4 0", "QueryLink 1 1 2 0"}));
}

TEST_F(TagsTest, TheLibrarysStepsTurnLinksIntoTagsAndBack)
{
    // Registering the hidden texts gives the library adapter its steps; they run on the
    // plug-in's own text box and hidden links.
    RegisterHiddenText();
    ASSERT_NE(CInLibrary::sTextSteps.tagsToHiddenLinks, nullptr);
    CInTextBox::sHiddenLinkMaker = mHostMaker;
    links.answers = {{1, "One"}};
    links.queryState = kHiddenLinkPlainText;
    Put(frame, u"aTOLV3_B(1,2,)xTOLV_Eb");
    const lh::UIDRef ref{doc, frame};
    EXPECT_EQ(CInLibrary::sTextSteps.tagsToHiddenLinks(ref), 1);
    EXPECT_EQ(TextOf(frame), u"a\uFEFFOne\uFEFFb");

    EXPECT_EQ(CInLibrary::sTextSteps.hiddenLinksToTags(ref), 1);
    std::u16string tagged = TextOf(frame);
    EXPECT_NE(tagged.find(u"TOLV3_B(1,2,"), std::u16string::npos) << "a stored item carries the link as a tag";
    EXPECT_EQ(tagged.find(u'\uFEFF'), std::u16string::npos);

    EXPECT_EQ(CInLibrary::sTextSteps.tagsToHiddenLinks(ref), 1);
    EXPECT_EQ(TextOf(frame), u"a\uFEFFOne\uFEFFb") << "a placed item has its link again";
    Put(frame, u"plain");
    EXPECT_EQ(CInLibrary::sTextSteps.tagsToHiddenLinks(ref), 0) << "a frame without tags";

    UnregisterHiddenText();
    EXPECT_EQ(CInLibrary::sTextSteps.tagsToHiddenLinks, nullptr);
}

TEST_F(TagsTest, LinkTagsOfARangeKeepTheirWordsUntilTheLinkTextReplacesThem)
{
    links.answers = {{1, "Answer"}};
    Put(frame, u"TOLV3_B(9,9,)skipTOLV_E|xxTOLV3_B(1,2,)NameTOLV_Eyy");
    auto box = Bind(frame);
    EXPECT_EQ(box->HandleTolv3Tags(24, 27), 0);
    EXPECT_EQ(TextOf(frame), u"TOLV3_B(9,9,)skipTOLV_E|xx\uFEFFAnswer\uFEFFyy");
    EXPECT_EQ(box->HandleTolv3Tags(0, 2), 0);  // no tags there

    // Without the main object's link service nothing is converted.
    main->OnShutDown();
    EXPECT_EQ(box->HandleTolv3Tags(0, 23), -1);
}

TEST_F(TagsTest, AnchoredBoxTagsBecomeFramesAnchoredWhereTheTagsStood)
{
    qm_test::TempFolder dir;
    ASSERT_TRUE(dir.Make("anchbox"));
    std::string png = dir.Path() + "/a.png";
    auto px = img_test::Pixels(8, 8, 4, [](int, int, uint8_t* c) { c[3] = 255; });
    ASSERT_TRUE(img_test::WritePNG(png, 8, 8, PNG_COLOR_TYPE_RGBA, px, 72));
    std::string colon = plugin_test::ColonPathOf(png).GetUTF8();
    std::string missing = plugin_test::ColonPathOf(dir.Path()).GetUTF8() + ":gone.png";

    // The current box before the conversion is chosen again after it.
    lh::UID chosen = lh::CreateRectangleFrame(*doc, layer, {500, 500, 550, 550});
    ASSERT_EQ(inSelectBox(chosen), 0);
    std::string a = "ANCHBOX_1(PICT,72,36," + missing + ",,1)BOXEND";
    std::string b = "ANCHBOX_1(PICT,20,40," + colon + ",,0)BOXEND";
    Put(frame, lh::HostString::FromUTF8("ab" + a + "cd" + b + "ef").Text());
    auto box = Bind(frame);
    EXPECT_EQ(box->HandleAnchBoxTags(-1, -1), 0);
    EXPECT_EQ(TextOf(frame), u"ab\uFFFCcd\uFFFCef");
    std::vector<lh::UID> inlines = lh::OwnedItems(*doc, StoryOf(frame), 0, 7);
    ASSERT_EQ(inlines.size(), 2u);
    lh::UID missingFrame = lh::InlineFrame(*doc, inlines[0]);
    lh::UID loadedFrame = lh::InlineFrame(*doc, inlines[1]);
    EXPECT_EQ(lh::InnerBounds(*doc, missingFrame).Width(), 72);
    EXPECT_EQ(lh::InnerBounds(*doc, missingFrame).Height(), 36);
    EXPECT_EQ(lh::InnerBounds(*doc, loadedFrame).Height(), 40);
    // Only the file that is there is loaded; the frame numbered 0 hangs from its line's top.
    EXPECT_EQ(links.calls, std::vector<std::string>{"LoadPictureIntoBox " + std::to_string(loadedFrame) + " " + colon + " 0"});
    EXPECT_DOUBLE_EQ(lh::InlineVerticalOffset(*doc, inlines[1]), -(40 - 7.5));
    EXPECT_EQ(lh::GetTextWrapMode(*doc, loadedFrame), 3);
    EXPECT_DOUBLE_EQ(lh::InlineVerticalOffset(*doc, inlines[0]), 0);
    CInLayoutHelpers helpers;
    EXPECT_EQ(helpers.GetCurBox(), chosen);
}

TEST_F(TagsTest, TagsOfATaggedTableCellBecomeLinksAndAnchoredFrames)
{
    // The plug-in's own hidden links, in the text of a cell of a table in the frame.
    RegisterHiddenText();
    CInTextBox::sHiddenLinkMaker = mHostMaker;
    links.answers = {{1, "One"}};
    links.queryState = kHiddenLinkPlainText;
    lh::UID table = lh::NewTable(*doc, StoryOf(frame), 0, 2, 2, 50, 100);
    ASSERT_NE(table, lh::kInvalidUID);
    std::string missing = plugin_test::ColonPathOf("/nowhere").GetUTF8() + ":gone.png";
    std::string text = "aTOLV3_B(1,2,)xTOLV_Eb ANCHBOX_1(PICT,20,40," + missing + ",,1)BOXEND.";
    inRegisterTableTaggedText();
    CInTable adapter;
    ASSERT_EQ(adapter.Initalize(table), 0);
    EXPECT_EQ(adapter.SetCellTaggedText(text, 1, 0, 0), 0);
    inUnregisterTableTaggedText();

    lh::TableGrid grid;
    ASSERT_TRUE(lh::ReadTableGrid(*doc, table, &grid));
    lh::UID cell = grid.At(1, 0)->story;
    lh::WideString cellText;
    ASSERT_EQ(CInTextBox::GetText({doc, cell}, cellText, 0, lh::StoryTextLength(*doc, cell)), 0);
    EXPECT_EQ(cellText, u"a\uFEFFOne\uFEFFb \uFFFC.");
    std::vector<lh::UID> inlines = lh::OwnedItems(*doc, cell, 0, lh::StoryTextLength(*doc, cell));
    ASSERT_EQ(inlines.size(), 1u);
    EXPECT_EQ(lh::InnerBounds(*doc, lh::InlineFrame(*doc, inlines[0])).Height(), 40);
    EXPECT_EQ(links.calls, std::vector<std::string>{"QueryLink 1 1 2 0"});
    EXPECT_EQ(TextOf(frame), u"\uFEFF") << "the frame's own text keeps only the table's anchor";
    UnregisterHiddenText();
}

// A tagged partial load whose start lies in a table cell's thread converts the link tags in
// that cell; with 0x40 they stay text.
TEST_F(TagsTest, APartialTaggedLoadIntoATableCellConvertsTheCellsLinkTags)
{
    RegisterHiddenText();
    CInTextBox::sHiddenLinkMaker = mHostMaker;
    links.answers = {{1, "One"}};
    links.queryState = kHiddenLinkPlainText;
    lh::UID table = lh::NewTable(*doc, StoryOf(frame), 0, 1, 2, 50, 100);
    ASSERT_NE(table, lh::kInvalidUID);
    lh::TableGrid grid;
    ASSERT_TRUE(lh::ReadTableGrid(*doc, table, &grid));
    auto cellText = [&](int32_t col) {
        lh::UID cell = grid.At(0, col)->story;
        return lh::ReadText(*doc, cell, 0, lh::StoryTextLength(*doc, cell));
    };
    // The story's own model is the table's anchor and the final return: the cells follow at
    // 2 and 3.
    auto box = Bind(frame);
    char tagged[] = "aTOLV3_B(1,2,)xTOLV_Eb";
    EXPECT_EQ(box->LoadTextPart(tagged, 3, 0, 0x04), 0);
    EXPECT_EQ(cellText(1), u"a\uFEFFOne\uFEFFb");
    EXPECT_EQ(links.calls, std::vector<std::string>{"QueryLink 1 1 2 0"});
    char kept[] = "TOLV3_B(1,2,)yTOLV_E";
    EXPECT_EQ(box->LoadTextPart(kept, 2, 0, 0x44), 0);
    EXPECT_EQ(cellText(0), u"TOLV3_B(1,2,)yTOLV_E");
    EXPECT_EQ(TextOf(frame), u"\uFEFF");
    UnregisterHiddenText();
}

TEST_F(TagsTest, APageItemIsAnchoredInlineAtATextIndex)
{
    Put(frame, u"abcd");
    lh::UID item = lh::CreateRectangleFrame(*doc, layer, {10, 10, 40, 30});
    auto box = Bind(frame);
    EXPECT_EQ(box->InsertBoxAnchored(item, 2), 0);
    EXPECT_EQ(TextOf(frame), u"ab\uFFFCcd");
    std::vector<lh::UID> inlines = lh::OwnedItems(*doc, StoryOf(frame), 0, 5);
    ASSERT_EQ(inlines.size(), 1u);
    EXPECT_EQ(lh::InlineFrame(*doc, inlines[0]), item);
    EXPECT_EQ(lh::InnerBounds(*doc, item).Width(), 30);
    EXPECT_TRUE(std::find(doc->Get(layer)->children.begin(), doc->Get(layer)->children.end(), item) ==
                doc->Get(layer)->children.end());

    // The frame itself, a position past the text or no item at all is refused.
    EXPECT_EQ(box->InsertBoxAnchored(frame, 0), -1);
    lh::UID other = lh::CreateRectangleFrame(*doc, layer, {10, 10, 40, 30});
    EXPECT_EQ(box->InsertBoxAnchored(other, 99), -1);
    EXPECT_EQ(box->InsertBoxAnchored(0, 0), -1);
    EXPECT_EQ(TextOf(frame), u"ab\uFFFCcd");
}

}  // namespace
