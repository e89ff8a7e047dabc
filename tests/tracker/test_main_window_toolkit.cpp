// test_main_window_toolkit.cpp — the product's windows on the toolkit's dialog layer instead of
// the window double: what the main window sets on its picture buttons, information texts and
// progress bar reaches the toolkit controls, the counts of pictures and files found once a
// tick; its items keep to their side of the column
// splitter and never overlap, as described and after each splitter is dragged; its list has
// its ten columns and the user chooses a found file with the check box of column 9; the lists
// of the find-and-replace window and the settings window's search page show their column
// titles in the user's language; its rows sort by their names' code points, and a renamed row
// moves to its new place.
#include <Carbon/Carbon.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "HIToolbox/testing_appearance.h"
#include "HIToolbox/testing_databrowser.h"
#include "HIToolbox/testing_toolkit.h"
#include "carbon/UBaseDialog.h"
#include "carbon/UOS_DlogItem_Mac_Lists.h"
#include "carbon/ZIM_CarbonDialogs.h"
#include "dialog/UOS_DlogMgr.h"
#include "dialog/ZIM_DlogPlatform.h"
#include "IOS_PictureBox.h"
#include "toolkit_test_support.h"
#include "tracker/UDlogControl.h"
#include "tracker/UFindReplaceListWap.h"
#include "tracker/UPrefWap.h"
#include "tracker/USearchCfgTab.h"
#include "tracker/UPictureArray.h"
#include "tracker/UPrefSettings.h"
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

    // The columns of a list item's data browser.
    static std::vector<qm_testing::DataBrowserColumnInfo> Columns(COS_Dlog* window, long item)
    {
        COS_DlogItem_Uni* list = window != nullptr ? window->GetDlogItem(item) : nullptr;
        if (list == nullptr || list->GetControl() == nullptr)
            return {};
        return qm_testing::InspectDataBrowser(list->GetControl()).columns;
    }
    static std::vector<std::string> Titles(const std::vector<qm_testing::DataBrowserColumnInfo>& columns)
    {
        std::vector<std::string> titles;
        for (const qm_testing::DataBrowserColumnInfo& column : columns)
            titles.push_back(column.title);
        return titles;
    }
    // The texts of one column of a list item's rows, as its data browser shows them.
    static std::vector<std::string> ShownTexts(COS_Dlog* window, long item, long column)
    {
        auto* list = window != nullptr ? dynamic_cast<COS_DlogItem_Mac_TreeList*>(window->GetDlogItem(item)) : nullptr;
        std::vector<std::string> texts;
        if (list == nullptr || list->GetControl() == nullptr)
            return texts;
        for (DataBrowserItemID id : qm_testing::DataBrowserRows(list->GetControl())) {
            CWString text;
            list->GetColTextOW(text, list->RowOfID(id), column);
            texts.push_back(text.GetUTF8() != nullptr ? text.GetUTF8() : "");
        }
        return texts;
    }
    // Runs the main window's timer until its machine rests.
    void RunIdle()
    {
        for (int i = 0; i < 200 && mWin->mTimer != nullptr; ++i)
            qm_testing::RunFor(1);
    }

    // The settings of a window the user drives, searching the folder disk alone.
    void SearchFolderOnly(const std::string& disk)
    {
        CPrefSettings& set = mApp->GetPrefSettings();
        tracker_test::HandDrivenWindowSettings(set);
        CWString folder;
        const std::string colon = Colon(disk);
        folder.SetUTF8(const_cast<char*>(colon.c_str()));
        set.AddPathName(folder, 1);
        set.SaveToSet(set.mCurSet);
    }
    // The main window opened, its scan run to rest, its search button pressed and the search
    // run to rest.
    void OpenAndSearch()
    {
        qm_testing::SetModalPassLimit(50);
        mWin = dynamic_cast<CQuillmoorDlog*>(Open(kQuillmoorDlogMain));
        ASSERT_NE(mWin, nullptr);
        RunIdle();
        AddSeconds(1);
        qm_testing::ClickControl(Control(kMainItemSearch));
        RunIdle();
        ASSERT_EQ(mWin->GetDlogControl()->GetMode(), kQMVIdle);
    }

    // One missing picture whose file lies in each of the folders of a disk; the main window
    // opened and its search run to rest; the list's rows for it kept (mList, mTop, mKids).
    void SearchOnePictureFoundIn(std::initializer_list<const char*> folders)
    {
        const std::string disk = mRoot + "/disk";
        for (const char* folder : folders) {
            qm_test::MakeFolders(disk + folder);
            qm_test::WriteFileBytes(disk + folder + "/A.tif", "picture");
        }
        SearchFolderOnly(disk);
        host_sim::Box box;
        box.id = 11;
        box.path = "Gone:old:A.tif";
        box.state = kPictureStateMissing;
        mHost.AddDocument("Work:Catalogue.indd").boxes.push_back(box);
        OpenAndSearch();
        if (HasFatalFailure())
            return;
        // The picture's row, opened, and its found files' rows.
        mList = dynamic_cast<COS_DlogItem_Uni_TreeList*>(mWin->GetDlogItem(kMainItemTreeList));
        ASSERT_NE(mList, nullptr);
        mList->SetupNextItems(nullptr, kTLItems_Children);
        mTop = mList->NextItem();
        ASSERT_NE(mTop, nullptr);
        ASSERT_NE(mWin->RowPicture(mTop), nullptr);
        mList->OpenContainerRemote(mTop);
        mList->SetupNextItems(mTop, kTLItems_Children);
        while (PLItem* kid = mList->NextItem())
            mKids.push_back(kid);
    }
    // The rows, the picture's first, whose check box is on.
    std::vector<PLItem*> Marked()
    {
        std::vector<PLItem*> rows;
        if (mList->GetColValue(mTop, kMainColCheck) != 0)
            rows.push_back(mTop);
        for (PLItem* row : mKids)
            if (mList->GetColValue(row, kMainColCheck) != 0)
                rows.push_back(row);
        return rows;
    }

    CQuillmoorDlog* mWin = nullptr;
    COS_DlogItem_Uni_TreeList* mList = nullptr;
    PLItem* mTop = nullptr;
    std::vector<PLItem*> mKids;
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

// The counting texts are read from the string list once a window, whatever number they show
// and however often: each shows its number, the pictures' text with its tab placeholder
// made two tabs.
long gListTextReads = 0;
void CountListTextRead(CString& text)
{
    ++gListTextReads;
    if (gOS_ZIMMainPtr != nullptr)
        gOS_ZIMMainPtr->ResourceTxtReplace(text);
}

TEST_F(MainWindowOnToolkit, CountingTextsAreReadOnceAWindowAndShowEachNumber)
{
    mWin = dynamic_cast<CQuillmoorDlog*>(Open(kQuillmoorDlogMain));
    ASSERT_NE(mWin, nullptr);
    ZIM_SetResourceTxtReplaceHook(CountListTextRead);
    gListTextReads = 0;
    struct Case {
        long item, index, value;
        const char* shown;
    } const cases[] = {
        {kMainItemPictures, kMainTextPictures, 0, "Pictures:\t\t0"},
        {kMainItemFilesFound, kMainTextFiles, 1, "Files found: 1"},
        {kMainItemPictures, kMainTextPictures, 25, "Pictures:\t\t25"},
        {kMainItemFilesFound, kMainTextFiles, 6, "Files found: 6"},
        {kMainItemPictures, kMainTextPictures, -4711, "Pictures:\t\t-4711"},
        {kMainItemFilesFound, kMainTextFiles, 123456789, "Files found: 123456789"},
    };
    for (const Case& c : cases) {
        mWin->SetStaticTextInfoFromRes(c.item, c.index, c.value);
        EXPECT_EQ(StaticText(c.item), c.shown);
    }
    EXPECT_EQ(gListTextReads, 2) << "one read for each of the two texts";
    // Another window reads them again.
    mWin->OS_CloseCancel();
    mWin = dynamic_cast<CQuillmoorDlog*>(Open(kQuillmoorDlogMain));
    ASSERT_NE(mWin, nullptr);
    gListTextReads = 0;
    mWin->SetStaticTextInfoFromRes(kMainItemFilesFound, kMainTextFiles, 7);
    mWin->SetStaticTextInfoFromRes(kMainItemFilesFound, kMainTextFiles, 8);
    EXPECT_EQ(gListTextReads, 1);
    mWin->OS_CloseCancel();
    mWin = nullptr;
}

// The counts and the progress text change with every tick, and ticks come far more often than
// the window is shown: however often they are set, the window's next display draws each once,
// with the last text set, and nothing is drawn before it.
TEST_F(MainWindowOnToolkit, TickTextsAreDrawnOnceByTheNextDisplay)
{
    mWin = dynamic_cast<CQuillmoorDlog*>(Open(kQuillmoorDlogMain));
    ASSERT_NE(mWin, nullptr);
    WindowRef window = GetControlOwner(Control(kMainItemProgressText));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(IsWindowVisible(window));
    mWin->GetDlogControl()->SetMode(kQMVNextPictureSwap);
    ASSERT_TRUE(IsControlVisible(Control(kMainItemProgressText)));
    ShowControl(Control(kMainItemPictures));
    qm_testing::Redraw(window);
    qm_testing::ClearDrawLog(window);
    for (long current = 1; current <= 5; ++current) {
        mWin->GetDlogControl()->SetProgressBar(current, 5);
        mWin->SetStaticTextInfoFromRes(kMainItemPictures, kMainTextPictures, current * 2);
    }
    auto drawnTexts = [&] {
        std::vector<std::string> texts;
        for (const qm_testing::DrawOp& op : qm_testing::DrawLog(window))
            if (op.text.find(" of ") != std::string::npos || op.text.find("Pictures:") != std::string::npos)
                texts.push_back(op.text);
        std::sort(texts.begin(), texts.end());
        return texts;
    };
    EXPECT_TRUE(drawnTexts().empty());
    EXPECT_EQ(StaticText(kMainItemProgressText), "Relinking picture 5 of 5");
    qm_testing::Redraw(window);
    EXPECT_EQ(drawnTexts(), (std::vector<std::string>{"Pictures:\t\t10", "Relinking picture 5 of 5"}));
}

// Every item of the main window lies on its side of the column splitter and no two items
// overlap: as the description places them on the toolkit's controls, and after the user
// dragged each splitter (the column splitter sideways, the other two up or down).
TEST_F(MainWindowOnToolkit, ItemsKeepToTheirSideOfTheColumnSplitterAndNeverOverlap)
{
    mWin = dynamic_cast<CQuillmoorDlog*>(Open(kQuillmoorDlogMain));
    ASSERT_NE(mWin, nullptr);
    ASSERT_NE(mWin->mFirstShowDone, 0) << "the splitters know their items from the first show on";
    const std::vector<long> left = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 28};
    const std::vector<long> right = {14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 27};
    auto frame = [&](long item) {
        Rect r{};
        GetControlBounds(Control(item), &r);
        return r;
    };
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        const Rect column = frame(kMainItemSplitColumn);
        for (long item : left)
            EXPECT_LE(frame(item).right, column.left) << "item " << item << " reaches into the splitter";
        for (long item : right)
            EXPECT_GE(frame(item).left, column.right) << "item " << item << " reaches into the splitter";
        std::vector<long> all = left;
        all.insert(all.end(), right.begin(), right.end());
        all.push_back(kMainItemSplitColumn);
        for (size_t i = 0; i < all.size(); ++i)
            for (size_t j = i + 1; j < all.size(); ++j) {
                Rect a = frame(all[i]), b = frame(all[j]);
                bool overlap = a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
                EXPECT_FALSE(overlap) << "items " << all[i] << " and " << all[j] << ": (" << a.top << "," << a.left
                                      << "," << a.bottom << "," << a.right << ") and (" << b.top << "," << b.left
                                      << "," << b.bottom << "," << b.right << ")";
            }
    };
    check("as described");

    // The user drags a splitter from its middle by (dv, dh): the toolkit's track event to the
    // splitter's control, then the scripted mouse.
    auto drag = [&](long item, short dv, short dh) {
        Rect r = frame(item);
        Point from{static_cast<short>((r.top + r.bottom) / 2), static_cast<short>((r.left + r.right) / 2)};
        Point to{static_cast<short>(from.v + dv), static_cast<short>(from.h + dh)};
        qm_testing::QueueMouseTrack({to, to});
        ControlRef control = Control(item);
        EventRef track = nullptr;
        CreateEvent(nullptr, kEventClassControl, kEventControlTrack, 0, 0, &track);
        SetEventParameter(track, kEventParamDirectObject, typeControlRef, sizeof control, &control);
        SetEventParameter(track, kEventParamMouseLocation, typeQDPoint, sizeof from, &from);
        EXPECT_EQ(SendEventToEventTarget(track, GetControlEventTarget(control)), noErr);
        ReleaseEvent(track);
        Rect moved = frame(item);
        EXPECT_EQ(moved.left - r.left, dh) << "splitter " << item;
        EXPECT_EQ(moved.top - r.top, dv) << "splitter " << item;
    };
    drag(kMainItemSplitColumn, 0, -100);
    check("column splitter dragged to the left");
    drag(kMainItemSplitColumn, 0, 150);
    check("column splitter dragged to the right");
    drag(kMainItemSplitPreview, 60, 0);
    check("preview splitter dragged down");
    drag(kMainItemSplitList, -80, 0);
    check("list splitter dragged up");
}

TEST_F(MainWindowOnToolkit, TheListHasItsTenColumnsInTheUsersLanguage)
{
    struct Case {
        long language;
        std::vector<std::string> titles;
    } const cases[] = {
        {1, {"Dateiname", "Treffer", "Gr\xC3\xB6\xC3\x9F" "e", "Format", "Farbmodell", "Aufl\xC3\xB6sung", "Vorschau",
             "Datei", "Status", "Wahl"}},
        {2, {"File name", "Found", "Size", "Format", "Colour", "Resolution", "Preview", "File", "Status", "Use"}},
    };
    for (const Case& c : cases) {
        mApp->AppSetlanguage(c.language, nullptr);
        mWin = dynamic_cast<CQuillmoorDlog*>(Open(kQuillmoorDlogMain));
        ASSERT_NE(mWin, nullptr);
        std::vector<qm_testing::DataBrowserColumnInfo> columns = Columns(mWin, kMainItemTreeList);
        EXPECT_EQ(Titles(columns), c.titles) << c.language;
        ASSERT_EQ(columns.size(), 10u);
        // The widths are the description's shares of the list's width; the last column takes
        // the rest.
        Rect frame{};
        GetControlBounds(Control(kMainItemTreeList), &frame);
        const long room = frame.right - frame.left - 20;
        const long percents[] = {24, 7, 14, 8, 8, 9, 10, 8, 6};
        long used = 0;
        for (size_t col = 0; col < 9; ++col) {
            const long width = static_cast<long>(static_cast<float>(room) / 100.0f * static_cast<float>(percents[col]));
            EXPECT_EQ(columns[col].width, width) << "column " << col;
            used += width;
        }
        EXPECT_EQ(columns[9].width, room - used);
        // The file names open and close their pictures' rows; the preview and the status are
        // pictures, the last column a check box.
        qm_testing::DataBrowserInfo browser = qm_testing::InspectDataBrowser(Control(kMainItemTreeList));
        EXPECT_EQ(browser.disclosureColumn, static_cast<DataBrowserPropertyID>(kListColumnProperty + kMainColName));
        for (long col = 0; col < 10; ++col) {
            auto* list = dynamic_cast<COS_DlogItem_Mac_TreeList*>(mWin->GetDlogItem(kMainItemTreeList));
            ASSERT_NE(list, nullptr);
            long kind = col == kMainColName                                  ? kTLKind_TreeText
                        : col == kMainColPreview || col == kMainColStatus ? kTLKind_Picture
                        : col == kMainColCheck                              ? kTLKind_Check
                                                                            : kTLKind_Text;
            EXPECT_EQ(list->KindOf(col), kind) << "column " << col;
        }
        mWin->OS_CloseCancel();
        mWin = nullptr;
        qm_testing::RunPending();
    }
}

TEST_F(MainWindowOnToolkit, TheCheckBoxOfAFoundFileChoosesItAndUncheckingLeavesNone)
{
    // One picture whose file is found twice on the disk.
    SearchOnePictureFoundIn({"/x", "/y"});
    ASSERT_FALSE(HasFatalFailure());

    ControlRef browser = Control(kMainItemTreeList);
    PLItem* top = mTop;
    CPictureArray* picture = mWin->RowPicture(top);
    const std::vector<PLItem*>& kids = mKids;
    ASSERT_EQ(kids.size(), 2u);
    auto checked = [&] { return Marked(); };
    auto click = [&](PLItem* row) {
        qm_testing::ClickDataBrowserCell(browser, reinterpret_cast<DataBrowserItemID>(row),
                                         kListColumnProperty + kMainColCheck);
    };
    // The search chose one of the files; the user checks the other one instead: it becomes
    // the chosen one, alone.
    ASSERT_NE(picture->mCurUsedPic, nullptr);
    PLItem* other = mWin->RowRecord(kids[0]) == picture->mCurUsedPic ? kids[1] : kids[0];
    click(other);
    EXPECT_EQ(checked(), std::vector<PLItem*>{other});
    EXPECT_EQ(picture->mCurUsedPic, mWin->RowRecord(other));
    // Unchecking it leaves the picture without a chosen file.
    click(other);
    EXPECT_EQ(checked(), std::vector<PLItem*>{});
    EXPECT_EQ(picture->mCurUsedPic, nullptr);
    mWin->OS_CloseCancel();
    mWin = nullptr;
}

// The rows sort by their names' code points as the toolkit's list keeps them: capitals before
// small letters, digits as characters ("a10" before "a9"), a prefix first, equal names equal,
// letters beyond ASCII after it, and a character beyond 16 bits after every one within them
// (whose UTF-16 units alone would sort it before a full-width letter). A row whose name
// changes moves to its new place.
TEST_F(MainWindowOnToolkit, RowsSortByTheirNamesCodePointsAndARenamedRowMoves)
{
    CPrefSettings& set = mApp->GetPrefSettings();
    tracker_test::HandDrivenWindowSettings(set);
    // Boxes of one file name share a row: equal names are asked of the window below.
    const std::vector<std::string> names = {
        "b.tif", "B.tif", "a10.tif", "a9.tif", "a.tif", "A.tiff", "A.tif",
        "\xC3\xA9.tif", "z.tif", "\xEF\xBC\xA1.tif", "\xF0\x9F\x98\x80.tif",
    };
    host_sim::Document& document = mHost.AddDocument("Work:Catalogue.indd");
    for (size_t i = 0; i < names.size(); ++i) {
        host_sim::Box box;
        box.id = static_cast<long>(100 + i);
        box.path = "Gone:f" + std::to_string(i) + ":" + names[i];
        box.state = kPictureStateMissing;
        document.boxes.push_back(box);
    }
    qm_testing::SetModalPassLimit(50);
    mWin = dynamic_cast<CQuillmoorDlog*>(Open(kQuillmoorDlogMain));
    ASSERT_NE(mWin, nullptr);
    RunIdle();

    ControlRef browser = Control(kMainItemTreeList);
    auto* list = dynamic_cast<COS_DlogItem_Mac_TreeList*>(mWin->GetDlogItem(kMainItemTreeList));
    ASSERT_NE(list, nullptr);
    auto shown = [&] { return ShownTexts(mWin, kMainItemTreeList, kMainColName); };
    // The list opens from the smallest name to the greatest.
    const std::vector<std::string> before = shown();
    ASSERT_EQ(before, (std::vector<std::string>{"A.tif", "A.tiff", "B.tif", "a.tif", "a10.tif", "a9.tif", "b.tif",
                                                "z.tif", "\xC3\xA9.tif", "\xEF\xBC\xA1.tif", "\xF0\x9F\x98\x80.tif"}));

    auto name = [&](PLItem* row, const std::string& utf8) {
        CWString text;
        text.SetUTF8(const_cast<char*>(utf8.c_str()));
        list->SetColText(text, row, kMainColName, 0);
    };
    // Pairs asked of the window directly, with empty names: a before b, b before a, or neither.
    PLItem* a = list->RowOfID(qm_testing::DataBrowserRows(browser)[0]);
    PLItem* b = list->RowOfID(qm_testing::DataBrowserRows(browser)[1]);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const struct {
        const char* nameA;
        const char* nameB;
    } pairs[] = {
        {"", ""},  {"", "a"},  {"a", "A"},  {"same", "same"},  {"A.tif", "A.tiff"},  {"a10", "a9"},
        {"\xC3\xA9", "z"},  {"\xF0\x9F\x98\x80", "\xEF\xBC\xA1"},  {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x81"},
        // Longer names that agree for a while: a difference in each block of four units, a
        // name that is the beginning of the other at and off a block's end.
        {"pic12345.png", "pic12346.png"},  {"Zbcdefgh", "abcdefgh"},  {"abcdXfgh", "abcdefgh"},
        {"abcdefgh", "abcdefghi"},  {"abcdefg", "abcdefgh"},  {"abcdefgh", "abcdefgh"},
        {"abcdefghijk\xC3\xA9", "abcdefghijkz"},  {"abcdefghijklm", "abcdefghijklM"},
    };
    for (const auto& p : pairs) {
        name(a, p.nameA);
        name(b, p.nameB);
        const int order = std::strcmp(p.nameA, p.nameB);
        EXPECT_EQ(mWin->TreeListSortItem(kMainItemTreeList, a, b, kMainColName), order > 0 ? 1 : 0)
            << p.nameA << " after " << p.nameB;
        EXPECT_EQ(mWin->TreeListSortItem(kMainItemTreeList, b, a, kMainColName), order < 0 ? 1 : 0)
            << p.nameB << " after " << p.nameA;
    }
    // The first two rows named as they were: the list is as before.
    for (auto [row, text] : {std::pair{a, before[0]}, std::pair{b, before[1]}})
        name(row, text);
    ASSERT_EQ(shown(), before);

    // The first row renamed to sort at the other end moves there when the list next sorts (a
    // row added); the others keep their order.
    const std::string renamed = "\xF4\x8F\xBF\xBD.tif";
    name(a, renamed);
    PLItem* added = list->AddRow(nullptr, kTLPos_Append, 0, nullptr);
    ASSERT_NE(added, nullptr);
    name(added, "m.tif");
    EXPECT_EQ(shown(), (std::vector<std::string>{"A.tiff", "B.tif", "a.tif", "a10.tif", "a9.tif", "b.tif", "m.tif",
                                                 "z.tif", "\xC3\xA9.tif", "\xEF\xBC\xA1.tif", "\xF0\x9F\x98\x80.tif",
                                                 renamed}));
    EXPECT_EQ(list->RowOfID(qm_testing::DataBrowserRows(browser).back()), a);
    mWin->OS_CloseCancel();
    mWin = nullptr;
}

// A picture found three times: whichever found file becomes the used one after an assignment
// is the only row marked, the picture's own row is not, and marking them, like finding the
// selected row, asks the list without a memory block (the rows are not copied out).
TEST_F(MainWindowOnToolkit, AnAssignedFileIsTheOnlyMarkedRowAndTheSelectedRowIsFoundDirectly)
{
    SearchOnePictureFoundIn({"/x", "/y", "/z"});
    ASSERT_FALSE(HasFatalFailure());

    COS_DlogItem_Uni_TreeList* list = mList;
    PLItem* top = mTop;
    CPictureArray* picture = mWin->RowPicture(top);
    const std::vector<PLItem*>& kids = mKids;
    ASSERT_EQ(kids.size(), 3u);
    auto marked = [&] { return Marked(); };
    auto usedRow = [&] {
        for (PLItem* kid : kids)
            if (mWin->RowRecord(kid) == picture->mCurUsedPic)
                return kid;
        return static_cast<PLItem*>(nullptr);
    };
    // The search's assignment marks the file it chose, alone.
    ASSERT_NE(usedRow(), nullptr);
    EXPECT_EQ(marked(), std::vector<PLItem*>{usedRow()});
    // Each child in turn, from the last to the first so that every earlier mark must go.
    for (PLItem* used : {kids[2], kids[0], kids[1]}) {
        mWin->UpdateUsedPicture(top, used);
        EXPECT_EQ(marked(), std::vector<PLItem*>{used});
    }
    // Assigning again marks the chosen file again and only it.
    mWin->AssignPicture();
    EXPECT_EQ(marked(), std::vector<PLItem*>{usedRow()});
    // A row marked by mistake, the picture's own among them, is cleared by the next marking.
    list->SetColValue(1, top, kMainColCheck);
    list->SetColValue(1, kids[2], kMainColCheck);
    qm_testing::FailNextAllocations(1);
    mWin->UpdateUsedPicture(top, kids[0]);
    EXPECT_EQ(qm_testing::PendingAllocationFailures(), 1);
    qm_testing::FailNextAllocations(0);
    EXPECT_EQ(marked(), std::vector<PLItem*>{kids[0]});

    // The selected row, a child or the picture's, is found without a block either.
    for (PLItem* row : {kids[1], top}) {
        list->SelOnlyThisRow(row);
        qm_testing::FailNextAllocations(1);
        list->SetupNextSelRow();
        EXPECT_EQ(list->NextSelRow(), row);
        EXPECT_EQ(list->NextSelRow(), nullptr);
        EXPECT_EQ(qm_testing::PendingAllocationFailures(), 1);
        qm_testing::FailNextAllocations(0);
    }
    mWin->OS_CloseCancel();
    mWin = nullptr;
}

// Files dropped on the list through the toolkit go to the selected picture alone, once: the
// dialog layer hands a drop over in both its text forms, and the selected row is the one the
// list shows selected even when a walk of the rows was left unfinished before (as the window's
// choice of its first row leaves one). A dropped file that is no picture is looked at once
// and leaves every choice as it was.
TEST_F(MainWindowOnToolkit, ADroppedFileGoesToTheSelectedPictureAloneAndOnce)
{
    const std::string disk = mRoot + "/disk";
    qm_test::MakeFolders(disk + "/found");
    host_sim::Document& document = mHost.AddDocument("Work:Catalogue.indd");
    long id = 11;
    for (const char* name : {"A.tif", "B.tif"}) {
        qm_test::WriteFileBytes(disk + "/found/" + name, "picture");
        host_sim::Box box;
        box.id = id++;
        box.path = std::string("Gone:old:") + name;
        box.state = kPictureStateMissing;
        document.boxes.push_back(box);
    }
    const std::string dropped = mRoot + "/dropped/A.tif";
    const std::string notPicture = mRoot + "/dropped/noise.tif";
    qm_test::MakeFolders(mRoot + "/dropped");
    qm_test::WriteFileBytes(dropped, "picture");
    qm_test::WriteFileBytes(notPicture, "noise");
    mHost.mUnreadableFiles.insert(Colon(notPicture));
    SearchFolderOnly(disk);
    OpenAndSearch();
    ASSERT_FALSE(HasFatalFailure());
    auto* list = dynamic_cast<COS_DlogItem_Uni_TreeList*>(mWin->GetDlogItem(kMainItemTreeList));
    ASSERT_NE(list, nullptr);
    std::vector<PLItem*> tops;
    list->SetupNextItems(nullptr, kTLItems_Children);
    while (PLItem* row = list->NextItem())
        tops.push_back(row);
    ASSERT_EQ(tops.size(), 2u);
    CPictureArray* a = mWin->RowPicture(tops[0]);
    CPictureArray* b = mWin->RowPicture(tops[1]);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(a->mCurUsedPic, nullptr);
    CB_LLArray* bChoice = b->mCurUsedPic;
    ASSERT_NE(bChoice, nullptr);
    auto choice = [](CPictureArray* picture) {
        CWString path;
        if (picture->mCurUsedPic != nullptr)
            picture->mCurUsedPic->GetAsCWString(kFilePath, path);
        return Utf8(path);
    };

    // The first row is selected, and a walk over the rows stops at it.
    list->SelOnlyThisRow(tops[0]);
    list->SetupNextItems(nullptr, kTLItems_Children);
    ASSERT_EQ(list->NextItem(), tops[0]);
    Rect bounds{};
    GetControlBounds(Control(kMainItemTreeList), &bounds);
    const Point inside{static_cast<short>((bounds.top + bounds.bottom) / 2), static_cast<short>((bounds.left + bounds.right) / 2)};
    ASSERT_EQ(qm_testing::DragFiles(GetControlOwner(Control(kMainItemTreeList)), {inside}, {dropped}), noErr);
    EXPECT_EQ(choice(a), Colon(dropped));
    EXPECT_EQ(a->CountFiles(), 2);
    EXPECT_EQ(b->mCurUsedPic, bChoice) << "the picture not selected took the file";
    EXPECT_EQ(b->CountFiles(), 1);

    // The host is asked about the file that is no picture once: the drop is taken once.
    const long asked = mHost.mImageInfoRequests;
    ASSERT_EQ(qm_testing::DragFiles(GetControlOwner(Control(kMainItemTreeList)), {inside}, {notPicture}), noErr);
    EXPECT_EQ(mHost.mImageInfoRequests - asked, 1);
    EXPECT_EQ(choice(a), Colon(dropped)) << "the choice made before stays";
    EXPECT_EQ(a->CountFiles(), 2);
    EXPECT_EQ(b->mCurUsedPic, bChoice);
    mWin->OS_CloseCancel();
    mWin = nullptr;
}

// A picture found once: marking its file, by the search's assignment or by hand, lists none of
// the picture's rows; with a second file found the list walks them again so that the other
// file's mark goes.
TEST_F(MainWindowOnToolkit, APictureFoundOnceIsMarkedWithoutAWalkOfItsRows)
{
    SearchOnePictureFoundIn({"/x"});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(mKids.size(), 1u);
    auto* list = dynamic_cast<COS_DlogItem_Mac_TreeList*>(mList);
    ASSERT_NE(list, nullptr);
    PLItem* kid = mKids[0];
    EXPECT_EQ(Marked(), std::vector<PLItem*>{kid});
    const size_t listings = list->CountRowListings();
    list->SetColValue(1, mTop, kMainColCheck);
    list->SetColValue(0, kid, kMainColCheck);
    mWin->AssignPicture();
    EXPECT_EQ(Marked(), std::vector<PLItem*>{kid});
    mWin->UpdateUsedPicture(mTop, kid);
    EXPECT_EQ(Marked(), std::vector<PLItem*>{kid});
    EXPECT_EQ(list->CountRowListings(), listings);

    // A second row under the picture, marked: marking the first clears it.
    PLItem* other = list->AddRow(mTop, kTLPos_Append, 0, nullptr);
    ASSERT_NE(other, nullptr);
    list->SetColValue(1, other, kMainColCheck);
    mWin->UpdateUsedPicture(mTop, kid);
    EXPECT_EQ(list->GetColValue(other, kMainColCheck), 0);
    EXPECT_EQ(list->GetColValue(kid, kMainColCheck), 1);
    EXPECT_GT(list->CountRowListings(), listings);
    mWin->OS_CloseCancel();
    mWin = nullptr;
}

// A found file's row reaches the browser as one change, its add, with its cells all written
// before the browser reads them; only the chosen file's check mark is told as an update. The
// picture's row is told of each file counted. The cells show what the search found.
TEST_F(MainWindowOnToolkit, EachFoundFilesRowIsOneChangeToTheBrowser)
{
    SearchOnePictureFoundIn({"/x", "/y", "/z"});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(mKids.size(), 3u);
    ControlRef browser = Control(kMainItemTreeList);
    const auto updates = qm_testing::InspectDataBrowser(browser).updates;
    auto told = [&](PLItem* row) {
        return std::count_if(updates.begin(), updates.end(), [&](const auto& update) {
            return update.first == reinterpret_cast<DataBrowserItemID>(row);
        });
    };
    auto shown = [&](PLItem* row, long col) {
        return qm_testing::DataBrowserCellText(browser, reinterpret_cast<DataBrowserItemID>(row),
                                               kListColumnProperty + col);
    };
    CPictureArray* picture = mWin->RowPicture(mTop);
    for (PLItem* kid : mKids) {
        const bool chosen = mWin->RowRecord(kid) == picture->mCurUsedPic;
        EXPECT_EQ(told(kid), chosen ? 1 : 0) << (chosen ? "the chosen file" : "another file");
        EXPECT_EQ(shown(kid, kMainColName), "A.tif");
        EXPECT_EQ(shown(kid, kMainColCount), "1");
    }
    EXPECT_EQ(shown(mTop, kMainColCount), "3");
    EXPECT_LE(told(mTop), 3 + 1) << "each file counted, its status icon";
    mWin->OS_CloseCancel();
    mWin = nullptr;
}

// The counts of pictures and files found are shown once a tick, as the tick leaves them: the
// texts drawn during a box scan of 25 pictures (at most 10 a tick) and a search that finds 6
// files (at most 2 a tick) are those of the tick ends, not one for each picture or file.
TEST_F(MainWindowOnToolkit, FoundCountsAreShownOnceATick)
{
    const std::string disk = mRoot + "/disk";
    qm_test::MakeFolders(disk);
    host_sim::Document& document = mHost.AddDocument("Work:Catalogue.indd");
    for (int i = 0; i < 25; ++i) {
        const std::string name = "P" + std::to_string(10 + i) + ".tif";
        if (i < 6)
            qm_test::WriteFileBytes(disk + "/" + name, "picture");
        host_sim::Box box;
        box.id = 100 + i;
        box.path = "Gone:old:" + name;
        box.state = kPictureStateMissing;
        document.boxes.push_back(box);
    }
    SearchFolderOnly(disk);

    qm_testing::SetModalPassLimit(50);
    mWin = dynamic_cast<CQuillmoorDlog*>(Open(kQuillmoorDlogMain));
    ASSERT_NE(mWin, nullptr);
    struct Seen {
        ControlRef control;
        std::vector<std::string> texts;
    } pictures{Control(kMainItemPictures), {}}, files{Control(kMainItemFilesFound), {}};
    const EventTypeSpec kDraw = {kEventClassControl, kEventControlDraw};
    for (Seen* seen : {&pictures, &files})
        InstallControlEventHandler(
            seen->control,
            [](EventHandlerCallRef, EventRef, void* data) -> OSStatus {
                auto* s = static_cast<Seen*>(data);
                CFStringRef value = nullptr;
                GetControlData(s->control, 0, kControlStaticTextCFStringTag, sizeof value, &value, nullptr);
                const std::string text = qm_test::TakeText(value);
                if (s->texts.empty() || s->texts.back() != text)
                    s->texts.push_back(text);
                return eventNotHandledErr;   // the control still draws itself
            },
            1, &kDraw, seen, nullptr);
    RunIdle();
    AddSeconds(1);
    qm_testing::ClickControl(Control(kMainItemSearch));
    RunIdle();
    ASSERT_EQ(mWin->GetDlogControl()->GetMode(), kQMVIdle);
    ASSERT_FALSE(pictures.texts.empty());
    EXPECT_NE(pictures.texts.back().find("25"), std::string::npos) << pictures.texts.back();
    EXPECT_LE(pictures.texts.size(), 1u + 3u) << "0, then at most one text for each of 3 ticks";
    ASSERT_FALSE(files.texts.empty());
    EXPECT_NE(files.texts.back().find('6'), std::string::npos) << files.texts.back();
    EXPECT_LE(files.texts.size(), 1u + 3u) << "0, then one text for each tick of 2 matches";
    mWin->OS_CloseCancel();
    mWin = nullptr;
}

TEST_F(MainWindowOnToolkit, TheOtherWindowsListsShowTheirColumnTitles)
{
    mApp->AppSetlanguage(1, nullptr);
    COS_Dlog* find = Open(kQuillmoorDlogFindReplace);
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(Titles(Columns(find, kFRItem_List)), (std::vector<std::string>{"Pfad", "Status"}));
    find->OS_CloseCancel();
    qm_testing::RunPending();

    mApp->AppSetlanguage(2, nullptr);
    long result = 0;
    COS_Dlog* settings = Open(kQuillmoorDlogSettings, reinterpret_cast<long>(&result));
    ASSERT_NE(settings, nullptr);
    COS_Dlog* page = ZIM_GetDlogMgr()->FindDlogByResID(kQuillmoorDlogSearchTab);
    EXPECT_EQ(Titles(Columns(page, kSearchItem_Folders)), (std::vector<std::string>{"Folder", ""}));
    // The folders' found and missing marks are pictures.
    auto* folders = page != nullptr ? dynamic_cast<COS_DlogItem_Mac_TreeList*>(page->GetDlogItem(kSearchItem_Folders)) : nullptr;
    ASSERT_NE(folders, nullptr);
    EXPECT_EQ(folders->KindOf(1), kTLKind_Picture);
    settings->OS_CloseCancel();
    qm_testing::RunPending();
}

// The find-and-replace window's list and the search page's folder list open on the real
// binding from the smallest text to the greatest, as the main window's list does.
TEST_F(MainWindowOnToolkit, TheOtherWindowsListsOpenFromTheSmallestText)
{
    host_sim::Document& document = mHost.AddDocument("Work:Catalogue.indd");
    long id = 100;
    for (const char* path : {"Disk:b.tif", "Disk:c.tif", "Disk:B.tif", "Disk:a.tif"}) {
        host_sim::Box box;
        box.id = id++;
        box.path = path;
        box.state = kPictureStateMissing;
        document.boxes.push_back(box);
    }
    COS_Dlog* find = Open(kQuillmoorDlogFindReplace);
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(ShownTexts(find, kFRItem_List, 0),
              (std::vector<std::string>{"Disk:B.tif", "Disk:a.tif", "Disk:b.tif", "Disk:c.tif"}));
    find->OS_CloseCancel();
    qm_testing::RunPending();

    CPrefSettings& set = mApp->GetPrefSettings();
    set.RemoveAllPathNames();
    for (const char* folder : {"Disk:b", "Disk:c", "Disk:B", "Disk:a"}) {
        CWString path;
        path.SetUTF8(const_cast<char*>(folder));
        set.AddPathName(path, 1);
    }
    long result = 0;
    COS_Dlog* settings = Open(kQuillmoorDlogSettings, reinterpret_cast<long>(&result));
    ASSERT_NE(settings, nullptr);
    COS_Dlog* page = ZIM_GetDlogMgr()->FindDlogByResID(kQuillmoorDlogSearchTab);
    EXPECT_EQ(ShownTexts(page, kSearchItem_Folders, 0),
              (std::vector<std::string>{"Disk:B", "Disk:a", "Disk:b", "Disk:c"}));
    settings->OS_CloseCancel();
    qm_testing::RunPending();
}

// The settings window's tab bar is its four picture buttons: the tab item shows no tabs of its
// own above them, so the pages are chosen only through the buttons.
TEST_F(MainWindowOnToolkit, TheSettingsWindowsTabItemHasNoTabsOfItsOwn)
{
    long result = 0;
    COS_Dlog* settings = Open(kQuillmoorDlogSettings, reinterpret_cast<long>(&result));
    ASSERT_NE(settings, nullptr);
    COS_DlogItem_Uni* tab = settings->GetDlogItem(2);
    ASSERT_NE(tab, nullptr);
    ControlKind kind{};
    ASSERT_EQ(GetControlKind(tab->GetControl(), &kind), noErr);
    EXPECT_NE(kind.kind, static_cast<OSType>(kControlKindTabs));
    EXPECT_EQ(kind.kind, static_cast<OSType>(kControlKindUserPane));
    settings->OS_CloseCancel();
    qm_testing::RunPending();
}

}  // namespace
