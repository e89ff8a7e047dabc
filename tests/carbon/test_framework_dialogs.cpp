// test_framework_dialogs.cpp — the framework's own dialogs as toolkit windows, opened from the
// bundle's compiled descriptions and driven by the scripted user: the message box answers the
// pressed button, the rename, select, error-list and warning dialogs open with their items
// and answer, the about box opens with its pages, and the settings page, shown as a tab page,
// stores what the user sets.
#include <gtest/gtest.h>
#include <sys/utsname.h>

#include "dialog/UOS_DlogItem_Uni_Btn.h"
#include "dialog/UOS_DlogItem_Uni_Check.h"
#include "dialog/UOS_DlogItem_Uni_Edit.h"
#include "dialog/UOS_DlogItem_Uni_List.h"
#include "dialog/UOS_DlogItem_Uni_Popup.h"
#include "dialog/UOS_DlogItem_Uni_Tab.h"
#include "dialog/UOS_DlogItem_Uni_Text.h"
#include "dialog/UZIMX_StdPreferences_Tab.h"
#include "HIToolbox/testing_databrowser.h"
#include "carbon/UOS_DlogItem_Mac_Lists.h"
#include "dialog_binding_support.h"
#include "platform/UOS_ZIMMain.h"

namespace binding_test {
namespace {

constexpr long kProbeID = 900;     // a plain dialog of the test's own
constexpr long kSettingsID = 901;  // a settings window whose tab item shows the framework page

// Makes plain dialogs for the test's own ids and leaves every other id to the framework.
class FrameworkApp : public CAppMain {
public:
    COS_Dlog* AppNewDlog(COS_Dlog* parent, long flags, long id, CB_Array<long>* params) override
    {
        return id == kProbeID || id == kSettingsID ? new COS_Dlog(id, flags, params, parent) : nullptr;
    }
    short AppUpdatemenuitems(void*) override { return 0; }
    char* GetApplicationName() override { return const_cast<char*>("Quillmoor"); }
    long GetAboutPictureResID() override { return mPicture; }
    long mPicture = 0;
};

class FrameworkDialogTest : public carbon_test::CarbonTest {
protected:
    void SetUp() override
    {
        CarbonTest::SetUp();
        // The bundle's resource file, window templates included, is the framework's.
        mResources = new qm_test::FrameworkResourceScope(QM_BUNDLE_RESOURCE_FILE, {});
        ZIM_InstallCarbonDialogs();
        mApp = new FrameworkApp();
        mApp->SetWritePrefsHook([](COS_ZIMMain*) -> short { return 0; });
        mApp->SetPreferences(new CB_LLArray());
        mApp->AddToAppList(&mHost);
        ZIM_SetApplicationObject(&mHost);
        ASSERT_TRUE(SimpleKindsBound())
            << "the binding's buttons, check boxes and texts must be items of the framework's kinds";
    }
    void TearDown() override
    {
        ZIM_DisposeDlogMgr();
        delete mApp;
        gOS_ZIMMainPtr = nullptr;
        ZIM_SetDlogPlatformHooks(nullptr);
        delete mResources;
        ZIM_RemoveApplicationEventHandler();
        CarbonTest::TearDown();
    }

    COS_DlogMgr& Mgr() { return *ZIM_GetDlogMgr(); }

    // The framework's dialogs reach buttons, check boxes and static texts as the framework's
    // item kinds; a binding whose items are not of those kinds cannot serve them.
    bool SimpleKindsBound()
    {
        CB_LLArray tree;
        FillDescription(tree, kProbeID, 200, 100,
                        {{1, kDlogItem_Btn, 10, 10, 30, 90, "OK"}, {2, kDlogItem_Check, 40, 10, 60, 90, "C"},
                         {3, kDlogItem_Text, 70, 10, 90, 90, "T"}});
        COS_Dlog* probe = Mgr().OpenDlogf(kDlogOpen_FromObj, kProbeID, reinterpret_cast<long>(&tree), 0L);
        if (probe == nullptr)
            return false;
        bool bound = dynamic_cast<COS_DlogItem_Uni_Btn*>(probe->GetDlogItem(1)) != nullptr &&
                     dynamic_cast<COS_DlogItem_Uni_Check*>(probe->GetDlogItem(2)) != nullptr &&
                     dynamic_cast<COS_DlogItem_Uni_Text*>(probe->GetDlogItem(3)) != nullptr;
        probe->OS_CloseDlog();
        qm_testing::RunPending();
        return bound;
    }

    // The scripted user: looks at the modal window, then clicks its item.
    static void ClickInModal(long item, const std::function<void(WindowRef)>& look = nullptr)
    {
        qm_testing::QueueUserAction([item, look] {
            WindowRef window = GetUserFocusWindow();
            ASSERT_NE(window, nullptr);
            if (look)
                look(window);
            ControlRef control = qm_testing::FindControl(window, kZIM3ControlSignature, item);
            ASSERT_NE(control, nullptr) << "item " << item;
            qm_testing::ClickControl(control);
        });
    }
    static std::string Title(WindowRef window, long item)
    {
        return qm_testing::ControlTitle(qm_testing::FindControl(window, kZIM3ControlSignature, item));
    }

    carbon_test::RecordingHost mHost;
    FrameworkApp* mApp = nullptr;
    qm_test::FrameworkResourceScope* mResources = nullptr;
};

TEST_F(FrameworkDialogTest, MessageBoxOpensFromItsDescriptionAndAnswersThePressedButton)
{
    struct Case {
        long flags, item, result;
        const char* pressedTitle;
    };
    const Case cases[] = {{0x90, 7, 5, "Ja"}, {0x90, 6, 6, "Nein"}, {0x102, 7, 4, "OK"}, {0x20, 5, 1, "Abbrechen"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags << " item " << std::dec << c.item);
        std::string title, pressed;
        ClickInModal(c.item, [&](WindowRef window) {
            title = qm_testing::WindowTitle(window);
            pressed = Title(window, c.item);
        });
        EXPECT_EQ(Mgr().ZIMX_StrMessage(c.flags, const_cast<char*>("Disk full"), const_cast<char*>("Question")),
                  c.result);
        EXPECT_EQ(title, "Question");
        EXPECT_EQ(pressed, c.pressedTitle);
        EXPECT_EQ(qm_testing::PendingUserActions(), 0);
        EXPECT_EQ(Mgr().Count(), 0);
    }
    EXPECT_EQ(qm_testing::TakeToolkitCensus().windows, 0);
}

TEST_F(FrameworkDialogTest, StandardDialogsOpenWithTheirItemsAndAnswer)
{
    // Rename: OK confirms the value.
    long renameFlags = 0x1004;
    CString value(T("Old name"));
    short confirmed = 0;
    ClickInModal(4);
    Mgr().OpenDlogf(0x42, 30001, reinterpret_cast<long>(&renameFlags), reinterpret_cast<long>(&value), 5L,
                    reinterpret_cast<long>("Rename"), reinterpret_cast<long>("Name:"),
                    reinterpret_cast<long>(&confirmed), 0L);
    EXPECT_EQ(qm_testing::PendingUserActions(), 0);
    EXPECT_STREQ(value.Get(), "Old name");
    EXPECT_EQ(confirmed, 1);

    // Select: the current value is in the list and selected; OK answers it.
    long selectFlags = 0;
    CString data(T("Blue\rRed\tBlue\tGreen"));
    ClickInModal(4);
    Mgr().OpenDlogf(0x42, 30004, reinterpret_cast<long>(&selectFlags), reinterpret_cast<long>(&data), 5L,
                    reinterpret_cast<long>("Pick a colour"), 0L);
    CString cell;
    data.GetCellAsCString(cell, 1, 1, 1);
    EXPECT_STREQ(cell.Get(), "Blue");
    EXPECT_EQ(qm_testing::PendingUserActions(), 0);

    // Error list: shows the log's entry; Close ends it.
    gOS_ZIMMainPtr->StartErrorLog();
    gOS_ZIMMainPtr->AddErrorf(100, "UFile.cpp", 12, -43, 29003, "%s", "no file");
    long rows = -1;
    ClickInModal(3, [&](WindowRef window) {
        auto* list = dynamic_cast<COS_DlogItem_Uni_List*>(
            ZIM_ControlItem(qm_testing::FindControl(window, kZIM3ControlSignature, 1)));
        rows = list != nullptr ? list->CountRows() : -1;
    });
    Mgr().OpenDlogf(0x42, 30000, 0L);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(qm_testing::PendingUserActions(), 0);

    // Warning: going on without the rights answers 0.
    short answer = 1;
    ClickInModal(3);
    Mgr().OpenDlogf(0x42, 30011, reinterpret_cast<long>(&answer), 0L);
    EXPECT_EQ(answer, 0);

    EXPECT_EQ(qm_testing::PendingUserActions(), 0);
    EXPECT_EQ(Mgr().Count(), 0);
    EXPECT_EQ(qm_testing::TakeToolkitCensus().windows, 0);
}

TEST_F(FrameworkDialogTest, SelectShowsItsChoicesInTheDataEncodingAndAnswersInIt)
{
    // Flag 0x2: the data is UTF-8; without it the data is Mac Roman. Either way the list shows
    // the same characters, finds the current value, and a double-clicked row answers in the
    // data's own encoding.
    struct Case {
        long flags;
        const char* data;      // current value, then the choices
        const char* answer;    // cell (1, 1) after a double click on the third choice
    };
    const Case cases[] = {{0x2, "Gr\xC3\xBCn\rRot\tGr\xC3\xBCn\tBl\xC3\xA4u", "Bl\xC3\xA4u"},
                          {0, "Gr\x9Fn\rRot\tGr\x9Fn\tBl\x8Au", "Bl\x8Au"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags);
        long flags = c.flags;
        CString data(T(c.data));
        std::vector<std::string> shown;
        long selected = -2;
        qm_testing::QueueUserAction([&] {
            WindowRef window = GetUserFocusWindow();
            ASSERT_NE(window, nullptr);
            ControlRef browser = qm_testing::FindControl(window, kZIM3ControlSignature, 1);
            ASSERT_NE(browser, nullptr);
            std::vector<DataBrowserItemID> rows = qm_testing::DataBrowserRows(browser);
            for (DataBrowserItemID row : rows)
                shown.push_back(qm_testing::DataBrowserCellText(browser, row, kListColumnProperty));
            auto* list = dynamic_cast<COS_DlogItem_Uni_List*>(ZIM_ControlItem(browser));
            ASSERT_NE(list, nullptr);
            selected = list->GetFirstSelectionOW();
            ASSERT_EQ(rows.size(), 3u);
            qm_testing::ClickDataBrowserRow(browser, rows[2], 0, 2);
        });
        Mgr().OpenDlogf(0x42, 30004, reinterpret_cast<long>(&flags), reinterpret_cast<long>(&data), 5L,
                        reinterpret_cast<long>("Pick a colour"), 0L);
        EXPECT_EQ(shown, (std::vector<std::string>{"Rot", "Gr\xC3\xBCn", "Bl\xC3\xA4u"})) << "shown as UTF-8";
        EXPECT_EQ(selected, 1) << "the current value is found in its own encoding";
        CString cell;
        data.GetCellAsCString(cell, 1, 1, 1);
        EXPECT_STREQ(cell.Get(), c.answer);
        EXPECT_EQ(qm_testing::PendingUserActions(), 0);
        EXPECT_EQ(Mgr().Count(), 0);
    }
}

TEST_F(FrameworkDialogTest, SelectAnswersTheTypedTextOverTheRowInTheDataEncoding)
{
    // The current value is not among the choices: it stands in the edit field, and OK answers
    // it unchanged; with the field emptied, OK answers the selected row.
    struct Case {
        long flags;
        bool emptyField;
        const char* answer;
    };
    const Case cases[] = {{0x2, false, "Schwarz \xC3\xA9"}, {0x2, true, "Bl\xC3\xA4u"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "empty field " << c.emptyField);
        long flags = c.flags;
        CString data(T("Schwarz \xC3\xA9\rRot\tBl\xC3\xA4u"));
        std::string field;
        qm_testing::QueueUserAction([&] {
            WindowRef window = GetUserFocusWindow();
            ASSERT_NE(window, nullptr);
            auto* edit = dynamic_cast<COS_DlogItem_Uni_Edit*>(
                ZIM_ControlItem(qm_testing::FindControl(window, kZIM3ControlSignature, 2)));
            ASSERT_NE(edit, nullptr);
            CString text;
            edit->GetTextUtf8OW(text);
            field = text.Get() != nullptr ? text.Get() : "";
            if (c.emptyField) {
                char empty[1] = {0};
                edit->SetTextOW(empty);
                ControlRef browser = qm_testing::FindControl(window, kZIM3ControlSignature, 1);
                qm_testing::ClickDataBrowserRow(browser, qm_testing::DataBrowserRows(browser)[1]);
            }
            qm_testing::ClickControl(qm_testing::FindControl(window, kZIM3ControlSignature, 4));
        });
        Mgr().OpenDlogf(0x42, 30004, reinterpret_cast<long>(&flags), reinterpret_cast<long>(&data), 5L,
                        reinterpret_cast<long>("Pick a colour"), 0L);
        EXPECT_EQ(field, "Schwarz \xC3\xA9");
        CString cell;
        data.GetCellAsCString(cell, 1, 1, 1);
        EXPECT_STREQ(cell.Get(), c.answer);
        EXPECT_EQ(qm_testing::PendingUserActions(), 0);
    }
}

// The column titles a list shows, left to right, and the columns' widths.
struct Columns {
    std::vector<std::string> titles;
    std::vector<long> widths;
};
Columns ColumnsOf(ControlRef list)
{
    Columns shown;
    for (const qm_testing::DataBrowserColumnInfo& column : qm_testing::InspectDataBrowser(list).columns) {
        shown.titles.push_back(column.title);
        shown.widths.push_back(column.width);
    }
    return shown;
}

TEST_F(FrameworkDialogTest, DescribedListColumnsShowTheirTitlesInTheUsersLanguage)
{
    // The error list in German, the select dialog in English; the about box's version page
    // below.
    gOS_ZIMMainPtr->StartErrorLog();
    Columns errors, choices;
    ClickInModal(3, [&](WindowRef window) { errors = ColumnsOf(qm_testing::FindControl(window, kZIM3ControlSignature, 1)); });
    Mgr().OpenDlogf(0x42, 30000, 0L);
    EXPECT_EQ(errors.titles, (std::vector<std::string>{"OS-Fehler", "ZIM-Fehler", "Beschreibung"}));
    ASSERT_EQ(errors.widths.size(), 3u);
    EXPECT_EQ(errors.widths[0], errors.widths[1]) << "18% each, the description the rest";
    EXPECT_GT(errors.widths[2], 3 * errors.widths[0]);

    mApp->AppSetlanguage(2, nullptr);
    long selectFlags = 0;
    CString data(T("Blue\rRed\tBlue"));
    ClickInModal(4, [&](WindowRef window) { choices = ColumnsOf(qm_testing::FindControl(window, kZIM3ControlSignature, 1)); });
    Mgr().OpenDlogf(0x42, 30004, reinterpret_cast<long>(&selectFlags), reinterpret_cast<long>(&data), 5L,
                    reinterpret_cast<long>("Pick a colour"), 0L);
    EXPECT_EQ(choices.titles, std::vector<std::string>{"Value"});
    EXPECT_EQ(qm_testing::PendingUserActions(), 0);
    EXPECT_EQ(Mgr().Count(), 0);
}

TEST_F(FrameworkDialogTest, AboutBoxOpensWithTheVersionPageAndTheApplicationsLogoPage)
{
    mApp->mPicture = 30010;
    std::string title;
    std::vector<long> pages;
    long versionRows = 0;
    std::string osVersion, processor;
    std::vector<std::string> versionColumns;
    mApp->AppSetlanguage(2, nullptr);
    qm_testing::QueueUserAction([&] {
        WindowRef window = GetUserFocusWindow();
        ASSERT_NE(window, nullptr);
        title = qm_testing::WindowTitle(window);
        ControlRef tabControl = qm_testing::FindControl(window, kZIM3ControlSignature, 1);
        auto* tabs = dynamic_cast<COS_DlogItem_Uni_Tab*>(ZIM_ControlItem(tabControl));
        ASSERT_NE(tabs, nullptr);
        for (long i = 0; i < tabs->CountTabsOW(); ++i)
            if (COS_Dlog* page = tabs->GetDlogOW(i))
                pages.push_back(page->GetResID());
        if (COS_Dlog* version = tabs->GetDlogOW(0))
            if (auto* list = dynamic_cast<COS_DlogItem_Uni_List*>(version->GetDlogItem(1))) {
                versionRows = list->CountRows();
                CString value;
                list->GetColText(value, 1, list->ExistColText(const_cast<char*>("OS Version"), 0));
                osVersion = value.Get() != nullptr ? value.Get() : "";
                list->GetColText(value, 1, list->ExistColText(const_cast<char*>("Processor"), 0));
                processor = value.Get() != nullptr ? value.Get() : "";
                versionColumns = ColumnsOf(list->GetControl()).titles;
            }
        ZIM_ControlDialog(tabControl)->OS_CloseDlog();
    });
    Mgr().OpenDlogf(0x42, 30012, 0L);
    EXPECT_EQ(title, "Quillmoor");
    EXPECT_EQ(pages, (std::vector<long>{30013, 30015}));
    EXPECT_GE(versionRows, 5) << "version, long version, patch, host and system rows";
    utsname names{};
    ASSERT_EQ(uname(&names), 0);
    EXPECT_EQ(osVersion, std::string(names.sysname) + " " + names.release) << "what the system reports";
    EXPECT_EQ(processor, names.machine);
    EXPECT_EQ(versionColumns, (std::vector<std::string>{"Name", "Value"})) << "in the user's language";
    EXPECT_EQ(Mgr().Count(), 0) << "the pages go with the box";
    EXPECT_EQ(qm_testing::TakeToolkitCensus().windows, 0);
}

TEST_F(FrameworkDialogTest, SettingsPageAsATabPageStoresWhatTheUserSets)
{
    // A settings window of the product's own, whose tab item takes the page from the
    // framework's resources.
    CB_LLArray tree;
    FillDescription(tree, kSettingsID, 500, 200, {{1, kDlogItem_Tab, 10, 10, 190, 490}});
    COS_Dlog* window = Mgr().OpenDlogf(kDlogOpen_FromObj, kSettingsID, reinterpret_cast<long>(&tree), 0L);
    ASSERT_NE(window, nullptr);
    qm_testing::RunPending();
    auto* tabs = dynamic_cast<COS_DlogItem_Uni_Tab*>(window->GetDlogItem(1));
    ASSERT_NE(tabs, nullptr);
    tabs->AddTab(kZIMX_StdPreferencesDlogID, kDlogOpen_FromResource);
    ASSERT_EQ(tabs->CountTabsOW(), 1);
    COS_Dlog* page = tabs->GetDlogOW(0);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->GetResID(), kZIMX_StdPreferencesDlogID);

    auto* popup = dynamic_cast<COS_DlogItem_Uni_Popup*>(page->GetDlogItem(1));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetItemData(popup->GetCurItem()), 1);
    // The user chooses the weekly check and switches the log file on.
    popup->SetCurItem(2);
    page->WAPItemState();
    qm_testing::ClickControl(page->GetDlogItem(3)->GetControl());
    CB_LLArray* prefs = gOS_ZIMMainPtr->GetPreferences();
    EXPECT_EQ(prefs->GetAsArray(kStdPrefs_UpdateArray)->GetValue<long>(kStdPrefs_UpdateInterval, 0), 3);
    EXPECT_EQ(prefs->GetAsArray(kStdPrefs_UpdateArray)->GetValue<long>(kStdPrefs_UpdateAlert, 0), 1);
    EXPECT_EQ(prefs->GetAsArray(kStdPrefs_SwitchArray)->GetValue<long>(kStdPrefs_DebugLog, 0), 1);
    window->OS_CloseDlog();
    qm_testing::RunPending();
}

}  // namespace
}  // namespace binding_test
