// bench_database.cpp — 100,000 rows inserted in one transaction and read back, through the
// connection class (composed statements, the SQLite back end) and, in the same run, through
// the SQLite C interface directly with one prepared statement. Rows per second are reported
// by each case; the ratio of the two times is the connection's overhead.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "bench_db_rows.h"
#include "database/UZIMdb_SQLite3.h"

namespace {

// Used by both cases for the inserts and for the reported rate, so the two stay comparable.
constexpr long kRows = 100000;
char gText[] = "a row's text of ordinary length";

// Creates the folder on the first call and returns the same one afterwards; the two cases keep
// apart by their file names.
std::string Folder()
{
    static std::string folder;
    if (folder.empty()) {
        // A writable array is required, because mkdtemp replaces the six X characters in place.
        char pattern[] = "/tmp/qm-bench-db-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            abort();
        folder = pattern;
    }
    return folder;
}

void ThroughConnection(benchmark::State& state)
{
    std::string path = Folder() + "/connection.db";
    for (auto _ : state) {
        // Each round must begin without the file, or CREATE TABLE would meet the table of the
        // round before. On a first round there is nothing to remove and the result is ignored.
        unlink(path.c_str());
        CZIMdb_SQLite3 db(0);
        CString profile;
        profile.SetProfileData(const_cast<char*>("Login"), const_cast<char*>("TCPIP"), path.data());
        profile.SetProfileData(const_cast<char*>("Login"), const_cast<char*>("Port"), const_cast<char*>("new"));
        profile.SetProfileData(const_cast<char*>("ZIM-Setup"), const_cast<char*>("Commit"), const_cast<char*>("Manual"));
        if (db.doDBLogin(nullptr, nullptr, &profile) != 0)
            abort();
        db.Execf(const_cast<char*>("CREATE TABLE t (id INTEGER, label TEXT)"));
        // One transaction around all inserts. Otherwise SQLite would commit every row on its own
        // and the commits would dominate the time.
        db.Execf(const_cast<char*>("BEGIN"));
        // Each row passes through Execf with the statement text and its values, where
        // DirectPrepared only binds new values to a statement compiled once.
        for (long i = 0; i < kRows; ++i)
            db.Execf(const_cast<char*>("INSERT INTO t VALUES (%ld, %q)"), i, gText);
        db.doCommit();
        benchmark::DoNotOptimize(bench::ReadAllRows(db));
        db.doDBLogout(nullptr);
    }
    // A row is counted once per round although it is both inserted and read, and the time also
    // includes opening and closing the database.
    state.SetItemsProcessed(state.iterations() * kRows);
}

void DirectPrepared(benchmark::State& state)
{
    std::string path = Folder() + "/direct.db";
    for (auto _ : state) {
        unlink(path.c_str());
        sqlite3* db = nullptr;
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
            abort();
        sqlite3_exec(db, "PRAGMA integrity_check", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "CREATE TABLE t (id INTEGER, label TEXT)", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?1, ?2)", -1, &insert, nullptr);
        for (long i = 0; i < kRows; ++i) {
            sqlite3_bind_int64(insert, 1, i);
            // SQLITE_STATIC tells SQLite that the text stays in place, so it makes no copy; gText
            // lives as long as the program. The -1 means up to the closing zero.
            sqlite3_bind_text(insert, 2, gText, -1, SQLITE_STATIC);
            sqlite3_step(insert);
            // A statement that has been stepped must be reset before new values can be bound to
            // it.
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        long sum = 0;
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(db, "SELECT id, label FROM t", -1, &select, nullptr);
        // Adds up the same thing as bench::ReadAllRows. With ids 0 to 99,999 and 31 bytes per
        // label the sum is 5,003,050,000, beyond 32 bits.
        while (sqlite3_step(select) == SQLITE_ROW)
            sum += sqlite3_column_int64(select, 0) + sqlite3_column_bytes(select, 1);
        // Both statements are finalized before the close, since sqlite3_close refuses a connection
        // that still has open statements.
        sqlite3_finalize(select);
        benchmark::DoNotOptimize(sum);
        sqlite3_close(db);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

}  // namespace

BENCHMARK(ThroughConnection)->Unit(benchmark::kMillisecond);
BENCHMARK(DirectPrepared)->Unit(benchmark::kMillisecond);
