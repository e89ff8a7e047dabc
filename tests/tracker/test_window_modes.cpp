// test_window_modes.cpp — the main window's modes: the entry action of every mode, the
// button groups, the timer, the progress bar and its text, the pages the modes show, the
// HTML folder with its images, and the guarded emptying of the temporary folders.
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "CoreFoundation/testing_cocoa.h"
#include "CoreServices/testing_files.h"
#include "HIToolbox/testing_alerts.h"
#include "dialog/UOS_DlogItem_Uni_Browser.h"
#include "dialog/UOS_DlogItem_Uni_Btn.h"
#include "dialog/UOS_DlogItem_Uni_Picture.h"
#include "dialog/UOS_DlogItem_Uni_ProgressBar.h"
#include "dialog/UOS_DlogItem_Uni_Text.h"
#include "dialog/UOS_DlogItem_Uni_TreeList.h"
#include "dialog/UOS_Dlog_Uni.h"
#include "dialog/ZIM_DlogPlatform.h"
#include "foundation/UB_LLArray.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "foundation/ZIM_globale.h"
#include "html_test_support.h"
#include "tracker/UDlogControl.h"
#include "tracker/UPictureArray.h"
#include "tracker/UQuillmoorDlog.h"
#include "tree_list_double.h"
#include "window_double.h"

using html_test::HtmlTest;
using html_test::ReadFile;

namespace {

// --- Doubles of the window's platform side -------------------------------------------------
struct Recorder {
    std::vector<std::pair<unsigned long, long>> timersStarted;  // (ms, id)
    long timersStopped = 0;
    std::vector<std::string> picturePaths;
    std::vector<long> pictureIds;
};
Recorder* gRec = nullptr;

// The window's platform on the windows' event loop, which records the timers it is given.
class FakeWindowPlatform : public window_double::LoopPlatform {
public:
    using LoopPlatform::LoopPlatform;
    short OS_SetTitleWOW(CWString&) override { return 0; }
    short OS_GetTitleWOW(CWString&) override { return 0; }
    short OS_RedrawDlogOW() override { return 0; }
    __EventLoopTimer* OS_StartTimerOW(unsigned long ms, long id) override
    {
        gRec->timersStarted.push_back({ms, id});
        return LoopPlatform::OS_StartTimerOW(ms, id);
    }
    short OS_StopTimerOW(__EventLoopTimer* handle) override
    {
        ++gRec->timersStopped;
        return LoopPlatform::OS_StopTimerOW(handle);
    }
};

COS_Dlog_Uni* NewPlatform(long resID, COS_Dlog* owner)
{
    return new FakeWindowPlatform(resID, owner);
}

// The item kinds of the windows' double, without toolkit controls: each keeps whether it was
// shown and enabled.
using dlg_test::FakeBrowser;
using dlg_test::FakeBtn;
using dlg_test::FakeProgress;
using dlg_test::FakeText;
using dlg_test::Headless;
using tree_test::SimTreeList;

COS_Picture* PictureFromPath(char* path)
{
    gRec->picturePaths.push_back(path != nullptr ? path : "");
    return nullptr;
}

COS_Picture* PictureFromResource(short id)
{
    gRec->pictureIds.push_back(id);
    return nullptr;
}

// --- The fixture ---------------------------------------------------------------------------
class WindowModes : public HtmlTest {
protected:
    void SetUp() override
    {
        HtmlTest::SetUp();
        gRec = &mRec;
        ZIM_DlogPlatformHooks hooks = {NewPlatform, nullptr};
        ZIM_SetDlogPlatformHooks(&hooks);
        ZIM_DlogPictureHooks pictures;
        pictures.fromPath = PictureFromPath;
        pictures.fromResource = PictureFromResource;
        ZIM_SetDlogPictureHooks(pictures);
        ASSERT_NE(mApp = StartProduct(kZIMHostInDesign), nullptr);
        CPrefSettings& set = mApp->GetPrefSettings();
        set.mShowPicturePreview = 1;
        set.mAskAssign = 1;
    }
    void TearDown() override
    {
        CloseWindow();
        window_double::loop::Reset();
        ZIM_SetDlogPlatformHooks(nullptr);
        ZIM_SetDlogPictureHooks(ZIM_DlogPictureHooks());
        gRec = nullptr;
        HtmlTest::TearDown();
    }

    // The window with every item the controller reaches.
    void OpenWindow()
    {
        mWindow = new CQuillmoorDlog(0x100, nullptr, nullptr);
        mStates.clear();
        for (long n : {4L, 9L, 25L, 28L, 16L})
            Add(new Headless<COS_DlogItem_Uni>(mWindow, n));
        for (long n : {5L, 6L, 8L, 12L, 18L, 19L, 23L, 24L})
            Add(new FakeBtn(mWindow, n));
        mText = Add(new FakeText(mWindow, 2));
        Add(new FakeProgress(mWindow, 3));
        mTree = Add(new SimTreeList(mWindow, 10));
        mInfo = Add(new FakeBrowser(mWindow, 11));
        mCfg = Add(new FakeBrowser(mWindow, 17));
        Add(new Headless<COS_DlogItem_Uni_Picture>(mWindow, 15));
        mControl = mWindow->GetDlogControl();
        ASSERT_NE(mControl, nullptr);
        mRec = Recorder();  // the picture item's first, empty picture
    }
    template <class Item>
    Item* Add(Item* item)
    {
        mWindow->AddDlogItem(item);
        mStates[item->GetItemNo()] = {&item->mEnabledSet, &item->mVisibleSet};
        return item;
    }
    // A row of the tree list with the data value.
    PLItem* AddRow(PLItem* parent, long data)
    {
        PLItem* row = mTree->AddRow(parent, kTLPos_Append, 0, nullptr);
        mTree->SetRowData(row, data);
        return row;
    }
    void CloseWindow()
    {
        delete mWindow;
        mWindow = nullptr;
    }
    // The last showing and enabling an item was given; -1 while none.
    short Visible(long n) { return *mStates.at(n).second; }
    short Enabled(long n) { return *mStates.at(n).first; }
    long SearchPicture() { return static_cast<FakeBtn*>(mWindow->GetDlogItem(12))->mPicture; }
    std::string HtmlFolder() { return mTemp + "/HARROWBY/InDesignCS4/HTML"; }
    // The POSIX path of the HTML folder as the controller named it.
    std::string HtmlPosix()
    {
        std::string colon = mControl->GetHtmlFolder().Get();
        CString posix(const_cast<char*>(colon.c_str()));
        posix.ConvertMacPathToUnix(kCFURLHFSPathStyle, 1);
        std::string p = posix.Get();
        while (!p.empty() && p.back() == '/')
            p.pop_back();
        return p;
    }

    // The groups as one text: busy, search, reassign, stop picture, settings, progress, ask.
    std::string Groups()
    {
        std::string s;
        s += std::to_string(Visible(9)) + ",";
        s += std::to_string(Enabled(12)) + ",";
        s += std::to_string(Enabled(8)) + ",";
        s += std::string(SearchPicture() == kMainPictStop ? "stop" : SearchPicture() == kMainPictSearch ? "search" : "-") + ",";
        for (long n : {16L, 18L, 19L, 23L, 24L})
            s += std::to_string(Enabled(n));
        s += ",";
        for (long n : {3L, 2L, 28L})
            s += std::to_string(Visible(n));
        s += ",";
        for (long n : {5L, 6L, 4L})
            s += std::to_string(Visible(n));
        return s;
    }

    Recorder mRec;
    CQuillmoorMain* mApp = nullptr;
    CQuillmoorDlog* mWindow = nullptr;
    CDlogControl* mControl = nullptr;
    std::map<long, std::pair<short*, short*>> mStates;  // item: (enabled, shown)
    FakeText* mText = nullptr;
    SimTreeList* mTree = nullptr;
    FakeBrowser* mInfo = nullptr;
    FakeBrowser* mCfg = nullptr;
};

// One mode's entry: the situation, then what the window shows afterwards.
struct EntryCase {
    QMVDlogMode mode;
    short abort;
    bool rows;
    short result;        // SetMode's answer
    const char* groups;  // Groups() afterwards; "" when nothing is switched
    QMVDlogMode modeAfter;
    QMVDlogMode phaseAfter;
    short item25;        // -1 untouched
    bool timer;          // the tick timer runs afterwards
};

const EntryCase kEntries[] = {
    {kQMVVerifySearchFolderStart, 0, false, 1, "1,0,0,stop,00000,111,000", kQMVVerifySearchFolderStart, kQMVIdle, 0, true},
    {kQMVVerifySearchFolder, 0, false, 1, "1,1,0,stop,00000,111,000", kQMVVerifySearchFolder, kQMVIdle, -1, true},
    {kQMVVerifySearchFolderEnd, 0, false, 0, "", kQMVVerifySearchFolderEnd, kQMVIdle, -1, false},
    {kQMVSearchBoxesStart, 0, false, 1, "1,1,0,stop,00000,000,000", kQMVSearchBoxesStart, kQMVIdle, -1, true},
    {kQMVSearchBoxes, 0, false, 0, "", kQMVSearchBoxes, kQMVIdle, -1, false},
    {kQMVSearchBoxesEnd, 0, true, 1, "0,1,0,search,11111,000,000", kQMVIdle, kQMVBoxScanDone, -1, false},
    {kQMVSearchBoxesEnd, 0, false, 1, "0,0,0,search,11111,000,000", kQMVIdle, kQMVBoxScanDone, -1, false},
    {kQMVSearchBoxesEnd, 1, true, 1, "0,0,0,search,11111,000,000", kQMVIdle, kQMVBoxScanDone, -1, false},
    {kQMVBoxScanDone, 0, false, 0, "", kQMVBoxScanDone, kQMVIdle, -1, false},
    {kQMVSearchHDFilesStart, 0, false, 1, "1,1,0,stop,00000,000,000", kQMVSearchHDFilesStart, kQMVSearchHDFilesStart, 1, true},
    {kQMVSearchHDFiles, 0, false, 0, "", kQMVSearchHDFiles, kQMVIdle, -1, false},
    {kQMVEndHDScan, 0, true, 1, "0,1,1,search,11111,000,000", kQMVIdle, kQMVIdle, -1, false},
    {kQMVEndHDScan, 1, true, 1, "0,1,0,search,11111,000,000", kQMVIdle, kQMVIdle, -1, false},
    {kQMVStartHDPicPreviewCreation, 0, true, 1, "0,1,0,stop,00000,111,000", kQMVStartHDPicPreviewCreation, kQMVIdle, -1, true},
    {kQMVHDPicPreviewCreation, 0, false, 0, "", kQMVHDPicPreviewCreation, kQMVIdle, -1, false},
    {kQMVEndHDPicPreviewCreation, 0, false, 1, "0,1,1,search,11111,000,000", kQMVEndHDPicPreviewCreation, kQMVHDSearchDone, -1, false},
    {kQMVEndHDPicPreviewCreation, 1, false, 1, "0,1,0,search,11111,000,000", kQMVEndHDPicPreviewCreation, kQMVHDSearchDone, -1, false},
    {kQMVHDSearchDone, 0, false, 0, "", kQMVHDSearchDone, kQMVIdle, -1, false},
    {kQMVSwapPictureStart, 0, false, 1, "0,1,0,stop,00000,111,000", kQMVSwapPictureStart, kQMVSwapPictureStart, -1, true},
    {kQMVNextPictureSwap, 0, false, 0, "", kQMVNextPictureSwap, kQMVIdle, -1, false},
    {kQMVEndPictureSwap, 0, false, 1, "0,1,1,search,11111,000,000", kQMVEndPictureSwap, kQMVEndPictureSwap, 0, false},
    {kQMVIdle, 0, false, 0, "", kQMVIdle, kQMVIdle, -1, false},
    {kQMVClose, 0, false, 0, "", kQMVClose, kQMVIdle, -1, false},
};

}  // namespace

TEST_F(WindowModes, EachModeRunsItsEntryAction)
{
    for (const EntryCase& c : kEntries) {
        OpenWindow();
        mRec = Recorder();
        const std::string before = Groups();
        mWindow->mAbort = c.abort;
        if (c.rows)
            AddRow(nullptr, 0);
        EXPECT_EQ(mControl->SetMode(c.mode), c.result) << c.mode;
        EXPECT_EQ(Groups(), std::string(c.groups).empty() ? before : c.groups) << c.mode;
        EXPECT_EQ(mControl->GetMode(), c.modeAfter) << c.mode;
        EXPECT_EQ(mControl->GetPhase(), c.phaseAfter) << c.mode;
        EXPECT_EQ(Visible(25), c.item25) << c.mode;
        EXPECT_EQ(mWindow->mTimer != nullptr, c.timer) << c.mode;
        EXPECT_EQ(mWindow->mStopState, SearchPicture() == kMainPictStop ? 1 : 0) << c.mode;
        CloseWindow();
    }
}

TEST_F(WindowModes, TheAskGroupFollowsTheQuestionSetting)
{
    OpenWindow();
    mControl->SetMode(kQMVAskPictureSwap);
    EXPECT_EQ(Visible(5) + Visible(6) + Visible(4), 3);
    mControl->SetMode(kQMVPictureSwap);
    EXPECT_EQ(Visible(5) + Visible(6) + Visible(4), 0);
    mApp->GetPrefSettings().mAskAssign = 0;
    mControl->SetMode(kQMVAskPictureSwap);
    EXPECT_EQ(Visible(5) + Visible(6) + Visible(4), 0);
}

TEST_F(WindowModes, ModesOutsideTheRangeAreStoredAndDoNothingElse)
{
    OpenWindow();
    mControl->SetMode(kQMVSearchBoxesStart);
    const std::string groups = Groups();
    for (long bad : {0L, 99L, 121L, -5L}) {
        ZIM_ClearError();
        EXPECT_EQ(mControl->SetMode(static_cast<QMVDlogMode>(bad)), 0) << bad;
        EXPECT_EQ(ZIM_GetError(), 0) << bad;
        EXPECT_EQ(mControl->GetMode(), static_cast<QMVDlogMode>(bad)) << bad;
    }
    EXPECT_EQ(Groups(), groups) << "no entry action runs";

    // Without a window nothing happens at all.
    CDlogControl orphan(nullptr);
    EXPECT_EQ(orphan.SetMode(kQMVVerifySearchFolderStart), 0);
    EXPECT_EQ(orphan.SetDlogState(1, 0, 1, 1, 1, 1, 1, 1, 1), 0);
    EXPECT_EQ(orphan.SetTimer(), nullptr);
}

TEST_F(WindowModes, TheTimerStartsOnceAndStopsWithTheController)
{
    OpenWindow();
    EXPECT_EQ(mWindow->mTimer, nullptr);
    mControl->SetMode(kQMVVerifySearchFolderStart);
    mControl->SetMode(kQMVVerifySearchFolder);
    mControl->SetMode(kQMVSearchBoxesStart);
    ASSERT_EQ(mRec.timersStarted.size(), 1u);
    EXPECT_EQ(mRec.timersStarted[0], (std::pair<unsigned long, long>{1, 1}));
    EXPECT_EQ(mControl->SetTimer(), nullptr);  // running already
    EXPECT_EQ(mRec.timersStopped, 0);
    CloseWindow();
    EXPECT_EQ(mRec.timersStopped, 1);
}

TEST_F(WindowModes, ProgressTextsFollowTheMode)
{
    OpenWindow();
    struct Case {
        QMVDlogMode mode;
        short preview;
        long current, total;
        const char* text;
    } const cases[] = {
        {kQMVVerifySearchFolder, 1, 2, 5, "Folder 2 of 5"},
        {kQMVVerifySearchFolderEnd, 1, 5, 5, "Folder 5 of 5"},
        {kQMVStartHDPicPreviewCreation, 1, 1, 4, "Preview 1 of 4"},
        {kQMVHDPicPreviewCreation, 0, 3, 4, "Information 3 of 4"},
        {kQMVSwapPictureStart, 1, 0, 7, ""},
        {kQMVNextPictureSwap, 1, 2, 7, "Relinking 2 of 7"},
        {kQMVPictureSwap, 1, 3, 7, "Relinking 3 of 7"},
        {kQMVSearchHDFiles, 1, 3, 7, ""},
        // The bar holds 16-bit values: the text shows what it stored.
        {kQMVNextPictureSwap, 1, 50000, 100000, "Relinking 16383 of 32767"},
    };
    for (const Case& c : cases) {
        mApp->GetPrefSettings().mShowPicturePreview = c.preview;
        mControl->SetMode(c.mode);
        mControl->SetProgressBar(c.current, c.total);
        EXPECT_EQ(mText->mTitle, c.text) << c.mode;
    }
}

// The progress text is set (and so drawn) only when what it shows changes: the mode's format
// or one of the numbers the bar stored, never for a tick that leaves them as they were.
TEST_F(WindowModes, TheProgressTextIsSetOnlyWhenWhatItShowsChanges)
{
    OpenWindow();
    struct Case {
        QMVDlogMode mode;
        short preview;
        long current, total;
        bool set;
        const char* text;
    } const cases[] = {
        {kQMVNextPictureSwap, 1, 2, 7, true, "Relinking 2 of 7"},
        {kQMVNextPictureSwap, 1, 2, 7, false, "Relinking 2 of 7"},
        {kQMVNextPictureSwap, 1, 3, 7, true, "Relinking 3 of 7"},
        {kQMVNextPictureSwap, 1, 3, 8, true, "Relinking 3 of 8"},
        {kQMVPictureSwap, 1, 3, 8, false, "Relinking 3 of 8"},   // the same format
        {kQMVHDPicPreviewCreation, 1, 3, 8, true, "Preview 3 of 8"},
        {kQMVHDPicPreviewCreation, 0, 3, 8, true, "Information 3 of 8"},
        {kQMVVerifySearchFolder, 1, 3, 8, true, "Folder 3 of 8"},
        {kQMVSearchHDFiles, 1, 3, 8, true, ""},
        {kQMVSearchHDFiles, 1, 4, 8, false, ""},   // no format: no numbers shown
        {kQMVNextPictureSwap, 1, 50000, 100000, true, "Relinking 16383 of 32767"},
        {kQMVNextPictureSwap, 1, 50001, 100000, false, "Relinking 16383 of 32767"},   // the same stored value
        {kQMVNextPictureSwap, 1, 50004, 100000, true, "Relinking 16384 of 32767"},
    };
    for (const Case& c : cases) {
        mApp->GetPrefSettings().mShowPicturePreview = c.preview;
        mControl->SetMode(c.mode);
        const long before = mText->mTitleSets;
        mControl->SetProgressBar(c.current, c.total);
        EXPECT_EQ(mText->mTitleSets - before, c.set ? 1 : 0) << c.mode << " " << c.current << " of " << c.total;
        EXPECT_EQ(mText->mTitle, c.text) << c.mode << " " << c.current << " of " << c.total;
    }
}

TEST_F(WindowModes, AFormatCanOnlyEverTakeTheTwoNumbers)
{
    // A progress format that asks for more than the two numbers gets nothing else read.
    OpenWindow();
    CString format(20001, 45);
    mControl->SetMode(kQMVVerifySearchFolder);
    mControl->SetProgressBar(1, 2);
    EXPECT_EQ(mText->mTitle, "Folder 1 of 2");
    EXPECT_STREQ(format.Get(), "Folder %ld of %ld");
}

TEST_F(WindowModes, TheSearchPageFollowsEachTickWithoutFileManagerCalls)
{
    OpenWindow();
    const std::string page = HtmlPosix() + "/HDSearchInfo.html";
    mControl->SetMode(kQMVSearchHDFiles);
    ASSERT_EQ(access(page.c_str(), F_OK), 0);
    CWString where, last;
    where.SetUTF8(const_cast<char*>("Root:Bilder"));
    // Each tick's page is in the file as the tick leaves it, rewritten without asking the
    // File Manager about the file again.
    qm_testing::ResetFileStatusCalls();
    for (const char* name : {"Root:Bilder:a-long-name-first.tif", "Root:Bilder:b.tif", "Root:Bilder:c.tif"}) {
        last.SetUTF8(const_cast<char*>(name));
        EXPECT_EQ(mControl->ShowHDSearchInformation(where, last, 0), 0);
        const std::string shown = ReadFile(page);
        EXPECT_NE(shown.find(name), std::string::npos) << name;
        EXPECT_EQ(shown.find("first") != std::string::npos, std::string(name).find("first") != std::string::npos)
            << "a shorter page leaves nothing of a longer one behind";
        EXPECT_EQ(shown.rfind("</html>\n"), shown.size() - 8);
    }
    EXPECT_EQ(qm_testing::FileStatusCalls(), 0);
    EXPECT_EQ(mInfo->mURLs.size(), 1u) << "loaded once, on entering the search";

    // A page file deleted while the search runs is made again by the next tick.
    ASSERT_EQ(unlink(page.c_str()), 0);
    EXPECT_EQ(mControl->ShowHDSearchInformation(where, last, 0), 0);
    EXPECT_NE(ReadFile(page).find("Root:Bilder:c.tif"), std::string::npos);

    // The next search starts its page anew, from the empty folder and file.
    mControl->SetMode(kQMVIdle);
    mControl->SetMode(kQMVSearchHDFiles);
    EXPECT_EQ(ReadFile(page).find("c.tif"), std::string::npos);
}

// The search's ticks come far more often than the clock ticks (1/60 s): the page of a tick
// within the clock tick of the last write waits; a later clock tick writes the newest page,
// and so does leaving the search, so the search's last page is always in the file.
TEST_F(WindowModes, TheSearchPageIsWrittenOnceAClockTickAndItsLastPageBeforeTheModeChanges)
{
    OpenWindow();
    qm_testing::SetVirtualClock(true);
    const std::string page = HtmlPosix() + "/HDSearchInfo.html";
    mControl->SetMode(kQMVSearchHDFiles);
    const long entered = mControl->CountSearchPageWrites();
    CWString where, last;
    where.SetUTF8(const_cast<char*>("Root:Bilder"));
    auto tick = [&](const char* name) {
        last.SetUTF8(const_cast<char*>(name));
        mControl->ShowHDSearchTick(where, last);
        return ReadFile(page);
    };
    EXPECT_EQ(tick("Root:Bilder:a.tif").find("a.tif"), std::string::npos) << "waits: the entry's clock tick";
    EXPECT_EQ(tick("Root:Bilder:b.tif").find("b.tif"), std::string::npos);
    EXPECT_EQ(mControl->CountSearchPageWrites(), entered);
    qm_testing::AdvanceTicks(1);
    EXPECT_NE(tick("Root:Bilder:c.tif").find("Root:Bilder:c.tif"), std::string::npos) << "a later clock tick";
    EXPECT_EQ(tick("Root:Bilder:d.tif").find("d.tif"), std::string::npos);
    EXPECT_EQ(mControl->CountSearchPageWrites(), entered + 1);
    // Leaving the search writes the page that waits, once.
    mControl->SetMode(kQMVEndHDPicPreviewCreation);
    EXPECT_NE(ReadFile(page).find("Root:Bilder:d.tif"), std::string::npos);
    EXPECT_EQ(mControl->CountSearchPageWrites(), entered + 2);
    mControl->SetMode(kQMVIdle);
    EXPECT_EQ(mControl->CountSearchPageWrites(), entered + 2);
    // Outside the search a tick writes nothing, now or later.
    mControl->ShowHDSearchTick(where, last);
    qm_testing::AdvanceTicks(1);
    mControl->ShowHDSearchTick(where, last);
    mControl->SetMode(kQMVIdle);
    EXPECT_EQ(mControl->CountSearchPageWrites(), entered + 2);
    qm_testing::SetVirtualClock(false);
}

TEST_F(WindowModes, PagesShownByTheModesAndTheSelection)
{
    OpenWindow();
    const std::string folder = HtmlPosix();
    ASSERT_EQ(folder, HtmlFolder());
    const std::string url = "file://" + folder + "/";

    // The settings page goes to browser 17.
    ASSERT_EQ(mControl->ShowCfgBrowserInfo(), 0);
    ASSERT_EQ(mCfg->mURLs.size(), 1u);
    EXPECT_EQ(mCfg->mURLs[0], url + "config.html");
    EXPECT_NE(ReadFile(folder + "/config.html").find("Search folders:"), std::string::npos);

    // The disk-search page: only in 107 and 108, loaded once on entering 108.
    CWString where, last;
    where.SetUTF8(const_cast<char*>("Root:Bilder"));
    last.SetUTF8(const_cast<char*>("Root:Bilder:a.tif"));
    mControl->SetMode(kQMVIdle);
    EXPECT_EQ(mControl->ShowHDSearchInformation(where, last, 1), 0);
    EXPECT_EQ(access((folder + "/HDSearchInfo.html").c_str(), F_OK), -1);
    EXPECT_TRUE(mInfo->mURLs.empty());
    mControl->SetMode(kQMVSearchHDFiles);
    ASSERT_EQ(mInfo->mURLs.size(), 1u);
    EXPECT_EQ(mInfo->mURLs[0], url + "HDSearchInfo.html");
    mControl->ShowHDSearchInformation(where, last, 0);
    EXPECT_EQ(mInfo->mURLs.size(), 1u);
    EXPECT_NE(ReadFile(folder + "/HDSearchInfo.html").find("Root:Bilder:a.tif"), std::string::npos);

    // While searching a new selection changes the preview but not the page.
    CPictureArray picture(1, 1, 0, nullptr, nullptr);
    picture.mPicPath.SetUTF8(const_cast<char*>("Root:Jobs:wanted.tif"));
    picture.mPreviewPath.Set(const_cast<char*>("Root:tmp:PicPreview1"));
    PLItem* top = AddRow(nullptr, reinterpret_cast<long>(&picture));
    CB_LLArray found;
    CWString foundPath;
    foundPath.SetUTF8(const_cast<char*>("Root:Archiv:found.tif"));
    found.InsCWString(kFilePath, foundPath.Get());
    PLItem* child = AddRow(top, reinterpret_cast<long>(&found));
    mTree->SelRow(top);
    mControl->ShowExtendedPictureInformation();
    EXPECT_EQ(mRec.picturePaths, std::vector<std::string>{"Root:tmp:PicPreview1"});
    EXPECT_EQ(mInfo->mURLs.size(), 1u);

    // Idle: the wanted picture's page, then the found file's, which has no preview.
    mControl->SetMode(kQMVIdle);
    mControl->ShowExtendedPictureInformation();
    ASSERT_EQ(mInfo->mURLs.size(), 2u);
    EXPECT_EQ(mInfo->mURLs[1], url + "PicInfo.html");
    EXPECT_NE(ReadFile(folder + "/PicInfo.html").find("Root:Jobs:wanted.tif"), std::string::npos);
    mTree->UnSelAllRows();
    mTree->SelRow(child);
    mControl->ShowExtendedPictureInformation();
    EXPECT_NE(ReadFile(folder + "/PicInfo.html").find("Root:Archiv:found.tif"), std::string::npos);
    EXPECT_EQ(mRec.pictureIds, std::vector<long>{kMainPictNoPreview});

    // No selection: the empty page and the no-preview picture.
    mTree->UnSelAllRows();
    mControl->ShowExtendedPictureInformation();
    EXPECT_EQ(ReadFile(folder + "/PicInfo.html"), html_test::Golden("PicInfo_empty.html"));
    EXPECT_EQ(mRec.pictureIds.size(), 2u);

    // Previews off: the preview item is left alone.
    const size_t shown = mRec.picturePaths.size() + mRec.pictureIds.size();
    mApp->GetPrefSettings().mShowPicturePreview = 0;
    mTree->SelRow(top);
    mControl->ShowExtendedPictureInformation();
    EXPECT_EQ(mRec.picturePaths.size() + mRec.pictureIds.size(), shown);
    EXPECT_NE(ReadFile(folder + "/PicInfo.html").find("Root:Jobs:wanted.tif"), std::string::npos);

    // The preview pass page: only in 111.
    CWString file;
    file.SetUTF8(const_cast<char*>("Root:Archiv:found.tif"));
    mControl->ShowHDCreatePreviewInformation(file);
    EXPECT_EQ(access((folder + "/LoadHDPic.html").c_str(), F_OK), -1);
    mControl->SetMode(kQMVHDPicPreviewCreation);
    mControl->ShowHDCreatePreviewInformation(file);
    EXPECT_EQ(mInfo->mURLs.back(), url + "LoadHDPic.html");
    EXPECT_NE(ReadFile(folder + "/LoadHDPic.html").find("Reading information"), std::string::npos);
}

TEST_F(WindowModes, TheHtmlFolderIsMadeWithItsImagesAndEmptiedOnEachOpening)
{
    OpenWindow();
    const std::string folder = HtmlPosix();
    ASSERT_EQ(folder, HtmlFolder());
    EXPECT_EQ(std::string(mControl->GetHtmlFolder().Get()).back(), ':');
    EXPECT_EQ(ReadFile(folder + "/verlauf_Hintergrund.jpg"), html_test::kBackgroundBytes);
    EXPECT_EQ(ReadFile(folder + "/bulletBig.gif"), html_test::kBulletBytes);
    mControl->ShowCfgBrowserInfo();
    CloseWindow();

    // Leftovers of the last opening, and a link to a file outside the temporary folder.
    qm_test::MakeFolders(folder + "/old");
    qm_test::WriteFileBytes(folder + "/old/page.html", "x");
    qm_test::WriteFileBytes(mRoot + "/precious.txt", "keep");
    ASSERT_EQ(symlink((mRoot + "/precious.txt").c_str(), (folder + "/link").c_str()), 0);
    OpenWindow();
    EXPECT_EQ(access((folder + "/old").c_str(), F_OK), -1);
    EXPECT_EQ(access((folder + "/config.html").c_str(), F_OK), -1);
    EXPECT_EQ(access((folder + "/link").c_str(), F_OK), -1);
    EXPECT_EQ(ReadFile(mRoot + "/precious.txt"), "keep");
    EXPECT_EQ(ReadFile(folder + "/bulletBig.gif"), html_test::kBulletBytes);
}

TEST_F(WindowModes, AnHtmlFolderThatIsALinkIsNeverEmptied)
{
    const std::string elsewhere = mRoot + "/elsewhere";
    qm_test::MakeFolders(elsewhere);
    qm_test::WriteFileBytes(elsewhere + "/precious.txt", "keep");
    ASSERT_EQ(symlink(elsewhere.c_str(), HtmlFolder().c_str()), 0);
    OpenWindow();
    EXPECT_EQ(ReadFile(elsewhere + "/precious.txt"), "keep");
    EXPECT_EQ(access((elsewhere + "/bulletBig.gif").c_str(), F_OK), -1);
    // The link gave way to a folder of the window's own, where the pages now go.
    struct stat st;
    ASSERT_EQ(lstat(HtmlFolder().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(ReadFile(HtmlFolder() + "/bulletBig.gif"), html_test::kBulletBytes);
    EXPECT_EQ(mControl->GetHtmlFolderError(), 0);
}

// A folder the window cannot use is said once, in an alert and in the error list: the HTML
// folder or the preview folder whose name a file has taken (the file stays: it is the
// user's), or a temporary folder where no folder can be made (then the HTML folder fails
// too, and only the temporary folder is named).
TEST_F(WindowModes, FoldersTheWindowCannotUseAreSaid)
{
    const std::string product = mTemp + "/HARROWBY/InDesignCS4";
    struct Case {
        const char* what;
        std::string file;  // a file where a folder must be
        const char* said;
        bool htmlFails;
    } const cases[] = {
        {"HTML taken by a file", product + "/HTML", "The HTML folder \"", true},
        {"TmpFiles taken by a file", product + "/TmpFiles", "The preview folder \"", false},
        {"the product's temporary folder taken by a file", product, "The temporary folder \"", true},
    };
    for (const Case& c : cases) {
        qm_test::RemoveTree(product);
        qm_test::MakeFolders(mTemp + "/HARROWBY");
        if (c.file != product)
            qm_test::MakeFolders(product);
        qm_test::WriteFileBytes(c.file, "mine");
        qm_testing::ResetAlerts();
        mApp->StartErrorLog();
        OpenWindow();
        EXPECT_EQ(mControl->GetHtmlFolderError() != 0, c.htmlFails) << c.what;
        mWindow->SayFolderFailures();
        ASSERT_EQ(qm_testing::AlertCount(), 1) << c.what;
        const std::string alert = qm_testing::AlertAt(0)->error;
        EXPECT_EQ(alert.rfind(c.said, 0), 0u) << "[" << alert << "]";
        EXPECT_NE(alert.find("cannot"), std::string::npos) << alert;
        EXPECT_EQ(mApp->CountErrors(kZIMErrorKind_Warning), 1) << c.what;
        EXPECT_EQ(qm_test::ReadFileBytes(c.file), "mine") << c.what << ": a file is never ours to delete";
        CloseWindow();
    }
    // With the folders in order nothing is said.
    qm_test::RemoveTree(product);
    qm_test::MakeFolders(product);
    qm_testing::ResetAlerts();
    OpenWindow();
    mWindow->SayFolderFailures();
    EXPECT_EQ(qm_testing::AlertCount(), 0);
}

TEST_F(WindowModes, ClosingEmptiesThePreviewFolderOnly)
{
    const std::string previews = mTemp + "/HARROWBY/InDesignCS4/TmpFiles";
    qm_test::MakeFolders(previews);
    qm_test::WriteFileBytes(previews + "/PicPreview1", "p");
    qm_test::WriteFileBytes(mTemp + "/HARROWBY/InDesignCS4/other.txt", "o");
    OpenWindow();
    mControl->SetMode(kQMVClose);
    EXPECT_EQ(access((previews + "/PicPreview1").c_str(), F_OK), -1);
    struct stat st;
    EXPECT_EQ(stat(previews.c_str(), &st), 0);
    EXPECT_EQ(ReadFile(mTemp + "/HARROWBY/InDesignCS4/other.txt"), "o");
}

TEST_F(WindowModes, EmptyingRefusesPathsItCannotKeepInside)
{
    qm_test::MakeFolders(mRoot + "/base/inner");
    qm_test::WriteFileBytes(mRoot + "/base/inner/f", "f");
    std::string base = Colon(mRoot + "/base");
    struct Case {
        std::string base;
        const char* name;
    } const refused[] = {
        {"", "inner"}, {"Root", "inner"}, {"Root:", "inner"}, {":base", "inner"}, {base + "::x", "inner"},
        {base, ""},    {base, "a:b"},     {base, ".."},       {base, "missing"},
    };
    for (const Case& c : refused) {
        CString b(const_cast<char*>(c.base.c_str()));
        EXPECT_NE(QM_EmptyFolderInside(b, c.name), 0) << c.base << " / " << c.name;
    }
    EXPECT_EQ(ReadFile(mRoot + "/base/inner/f"), "f");
    CString b(const_cast<char*>(base.c_str()));
    EXPECT_EQ(QM_EmptyFolderInside(b, "inner"), 0);
    EXPECT_EQ(access((mRoot + "/base/inner/f").c_str(), F_OK), -1);
}

TEST_F(WindowModes, MissingImagesAreReportedAndThePagesStillWritten)
{
    OpenWindow();
    char name[] = "x.bin";
    EXPECT_EQ(mControl->SaveResourceToDisk(20002, nullptr, name), kZIMErr_NotSupported);
    EXPECT_EQ(mControl->SaveResourceToDisk(20002, mControl->GetHtmlFolder().Get(), nullptr), kZIMErr_NotSupported);
    EXPECT_NE(mControl->SaveResourceToDisk(29999, mControl->GetHtmlFolder().Get(), name), 0);
    EXPECT_EQ(access((HtmlPosix() + "/x.bin").c_str(), F_OK), -1);
}

TEST(SearchButton, StartsTheSearchOrStopsWhatRuns)
{
    struct Case {
        QMVDlogMode from;
        short stop;
        long rows;
        QMVDlogMode to;
        short abort, pending;
    } const cases[] = {
        // With the stop state clear and rows present every mode goes to the disk search.
        {kQMVIdle, 0, 3, kQMVSearchHDFilesStart, 0, 0},
        {kQMVVerifySearchFolder, 0, 1, kQMVSearchHDFilesStart, 0, 0},
        {kQMVNextPictureSwap, 0, 1, kQMVSearchHDFilesStart, 0, 0},
        // Otherwise what runs stops, by the mode.
        {kQMVVerifySearchFolderStart, 1, 3, kQMVVerifySearchFolderEnd, 1, 0},
        {kQMVVerifySearchFolderEnd, 0, 0, kQMVVerifySearchFolderEnd, 1, 0},
        {kQMVSearchBoxesStart, 1, 0, kQMVSearchBoxesEnd, 1, 1},
        {kQMVSearchBoxes, 1, 9, kQMVSearchBoxesEnd, 1, 1},
        {kQMVNextPictureSwap, 1, 2, kQMVEndPictureSwap, 1, 0},
        {kQMVAskPictureSwap, 1, 2, kQMVEndPictureSwap, 1, 0},
        {kQMVSearchHDFiles, 1, 2, kQMVEndHDScan, 1, 0},
        {kQMVSwapPictureStart, 1, 2, kQMVEndHDScan, 1, 0},
        {kQMVEndPictureSwap, 1, 2, kQMVEndHDScan, 1, 0},
        {kQMVIdle, 0, 0, kQMVEndHDScan, 1, 0},
    };
    for (const Case& c : cases) {
        QMVSearchButtonStep step = QMV_SearchButtonStep(c.from, c.stop, c.rows);
        EXPECT_EQ(step.to, c.to) << c.from << " stop " << c.stop << " rows " << c.rows;
        EXPECT_EQ(step.abort, c.abort) << c.from;
        EXPECT_EQ(step.boxScanPending, c.pending) << c.from;
    }
}
