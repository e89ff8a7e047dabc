// bench_main_window.cpp — how responsive the main window stays: the whole road of the window
// (folder check, box scan with the information pass, disk search, result check, relink) over a
// document of 2,000 picture boxes and a tree of 100,000 files, tick by tick on the window
// double's virtual clock. Reports the total time, the number of ticks, and the longest and the
// 99th-percentile tick with the mode each ran in. Runs as a test program of its own (the
// window double is a test fixture); it is not one of the suite's tests.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "IOS_PictureBox.h"
#include "dialog/UOS_DlogMgr.h"
#include "tracker/UDlogControl.h"
#include "tracker/UPrefSettings.h"
#include "tracker/UQuillmoorDlog.h"
#include "window_sim.h"

using namespace window_sim;

namespace {

constexpr int kBoxes = 2000;
constexpr int kExisting = 1800;   // wanted pictures that are somewhere in the tree
constexpr int kLeaves = 1000;     // 10 x 10 x 10 folders, 100 files under each
constexpr int kFilesPerLeaf = 100;

double Seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class MainWindowBench : public WindowTest {
protected:
    struct Tick {
        double seconds;
        long mode;
    };

    // One tick of the window's timer, timed; the mode it ran in.
    void Step(CQuillmoorDlog* w)
    {
        long mode = w->GetDlogControl()->GetMode();
        double t = Seconds();
        loop::Step();
        mTicks.push_back({Seconds() - t, mode});
    }
    std::vector<Tick> mTicks;
};

TEST_F(MainWindowBench, WholeRoadOverTwoThousandBoxesAndOneHundredThousandFiles)
{
    const std::string tree = mRoot + "/tree";
    double made = Seconds();
    char name[64];
    for (int leaf = 0; leaf < kLeaves; ++leaf) {
        snprintf(name, sizeof name, "/%d/%d/%d", leaf / 100, leaf / 10 % 10, leaf % 10);
        const std::string folder = tree + name;
        qm_test::MakeFolders(folder);
        for (int i = 0; i < kFilesPerLeaf; ++i) {
            int n = leaf * kFilesPerLeaf + i;
            // The wanted files are spread over the tree, one in every 50.
            if (n % 50 == 0 && n / 50 < kExisting)
                snprintf(name, sizeof name, "/want%04d.tif", n / 50);
            else
                snprintf(name, sizeof name, "/other%06d.tif", n);
            qm_test::WriteFileBytes(folder + name, "p");
        }
    }
    printf("tree of %d files made in %.1f s\n", kLeaves * kFilesPerLeaf, Seconds() - made);

    host_sim::Document& doc = mHost.AddDocument("Bench:docs:Catalogue.indd");
    doc.pages = kBoxes / 20 + 1;
    for (int i = 0; i < kBoxes; ++i) {
        host_sim::Box box;
        box.id = i + 1;
        box.page = i / 20 + 1;
        box.state = kPictureStateMissing;
        snprintf(name, sizeof name, "want%04d.tif", i);
        box.path = std::string("Bench:gone:") + name;
        box.dpi = 300;
        box.height = "10 mm";
        box.width = "20 mm";
        doc.boxes.push_back(box);
    }
    CPrefSettings& set = mApp->GetPrefSettings();
    tracker_test::NeutralScanSettings(set);
    set.mShowPictureInformation = 1;  // the information pass on
    set.mShowPicturePreview = 0;
    set.mAutoSearchAndAssign = 0;
    set.mAskAssign = 0;
    set.mAutoAssign = 0;
    set.mUseLastModified = 0;
    set.mSearchAll = 0;
    set.RemoveAllPathNames();
    CWString path;
    const std::string colon = Colon(tree);
    path.SetUTF8(const_cast<char*>(colon.c_str()));
    set.AddPathName(path, 1);
    set.SaveToSet(set.mCurSet);

    double start = Seconds();
    auto* w = dynamic_cast<CQuillmoorDlog*>(Open(kQuillmoorDlogMain));
    ASSERT_NE(w, nullptr);
    const long limit = 1000000;
    while (w->mTimer != nullptr && static_cast<long>(mTicks.size()) < limit)
        Step(w);
    const size_t rows = Item<SimTreeList>(w, kMainItemTreeList)->Top().size();
    AddSeconds(1);
    Press(w, kMainItemSearch);
    while (w->mTimer != nullptr && static_cast<long>(mTicks.size()) < limit)
        Step(w);
    Press(w, kMainItemReassign);
    // The relink ends with the window closing itself.
    while (ZIM_GetDlogMgr()->FindDlogByResID(kQuillmoorDlogMain) != nullptr &&
           static_cast<long>(mTicks.size()) < limit)
        Step(w);
    const double total = Seconds() - start;
    long loads = 0;
    for (const std::string& line : mHost.mLog)
        loads += line.rfind("LoadPicture", 0) == 0 ? 1 : 0;

    std::vector<Tick> sorted = mTicks;
    std::sort(sorted.begin(), sorted.end(), [](const Tick& a, const Tick& b) { return a.seconds < b.seconds; });
    const Tick& longest = sorted.back();
    const Tick& p99 = sorted[sorted.size() * 99 / 100];
    std::map<long, std::pair<long, double>> perMode;  // ticks and the longest per mode
    for (const Tick& t : mTicks) {
        auto& m = perMode[t.mode];
        ++m.first;
        m.second = std::max(m.second, t.seconds);
    }
    printf("rows %zu, relinked boxes %ld, messages %zu\n", rows, loads, Messages().size());
    printf("total %.3f s, ticks %zu, longest %.1f ms (mode %ld), 99th percentile %.3f ms (mode %ld)\n", total,
           mTicks.size(), longest.seconds * 1000, longest.mode, p99.seconds * 1000, p99.mode);
    for (const auto& [mode, m] : perMode)
        printf("  mode %ld: %ld ticks, longest %.2f ms\n", mode, m.first, m.second * 1000);
    EXPECT_EQ(rows, static_cast<size_t>(kBoxes));
    EXPECT_EQ(loads, kExisting);
}

}  // namespace
