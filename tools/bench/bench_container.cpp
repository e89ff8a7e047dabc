// bench_container.cpp — cost of the container and its stream form: building, writing and
// reading a container of 100,000 mixed items and one 10 MB blob, beside a plain copy of the
// same bytes. Items per second and bytes per second are reported by each case.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "foundation/UB_LLArray.h"
#include "foundation/UStreamHandle.h"

namespace {

constexpr long kItems = 100000;
constexpr long kBlobBytes = 10L * 1024 * 1024;
char gNoPath[] = "";
char gText[] = "a settings value";

// Int16, int32, text, wide text and rectangle items, with a nested array every 100 items.
void BuildMixed(CB_LLArray& a)
{
    static unsigned short wide[] = {'w', 'i', 'd', 'e', 0};
    for (long i = 0; i < kItems; ++i) {
        switch (i % 5) {
        case 0:
            a.AddInt16(i, static_cast<short>(i));
            break;
        case 1:
            a.AddInt32(i, i);
            break;
        case 2:
            a.InsCString(i, gText);
            break;
        case 3:
            a.InsCWString(i, wide);
            break;
        default:
            if (i % 100 == 4) {
                a.InsArray(i, 1);
                a.AddInt32(1, i);
                a.AddEndArray();
            } else {
                a.InsXRect32(i, 1, 2, 3, 4);
            }
            break;
        }
    }
}

void BuildBlob(CB_LLArray& a)
{
    std::vector<unsigned char> bytes(static_cast<size_t>(kBlobBytes), 0x5A);
    CTmpHandle block(bytes.data(), kBlobBytes);
    a.AddCOS_Handle(1, block);
}

std::vector<unsigned char> StreamBytes(CB_LLArray& a)
{
    CStreamHandle out(0);
    out.OpenWrite(gNoPath);
    a.WriteStream(out);
    long size = out.GetSize();
    char* p = out.Lock();
    return std::vector<unsigned char>(p, p + size);
}

void BM_BuildMixed(benchmark::State& state)
{
    for (auto _ : state) {
        CB_LLArray a;
        BuildMixed(a);
        benchmark::DoNotOptimize(a.GetLast());
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

template <void (*Build)(CB_LLArray&)>
void BM_Write(benchmark::State& state, long items)
{
    CB_LLArray a;
    Build(a);
    long bytes = 0;
    for (auto _ : state) {
        CStreamHandle out(0);
        out.OpenWrite(gNoPath);
        a.WriteStream(out);
        bytes = out.doEOS() + out.doGetPos();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * items);
    state.SetBytesProcessed(state.iterations() * bytes);
}

template <void (*Build)(CB_LLArray&)>
void BM_Read(benchmark::State& state, long items)
{
    CB_LLArray source;
    Build(source);
    std::vector<unsigned char> bytes = StreamBytes(source);
    CTmpHandle block(bytes.data(), static_cast<long>(bytes.size()));
    for (auto _ : state) {
        CStreamHandle in(0);
        in.Set(block);
        in.doOpenRead(gNoPath);
        CB_LLArray a;
        a.ReadStream(in);
        benchmark::DoNotOptimize(a.GetLast());
    }
    state.SetItemsProcessed(state.iterations() * items);
    state.SetBytesProcessed(state.iterations() * static_cast<long>(bytes.size()));
}

template <void (*Build)(CB_LLArray&)>
void BM_PlainCopy(benchmark::State& state)
{
    CB_LLArray source;
    Build(source);
    std::vector<unsigned char> bytes = StreamBytes(source);
    std::vector<unsigned char> copy(bytes.size());
    for (auto _ : state) {
        memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long>(bytes.size()));
}

void BM_WriteMixed(benchmark::State& state) { BM_Write<BuildMixed>(state, kItems); }
void BM_ReadMixed(benchmark::State& state) { BM_Read<BuildMixed>(state, kItems); }
void BM_WriteBlob(benchmark::State& state) { BM_Write<BuildBlob>(state, 1); }
void BM_ReadBlob(benchmark::State& state) { BM_Read<BuildBlob>(state, 1); }

}  // namespace

BENCHMARK(BM_BuildMixed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteMixed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadMixed)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_PlainCopy, BuildMixed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteBlob)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBlob)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_PlainCopy, BuildBlob)->Unit(benchmark::kMillisecond);
