// fuzz_appledouble.cpp — feeds bytes to the AppleDouble side-file reader, and writes back what
// it accepted, which must read again to the same contents.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "CoreServices/AppleDouble.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qm_files::SideFileContents contents;
    if (!qm_files::ParseAppleDouble(data, size, &contents))
        return 0;
    std::string again = qm_files::MakeAppleDouble(contents);
    qm_files::SideFileContents reread;
    if (!qm_files::ParseAppleDouble(reinterpret_cast<const uint8_t*>(again.data()), again.size(), &reread) ||
        memcmp(reread.finderInfo, contents.finderInfo, 32) != 0 || reread.resourceFork != contents.resourceFork)
        abort();
    return 0;
}
