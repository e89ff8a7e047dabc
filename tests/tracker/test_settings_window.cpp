// The settings window over HostSim: the result its opener gets after acceptance with the save
// question answered either way, the tab buttons' pictures, the wildcard trap, the folder list
// (chooser, drop, remove, moves) and the enabling rules of the four pages.
#include <HIToolbox/testing_alerts.h>
#include <HIToolbox/testing_navigation.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dialog/UOS_DlogMgr.h"
#include "foundation/UOS_StringResource.h"
#include "foundation/UWString.h"
#include "tracker/UAutomatisationCfgTab.h"
#include "tracker/UDocCfgTab.h"
#include "tracker/UMiscCfgTab.h"
#include "tracker/UPrefSettings.h"
#include "tracker/UPrefWap.h"
#include "tracker/USearchCfgTab.h"
#include "window_sim.h"

using namespace window_sim;
using dlg_test::FakeBtn;
using dlg_test::FakeCheck;
using dlg_test::FakeEdit;
using dlg_test::FakePopup;
using dlg_test::FakeTab;

namespace {

// The message box's answers to the question whether a changed set is saved, and its flags.
constexpr short kYes = 5;
constexpr short kNo = 6;
// The match is on the exact flag value, so a notice with other flags, such as the 0x102 box of the
// wildcard rule, does not count as a question.
constexpr long kQuestionFlags = 0x110;

// The questions asked since the messages were last cleared.
long Questions()
{
    long n = 0;
    for (const Message& m : Messages())
        n += m.flags == kQuestionFlags ? 1 : 0;
    return n;
}

// Each test starts from the same record: three existing folders stored in set 0 and no pending
// change. The tests then work the window through simulated controls and compare three places: the
// controls, the live record behind mSettings, and the result the opener receives.
class SettingsWindow : public WindowTest {
public:
    void SetUp() override
    {
        WindowTest::SetUp();
        // One open document is what makes the "all documents" case below give the same scan as the
        // current document.
        mHost.AddDocument("Disk:a.lhd");
        mSettings = &mApp->GetPrefSettings();
        // The folders really exist on disk, and mFolders keeps their colon-separated paths in list
        // order, so row n of a fresh window is mFolders[n].
        for (const char* name : {"one", "two", "three"}) {
            qm_test::MakeFolders(mRoot + "/folders/" + name);
            mFolders.push_back(Colon(mRoot + "/folders/" + name));
        }
        // The drop test uses this file to show that a dropped file stands for the folder it lies
        // in.
        qm_test::WriteFileBytes(mRoot + "/folders/two/pic.tif", "II*");
        tracker_test::NeutralScanSettings(*mSettings);
        // Set after the neutral defaults so that these values win. Tests build on them: a click on
        // the ask check takes mAskAssign from 0 to 1, and the DPI edit opens with "300".
        mSettings->mShowPictureInformation = 1;
        mSettings->mAskAssign = 0;
        mSettings->mDPI = 300;
        mSettings->RemoveAllPathNames();
        for (const std::string& f : mFolders) {
            CWString path;
            path.SetUTF8(const_cast<char*>(f.c_str()));
            mSettings->AddPathName(path, 1);
        }
        // The stored copy must be made after all the values and paths are in the record, because
        // it is what a declined or cancelled change goes back to.
        mSettings->SaveToSet(0);
        // Without a clean flag the save question could come from this preparation instead of from
        // the change a test makes.
        mSettings->mSetDirty = 0;
        Messages().clear();
    }
    void TearDown() override
    {
        // The fixture does not own the window, so the pointer is dropped before the base class
        // takes the environment down.
        mWin = nullptr;
        WindowTest::TearDown();
    }

    // Opens the window the way its real opener does, passing the address of the result as the open
    // parameter. The window reports through that address, so the variable has to live as long as
    // the window; a fixture member does.
    CPrefWap* OpenWindow()
    {
        mResult = 0;  // as the opener sets it
        // The cast yields null when another kind of window comes back. EXPECT only records that
        // failure and goes on, so callers that use the window wrap the call in ASSERT_NE.
        mWin = dynamic_cast<CPrefWap*>(Open(kQuillmoorDlogSettings, reinterpret_cast<long>(&mResult)));
        EXPECT_NE(mWin, nullptr);
        return mWin;
    }
    // Gives a page by its tab position: 0 search, 1 document, 2 automation, 3 misc. An index past
    // the last page gives null; it must not be negative, since only the upper end is checked. The
    // pointer is good only while the window is open.
    COS_Dlog* Page(long index)
    {
        FakeTab* tab = Item<FakeTab>(mWin, 2);
        return tab != nullptr && index < static_cast<long>(tab->mPages.size()) ? tab->mPages[static_cast<size_t>(index)]
                                                                               : nullptr;
    }
    // The window's acceptance, and its close box.
    void Accept()
    {
        // Goes straight to the acceptance, whereas CloseBox() goes through the close query. Both
        // run as an event of the simulated loop, and tests count the open windows right
        // afterwards.
        loop::Event([&] { mWin->OS_CloseOK(); });
    }
    void CloseBox()
    {
        loop::Event([&] { mWin->OS_CloseQuery(); });
    }
    // Lists the first column from top to bottom and adds "*" to a selected row, so one comparison
    // checks order and selection together: {b*, a, c} means b is first and is the only selected
    // row.
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        SimTreeList* list = Folders();
        for (PLItem* r : list->Rows())
            rows.push_back(list->Text(r, 0) + (list->IsRowSelected(r) != 0 ? "*" : ""));
        return rows;
    }
    // Reads the folders from the record instead of the list, to show that a change in the list was
    // written through. SetupNextPath() has to come first because the record itself keeps the
    // position of the walk; the valid flag is read but not returned.
    std::vector<std::string> RecordFolders()
    {
        std::vector<std::string> folders;
        mSettings->SetupNextPath();
        CWString path;
        long valid = 0;
        while (mSettings->NextPath(path, valid))
            folders.push_back(Utf8(path));
        return folders;
    }
    SimTreeList* Folders() { return Item<SimTreeList>(Page(0), kSearchItem_Folders); }
    // Selects rows by index and then has the page work out its item states, so that Up, Down and
    // Remove match the new selection before a test presses or checks them.
    void SelectRows(std::initializer_list<size_t> rows)
    {
        Folders()->Select(rows);
        Page(0)->WAPItemState();
    }

    CPrefSettings* mSettings = nullptr;
    CPrefWap* mWin = nullptr;
    int32_t mResult = 0;
    std::vector<std::string> mFolders;
};

// Runs a table of changes through open, change and accept. The result tells the opener how much
// work to repeat: nothing, a disk search or a box scan.
TEST_F(SettingsWindow, AcceptanceAsksForAChangedSetAndTellsWhatMustBeRedone)
{
    struct Case {
        const char* what;
        std::function<void(SettingsWindow*)> change;
        short answer;  // 0: no question expected
        int32_t result;
    };
    // The rows depend on their order, because a saved case is the starting point of the next. A
    // new row that saves folder changes shifts the row indices used after it and the final check
    // below.
    const Case cases[] = {
        {"nothing", [](SettingsWindow*) {}, 0, kPrefResult_NotSaved},
        {"question only", [](SettingsWindow* t) { Click(t->Page(3), kMiscItem_AskAssign); }, kYes, kPrefResult_Saved},
        {"declined", [](SettingsWindow* t) { Click(t->Page(3), kMiscItem_AskAssign); }, kNo, kPrefResult_NotSaved},
        {"suffix", [](SettingsWindow* t) { Click(t->Page(0), kSearchItem_IgnoreSuffix); }, kYes, kPrefResult_BoxScan},
        {"master pages", [](SettingsWindow* t) { Click(t->Page(1), kDocItem_MasterPages); }, kYes, kPrefResult_BoxScan},
        // With one document open, current and all documents give the same scan.
        {"all documents", [](SettingsWindow* t) { Click(t->Page(1), kDocItem_AllDocs); }, kYes, kPrefResult_Saved},
        {"last modified", [](SettingsWindow* t) { Click(t->Page(2), kAutoItem_LastModified); }, kYes,
         kPrefResult_DiskSearch},
        // The pattern counts for the disk search only while the wildcard search is on.
        {"pattern, wildcard off", [](SettingsWindow* t) { Type(t->Page(0), kSearchItem_Pattern, "P*"); }, kYes,
         kPrefResult_Saved},
        {"folder removed",
         [](SettingsWindow* t) {
             // The list is one, two, three here, so row 1 is "two" and one, three remain.
             t->SelectRows({1});
             Press(t->Page(0), kSearchItem_Remove);
         },
         kYes, kPrefResult_DiskSearch},
        {"folder moved",
         [](SettingsWindow* t) {
             // After the removal above, row 1 is "three"; moving it up gives three, one. A new
             // order alone is enough to ask for another disk search.
             t->SelectRows({1});
             Press(t->Page(0), kSearchItem_Up);
         },
         kYes, kPrefResult_DiskSearch},
        {"folders and suffix",
         [](SettingsWindow* t) {
             // Row 0 is now "three", so only "one" remains. The folder change alone would ask for
             // a disk search, but the case check also needs a box scan, and the box scan is the
             // result reported.
             t->SelectRows({0});
             Press(t->Page(0), kSearchItem_Remove);
             Click(t->Page(0), kSearchItem_Case);
         },
         kYes, kPrefResult_BoxScan},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that the count of questions below belongs to this case alone.
        Messages().clear();
        mSettings->SelectCurrentSet(0);
        ASSERT_NE(OpenWindow(), nullptr) << c.what;
        c.change(this);
        if (c.answer != 0)
            AnswerMessagesWith(c.answer);
        Accept();
        EXPECT_EQ(mResult, c.result) << c.what;
        EXPECT_EQ(Questions(), c.answer != 0 ? 1 : 0) << c.what;
        // The flag must be down after either answer: Yes stores the change and No takes it back.
        EXPECT_EQ(mSettings->mSetDirty, 0) << c.what;
        EXPECT_EQ(ZIM_GetDlogMgr()->Count(), 0) << c.what;
    }
    // Each saved case stays saved: "two" removed, "three" moved up, then "three" removed.
    mSettings->SelectCurrentSet(0);
    // Follows the three folder cases to their end: one, two, three becomes one, three, then three,
    // one, then one.
    EXPECT_EQ(RecordFolders(), std::vector<std::string>{mFolders[0]});
    EXPECT_EQ(mSettings->mCaseSensitive, 1);
}

TEST_F(SettingsWindow, ADeclinedSaveOrACancelLeavesTheStoredSetInTheRecord)
{
    ASSERT_NE(OpenWindow(), nullptr);
    Click(Page(3), kMiscItem_AskAssign);
    EXPECT_EQ(mSettings->mAskAssign, 1) << "a change goes into the record at once";
    EXPECT_EQ(mSettings->mSetDirty, 1);
    AnswerMessagesWith(kNo);
    // Answered with No, so the result stays 0 and mAskAssign goes back from 1 to the 0 stored by
    // SetUp().
    Accept();
    EXPECT_EQ(mResult, 0);
    EXPECT_EQ(mSettings->mAskAssign, 0);

    ASSERT_NE(OpenWindow(), nullptr);
    Click(Page(2), kAutoItem_AutoClose);
    CloseBox();  // the pages' answer makes this a close without acceptance
    EXPECT_EQ(ZIM_GetDlogMgr()->Count(), 0);
    // The messages are not cleared between the two halves of this test, so the 1 is the question
    // from the declined acceptance above; the close box added none.
    EXPECT_EQ(Questions(), 1) << "a close without acceptance asks nothing";
    EXPECT_EQ(mResult, 0);
    EXPECT_EQ(mSettings->mAutoClose, 0) << "the next search would not use a cancelled value";
    EXPECT_EQ(mSettings->mSetDirty, 0);
}

TEST_F(SettingsWindow, AModalOpenRunsTheScriptedUserAndFillsTheResult)
{
    int32_t result = 0;
    // The scripts and the answer are queued before the window opens, because the modal call
    // returns only after the window has been closed. The first script makes a change and the
    // second accepts it.
    loop::Script([](COS_Dlog* d) {
        auto* tab = Item<FakeTab>(d, 2);
        ASSERT_EQ(tab->mPages.size(), 4u);
        Click(tab->mPages[0], kSearchItem_FirstDot);
    });
    loop::Script([](COS_Dlog* d) { d->OS_CloseOK(); });
    AnswerMessagesWith(kYes);
    ZIM_GetDlogMgr()->OpenDlogf(kQuillmoorOpenFlags, kQuillmoorDlogSettings, reinterpret_cast<long>(&result), 0L);
    loop::Advance(1);  // the closed window goes at the next pass of the loop
    EXPECT_EQ(result, kPrefResult_BoxScan);
    EXPECT_EQ(mSettings->mFirstDotIsSuffixBegin, 1);
    EXPECT_EQ(ZIM_GetDlogMgr()->Count(), 0);
}

TEST_F(SettingsWindow, TheTabButtonsShowWhichPageIsCurrent)
{
    // The same pictures in every language.
    for (short language : {kZIMLanguageGerman, kZIMLanguageEnglish}) {
        SCOPED_TRACE(language);
        mApp->AppSetlanguage(language, nullptr);
        ASSERT_NE(OpenWindow(), nullptr);
        FakeTab* tab = Item<FakeTab>(mWin, 2);
        ASSERT_EQ(tab->mAdded.size(), 4u);
        EXPECT_EQ(tab->mAdded[0].first, kQuillmoorDlogSearchTab);
        EXPECT_EQ(tab->mAdded[3].first, kQuillmoorDlogMiscTab);
        EXPECT_NE(dynamic_cast<CMiscCfgTab*>(Page(3)), nullptr);
        // Reads the pictures from the four tab buttons, items 3 to 6, in order, so each expected
        // list below has one number per page.
        auto pictures = [&] {
            std::vector<long> shown;
            for (long item = 3; item <= 6; ++item)
                shown.push_back(Item<FakeBtn>(mWin, item)->mPicture);
            return shown;
        };
        EXPECT_EQ(mWin->GetCurTab(), 0);
        // Button n shows picture 20030 + n while its page is current and 20034 + n otherwise. With
        // page 0 current, item 3 shows 20033 and item 4 shows 20038.
        EXPECT_EQ(pictures(), (std::vector<long>{20033, 20038, 20039, 20040}));
        auto* platform = static_cast<SimPlatform*>(mWin->GetOS_Dlog());
        // Only the difference from this count matters, since opening the window may already have
        // caused redraws.
        long redraws = platform->mRedraws;
        // Button n leads to page n - 3, so item 5 brings up page 2. Item 3 falls back to 20037 and
        // item 5 changes from 20039 to 20035.
        Press(mWin, 5);
        EXPECT_EQ(tab->mCur, 2);
        EXPECT_EQ(pictures(), (std::vector<long>{20037, 20038, 20035, 20040}));
        EXPECT_EQ(platform->mRedraws, redraws + 1);
        Press(mWin, 5);
        EXPECT_EQ(platform->mRedraws, redraws + 1) << "no change, no redraw";
        CloseBox();
        ASSERT_EQ(ZIM_GetDlogMgr()->Count(), 0);
    }
}

TEST_F(SettingsWindow, AWildcardSearchWithoutAPositiveCountKeepsThePageAndTheWindow)
{
    // Set in the record before the window opens, because the page fills its controls from the
    // record on opening; hence the "2" expected in the edit.
    mSettings->mWildcardSearchChk = 1;
    mSettings->mWildcardMatchCnt = 2;
    ASSERT_NE(OpenWindow(), nullptr);
    COS_Dlog* search = Page(0);
    EXPECT_EQ(Item<FakeEdit>(search, kSearchItem_MatchCount)->mText, "2");
    for (const char* typed : {"0", "-3"}) {
        Messages().clear();
        Type(search, kSearchItem_MatchCount, typed);
        // A negative entry is held as 0 in the record, so "0" and "-3" both end in the same
        // refused state.
        EXPECT_EQ(mSettings->mWildcardMatchCnt, 0) << typed;
        // Item 4 would lead to page 1, but the search page will not be left while its count is not
        // positive.
        Press(mWin, 4);
        EXPECT_EQ(Item<FakeTab>(mWin, 2)->mCur, 0) << typed;
        CloseBox();
        // Five is the window plus its four pages; a refused close must leave all of them.
        ASSERT_EQ(ZIM_GetDlogMgr()->Count(), 5) << "the window and its pages stay: " << typed;
        // One message comes from the refused tab change and one from the refused close, so index 1
        // below is the close box's message.
        ASSERT_EQ(Messages().size(), 2u);
        EXPECT_EQ(Messages()[1].text, "A wildcard search needs a match count above 0.");
        EXPECT_EQ(Messages()[1].flags, 0x102);
    }
    Type(search, kSearchItem_MatchCount, "3");
    Press(mWin, 4);
    EXPECT_EQ(Item<FakeTab>(mWin, 2)->mCur, 1);
    // From another page the tabs change freely, but the window still refuses to close.
    Type(search, kSearchItem_MatchCount, "");
    // The search page is not the one being left here, since page 1 is current, so its empty count
    // does not hold the change back.
    Press(mWin, 5);
    EXPECT_EQ(Item<FakeTab>(mWin, 2)->mCur, 2);
    CloseBox();
    EXPECT_EQ(ZIM_GetDlogMgr()->Count(), 5);
    // Turning the wildcard search off lifts the rule on the count, and the window can close again.
    // The set has changed by now, so No is put ready for the save question.
    Click(search, kSearchItem_Wildcard);
    AnswerMessagesWith(kNo);
    Accept();
    EXPECT_EQ(ZIM_GetDlogMgr()->Count(), 0);
}

TEST_F(SettingsWindow, FoldersComeFromTheChooserAndDropsOnceEachAndAsFolders)
{
    ASSERT_NE(OpenWindow(), nullptr);
    COS_Dlog* search = Page(0);
    // The names carry no "*", so this also checks that a fresh window opens with no row selected.
    EXPECT_EQ(Rows(), mFolders);
    qm_test::MakeFolders(mRoot + "/folders/four");
    const std::string four = Colon(mRoot + "/folders/four");

    qm_testing::QueueChooserCancel();
    Press(search, kSearchItem_Add);
    EXPECT_EQ(Rows().size(), 3u);
    EXPECT_EQ(mSettings->mSetDirty, 0);
    qm_testing::QueueChooserChoice({mRoot + "/folders/one"});
    Press(search, kSearchItem_Add);
    EXPECT_EQ(Rows().size(), 3u) << "listed already";
    EXPECT_EQ(mSettings->mSetDirty, 0);
    // Both presses so far opened a chooser: the cancelled one and the one that picked a folder
    // already listed.
    EXPECT_EQ(qm_testing::ChooserCount(), 2);
    EXPECT_EQ(qm_testing::ChooserAt(1)->kind, qm_testing::ChooserKind::ChooseFolder);

    CWString path;
    path.SetUTF8(const_cast<char*>((mFolders[2] + ":").c_str()));
    static_cast<CSearchCfgTab*>(search)->AddPathArrayW(path);
    EXPECT_EQ(Rows().size(), 3u) << "a trailing colon makes no other folder";
    EXPECT_EQ(mSettings->mSetDirty, 0);

    qm_testing::QueueChooserChoice({mRoot + "/folders/four"});
    Press(search, kSearchItem_Add);
    EXPECT_EQ(Rows(), (std::vector<std::string>{mFolders[0], mFolders[1], mFolders[2], four}));
    // The new row must reach the record as well, at the same position, with no acceptance needed.
    EXPECT_EQ(RecordFolders(), Rows());
    EXPECT_EQ(mSettings->mSetDirty, 1);
    EXPECT_EQ(Folders()->Picture(Folders()->Row(3), 1), kSearchPict_Found);
    EXPECT_EQ(Folders()->GetColValue(Folders()->Row(3), 1), 1) << "the valid flag is the cell's value";

    // Drops: a file on the list adds its folder; a drop on anything else does nothing.
    Folders()->DeleteRow(Folders()->Row(3));
    static_cast<CSearchCfgTab*>(search)->WritePathListToSet();
    CWString files;
    // Dropped paths arrive as one string separated by carriage returns. The first is folder
    // "four"; the second is a file inside "two", which is listed already, so the drop adds one row
    // and not two.
    files.SetUTF8(const_cast<char*>((four + "\r" + mFolders[1] + ":pic.tif").c_str()));
    loop::Event([&] { search->WAPDragFile(kSearchItem_Pattern, files); });
    EXPECT_EQ(Rows().size(), 3u);
    loop::Event([&] { search->WAPDragFile(kSearchItem_Folders, files); });
    EXPECT_EQ(Rows(), (std::vector<std::string>{mFolders[0], mFolders[1], mFolders[2], four}));

    // The selected rows are not neighbours, so removing the first shifts the second from index 3
    // to 2 while the removal is under way; both must still go.
    SelectRows({0, 3});
    Press(search, kSearchItem_Remove);
    EXPECT_EQ(Rows(), (std::vector<std::string>{mFolders[1], mFolders[2]}));
    EXPECT_EQ(RecordFolders(), Rows());
}

TEST_F(SettingsWindow, MovesSwapTheSelectedRowWithItsNeighbour)
{
    ASSERT_NE(OpenWindow(), nullptr);
    COS_Dlog* search = Page(0);
    const std::string& a = mFolders[0];
    const std::string& b = mFolders[1];
    const std::string& c = mFolders[2];
    SelectRows({});
    EXPECT_FALSE(Enabled(search, kSearchItem_Up));
    EXPECT_FALSE(Enabled(search, kSearchItem_Down));
    EXPECT_FALSE(Enabled(search, kSearchItem_Remove));
    EXPECT_TRUE(Enabled(search, kSearchItem_Add));

    SelectRows({1});
    EXPECT_TRUE(Enabled(search, kSearchItem_Up));
    Press(search, kSearchItem_Up);
    EXPECT_EQ(Rows(), (std::vector<std::string>{b + "*", a, c}));
    EXPECT_FALSE(Enabled(search, kSearchItem_Up)) << "the first row moves up no further";
    EXPECT_TRUE(Enabled(search, kSearchItem_Down));
    EXPECT_EQ(RecordFolders(), (std::vector<std::string>{b, a, c}));

    // From b, a, c the first press gives a, b, c and the second a, c, b. The moved row stays
    // selected, which is why the second press needs no new selection.
    Press(search, kSearchItem_Down);
    Press(search, kSearchItem_Down);
    EXPECT_EQ(Rows(), (std::vector<std::string>{a, c, b + "*"}));
    EXPECT_FALSE(Enabled(search, kSearchItem_Down));

    // Two selected rows: the first moves past its neighbour and the walk goes on after the
    // pair, so the second stays where it is; only the moved row stays selected.
    SelectRows({1, 2});
    // Starting from a, c, b with c and b selected, c changes places with a, which gives c, a, b.
    Press(search, kSearchItem_Up);
    EXPECT_EQ(Rows(), (std::vector<std::string>{c + "*", a, b}));
    EXPECT_EQ(RecordFolders(), (std::vector<std::string>{c, a, b}));
}

TEST_F(SettingsWindow, SortOrderOfTheFolderList)
{
    mSettings->RemoveAllPathNames();
    CWString path;
    path.SetUTF8(const_cast<char*>("Disk:b"));
    // The last argument is the valid flag: 0 for b and 1 for a. It decides the picture and the
    // value of the second column, and b is added first so that the list opens unsorted.
    mSettings->AddPathName(path, 0);
    path.SetUTF8(const_cast<char*>("Disk:a"));
    mSettings->AddPathName(path, 1);
    ASSERT_NE(OpenWindow(), nullptr);
    auto* search = static_cast<CSearchCfgTab*>(Page(0));
    SimTreeList* list = Folders();
    PLItem* b = list->Row(0);
    PLItem* a = list->Row(1);
    EXPECT_EQ(list->Picture(b, 1), kSearchPict_Missing);
    EXPECT_EQ(list->GetColValue(b, 1), 0);
    // The comparison answers 1 when the first row belongs after the second and 0 otherwise, so
    // equal rows also give 0. Column 0 compares the names; column 1 puts a found folder before a
    // missing one.
    EXPECT_EQ(search->TreeListSortItem(kSearchItem_Folders, b, a, 0), 1) << "b after a";
    EXPECT_EQ(search->TreeListSortItem(kSearchItem_Folders, a, b, 0), 0);
    EXPECT_EQ(search->TreeListSortItem(kSearchItem_Folders, b, a, 1), 1) << "found first";
    EXPECT_EQ(search->TreeListSortItem(kSearchItem_Folders, a, b, 1), 0);
    for (long column : {0L, 1L, 2L})
        EXPECT_EQ(search->TreeListSortItem(kSearchItem_Folders, a, a, column), 0);
    // The same two rows under another item's number give 0, so the page sorts only for its folder
    // list.
    EXPECT_EQ(search->TreeListSortItem(kSearchItem_Pattern, b, a, 0), 0);
    // The decreasing order (as the list opens) lists from the smallest, the increasing one
    // from the greatest.
    list->SortList(nullptr, 0, 0);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Disk:a", "Disk:b"}));
    list->SortList(nullptr, 1, 1);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Disk:b", "Disk:a"})) << "from the greatest: not found first";
    EXPECT_EQ(list->mColumnWidths.size(), 2u);
    AnswerMessagesWith(kNo);
}

TEST_F(SettingsWindow, TheSearchPageEnablesItsOptionsByTheRecord)
{
    struct Case {
        short ignoreSuffix;
        long firstDot, wildcard;
        bool item6, item7, item8, edits;
    };
    // Ignoring the suffix and starting it at the first dot exclude each other, so either one being
    // on disables the other's check. The wildcard search disables both and the case check, and is
    // the only state in which the count and the pattern can be edited.
    const Case cases[] = {
        {0, 0, 0, true, true, true, false},
        {1, 0, 0, true, false, true, false},
        {0, 1, 0, false, true, true, false},
        {0, 0, 1, false, false, false, true},
        {1, 1, 1, false, false, false, true},
    };
    ASSERT_NE(OpenWindow(), nullptr);
    COS_Dlog* search = Page(0);
    for (const Case& c : cases) {
        // The values are written straight into the record, and the page is then asked for its
        // states, which shows that enabling follows the record and not the checks.
        mSettings->mIgnoreSuffix = c.ignoreSuffix;
        mSettings->mFirstDotIsSuffixBegin = c.firstDot;
        mSettings->mWildcardSearchChk = c.wildcard;
        mSettings->mWildcardMatchCnt = 1;
        search->WAPItemState();
        std::string label = std::to_string(c.ignoreSuffix) + std::to_string(c.firstDot) + std::to_string(c.wildcard);
        EXPECT_EQ(Enabled(search, kSearchItem_IgnoreSuffix), c.item6) << label;
        EXPECT_EQ(Enabled(search, kSearchItem_FirstDot), c.item7) << label;
        EXPECT_EQ(Enabled(search, kSearchItem_Case), c.item8) << label;
        EXPECT_EQ(Enabled(search, kSearchItem_MatchCount), c.edits) << label;
        EXPECT_EQ(Enabled(search, kSearchItem_Pattern), c.edits) << label;
    }
    // A check copies its state into the record.
    Click(search, kSearchItem_Wildcard);
    // The loop changed the record behind the window's back, so the expected value is read from the
    // check itself and not written as a fixed number.
    EXPECT_EQ(mSettings->mWildcardSearchChk, Item<FakeCheck>(search, kSearchItem_Wildcard)->mState);
    EXPECT_EQ(mSettings->mSetDirty, 1);
    // The window is still open with a changed set when the test ends, so an answer is left ready
    // in case the question comes up while the fixture is taken down.
    AnswerMessagesWith(kNo);
}

TEST_F(SettingsWindow, TheAutomationPageFollowsInformationAndTheChoiceRule)
{
    struct Case {
        short information, autoAssign;
        long assignBy, dpiOperator;
        // 3, 4, 5, 6, 7, 8 enabled; 5, 6, 7 shown.
        bool e3, e4, e5, e6, e7, e8;
        bool s5, s6, s7;
    };
    // Items 3 and 8 need the picture information, and item 4 does too. Items 5 to 7 also need
    // automatic assignment and share the choice: 0 shows the model, 1 shows the DPI operator and
    // its value. Showing depends on the choice alone, so the first row shows item 5 although it is
    // disabled.
    const Case cases[] = {
        {0, 1, 0, 0, false, false, false, false, false, false, true, false, false},
        {0, 1, 1, 1, false, false, false, false, false, false, false, true, true},
        {1, 0, 0, 0, true, false, false, false, false, true, true, false, false},
        {1, 1, 0, 0, true, true, true, false, false, true, true, false, false},
        {1, 1, 1, 1, true, true, false, true, true, true, false, true, true},
        {1, 1, 1, 3, true, true, false, true, false, true, false, true, false},  // the box's own
    };
    for (const Case& c : cases) {
        mSettings->mShowPictureInformation = c.information;
        mSettings->mAutoAssign = c.autoAssign;
        mSettings->mAutoAssignRowData = c.assignBy;
        mSettings->mDPICompareOperatorRowData = c.dpiOperator;
        mSettings->mModelRowData = 2;
        // Lowered after the direct writes, so that Accept() at the end of each round finds nothing
        // to save and leaves the result at 0.
        mSettings->mSetDirty = 0;
        ASSERT_NE(OpenWindow(), nullptr);
        COS_Dlog* page = Page(2);
        EXPECT_EQ(Item<FakePopup>(page, kAutoItem_AssignBy)->mCur, c.assignBy);
        EXPECT_EQ(Item<FakePopup>(page, kAutoItem_Model)->mCur, 2);
        EXPECT_EQ(Item<FakeEdit>(page, kAutoItem_DPI)->mText, "300");
        page->WAPItemState();
        const std::string label = std::to_string(c.information) + std::to_string(c.autoAssign) +
                                  std::to_string(c.assignBy) + std::to_string(c.dpiOperator);
        // Item numbers start at 3 and the array at 0, hence the offset of 3 in the loop below.
        const bool e[] = {c.e3, c.e4, c.e5, c.e6, c.e7, c.e8};
        for (long item = 3; item <= 8; ++item)
            EXPECT_EQ(Enabled(page, item), e[item - 3]) << label << " item " << item;
        EXPECT_EQ(Shown(page, kAutoItem_Model), c.s5) << label;
        EXPECT_EQ(Shown(page, kAutoItem_DPIOperator), c.s6) << label;
        EXPECT_EQ(Shown(page, kAutoItem_DPI), c.s7) << label;
        Accept();
        EXPECT_EQ(mResult, 0) << label;
    }
    // A popup counts as a change only when its value changes.
    ASSERT_NE(OpenWindow(), nullptr);
    COS_Dlog* page = Page(2);
    // Searching every folder is open only without the date rule and without wildcards.
    for (long lastModified : {0L, 1L})
        for (long wildcard : {0L, 1L}) {
            mSettings->mUseLastModified = static_cast<short>(lastModified);
            mSettings->mWildcardSearchChk = wildcard;
            page->WAPItemState();
            EXPECT_EQ(Enabled(page, kAutoItem_SearchAll), lastModified == 0 && wildcard == 0) << lastModified << wildcard;
        }
    mSettings->mWildcardSearchChk = 0;
    // The popup is used without a new choice: it still holds 2, as the record does, so the set
    // must not count as changed.
    Press(page, kAutoItem_Model);
    EXPECT_EQ(mSettings->mSetDirty, 0);
    // The simulated popup does not choose by itself; the test sets the new row first, and the
    // press then reports it to the page.
    Item<FakePopup>(page, kAutoItem_Model)->mCur = 1;
    Press(page, kAutoItem_Model);
    EXPECT_EQ(mSettings->mModelRowData, 1);
    EXPECT_EQ(mSettings->mSetDirty, 1);
    Type(page, kAutoItem_DPI, "150");
    EXPECT_EQ(mSettings->mDPI, 150);
    AnswerMessagesWith(kNo);
}

TEST_F(SettingsWindow, TheMiscAndDocumentPagesFollowTheHostAndTheRecord)
{
    struct Case {
        short allDocs, information, autoSearch;
        bool askEnabled;
    };
    // The ask check is disabled when all open documents are searched, or when picture information
    // and automatic search are both on. Either of those two alone leaves it enabled, as the last
    // two rows show.
    const Case cases[] = {{0, 0, 0, true}, {1, 0, 0, false}, {0, 1, 1, false}, {0, 1, 0, true}, {0, 0, 1, true}};
    ASSERT_NE(OpenWindow(), nullptr);
    COS_Dlog* misc = Page(3);
    for (const Case& c : cases) {
        mSettings->mAllOpenDocu = c.allDocs;
        mSettings->mShowPictureInformation = c.information;
        mSettings->mAutoSearchAndAssign = c.autoSearch;
        misc->WAPItemState();
        EXPECT_EQ(Enabled(misc, kMiscItem_AskAssign), c.askEnabled) << c.allDocs << c.information << c.autoSearch;
    }
    EXPECT_TRUE(Shown(misc, kMiscItem_Embedding));
    EXPECT_TRUE(Shown(Page(1), kDocItem_Embedded));
    Item<FakePopup>(misc, kMiscItem_Embedding)->mCur = 2;
    Press(misc, kMiscItem_Embedding);
    EXPECT_EQ(mSettings->mIDEmbeddedRow, 2);
    AnswerMessagesWith(kNo);
    // The first window has to be closed before the host changes, so that the next one is built for
    // the new host.
    Accept();

    // Outside InDesign the embedding items go, and the document page's frame ends above them.
    mHost.mType = kZIMHostStandAlone;
    ASSERT_NE(OpenWindow(), nullptr);
    EXPECT_FALSE(Shown(Page(3), kMiscItem_Embedding));
    EXPECT_FALSE(Shown(Page(3), kMiscItem_EmbeddingLabel));
    COS_Dlog* doc = Page(1);
    EXPECT_FALSE(Shown(doc, kDocItem_Embedded));
    Rect check;
    Rect frame;
    doc->GetDlogItem(kDocItem_Embedded)->GetFrameOW(check);
    doc->GetDlogItem(kDocItem_Frame)->GetFrameOW(frame);
    // With the embedding check hidden, the frame must end exactly where that check begins, or it
    // would enclose an empty strip.
    EXPECT_EQ(frame.bottom, check.top);
    Click(doc, kDocItem_VisibleLayers);
    EXPECT_EQ(mSettings->mOnlyVisibleLayer, 1);
    AnswerMessagesWith(kNo);
}

}  // namespace
