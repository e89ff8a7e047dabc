// test_anchor_pins.cpp — the pins drawn on hidden-link markers: attached to the runs that hold
// marker anchors, drawn only while connections are shown, placed and coloured by marker kind
// and link type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HidTxtAnchorTextAdornment.h"
#include "HidTxtCommands.h"
#include "InDrawEventServiceData.h"
#include "InHiddenLink.h"
#include "layouthost/LHLinks.h"
#include "layouthost/LHSession.h"
#include "layouthost/LHWax.h"
#include "plugin_test_support.h"

namespace {

struct Pin {
    std::vector<lh::PMReal> points;  // x, y of the three corners
    std::vector<lh::PMReal> colour;
};

// The pins of the recorded operations; fails when they do not come in whole pins.
std::vector<Pin> PinsOf(const lh::GraphicsPort& port)
{
    const std::vector<std::string> shape = {"gsave", "newpath", "moveto", "lineto", "lineto", "closepath", "setrgbcolor", "fill", "grestore"};
    std::vector<Pin> pins;
    const std::vector<lh::PortOp>& ops = port.Ops();
    EXPECT_EQ(ops.size() % shape.size(), 0u);
    for (size_t i = 0; i + shape.size() <= ops.size(); i += shape.size()) {
        Pin pin;
        for (size_t k = 0; k < shape.size(); ++k) {
            EXPECT_EQ(ops[i + k].op, shape[k]);
            if (k >= 2 && k <= 4)
                pin.points.insert(pin.points.end(), ops[i + k].args.begin(), ops[i + k].args.end());
        }
        pin.colour = ops[i + 6].args;
        pins.push_back(pin);
    }
    return pins;
}

class AnchorPinTest : public plugin_test::FreshHost {
protected:
    void SetUp() override
    {
        FreshHost::SetUp();
        RegisterHiddenText();
        SetHiddenLinkFrameOpener(&NoFrame);
        mDb = lh::Application::Get().NewDocument("pins");
        lh::UID layer = lh::Application::Get().ViewOf(mDb)->ActiveSpreadLayer();
        mFrame = lh::CreateTextFrame(*mDb, layer, {10, 10, 200, 200});
        mStory = {mDb, mDb->Get(mFrame)->story};
        mDb->Get(mStory.uid)->paragraphs = {{"Body", u"ab"}, {"Body", u"cdef"}};
        // "a[inner open]b[inner close]" and "[open]cd[close]ef"
        CInHiddenLink link, inner;
        const long def = static_cast<long>(HiddenLinkTypeArgument(kDefaultLinkType));
        const long in = static_cast<long>(HiddenLinkTypeArgument(kInnerLinkType));
        ASSERT_EQ(link.Initalize(static_cast<long>(mFrame), def, def, 0, 0), 0);
        ASSERT_EQ(inner.Initalize(static_cast<long>(mFrame), in, in, 0, 0), 0);
        char linkString[] = "TOlv1\ta\tb\t\t";
        ASSERT_EQ(link.CreateHiddenLink(linkString, 3, 5), 1);
        ASSERT_EQ(inner.CreateHiddenLink(linkString, 1, 2), 1);
        CInDrawEventServiceData::sShowConnections = 1;
    }
    void TearDown() override
    {
        CInDrawEventServiceData::sShowConnections = 0;
        SetHiddenLinkFrameOpener(nullptr);
        UnregisterHiddenText();
        FreshHost::TearDown();
    }
    static std::unique_ptr<CInHiddenLinkFrame> NoFrame(lh::UID) { return nullptr; }

    lh::Database* mDb = nullptr;
    lh::UID mFrame = lh::kInvalidUID;
    lh::UIDRef mStory;
};

TEST_F(AnchorPinTest, EachMarkerGetsAPinShapedAndColouredByKindAndType)
{
    std::vector<lh::IWaxRun> runs = lh::ComposeStory(*mDb, mStory.uid);
    ASSERT_EQ(runs.size(), 2u);
    for (const lh::IWaxRun& run : runs) {
        ASSERT_EQ(run.adornments.size(), 1u);  // two anchors, one adornment
        EXPECT_EQ(run.adornments[0].cls, kHidTxtAnchorAdornmentClass);
        EXPECT_EQ(run.adornments[0].priority, lh::kTextAdornmentBackgroundPriority - 0.5);
    }
    lh::GraphicsPort port;
    lh::GraphicsData graphics{&port};
    lh::DrawWaxRuns(runs, &graphics);
    std::vector<Pin> pins = PinsOf(port);
    ASSERT_EQ(pins.size(), 4u);

    // Half the pin's width is an eighth of the line's height; the open pin points up and is
    // raised by 1.5, the close pin points down; each stands at the glyph before its anchor
    // (the first glyph for an anchor that starts the run).
    const lh::PMReal t = (runs[0].bottom - runs[0].top) * 0.25 / 2;
    auto up = [&](const lh::IWaxRun& run, lh::PMReal x) {
        return std::vector<lh::PMReal>{x - t, run.bottom - 1.5, x + t, run.bottom - 1.5, x, run.top - 1.5};
    };
    auto down = [&](const lh::IWaxRun& run, lh::PMReal x) {
        return std::vector<lh::PMReal>{x - t, run.top, x + t, run.top, x, run.bottom};
    };
    const lh::PMReal ox = runs[0].origin.x, w = lh::kWaxAdvance;
    EXPECT_EQ(pins[0].points, up(runs[0], ox));         // inner open at 1: glyph 0
    EXPECT_EQ(pins[1].points, down(runs[0], ox + 2 * w));  // inner close at 3: glyph 2
    EXPECT_EQ(pins[2].points, up(runs[1], ox));         // open at the run's start: its first glyph
    EXPECT_EQ(pins[3].points, down(runs[1], ox + 2 * w));  // close at 3 of the run
    EXPECT_EQ(pins[0].colour, (std::vector<lh::PMReal>{0.2, 0.4, 0.5}));
    EXPECT_EQ(pins[1].colour, (std::vector<lh::PMReal>{0.8, 0.8, 0.6}));
    EXPECT_EQ(pins[2].colour, (std::vector<lh::PMReal>{1, 0, 0}));
    EXPECT_EQ(pins[3].colour, (std::vector<lh::PMReal>{0, 0, 1}));

    // Glyphs with matrices: the anchor's own glyph places the pin.
    std::vector<lh::IWaxRun> mapped = lh::ComposeStory(*mDb, mStory.uid, true);
    lh::GraphicsPort mappedPort;
    lh::GraphicsData mappedGraphics{&mappedPort};
    lh::DrawWaxRuns(mapped, &mappedGraphics);
    std::vector<Pin> mappedPins = PinsOf(mappedPort);
    ASSERT_EQ(mappedPins.size(), 4u);
    const std::vector<lh::PMReal> wantOpen = up(mapped[1], ox), wantClose = down(mapped[1], ox + 3 * w);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(mappedPins[2].points[i], wantOpen[i], 1e-9) << i;
        EXPECT_NEAR(mappedPins[3].points[i], wantClose[i], 1e-9) << i;
    }
}

TEST_F(AnchorPinTest, PinsAreDrawnOnlyWhileConnectionsAreShown)
{
    std::vector<lh::IWaxRun> runs = lh::ComposeStory(*mDb, mStory.uid);
    lh::GraphicsPort port;
    lh::GraphicsData graphics{&port};
    CInDrawEventServiceData::sShowConnections = 0;
    lh::DrawWaxRuns(runs, &graphics);
    EXPECT_TRUE(port.Ops().empty());
    CInDrawEventServiceData::sShowConnections = 1;
    lh::DrawWaxRuns(runs, &graphics);
    EXPECT_EQ(PinsOf(port).size(), 4u);

    // Without a port, a line shape or glyphs nothing is drawn.
    lh::GraphicsData none;
    lh::DrawWaxRuns(runs, &none);
    lh::GraphicsPort other;
    lh::GraphicsData otherGraphics{&other};
    runs[1].hasShape = false;
    HidTxtAnchorTextAdornment pins;
    pins.Draw(&otherGraphics, 0, &runs[1], nullptr, &runs[1].glyphs, nullptr);
    pins.Draw(&otherGraphics, 0, &runs[0], nullptr, nullptr, nullptr);
    EXPECT_TRUE(other.Ops().empty());
    EXPECT_EQ(pins.SplitAt(1, &runs[0]), nullptr);
}

TEST_F(AnchorPinTest, RunsWithoutMarkersCarryNoPins)
{
    mDb->Get(mStory.uid)->paragraphs.push_back({"Body", u"plain"});
    std::vector<lh::IWaxRun> runs = lh::ComposeStory(*mDb, mStory.uid);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_TRUE(runs[2].adornments.empty());
    std::vector<int32_t> indexes, codes;
    std::vector<int16_t> kinds;
    HidTxtAnchorTextAdornment::CollectAnchorCharIndexList(&runs[1], kHidTxtClass, indexes, kinds, codes);
    EXPECT_EQ(indexes, (std::vector<int32_t>{0, 3}));
    EXPECT_EQ(kinds, (std::vector<int16_t>{0, 1}));
    EXPECT_EQ(codes, (std::vector<int32_t>{static_cast<int32_t>(kDefaultLinkType), static_cast<int32_t>(kDefaultLinkType)}));
}

}  // namespace
