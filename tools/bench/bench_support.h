// bench_support.h — what the benchmarks that time the tracker's work share: CPU time of this
// process and of its finished children, the median, find(1) over a tree and removing a tree,
// and the product's special folders under a fresh temporary root.
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "qm_test_support.h"

extern char** environ;

namespace bench {

// CPU time (user and system) of this process: on a shared, loaded machine the waits for a
// processor do not count.
inline double CpuNow()
{
    struct timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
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

// `find <tree> -printf '%h %f %n %m\n'` with its output dropped.
inline bool Find(const std::string& root)
{
    return Run({"find", root, "-printf", "%h %f %n %m\n"}, true);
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
