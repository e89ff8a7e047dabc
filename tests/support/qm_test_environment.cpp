// qm_test_environment.cpp — the fixed environment of every test program: time zone UTC, the
// C locale and special folders under the build tree. It is set inside the program, before
// any test runs, so a test behaves the same whether CTest or a developer starts it.
//
// CTest runs every test case as a process of its own, many at once: each process gets its
// own preferences, temporary and applications folders (named by its process id) so that two
// tests never share a preferences file or a temporary database; they are removed at exit.
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*)
{
    remove(path);
    return 0;
}

void MakeFolders(const std::string& path)
{
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at == path.size() || path[at] == '/')
            mkdir(path.substr(0, at).c_str(), 0755);
    }
}

struct TestEnvironment {
    std::string mRoot;

    TestEnvironment()
    {
        mRoot = std::string(QM_TEST_ROOT) + "/p" + std::to_string(getpid());
        const char* const kFolders[][2] = {
            {"QM_PREFS_DIR", "/prefs"}, {"QM_TEMP_DIR", "/temp"}, {"QM_APPS_DIR", "/apps"}};
        for (const auto& folder : kFolders) {
            const std::string path = mRoot + folder[1];
            MakeFolders(path);
            setenv(folder[0], path.c_str(), 1);
        }
        setenv("TZ", "UTC", 1);
        setenv("LC_ALL", "C", 1);
        tzset();
    }

    ~TestEnvironment()
    {
        // Depth first, never following links out of the tree.
        nftw(mRoot.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
};

const TestEnvironment gTestEnvironment;

}  // namespace
