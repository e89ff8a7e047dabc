// bench_box_scan.cpp — the picture tracker's box scan over the layout-host test double: a
// document of n picture boxes showing k distinct files, scanned box by box into one record
// per match key. Reports boxes per second; compare the growth from the small to the large
// document with n log n.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench_support.h"
#include "cf_test_support.h"
#include "host_sim.h"
#include "qm_test_support.h"

#include "platform/UOS_ZIMMain.h"
#include "IOS_LayoutHelpers.h"
#include "IOS_PictureBox.h"
#include "tracker/UPicScanners.h"
#include "tracker/UPrefSettings.h"
#include "tracker/UQuillmoorMain.h"

namespace {

host_sim::HostSim* gHost = nullptr;
CQuillmoorMain* gApp = nullptr;

void FillDocument(long boxes, long keys)
{
    gHost->mDocuments.clear();
    gHost->mCurrentDoc = -1;
    host_sim::Document& doc = gHost->AddDocument("Bench:docs:Catalogue.indd");
    doc.pages = boxes / 20 + 1;
    doc.boxes.reserve(static_cast<size_t>(boxes));
    for (long i = 0; i < boxes; ++i) {
        host_sim::Box box;
        box.id = i + 1;
        box.page = i / 20 + 1;
        box.state = kPictureStateMissing;
        // Keys arrive in no sorted order, each several times.
        long key = (i * 7919) % keys;
        box.path = "Bench:pictures:folder" + std::to_string(key % 37) + ":picture" + std::to_string(key) + ".tif";
        doc.boxes.push_back(box);
    }
}

void BM_BoxScan(benchmark::State& state)
{
    const long boxes = state.range(0);
    const long keys = state.range(1);
    FillDocument(boxes, keys);
    CPrefSettings& settings = gApp->GetPrefSettings();
    long records = 0;
    for (auto _ : state) {
        CPicScanners scanner(&settings);
        scanner.SetupNextBox();
        CPictureArray* record = nullptr;
        while (scanner.NextBox(&record) != 0)
            benchmark::DoNotOptimize(record);
        records = scanner.CountRecords();
    }
    if (records != keys)
        state.SkipWithError("wrong number of records");
    state.counters["boxes_per_s"] = benchmark::Counter(static_cast<double>(boxes), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["records"] = static_cast<double>(records);
}

BENCHMARK(BM_BoxScan)
    ->Args({1000, 500})
    ->Args({20000, 10000})
    ->Args({20000, 500})
    ->Args({80000, 40000})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qm_test::TempFolder root;
    const std::string base = bench::MakeProductFolders(root, "qm_bench_scan_");
    if (base.empty())
        return 1;
    CFBundleRef bundle = qm_test::MakeBundleRef(base + "/Quillmoor.xdll");
    host_sim::HostSim host;
    gHost = &host;
    COS_ZIMMain::CreateApplicationObject(&host, bundle);
    gApp = dynamic_cast<CQuillmoorMain*>(gOS_ZIMMainPtr);
    if (gApp == nullptr)
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete gOS_ZIMMainPtr;
    if (bundle != nullptr)
        CFRelease(bundle);
    root.Remove();
    return 0;
}
