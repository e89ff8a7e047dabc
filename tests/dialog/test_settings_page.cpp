// test_settings_page.cpp — the framework's settings page (dialog 30008) from the bundle's
// description: defaults on fresh preferences, stored values loaded back, each change written
// into the preferences container at once, and a description that lacks an item.
#include <string>

#include "bundle_dialog_test.h"
#include "dialog/UZIMX_StdPreferences_Tab.h"
#include "foundation/UB_LLArray.h"
#include "platform/UOS_ZIMMain.h"

namespace dlg_test {
namespace {

// Runs the real page through the dialog manager with fake controls, and checks it from two sides:
// what the controls show after opening and what the preferences container holds afterwards. A test
// puts values into the container first if it needs them, opens the page, changes the fakes' state
// by hand, and calls WAPItemState to make the page store them. Each test closes the page it
// opened.
class SettingsPageTest : public BundleDialogTest {
protected:
    COS_Dlog* OpenPage()
    {
        COS_Dlog* page = Mgr().OpenDlogf(kDlogOpen_FromResource, kZIMX_StdPreferencesDlogID, 0L);
        // Gtest's ASSERT macros cannot be used in a function that returns a value, so callers
        // repeat the null check with ASSERT_NE before they touch the page.
        EXPECT_NE(page, nullptr);
        return page;
    }
    static FakePopup* Popup(COS_Dlog* d) { return dynamic_cast<FakePopup*>(d->GetDlogItem(1)); }
    static FakeCheck* Check(COS_Dlog* d, long n) { return dynamic_cast<FakeCheck*>(d->GetDlogItem(n)); }
    CB_LLArray* Prefs() { return gOS_ZIMMainPtr->GetPreferences(); }
    // Returns -99, a value these tests never store, when the array is absent or has no int32 item
    // of that number. A missing value therefore fails a comparison instead of passing as 0.
    long Stored(long array, long item)
    {
        CB_LLArray* sub = Prefs()->GetAsArray(array);
        return sub != nullptr && sub->GetItem(item, kZIMTag_Int32) != nullptr ? sub->GetValue<long>(item, 0) : -99;
    }
};

TEST_F(SettingsPageTest, FreshPreferencesShowTheDefaultsAndGetTheirArrays)
{
    COS_Dlog* page = OpenPage();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(Popup(page), nullptr);
    ASSERT_NE(Check(page, 2), nullptr);
    ASSERT_NE(Check(page, 3), nullptr);
    // The description's four entries carry the data 1 to 4.
    ASSERT_EQ(Popup(page)->CountItems(), 4);
    for (long i = 0; i < 4; ++i)
        EXPECT_EQ(Popup(page)->GetItemData(i), i + 1);
    EXPECT_EQ(Popup(page)->GetItemData(Popup(page)->GetCurItem()), 1) << "never looks for a new version";
    EXPECT_EQ(Check(page, 2)->mState, 1);
    EXPECT_EQ(Check(page, 3)->mState, 0);
    EXPECT_NE(Prefs()->GetAsArray(kStdPrefs_UpdateArray), nullptr);
    EXPECT_NE(Prefs()->GetAsArray(kStdPrefs_SwitchArray), nullptr);
    page->OS_CloseDlog();
}

TEST_F(SettingsPageTest, StoredValuesLoadAndEachChangeIsWrittenAtOnce)
{
    CB_LLArray* update = Prefs()->InsArrayOnlyIfNotExist(kStdPrefs_UpdateArray);
    update->SetWithInt32(kStdPrefs_UpdateInterval, 4);
    update->SetWithInt32(kStdPrefs_UpdateAlert, 0);
    update->SetWithInt32(-4, 123456);  // the time of the last check: not the page's
    Prefs()->InsArrayOnlyIfNotExist(kStdPrefs_SwitchArray)->SetWithInt32(kStdPrefs_DebugLog, 1);

    COS_Dlog* page = OpenPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Popup(page)->GetItemData(Popup(page)->GetCurItem()), 4);
    EXPECT_EQ(Check(page, 2)->mState, 0);
    EXPECT_EQ(Check(page, 3)->mState, 1);

    struct Step {
        long entry;        // popup entry made current
        short alert, log;  // check box states
        long interval, storedAlert, storedLog;
    };
    // The popup entry is an index from 0 while the stored interval is the entry's data, so entry 2
    // must be stored as 3 and entry 0 as 1. The last two steps differ only in the log box, which
    // shows that one change leaves the other values alone.
    const Step steps[] = {{2, 0, 1, 3, 0, 1}, {0, 1, 1, 1, 1, 1}, {0, 1, 0, 1, 1, 0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.entry);
        Popup(page)->SetCurItem(s.entry);
        Check(page, 2)->mState = s.alert;
        Check(page, 3)->mState = s.log;
        page->WAPItemState();
        EXPECT_EQ(Stored(kStdPrefs_UpdateArray, kStdPrefs_UpdateInterval), s.interval);
        EXPECT_EQ(Stored(kStdPrefs_UpdateArray, kStdPrefs_UpdateAlert), s.storedAlert);
        EXPECT_EQ(Stored(kStdPrefs_SwitchArray, kStdPrefs_DebugLog), s.storedLog);
    }
    EXPECT_EQ(Stored(kStdPrefs_UpdateArray, -4), 123456);
    page->OS_CloseDlog();
}

TEST_F(SettingsPageTest, ADescriptionWithoutAnItemIsReportedAndWritesNothing)
{
    CB_LLArray tree;
    FillDescription(tree, kZIMX_StdPreferencesDlogID, 300, 100,
                    {{1, kDlogItem_Popup, 10, 10, 30, 200, ""}, {2, kDlogItem_Check, 40, 10, 60, 200, "Alert"}});
    long reported = 0;
    // The script must be set before the page is opened, because the message box comes up and is
    // answered while OpenDlogf is still running.
    loop::Script([&](COS_Dlog* box) {
        reported = box->GetResID();
        box->WAPUserAction(7, 1);
    });
    COS_Dlog* page = Mgr().OpenDlogf(kDlogOpen_FromObj, kZIMX_StdPreferencesDlogID, reinterpret_cast<long>(&tree), 0L);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(reported, 30006) << "the message box says that an item is missing";
    page->WAPItemState();
    // The array itself must exist, since it is read without a null check; only its contents have
    // to stay empty.
    EXPECT_EQ(Prefs()->GetAsArray(kStdPrefs_UpdateArray)->CountItems(), 0);
    page->OS_CloseDlog();
}

}  // namespace
}  // namespace dlg_test
