// fuzz_resource_text.cpp — reads any bytes as a resource source in the text form; a tree that
// is read must write out as a container stream.
#include <cstddef>
#include <cstdint>
#include <string>

#include "URescText.h"
#include "foundation/UB_LLArray.h"
#include "foundation/UOS_Handle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QM_ResSource source;
    std::string error;
    if (!QM_ReadResText(reinterpret_cast<const char*>(data), size, "fuzz.qres", false, source, error)) {
        if (error.empty() || source.tree != nullptr)
            __builtin_trap();
        return 0;
    }
    CTmpHandle bytes;
    if (!bytes.SetBytesFrom_CB_LLArray(source.tree))
        __builtin_trap();
    return 0;
}
