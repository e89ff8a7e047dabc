// mariadb_test_server.h — the MariaDB server the test run started (scripts/
// mariadb-test-server.sh, run by the CTest fixture): where its socket is, the test account and
// its generated password, or why it did not start. The client library reaches the socket
// through MYSQL_UNIX_PORT, which is set here before the first connection.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace qm_db_test {

struct MariaDbServer {
    bool running = false;
    std::string reason;
    std::string socket;
    std::string user;
    std::string database;
    std::string latin1Database;   // a database of the account whose default character set is latin1
    std::string password;

    static const MariaDbServer& Get()
    {
        static const MariaDbServer server = Read();
        return server;
    }

private:
    static MariaDbServer Read()
    {
        MariaDbServer s;
        std::ifstream state(QM_MARIADB_STATE);
        if (!state) {
            s.reason = "no state file " QM_MARIADB_STATE " (run the tests through ctest, which starts the server)";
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
        s.socket = values["socket"];
        s.user = values["user"];
        s.database = values["database"];
        s.latin1Database = values["latin1database"];
        s.running = !s.password.empty();
        if (!s.running)
            s.reason = "the server's password file cannot be read";
        else
            setenv("MYSQL_UNIX_PORT", s.socket.c_str(), 1);
        return s;
    }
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
