// test_arrange.cpp — rotation to an angle about a point, the reference point, text-wrap modes,
// views marked for drawing again, and the application's observers with the quitting message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layouthost/LHArrange.h"
#include "layouthost/LHLinks.h"
#include "layouthost/LHSession.h"
#include "lh_test_support.h"

namespace {

using lh_test::ExpectRectNear;
using lh_test::HostTest;

// Exercises turning, text wrap, the reference point, view invalidation and observers through the
// host's public calls. Each test on this fixture starts with a new document holding one frame, 100
// wide and 50 high, with rectangles given as left, top, right, bottom. Commands return their error
// code to the test, which then reads back pasteboard geometry or compares a snapshot of the
// document to show that a refusal changed nothing. The observer test needs no document and runs on
// the plain host fixture, where one shared log gives the order of calls.
class ArrangeTest : public HostTest {
protected:
    // The base fixture goes first because the document is made through the running host. A failed
    // ASSERT here makes GoogleTest skip the test body, so no test runs with an invalid frame.
    void SetUp() override
    {
        HostTest::SetUp();
        mDb = lh::Application::Get().NewDocument("arrange");
        mLayer = lh::Application::Get().ViewOf(mDb)->ActiveSpreadLayer();
        mFrame = lh::CreateRectangleFrame(*mDb, mLayer, {100, 100, 200, 150});
        ASSERT_NE(mFrame, lh::kInvalidUID);
    }
    // Hands back the command's code instead of asserting, so the same helper serves turns that
    // must work and turns that must be refused. The target angle travels in Data().real and the
    // centre in Data().point.
    lh::ErrorCode Rotate(const lh::UIDList& items, lh::PMReal degrees, lh::PMPoint centre)
    {
        std::unique_ptr<lh::Command> cmd = lh::CreateCommand(lh::kRotateItemsCmdClass);
        cmd->SetItemList(items);
        cmd->Data().real = degrees;
        cmd->Data().point = centre;
        return lh::ProcessCommand(cmd.get());
    }
    // Reads the angle from the whole matrix up to the pasteboard, so the turn of an enclosing
    // group counts as well.
    lh::PMReal Angle(lh::UID item) { return lh::InnerToPasteboard(*mDb, item).RotationAngle(); }

    lh::Database* mDb = nullptr;
    lh::UID mLayer = lh::kInvalidUID, mFrame = lh::kInvalidUID;
};

TEST_F(ArrangeTest, RotationTurnsToAnAngleAboutTheCentreNotByIt)
{
    lh::UIDList one(mDb, {mFrame});
    // With y growing downwards, a quarter turn sends an offset (dx, dy) to (dy, -dx). The corner
    // (200, 150) is (100, 50) from the centre and lands at (50, -100) from it, which is (150, 0).
    ASSERT_EQ(Rotate(one, 90, {100, 100}), lh::kSuccess);
    // Counter-clockwise on the page: the right edge goes up.
    ExpectRectNear(lh::PathBoundsInPasteboard(*mDb, mFrame), {100, 0, 150, 100});
    EXPECT_NEAR(Angle(mFrame), 90, 1e-9);
    // Turning to the angle it has changes nothing; back to 0 restores the frame.
    ASSERT_EQ(Rotate(one, 90, {100, 100}), lh::kSuccess);
    ExpectRectNear(lh::PathBoundsInPasteboard(*mDb, mFrame), {100, 0, 150, 100});
    ASSERT_EQ(Rotate(one, 0, {100, 100}), lh::kSuccess);
    ExpectRectNear(lh::PathBoundsInPasteboard(*mDb, mFrame), {100, 100, 200, 150});
}

TEST_F(ArrangeTest, AnItemInsideATurnedGroupTurnsToItsAngleOnThePasteboard)
{
    lh::UID other = lh::CreateRectangleFrame(*mDb, mLayer, {300, 100, 350, 150});
    lh::UID group = lh::GroupItems(*mDb, lh::UIDList(mDb, {mFrame, other}));
    ASSERT_NE(group, lh::kInvalidUID);
    ASSERT_EQ(Rotate(lh::UIDList(mDb, {group}), 30, {100, 100}), lh::kSuccess);
    EXPECT_NEAR(Angle(mFrame), 30, 1e-9);
    // The angle is meant on the pasteboard, not inside the group: added to the group's 30 it would
    // give -15 instead of -45.
    ASSERT_EQ(Rotate(lh::UIDList(mDb, {mFrame}), -45, {0, 0}), lh::kSuccess);
    EXPECT_NEAR(Angle(mFrame), -45, 1e-9);
    EXPECT_NEAR(Angle(other), 30, 1e-9);
    EXPECT_EQ(mDb->Get(mFrame)->parent, group);
}

TEST_F(ArrangeTest, ReferencePointIsTheTopLeftOfTheItemsStrokeBoundsTogether)
{
    mDb->Get(mFrame)->strokeWeight = 4;
    lh::UID other = lh::CreateRectangleFrame(*mDb, mLayer, {50, 120, 80, 300});
    lh::PMPoint p = lh::ReferencePoint(*mDb, lh::UIDList(mDb, {mFrame, other}));
    // A stroke of 4 reaches 2 beyond the path, so the first frame's top is 98. The left edge, 50,
    // comes from the other frame: the result is a corner of the union and of neither item.
    EXPECT_EQ(p, (lh::PMPoint{50, 98}));
    EXPECT_EQ(lh::ReferencePoint(*mDb, lh::UIDList(mDb)), lh::PMPoint());
}

TEST_F(ArrangeTest, CommandsRefuseLockedLayersAndWhatIsNoPageItemChangingNothing)
{
    lh::DatabaseContent before = mDb->Snapshot();
    lh::UID page = mDb->Get(lh::Application::Get().FrontView()->spread)->pages.front();
    // The frame is valid and comes before the page, so this also shows that a bad item refuses the
    // whole list before the frame is turned.
    EXPECT_NE(Rotate(lh::UIDList(mDb, {mFrame, page}), 90, {0, 0}), lh::kSuccess);
    EXPECT_EQ(mDb->Snapshot(), before);

    auto wrap = [&](lh::UID item, int32_t mode) {
        std::unique_ptr<lh::Command> cmd = lh::CreateCommand(lh::kTextWrapCmdClass);
        cmd->SetItemList(lh::UIDList(mDb, {item}));
        cmd->Data().mode = mode;
        return lh::ProcessCommand(cmd.get());
    };
    EXPECT_NE(wrap(mFrame, 5), lh::kSuccess);  // no such mode
    EXPECT_NE(wrap(page, lh::kJumpObject), lh::kSuccess);
    EXPECT_EQ(mDb->Snapshot(), before);
    ASSERT_EQ(wrap(mFrame, lh::kJumpObject), lh::kSuccess);
    EXPECT_EQ(lh::GetTextWrapMode(*mDb, mFrame), lh::kJumpObject);
    // Asking for the mode of something that is no page item yields the no-wrap value, not an
    // error.
    EXPECT_EQ(lh::GetTextWrapMode(*mDb, page), lh::kNoTextWrap);

    mDb->Get(lh::ItemLayer(*mDb, mFrame))->locked = true;
    // Taken afresh, since the accepted wrap and the lock set directly on the layer have both
    // changed the document.
    before = mDb->Snapshot();
    EXPECT_NE(Rotate(lh::UIDList(mDb, {mFrame}), 90, {0, 0}), lh::kSuccess);
    // The frame has kJumpObject at this point, so this would be a real change if the lock did not
    // stop it.
    EXPECT_NE(wrap(mFrame, lh::kNoTextWrap), lh::kSuccess);
    EXPECT_EQ(mDb->Snapshot(), before);
}

TEST_F(ArrangeTest, InvalidatingCountsInTheViewsOfThatDocumentOnly)
{
    lh::Application& app = lh::Application::Get();
    lh::Database* second = app.NewDocument("second");
    lh::InvalidateViews(mDb);
    lh::InvalidateViews(mDb);
    lh::InvalidateViews(nullptr);
    EXPECT_EQ(app.ViewOf(mDb)->invalidations, 2);
    EXPECT_EQ(app.ViewOf(second)->invalidations, 0);
}

// Records what it is told into a shared log; may detach itself when told.
struct RecordingObserver : lh::Observer {
    std::vector<std::string>* log = nullptr;
    std::string name;
    bool detachWhenTold = false;
    void Update(lh::ClassID change, int32_t protocol) override
    {
        log->push_back(name + " " + std::to_string(change) + "/" + std::to_string(protocol));
        // Detaches while the broadcast is still under way, so the host must cope with its list of
        // observers changing during the calls.
        if (detachWhenTold)
            lh::Application::Get().DetachObserver(this, protocol);
    }
};

// The startup calls stay silent, which leaves the log with the shutdown order alone.
struct RecordingServices : lh::StartupShutdownService, lh::PaletteManagerService {
    std::vector<std::string>* log = nullptr;
    void Startup() override {}
    void Shutdown() override { log->push_back("shutdown"); }
    void PaletteMgrStarted() override {}
    void PaletteMgrAboutToShutdown() override { log->push_back("palettes"); }
};

TEST_F(HostTest, ObserversAreToldOncePerProtocolAndTheQuittingMessageComesFirst)
{
    lh::Application& app = lh::Application::Get();
    std::vector<std::string> log;
    RecordingObserver a, b;
    // Update() uses the log pointer without a check, so it has to be set before the first
    // broadcast.
    a.log = b.log = &log;
    a.name = "a";
    b.name = "b";
    b.detachWhenTold = true;
    RecordingServices services;
    services.log = &log;
    app.AddStartupShutdown(&services);
    app.AddPaletteManagerService(&services);

    app.AttachObserver(&a, lh::kApplicationProtocol);
    app.AttachObserver(&a, lh::kApplicationProtocol);  // once only
    app.AttachObserver(&b, lh::kApplicationProtocol);
    // Attachments are kept per protocol: a hears 300 under 7, while b, attached under the other
    // protocol, does not.
    app.AttachObserver(&a, 7);
    app.Broadcast(300, 7);
    app.Broadcast(301, lh::kApplicationProtocol);
    app.Broadcast(302, lh::kApplicationProtocol);  // b detached itself
    app.DetachObserver(&b, 5);                     // never attached there: nothing
    app.Shutdown();
    // 259 is kApplicationProtocol. b appears once, as it left during 301, and Shutdown() tells the
    // observers (260) before the palette service and the shutdown service.
    EXPECT_EQ(log, (std::vector<std::string>{"a 300/7", "a 301/259", "b 301/259", "a 302/259", "a 260/259", "palettes",
                                             "shutdown"}));

    // A host without services has forgotten its observers.
    app.ClearServices();
    EXPECT_FALSE(app.IsAttached(&a, lh::kApplicationProtocol));
    log.clear();
    app.Broadcast(lh::kAppQuittingChange, lh::kApplicationProtocol);
    EXPECT_TRUE(log.empty());
}

}  // namespace
