// mariadb_test_server.h — the MariaDB server the test run started (scripts/
// mariadb-test-server.sh, run by the CTest fixture): where its socket is, the test account and
// its generated password, or why it did not start. The client library reaches the socket
// through MYSQL_UNIX_PORT, which is set here before the first connection. A test that kills
// a server starts a private one of its own with the same script.
#pragma once
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "background_child_guard.h"

namespace qm_db_test {

struct MariaDbServer {
    bool running = false;
    std::string reason;
    std::string dir;      // the server's private folder
    std::string socket;
    std::string user;
    std::string database;
    std::string latin1Database;   // a database of the account whose default character set is latin1
    std::string password;

    static const MariaDbServer& Get()
    {
        static const MariaDbServer server = [] {
            MariaDbServer s = Read(QM_MARIADB_STATE);
            if (s.running)
                setenv("MYSQL_UNIX_PORT", s.socket.c_str(), 1);
            return s;
        }();
        return server;
    }

    // The server a state file of scripts/mariadb-test-server.sh describes.
    static MariaDbServer Read(const std::string& stateFile)
    {
        MariaDbServer s;
        std::ifstream state(stateFile);
        if (!state) {
            s.reason = "no state file " + stateFile + " (run the tests through ctest, which starts the server)";
            return s;
        }
        std::map<std::string, std::string> values;
        for (std::string line; std::getline(state, line);) {
            size_t equals = line.find('=');
            if (equals != std::string::npos)
                values[line.substr(0, equals)] = line.substr(equals + 1);
        }
        if (values["status"] != "ok") {
            s.reason = values["reason"];
            return s;
        }
        std::ifstream passwordFile(values["passwordfile"]);
        std::getline(passwordFile, s.password);
        s.dir = values["dir"];
        s.socket = values["socket"];
        s.user = values["user"];
        s.database = values["database"];
        s.latin1Database = values["latin1database"];
        s.running = !s.password.empty();
        if (!s.running)
            s.reason = "the server's password file cannot be read";
        return s;
    }
};

// A server of the test's own, for a test that kills it: the run's shared server is never
// killed. Started by scripts/mariadb-test-server.sh with a state file of its own, killed,
// started again on its data, and stopped (its folder removed) with the object.
class PrivateMariaDbServer {
public:
    explicit PrivateMariaDbServer(std::string stateFile) : mState(std::move(stateFile)) {}
    ~PrivateMariaDbServer() { Script("stop"); }
    PrivateMariaDbServer(const PrivateMariaDbServer&) = delete;
    PrivateMariaDbServer& operator=(const PrivateMariaDbServer&) = delete;

    // False, with the reason in Facts(), when it did not start.
    bool Start()
    {
        if (!Script("start"))
            mFacts.reason = "scripts/mariadb-test-server.sh start failed";
        else
            mFacts = MariaDbServer::Read(mState);
        return mFacts.running;
    }
    bool Restart() { return Script("restart"); }
    // Kills the server at once (no shut-down) and waits until it is gone.
    void Kill()
    {
        std::ifstream pidFile(mFacts.dir + "/mariadbd.pid");
        pid_t pid = 0;
        if (!(pidFile >> pid) || pid <= 1)
            return;
        kill(pid, SIGKILL);
        for (int i = 0; i < 3000 && qm_test::ProcessRunning(pid); ++i)
            usleep(10000);
    }
    const MariaDbServer& Facts() const { return mFacts; }

private:
    bool Script(const char* action)
    {
        std::string script = QM_MARIADB_SCRIPT;
        char* argv[] = {const_cast<char*>("bash"), script.data(), const_cast<char*>(action), mState.data(), nullptr};
        pid_t child = 0;
        if (posix_spawnp(&child, "bash", nullptr, nullptr, argv, environ) != 0)
            return false;
        int status = 0;
        return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    std::string mState;
    MariaDbServer mFacts;
};

// Whether the run must have its server: a CI run (the environment variable CI set) does.
inline bool MariaDbServerRequired()
{
    const char* ci = getenv("CI");
    return ci != nullptr && *ci != 0;
}

}  // namespace qm_db_test

// Skips the test, with the reason, when the run has no server; fails it in a CI run.
#define QM_REQUIRE_MARIADB()                                                                   \
    do {                                                                                       \
        if (!::qm_db_test::MariaDbServer::Get().running) {                                     \
            if (::qm_db_test::MariaDbServerRequired())                                         \
                GTEST_FAIL() << "MariaDB test server not running, and a CI run needs it: "     \
                             << ::qm_db_test::MariaDbServer::Get().reason;                     \
            GTEST_SKIP() << "MariaDB test server not running: " << ::qm_db_test::MariaDbServer::Get().reason; \
        }                                                                                      \
    } while (0)
