// Fuzz target: the HTTP download's reply collection with any body, cut into blocks of a
// size the first byte chooses. Oracle: the reply is the text of each block up to its first
// zero byte, in order, and stops growing before the cap.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "foundation/UString.h"
#include "platform/IMAC_HttpDownload.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    size_t block = 1 + data[0] * 37 % IMAC_HttpDownload::kBlockBytes;
    CString reply;
    std::string expected;
    bool refused = false;
    for (size_t at = 1; at < size && !refused; at += block) {
        size_t n = size - at < block ? size - at : block;
        std::string text(reinterpret_cast<const char*>(data + at), strnlen(reinterpret_cast<const char*>(data + at), n));
        short result = IMAC_HttpDownload::AppendBlock(reply, data + at, static_cast<long>(n));
        refused = result != 0;
        if (refused && expected.size() + text.size() <= static_cast<size_t>(IMAC_HttpDownload::kMaxReplyBytes))
            __builtin_trap();  // refused below the cap
        if (!refused)
            expected += text;
    }
    if (expected != reply.Get() || reply.Len() > IMAC_HttpDownload::kMaxReplyBytes)
        __builtin_trap();
    return 0;
}
