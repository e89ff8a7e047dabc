// bench_dynamic_sort.cpp — 100,000 rows of mixed keys (an integer, a text, a float) sorted
// through the temporary database's sorter (fill, ordered select, read back) and, in the same
// run, the same keys sorted in memory with std::stable_sort. The ratio of the two times is the
// price of sorting through the database.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "database/UDynamicDataSort.h"
#include "database/UZIMdb_SQLite3.h"

namespace {

// Row count shared by both benchmarks: it sizes the key set, checks how many rows come back and
// scales the items-per-second figure.
constexpr long kRows = 100000;

struct Key {
    long prio;
    std::string name;
    double weight;
};

// Builds the keys on the first call and hands out the same vector afterwards. Both benchmarks call
// it before their timed loops, so generation is not measured. The fixed seed gives every run the
// same keys.
const std::vector<Key>& Keys()
{
    static std::vector<Key> keys;
    if (keys.empty()) {
        unsigned long seed = 12345;
        for (long i = 0; i < kRows; ++i) {
            seed = seed * 6364136223846793005ul + 1442695040888963407ul;
            char name[32];
            // Zero padding makes text order agree with number order: "name-00042" sorts before
            // "name-00107". With 50,000 possible names for 100,000 rows, names repeat.
            std::snprintf(name, sizeof name, "name-%05lu", (seed >> 20) % 50000);
            keys.push_back({static_cast<long>((seed >> 40) % 100), name, static_cast<double>((seed >> 8) % 1000) / 8});
        }
    }
    return keys;
}

// Must run before the database is opened. The flag keeps one folder per process, since the library
// may call a benchmark function several times to settle its iteration count.
void SetTempFolder()
{
    static bool done = false;
    if (done)
        return;
    char pattern[] = "/tmp/qm-bench-sort-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        abort();
    setenv("QM_TEMP_DIR", pattern, 1);
    done = true;
}

void ThroughDatabase(benchmark::State& state)
{
    SetTempFolder();
    CZIMdb_SQLite3* db = ZIMdb_OpenTemporaryDatabase();
    if (db == nullptr) {
        state.SkipWithError("no temporary database");
        return;
    }
    const auto& keys = Keys();
    for (auto _ : state) {
        // A new sorter for each iteration, so table set-up, filling and reading back are all
        // timed; opening the database is not.
        CDynamicDataSort sort(db);
        sort.AddCol(const_cast<char*>("Prio"), kSortColInt);
        sort.AddCol(const_cast<char*>("Name"), kSortColText);
        sort.AddCol(const_cast<char*>("Weight"), kSortColFloat);
        sort.FinishAddCol();
        for (const Key& k : keys)
            sort.AddData(nullptr, k.prio, k.name.c_str(), k.weight);
        sort.FinishAddData();
        CZIMdb* cursor = sort.SelectDataf(const_cast<char*>("select Prio, Name, Weight from %s order by Prio, Name"),
                                          sort.GetTableName().Get());
        long rows = 0;
        CString name;
        // The getters take no column number, so they are called in the order of the select list.
        while (sort.NextRow(cursor)) {
            benchmark::DoNotOptimize(sort.GetColAsInt32(cursor));
            sort.GetColAsChar(cursor, name);
            benchmark::DoNotOptimize(sort.GetColAsFloat(cursor));
            ++rows;
        }
        sort.DisposeRef(cursor);
        if (rows != kRows)
            state.SkipWithError("rows lost");
    }
    ZIMdb_CloseTemporaryDatabase(db);
    state.SetItemsProcessed(state.iterations() * kRows);
}

void InMemory(benchmark::State& state)
{
    const auto& keys = Keys();
    for (auto _ : state) {
        // The copy is part of the measured time. Without it, every iteration after the first would
        // sort keys already in order.
        std::vector<Key> copy(keys);
        std::stable_sort(copy.begin(), copy.end(), [](const Key& a, const Key& b) {
            // Same order as the select's "order by Prio, Name"; weight takes no part.
            return std::tie(a.prio, a.name) < std::tie(b.prio, b.name);
        });
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

}  // namespace

BENCHMARK(ThroughDatabase)->Unit(benchmark::kMillisecond);
BENCHMARK(InMemory)->Unit(benchmark::kMillisecond);
