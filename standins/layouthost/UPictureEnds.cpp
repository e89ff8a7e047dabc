// UPictureEnds.cpp — whether a picture file's data runs as far as its format says it does:
// a PNG's closing chunk, a JPEG's end marker, the strips or tiles of a TIFF's first image.
#include <algorithm>
#include <cstring>

#include "layouthost/LHImages.h"

namespace lh {

namespace {

constexpr uint8_t kPNGSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// The closing chunk of every PNG: no data, its type and its fixed check value.
constexpr uint8_t kPNGEnd[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
// A JPEG's end-of-image marker. Its entropy-coded data never holds these two bytes (a 0xFF
// there is followed by 0 or a restart marker), so the marker found among the last bytes is
// the end of the picture's data (or of a thumbnail, where the last bytes reach back to it).
constexpr uint8_t kJPEGEnd[] = {0xFF, 0xD9};

bool Holds(const uint8_t* bytes, size_t length, const uint8_t* wanted, size_t wantedLength)
{
    // A whole picture ends with these bytes: they are looked for at the very end first, and
    // searched for only where something follows them (a trailer a writer appended).
    if (length >= wantedLength && memcmp(bytes + length - wantedLength, wanted, wantedLength) == 0)
        return true;
    return std::search(bytes, bytes + length, wanted, wanted + wantedLength) != bytes + length;
}

// The first image's directory of a classic TIFF, read from the leading bytes only.
class TiffHead {
public:
    TiffHead(const uint8_t* bytes, size_t length) : mBytes(bytes), mLength(length)
    {
        mLittle = bytes[0] == 'I';
    }

    // The end of the furthest strip or tile of the first image; false when the leading bytes
    // do not hold the directory or the tables it needs.
    bool DataEnd(uint64_t& end) const
    {
        uint32_t directory = 0, entries = 0;
        if (!Number(4, 4, directory) || !Number(directory, 2, entries))
            return false;
        const uint64_t first = uint64_t{directory} + 2;
        if (first + uint64_t{entries} * 12 > mLength)
            return false;
        uint32_t offsetsEntry = 0, countsEntry = 0;
        for (uint32_t i = 0; i < entries; ++i) {
            const uint32_t at = static_cast<uint32_t>(first + uint64_t{i} * 12);
            uint32_t tag = 0;
            Number(at, 2, tag);
            if (tag == kStripOffsets || tag == kTileOffsets)
                offsetsEntry = at;
            else if (tag == kStripByteCounts || tag == kTileByteCounts)
                countsEntry = at;
        }
        if (offsetsEntry == 0 || countsEntry == 0)
            return false;
        uint32_t offsetsAt = 0, countsAt = 0, offsetSize = 0, countSize = 0, n = 0, counts = 0;
        if (!Table(offsetsEntry, offsetsAt, offsetSize, n) || !Table(countsEntry, countsAt, countSize, counts))
            return false;
        n = std::min(n, counts);
        end = 0;
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t offset = 0, count = 0;
            if (!Number(offsetsAt + uint64_t{i} * offsetSize, offsetSize, offset) ||
                !Number(countsAt + uint64_t{i} * countSize, countSize, count))
                return false;
            end = std::max(end, uint64_t{offset} + count);
        }
        return true;
    }

private:
    static constexpr uint32_t kStripOffsets = 273, kStripByteCounts = 279, kTileOffsets = 324, kTileByteCounts = 325;
    static constexpr uint32_t kShort = 3, kLong = 4;

    // The unsigned number of `size` bytes (2 or 4) at `at`, in the file's byte order; false
    // past the leading bytes.
    bool Number(uint64_t at, uint32_t size, uint32_t& value) const
    {
        if (at + size > mLength)
            return false;
        value = 0;
        for (uint32_t k = 0; k < size; ++k) {
            const uint32_t byte = mBytes[at + (mLittle ? size - 1 - k : k)];
            value = value << 8 | byte;
        }
        return true;
    }

    // Where the values of the directory entry at `entry` lie, their size and their count:
    // within the entry when they fit its four bytes, else at the offset it holds.
    bool Table(uint32_t entry, uint32_t& at, uint32_t& size, uint32_t& count) const
    {
        uint32_t type = 0;
        if (!Number(entry + 2, 2, type) || !Number(entry + 4, 4, count) || (type != kShort && type != kLong))
            return false;
        size = type == kShort ? 2 : 4;
        if (uint64_t{count} * size <= 4) {
            at = entry + 8;
            return true;
        }
        return Number(entry + 8, 4, at) && uint64_t{at} + uint64_t{count} * size <= mLength;
    }

    const uint8_t* mBytes;
    size_t mLength;
    bool mLittle = false;
};

bool IsPNG(const uint8_t* head, size_t length)
{
    return length >= sizeof kPNGSignature && memcmp(head, kPNGSignature, sizeof kPNGSignature) == 0;
}

bool IsJPEG(const uint8_t* head, size_t length)
{
    return length >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

bool IsTiff(const uint8_t* head, size_t length)
{
    return length >= 8 && ((memcmp(head, "II*\0", 4) == 0) || memcmp(head, "MM\0*", 4) == 0);
}

}  // namespace

bool PictureEndIsInTail(const uint8_t* head, size_t headLength)
{
    return head != nullptr && (IsPNG(head, headLength) || IsJPEG(head, headLength));
}

bool PictureDataIsWhole(const uint8_t* head, size_t headLength, const uint8_t* tail, size_t tailLength, uint64_t size)
{
    if (head == nullptr || (tail == nullptr && tailLength != 0))
        return true;
    if (IsPNG(head, headLength))
        return Holds(tail, tailLength, kPNGEnd, sizeof kPNGEnd);
    if (IsJPEG(head, headLength))
        return Holds(tail, tailLength, kJPEGEnd, sizeof kJPEGEnd);
    if (IsTiff(head, headLength)) {
        uint64_t end = 0;
        return !TiffHead(head, headLength).DataEnd(end) || end <= size;
    }
    return true;
}

}  // namespace lh
