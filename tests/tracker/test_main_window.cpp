// test_main_window.cpp — the main window and its tick work on the window double: the mode
// machine from the first show to the window closing itself, the folder check, the box scan
// and disk search with their batch limits, the results, relinking with and without asking,
// stopping each activity, the check marks, dropped files, the columns and their sorting,
// the settings sets, and events handled during the box collection.
#include <sys/stat.h>

#include <Carbon/Carbon.h>

#include <algorithm>
#include <string>
#include <vector>

#include "HIToolbox/testing_alerts.h"
#include "dialog/UOS_DlogItem_Uni_Popup.h"
#include "dialog/UOS_DlogMgr.h"
#include "foundation/UB_LLArray.h"
#include "tracker/UDlogControl.h"
#include "tracker/UPicScanners.h"
#include "tracker/UPictureArray.h"
#include "tracker/UPrefSettings.h"
#include "tracker/UPrefWap.h"
#include "IOS_PictureBox.h"
#include "IOS_LayoutHelpers.h"
#include "tracker/UQuillmoorDlog.h"
#include "window_sim.h"

using namespace window_sim;
using host_sim::Box;

namespace {

std::string Utf8Of(CWString& text)
{
    return text.GetUTF8() != nullptr ? text.GetUTF8() : "";
}

Box Picture(long id, const std::string& path)
{
    Box b;
    b.id = id;
    b.path = path;
    b.state = kPictureStateMissing;
    b.dpi = 300;
    b.model = kImageModelRGB;
    b.format = kImageFormatTIFF;
    b.height = "12,5 mm";
    b.width = "20 mm";
    return b;
}

class MainWindow : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        mSet = &mApp->GetPrefSettings();
        tracker_test::HandDrivenWindowSettings(*mSet);
        mDisk = mRoot + "/disk";
        qm_test::MakeFolders(mDisk);
    }
    void TearDown() override
    {
        if (mWin != nullptr)
            loop::Event([&] { mWin->OS_CloseCancel(); });
        mWin = nullptr;
        WindowTest::TearDown();
    }

    // A document whose boxes want the named files (missing, under a folder that is gone).
    void Boxes(const std::vector<std::string>& names)
    {
        host_sim::Document& doc = mHost.AddDocument("Work:Catalogue.indd");
        long id = 10;
        for (const std::string& name : names)
            doc.boxes.push_back(Picture(++id, "Gone:old:" + name));
    }
    // A file under the disk folder; its colon path.
    std::string File(const std::string& relative)
    {
        const std::string posix = mDisk + "/" + relative;
        qm_test::MakeFolders(posix.substr(0, posix.rfind('/')));
        qm_test::WriteFileBytes(posix, "picture");
        return Colon(posix);
    }
    void Folder(const std::string& posix)
    {
        CWString path;
        const std::string colon = Colon(posix);
        path.SetUTF8(const_cast<char*>(colon.c_str()));
        mSet->AddPathName(path, 1);
    }
    // The settings into the current set (the window reloads it), then the window, modeless.
    CQuillmoorDlog* OpenMain()
    {
        mSet->SaveToSet(mSet->mCurSet);
        mWin = dynamic_cast<CQuillmoorDlog*>(Open(kQuillmoorDlogMain));
        return mWin;
    }
    QMVDlogMode Mode() { return mWin->GetDlogControl()->GetMode(); }
    SimTreeList* List() { return Item<SimTreeList>(mWin, kMainItemTreeList); }
    // Ticks until the window's timer stops (the machine is idle) or the limit; the ticks run.
    long RunIdle(long limit = 200)
    {
        long ticks = 0;
        while (ticks < limit && mWin->mTimer != nullptr) {
            loop::Step();
            ++ticks;
        }
        return ticks;
    }
    // One tick of the window's timer.
    void Tick() { loop::Step(); }
    // The search button, a second after the last press.
    void PressSearch()
    {
        AddSeconds(1);
        Press(mWin, kMainItemSearch);
    }
    std::vector<std::string> Names(const std::vector<PLItem*>& rows)
    {
        std::vector<std::string> names;
        for (PLItem* row : rows)
            names.push_back(List()->Text(row, kMainColName));
        return names;
    }
    std::vector<std::string> Loads()
    {
        std::vector<std::string> loads;
        for (const std::string& line : mHost.mLog)
            if (line.rfind("LoadPicture", 0) == 0)
                loads.push_back(line);
        return loads;
    }
    std::vector<std::string> Texts()
    {
        std::vector<std::string> texts;
        for (const Message& m : Messages())
            texts.push_back(m.text);
        return texts;
    }

    CPrefSettings* mSet = nullptr;
    CQuillmoorDlog* mWin = nullptr;
    std::string mDisk;
};

// ---------------------------------------------------------------------------------------
// The main road, modal as the product opens it

TEST_F(MainWindow, ModalRunScansSearchesRelinksAndClosesItself)
{
    Boxes({"A.tif", "B.tif"});
    File("A.tif");
    File("sub/B.tif");
    Folder(mDisk);
    mSet->SaveToSet(mSet->mCurSet);
    std::vector<std::string> seen;
    // The machine runs on its own up to idle; then the user searches and relinks.
    loop::Script([&](COS_Dlog* d) {
        auto* w = dynamic_cast<CQuillmoorDlog*>(d);
        loop::Advance(20);
        seen.push_back("after scan " + std::to_string(w->GetDlogControl()->GetMode()) + " rows " +
                       std::to_string(Item<SimTreeList>(d, kMainItemTreeList)->Top().size()));
        AddSeconds(1);
        Press(d, kMainItemSearch);
    });
    loop::Script([&](COS_Dlog* d) {
        auto* w = dynamic_cast<CQuillmoorDlog*>(d);
        loop::Advance(20);
        auto* list = Item<SimTreeList>(d, kMainItemTreeList);
        long checked = 0;
        for (PLItem* top : list->Top())
            for (PLItem* kid : list->Kids(top))
                checked += list->Value(kid, kMainColCheck);
        seen.push_back("after search " + std::to_string(w->GetDlogControl()->GetMode()) + " checked " +
                       std::to_string(checked));
        Press(d, kMainItemReassign);
    });
    loop::Event([&] { ZIM_GetDlogMgr()->OpenDlogf(kQuillmoorOpenFlags, kQuillmoorDlogMain, 0L, 0L); });

    EXPECT_EQ(seen, (std::vector<std::string>{"after scan 119 rows 2", "after search 119 checked 2"}));
    ASSERT_EQ(Loads().size(), 2u);
    EXPECT_NE(Loads()[0].find(File("A.tif")), std::string::npos);
    EXPECT_NE(Loads()[1].find(File("sub/B.tif")), std::string::npos);
    // Every picture chosen (25), then the relink's end (17); the window closed itself.
    ASSERT_EQ(Messages().size(), 2u);
    EXPECT_EQ(Messages()[0].text, "A file was found and chosen for every picture.");
    EXPECT_EQ(Messages()[1].text, "The pictures have been reloaded.");
    EXPECT_EQ(ZIM_GetDlogMgr()->FindDlogByResID(kQuillmoorDlogMain), nullptr);
    // The close after the relink leaves the settings as they were.
    EXPECT_EQ(mSet->mAutoClose, 0);
}

TEST_F(MainWindow, AutomaticModeSearchesAndRelinksWithoutMessagesOnce)
{
    Boxes({"A.tif"});
    File("A.tif");
    Folder(mDisk);
    mSet->mShowPictureInformation = 1;
    mSet->mAutoSearchAndAssign = 1;
    mSet->mAutoClose = 1;
    mSet->SaveToSet(mSet->mCurSet);
    loop::Event([&] { ZIM_GetDlogMgr()->OpenDlogf(kQuillmoorOpenFlags, kQuillmoorDlogMain, 0L, 0L); });
    EXPECT_EQ(Loads().size(), 1u);
    EXPECT_TRUE(Messages().empty()) << Messages()[0].text;
    EXPECT_EQ(ZIM_GetDlogMgr()->FindDlogByResID(kQuillmoorDlogMain), nullptr);
}

// ---------------------------------------------------------------------------------------
// Modes step by step

TEST_F(MainWindow, FirstShowChecksOneFolderPerTickThenScansBoxes)
{
    Boxes({"A.tif"});
    Folder(mDisk);
    Folder(mRoot + "/gone");
    Folder(mDisk + "/A.tif");  // a file is no folder
    File("A.tif");
    ASSERT_NE(OpenMain(), nullptr);
    EXPECT_EQ(Mode(), kQMVVerifySearchFolderStart);
    EXPECT_EQ(loop::CountTimers(), 2);  // the window's timer and the redraw tick, gone after the first pass
    std::vector<long> modes;
    for (int i = 0; i < 7; ++i) {
        Tick();
        modes.push_back(Mode());
    }
    EXPECT_EQ(modes, (std::vector<long>{101, 101, 101, 101, 102, 103, 104}));
    // The valid flags are stored in the set.
    mSet->SelectCurrentSet(mSet->mCurSet);
    std::vector<long> valid;
    CWString path;
    long flag = 0;
    mSet->SetupNextPath();
    while (mSet->NextPath(path, flag) != 0)
        valid.push_back(flag);
    EXPECT_EQ(valid, (std::vector<long>{1, 0, 0}));
    RunIdle();
    EXPECT_EQ(Mode(), kQMVIdle);
    EXPECT_EQ(mWin->GetDlogControl()->GetPhase(), kQMVBoxScanDone);
    EXPECT_EQ(loop::CountTimers(), 0);
    EXPECT_EQ(Names(List()->Top()), (std::vector<std::string>{"A.tif"}));
    EXPECT_TRUE(Enabled(mWin, kMainItemSearch));
}

TEST_F(MainWindow, BatchLimitsOfTheBoxScanAndTheDiskSearch)
{
    std::vector<std::string> names;
    for (int i = 0; i < 35; ++i)
        names.push_back("P" + std::to_string(100 + i) + ".tif");
    Boxes(names);
    File("P100.tif");
    File("x/P100.tif");
    File("y/P100.tif");
    Folder(mDisk);
    struct Case {
        short preview;
        size_t firstBatch;
    };
    for (Case c : {Case{0, 30}, Case{1, 10}}) {
        mSet->mShowPicturePreview = c.preview;
        ASSERT_NE(OpenMain(), nullptr);
        while (Mode() != kQMVSearchBoxes)
            Tick();
        Tick();
        EXPECT_EQ(List()->Top().size(), c.firstBatch) << c.preview;
        EXPECT_EQ(List()->mRedraws.size() % 2, 0u) << "redraw switched back on";
        RunIdle();
        EXPECT_EQ(List()->Top().size(), 35u);
        if (c.preview == 0) {
            // Three matches of one picture: two in the first search tick, the third next.
            PressSearch();
            EXPECT_EQ(Mode(), kQMVSearchHDFilesStart);
            Tick();
            EXPECT_EQ(Mode(), kQMVSearchHDFiles);
            Tick();
            PLItem* first = List()->Top()[0];
            EXPECT_EQ(List()->Kids(first).size(), 2u);
            EXPECT_EQ(List()->Text(first, kMainColCount), "2");
            RunIdle();
            EXPECT_EQ(List()->Kids(first).size(), 3u);
            EXPECT_EQ(List()->Text(first, kMainColCount), "3");
        }
        loop::Event([&] { mWin->OS_CloseCancel(); });
        mWin = nullptr;
        Messages().clear();
    }
}

TEST_F(MainWindow, TheSearchAsksTheHostOnceAboutEachFoundFile)
{
    // Three files named like the picture, one of which the host cannot read. A search that
    // goes to the end lists them before the host reads them, and the window shows the two
    // pictures after one question about each file; one that stops at the first picture has
    // the host read it as it is listed, then asks for its facts.
    Boxes({"A.tif"});
    File("a/A.tif");
    const std::string junk = File("b/A.tif");
    File("c/A.tif");
    mHost.mUnreadableFiles.insert(junk);
    Folder(mDisk);
    mSet->mShowPictureInformation = 1;
    const struct {
        short searchAll;
        long questions;
        size_t shown;
    } cases[] = {{1, 3, 2}, {0, 2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.searchAll);
        mSet->mSearchAll = c.searchAll;
        ASSERT_NE(OpenMain(), nullptr);
        RunIdle();
        mHost.mImageInfoRequests = 0;
        PressSearch();
        RunIdle();
        EXPECT_EQ(mHost.mImageInfoRequests, c.questions);
        PLItem* first = List()->Top()[0];
        EXPECT_EQ(List()->Kids(first).size(), c.shown);
        loop::Event([&] { mWin->OS_CloseCancel(); });
        mWin = nullptr;
        Messages().clear();
    }
}

TEST_F(MainWindow, DiskSearchTickMakesAtMostThreeHundredSteps)
{
    // Folders that each hold a file that matches nothing: the step that reaches such a folder
    // ends there, so fewer folders than the limit end in one tick, more need a second.
    Boxes({"A.tif"});
    Folder(mDisk);
    struct Case {
        int folders;
        long ticks;  // search ticks until the results are checked
    };
    int made = 0;
    for (Case c : {Case{280, 1}, Case{320, 2}}) {
        for (; made < c.folders; ++made)
            File("d" + std::to_string(made) + "/n.tif");
        ASSERT_NE(OpenMain(), nullptr);
        RunIdle();
        PressSearch();
        Tick();  // 107
        long ticks = 0;
        while (Mode() == kQMVSearchHDFiles && ticks < 10) {
            Tick();
            ++ticks;
        }
        EXPECT_EQ(ticks, c.ticks) << c.folders;
        loop::Event([&] { mWin->OS_CloseCancel(); });
        mWin = nullptr;
    }
}

// The page's folder follows the engine's entry path from tick to tick: a path seen before
// gives its folder again, an empty one leaves the last, and a path whose folder needs the
// file system (a '/' in it) is taken anew each time.
// The engine's entry path is the folder being searched: the window takes it whole whenever it
// is another folder, and keeps the last one over an empty path.
TEST_F(MainWindow, TheSearchedFolderFollowsTheEntryPath)
{
    ASSERT_NE(OpenMain(), nullptr);
    struct Case {
        const char* entry;
        const char* folder;
    } const cases[] = {
        {"Root:A", "Root:A"},       {"Root:A", "Root:A"},     {"Root:A:B", "Root:A:B"}, {"", "Root:A:B"},
        {"Root:C/D", "Root:C/D"}, {"Root:E:", "Root:E:"},   {"Root:A", "Root:A"},
    };
    for (const Case& c : cases) {
        CWString entry;
        entry.SetUTF8(const_cast<char*>(c.entry));
        mWin->NoteSearchFolder(entry);
        EXPECT_EQ(QM_WideUtf8(mWin->mLastSearchFolder), c.folder) << c.entry;
    }
}

// A search folder without subfolders: while its files are searched the page names that folder,
// not the one that holds it.
TEST_F(MainWindow, TheSearchPageNamesASearchFolderWithoutSubfolders)
{
    Boxes({"A.tif", "B.tif", "C.tif"});
    File("flat/A.tif");
    File("flat/B.tif");
    File("flat/C.tif");
    Folder(mDisk + "/flat");
    ASSERT_NE(OpenMain(), nullptr);
    RunIdle();
    PressSearch();
    Tick();
    ASSERT_EQ(Mode(), kQMVSearchHDFiles);
    Tick();   // two matches end the tick
    ASSERT_EQ(Mode(), kQMVSearchHDFiles);
    std::string folder = Colon(mDisk + "/flat");
    if (!folder.empty() && folder.back() == ':')
        folder.pop_back();
    EXPECT_EQ(QM_WideUtf8(mWin->mLastSearchFolder), folder);
    RunIdle();   // the page written last, once the search is over, names it too
    CString html(mWin->GetDlogControl()->GetHtmlFolder().Get());
    html.ConvertMacPathToUnix(kCFURLHFSPathStyle, 1);
    std::string posix = html.Get();
    if (!posix.empty() && posix.back() != '/')
        posix += '/';
    const std::string page = qm_test::ReadFileBytes(posix + "HDSearchInfo.html");
    EXPECT_NE(page.find(folder + "</td>"), std::string::npos) << page;
}

// The information page of the selected picture follows its relink: left after the relink, it
// shows the file the picture's box now links, not the path it had before; a page of another
// picture is not written again.
TEST_F(MainWindow, TheInformationPageShowsTheRelinkedPath)
{
    Boxes({"A.tif", "B.tif"});
    const std::string a = File("A.tif");
    const std::string b = File("B.tif");
    Folder(mDisk);
    ASSERT_NE(OpenMain(), nullptr);
    RunIdle();
    PressSearch();
    RunIdle();
    Messages().clear();
    CString html(mWin->GetDlogControl()->GetHtmlFolder().Get());
    html.ConvertMacPathToUnix(kCFURLHFSPathStyle, 1);
    std::string posix = html.Get();
    if (!posix.empty() && posix.back() != '/')
        posix += '/';
    const std::string page = posix + "PicInfo.html";
    // The first row is selected; its page names the picture's old path.
    PLItem* first = List()->Top()[0];
    const std::string firstName = List()->Text(first, kMainColName);
    const std::string wanted = firstName == "A.tif" ? a : b, other = firstName == "A.tif" ? b : a;
    ASSERT_NE(qm_test::ReadFileBytes(page).find("Gone:old:" + firstName), std::string::npos);
    Press(mWin, kMainItemReassign);
    for (long ticks = 0; ticks < 50 && Mode() != kQMVEndPictureSwap; ++ticks)
        Tick();
    ASSERT_EQ(Mode(), kQMVEndPictureSwap);
    Tick();  // finished: the window closes itself
    ASSERT_EQ(ZIM_GetDlogMgr()->FindDlogByResID(kQuillmoorDlogMain), nullptr);
    mWin = nullptr;
    ASSERT_EQ(Loads().size(), 2u);
    const std::string shown = qm_test::ReadFileBytes(page);
    EXPECT_NE(shown.find(wanted + "</td>"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Gone:old:"), std::string::npos) << shown;
    EXPECT_EQ(shown.find(other), std::string::npos) << shown;
}

TEST_F(MainWindow, SearchResultsAreReported)
{
    // Texts 3 (pictures without a file) and 47 (pictures without a choice).
    Boxes({"A.tif", "B.tif", "C.tif"});
    File("A.tif");
    File("B.tif");
    File("x/B.tif");
    Folder(mDisk);
    mSet->mAutoAssign = 1;
    mSet->mShowPictureInformation = 1;
    mSet->mAutoAssignRowData = 1;  // by resolution: no file qualifies
    mSet->mDPI = 100000;
    ASSERT_NE(OpenMain(), nullptr);
    RunIdle();
    PressSearch();
    RunIdle();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Pictures for which no file was found: 1"}));
    EXPECT_EQ(mWin->mAbort, 1);
    // Remove the missing one's box: all found, none chosen.
    mHost.Current()->boxes.pop_back();
    Messages().clear();
    loop::Event([&] { mWin->OnCfgSetChanged(kPrefResult_BoxScan); });
    RunIdle();
    PressSearch();
    RunIdle();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"No file is chosen for 2 pictures."}));
}

TEST_F(MainWindow, TicksWhileAMessageIsShownDoNotStartTheWorkAgain)
{
    Boxes({"A.tif", "B.tif"});
    File("A.tif");
    Folder(mDisk);
    ASSERT_NE(OpenMain(), nullptr);
    RunIdle();
    // The message about the missing picture runs a modal loop in which the window's timer
    // goes on firing.
    WhileNextMessageShown([] { loop::Advance(200); });
    PressSearch();
    RunIdle();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Pictures for which no file was found: 1"}));
    EXPECT_EQ(mWin->GetDlogControl()->GetMode(), kQMVIdle);
}

TEST_F(MainWindow, RelinkAsksAndFollowsTheAnswers)
{
    Boxes({"A.tif", "B.tif"});
    File("A.tif");
    File("B.tif");
    Folder(mDisk);
    mSet->mAskAssign = 1;
    ASSERT_NE(OpenMain(), nullptr);
    RunIdle();
    PressSearch();
    RunIdle();
    Press(mWin, kMainItemReassign);
    EXPECT_EQ(Mode(), kQMVSwapPictureStart);
    EXPECT_FALSE(Enabled(mWin, kMainItemReassign));
    Tick();
    Tick();
    ASSERT_EQ(Mode(), kQMVAskPictureSwap);
    EXPECT_TRUE(Shown(mWin, kMainItemYes));
    EXPECT_EQ(mHost.mLog.back(), "GotoBox 11") << "the box asked about is shown";
    // The row of the file asked about is selected.
    List()->SetupNextSelRow();
    PLItem* selected = List()->NextSelRow();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(List()->Text(selected, kMainColName), "A.tif");
    Tick();  // waiting for the answer does nothing
    EXPECT_EQ(Mode(), kQMVAskPictureSwap);
    Press(mWin, kMainItemNo);
    Tick();
    ASSERT_EQ(Mode(), kQMVAskPictureSwap);
    Press(mWin, kMainItemYes);
    EXPECT_FALSE(Shown(mWin, kMainItemYes));
    Tick();
    ASSERT_EQ(Loads().size(), 1u);
    EXPECT_NE(Loads()[0].find("B.tif"), std::string::npos);
    Tick();
    EXPECT_EQ(Mode(), kQMVEndPictureSwap);
    Tick();  // finished: message, then the window closes itself
    EXPECT_EQ(Texts(), (std::vector<std::string>{"A file was found and chosen for every picture.",
                                                 "The pictures have been reloaded."}));
    EXPECT_EQ(ZIM_GetDlogMgr()->FindDlogByResID(kQuillmoorDlogMain), nullptr);
    mWin = nullptr;
}

// The relink button's count takes the boxes and their records from the window's scan: the
// host is not asked for the boxes again, nor for their paths, and whether a box to relink is
// embedded only of the box whose state the scan did not ask (the second A.tif); the relink
// then loads each box that wants a found file.
TEST_F(MainWindow, TheRelinkCountTakesTheBoxesOfTheScan)
{
    Boxes({"A.tif", "B.tif", "A.tif", "C.tif"});
    File("A.tif");
    File("B.tif");
    Folder(mDisk);
    ASSERT_NE(OpenMain(), nullptr);
    RunIdle();
    PressSearch();
    RunIdle();
    const std::map<long, long> asked = mHost.mAsked;
    Press(mWin, kMainItemReassign);
    EXPECT_EQ(Mode(), kQMVSwapPictureStart);
    EXPECT_EQ(mWin->mTotal, 3) << "boxes 11, 12 and 13";
    EXPECT_EQ(mHost.mAsked[kZIMObjSpecial], asked.at(kZIMObjSpecial)) << "no walk of the boxes";
    EXPECT_EQ(mHost.mAsked[kZIMObjPictureBox], asked.at(kZIMObjPictureBox) + 1) << "one picture-box object, for the state of box 13";
    for (int i = 0; i < 20 && Mode() != kQMVEndPictureSwap; ++i)
        Tick();
    std::vector<long> loaded;
    for (const std::string& line : Loads())
        loaded.push_back(std::stol(line.substr(line.find(' ') + 1)));
    EXPECT_EQ(loaded, (std::vector<long>{11, 12, 13}));
    Tick();  // finished: the window closes itself
    EXPECT_EQ(ZIM_GetDlogMgr()->FindDlogByResID(kQuillmoorDlogMain), nullptr);
    mWin = nullptr;
}

TEST_F(MainWindow, AllDocumentsModeNeverAsks)
{
    Boxes({"A.tif"});
    File("A.tif");
    Folder(mDisk);
    mSet->mAskAssign = 1;
    mSet->mAllOpenDocu = 1;
    ASSERT_NE(OpenMain(), nullptr);
    RunIdle();
    PressSearch();
    RunIdle();
    Press(mWin, kMainItemReassign);
    for (int i = 0; i < 4 && Mode() != kQMVEndPictureSwap; ++i) {
        Tick();
        EXPECT_NE(Mode(), kQMVAskPictureSwap);
    }
    EXPECT_EQ(Loads().size(), 1u);
}

// Stopping in every phase: the search button while the stop state is set.
TEST_F(MainWindow, StoppingEachActivity)
{
    Boxes({"A.tif", "B.tif"});
    File("A.tif");
    File("B.tif");
    Folder(mDisk);
    Folder(mDisk);
    mSet->mAskAssign = 1;
    ASSERT_NE(OpenMain(), nullptr);

    // The folder check: the folders not checked are not valid, then on to 102 and the scan.
    Tick();
    Tick();
    ASSERT_EQ(Mode(), kQMVVerifySearchFolder);
    Press(mWin, kMainItemSearch);
    EXPECT_EQ(Mode(), kQMVVerifySearchFolderEnd);
    EXPECT_EQ(mWin->mAbort, 1);
    RunIdle();
    std::vector<long> valid;
    CWString path;
    long flag = 0;
    mSet->SetupNextPath();
    while (mSet->NextPath(path, flag) != 0)
        valid.push_back(flag);
    EXPECT_EQ(valid, (std::vector<long>{1, 0}));
    EXPECT_EQ(List()->Top().size(), 2u);

    // The disk search: 109, which leaves at once for idle.
    PressSearch();
    Tick();
    ASSERT_EQ(Mode(), kQMVSearchHDFiles);
    PressSearch();
    EXPECT_EQ(Mode(), kQMVIdle);
    EXPECT_FALSE(Enabled(mWin, kMainItemReassign));
    EXPECT_EQ(loop::CountTimers(), 1);
    Tick();
    EXPECT_EQ(loop::CountTimers(), 0) << "the next tick stops the timer";

    // Relinking while it waits for the answer: 118, then idle without a message.
    PressSearch();
    RunIdle();
    Messages().clear();
    Press(mWin, kMainItemReassign);
    Tick();
    Tick();
    ASSERT_EQ(Mode(), kQMVAskPictureSwap);
    PressSearch();
    EXPECT_EQ(Mode(), kQMVEndPictureSwap);
    Tick();
    EXPECT_EQ(Mode(), kQMVIdle);
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(Loads().empty());

    // The box scan: 105 with a new scan pending; the search button stays off.
    loop::Event([&] { mWin->OnCfgSetChanged(kPrefResult_BoxScan); });
    while (Mode() != kQMVSearchBoxes)
        Tick();
    PressSearch();
    EXPECT_EQ(Mode(), kQMVIdle);
    EXPECT_EQ(mWin->mBoxScanPending, 1);
    EXPECT_FALSE(Enabled(mWin, kMainItemSearch));
}

TEST_F(MainWindow, SearchButtonIgnoresASecondPressWithinTheSecond)
{
    Boxes({"A.tif"});
    File("A.tif");
    Folder(mDisk);
    ASSERT_NE(OpenMain(), nullptr);
    RunIdle();
    PressSearch();
    ASSERT_EQ(Mode(), kQMVSearchHDFilesStart);
    Press(mWin, kMainItemSearch);  // the same second: no stop
    EXPECT_EQ(Mode(), kQMVSearchHDFilesStart);
    EXPECT_EQ(mWin->mAbort, 0);
    // A second later the press counts: the search stops.
    AddSeconds(1);
    Press(mWin, kMainItemSearch);
    EXPECT_EQ(Mode(), kQMVIdle);
    EXPECT_EQ(mWin->mAbort, 1);
}

TEST_F(MainWindow, AutomaticModeWithoutBoxesStopsAsABoxScanStop)
{
    mHost.AddDocument("Work:Empty.indd");
    mSet->mShowPictureInformation = 1;
    mSet->mAutoSearchAndAssign = 1;
    ASSERT_NE(OpenMain(), nullptr);
    RunIdle();
    EXPECT_EQ(Mode(), kQMVIdle);
    EXPECT_EQ(mWin->mAbort, 1);
    EXPECT_EQ(mWin->mBoxScanPending, 1);
    EXPECT_EQ(mWin->mAutoSearchPending, 0);
}

// ---------------------------------------------------------------------------------------
// What the folder check and the box scan say

// The alerts shown since the last reset, their texts in order.
std::vector<std::string> AlertTexts()
{
    std::vector<std::string> texts;
    for (long i = 0; i < qm_testing::AlertCount(); ++i)
        texts.push_back(qm_testing::AlertAt(i)->error);
    return texts;
}

// A search folder that is not there, or is a file, is said after the folder check like any
// folder the window cannot use (an alert and the error list), and the search goes on with the
// rest; a set that names no folder says there is nothing to search. The check runs again after
// each change of the settings, which says nothing it said while the window is open.
TEST_F(MainWindow, SearchFoldersTheCheckFindsMissingAreSaidOnce)
{
    const std::string gone = Colon(mRoot + "/gone");
    const std::string file = File("A.tif");
    const std::string missing = "\" cannot be searched: it is not there, or it is no folder.";
    const std::string nothing =
        "There is no folder to search: the settings name no search folder. Search folders are chosen on the Search page "
        "of the settings.";
    struct Case {
        const char* what;
        std::vector<std::string> folders;   // colon paths
        std::vector<std::string> said;
        short found;   // the folder that is there was searched: A.tif found
    } const cases[] = {
        {"one there", {Colon(mDisk)}, {}, 1},
        {"gone and a file beside one there",
         {gone, Colon(mDisk), file},
         {"The search folder \"" + gone + missing, "The search folder \"" + file + missing},
         1},
        {"no folder", {}, {nothing}, 0},
    };
    Boxes({"A.tif"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mSet->mPathArray.DeleteAllItems(kPrefPathEntry);
        for (const std::string& folder : c.folders) {
            CWString path;
            path.SetUTF8(const_cast<char*>(folder.c_str()));
            mSet->AddPathName(path, 1);
        }
        ASSERT_NE(OpenMain(), nullptr);
        // What the first show said of the window's own folders is another matter.
        qm_testing::ResetAlerts();
        mApp->StartErrorLog();
        RunIdle();
        EXPECT_EQ(AlertTexts(), c.said);
        EXPECT_EQ(mApp->CountErrors(kZIMErrorKind_Warning), static_cast<long>(c.said.size()));
        // A changed set checks the folders again: said once while the window is open.
        loop::Event([&] { mWin->OnCfgSetChanged(kPrefResult_DiskSearch); });
        RunIdle();
        EXPECT_EQ(AlertTexts(), c.said);
        // The folder that is there is searched all the same.
        PressSearch();
        RunIdle();
        EXPECT_EQ(mWin->mFoundRows, c.found);
        loop::Event([&] { mWin->OS_CloseCancel(); });
        mWin = nullptr;
        Messages().clear();
    }
}

// Pictures the host gives no facts of are left out of the list. By hand the window says how
// many in its message box; the automatic run says it where it says its other findings (an
// alert and the error list) and goes on to the search at once.
TEST_F(MainWindow, LeftOutPicturesAreAMessageByHandAndAFindingOfTheAutomaticRun)
{
    const std::string leftOut =
        "1 pictures were left out of the list: the layout program gives no picture information on them (format, size, "
        "colour model, resolution), as their files are missing and the document keeps no facts of them.";
    Boxes({"A.tif"});
    Folder(mDisk);
    mHost.mImageInfoResult = -1;
    for (short automatic : {0, 1}) {
        SCOPED_TRACE(automatic);
        mSet->mShowPictureInformation = 1;   // the pictures' facts are asked for
        mSet->mAutoSearchAndAssign = automatic;
        Messages().clear();
        ASSERT_NE(OpenMain(), nullptr);
        qm_testing::ResetAlerts();
        mApp->StartErrorLog();
        RunIdle();
        EXPECT_EQ(Texts(), automatic != 0 ? std::vector<std::string>{} : std::vector<std::string>{leftOut});
        EXPECT_EQ(AlertTexts(), automatic != 0 ? std::vector<std::string>{leftOut} : std::vector<std::string>{});
        EXPECT_EQ(mApp->CountErrors(kZIMErrorKind_Warning), automatic != 0 ? 1 : 0);
        // The automatic search was started (and found no rows to search for).
        EXPECT_EQ(mWin->mAutoSearchPending, automatic != 0 ? 0 : 1);
        loop::Event([&] { mWin->OS_CloseCancel(); });
        mWin = nullptr;
    }
    mHost.mImageInfoResult = 0;
}

// A picture the host draws no preview of, as it has too many pixels, is listed with its facts;
// the window says how many are listed without a preview and why, and leaves none out.
TEST_F(MainWindow, PicturesTooLargeForAPreviewAreListedAndSaidSo)
{
    const std::string said =
        "1 pictures are listed without a preview: they have too many pixels for a preview of them to be drawn.";
    Boxes({"A.tif", "B.tif"});
    Folder(mDisk);
    mHost.Current()->boxes[0].previewTooLarge = true;
    mHost.Current()->boxes[1].preview = "preview of B.tif";
    mSet->mShowPictureInformation = 1;
    mSet->mShowPicturePreview = 1;
    Messages().clear();
    ASSERT_NE(OpenMain(), nullptr);
    RunIdle();
    EXPECT_EQ(Names(List()->Top()), (std::vector<std::string>{"A.tif", "B.tif"}));
    EXPECT_EQ(Texts(), std::vector<std::string>{said});
    loop::Event([&] { mWin->OS_CloseCancel(); });
    mWin = nullptr;
}

// ---------------------------------------------------------------------------------------
// Events during the box collection

OSStatus gTimerStatus = 0;
COS_Dlog* gPressTarget = nullptr;
std::vector<std::string>* gEventLog = nullptr;

void PressStopFromHostEvent(EventLoopTimerRef, void*)
{
    auto* w = dynamic_cast<CQuillmoorDlog*>(gPressTarget);
    gEventLog->push_back("event in mode " + std::to_string(w->GetDlogControl()->GetMode()) + " rows " +
                         std::to_string(Item<SimTreeList>(w, kMainItemTreeList)->Top().size()));
    Press(gPressTarget, kMainItemSearch);
    gEventLog->push_back("after press mode " + std::to_string(w->GetDlogControl()->GetMode()));
}

TEST_F(MainWindow, StopDuringTheBoxCollectionRunsAfterTheTick)
{
    Boxes({"A.tif", "B.tif", "C.tif", "D.tif"});
    ASSERT_NE(OpenMain(), nullptr);
    while (Mode() != kQMVSearchBoxesStart)
        Tick();
    std::vector<std::string> log;
    gEventLog = &log;
    gPressTarget = mWin;
    AddSeconds(1);  // a second after the first show
    EventLoopTimerRef timer = nullptr;
    static EventLoopTimerUPP upp = NewEventLoopTimerUPP(PressStopFromHostEvent);
    ASSERT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 0, 0, upp, nullptr, &timer), noErr);
    Tick();  // 103: the host's event is handled after the first box
    RemoveEventLoopTimer(timer);
    // Inside the tick the press waited; the collection stopped after the box it was at.
    EXPECT_EQ(log, (std::vector<std::string>{"event in mode 103 rows 0", "after press mode 103"}));
    EXPECT_LT(mWin->GetPicScanners().CountRecords(), 4);
    // After the tick the press stopped the scan: idle, a new scan pending, no rows.
    EXPECT_EQ(Mode(), kQMVIdle);
    EXPECT_EQ(mWin->mBoxScanPending, 1);
    EXPECT_TRUE(List()->Top().empty());
    gPressTarget = nullptr;
    gEventLog = nullptr;
}

// ---------------------------------------------------------------------------------------
// Rows

TEST_F(MainWindow, ColumnsOfPictureAndFileRows)
{
    Boxes({"A.tif", "B.tif"});
    mHost.Current()->boxes[1].height = "0 mm";
    mHost.Current()->boxes[1].model = 0;
    mHost.Current()->boxes[1].dpi = 0;
    const std::string file = File("A.tif");
    host_sim::Box facts = Picture(0, file);
    facts.height = "25 mm";
    facts.width = "40,0 mm";
    facts.dpi = 72;
    mHost.mFiles[file] = facts;
    Folder(mDisk);
    mSet->mShowPictureInformation = 1;
    ASSERT_NE(OpenMain(), nullptr);
    RunIdle();
    ASSERT_EQ(List()->Top().size(), 2u);
    PLItem* a = List()->Top()[0];
    PLItem* b = List()->Top()[1];
    std::vector<std::string> cols;
    for (long c = 0; c <= kMainColPresent; ++c)
        cols.push_back(List()->Text(a, c));
    EXPECT_EQ(cols, (std::vector<std::string>{"A.tif", "0", "12.5 \xC3\x97 20", "TIFF", "RGB", "300", "",
                                              "missing"}));
    EXPECT_EQ(List()->PictureOf(a, kMainColStatus), "20018");
    EXPECT_EQ(List()->Text(b, kMainColSize), "") << "a zero height shows no size";
    EXPECT_EQ(List()->Text(b, kMainColDPI), "");
    PressSearch();
    RunIdle();
    ASSERT_EQ(List()->Kids(a).size(), 1u);
    PLItem* found = List()->Kids(a)[0];
    cols.clear();
    for (long c = 0; c <= kMainColDPI; ++c)
        cols.push_back(List()->Text(found, c));
    EXPECT_EQ(cols, (std::vector<std::string>{"A.tif", "1", "25 \xC3\x97 40.0", "TIFF", "RGB", "72"}));
    EXPECT_EQ(List()->Text(a, kMainColCount), "1");
    EXPECT_EQ(List()->Value(found, kMainColCheck), 1);
    EXPECT_EQ(List()->PictureOf(a, kMainColStatus), "20017");
    // The found files' check marks are hidden until a disk search finished.
    EXPECT_EQ(mWin->TreeListGetCellContentState(kMainItemTreeList, found, kMainColCheck, nullptr), 0);
}

// A size shows whole however long its two numbers are, and with a character beyond the
// basic plane as its UTF-8 form reads.
TEST_F(MainWindow, SizesOfAnyLengthShowWhole)
{
    Boxes({"A.tif", "B.tif"});
    const std::string digits(70, '7');
    mHost.Current()->boxes[0].height = digits + " mm";
    mHost.Current()->boxes[0].width = "5 mm";
    mHost.Current()->boxes[1].height = "8\xF0\x9F\x98\x80 mm";
    mHost.Current()->boxes[1].width = "9 mm";
    Folder(mDisk);
    mSet->mShowPictureInformation = 1;
    ASSERT_NE(OpenMain(), nullptr);
    RunIdle();
    ASSERT_EQ(List()->Top().size(), 2u);
    EXPECT_EQ(List()->Text(List()->Top()[0], kMainColSize), digits + " \xC3\x97 5");
    EXPECT_EQ(List()->Text(List()->Top()[1], kMainColSize), "8\xF0\x9F\x98\x80 \xC3\x97 9");
}

// A found file's name is its path's last element (none without a separator), its format and
// model show as their UTF-8 reads, short or long, plain or not; a format the record lacks
// shows empty.
TEST_F(MainWindow, FoundFilesNameFormatAndModelShowAsTheyRead)
{
    Boxes({"A.tif"});
    Folder(mDisk);
    ASSERT_NE(OpenMain(), nullptr);
    RunIdle();
    ASSERT_EQ(List()->Top().size(), 1u);
    PLItem* top = List()->Top()[0];
    CPictureArray* picture = mWin->RowPicture(top);
    ASSERT_NE(picture, nullptr);
    const std::string longModel(40, 'M');
    const struct {
        const char* path;
        const char* name;
        const char* format;   // null: none
        std::string model;
        const char* shows;
    } cases[] = {
        {"Disk:a.tif", "a.tif", "TIFF", "RGB", "TIFF"},
        {"Disk:Sub:b.tif", "b.tif", "Gr\xC3\xB6\xC3\x9F", longModel, "Gr\xC3\xB6\xC3\x9F"},
        {"c.tif", "", nullptr, "", ""},
    };
    for (const auto& c : cases) {
        CWString path;
        path.SetUTF8(const_cast<char*>(c.path));
        CB_LLArray* record = picture->AddFileToArray(path.Get(), nullptr);
        ASSERT_NE(record, nullptr) << c.path;
        if (c.format != nullptr)
            record->InsCString(kFormat, const_cast<char*>(c.format));
        if (!c.model.empty())
            record->InsCString(kModel, const_cast<char*>(c.model.c_str()));
        PLItem* row = mWin->AddHDPic(top, record);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(List()->Text(row, kMainColName), c.name) << c.path;
        EXPECT_EQ(List()->Text(row, kMainColFormat), c.shows) << c.path;
        EXPECT_EQ(List()->Text(row, kMainColModel), c.model) << c.path;
    }
    EXPECT_EQ(List()->Text(top, kMainColCount), "3");
}

TEST_F(MainWindow, CheckMarksChooseTheFileOnlyWhenIdle)
{
    Boxes({"A.tif"});
    File("A.tif");
    File("x/A.tif");
    File("y/A.tif");
    Folder(mDisk);
    ASSERT_NE(OpenMain(), nullptr);
    RunIdle();
    PressSearch();
    RunIdle();
    PLItem* top = List()->Top()[0];
    std::vector<PLItem*> kids = List()->Kids(top);
    ASSERT_EQ(kids.size(), 3u);
    CPictureArray* picture = mWin->RowPicture(top);
    auto marks = [&] {
        std::vector<long> v{List()->Value(top, kMainColCheck)};
        for (PLItem* k : kids)
            v.push_back(List()->Value(k, kMainColCheck));
        return v;
    };
    EXPECT_EQ(marks(), (std::vector<long>{0, 1, 0, 0}));
    // The user clicks the check boxes of column 9 as the list hands them to the window.
    ASSERT_TRUE(List()->UserCheck(kids[2], kMainColCheck)) << "column 9 is a check column";
    EXPECT_EQ(marks(), (std::vector<long>{0, 0, 0, 1}));
    EXPECT_EQ(picture->mCurUsedPic, mWin->RowRecord(kids[2]));
    List()->UserCheck(kids[2], kMainColCheck);
    EXPECT_EQ(marks(), (std::vector<long>{0, 0, 0, 0}));
    EXPECT_EQ(picture->mCurUsedPic, nullptr);
    EXPECT_EQ(List()->PictureOf(top, kMainColStatus), "20018");
    // While a search runs the click is turned back and refused.
    PressSearch();
    List()->UserCheck(kids[0], kMainColCheck);
    EXPECT_EQ(marks(), (std::vector<long>{0, 0, 0, 0}));
    EXPECT_EQ(picture->mCurUsedPic, nullptr);
    long value = 1;
    int32_t column = kMainColCheck;
    long answer = 0;
    loop::Event([&] { answer = mWin->WAPTreeListEventOW(2, List(), List(), top, nullptr, nullptr, &value, &column); });
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(value, 0);
    // Nothing is dragged out of the list.
    int32_t drag = 7;
    mWin->WAPTreeListEventOW(3, List(), nullptr, top, nullptr, nullptr, nullptr, &drag);
    EXPECT_EQ(drag, 0);
}

TEST_F(MainWindow, DroppedFilesBecomeFoundFilesOfTheSelectedPicture)
{
    Boxes({"A.tif"});
    const std::string one = File("one.tif");
    const std::string two = File("two.tif");
    ASSERT_NE(OpenMain(), nullptr);
    RunIdle();
    PLItem* top = List()->Top()[0];
    List()->SelOnlyThisRow(top);
    // A folder and a missing path in between are refused; the paths after them still count.
    CWString paths;
    const std::string all = one + "\n" + Colon(mDisk) + "\n" + Colon(mDisk + "/none.tif") + "\n" + two;
    paths.SetUTF8(const_cast<char*>(all.c_str()));
    loop::Event([&] { mWin->WAPDragFileOW(kMainItemTreeList, paths); });
    std::vector<PLItem*> kids = List()->Kids(top);
    EXPECT_EQ(Names(kids), (std::vector<std::string>{"one.tif", "two.tif"}));
    ASSERT_EQ(kids.size(), 2u);
    EXPECT_EQ(List()->Value(kids[0], kMainColCheck), 0);
    EXPECT_EQ(List()->Value(kids[1], kMainColCheck), 1);
    EXPECT_EQ(mWin->RowPicture(top)->mCurUsedPic, mWin->RowRecord(kids[1]));
    EXPECT_EQ(List()->Text(top, kMainColCount), "2");
    EXPECT_TRUE(Texts().empty());

    // A file that is no picture is passed over without a word: the next path of the drop
    // follows, and a drop of it alone leaves the choice made before.
    const std::string noise = File("noise.tif");
    const std::string three = File("three.tif");
    mHost.mUnreadableFiles.insert(noise);
    const std::string noiseThenThree = noise + "\n" + three;
    paths.SetUTF8(const_cast<char*>(noiseThenThree.c_str()));
    loop::Event([&] { mWin->WAPDragFileOW(kMainItemTreeList, paths); });
    EXPECT_TRUE(Texts().empty()) << Texts().front();
    kids = List()->Kids(top);
    EXPECT_EQ(Names(kids), (std::vector<std::string>{"one.tif", "two.tif", "three.tif"}));
    ASSERT_EQ(kids.size(), 3u);
    EXPECT_EQ(mWin->RowPicture(top)->mCurUsedPic, mWin->RowRecord(kids[2]));
    paths.SetUTF8(const_cast<char*>(noise.c_str()));
    loop::Event([&] { mWin->WAPDragFileOW(kMainItemTreeList, paths); });
    EXPECT_TRUE(Texts().empty()) << Texts().front();
    EXPECT_EQ(mWin->RowPicture(top)->mCurUsedPic, mWin->RowRecord(kids[2]));
    EXPECT_EQ(List()->Kids(top).size(), 3u);
}

TEST_F(MainWindow, DoubleClickShowsThePicturesBoxInOneDocumentOnly)
{
    Boxes({"A.tif"});
    File("A.tif");
    Folder(mDisk);
    ASSERT_NE(OpenMain(), nullptr);
    RunIdle();
    PressSearch();
    RunIdle();
    PLItem* found = List()->Kids(List()->Top()[0])[0];
    mHost.mLog.clear();
    loop::Event([&] { mWin->WAPTreeListActionOW(kMainItemTreeList, found, 0, 0, 0); });
    EXPECT_TRUE(mHost.mLog.empty()) << "a plain click shows nothing";
    loop::Event([&] { mWin->WAPTreeListActionOW(kMainItemTreeList, found, 0, 1, 0); });
    EXPECT_EQ(mHost.mLog, (std::vector<std::string>{"SetCurrentDoc 1", "GotoBox 11"}));
    // All documents with two open: the message, no switch.
    mSet->mAllOpenDocu = 1;
    mHost.AddDocument("Work:Other.indd");
    mHost.mLog.clear();
    loop::Event([&] { mWin->WAPTreeListActionOW(kMainItemTreeList, found, 0, 1, 0); });
    EXPECT_TRUE(mHost.mLog.empty());
    EXPECT_EQ(Texts().back(), "Please open one document only to go to the box.");
}

TEST_F(MainWindow, SortOrderOfTheColumns)
{
    Boxes({"B.tif", "A.tif"});
    mHost.Current()->boxes[0].dpi = 100;
    File("B.tif");
    Folder(mDisk);
    mSet->mShowPictureInformation = 1;
    ASSERT_NE(OpenMain(), nullptr);
    RunIdle();
    PressSearch();
    RunIdle();
    // The rows by name: the scan keeps the pictures in key order.
    PLItem* a = List()->Top()[0];
    PLItem* b = List()->Top()[1];
    ASSERT_EQ(List()->Text(a, kMainColName), "A.tif");
    struct Case {
        long column;
        short information;
        short ab, ba;  // answers for (a, b) and (b, a)
    };
    const Case cases[] = {
        {kMainColName, 0, 0, 1},    {kMainColDPI, 0, 0, 0},    {kMainColDPI, 1, 0, 1},
        {kMainColFormat, 0, 0, 0},  {kMainColStatus, 0, 1, 0}, {kMainColCount, 1, 0, 0},
        {kMainColPresent, 0, 0, 0},
    };
    for (const Case& c : cases) {
        mSet->mShowPictureInformation = c.information;
        EXPECT_EQ(mWin->TreeListSortItem(kMainItemTreeList, a, b, c.column), c.ab) << c.column;
        EXPECT_EQ(mWin->TreeListSortItem(kMainItemTreeList, b, a, c.column), c.ba) << c.column;
    }
    // A file row against a picture row compares nothing by resolution.
    mSet->mShowPictureInformation = 1;
    EXPECT_EQ(mWin->TreeListSortItem(kMainItemTreeList, List()->Kids(b)[0], a, kMainColDPI), 0);

    // Names sort by their characters' code points, whatever their width in the list's text.
    const struct {
        const char* nameA;
        const char* nameB;
        short ab;   // a after b
    } names[] = {
        {"A.tif", "A.tiff", 0},                        // a prefix sorts first
        {"\xC3\xA9.tif", "z.tif", 1},                  // e-acute after z
        {"\xF0\x9F\x98\x80.tif", "\xEF\xBC\xA1.tif", 1},  // beyond 16 bits after a full-width A
        {"same", "same", 0},
    };
    for (const auto& n : names) {
        CWString textA, textB;
        textA.SetUTF8(const_cast<char*>(n.nameA));
        textB.SetUTF8(const_cast<char*>(n.nameB));
        List()->SetColText(textA, a, kMainColName, 0);
        List()->SetColText(textB, b, kMainColName, 0);
        EXPECT_EQ(mWin->TreeListSortItem(kMainItemTreeList, a, b, kMainColName), n.ab) << n.nameA << " " << n.nameB;
        EXPECT_EQ(mWin->TreeListSortItem(kMainItemTreeList, b, a, kMainColName), std::strcmp(n.nameA, n.nameB) < 0 ? 1 : 0)
            << n.nameB << " " << n.nameA;
    }
}

// ---------------------------------------------------------------------------------------
// Settings sets

TEST_F(MainWindow, DeletingTheManualSetAsksAndKeepsIt)
{
    Boxes({"A.tif"});
    ASSERT_NE(OpenMain(), nullptr);
    RunIdle();
    AnswerMessagesWith(5);
    Press(mWin, kMainItemDeleteSet);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Delete this settings set?"}));
    EXPECT_EQ(Messages()[0].flags, 0x90);
    EXPECT_EQ(mSet->Count(), 1);
    EXPECT_EQ(Mode(), kQMVIdle);
}

TEST_F(MainWindow, PopupSwitchesAndDeletesUserSets)
{
    Boxes({"A.tif"});
    CString name(const_cast<char*>("Print"));
    long n = mSet->AddSet(name);
    ASSERT_EQ(n, 1);
    ASSERT_NE(OpenMain(), nullptr);
    RunIdle();
    auto* popup = Item<dlg_test::FakePopup>(mWin, kMainItemSetPopup);
    ASSERT_EQ(popup->mEntries.size(), 2u);
    EXPECT_EQ(popup->mEntries[1].text, "Print");
    popup->mCur = 1;
    Press(mWin, kMainItemSetPopup);
    EXPECT_EQ(mSet->mCurSet, 1);
    EXPECT_EQ(Mode(), kQMVVerifySearchFolderStart) << "a new scan";
    RunIdle();
    AnswerMessagesWith(6);
    Press(mWin, kMainItemDeleteSet);
    EXPECT_EQ(mSet->Count(), 2) << "no: nothing deleted";
    AnswerMessagesWith(5);
    Press(mWin, kMainItemDeleteSet);
    EXPECT_EQ(mSet->Count(), 1);
    EXPECT_EQ(mSet->mCurSet, 0);
    EXPECT_EQ(popup->mEntries.size(), 1u);
    EXPECT_EQ(popup->mCur, 0);
}

TEST_F(MainWindow, NewSetTakesDefaultsAndScansCopyKeepsValues)
{
    Boxes({"A.tif"});
    const short standard = CPrefSettings().mCaseSensitive;
    mSet->mCaseSensitive = standard != 0 ? 0 : 1;
    ASSERT_NE(OpenMain(), nullptr);
    RunIdle();
    auto* popup = Item<dlg_test::FakePopup>(mWin, kMainItemSetPopup);
    // A copy: named after the set with " Copy", its values kept, no new scan.
    AnswerRenameWith("Manual settings Copy");
    Press(mWin, kMainItemCopySet);
    EXPECT_EQ(RenameOffers(), (std::vector<std::string>{"Manual settings Copy"}));
    EXPECT_EQ(mSet->Count(), 2);
    EXPECT_EQ(mSet->mCurSet, 1);
    EXPECT_NE(mSet->mCaseSensitive, standard);
    EXPECT_EQ(popup->mCur, 1);
    EXPECT_EQ(popup->mEntries[1].text, "Manual settings Copy");
    EXPECT_EQ(Mode(), kQMVIdle);
    // A new set: empty name offered, default values, a new scan.
    AnswerRenameWith("Fresh");
    Press(mWin, kMainItemNewSet);
    EXPECT_EQ(RenameOffers().back(), "");
    EXPECT_EQ(mSet->Count(), 3);
    EXPECT_EQ(mSet->mCurSet, 2);
    EXPECT_EQ(mSet->mCaseSensitive, standard);
    EXPECT_EQ(Mode(), kQMVVerifySearchFolderStart);
    // Cancelled or empty: nothing.
    RunIdle();
    AnswerRenameWith("Other", false);
    Press(mWin, kMainItemNewSet);
    AnswerRenameWith("");
    Press(mWin, kMainItemCopySet);
    EXPECT_EQ(mSet->Count(), 3);
}

TEST_F(MainWindow, EditingTheSetAppliesTheSettingsWindowsResult)
{
    Boxes({"A.tif"});
    File("A.tif");
    Folder(mDisk);
    ASSERT_NE(OpenMain(), nullptr);
    RunIdle();
    PressSearch();
    RunIdle();
    ASSERT_EQ(List()->Kids(List()->Top()[0]).size(), 1u);
    // The settings window closed with a change of the disk search: found rows go, folders
    // are checked again, no new scan.
    loop::Script([](COS_Dlog* d) {
        *reinterpret_cast<int32_t*>(d->GetParam(0)) = kPrefResult_DiskSearch;
        d->OS_CloseCancel();
    });
    Press(mWin, kMainItemEditSet);
    EXPECT_EQ(Mode(), kQMVVerifySearchFolderStart);
    EXPECT_TRUE(List()->Kids(List()->Top()[0]).empty());
    EXPECT_EQ(mWin->mBoxScanPending, 0);
    RunIdle();
    EXPECT_EQ(List()->Top().size(), 1u) << "the rows stay";
}

}  // namespace
