// test_text_box_fit.cpp — fitting text frames to their text on the host's fixed line
// metrics (12 pt lines, 6 pt characters unless a test says otherwise): one column, several
// columns, rotated and threaded frames, and growing a frame out of its overflow.
#include "text_box_fixture.h"

#include "InItemHelpers.h"
#include "InPictureGeometry.h"
#include "layouthost/LHPictureFit.h"
#include "layouthost/LHTextFrames.h"
#include "layouthost/testing.h"

namespace {

using text_box_test::TextBoxTest;

class FitTest : public TextBoxTest {
protected:
    void SetUp() override
    {
        TextBoxTest::SetUp();
        lh::SessionTextMetrics().composeLines = true;
    }
    lh::PMRect Bounds(lh::UID f) const { return lh::PathBoundsInPasteboard(*doc, f); }
    // `lines` full lines of the 300 pt wide frame (50 characters each).
    static std::u16string Lines(int lines) { return std::u16string(static_cast<size_t>(lines) * 50, u'x'); }
};

TEST_F(FitTest, AOneColumnFrameTakesTheHeightOfItsLinesKeepingTheAskedForEdge)
{
    struct Case {
        long flags;
        lh::PMRect want;
    };
    const Case cases[] = {
        {2, {100, 100, 400, 136}},  // top stays
        {1, {100, 364, 400, 400}},  // bottom stays
        {0, {100, 364, 400, 400}},
    };
    for (const Case& c : cases) {
        SetUp();
        Put(frame, Lines(3));
        auto box = Bind(frame);
        EXPECT_EQ(box->AdjustText(c.flags), 0) << c.flags;
        EXPECT_EQ(Bounds(frame), c.want) << c.flags;
        EXPECT_EQ(box->HasOverflow(), 0);
        TearDown();
    }
    SetUp();
    // An empty frame keeps one line; a short frame grows to its text.
    auto box = Bind(frame);
    EXPECT_EQ(box->AdjustText(2), 0);
    EXPECT_EQ(Bounds(frame), (lh::PMRect{100, 100, 400, 112}));
    Put(frame, Lines(5));
    EXPECT_EQ(box->AdjustText(2), 0);
    EXPECT_EQ(Bounds(frame), (lh::PMRect{100, 100, 400, 160}));
}

TEST_F(FitTest, TextLongerThanThePageKeepsThePageHeightAndStaysOverset)
{
    Put(frame, Lines(100));
    auto box = Bind(frame);
    lh::PMRect page = lh::PageBounds(*doc, lh::OwnerPage(*doc, frame));
    EXPECT_EQ(box->AdjustText(2), 0);
    EXPECT_EQ(Bounds(frame), (lh::PMRect{100, 100, 400, page.bottom}));
    EXPECT_EQ(box->HasOverflow(), 1);
}

TEST_F(FitTest, ARotatedFrameIsFittedUprightAndTurnedBack)
{
    Put(frame, Lines(2));
    lh::UIDRef ref{doc, frame};
    ASSERT_EQ(inRotateTo(lh::UIDList(doc, {frame}), 330), 0);  // 30 degrees on the host
    ASSERT_NEAR(inGetItemRotationAngle(ref), 30, 1e-9);
    auto box = Bind(frame);
    EXPECT_EQ(box->AdjustText(2), 0);
    EXPECT_NEAR(inGetItemRotationAngle(ref), 30, 1e-9);
    EXPECT_NEAR(lh::InnerBounds(*doc, frame).Height(), 24, 1e-9);

    // A failed fit leaves the frame as it was, angle included.
    lh::DatabaseContent before = doc->Snapshot();
    lh_testing::FailNextCommand(lh::kFitFrameToContentCmdClass, 3);
    EXPECT_EQ(box->AdjustText(2), -1);
    EXPECT_EQ(doc->Snapshot().objects, before.objects);
}

TEST_F(FitTest, ALastThreadedFrameTakesTheHeightOfItsOwnPart)
{
    lh::UID second = lh::CreateTextFrame(*doc, layer, {100, 500, 400, 800});
    auto box = Bind(frame);
    ASSERT_EQ(box->ThreadToBox(second, 0), 0);
    Put(frame, Lines(27));  // 25 lines in the first frame, 2 in the second
    long objects = doc->ObjectCount();

    auto last = Bind(second);
    EXPECT_EQ(last->AdjustText(2), 0);
    EXPECT_EQ(Bounds(second), (lh::PMRect{100, 500, 400, 524}));
    EXPECT_EQ(Bounds(frame), (lh::PMRect{100, 100, 400, 400}));
    EXPECT_EQ(doc->ObjectCount(), objects);  // the copy is gone
    EXPECT_EQ(last->HasOverflow(), 0);
}

TEST_F(FitTest, ColumnsTakeTheLowestHeightThatHoldsAllLines)
{
    // Lines of 10, 12, 12, 12: 46 points, 23 per column to start with; lines 1-2 and 3-4
    // fit two columns of 24.
    lh::SessionTextMetrics().styleLeading["Small"] = 10;
    doc->Get(frame)->columns = 2;  // 150 pt columns: 25 characters a line
    lh::UID story = StoryOf(frame);
    doc->Get(story)->paragraphs = {{"Small", u"head"}, {"Body", std::u16string(75, u'y')}};
    auto box = Bind(frame);
    EXPECT_EQ(box->AdjustText(2), 0);
    EXPECT_EQ(box->LineInfos().size(), 4u);
    EXPECT_NEAR(Bounds(frame).Height(), 24, 0.05);
    EXPECT_EQ(box->HasOverflow(), 0);
    std::vector<lh::TextColumn> columns = lh::StoryFrameList(*doc, story);
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0].end, 30);  // "head", its return and the first 25 characters

    struct Case {
        std::vector<lh::PMReal> lines;
        lh::PMReal height;
        long columns;
        short fits;
    };
    const Case cases[] = {
        {{10, 12, 12, 12}, 23, 2, 0},
        {{10, 12, 12, 12}, 24, 2, 1},  // the last column filled exactly
        {{10, 12, 12, 12}, 46, 1, 1},
        {{}, 1, 1, 1},
        {{30}, 20, 3, 0},               // a line taller than any column
    };
    for (const Case& c : cases) {
        std::vector<SZMFitLineInfo> infos;
        for (lh::PMReal h : c.lines)
            infos.push_back({h, h});
        box->SetLineInfos(infos);
        EXPECT_EQ(box->DoAllLinesFitInCols(c.height, c.columns), c.fits) << c.height << " " << c.columns;
    }
}

TEST_F(FitTest, OverflowIsRemovedWithinHalfAPointOfTheLowestHeight)
{
    lh::SessionTextMetrics().leading = 15;
    lh::UID tall = lh::CreateTextFrame(*doc, layer, {100, 100, 400, 130});  // two lines
    Put(tall, Lines(4));                                                    // needs 30 more
    auto box = Bind(tall);
    ASSERT_EQ(box->HasOverflow(), 1);
    box->RemoveTextOverflow();
    EXPECT_EQ(box->HasOverflow(), 0);
    EXPECT_GE(Bounds(tall).Height(), 60);
    EXPECT_LE(Bounds(tall).Height(), 60.5);
    EXPECT_EQ(Bounds(tall).top, 100);
}

}  // namespace
