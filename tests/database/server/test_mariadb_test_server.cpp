// The script that starts the run's MariaDB server, on a machine without the server's
// programs: a developer's run goes on and its server tests skip with the reason, a CI run
// fails there and then.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "qm_test_support.h"

namespace {

// The script's exit status for "start" with the state file, under exactly the environment given.
int StartServer(const std::string& state, std::vector<std::string> environment)
{
    std::vector<std::string> args = {"/bin/bash", QM_MARIADB_SCRIPT, "start", state};
    std::vector<char*> argv, envp;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    int status = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(MariaDbTestServerScript, WithoutTheServerADevelopersRunSkipsAndACiRunFails)
{
    qm_test::TempFolder folder("qm-mariadb-script-");
    // A search path with the two tools the script uses before it looks for the server's
    // programs, and none of those.
    std::string bin = folder.Path() + "/bin";
    ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
    for (std::string tool : {"dirname", "mkdir"})
        ASSERT_EQ(symlink(("/usr/bin/" + tool).c_str(), (bin + "/" + tool).c_str()), 0);
    const struct {
        const char* label;
        std::vector<std::string> extra;
        int status;
    } cases[] = {
        {"a developer's machine", {}, 0},
        {"CI", {"CI=true"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string state = folder.Path() + "/state/" + c.label[0] + ".state";
        std::vector<std::string> environment = {"PATH=" + bin};
        environment.insert(environment.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(StartServer(state, environment), c.status);
        std::string written = qm_test::ReadFileBytes(state);
        EXPECT_EQ(written.rfind("status=skip\nreason=", 0), 0u) << written;
        EXPECT_NE(written.find("not installed"), std::string::npos) << written;
    }
}

}  // namespace
