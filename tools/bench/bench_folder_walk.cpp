// bench_folder_walk.cpp — cost of the disk search's walk: a generated tree of 100,000 files
// in 2,000 folders walked through the file-system service (SetupIterator mode 5,
// NextIterator, then GetPath in colon style and GetFileName for every entry), beside
// `find <tree> -printf '%h %f\n'` over the same tree, the two taking turns round after round
// so that both see the same state of the machine. Prints the medians and their ratio, and the
// floor under the walk: listing every folder and asking the system for each entry's status
// once (mode and link count give the locked and hard-link bits the walk hands back for every
// entry), which find never does; and the bare floor under any walk that reads every entry's
// status: each folder read with getdents64 on its own descriptor, fstatat per entry, nothing
// sorted or kept.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_support.h"

namespace {

using bench::Median;

constexpr int kTopFolders = 40;
constexpr int kSubFolders = 49;        // per top folder: 40 + 40 x 49 = 2,000 folders
constexpr int kFilesPerFolder = 50;    // 2,000 x 50 = 100,000 files

std::string gTree;
std::vector<double> gWalkSeconds;
std::vector<double> gFindSeconds;
std::vector<double> gFloorSeconds;
std::vector<double> gRawFloorSeconds;

bool FillFolder(const std::string& folder)
{
    if (mkdir(folder.c_str(), 0755) != 0)
        return false;
    char name[32];
    for (int f = 0; f < kFilesPerFolder; ++f) {
        snprintf(name, sizeof name, "/picture%03d.tif", f);
        if (!bench::MakeEmptyFile(folder + name))
            return false;
    }
    return true;
}

bool MakeTree()
{
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/qmbench-walk-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        return false;
    gTree = pattern;
    char name[32];
    for (int t = 0; t < kTopFolders; ++t) {
        snprintf(name, sizeof name, "/top%02d", t);
        std::string top = gTree + name;
        if (!FillFolder(top))
            return false;
        for (int s = 0; s < kSubFolders; ++s) {
            snprintf(name, sizeof name, "/sub%02d", s);
            if (!FillFolder(top + name))
                return false;
        }
    }
    return true;
}

// Removes the generated tree.
void RemoveTree()
{
    if (!gTree.empty())
        bench::RemoveTree(gTree);
}

double Now()
{
    return bench::WallNow();
}

long ServiceWalk()
{
    return bench::ServiceWalk(gTree);
}

// One run of find over the tree, its output thrown away; false when it could not run.
bool Find()
{
    return bench::Find(gTree, "%h %f\n");
}

// Sorted listing plus one status call per entry, relative to the open folder, descending into
// folders: what reading the status of every entry costs at the least.
long ListAndStat(const std::string& folder)
{
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    std::vector<std::string> names;
    if (DIR* dir = fdopendir(dup(fd))) {
        while (dirent* d = readdir(dir))
            if (strcmp(d->d_name, ".") != 0 && strcmp(d->d_name, "..") != 0)
                names.emplace_back(d->d_name);
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    long entries = 0;
    for (const std::string& name : names) {
        struct stat st;
        ++entries;
        if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
            entries += ListAndStat(folder + "/" + name);
    }
    close(fd);
    return entries;
}

// getdents64 straight on the folder's descriptor and one fstatat per entry relative to it,
// descending into folders: the least a walk that reports each entry's status can do.
long RawListAndStat(int parent, const char* name)
{
    int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    long entries = 0;
    alignas(8) char buffer[32768];
    for (;;) {
        ssize_t n = getdents64(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto* d = reinterpret_cast<const struct dirent64*>(buffer + at);
            at += d->d_reclen;
            if (d->d_name[0] == '.' && (d->d_name[1] == '\0' || (d->d_name[1] == '.' && d->d_name[2] == '\0')))
                continue;
            struct stat st;
            ++entries;
            if (fstatat(fd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
                entries += RawListAndStat(fd, d->d_name);
        }
    }
    close(fd);
    return entries;
}

// Each round: the service walk, find, the listing-and-status floor, one after the other. The
// benchmark's own time is the walk's; the medians of all three are printed at the end.
void BM_WalkFindAndFloorInTurn(benchmark::State& state)
{
    long entries = 0;
    for (auto _ : state) {
        double start = Now();
        entries = ServiceWalk();
        double walked = Now();
        state.SetIterationTime(walked - start);
        gWalkSeconds.push_back(walked - start);
        if (!Find()) {
            state.SkipWithError("find could not run");
            break;
        }
        double found = Now();
        gFindSeconds.push_back(found - walked);
        benchmark::DoNotOptimize(ListAndStat(gTree));
        double floored = Now();
        gFloorSeconds.push_back(floored - found);
        benchmark::DoNotOptimize(RawListAndStat(AT_FDCWD, gTree.c_str()));
        gRawFloorSeconds.push_back(Now() - floored);
    }
    state.counters["entries"] = static_cast<double>(entries);
    if (entries != kTopFolders * (kSubFolders + 1) * (kFilesPerFolder + 1))
        state.SkipWithError("the walk did not see every entry");
}

BENCHMARK(BM_WalkFindAndFloorInTurn)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (!MakeTree()) {
        fprintf(stderr, "cannot make the tree under %s\n", gTree.c_str());
        RemoveTree();
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    double walk = Median(gWalkSeconds), find = Median(gFindSeconds), floor = Median(gFloorSeconds);
    printf("tree: %d files in %d folders\n", kTopFolders * (kSubFolders + 1) * kFilesPerFolder,
           kTopFolders * (kSubFolders + 1));
    printf("rounds: %zu, walk and find in turn\n", gWalkSeconds.size());
    printf("service walk (median): %.1f ms\nfind (median):         %.1f ms\n", walk * 1e3, find * 1e3);
    if (find > 0.0)
        printf("ratio walk / find:     %.2f (target: at most 2)\n", walk / find);
    if (floor > 0.0 && find > 0.0)
        printf("floor, listing + status of every entry (median): %.1f ms (%.2f x find)\n", floor * 1e3,
               floor / find);
    double raw = Median(gRawFloorSeconds);
    if (raw > 0.0)
        printf("bare floor, getdents64 + fstatat (median): %.1f ms\nratio walk / bare floor: %.2f (target: at most 1.1)\n",
               raw * 1e3, walk / raw);
    RemoveTree();
    return 0;
}
