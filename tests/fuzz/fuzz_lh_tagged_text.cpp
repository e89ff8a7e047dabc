// fuzz_lh_tagged_text.cpp — fuzz target of the layout host's tagged-text reader: any bytes
// are refused or give paragraphs without inline anchors, and what was read, written out as
// Unicode tagged text, reads back the same.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "layouthost/LHStories.h"
#include "layouthost/LHTaggedText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<lh::Paragraph> paragraphs;
    if (!lh::ParseTaggedText(std::vector<uint8_t>(data, data + size), &paragraphs))
        return 0;
    if (paragraphs.empty())
        abort();
    for (const lh::Paragraph& p : paragraphs)
        if (p.text.find(lh::kAnchorCharacter) != lh::WideString::npos)
            abort();

    lh::Database db;
    lh::UID story = db.NewUID(lh::kStoryClass);
    db.Get(story)->paragraphs = paragraphs;
    lh::TextExportProvider* out = lh::QueryExportProvider(lh::kExportProviderService, lh::kTaggedTextExportProviderClass);
    lh::TaggedTextExportEncoding() = 4;
    std::vector<uint8_t> stream;
    if (out == nullptr || out->ExportToStream(db, story, 0, lh::StoryTextLength(db, story), lh::kTaggedTextFormat, stream) != 0)
        abort();
    std::vector<lh::Paragraph> again;
    if (!lh::ParseTaggedText(stream, &again) || !(again == paragraphs))
        abort();
    return 0;
}
