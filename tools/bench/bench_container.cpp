// bench_container.cpp — cost of the container and its stream form: building, writing and
// reading a container of 100,000 mixed items and one 10 MB blob, beside a plain copy of the
// same bytes and beside a plain serializer: the same items as plain structures written to a
// std::vector with the same bytes (checked byte for byte against the container's) and read
// back by a bounds-checked reader. Items per second and bytes per second are reported by
// each case; the "ratio" counter of the container's write + read gives it against the plain
// serializer's write + read of the same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "foundation/UB_LLArray.h"
#include "foundation/UStreamHandle.h"

namespace {

// Counts top-level items only. The int32 inside a nested array is not counted, so items per second
// mean the same for the container and the plain structures.
constexpr long kItems = 100000;
constexpr long kBlobBytes = 10L * 1024 * 1024;
char gNoPath[] = "";
// Used by both BuildMixed and BuildPlain, so the texts of the two sides stay the same when it
// changes. Its 16 characters are written with a count of 17.
char gText[] = "a settings value";

// Int16, int32, text, wide text and rectangle items, with a nested array every 100 items.
void BuildMixed(CB_LLArray& a)
{
    static unsigned short wide[] = {'w', 'i', 'd', 'e', 0};
    for (long i = 0; i < kItems; ++i) {
        switch (i % 5) {
        case 0:
            // The cast keeps the low 16 bits, so large indexes wrap: item 65535 stores -1.
            // BuildPlain makes the same cast, which the byte comparison relies on.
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
            // An index with i % 100 == 4 also has i % 5 == 4, so this test is reached. Of the
            // 20,000 items in this branch 1,000 become arrays and 19,000 rectangles.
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
    // The vector is declared before the handle, so it is destroyed after it and the bytes outlive
    // the block.
    CTmpHandle block(bytes.data(), kBlobBytes);
    a.AddCOS_Handle(1, block);
}

// Writes the container into a fresh stream and copies the result into a vector, so the bytes stay
// valid after the stream is gone.
std::vector<unsigned char> StreamBytes(CB_LLArray& a)
{
    CStreamHandle out(0);
    out.OpenWrite(gNoPath);
    a.WriteStream(out);
    long size = out.GetSize();
    char* p = out.Lock();
    return std::vector<unsigned char>(p, p + size);
}

// --- The plain serializer: the mixed items as plain structures, big-endian numbers, texts
// as a 32-bit count (length + 1), the bytes and a zero.
struct PlainItem {
    // The tag selects the fields that count and the layout on the stream: 1 and 3 use number, 5
    // and 7 text, 1000 nested, 1501 rect. Writer and reader switch on it, so a new tag needs a
    // case in both: the writer would treat it as a rectangle and the reader would refuse it.
    int32_t tag = 0;
    int32_t id = 0;
    int32_t number = 0;              // the 16- and 32-bit kinds
    int32_t rect[4] = {0, 0, 0, 0};  // rectangles
    std::string text;                // texts, wide texts as UTF-8
    // Set only for tag 1000, where the writer dereferences it without a check. The unique_ptr also
    // makes PlainItem move-only, which is why items are moved into their vectors.
    std::unique_ptr<std::vector<PlainItem>> nested;
};

// Must mirror BuildMixed item by item, with the same kinds, ids, values and order; CheckPlainBytes
// ends the program when the bytes differ.
void BuildPlain(std::vector<PlainItem>& items)
{
    items.clear();
    items.reserve(kItems);
    for (long i = 0; i < kItems; ++i) {
        PlainItem it;
        it.id = static_cast<int32_t>(i);
        switch (i % 5) {
        case 0: it.tag = 1; it.number = static_cast<short>(i); break;
        case 1: it.tag = 3; it.number = static_cast<int32_t>(i); break;
        case 2: it.tag = 5; it.text = gText; break;
        case 3: it.tag = 7; it.text = "wide"; break;
        default:
            if (i % 100 == 4) {
                it.tag = 1000;
                // The nested list starts with one default item, which becomes the int32 with id 1
                // that BuildMixed adds between InsArray and AddEndArray.
                it.nested = std::make_unique<std::vector<PlainItem>>(1);
                (*it.nested)[0].tag = 3;
                (*it.nested)[0].id = 1;
                (*it.nested)[0].number = static_cast<int32_t>(i);
            } else {
                it.tag = 1501;
                it.rect[0] = 1, it.rect[1] = 2, it.rect[2] = 3, it.rect[3] = 4;
            }
        }
        items.push_back(std::move(it));
    }
}

// Appends the highest byte first, so 1001 (0x3E9) becomes 00 00 03 E9. Callers cast signed values
// to unsigned, which keeps their bit pattern: -1 gives four FF bytes.
inline void Put32(std::vector<unsigned char>& out, uint32_t v)
{
    out.push_back(static_cast<unsigned char>(v >> 24));
    out.push_back(static_cast<unsigned char>(v >> 16));
    out.push_back(static_cast<unsigned char>(v >> 8));
    out.push_back(static_cast<unsigned char>(v));
}

// Each item is its tag, its payload and then its id. Item 1 of the mixed list is thus twelve
// bytes: tag 3, number 1, id 1. A nested list is written by recursion with its own end mark, and
// the id of the array item follows that mark.
void PlainWriteItems(const std::vector<PlainItem>& items, std::vector<unsigned char>& out)
{
    for (const PlainItem& it : items) {
        Put32(out, static_cast<uint32_t>(it.tag));
        switch (it.tag) {
        case 1: {
            // Only the low 16 bits are written, so a 16-bit item takes ten bytes in all: four for
            // the tag, two here and four for the id.
            out.push_back(static_cast<unsigned char>(it.number >> 8));
            out.push_back(static_cast<unsigned char>(it.number));
            break;
        }
        case 3: Put32(out, static_cast<uint32_t>(it.number)); break;
        case 5:
        case 7:
            Put32(out, static_cast<uint32_t>(it.text.size() + 1));
            out.insert(out.end(), it.text.begin(), it.text.end());
            out.push_back(0);
            break;
        case 1000: PlainWriteItems(*it.nested, out); break;
        default:
            for (int32_t v : it.rect)
                Put32(out, static_cast<uint32_t>(v));
        }
        Put32(out, static_cast<uint32_t>(it.id));
    }
    Put32(out, 1001);  // the end of the list
}

void PlainWrite(const std::vector<PlainItem>& items, std::vector<unsigned char>& out)
{
    // Clearing keeps the vector's capacity, so a caller that passes the same vector again avoids
    // growing it from nothing.
    out.clear();
    Put32(out, 1);  // version
    Put32(out, 1);  // flags
    PlainWriteItems(items, out);
}

// The bounds-checked reader: one check per item for its fixed part, one per text.
struct PlainReader {
    // The read position is shared by all nesting levels: a nested Items call moves it past the
    // inner list, and the outer call continues from there.
    const unsigned char* p;
    const unsigned char* end;
    // Reads four bytes without a check of its own; the caller must have made sure they are there.
    // The casts come before the shifts so that a high first byte does not overflow a signed int.
    static uint32_t Get32(const unsigned char* q)
    {
        return (uint32_t(q[0]) << 24) | (uint32_t(q[1]) << 16) | (uint32_t(q[2]) << 8) | q[3];
    }
    // Reads items up to the end mark and appends them. On failure it returns false, and the items
    // read so far stay in the vector.
    bool Items(std::vector<PlainItem>& items, int depth)
    {
        // Limits the recursion that damaged input could cause. PlainRead starts at 1, so 64 levels
        // of lists are accepted and a 65th is refused.
        if (depth > 64)
            return false;
        while (end - p >= 4) {
            int32_t tag = static_cast<int32_t>(Get32(p));
            p += 4;
            if (tag == 1001)
                return true;
            PlainItem it;
            it.tag = tag;
            switch (tag) {
            case 1:
                // Two bytes of number plus the four of the id read after the switch. Each case
                // checks for the id as well, so the shared read at the bottom needs no test.
                if (end - p < 6)
                    return false;
                // The cast to short restores the sign: FF FF is 65535 as an int and becomes -1.
                it.number = static_cast<short>((p[0] << 8) | p[1]);
                p += 2;
                break;
            case 3:
                if (end - p < 8)
                    return false;
                it.number = static_cast<int32_t>(Get32(p));
                p += 4;
                break;
            case 5:
            case 7: {
                if (end - p < 4)
                    return false;
                uint32_t count = Get32(p);
                p += 4;
                // A count of 0 is refused because count - 1 would wrap round. The count is
                // compared with the remaining bytes before it is subtracted, and four bytes must
                // be left for the id: with 25 bytes left, 21 passes and 22 fails.
                if (count < 1 || count > static_cast<uint32_t>(end - p) || end - p - count < 4)
                    return false;
                // The count includes the closing zero, which is left out of the string.
                it.text.assign(reinterpret_cast<const char*>(p), count - 1);
                p += count;
                break;
            }
            case 1000:
                it.nested = std::make_unique<std::vector<PlainItem>>();
                // The nested call has already consumed its end mark, so only the array item's own
                // id remains to be checked.
                if (!Items(*it.nested, depth + 1) || end - p < 4)
                    return false;
                break;
            case 1501:
                if (end - p < 20)
                    return false;
                for (int k = 0; k < 4; ++k, p += 4)
                    it.rect[k] = static_cast<int32_t>(Get32(p));
                break;
            default:
                // An unknown tag gives no payload length, so the reader cannot skip the item and
                // has to stop.
                return false;
            }
            it.id = static_cast<int32_t>(Get32(p));
            p += 4;
            items.push_back(std::move(it));
        }
        // Reached when fewer than four bytes are left without an end mark. The outermost list may
        // end exactly here; one to three stray bytes are an error, and a nested list fails anyway
        // because its id is absent.
        return p == end;
    }
};

bool PlainRead(const std::vector<unsigned char>& bytes, std::vector<PlainItem>& items)
{
    items.clear();
    // Eight bytes are the version and the flags; they are skipped below without being compared.
    if (bytes.size() < 8)
        return false;
    PlainReader r{bytes.data() + 8, bytes.data() + bytes.size()};
    return r.Items(items, 1);
}

// The plain serializer must write exactly the container's bytes, or the comparison means nothing.
void CheckPlainBytes()
{
    CB_LLArray a;
    BuildMixed(a);
    std::vector<PlainItem> plain;
    BuildPlain(plain);
    std::vector<unsigned char> mine;
    PlainWrite(plain, mine);
    if (StreamBytes(a) != mine) {
        fprintf(stderr, "bench_container: the plain serializer's bytes differ from the container's\n");
        // Ends the whole program, so the benchmarks still to come do not run either.
        exit(1);
    }
}

void BM_BuildMixed(benchmark::State& state)
{
    for (auto _ : state) {
        // The container is created and destroyed inside the loop, so the time covers releasing the
        // items as well as adding them.
        CB_LLArray a;
        BuildMixed(a);
        benchmark::DoNotOptimize(a.GetLast());
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

template <void (*Build)(CB_LLArray&)>
void BM_Write(benchmark::State& state, long items)
{
    // Built once before the loop, so only opening and writing the stream is timed.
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
    // The source bytes are prepared once. Each round puts a new stream on this same block and
    // reads into a new container.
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
        // Makes the compiler treat memory as read and written, so the copy cannot be dropped or
        // merged across rounds.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long>(bytes.size()));
}

// The calling thread's CPU time: a loaded machine's waits do not count.
double ThreadSeconds()
{
    // The starting point of this clock does not matter, since callers use only differences between
    // two readings.
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Write then read, the container's against the plain serializer's, each round timed
// alternately (thread CPU time) so both see the same machine; ratio = container / plain.
void BM_RoundTripRatio(benchmark::State& state)
{
    // Runs before the timed rounds, so the check costs nothing in the ratio.
    CheckPlainBytes();
    CB_LLArray source;
    BuildMixed(source);
    std::vector<PlainItem> plain;
    BuildPlain(plain);
    std::vector<unsigned char> plainBytes;
    double containerSeconds = 0, plainSeconds = 0;
    for (auto _ : state) {
        double t0 = ThreadSeconds();
        {
            // The stream and the container read back live in this inner block, so their release
            // falls before t1 and counts towards the container. The plain side is enclosed the
            // same way before t2.
            CStreamHandle out(0);
            out.OpenWrite(gNoPath);
            source.WriteStream(out);
            // The stream just written is reopened for reading, so the bytes need no copy between
            // the two halves.
            out.doOpenRead(gNoPath);
            CB_LLArray back;
            back.ReadStream(out);
            benchmark::DoNotOptimize(back.GetLast());
        }
        double t1 = ThreadSeconds();
        {
            PlainWrite(plain, plainBytes);
            std::vector<PlainItem> back;
            if (!PlainRead(plainBytes, back) || back.size() != plain.size())
                state.SkipWithError("the plain reader failed");
            benchmark::DoNotOptimize(back.data());
        }
        double t2 = ThreadSeconds();
        containerSeconds += t1 - t0;
        plainSeconds += t2 - t1;
    }
    // Seconds over all rounds become milliseconds per round: 0.5 s in 10 rounds gives 50.
    state.counters["container_ms"] = 1000 * containerSeconds / static_cast<double>(state.iterations());
    state.counters["plain_ms"] = 1000 * plainSeconds / static_cast<double>(state.iterations());
    // A ratio of 1.5 means the container took half as long again as the plain serializer. Zero is
    // reported when no plain time was measured, which avoids a division by zero.
    state.counters["ratio"] = plainSeconds > 0 ? containerSeconds / plainSeconds : 0;
}

// These wrappers fix the item count, because BENCHMARK registers functions that take only the
// state. A blob counts as one item, so its bytes per second are the figure to read.
void BM_WriteMixed(benchmark::State& state) { BM_Write<BuildMixed>(state, kItems); }
void BM_ReadMixed(benchmark::State& state) { BM_Read<BuildMixed>(state, kItems); }
void BM_WriteBlob(benchmark::State& state) { BM_Write<BuildBlob>(state, 1); }
void BM_ReadBlob(benchmark::State& state) { BM_Read<BuildBlob>(state, 1); }

}  // namespace

BENCHMARK(BM_BuildMixed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteMixed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadMixed)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_PlainCopy, BuildMixed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoundTripRatio)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteBlob)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBlob)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_PlainCopy, BuildBlob)->Unit(benchmark::kMillisecond);
