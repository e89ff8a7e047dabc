// fuzz_lhd_document.cpp — fuzz target of the layout host's document reader: any bytes must
// give a document or an error, the same whether the host's quick parser or Mini-XML reads
// them, and a document read must save, read back and save the same.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "layouthost/LHDocumentFile.h"
#include "layouthost/testing.h"

namespace {

// Reads text; the document written again, or the error after a mark no document begins with.
std::string Outcome(const std::string& text, bool miniXMLOnly)
{
    lh_testing::ReadDocumentsThroughMiniXMLOnly(miniXMLOnly);
    lh::Database db;
    std::string error;
    const bool read = lh::ReadDocument(text, db, &error) == lh::kSuccess;
    lh_testing::ReadDocumentsThroughMiniXMLOnly(false);
    if (!read && error.empty())
        abort();  // every refusal says why
    return read ? lh::WriteDocument(db) : "\x01" + error;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    const std::string written = Outcome(text, false);
    if (Outcome(text, true) != written)
        abort();  // the two parsers read the text differently
    if (written[0] == '\x01')
        return 0;
    lh::Database again;
    std::string error;
    if (lh::ReadDocument(written, again, &error) != lh::kSuccess)
        abort();
    if (lh::WriteDocument(again) != written)
        abort();
    return 0;
}
