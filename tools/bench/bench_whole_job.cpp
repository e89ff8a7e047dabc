// bench_whole_job.cpp — the whole job a user waits for: a generated document of 2,000 picture
// boxes whose pictures are gone, over a tree of 100,000 files of which 1,500 carry the names
// of the pictures. The core runs the box scan, the disk search, the assignment and the relink
// through the plug-in's layout adapters against the layout host's document, in this process,
// the way the main window's timer steps them. In the same run, round by round: the same tree
// walked by `find <tree> -printf '%h %f %n %m\n'` (a status call per entry) and by a find that
// does the job's own per-entry work (`find <tree> -name 'pic*.png' -printf '%T@ %h/%f\n'`);
// the job's least system work as the plain C program least_work does it (a status call per
// link, the tree listed, a status call per file named like a gone picture, the newest chosen),
// once alone and once reading each chosen file as the job does to tell a picture;
// and in this process a lean floor for the search (lean_walk.h: every folder listed with
// getdents64, descent by entry type, one fstatat for each file whose name a box wants). Prints
// the CPU time of each step (median of the rounds) and of the first round's job (on fresh
// memory, as a program that starts anew), the ratios of the medians and the median of each
// round's own ratio, and the process's own peak resident size after each step of the first
// round.
//
//   bench_whole_job [boxes files present [job folder]]
//
// QM_BENCH_ROUNDS sets the number of rounds (5).
//
// With a job folder, the job that `qm_examplegen bench <folder> boxes files present` made is
// used as it stands (and left in place) instead of a new one.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_support.h"
#include "cf_test_support.h"
#include "qm_test_support.h"
#include "stub_application.h"

#include "InAdapters.h"
#include "QMExtensions.h"
#include "layouthost/LHSession.h"
#include "platform/UOS_ZIMMain.h"
#include "tracker/UPicScanners.h"
#include "tracker/UPrefSettings.h"
#include "tracker/UQuillmoorMain.h"

namespace {

constexpr int kRounds = 5;

// The host the core sees: every layout object comes from the plug-in's adapters.
class PlugInHost : public qm_test::StubApplication {
public:
    void* AppCreateObject(long id, void*) override { return inCreateAdapter(id); }
    long AppGetType() override { return kZIMHostInDesign; }

protected:
    long HostCode() override { return kZIMHostCodeInDesignCS4; }
};

struct Round {
    double scan = 0, search = 0, assign = 0, relink = 0, find = 0, findByName = 0, leastWork = 0, leastReads = 0, floor = 0;
    long records = 0, found = 0, toRelink = 0, relinked = 0, statted = 0;
    double peakOpen = 0, peakScan = 0, peakSearch = 0, peakRelink = 0;  // MB
    // The job's and the least work's CPU time split into user and system time.
    double jobUser = 0, jobSystem = 0, leastUser = 0, leastSystem = 0, readsUser = 0, readsSystem = 0;
    // Each step's system time: the rest of its CPU time is the process's own.
    double scanSystem = 0, searchSystem = 0, assignSystem = 0, relinkSystem = 0;
};

// The user and system CPU seconds of this process (who: RUSAGE_SELF) or its waited-for
// children (RUSAGE_CHILDREN) so far.
void UserAndSystem(int who, double* user, double* system)
{
    struct rusage use;
    getrusage(who, &use);
    *user = static_cast<double>(use.ru_utime.tv_sec) + static_cast<double>(use.ru_utime.tv_usec) / 1e6;
    *system = static_cast<double>(use.ru_stime.tv_sec) + static_cast<double>(use.ru_stime.tv_usec) / 1e6;
}

double PeakMB()
{
    struct rusage use;
    getrusage(RUSAGE_SELF, &use);
    return static_cast<double>(use.ru_maxrss) / 1024.0;
}

// One job over the freshly opened document; the document is closed unsaved afterwards.
bool RunJob(CPrefSettings& settings, const std::string& document, const std::string& tree, const std::string& links,
            const LeanNameSet& wanted, Round& r)
{
    std::string error;
    lh::Database* db = lh::Application::Get().OpenDocument(document, &error);
    if (db == nullptr) {
        fprintf(stderr, "cannot open %s: %s\n", document.c_str(), error.c_str());
        return false;
    }
    r.peakOpen = PeakMB();
    CPicScanners scanner(&settings);
    CPictureArray* record = nullptr;
    CB_LLArray* candidate = nullptr;

    double user0 = 0, system0 = 0, user1 = 0, system1 = 0;
    UserAndSystem(RUSAGE_SELF, &user0, &system0);
    double t = bench::CpuNow();
    scanner.SetupNextBox();
    // As the window's scan: its boxes serve the count before the relink.
    scanner.KeepScannedBoxes();
    while (scanner.NextBox(nullptr) != 0) {
    }
    r.scan = bench::CpuNow() - t;
    double stepUser = 0, stepSystem = 0;
    UserAndSystem(RUSAGE_SELF, &stepUser, &stepSystem);
    r.scanSystem = stepSystem - system0;
    double before = stepSystem;
    r.records = scanner.CountRecords();
    r.peakScan = PeakMB();

    t = bench::CpuNow();
    scanner.SetupNextHDFile();
    while (scanner.NextHDFile(&record, &candidate) != 0) {
    }
    r.search = bench::CpuNow() - t;
    UserAndSystem(RUSAGE_SELF, &stepUser, &stepSystem);
    r.searchSystem = stepSystem - before;
    before = stepSystem;
    r.found = scanner.CntHDFoundPic();
    r.peakSearch = PeakMB();

    t = bench::CpuNow();
    scanner.SetupNextPictureAssignment();
    while (scanner.NextPictureAssignment(&record) != 0) {
    }
    r.assign = bench::CpuNow() - t;
    UserAndSystem(RUSAGE_SELF, &stepUser, &stepSystem);
    r.assignSystem = stepSystem - before;
    before = stepSystem;

    // As the window's relink: the count of the boxes to relink, then the pass.
    t = bench::CpuNow();
    r.toRelink = scanner.CntPictureSwap();
    scanner.SetupNextPictureSwap();
    r.relinked = 0;
    while (scanner.NextPictureSwap(&record, &candidate, 0) != 0)
        if (scanner.PictureSwap(record, candidate) == 0)
            ++r.relinked;
    r.relink = bench::CpuNow() - t;
    UserAndSystem(RUSAGE_SELF, &user1, &system1);
    r.jobUser = user1 - user0;
    r.jobSystem = system1 - system0;
    r.relinkSystem = system1 - before;
    r.peakRelink = PeakMB();

    lh::Application::Get().CloseDocument(db);
    t = bench::ChildrenCpu();
    if (!bench::Find(tree)) {
        fprintf(stderr, "find could not run\n");
        return false;
    }
    r.find = bench::ChildrenCpu() - t;
    t = bench::ChildrenCpu();
    if (!bench::Run({"find", tree, "-name", "pic*.png", "-printf", "%T@ %h/%f\n"}, true)) {
        fprintf(stderr, "find could not run\n");
        return false;
    }
    r.findByName = bench::ChildrenCpu() - t;
    t = bench::ChildrenCpu();
    UserAndSystem(RUSAGE_CHILDREN, &user0, &system0);
    if (!bench::Run({QM_LEAST_WORK, links, tree}, true)) {
        fprintf(stderr, "least_work could not run\n");
        return false;
    }
    r.leastWork = bench::ChildrenCpu() - t;
    UserAndSystem(RUSAGE_CHILDREN, &user1, &system1);
    r.leastUser = user1 - user0;
    r.leastSystem = system1 - system0;
    t = bench::ChildrenCpu();
    if (!bench::Run({QM_LEAST_WORK, "-r", links, tree}, true)) {
        fprintf(stderr, "least_work could not run\n");
        return false;
    }
    r.leastReads = bench::ChildrenCpu() - t;
    UserAndSystem(RUSAGE_CHILDREN, &user0, &system0);
    r.readsUser = user0 - user1;
    r.readsSystem = system0 - system1;
    t = bench::CpuNow();
    bench::ListTree(tree.c_str(), &wanted, &r.statted);
    r.floor = bench::CpuNow() - t;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string boxes = argc > 3 ? argv[1] : "2000";
    const std::string files = argc > 3 ? argv[2] : "100000";
    const std::string present = argc > 3 ? argv[3] : "1500";
    qm_test::TempFolder root;
    const std::string home = bench::MakeProductFolders(root, "qm_bench_job_");
    if (home.empty())
        return 1;
    const std::string jobFolder = argc > 4 ? argv[4] : home + "/job";
    if (argc <= 4 && !bench::Run({QM_EXAMPLEGEN, "bench", jobFolder, boxes, files, present}, false)) {
        fprintf(stderr, "cannot generate the job under %s\n", home.c_str());
        bench::RemoveTree(home);
        return 1;
    }
    const std::string tree = jobFolder + "/Tree";
    const std::string document = jobFolder + "/Bench.lhd";

    CFBundleRef bundle = qm_test::MakeBundleRef(home + "/Quillmoor.xdll");
    PlugInHost host;
    COS_ZIMMain::CreateApplicationObject(&host, bundle);
    auto* app = dynamic_cast<CQuillmoorMain*>(gOS_ZIMMainPtr);
    if (app == nullptr)
        return 1;
    inSetCoreHandler(gOS_ZIMMainPtr);
    // The example job's settings: every folder searched, the newest file taken; the picture
    // information pass and the previews (window work) are off.
    CPrefSettings& settings = app->GetPrefSettings();
    settings.mShowPicturePreview = 0;
    settings.mShowPictureInformation = 0;
    settings.mSearchAll = 1;
    settings.mUseLastModified = 1;
    settings.mAutoAssign = 0;
    settings.mWildcardSearchChk = 0;
    settings.mAllOpenDocu = 0;
    settings.RemoveAllPathNames();
    CWString folder;
    char colon[4096];
    if (QMPosixToColonPath(tree.c_str(), colon, sizeof colon) != noErr)
        return 1;
    folder.SetUTF8(colon);
    settings.AddPathName(folder, 1);

    // The boxes' links and the names of their pictures, as the generator writes them.
    const long boxCount = atol(boxes.c_str());
    LeanNameSet wanted;
    if (lean_names_init(&wanted, static_cast<size_t>(boxCount)) != 0)
        return 1;
    const std::string links = home + "/links.txt";
    FILE* linkList = fopen(links.c_str(), "w");
    if (linkList == nullptr)
        return 1;
    for (long b = 0; b < boxCount; ++b) {
        const std::string name = "pic" + std::to_string(b) + ".png";
        lean_names_add(&wanted, name.c_str(), name.size());
        fprintf(linkList, "%s/Gone/%s\n", jobFolder.c_str(), name.c_str());
    }
    fclose(linkList);
    const char* roundsText = getenv("QM_BENCH_ROUNDS");
    const int roundCount = roundsText != nullptr && atoi(roundsText) > 0 ? atoi(roundsText) : kRounds;
    printf("load average at the start: %s", bench::LoadAverage().c_str());
    std::vector<Round> rounds;
    for (int i = 0; i < roundCount; ++i) {
        Round r;
        if (!RunJob(settings, document, tree, links, wanted, r))
            return 1;
        rounds.push_back(r);
    }
    printf("load average at the end: %s", bench::LoadAverage().c_str());
    lean_names_free(&wanted);
    auto median = [&](double Round::*field) {
        std::vector<double> v;
        for (const Round& r : rounds)
            v.push_back(r.*field);
        return bench::Median(v);
    };
    auto jobOf = [](const Round& r) { return r.scan + r.search + r.assign + r.relink; };
    // The median of each round's own ratio: both sides of a ratio ran in the same round.
    auto pairedRatio = [&](auto top, double Round::*bottom) {
        std::vector<double> v;
        for (const Round& r : rounds)
            if (r.*bottom > 0)
                v.push_back(top(r) / (r.*bottom));
        return bench::Median(v);
    };
    struct rusage use;
    getrusage(RUSAGE_SELF, &use);
    const Round& last = rounds.back();
    double job = median(&Round::scan) + median(&Round::search) + median(&Round::assign) + median(&Round::relink);
    printf("job: %s boxes, %s files, %s present; %ld records, %ld found, %ld of %ld boxes relinked\n", boxes.c_str(),
           files.c_str(), present.c_str(), last.records, last.found, last.relinked, last.toRelink);
    printf("CPU seconds, median of %d rounds:\n", roundCount);
    printf("  scan    %8.3f  (system %.3f)\n  search  %8.3f  (system %.3f)\n  assign  %8.3f  (system %.3f)\n"
           "  relink  %8.3f  (system %.3f)\n  job     %8.3f\n",
           median(&Round::scan), median(&Round::scanSystem), median(&Round::search), median(&Round::searchSystem),
           median(&Round::assign), median(&Round::assignSystem), median(&Round::relink), median(&Round::relinkSystem),
           job);
    // The first round's job starts from memory this process has not used yet, as a whole
    // program such as the layout host does; the later rounds reuse what it freed.
    printf("  first   %8.3f  (the first round's job, on fresh memory)\n", jobOf(rounds.front()));
    printf("  find    %8.3f  (-printf '%%h %%f %%n %%m': a status call per entry)\n", median(&Round::find));
    printf("  find -name %5.3f  (-name 'pic*.png' -printf '%%T@ %%h/%%f': the job's per-entry work)\n",
           median(&Round::findByName));
    printf("  least   %8.3f  (least_work: a status call per link and per file named like a gone picture)\n",
           median(&Round::leastWork));
    printf("  + reads %8.3f  (least_work -r: and each chosen file opened and read, as the job tells a picture)\n",
           median(&Round::leastReads));
    printf("  floor   %8.3f  (lean listing and a status call per wanted name: %ld)\n", median(&Round::floor),
           last.statted);
    printf("user and system seconds, median of the rounds: job %.3f + %.3f, least %.3f + %.3f, + reads %.3f + %.3f\n",
           median(&Round::jobUser), median(&Round::jobSystem), median(&Round::leastUser), median(&Round::leastSystem),
           median(&Round::readsUser), median(&Round::readsSystem));
    auto search = [](const Round& r) { return r.search; };
    printf("ratios, median of the rounds' own (of the medians):\n");
    printf("  job / find:         %.2f (%.2f)\n", pairedRatio(jobOf, &Round::find), job / median(&Round::find));
    printf("  job / find -name:   %.2f (%.2f)\n", pairedRatio(jobOf, &Round::findByName), job / median(&Round::findByName));
    printf("  job / least work:   %.2f (%.2f)\n", pairedRatio(jobOf, &Round::leastWork), job / median(&Round::leastWork));
    printf("  job / least + reads: %.2f (%.2f)\n", pairedRatio(jobOf, &Round::leastReads),
           job / median(&Round::leastReads));
    printf("  search / floor:     %.2f (%.2f)\n", pairedRatio(search, &Round::floor),
           median(&Round::search) / median(&Round::floor));
    const Round& first = rounds.front();
    printf("peak resident size after the first round's open %.1f, scan %.1f, search %.1f, relink %.1f MB\n",
           first.peakOpen, first.peakScan, first.peakSearch, first.peakRelink);
    printf("peak resident size of this process: %.1f MB\n", static_cast<double>(use.ru_maxrss) / 1024.0);
    inSetCoreHandler(nullptr);
    bench::RemoveTree(home);
    return 0;
}
