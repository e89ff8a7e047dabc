// test_draw_events.cpp — drawing a spread with draw-event handlers: the order of the end-shape
// messages, handler priorities, a handler that takes the drawing over, and the port's record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layouthost/LHDrawEvents.h"
#include "layouthost/LHLayout.h"
#include "layouthost/LHSession.h"
#include "lh_test_support.h"

namespace {

// Notes "<name> <item>" for each end-shape message; answers `answer`.
class Noter final : public lh::DrwEvtHandler {
public:
    // The log is held by reference, so several handlers can write to one vector and their relative
    // order shows up in it; the vector must outlive them.
    Noter(std::vector<std::string>& log, const char* name, int32_t priority, int16_t answer = 0)
        : mLog(log), mName(name), mPriority(priority), mAnswer(answer)
    {
    }
    void Register(lh::DrwEvtDispatcher* d) override { d->RegisterHandler(lh::kEndShapeMessage, this, mPriority); }
    void UnRegister(lh::DrwEvtDispatcher* d) override { d->UnRegisterHandler(lh::kEndShapeMessage, this); }
    int16_t HandleEvent(lh::ClassID, void* data) override
    {
        mLog.push_back(mName + " " + std::to_string(static_cast<lh::DrawEventData*>(data)->item.uid));
        return mAnswer;
    }

private:
    std::vector<std::string>& mLog;
    std::string mName;
    int32_t mPriority;
    // 0 lets the handlers of lower priority hear the message too; the 1 used below claims the
    // shape and stops it there.
    int16_t mAnswer;
};

class DrawEventsTest : public lh_test::HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        db = lh::Application::Get().NewDocument("draw");
        spread = db->Root().spreads.front();
        lh::UID layer = db->Root().layers.front();
        a = lh::NewFrame(*db, spread, layer, {0, 0, 10, 10});
        b = lh::NewFrame(*db, spread, layer, {20, 0, 30, 10});
        c = lh::NewFrame(*db, spread, layer, {40, 0, 50, 10});
        // Grouping b and c leaves a on its own, so the spread holds both a plain shape and a
        // parent with children.
        group = lh::GroupItems(*db, lh::UIDList(db, {b, c}));
        ASSERT_NE(group, lh::kInvalidUID);
    }

    lh::Database* db = nullptr;
    lh::UID spread = 0, a = 0, b = 0, c = 0, group = 0;
};

TEST_F(DrawEventsTest, HandlersHearEachShapeAfterItsChildrenHighestPriorityFirst)
{
    std::vector<std::string> log;
    // The lower priority is added first, so a log that starts with "high" can't be the result of
    // registration order.
    Noter low(log, "low", 1), high(log, "high", 5);
    lh::AddDrawEventService(&low);
    lh::AddDrawEventService(&high);
    lh::GraphicsPort port;
    lh::DrawSpread(*db, spread, port);
    auto id = [](lh::UID uid) { return std::to_string(uid); };
    EXPECT_EQ(log, (std::vector<std::string>{"high " + id(a), "low " + id(a), "high " + id(b), "low " + id(b),
                                             "high " + id(c), "low " + id(c), "high " + id(group), "low " + id(group)}));

    // A handler that takes the drawing over keeps the later ones from hearing it.
    log.clear();
    // Priority 9 puts this handler ahead of both others, which is what lets its answer silence
    // them.
    Noter taker(log, "taker", 9, 1);
    lh::AddDrawEventService(&taker);
    lh::DrawSpread(*db, spread, port);
    // One entry for each of a, b, c and the group, all from the taker; had the message gone on,
    // three handlers would have left 12.
    EXPECT_EQ(log.size(), 4u);
    lh::RemoveDrawEventService(&taker);
    lh::RemoveDrawEventService(&high);
    log.clear();
    lh::DrawSpread(*db, spread, port);
    EXPECT_EQ(log.size(), 4u);
    EXPECT_EQ(log.front(), "low " + id(a));
}

TEST_F(DrawEventsTest, ThePortRecordsPointsThroughItsTransformAndRestoresWhatWasSaved)
{
    lh::GraphicsPort port;
    port.grestore();  // nothing saved: nothing happens
    port.StrokePendingPath();  // no path: nothing happens
    port.SetTransform(lh::PMMatrix::Translation(100, 50));
    port.gsave();
    // This replaces the translation instead of combining with it: (1, 1) is recorded as 2 2, with
    // no trace of the 100, 50 offset.
    port.SetTransform(lh::PMMatrix::Scale(2, 2));
    port.moveto(1, 1);
    port.grestore();
    port.lineto(1, 1);
    port.StrokePendingPath();
    // Points are transformed when they are added, so the restore changes only later ones: the
    // lineto gives 1 + 100, 1 + 50. The unmatched grestore, the empty stroke and the SetTransform
    // calls leave no entry.
    EXPECT_EQ(port.Operations(), (std::vector<std::string>{"gsave", "moveto 2 2", "grestore", "lineto 101 51", "stroke"}));
    EXPECT_FALSE(port.HasPendingPath());
}

}  // namespace
