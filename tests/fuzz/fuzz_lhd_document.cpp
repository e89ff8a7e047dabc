// fuzz_lhd_document.cpp — fuzz target of the layout host's document reader: any bytes must
// give a document or an error, and a document read must save, read back and save the same.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "layouthost/LHDocumentFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    lh::Database db;
    std::string error;
    if (lh::ReadDocument(text, db, &error) != lh::kSuccess) {
        if (error.empty())
            abort();  // every refusal says why
        return 0;
    }
    std::string written = lh::WriteDocument(db);
    lh::Database again;
    if (lh::ReadDocument(written, again, &error) != lh::kSuccess)
        abort();
    if (lh::WriteDocument(again) != written)
        abort();
    return 0;
}
