// test_main_window_toolkit.cpp — the main window on the toolkit's dialog layer instead of the
// window double: what the window sets on its picture buttons, information texts and progress
// bar reaches the toolkit controls.
#include <Carbon/Carbon.h>

#include <string>

#include "carbon/UBaseDialog.h"
#include "carbon/ZIM_CarbonDialogs.h"
#include "dialog/UOS_DlogMgr.h"
#include "dialog/ZIM_DlogPlatform.h"
#include "toolkit_test_support.h"
#include "tracker/UDlogControl.h"
#include "tracker/UQuillmoorDlog.h"
#include "tracker/UQuillmoorMain.h"
#include "window_sim.h"

using namespace window_sim;

namespace {

class MainWindowOnToolkit : public WindowTest {
protected:
    void SetUp() override
    {
        // The bundle's resources as the build made them, below the test's own file: the
        // toolkit's window templates and the buttons' pictures come from there.
        mBuilt = QMOpenResFileAtPath(QM_BUNDLE_RESOURCE_FILE, 1);
        ASSERT_GT(mBuilt, 0);
        WindowTest::SetUp();
        ZIM_InstallCarbonDialogs();
    }
    void TearDown() override
    {
        if (mWin != nullptr)
            mWin->OS_CloseCancel();
        mWin = nullptr;
        ZIM_DisposeDlogMgr();
        ZIM_SetDlogPlatformHooks(nullptr);
        ZIM_RemoveApplicationEventHandler();
        WindowTest::TearDown();
        if (mBuilt > 0)
            CloseResFile(mBuilt);
    }
    ControlRef Control(long item)
    {
        COS_DlogItem_Uni* it = mWin->GetDlogItem(item);
        return it != nullptr ? it->GetControl() : nullptr;
    }
    std::string StaticText(long item)
    {
        CFStringRef value = nullptr;
        if (GetControlData(Control(item), 0, kControlStaticTextCFStringTag, sizeof value, &value, nullptr) != noErr)
            return "<none>";
        return qm_test::TakeText(value);
    }

    CQuillmoorDlog* mWin = nullptr;
    short mBuilt = -1;
};

TEST_F(MainWindowOnToolkit, PictureButtonsTextsAndProgressReachTheControls)
{
    mWin = dynamic_cast<CQuillmoorDlog*>(Open(kQuillmoorDlogMain));
    ASSERT_NE(mWin, nullptr);

    // The window gave its picture buttons their pictures when it bound its items.
    for (long item : {kMainItemReassign, kMainItemSearch, kMainItemEditSet, kMainItemDeleteSet, kMainItemNewSet,
                      kMainItemCopySet}) {
        ControlButtonContentInfo content{};
        ASSERT_EQ(GetControlData(Control(item), 0, kControlBevelButtonContentTag, sizeof content, &content, nullptr),
                  noErr)
            << "item " << item << " is a bevel button";
        EXPECT_EQ(content.contentType, kControlContentPictHandle) << item;
    }

    const std::string before = StaticText(kMainItemPictures);
    mWin->SetStaticTextInfoFromRes(kMainItemPictures, kMainTextPictures, 4711);
    const std::string after = StaticText(kMainItemPictures);
    EXPECT_NE(after, before);
    EXPECT_NE(after.find("4711"), std::string::npos) << after;

    mWin->GetDlogControl()->SetProgressBar(3, 12);
    ControlRef bar = Control(kMainItemProgressBar);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(GetControl32BitMaximum(bar), 12);
    EXPECT_EQ(GetControl32BitValue(bar), 3);
}

}  // namespace
