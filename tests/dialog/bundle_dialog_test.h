// bundle_dialog_test.h — the fixture of the framework dialogs' tests on the platform double:
// the item doubles (a test may replace a kind's maker), a window for their controls, and the
// bundle's compiled resource file itself as the framework's resources.
#pragma once
#include <HIToolbox/testing_controls.h>

#include <algorithm>
#include <memory>

#include "dialog_test_support.h"
#include "framework_test_support.h"
#include "item_doubles.h"

namespace dlg_test {

class BundleDialogTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        std::copy(kItemMakers, kItemMakers + kDlogItem_MakerCount, mMakers);
        RecordingPlatform::sItemMakers = mMakers;
        Rect bounds = {0, 0, 400, 500};
        CreateNewWindow(kDocumentWindowClass, 0, &bounds, &mWindow);
        gItemControlWindow = mWindow;
        mResources = std::make_unique<qm_test::FrameworkResourceScope>(QM_BUNDLE_RESOURCE_FILE,
                                                                       std::vector<qm_test::ResourceBytes>{});
    }
    void TearDown() override
    {
        mResources.reset();
        DialogTest::TearDown();
        RecordingPlatform::sItemMakers = nullptr;
        gItemControlWindow = nullptr;
        qm_testing::DisposeTestWindow(mWindow);
    }

    ZIM_DlogItemMaker mMakers[kDlogItem_MakerCount] = {};
    std::unique_ptr<qm_test::FrameworkResourceScope> mResources;
    WindowRef mWindow = nullptr;
};

}  // namespace dlg_test
