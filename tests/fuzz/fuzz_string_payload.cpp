// Fuzz target: CString's stream payload reader with any bytes, read twice in a row as a
// container stream would, then written back.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/UString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    long inSize = static_cast<long>(size);
    CString s;
    long consumed = 0;
    short fromWindows = size > 0 ? static_cast<short>(data[0] & 1) : 0;
    if (s.ReadPayload(data, inSize, consumed, fromWindows) != 0)
        return 0;
    if (consumed < 4 || consumed > inSize)
        __builtin_trap();
    CString next;
    long more = 0;
    next.ReadPayload(data + consumed, inSize - consumed, more, 0);

    // What was read writes back as a payload of its own length, and reads back the same.
    std::vector<unsigned char> out(static_cast<size_t>(s.PayloadSize()));
    long written = 0;
    if (s.WritePayload(out.data(), static_cast<long>(out.size()), written) != 0 ||
        written != static_cast<long>(out.size()))
        __builtin_trap();
    CString again;
    long used = 0;
    if (again.ReadPayload(out.data(), written, used, 0) != 0 || strcmp(again.Get(), s.Get()) != 0)
        __builtin_trap();
    return 0;
}
