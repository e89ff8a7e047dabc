// test_colour_style_adapters.cpp — the colour adapter's names and lookup over the front
// document's swatches, the style adapter's paragraph-style runs of a box's text, and the
// factory's answers for the colour, style and text-selection identifiers.
#include <string>
#include <vector>

#include "HostAdapterFactory.h"
#include "IOS_Color.h"
#include "IOS_PushTxtSelection.h"
#include "IOS_Styles.h"
#include "InColor.h"
#include "InStyles.h"
#include "layouthost/LHInterface.h"
#include "layouthost/LHLinks.h"
#include "layouthost/LHSession.h"
#include "layouthost/LHSwatchList.h"
#include "layouthost/LHTextStyles.h"
#include "plugin_test_support.h"
#include "test_string.h"
#include "test_wstring.h"

namespace {

using plugin_test::TestString;
using plugin_test::TestWString;

class ColourAdapter : public plugin_test::FreshHost {};

TEST_F(ColourAdapter, ListsNoneThenTheColourSwatchesInListOrder)
{
    lh::Database* db = lh::Application::Get().NewDocument("colours");
    ASSERT_EQ(lh::AddSwatch(*db, {"Sky", 2, {0, 128, 255}}), lh::kSuccess);
    ASSERT_EQ(lh::AddSwatch(*db, {"Cr\xC3\xA8me", 4, {0, 5, 20, 0}}), lh::kSuccess);
    CInColor colour;
    TestString names;
    EXPECT_EQ(colour.GetAllColorNames(&names), 0);
    // "None" once: the list's own None swatch is no colour and is left out. Names are 8-bit
    // in the system encoding (0x8F is e-grave in Mac Roman).
    EXPECT_EQ(names.Text(), "None\rPaper\rBlack\rRegistration\rSky\rCr\x8Fme\r");
}

TEST_F(ColourAdapter, WithoutSwatchListStillGivesTheNoneRow)
{
    CInColor colour;
    TestString names;
    EXPECT_EQ(colour.GetAllColorNames(&names), 0);
    EXPECT_EQ(names.Text(), "None\r");
    EXPECT_EQ(colour.GetAllColorNames(nullptr), 0);
}

TEST_F(ColourAdapter, FindsASwatchByNameOrAnswersMinusOne)
{
    lh::Database* db = lh::Application::Get().NewDocument("colours");
    ASSERT_EQ(lh::AddSwatch(*db, {"Sky", 2, {0, 128, 255}}), lh::kSuccess);
    CInColor colour;
    lh::UID uid = 99;
    ASSERT_EQ(colour.FindColorByName(uid, const_cast<char*>("Sky")), 0);
    lh::Swatch found;
    ASSERT_TRUE(lh::SwatchOfUID(*db, uid, &found));
    EXPECT_EQ(found.name, "Sky");
    EXPECT_EQ(found.values, (std::vector<lh::PMReal>{0, 128, 255}));

    EXPECT_EQ(colour.FindColorByName(uid, const_cast<char*>("Sea")), -1);
    EXPECT_EQ(uid, lh::kInvalidUID);
    EXPECT_EQ(colour.FindColorByName(uid, nullptr), -1);
}

// A text frame on the front document's first page whose story has the paragraphs given.
class StyleAdapter : public plugin_test::FreshHost {
protected:
    void SetUp() override
    {
        FreshHost::SetUp();
        db = lh::Application::Get().NewDocument("styles");
        layer = lh::Application::Get().ViewOf(db)->ActiveSpreadLayer();
    }
    lh::UID TextFrame(const std::vector<lh::Paragraph>& paragraphs, const lh::WideString& hidden = u"")
    {
        lh::UID frame = lh::CreateTextFrame(*db, layer, {10, 10, 200, 200});
        lh::Object* story = db->Get(db->Get(frame)->story);
        story->paragraphs = paragraphs;
        if (!hidden.empty())
            story->threads.push_back({db->NewUID(lh::kGroupClass), hidden});
        return frame;
    }
    struct Run {
        long start, end;
        std::u16string name;
        bool operator==(const Run&) const = default;
    };
    static std::vector<Run> ReadRuns(CInStyles& styles, size_t most = 10)
    {
        std::vector<Run> runs;
        Run run{};
        TestWString name;
        while (runs.size() < most && styles.NextParaStyleInBox(run.start, run.end, &name) == 1) {
            run.name = name.Text();
            runs.push_back(run);
        }
        return runs;
    }

    lh::Database* db = nullptr;
    lh::UID layer = lh::kInvalidUID;
};

TEST_F(StyleAdapter, GivesOneRunPerStyleChangeOverTheWholeModel)
{
    // Title and its return: [0, 6); the two Body paragraphs join into [6, 14); the hidden
    // thread behind the main text has no style of its own.
    lh::UID frame = TextFrame({{"Head", u"Title"}, {"Body", u"One"}, {"Body", u"Two"}}, u"abc");
    CInStyles styles;
    EXPECT_EQ(styles.SetupNextParaStyleInBox(frame), 0);
    EXPECT_EQ(ReadRuns(styles), (std::vector<Run>{{0, 6, u"Head"}, {6, 14, u"Body"}, {14, 17, u"[No Paragraph Style]"}}));
    long start = -1, end = -1;
    TestWString name;
    EXPECT_EQ(styles.NextParaStyleInBox(start, end, &name), 0) << "after the last run it keeps answering 0";
    EXPECT_EQ(start, -1);
}

TEST_F(StyleAdapter, ARunCrossingTheEndOfItsThreadIsCutThereAndTheNextStartsAfterTheStrandRun)
{
    // The unstyled last paragraph and the hidden thread make one strand run [4, 11); it is
    // cut at the main thread's end (8) and nothing starts before 11, the model's end.
    lh::UID frame = TextFrame({{"Body", u"One"}, {"", u"Two"}}, u"abc");
    CInStyles styles;
    styles.SetupNextParaStyleInBox(frame);
    EXPECT_EQ(ReadRuns(styles), (std::vector<Run>{{0, 4, u"Body"}, {4, 8, u"[No Paragraph Style]"}}));
}

TEST_F(StyleAdapter, ABoxWithoutTextLeavesTheEarlierRunsReadableFromWhereTheReadingStopped)
{
    lh::UID frame = TextFrame({{"Head", u"A"}, {"Body", u"B"}, {"Foot", u"C"}});
    lh::UID picture = lh::NewFrame(*db, db->Root().spreads.front(), db->Root().layers.front(), {300, 300, 400, 400});
    CInStyles styles;
    styles.SetupNextParaStyleInBox(frame);
    ASSERT_EQ(ReadRuns(styles, 1).size(), 1u);
    for (long box : {static_cast<long>(picture), 0L, 123456L})
        EXPECT_EQ(styles.SetupNextParaStyleInBox(box), 0) << box;
    EXPECT_EQ(ReadRuns(styles), (std::vector<Run>{{2, 4, u"Body"}, {4, 6, u"Foot"}}));
}

TEST(ColourStyleFactory, HandsOutTheBuiltAdaptersForTheirIdentifiers)
{
    auto* colour = static_cast<IOS_Color*>(CreateHostAdapter(33));
    ASSERT_NE(colour, nullptr);
    TestString names;
    EXPECT_EQ(colour->GetAllColorNames(&names), 0);
    colour->Release();

    auto* styles = static_cast<IOS_Styles*>(CreateHostAdapter(30));
    ASSERT_NE(styles, nullptr);
    EXPECT_EQ(styles->GetAllParaStyleNames(&names), CInStyles::kNotImplemented);
    EXPECT_EQ(styles->InterDocCopyCharStyleName(-1, -1, &names), CInStyles::kNotImplemented);
    styles->Release();

    auto* push = static_cast<IOS_PushTxtSelection*>(CreateHostAdapter(22));
    ASSERT_NE(push, nullptr);
    EXPECT_EQ(push->Initalize(5), 0);
    push->Release();
}

}  // namespace
