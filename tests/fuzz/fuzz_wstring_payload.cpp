// Fuzz target: the UTF-16 string's stream payload (container item type 7) with any bytes,
// read twice in a row as a container stream would, read again piece by piece, then written
// back and read once more.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/IUNI_WString.h"
#include "foundation/ZIM_CString.h"

namespace {
bool SameText(IUNI_WString& a, IUNI_WString& b)
{
    return a.Len() == b.Len() && ZIM_StrCmpW(a.Get(), b.Get(), 0) == 0;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    long inSize = static_cast<long>(size);
    IUNI_WString s;
    long consumed = 0;
    if (s.ReadPayload(data, inSize, consumed) != 0)
        return 0;
    if (consumed < 4 || consumed > inSize)
        __builtin_trap();
    IUNI_WString next;
    long more = 0;
    next.ReadPayload(data + consumed, inSize - consumed, more);

    // The same payload read the way a stream reads it: the count first, then the text.
    long count = 0;
    IUNI_WString piecewise;
    if (IUNI_WString::ReadPayloadCount(data, inSize - 4, count) != 0 || count != consumed - 4 ||
        piecewise.SetPayloadText(data + 4, count) != 0 || !SameText(piecewise, s))
        __builtin_trap();

    // What was read is whole UTF-8 text: it writes back at its own size and reads back the same.
    std::vector<unsigned char> out(static_cast<size_t>(s.PayloadSize()));
    long written = 0;
    if (s.WritePayload(out.data(), static_cast<long>(out.size()), written) != 0 ||
        written != static_cast<long>(out.size()))
        __builtin_trap();
    IUNI_WString again;
    long used = 0;
    if (again.ReadPayload(out.data(), written, used) != 0 || used != written || !SameText(again, s))
        __builtin_trap();
    return 0;
}
