// fuzz_lh_library.cpp — fuzz target of the layout host's library file reader: any bytes must
// give a library or an error, and a library read must write, read back and write the same.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "layouthost/LHLibraries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    lh::Library library;
    std::string error;
    if (library.Read(text, &error) != lh::kSuccess) {
        if (error.empty() || library.AssetCount() != 0)
            abort();  // every refusal says why and keeps nothing
        return 0;
    }
    std::string written = library.Write();
    lh::Library again;
    if (again.Read(written, &error) != lh::kSuccess)
        abort();
    if (again.Write() != written || again.Assets() != library.Assets())
        abort();
    return 0;
}
