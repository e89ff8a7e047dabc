// test_linked_frame_marking.cpp — the draw-event handler that crosses linked frames in red
// while the core shows connections.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <type_traits>

#include "InDrawEventService.h"
#include "InDrawEventServiceData.h"
#include "InLayoutHelpers.h"
#include "ZMData.h"
#include "layouthost/LHDrawEvents.h"
#include "layouthost/LHLayout.h"
#include "layouthost/LHLinks.h"
#include "layouthost/LHSession.h"
#include "layouthost/LHTables.h"
#include "plugin_test_support.h"

namespace {

// A linked picture frame, a frame whose store holds another slot only, a text frame without
// store, and a group holding a second linked frame.
class LinkedFrameMarking : public plugin_test::FreshHost {
protected:
    void SetUp() override
    {
        FreshHost::SetUp();
        // The dispatcher is given the address of a fixture member, so the service is the same
        // object that the tests call directly or remove.
        lh::AddDrawEventService(&service);
        lh::Application& app = lh::Application::Get();
        db = app.NewDocument("marks");
        spread = db->Root().spreads.front();
        lh::UID layer = db->Root().layers.front();
        linked = lh::NewFrame(*db, spread, layer, {10, 20, 110, 70});
        other = lh::NewFrame(*db, spread, layer, {200, 20, 300, 70});
        text = lh::CreateTextFrame(*db, app.ViewOf(db)->ActiveSpreadLayer(), {10, 200, 110, 300});
        inGroup = lh::NewFrame(*db, spread, layer, {400, 400, 450, 420});
        lh::UID partner = lh::NewFrame(*db, spread, layer, {500, 400, 550, 420});
        // Link information is what lies in the default slot. The next frame gets data in another
        // slot, to show that having a store is not enough to be marked.
        Store(linked, kDefaultSlotID);
        Store(other, 0x41424344);
        Store(inGroup, kDefaultSlotID);
        // Grouping comes last, after the store has been filled, so the frame takes its link
        // information with it into the group.
        ASSERT_NE(lh::GroupItems(*db, lh::UIDList(db, {inGroup, partner})), lh::kInvalidUID);
        CInDrawEventServiceData::sShowConnections = 1;
    }
    void TearDown() override
    {
        // The switch is static and would otherwise stay on for tests that expect plain drawing.
        CInDrawEventServiceData::sShowConnections = 0;
        FreshHost::TearDown();
    }
    void Store(lh::UID item, int32_t slot)
    {
        // The store is asked for by item, so the same helper serves frames and, in a later test, a
        // table. A failed ASSERT leaves this helper only; the calling test goes on.
        std::unique_ptr<ZMDataPersist> store = ZMDataPersist::QueryFrom({db, item});
        ASSERT_NE(store, nullptr);
        char bytes[] = "link";
        store->SetBytes(slot, bytes, sizeof bytes);
    }
    std::vector<std::string> Draw(uint32_t flags = 0)
    {
        // A fresh port for each call means the result holds the operations of this one drawing and
        // two results can be compared.
        lh::GraphicsPort port;
        lh::DrawSpread(*db, spread, port, flags);
        return port.Operations();
    }

    InDrawEventService service;
    lh::Database* db = nullptr;
    lh::UID spread = lh::kInvalidUID, linked = lh::kInvalidUID, other = lh::kInvalidUID, text = lh::kInvalidUID,
            inGroup = lh::kInvalidUID;
};

// The cross over pasteboard bounds as the port records it.
std::vector<std::string> Cross(const char* l, const char* t, const char* r, const char* b)
{
    // The port records its operations as text, so the coordinates are passed as strings in the
    // form it prints. The ten entries are the saved state, the pen settings, the two diagonals and
    // the restore; the last test counts on that number.
    const std::string L = l, T = t, R = r, B = b;
    return {"gsave",
            "setrgbcolor 1 0 0",
            "setlinewidth 1",
            "setmiterlimit 2",
            "moveto " + L + " " + T,
            "lineto " + R + " " + B,
            "moveto " + L + " " + B,
            "lineto " + R + " " + T,
            "stroke",
            "grestore"};
}

TEST_F(LinkedFrameMarking, OnlyFramesWithLinkInformationAreCrossedOverTheirBounds)
{
    // The whole list is compared, not searched. This proves the order, the single frame before the
    // grouped one, and also that the other frames and the group itself add nothing.
    std::vector<std::string> want = Cross("10", "20", "110", "70");
    std::vector<std::string> grouped = Cross("400", "400", "450", "420");
    want.insert(want.end(), grouped.begin(), grouped.end());
    EXPECT_EQ(Draw(), want);
}

TEST_F(LinkedFrameMarking, NothingIsDrawnWhileConnectionsAreHiddenOrUnderTheExcludingFlag)
{
    // The core switches the marking through the layout helpers; the switch is the draw-event
    // service's own, a 16-bit flag.
    static_assert(std::is_same_v<decltype(CInDrawEventServiceData::sShowConnections), int16_t>);
    CInLayoutHelpers helpers;
    // The answer is a status and not the former state: the switch was on before this call, and the
    // result is still 0.
    EXPECT_EQ(helpers.ShowConnections(0), 0);
    EXPECT_EQ(CInDrawEventServiceData::sShowConnections, 0);
    EXPECT_TRUE(Draw().empty());
    EXPECT_EQ(helpers.ShowConnections(1), 0);
    EXPECT_EQ(CInDrawEventServiceData::sShowConnections, 1);
    EXPECT_EQ(helpers.GetConnectionsVisibleState(), 1);
    // The bit 0x200 suppresses the marking although the switch is on. The next line sets the
    // neighbouring bits, to show that other flags do not have this effect.
    EXPECT_TRUE(Draw(0x200).empty());
    EXPECT_FALSE(Draw(0x100 | 0x400).empty());
}

TEST_F(LinkedFrameMarking, APendingPathIsStrokedFirstAndTheHostsDrawingGoesOn)
{
    lh::GraphicsPort port;
    // The unfinished path takes up operations 0 and 1. The handler has to stroke it at index 2
    // before its own "gsave" at index 3, or the host's line would become part of the red cross.
    port.moveto(0, 0);
    port.lineto(5, 5);
    // The handler is called directly here, without DrawSpread, so the test sets the frame's
    // transform on the port itself.
    port.SetTransform(lh::InnerToPasteboard(*db, linked));
    lh::DrawEventData data{0, {db, linked}, &port};
    EXPECT_EQ(service.HandleEvent(lh::kEndShapeMessage, &data), 0);
    ASSERT_GT(port.Operations().size(), 3u);
    EXPECT_EQ(port.Operations()[2], "stroke");
    EXPECT_EQ(port.Operations()[3], "gsave");
    // Other messages, no data, no port, no item: nothing.
    lh::GraphicsPort quiet;
    lh::DrawEventData toQuiet{0, {db, linked}, &quiet};
    // Each of these calls returns 0 as well, so the result does not tell whether something was
    // drawn; the empty port does.
    EXPECT_EQ(service.HandleEvent(lh::kEndShapeMessage + 1, &toQuiet), 0);
    EXPECT_EQ(service.HandleEvent(lh::kEndShapeMessage, nullptr), 0);
    lh::DrawEventData noPort{0, {db, linked}, nullptr};
    EXPECT_EQ(service.HandleEvent(lh::kEndShapeMessage, &noPort), 0);
    lh::DrawEventData noItem{0, {db, 9999}, &quiet};
    EXPECT_EQ(service.HandleEvent(lh::kEndShapeMessage, &noItem), 0);
    EXPECT_TRUE(quiet.Operations().empty());
}

TEST_F(LinkedFrameMarking, TheHandlerLeavesTheDispatcherWithItsService)
{
    EXPECT_EQ(lh::DrwEvtDispatcher::Get().HandlerCount(lh::kEndShapeMessage), 1);
    lh::RemoveDrawEventService(&service);
    EXPECT_EQ(lh::DrwEvtDispatcher::Get().HandlerCount(lh::kEndShapeMessage), 0);
    // The switch is still on and the linked frames are still there, so the empty drawing comes
    // from the missing handler alone.
    EXPECT_TRUE(Draw().empty());
}

TEST_F(LinkedFrameMarking, AFrameWhoseTableCarriesLinkInformationIsCrossed)
{
    lh::UID story = db->Get(text)->story;
    // The story is reset to one empty paragraph, which gives the table a known place at position
    // 0.
    db->Get(story)->paragraphs = {{"Body", u""}};
    lh::UID table = lh::NewTable(*db, story, 0, 2, 2, 20, 40);
    ASSERT_NE(table, lh::kInvalidUID);
    // Drawn after the table exists but before it has link information, so the two drawings differ
    // by the cross alone.
    const std::vector<std::string> before = Draw();
    Store(table, kDefaultSlotID);
    const std::vector<std::string> after = Draw();
    EXPECT_EQ(after.size(), before.size() + 10) << "one cross more";
    lh::PMRect b = lh::PathBoundsInPasteboard(*db, text);
    // Formats a coordinate without trailing zeros, so 10 becomes "10", to match the text the port
    // records.
    auto num = [](lh::PMReal v) {
        char t[32];
        snprintf(t, sizeof t, "%g", v);
        return std::string(t);
    };
    std::vector<std::string> cross =
        Cross(num(b.left).c_str(), num(b.top).c_str(), num(b.right).c_str(), num(b.bottom).c_str());
    // Searching for the ten operations as one unbroken run leaves open where in the drawing the
    // cross comes, but allows nothing between its parts.
    EXPECT_NE(std::search(after.begin(), after.end(), cross.begin(), cross.end()), after.end())
        << "the cross lies over the text frame";
}

}  // namespace
