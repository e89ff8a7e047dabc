// LHTaggedText.h — the host's tagged-text filters: the import provider reads tagged text into
// a new story of a document, the export provider writes a range of a story as tagged text.
//
// The form read and written: an encoding header ("<ASCII-MAC>", "<ASCII-WIN>" with 8-bit text
// in the system encoding, "<UNICODE-MAC>", "<UNICODE-WIN>" with UTF-16 in host byte order)
// and its line end; then text in which "<Name:value>" is a tag, a backslash takes the next
// character as it is, and a return (CR, LF or CR LF) ends a paragraph. "<ParaStyle:name>"
// gives the paragraph it stands in its style; other tags are read and left.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "layouthost/LHCommands.h"
#include "layouthost/LHDatabase.h"
#include "layouthost/LHSession.h"

namespace lh {

enum : ServiceID {
    kImportProviderService = 0x7301,
    kExportProviderService = 0x16303,
};
enum : ClassID {
    kTaggedTextImportProviderClass = 0x8A01,
    kTaggedTextExportProviderClass = 0x8A14,
    kImportTextCmdClass = 0x0F17,  // a new story from the stream in Data().bytes
};
inline constexpr char kTaggedTextFormat[] = "InDesign Tagged Text";

class TextImportProvider {
public:
    virtual ~TextImportProvider() = default;
    // Reads the stream in the format into a new story of the document (no frame shows it).
    virtual ErrorCode ImportToNewStory(const std::vector<uint8_t>& stream, const std::string& format, Database& db,
                                       int32_t uiFlags, UID* story) = 0;
};

class TextExportProvider {
public:
    virtual ~TextExportProvider() = default;
    virtual bool CanExportThisFormat(const Database& db, UID story, const std::string& format) = 0;
    // Writes [start, end) of the story's main text, in the session's export encoding.
    virtual ErrorCode ExportToStream(const Database& db, UID story, int32_t start, int32_t end, const std::string& format,
                                     std::vector<uint8_t>& stream) = 0;
};

// The provider of a service whose class is `cls`; null when the session has none.
TextImportProvider* QueryImportProvider(ServiceID service, ClassID cls);
TextExportProvider* QueryExportProvider(ServiceID service, ClassID cls);

// The session's tagged-text export encoding: 1 ASCII (the default), 4 Unicode.
int32_t& TaggedTextExportEncoding();

// Reads tagged text into paragraphs; false for a missing header or an unfinished tag.
bool ParseTaggedText(const std::vector<uint8_t>& stream, std::vector<Paragraph>* paragraphs);

// The filters into the host's command registry.
void RegisterTaggedTextCommands(CommandTable& registry);
// Both filters present, nothing dropped, the ASCII export encoding (a fresh session).
void ResetTaggedTextFilters();

}  // namespace lh

namespace lh_testing {

// Takes the tagged-text filters out of the session (false) or puts them back.
void SetTaggedTextFilters(bool present);
// The import filter loses the last `count` characters of what it reads (0: none).
void DropTaggedTextCharacters(long count);

}  // namespace lh_testing
