// test_pages_through_core.cpp — the core's page and box questions answered by the plug-in's
// pages and box adapters against a document of the layout host: going to a page, the left-page
// test, the page size, the master names, detaching a master item and the master-page test.
#include <string>

#include "InAdapters.h"
#include "foundation/UFixedValue.h"
#include "foundation/UString.h"
#include "layouthost/LHLayout.h"
#include "layouthost/LHSession.h"
#include "layouthost/LHSessionFacts.h"
#include "layouthost/testing.h"
#include "stub_application.h"
#include "tracker/InXP_Functions.h"
#include "tracker_test_support.h"

namespace {

class AdapterHost : public qm_test::StubApplication {
public:
    void* AppCreateObject(long id, void*) override { return inCreateAdapter(id); }
    long AppGetType() override { return kZIMHostInDesign; }

protected:
    long HostCode() override { return kZIMHostCodeInDesignCS4; }
};

// A facing-pages document: page 1 alone, pages 2 and 3 side by side (page 3 narrower); a
// master item on "A-Master" and a second master "B-Master".
class PagesThroughCore : public tracker_test::TrackerTest {
protected:
    void SetUp() override
    {
        TrackerTest::SetUp();
        lh_testing::ResetHost();
        lh::ResetSessionFacts();
        ASSERT_NE(Start(&mHost), nullptr);
        inSetCoreHandler(gOS_ZIMMainPtr);
        db = lh::Application::Get().NewDocument("facing");
        db->Root().facingPages = true;
        lh::UID spread = lh::NewSpread(*db, false);
        lh::AddPage(*db, spread, 595, 842);
        lh::AddPage(*db, spread, 400, 600);
        lh::UID master = db->Root().masterSpreads.front();
        for (lh::UID page : lh::AllPages(*db))
            db->Get(page)->master = master;
        masterItem = lh::NewFrame(*db, master, db->Root().layers.front(), {10, 10, 60, 60});
        lh::NewSpread(*db, true, "B-Master");
    }
    void TearDown() override
    {
        inSetCoreHandler(nullptr);
        lh_testing::ResetHost();
        TrackerTest::TearDown();
    }

    AdapterHost mHost;
    lh::Database* db = nullptr;
    lh::UID masterItem = lh::kInvalidUID;
};

TEST_F(PagesThroughCore, PageQuestionsFollowTheView)
{
    struct Case {
        long page;
        long left;
        double width;
    };
    for (const Case& c : {Case{1, 0, 595}, Case{2, 1, 595}, Case{3, 0, 400}}) {
        ASSERT_EQ(InXP_GoToPage(c.page), 0) << c.page;
        EXPECT_EQ(InXP_IsCurpageLeftPage(), c.left) << c.page;
        CFixedValue width, height;
        InXp_GetCurPageSize(width, height);
        EXPECT_EQ(width.GetHostValue()->GetAsDouble(), c.width) << c.page;
    }
    EXPECT_NE(InXP_GoToPage(4), 0);

    CString names;
    InXP_GetAllMasterPages(names);
    EXPECT_EQ(std::string(names.Get()), "A-Master\rB-Master\r");
}

TEST_F(PagesThroughCore, MasterItemIsDetachedOntoAPage)
{
    EXPECT_EQ(InXP_IsBoxOnMasterPage(masterItem), 1);
    InXP_RemoveMasterPageLinkFromBox(masterItem, 2);
    std::vector<lh::UID> onSpread = lh::TopLevelItems(*db, db->Root().spreads[1]);
    ASSERT_EQ(onSpread.size(), 1u);
    EXPECT_EQ(db->Get(onSpread.front())->overrides, masterItem);
    EXPECT_EQ(lh::OwnerPage(*db, onSpread.front()), lh::AllPages(*db)[1]);
    EXPECT_EQ(InXP_IsBoxOnMasterPage(onSpread.front()), 0);
}

}  // namespace
