// test_product_close.cpp — the product's close request on the toolkit's dialog layer: each
// main dialog is asked, one that refuses stops the closing and its answer comes back, and
// dialogs that are no main dialogs stay open.
#include <Carbon/Carbon.h>

#include "carbon/UBaseDialog.h"
#include "carbon/ZIM_CarbonDialogs.h"
#include "dialog/UOS_Dlog.h"
#include "dialog/UOS_DlogMgr.h"
#include "dialog/UOS_DlogResource.h"
#include "dialog/ZIM_DlogPlatform.h"
#include "foundation/UB_LLArray.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "tracker_test_support.h"

using namespace tracker_test;

namespace {

constexpr long kMainProbeID = 990;
constexpr long kPlainProbeID = 991;

// A dialog that says whether it is a main dialog and answers the close question as told.
class CloseProbe : public COS_Dlog {
public:
    CloseProbe(long id, long flags, CB_Array<long>* params, COS_Dlog* parent) : COS_Dlog(id, flags, params, parent) {}
    short IsMainDlog() override { return GetResID() == kMainProbeID ? 1 : 0; }
    short WAPQueryCloseOW() override { return sAnswer; }
    static short sAnswer;  // 1 closes, 3 refuses
};
short CloseProbe::sAnswer = 1;

COS_Dlog* MakeProbe(long id, long flags, CB_Array<long>* params, COS_Dlog* parent)
{
    return new CloseProbe(id, flags, params, parent);
}

const ZIM_FrameworkDlog kProbes[] = {{kMainProbeID, MakeProbe}, {kPlainProbeID, MakeProbe}, {0, nullptr}};

class ProductClose : public TrackerTest {
protected:
    void SetUp() override
    {
        // The bundle's resources as the build made them: the toolkit's window templates.
        mBuilt = QMOpenResFileAtPath(QM_BUNDLE_RESOURCE_FILE, 1);
        ASSERT_GT(mBuilt, 0);
        TrackerTest::SetUp();
        ZIM_InstallCarbonDialogs();
        ASSERT_TRUE(ZIM_AddFrameworkDialogs(kProbes));
        mApp = Start(&mHost);
        ASSERT_NE(mApp, nullptr);
        CloseProbe::sAnswer = 1;
    }
    void TearDown() override
    {
        ZIM_DisposeDlogMgr();
        ZIM_RemoveFrameworkDialogs(kProbes);
        ZIM_SetDlogPlatformHooks(nullptr);
        ZIM_RemoveApplicationEventHandler();
        TrackerTest::TearDown();
        if (mBuilt > 0)
            CloseResFile(mBuilt);
    }
    // Opens a modeless probe from a small description of its own.
    COS_Dlog* Open(long id, CB_LLArray& tree)
    {
        tree.AddInt32(kDlogKey_ResID, id);
        CB_LLArray* info = tree.InsArray(kDlogKey_Info, 0);
        info->AddInt32(kDlogInfo_Width, 200);
        info->AddInt32(kDlogInfo_Height, 100);
        COS_Dlog* dialog = ZIM_GetDlogMgr()->OpenDlogf(kDlogOpen_FromObj, id, reinterpret_cast<long>(&tree), 0L);
        qm_testing::RunPending();
        return dialog;
    }

    host_sim::HostSim mHost;
    CQuillmoorMain* mApp = nullptr;
    short mBuilt = -1;
};

}  // namespace

TEST_F(ProductClose, EachMainDialogIsAskedAndARefusalComesBack)
{
    CB_LLArray mainTree, plainTree;
    COS_Dlog* main = Open(kMainProbeID, mainTree);
    COS_Dlog* plain = Open(kPlainProbeID, plainTree);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(plain, nullptr);
    COS_DlogMgr* manager = ZIM_GetDlogMgr();

    CloseProbe::sAnswer = 3;
    EXPECT_EQ(mApp->doAPPclose(), kZIMErr_Cancelled);
    EXPECT_EQ(manager->ExistDlog(main), 1) << "the main dialog refused";
    EXPECT_EQ(manager->ExistDlog(plain), 1);

    CloseProbe::sAnswer = 1;
    EXPECT_EQ(mApp->doAPPclose(), 0);
    qm_testing::RunPending();
    EXPECT_EQ(manager->ExistDlog(main), 0) << "the main dialog agreed and closed";
    EXPECT_EQ(manager->ExistDlog(plain), 1) << "only main dialogs are closed";
    EXPECT_EQ(mApp->doAPPclose(), 0) << "nothing left to ask";
    plain->OS_CloseDlog();
}
