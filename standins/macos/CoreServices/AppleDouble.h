// AppleDouble.h — the AppleDouble side-file format that holds a file's Finder information and
// resource fork where the file system refuses extended attributes: reading (bounded and
// checked, the bytes come from disk) and writing. Internal to the File Manager stand-in.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace qm_files {

// Header: magic, version, 16 filler bytes, entry count; then 12-byte entries {id, offset,
// length}, all big-endian.
constexpr uint32_t kAppleDoubleMagic = 0x00051607;
constexpr uint32_t kAppleDoubleVersion2 = 0x00020000;
constexpr uint32_t kAppleDoubleVersion1 = 0x00010000;
constexpr uint32_t kAppleDoubleResourceForkId = 2;
constexpr uint32_t kAppleDoubleFinderInfoId = 9;
constexpr size_t kAppleDoubleHeaderSize = 26;
constexpr size_t kAppleDoubleEntrySize = 12;
// A resource fork is kept whole in memory while open; the classic fork format cannot
// address more than 16 MB anyway.
constexpr size_t kMaxResourceForkSize = 16u * 1024 * 1024;

struct SideFileContents {
    uint8_t finderInfo[32] = {};
    std::string resourceFork;
};

// Reads the contents of an AppleDouble file. False for anything that is not one: a wrong
// magic or version, an entry count or an entry that reaches past the end, a resource fork
// larger than kMaxResourceForkSize. Unknown entries are skipped; a Finder information entry
// longer than 32 bytes contributes its first 32.
bool ParseAppleDouble(const uint8_t* bytes, size_t size, SideFileContents* out);

// Version 2 file with the Finder information (32 bytes) and then the resource fork.
std::string MakeAppleDouble(const SideFileContents& contents);

}  // namespace qm_files
