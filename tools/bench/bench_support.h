// bench_support.h — what the benchmarks that time the tracker's work share: CPU and wall time,
// the median, empty files for the generated trees, the file-system service's walk, a lean floor
// walk, find(1) over a tree and removing a tree, and the product's special folders under a
// fresh temporary root.
#pragma once
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "IOS_FileSystem.h"
#include "lean_walk.h"
#include "foundation/IUNI_WString.h"
#include "platform/ZIM_FileServiceObjects.h"
#include "qm_test_support.h"

extern char** environ;

namespace bench {

// A floor for a walk over a tree (lean_walk.h): lists every folder with getdents64 and
// descends by the entry type alone, with no allocation per name. With wanted, a regular file
// whose name is in the set gets one status call (fstatat, as a search reads the date of each
// match), counted in *statted. The entries listed.
inline long ListTree(const char* root, const LeanNameSet* wanted = nullptr, long* statted = nullptr)
{
    static LeanWalk walk;  // its block of folder names stays from walk to walk
    walk.wanted = wanted;
    walk.visit = nullptr;
    lean_walk(&walk, root);
    if (statted != nullptr)
        *statted = walk.statted;
    return walk.entries;
}

// CPU time (user and system) of this process: on a shared, loaded machine the waits for a
// processor do not count.
inline double CpuNow()
{
    struct timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Wall-clock seconds on the monotonic clock.
inline double WallNow()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// CPU time of the finished children.
inline double ChildrenCpu()
{
    struct rusage use;
    getrusage(RUSAGE_CHILDREN, &use);
    return static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
           static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

// The load averages of the last 1, 5 and 15 minutes, as /proc/loadavg gives them (with its
// line end); "?\n" when it cannot be read.
inline std::string LoadAverage()
{
    char text[128] = {};
    int fd = open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
    ssize_t n = fd >= 0 ? read(fd, text, sizeof text - 1) : -1;
    if (fd >= 0)
        close(fd);
    if (n <= 0)
        return "?\n";
    std::string line(text, static_cast<size_t>(n));
    size_t third = 0;
    for (int i = 0; i < 3 && third != std::string::npos; ++i)
        third = line.find(' ', third + (i > 0 ? 1 : 0));
    return (third != std::string::npos ? line.substr(0, third) : line) + "\n";
}

inline double Median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs argv[0] from PATH with its output to /dev/null; true when it ended with status 0.
inline bool Run(std::vector<std::string> args, bool quiet)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet)
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int err = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return err == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// `find <tree> -printf <format>` with its output dropped; the default prints what the walk
// hands back for every entry (folder, name, link count, mode).
inline bool Find(const std::string& root, const char* format = "%h %f %n %m\n")
{
    return Run({"find", root, "-printf", format}, true);
}

// An empty file of the generated trees.
inline bool MakeEmptyFile(const std::string& path)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

// One walk of the tree through the file-system service as the disk search walks (mode 5, the
// folder in colon style and the name of every entry); the number of entries it saw.
inline long ServiceWalk(const std::string& root)
{
    IUNI_WString path;
    path.SetUTF8(const_cast<char*>(root.c_str()));
    IOS_FileSystem* prototype = ZIM_NewFileSystemObject();
    prototype->Initialize(&path, nullptr, nullptr);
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

inline void RemoveTree(const std::string& root)
{
    Run({"rm", "-rf", root}, true);
}

// Makes a temporary root (under $TMPDIR when it is absolute) with the product's preferences,
// temporary and applications folders and a core bundle's resources folder, and points the
// product at them. The root's path; empty when it cannot be made.
inline std::string MakeProductFolders(qm_test::TempFolder& root, const char* prefix)
{
    const char* base = getenv("TMPDIR");
    if (!root.Make(prefix, base != nullptr && base[0] == '/' ? base : "/tmp"))
        return "";
    const std::string home = root.Path();
    for (const char* sub : {"/prefs", "/temp", "/apps", "/Quillmoor.xdll/Contents/Resources"})
        qm_test::MakeFolders(home + sub);
    setenv("QM_PREFS_DIR", (home + "/prefs").c_str(), 1);
    setenv("QM_TEMP_DIR", (home + "/temp").c_str(), 1);
    setenv("QM_APPS_DIR", (home + "/apps").c_str(), 1);
    return home;
}

}  // namespace bench
