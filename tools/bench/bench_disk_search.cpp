// bench_disk_search.cpp — what users wait for: the disk search of the picture tracker over
// a generated tree of 100,000 files in folders 4 to 6 deep, for 1,000 wanted pictures of
// which 900 exist, run from its set-up through the automatic choice (information pass off).
// In the same run, round by round, the bare walk of the same tree through the file-system
// service, `find <tree> -printf '%h %f %n %m\n'`, and a floor that only lists the folders
// (getdents64, no status call), each measured in CPU time. Then the wildcard mode over 10,000
// files for 100 and 1,000 records, to show how it grows with the records. Prints medians and
// ratios.
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "bench_support.h"
#include "cf_test_support.h"
#include "host_sim.h"
#include "qm_test_support.h"

#include "IOS_FileSystem.h"
#include "IOS_PictureBox.h"
#include "foundation/IUNI_WString.h"
#include "platform/UOS_ZIMMain.h"
#include "platform/ZIM_FileServiceObjects.h"
#include "tracker/UPicScanners.h"
#include "tracker/UPrefSettings.h"
#include "tracker/UQuillmoorMain.h"

namespace {

using bench::ChildrenCpu;
using bench::CpuNow;
using bench::Find;
using bench::Median;
using bench::RemoveTree;
using bench::ServiceWalk;

constexpr int kLeaves = 1000;          // 10 x 10 x 10 folders at depth 3, one leaf under each
constexpr int kFilesPerLeaf = 100;     // 100,000 files
constexpr int kWanted = 1000;
constexpr int kExisting = 900;
constexpr int kRounds = 5;

host_sim::HostSim* gHost = nullptr;
CQuillmoorMain* gApp = nullptr;

// Leaf i lies at depth 4, 5 or 6 (i % 3 extra levels). Wanted picture k (k < 900) lies in
// leaf (k * 37) % 1000 in place of one of its ordinary files.
bool MakeBigTree(const std::string& root)
{
    char name[64];
    std::vector<std::vector<int>> wantedIn(kLeaves);
    for (int k = 0; k < kExisting; ++k)
        wantedIn[(k * 37) % kLeaves].push_back(k);
    for (int leaf = 0; leaf < kLeaves; ++leaf) {
        snprintf(name, sizeof name, "/top%d/mid%d/low%d/leaf", leaf / 100, (leaf / 10) % 10, leaf % 10);
        std::string folder = root + name;
        for (int extra = 0; extra < leaf % 3; ++extra)
            folder += "/deeper";
        qm_test::MakeFolders(folder);
        int f = 0;
        for (int k : wantedIn[leaf]) {
            snprintf(name, sizeof name, "/want%04d.tif", k);
            if (!bench::MakeEmptyFile(folder + name))
                return false;
            ++f;
        }
        for (; f < kFilesPerLeaf; ++f) {
            snprintf(name, sizeof name, "/pic%03d_%02d.tif", leaf, f);
            if (!bench::MakeEmptyFile(folder + name))
                return false;
        }
    }
    return true;
}

// 10,000 files in 100 folders: "RecNNNN_vM.jpg", ten versions of each of 1,000 pictures.
bool MakeWildTree(const std::string& root)
{
    char name[64];
    for (int folder = 0; folder < 100; ++folder) {
        snprintf(name, sizeof name, "/f%02d", folder);
        std::string path = root + name;
        qm_test::MakeFolders(path);
        for (int i = 0; i < 100; ++i) {
            int n = folder * 100 + i;
            snprintf(name, sizeof name, "/Rec%04d_v%d.jpg", n / 10, n % 10);
            if (!bench::MakeEmptyFile(path + name))
                return false;
        }
    }
    return true;
}

// A document whose boxes want the named pictures, all missing.
void FillDocument(const char* format, int count)
{
    gHost->mDocuments.clear();
    gHost->mCurrentDoc = -1;
    host_sim::Document& doc = gHost->AddDocument("Bench:docs:Catalogue.indd");
    doc.pages = count / 20 + 1;
    char name[64];
    for (int i = 0; i < count; ++i) {
        host_sim::Box box;
        box.id = i + 1;
        box.page = i / 20 + 1;
        box.state = kPictureStateMissing;
        snprintf(name, sizeof name, format, i);
        box.path = std::string("Bench:gone:") + name;
        doc.boxes.push_back(box);
    }
}

void SearchFolder(CPrefSettings& settings, const std::string& root)
{
    settings.RemoveAllPathNames();
    CWString path;
    path.SetUTF8(const_cast<char*>(root.c_str()));
    settings.AddPathName(path, 1);
}

// Scan (untimed), then set-up, search and choice to the end (timed); the candidates found.
long RunSearch(CPrefSettings& settings, double& seconds, long& steps)
{
    CPicScanners scanner(&settings);
    scanner.SetupNextBox();
    while (scanner.NextBox(nullptr) != 0) {
    }
    double start = CpuNow();
    scanner.SetupNextHDFile();
    CPictureArray* record = nullptr;
    CB_LLArray* candidate = nullptr;
    steps = 0;
    while (scanner.NextHDFile(&record, &candidate) != 0)
        ++steps;
    scanner.SetupNextPictureAssignment();
    while (scanner.NextPictureAssignment(&record) != 0) {
    }
    seconds = CpuNow() - start;
    return scanner.CntHDFoundPic();
}

}  // namespace

int main()
{
    qm_test::TempFolder root;
    const std::string home = bench::MakeProductFolders(root, "qm_bench_search_");
    if (home.empty())
        return 1;
    const std::string big = home + "/big";
    const std::string wild = home + "/wild";
    double made = bench::WallNow();
    if (!MakeBigTree(big) || !MakeWildTree(wild)) {
        fprintf(stderr, "cannot make the trees under %s\n", home.c_str());
        RemoveTree(home);
        return 1;
    }
    printf("trees made in %.1f s\n", bench::WallNow() - made);

    CFBundleRef bundle = qm_test::MakeBundleRef(home + "/Quillmoor.xdll");
    host_sim::HostSim host;
    gHost = &host;
    COS_ZIMMain::CreateApplicationObject(&host, bundle);
    gApp = dynamic_cast<CQuillmoorMain*>(gOS_ZIMMainPtr);
    if (gApp == nullptr)
        return 1;
    CPrefSettings& settings = gApp->GetPrefSettings();
    settings.mShowPicturePreview = 0;
    settings.mShowPictureInformation = 0;
    settings.mSearchAll = 0;
    settings.mUseLastModified = 0;
    settings.mAutoAssign = 0;
    settings.mIgnoreSuffix = 0;
    settings.mWildcardSearchChk = 0;
    settings.mAllOpenDocu = 0;

    // --- By key over the big tree.
    FillDocument("want%04d.tif", kWanted);
    SearchFolder(settings, big);
    std::vector<double> search, walk, find, floor;
    long found = 0, steps = 0, walked = 0, listed = 0;
    for (int round = 0; round < kRounds; ++round) {
        double s = 0.0;
        found = RunSearch(settings, s, steps);
        search.push_back(s);
        double t = CpuNow();
        walked = ServiceWalk(big);
        walk.push_back(CpuNow() - t);
        t = ChildrenCpu();
        if (!Find(big)) {
            fprintf(stderr, "find could not run\n");
            return 1;
        }
        find.push_back(ChildrenCpu() - t);
        t = CpuNow();
        listed = bench::ListTree(big.c_str());
        floor.push_back(CpuNow() - t);
    }
    const double ms = Median(search), mw = Median(walk), mf = Median(find), ml = Median(floor);
    printf("tree: %d files, %ld entries (service walk), %ld (listing); %d wanted, %ld found in %ld steps\n",
           kLeaves * kFilesPerLeaf, walked, listed, kWanted, found, steps);
    printf("medians of %d rounds (CPU time; find's own):\n", kRounds);
    printf("  search + choice:      %8.1f ms\n", ms * 1e3);
    printf("  service walk:         %8.1f ms\n", mw * 1e3);
    printf("  find -printf:         %8.1f ms\n", mf * 1e3);
    printf("  listing only (floor): %8.1f ms\n", ml * 1e3);
    printf("  search / floor %.2f (target at most 2), search / walk %.2f, search / find %.2f, walk / floor %.2f\n",
           ms / ml, ms / mw, ms / mf, mw / ml);

    // --- Wildcard mode over 10,000 files: the first 7 characters shared, then "_v".
    settings.mWildcardSearchChk = 1;
    settings.mWildcardMatchCnt = 7;
    settings.mWildcardEdit.SetUTF8(const_cast<char*>("_v*"));
    settings.mSearchAll = 1;  // every file against every record
    SearchFolder(settings, wild);
    for (int records : {100, 1000}) {
        FillDocument("Rec%04d.tif", records);
        std::vector<double> times;
        for (int round = 0; round < 3; ++round) {
            double s = 0.0;
            found = RunSearch(settings, s, steps);
            times.push_back(s);
        }
        printf("wildcard, 10,000 files, %4d records: %8.1f ms, %ld steps, %ld found\n", records,
               Median(times) * 1e3, steps, found);
    }

    delete gOS_ZIMMainPtr;
    if (bundle != nullptr)
        CFRelease(bundle);
    RemoveTree(home);
    return 0;
}
