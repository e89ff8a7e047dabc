// fuzz_container_stream.cpp — reads any bytes as a container stream from memory. Whatever is
// read must write out again, and that form must read back and write out byte for byte the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/UB_LLArray.h"
#include "foundation/UStreamHandle.h"

namespace {
char gNoPath[] = "";

std::vector<unsigned char> Written(CB_LLArray& a)
{
    CStreamHandle out(0);
    if (!out.OpenWrite(gNoPath) || !a.WriteStream(out))
        __builtin_trap();
    long size = out.GetSize();
    char* p = out.Lock();
    return std::vector<unsigned char>(p, p + size);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The process-wide flags start cleared for every input.
    gZIM_StreamFlags = 0;
    gZIM_WriteStreamHeaderNeedPasswordVersion = 0;

    CTmpHandle block(const_cast<uint8_t*>(data), static_cast<long>(size));
    CStreamHandle in(0);
    if (!in.Set(block))
        return 0;
    CB_LLArray a;
    if (in.doOpenRead(gNoPath))
        a.ReadStream(in);

    // What was kept is well formed: it writes, reads back, and writes the same bytes again.
    std::vector<unsigned char> first = Written(a);
    CTmpHandle again(first.data(), static_cast<long>(first.size()));
    CStreamHandle reread(0);
    if (!reread.Set(again) || !reread.doOpenRead(gNoPath))
        __builtin_trap();
    CB_LLArray b;
    if (!b.ReadStream(reread))
        __builtin_trap();
    if (Written(b) != first)
        __builtin_trap();
    return 0;
}
