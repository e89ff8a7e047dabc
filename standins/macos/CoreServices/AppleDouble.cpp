// AppleDouble.cpp — reading and writing the AppleDouble side-file format.
#include "CoreServices/AppleDouble.h"

#include <cstring>

namespace qm_files {

namespace {

uint32_t Get32(const uint8_t* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

void Put32(std::string& out, uint32_t v)
{
    out.push_back(static_cast<char>(v >> 24));
    out.push_back(static_cast<char>(v >> 16));
    out.push_back(static_cast<char>(v >> 8));
    out.push_back(static_cast<char>(v));
}

}  // namespace

bool ParseAppleDouble(const uint8_t* bytes, size_t size, SideFileContents* out)
{
    if (bytes == nullptr || size < kAppleDoubleHeaderSize)
        return false;
    if (Get32(bytes) != kAppleDoubleMagic)
        return false;
    uint32_t version = Get32(bytes + 4);
    if (version != kAppleDoubleVersion2 && version != kAppleDoubleVersion1)
        return false;
    size_t count = (static_cast<size_t>(bytes[24]) << 8) | bytes[25];
    if (count > (size - kAppleDoubleHeaderSize) / kAppleDoubleEntrySize)
        return false;
    SideFileContents result;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* entry = bytes + kAppleDoubleHeaderSize + i * kAppleDoubleEntrySize;
        uint32_t id = Get32(entry);
        uint64_t offset = Get32(entry + 4);
        uint64_t length = Get32(entry + 8);
        if (offset > size || length > size - offset)
            return false;
        if (id == kAppleDoubleFinderInfoId) {
            memcpy(result.finderInfo, bytes + offset, length < 32 ? length : 32);
        } else if (id == kAppleDoubleResourceForkId) {
            if (length > kMaxResourceForkSize)
                return false;
            result.resourceFork.assign(reinterpret_cast<const char*>(bytes + offset), length);
        }
    }
    *out = std::move(result);
    return true;
}

std::string MakeAppleDouble(const SideFileContents& contents)
{
    const uint32_t finderOffset = kAppleDoubleHeaderSize + 2 * kAppleDoubleEntrySize;
    const uint32_t forkOffset = finderOffset + 32;
    std::string out;
    out.reserve(forkOffset + contents.resourceFork.size());
    Put32(out, kAppleDoubleMagic);
    Put32(out, kAppleDoubleVersion2);
    out.append(16, '\0');
    out.push_back(0);
    out.push_back(2);
    Put32(out, kAppleDoubleFinderInfoId);
    Put32(out, finderOffset);
    Put32(out, 32);
    Put32(out, kAppleDoubleResourceForkId);
    Put32(out, forkOffset);
    Put32(out, static_cast<uint32_t>(contents.resourceFork.size()));
    out.append(reinterpret_cast<const char*>(contents.finderInfo), 32);
    out.append(contents.resourceFork);
    return out;
}

}  // namespace qm_files
