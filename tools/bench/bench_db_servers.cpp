// bench_db_servers.cpp — 100,000 rows read through the MySQL back end and through the MariaDB
// client library directly (a server started for the run by scripts/mariadb-test-server.sh),
// and through the ODBC back end and the ODBC call interface directly (the SQLite ODBC driver on
// a file in a temporary folder). The ratio of each pair's times is the back end's overhead.
#include <benchmark/benchmark.h>
#include <mysql.h>
#include <spawn.h>
#include <sql.h>
#include <sqlext.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "bench_db_rows.h"
#include "database/UZIMdb_ODBC.h"
#include "database/UZIMdb_mySQL.h"

// POSIX leaves this declaration to the program. Run passes it on, so child processes get this
// process's environment.
extern char** environ;

namespace {

// The SQL that fills the two tables spells out 100000 itself, in seq_1_to_100000 and in i <
// 100000; change all three together or the reported rates are wrong.
constexpr long kRows = 100000;

struct Server {
    // True only once the server is up and its table is filled; both MySQL cases skip themselves
    // otherwise.
    bool running = false;
    std::string user, password, database;
};

// Set by main before StartServer and PrepareODBC, which build their paths from it.
std::string gTemp;
std::string gState;
Server gServer;

// Starts a program found through PATH and waits for it. Returns its exit code, or -1 when it could
// not be started or did not exit normally. No shell parses the arguments, so they need no quoting.
int Run(std::vector<std::string> args)
{
    std::vector<char*> argv;
    // The reference matters: the pointers must refer to the strings in args, which live until the
    // function returns, and not to loop copies.
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void StartServer()
{
    gState = gTemp + "/mariadb.state";
    // The exit code is not used; the state file the script leaves tells whether the server is up.
    Run({"bash", QM_SOURCE_DIR "/scripts/mariadb-test-server.sh", "start", gState});
    std::map<std::string, std::string> values;
    std::ifstream state(gState);
    // Splits each line at its first equals sign, so a value may contain further ones. Lines
    // without one are skipped.
    for (std::string line; std::getline(state, line);)
        if (size_t eq = line.find('='); eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
    // Also covers a file that is absent or has no status line, since the map then yields an empty
    // string. The server stays marked as not running.
    if (values["status"] != "ok")
        return;
    std::ifstream(values["passwordfile"]) >> gServer.password;
    gServer.user = values["user"];
    gServer.database = values["database"];
    // The client library takes its default socket from this variable when it connects to
    // localhost, so the connections below need not name the socket.
    setenv("MYSQL_UNIX_PORT", values["socket"].c_str(), 1);
    gServer.running = true;
    MYSQL* db = mysql_init(nullptr);
    // The steps run in order and stop at the first failure, which takes back the running mark. The
    // rows come from MariaDB's sequence engine, whose table seq_1_to_100000 yields the numbers 1
    // to 100,000.
    if (mysql_real_connect(db, "localhost", gServer.user.c_str(), gServer.password.c_str(), gServer.database.c_str(),
                           0, nullptr, 0) == nullptr ||
        mysql_query(db, "CREATE TABLE t (id INT, label VARCHAR(40))") != 0 ||
        mysql_query(db, "INSERT INTO t SELECT seq, CONCAT('a row''s text number ', seq) FROM seq_1_to_100000") != 0)
        gServer.running = false;
    mysql_close(db);
}

void PrepareODBC()
{
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // any driver manager reads it.
    std::ofstream(gTemp + "/odbcinst.ini") << "[SQLite3]\nDriver=" QM_SQLITE_ODBC_DRIVER "\n";
    std::ofstream(gTemp + "/odbc.ini") << "[qmbench]\nDriver=SQLite3\nDatabase=" << gTemp << "/bench.db\n";
    // ODBCSYSINI names the folder that holds odbcinst.ini and ODBCINI the file with the data
    // sources. Both must be set before the first connection, or qmbench is not found.
    setenv("ODBCSYSINI", gTemp.c_str(), 1);
    setenv("ODBCINI", (gTemp + "/odbc.ini").c_str(), 1);
    CZIMdb_ODBC db(kZIMdb_AutoCommit);
    CString profile;
    profile.SetProfileData(const_cast<char*>("ODBC-Setup"), const_cast<char*>("SystemDSN"), const_cast<char*>("qmbench"));
    if (db.doDBLogin(nullptr, nullptr, &profile) != 0)
        abort();
    db.Execf(const_cast<char*>("CREATE TABLE t (id INTEGER, label TEXT)"));
    // The recursive query counts from 1 and adds one while i is below 100,000, so the last row is
    // 100,000. The doubled quote stands for one apostrophe, giving the same labels as the MariaDB
    // table.
    db.Execf(const_cast<char*>(
        "INSERT INTO t WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
        "SELECT i, 'a row''s text number ' || i FROM n"));
    db.doDBLogout(nullptr);
}

void MySQLBackEnd(benchmark::State& state)
{
    if (!gServer.running) {
        // The error must be reported and the function left before the loop over the state starts.
        state.SkipWithError("the MariaDB server did not start");
        return;
    }
    CZIMdb_mySQL db(0);
    CString profile;
    profile.SetProfileData(const_cast<char*>("Login"), const_cast<char*>("TCPIP"), const_cast<char*>("localhost"));
    // The database name travels in the SystemDSN entry of the profile.
    profile.SetProfileData(const_cast<char*>("ODBC-Setup"), const_cast<char*>("SystemDSN"), gServer.database.data());
    if (db.doDBLogin(gServer.user.data(), gServer.password.data(), &profile) != 0)
        abort();
    // Login and logout lie outside the loop, so a round times only the query and its rows.
    for (auto _ : state)
        benchmark::DoNotOptimize(bench::ReadAllRows(db));
    db.doDBLogout(nullptr);
    state.SetItemsProcessed(state.iterations() * kRows);
}

void MySQLDirect(benchmark::State& state)
{
    if (!gServer.running) {
        state.SkipWithError("the MariaDB server did not start");
        return;
    }
    MYSQL* db = mysql_init(nullptr);
    if (mysql_real_connect(db, "localhost", gServer.user.c_str(), gServer.password.c_str(), gServer.database.c_str(),
                           0, nullptr, 0) == nullptr)
        abort();
    mysql_set_character_set(db, "macroman");
    for (auto _ : state) {
        long sum = 0;
        mysql_query(db, "SELECT id, label FROM t");
        // Fetches the complete result into client memory, so the loop below walks local rows.
        MYSQL_RES* result = mysql_store_result(db);
        while (MYSQL_ROW row = mysql_fetch_row(result)) {
            unsigned long* lengths = mysql_fetch_lengths(result);
            // Values arrive as text, hence atol for the id. Row 7 adds 7 plus a label length of
            // 21, that is 28.
            sum += atol(row[0]) + static_cast<long>(lengths[1]);
        }
        // The result belongs to the caller and has to be released before the next round stores
        // another.
        mysql_free_result(result);
        benchmark::DoNotOptimize(sum);
    }
    mysql_close(db);
    state.SetItemsProcessed(state.iterations() * kRows);
}

void ODBCBackEnd(benchmark::State& state)
{
    CZIMdb_ODBC db(kZIMdb_AutoCommit);
    CString profile;
    profile.SetProfileData(const_cast<char*>("ODBC-Setup"), const_cast<char*>("SystemDSN"), const_cast<char*>("qmbench"));
    if (db.doDBLogin(nullptr, nullptr, &profile) != 0)
        abort();
    for (auto _ : state)
        benchmark::DoNotOptimize(bench::ReadAllRows(db));
    db.doDBLogout(nullptr);
    state.SetItemsProcessed(state.iterations() * kRows);
}

void ODBCDirect(benchmark::State& state)
{
    SQLHENV env = nullptr;
    SQLHDBC dbc = nullptr;
    SQLAllocEnv(&env);
    SQLAllocConnect(env, &dbc);
    SQLCHAR out[512];
    SQLSMALLINT outLength = 0;
    // The prompt is switched off and no window is given, so the connection string alone must be
    // enough.
    if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>("DSN=qmbench")),
                                        SQL_NTS, out, sizeof out, &outLength, SQL_DRIVER_NOPROMPT)))
        abort();
    // One megabyte is too much to put on the stack lightly, so the buffer is static and shared by
    // all rounds.
    static char buffer[1048576];
    for (auto _ : state) {
        long sum = 0;
        SQLHSTMT stmt = nullptr;
        SQLAllocStmt(dbc, &stmt);
        SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>("SELECT id, label FROM t")), SQL_NTS);
        while (SQLFetch(stmt) == SQL_SUCCESS) {
            SQLINTEGER id = 0;
            SQLLEN length = 0;
            SQLGetData(stmt, 1, SQL_C_LONG, &id, sizeof id, &length);
            SQLGetData(stmt, 2, SQL_C_CHAR, buffer, sizeof buffer, &length);
            sum += id + static_cast<long>(length);
        }
        // SQL_DROP releases the statement with its cursor, and each round allocates a new one.
        SQLFreeStmt(stmt, SQL_DROP);
        benchmark::DoNotOptimize(sum);
    }
    // The handles are released in the reverse order of their creation: the connection is closed
    // and freed before its environment.
    SQLDisconnect(dbc);
    SQLFreeConnect(dbc);
    SQLFreeEnv(env);
    state.SetItemsProcessed(state.iterations() * kRows);
}

}  // namespace

BENCHMARK(MySQLBackEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(MySQLDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(ODBCBackEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(ODBCDirect)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    char pattern[] = "/tmp/qm-bench-servers-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return 1;
    gTemp = pattern;
    StartServer();
    PrepareODBC();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The stop command needs the state file, which lies in the temporary folder, so it must come
    // before the folder is deleted.
    Run({"bash", QM_SOURCE_DIR "/scripts/mariadb-test-server.sh", "stop", gState});
    Run({"rm", "-rf", gTemp});
    return 0;
}
