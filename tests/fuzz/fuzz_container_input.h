// fuzz_container_input.h — what the fuzz targets that take a container share: any bytes read
// as a container in stream form, with the process-wide stream flags cleared first.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/UB_LLArray.h"
#include "foundation/UB_Stream.h"
#include "foundation/UStreamHandle.h"

// Appends what the bytes hold to out; false when the bytes cannot even be held.
inline bool QM_FuzzReadContainer(const uint8_t* data, size_t size, CB_LLArray& out)
{
    static char noPath[] = "";
    gZIM_StreamFlags = 0;
    CTmpHandle block(const_cast<uint8_t*>(data), static_cast<long>(size));
    CStreamHandle in(0);
    if (!in.Set(block))
        return false;
    if (in.doOpenRead(noPath))
        out.ReadStream(in);
    return true;
}

// The container's stream form, as it would be written to a file.
inline std::vector<unsigned char> QM_FuzzStreamBytes(CB_LLArray& container)
{
    static char noPath[] = "";
    CStreamHandle out(0);
    if (!out.OpenWrite(noPath) || !container.WriteStream(out))
        __builtin_trap();
    char* p = out.Lock();
    return std::vector<unsigned char>(p, p + out.GetSize());
}
