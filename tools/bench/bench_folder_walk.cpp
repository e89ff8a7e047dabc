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

#include "IOS_FileSystem.h"
#include "foundation/IUNI_WString.h"
#include "platform/ZIM_FileServiceObjects.h"

extern char** environ;

namespace {

constexpr int kTopFolders = 40;
constexpr int kSubFolders = 49;        // per top folder: 40 + 40 x 49 = 2,000 folders
constexpr int kFilesPerFolder = 50;    // 2,000 x 50 = 100,000 files

std::string gTree;
std::vector<double> gWalkSeconds;
std::vector<double> gFindSeconds;
std::vector<double> gFloorSeconds;
std::vector<double> gRawFloorSeconds;

bool MakeFile(const std::string& path)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

bool FillFolder(const std::string& folder)
{
    if (mkdir(folder.c_str(), 0755) != 0)
        return false;
    char name[32];
    for (int f = 0; f < kFilesPerFolder; ++f) {
        snprintf(name, sizeof name, "/picture%03d.tif", f);
        if (!MakeFile(folder + name))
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

// Removes the generated tree; it holds plain files and folders only.
void RemoveTree()
{
    if (gTree.empty())
        return;
    char name[32], file[32];
    for (int t = 0; t < kTopFolders; ++t) {
        snprintf(name, sizeof name, "/top%02d", t);
        std::string top = gTree + name;
        for (int s = 0; s <= kSubFolders; ++s) {
            std::string folder = top;
            if (s < kSubFolders) {
                snprintf(file, sizeof file, "/sub%02d", s);
                folder += file;
            }
            for (int f = 0; f < kFilesPerFolder; ++f) {
                snprintf(file, sizeof file, "/picture%03d.tif", f);
                unlink((folder + file).c_str());
            }
            rmdir(folder.c_str());
        }
    }
    rmdir(gTree.c_str());
}

double Now()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// One walk through the service; the number of entries it saw.
long ServiceWalk()
{
    IUNI_WString root;
    root.SetUTF8(gTree.data());
    IOS_FileSystem* prototype = ZIM_NewFileSystemObject();
    prototype->Initialize(&root, nullptr, nullptr);
    IOS_FileSystem* walker = prototype->Clone();
    prototype->Release();
    long entries = 0;
    if (walker->SetupIterator(5) == 0) {
        IUNI_WString folder, name;
        long info = 0;
        while (walker->NextIterator(info) == 1) {
            walker->GetPath(&folder, 1);
            walker->GetFileName(&name);
            ++entries;
        }
    }
    walker->Release();
    return entries;
}

// One run of find over the tree, its output thrown away; false when it could not run.
bool Find()
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::string tree = gTree;
    char format[] = "%h %f\n";
    char* argv[] = {const_cast<char*>("find"), tree.data(), const_cast<char*>("-printf"), format, nullptr};
    pid_t pid = 0;
    int err = posix_spawnp(&pid, "find", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return err == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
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

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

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
