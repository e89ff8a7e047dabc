// bench_tree_list.cpp — cost of filling a tree list and filtering its rows: from a container
// tree of 10,000 and 100,000 items (a dialog filter that rejects every third item, so rejected
// items are met on every level), and from an SQLite table of as many records through the
// connection (one query per container record). The rows go into the headless outline model
// of the dialog tests; each case reports rows per second.
#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <unistd.h>

#include <string>

#include "QMExtensions.h"
#include "database/UZIMdb_SQLite3.h"
#include "dialog/UOS_DlogMgr.h"
#include "foundation/UB_LLArray.h"
#include "tree_list_double.h"

namespace {

using tree_test::FakeTreeList;
using tree_test::TreeDlog;

constexpr long kPerContainer = 100;

// count items: containers of kPerContainer - 1 leaves each, all at the top level.
void BuildTree(CB_LLArray& tree, long count)
{
    for (long c = 0; c < count / kPerContainer; ++c) {
        CB_LLArray* nested = tree.InsArray(c, 0);
        for (long i = 1; i < kPerContainer; ++i)
            nested->AddInt32(i, i);
    }
}

void FillFromContainerTree(benchmark::State& state)
{
    const long count = state.range(0);
    TreeDlog dialog;
    dialog.mFilter = [](CB_LLItem* item, short&, TLItemState& rowState) {
        auto* typed = static_cast<CX_LLTypeBase*>(item);
        rowState = typed->GetType() == kZIMTag_Array ? kTLItem_Open : kTLItem_Plain;
        return short(typed->GetType() == kZIMTag_Array || typed->GetID() % 3 != 0);
    };
    long rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CB_LLArray tree;
        BuildTree(tree, count);
        auto* list = new FakeTreeList(&dialog, 1);
        state.ResumeTiming();
        list->AddWithArray(&tree);
        rows = list->GetPendingRows().CountItems();
        list->WAPDeInitOW();  // hands every item back
        state.PauseTiming();
        delete list;
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.SetItemsProcessed(state.iterations() * count);
}

void FillFromDatabase(benchmark::State& state)
{
    const long count = state.range(0);
    std::string path = "/tmp/bench_tree_list_" + std::to_string(getpid()) + ".db";
    CZIMdb_SQLite3 db(kZIMdb_AutoCommit);
    CString profile;
    char colon[4096];
    QMPosixToColonPath(path.c_str(), colon, sizeof colon);
    profile.SetProfileData(const_cast<char*>("Login"), const_cast<char*>("TCPIP"), colon);
    profile.SetProfileData(const_cast<char*>("Login"), const_cast<char*>("Port"), const_cast<char*>("import"));
    if (db.doDBLogin(const_cast<char*>(""), const_cast<char*>(""), &profile) != 0) {
        state.SkipWithError("no database");
        return;
    }
    db.TurboExec(const_cast<char*>("PRAGMA synchronous=OFF; DROP TABLE IF EXISTS Items;"
                                   "CREATE TABLE Items (ID INTEGER PRIMARY KEY, Parent INTEGER, Type INTEGER);"
                                   "CREATE INDEX Items_Parent ON Items (Parent, Type); BEGIN;"));
    std::string rows;
    for (long id = 1; id <= count; ++id) {
        long parent = (id - 1) % kPerContainer == 0 ? 0 : id - (id - 1) % kPerContainer;
        rows = "INSERT INTO Items VALUES (" + std::to_string(id) + "," + std::to_string(parent) + ",1);";
        db.TurboExec(const_cast<char*>(rows.c_str()));
    }
    db.TurboExec(const_cast<char*>("COMMIT;"));
    TreeDlog dialog;
    dialog.mFilterDB = [](long id, PLItem* parent, short& recurse, TLItemState& rowState) {
        recurse = parent == nullptr ? 1 : 0;  // only the top-level records have children
        rowState = parent == nullptr ? kTLItem_Open : kTLItem_Plain;
        return short(parent == nullptr || id % 3 != 0);
    };
    long shown = 0;
    for (auto _ : state) {
        auto* list = new FakeTreeList(&dialog, 1);
        list->AddWithDB(&db, const_cast<char*>("Items"), nullptr, 1);
        shown = list->GetPendingRows().CountItems();
        list->WAPDeInitOW();
        state.PauseTiming();
        delete list;
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(shown);
    state.SetItemsProcessed(state.iterations() * count);
    db.doDBLogout(nullptr);
    unlink(path.c_str());
}

}  // namespace

BENCHMARK(FillFromContainerTree)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(FillFromDatabase)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ZIM_DisposeDlogMgr();
    return 0;
}
