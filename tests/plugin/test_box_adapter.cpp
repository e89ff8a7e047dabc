// test_box_adapter.cpp — the box and layer adapters over a document of the layout host: bounds
// relative to the page or the spread, moves and resizes in one command sequence, growing the
// height with the observers' notice, detaching from the master, the master-page test and
// moving to another layer.
#include <string>

#include "InBox.h"
#include "InFixedValue.h"
#include "InLayer.h"
#include "layouthost/LHLayout.h"
#include "layouthost/LHLinks.h"
#include "layouthost/LHPages.h"
#include "layouthost/LHSession.h"
#include "plugin_test_support.h"
#include "test_string.h"

namespace {

struct Bounds {
    double top, left, bottom, right;
    bool operator==(const Bounds&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Bounds& b)
{
    return out << "{" << b.top << ", " << b.left << ", " << b.bottom << ", " << b.right << "}";
}

// One spread with pages 1 and 2 (595 pt wide each) and a master "A-Master" applied to both.
// f1 on page 2 (a 1 pt stroke), pb on the pasteboard, t1 a text frame on page 1, m1 a master item.
class Boxes : public plugin_test::FreshHost {
protected:
    void SetUp() override
    {
        FreshHost::SetUp();
        lh::Application& app = lh::Application::Get();
        db = app.NewDocument("boxes");
        layer = db->Root().layers.front();
        lh::UID spread = db->Root().spreads.front();
        lh::UID page2 = lh::AddPage(*db, spread, 595, 842);
        db->Get(page2)->master = db->Root().masterSpreads.front();
        f1 = lh::NewFrame(*db, spread, layer, {700, 100, 800, 250});
        db->Get(f1)->strokeWeight = 1;
        pb = lh::NewFrame(*db, spread, layer, {1200, 10, 1250, 60});
        t1 = lh::CreateTextFrame(*db, app.ViewOf(db)->ActiveSpreadLayer(), {10, 10, 110, 60});
        m1 = lh::NewFrame(*db, db->Root().masterSpreads.front(), layer, {20, 30, 60, 90});
    }

    Bounds SizeOf(lh::UID item)
    {
        CInBox box;
        EXPECT_EQ(box.Initalize(item), 0);
        CInFixedValue t, l, b, r;
        EXPECT_EQ(box.GetSize(&t, &l, &b, &r), 0);
        return {t.GetAsDouble(), l.GetAsDouble(), b.GetAsDouble(), r.GetAsDouble()};
    }

    lh::Database* db = nullptr;
    lh::UID layer = lh::kInvalidUID;
    lh::UID f1 = lh::kInvalidUID, pb = lh::kInvalidUID, t1 = lh::kInvalidUID, m1 = lh::kInvalidUID;
};

TEST_F(Boxes, SizeIsStrokeBoundsFromThePageOrTheSpread)
{
    // Page 2 starts at x 595; the stroke adds half a point on every side.
    EXPECT_EQ(SizeOf(f1), (Bounds{99.5, 104.5, 250.5, 205.5}));
    // The pasteboard item measures from the spread's pasteboard (a page's width left of x 0,
    // an inch above y 0).
    EXPECT_EQ(SizeOf(pb), (Bounds{82, 1795, 132, 1845}));

    CInBox box;
    EXPECT_EQ(box.Initalize(db->Root().layers.front()), -1) << "not a page item";
    EXPECT_EQ(box.Initalize(0), -1);
    ASSERT_EQ(box.Initalize(f1), 0);
    CInFixedValue v;
    EXPECT_EQ(box.GetSize(&v, &v, &v, nullptr), -1);
}

TEST_F(Boxes, MoveToKeepsTheSizeAndSetSizeResizes)
{
    CInBox box;
    ASSERT_EQ(box.Initalize(f1), 0);
    CInFixedValue top(10), left(20), bottom(70), right(220);
    ASSERT_EQ(box.MoveTo(&top, &left), 0);
    EXPECT_EQ(SizeOf(f1), (Bounds{10, 20, 161, 121}));
    ASSERT_EQ(box.SetSize(&top, &left, &bottom, &right), 0);
    EXPECT_EQ(SizeOf(f1), (Bounds{10, 20, 70, 220}));
    EXPECT_EQ(box.SetSize(nullptr, &left, &bottom, &right), -1);
}

TEST_F(Boxes, FailedResizeUndoesTheMoveToo)
{
    CInBox box;
    ASSERT_EQ(box.Initalize(f1), 0);
    Bounds before = SizeOf(f1);
    lh_testing::FailNextCommand(lh::kResizeCmdClass, lh::kFailure);
    CInFixedValue top(10), left(20), bottom(70), right(220);
    EXPECT_EQ(box.SetSize(&top, &left, &bottom, &right), -1);
    EXPECT_EQ(SizeOf(f1), before);
}

TEST_F(Boxes, ResizingATextFrameLaysItsStoryOutAgain)
{
    std::vector<std::string> ran;
    lh::SetCommandListener([&](const lh::Command& cmd, lh::ErrorCode) { ran.push_back(std::to_string(cmd.GetClass())); });
    CInBox box;
    ASSERT_EQ(box.Initalize(t1), 0);
    CInFixedValue top(0), left(0), bottom(30), right(40);
    ASSERT_EQ(box.SetSize(&top, &left, &bottom, &right), 0);
    EXPECT_EQ(plugin_test::FirstMissingInOrder(ran, {std::to_string(lh::kTransformCmdClass), std::to_string(lh::kResizeCmdClass),
                                                     std::to_string(lh::kRecomposeCmdClass)}),
              "");
}

TEST_F(Boxes, ReSizeHeightGrowsByModeAndAlwaysNotifies)
{
    struct Case {
        long mode;
        Bounds want;
    };
    for (const Case& c : {Case{2, {99.5, 104.5, 260.5, 205.5}}, Case{1, {89.5, 104.5, 250.5, 205.5}},
                          Case{0, {99.5, 104.5, 250.5, 205.5}}}) {
        SetUp();
        CInBox box;
        ASSERT_EQ(box.Initalize(f1), 0);
        CInFixedValue delta(10);
        EXPECT_EQ(box.ReSizeHeight(c.mode, &delta), 0) << c.mode;
        EXPECT_EQ(SizeOf(f1), c.want) << c.mode;
        std::string notice = "notify 11471 11295 11268 " + std::to_string(f1);
        EXPECT_EQ(plugin_test::FirstMissingInOrder(lh::Application::Get().NotedLines(), {notice}), "") << c.mode;
    }
}

TEST_F(Boxes, DeleteMasterPageLinkOverridesOnceAndRefusesBadPages)
{
    CInBox box;
    ASSERT_EQ(box.Initalize(m1), 0);
    EXPECT_EQ(box.DeleteMasterPageLink(0), -1);
    EXPECT_EQ(box.DeleteMasterPageLink(3), -1);
    size_t before = lh::TopLevelItems(*db, db->Root().spreads.front()).size();
    EXPECT_EQ(box.DeleteMasterPageLink(2), 0);
    EXPECT_EQ(lh::TopLevelItems(*db, db->Root().spreads.front()).size(), before + 1);
    EXPECT_EQ(box.DeleteMasterPageLink(2), 0) << "already local: nothing to do";
    EXPECT_EQ(lh::TopLevelItems(*db, db->Root().spreads.front()).size(), before + 1);

    lh_testing::FailNextCommand(lh::kOverrideMasterCmdClass, lh::kFailure);
    EXPECT_EQ(box.DeleteMasterPageLink(1), -1);
}

TEST_F(Boxes, OnlyItemsOfMasterSpreadsAreOnAMasterPage)
{
    CInBox box;
    ASSERT_EQ(box.Initalize(m1), 0);
    EXPECT_EQ(box.IsBoxOnMasterPage(), 1);
    ASSERT_EQ(box.Initalize(f1), 0);
    EXPECT_EQ(box.IsBoxOnMasterPage(), 0);
}

TEST_F(Boxes, MoveToLayerByNameAndLayerStates)
{
    lh::UID top = lh::NewDocumentLayer(*db, "Top");
    db->Get(top)->visible = false;
    CInBox box;
    ASSERT_EQ(box.Initalize(f1), 0);
    EXPECT_EQ(box.MoveToLayer(const_cast<char*>("Nowhere")), -1);
    EXPECT_EQ(box.MoveToLayer(nullptr), -1);
    ASSERT_EQ(box.MoveToLayer(const_cast<char*>("Top")), 0);
    EXPECT_EQ(lh::ItemLayer(*db, f1), top);
    // A name outside ASCII comes in the system encoding (Mac Roman: 0x86 is U+00DC) and finds
    // the layer of that name.
    lh::UID umlaut = lh::NewDocumentLayer(*db, "\xC3\x9C" "ber");
    ASSERT_EQ(box.MoveToLayer(const_cast<char*>("\x86" "ber")), 0);
    EXPECT_EQ(lh::ItemLayer(*db, f1), umlaut);

    CInLayer layers;
    plugin_test::TestString named;
    ASSERT_EQ(layers.GetBoxLayer(f1, &named), 0);
    EXPECT_EQ(named.Text(), "\x86" "ber") << "handed out in the system encoding";
    // Names are looked at eight bytes at a time: a character outside ASCII far into a long
    // name still makes it converted, both ways.
    lh::UID longName = lh::NewDocumentLayer(*db, "Bilder und Texte \xC3\x9C" "bersicht");
    ASSERT_EQ(box.MoveToLayer(const_cast<char*>("Bilder und Texte \x86" "bersicht")), 0);
    EXPECT_EQ(lh::ItemLayer(*db, f1), longName);
    db->Get(longName)->locked = true;
    ASSERT_EQ(layers.GetBoxLayer(f1, &named), 0);
    EXPECT_EQ(named.Text(), "Bilder und Texte \x86" "bersicht");
    struct Case {
        const char* name;
        short visible, locked;
    };
    db->Get(layer)->locked = true;
    for (const Case& c : {Case{"Top", 0, 0}, Case{"Layer 1", 1, 1}, Case{"\x86" "ber", 1, 0}, Case{"Nowhere", 0, 0},
                          Case{"Bilder und Texte \x86" "bersicht", 1, 1}, Case{"Bilder und Texte Ubersicht", 0, 0}}) {
        EXPECT_EQ(layers.IsLayerVisible(const_cast<char*>(c.name)), c.visible) << c.name;
        EXPECT_EQ(layers.IsLayerLocked(const_cast<char*>(c.name)), c.locked) << c.name;
    }
    EXPECT_EQ(box.MoveToLayer(const_cast<char*>("Layer 1")), -1) << "onto a locked layer";
}

TEST_F(Boxes, ABoxHasTheLayerOfTheTopItemItLiesIn)
{
    // outer and inner were made on "Layer 1", then outer was put into the spread's "Top" and
    // inner inside outer: their own records still name "Layer 1", and where they lie says
    // "Top".
    lh::UID spread = db->Root().spreads.front();
    lh::UID top = lh::NewDocumentLayer(*db, "Top");
    lh::UID outer = lh::NewFrame(*db, spread, layer, {10, 300, 200, 500});
    lh::UID inner = lh::NewFrame(*db, spread, layer, {20, 310, 100, 400});
    lh::DetachChild(*db, outer);
    lh::AttachChild(*db, lh::SpreadLayerOf(*db, spread, top), outer);
    lh::DetachChild(*db, inner);
    lh::AttachChild(*db, outer, inner);
    CInLayer layers;
    struct Case {
        const char* what;
        lh::UID box;
        std::string layer;
    };
    for (const Case& c : {Case{"a frame in its spread layer", f1, "Layer 1"},
                          Case{"a frame on another layer", outer, "Top"},
                          Case{"a frame inside a frame", inner, "Top"}}) {
        plugin_test::TestString named;
        ASSERT_EQ(layers.GetBoxLayer(c.box, &named), 0) << c.what;
        EXPECT_EQ(named.Text(), c.layer) << c.what;
    }
    plugin_test::TestString none;
    EXPECT_EQ(layers.GetBoxLayer(db->PeekNextUID() + 5, &none), -1) << "no such box";
}

TEST_F(Boxes, BoxOfAClosedDocumentAnswersFailure)
{
    CInBox box;
    ASSERT_EQ(box.Initalize(f1), 0);
    lh::Application::Get().CloseDocument(db);
    CInFixedValue t, l, b, r;
    EXPECT_EQ(box.GetSize(&t, &l, &b, &r), -1);
    EXPECT_EQ(box.MoveTo(&t, &l), -1);
    EXPECT_EQ(box.IsBoxOnMasterPage(), 0);
}

}  // namespace
