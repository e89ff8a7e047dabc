// QMPictPixels.cpp — reads the direct pixels of a version 2 picture into an ARGB image.
#include "QD/QMPictPixels.h"

#include <algorithm>

namespace {

constexpr long kMaxSide = 4096;
constexpr size_t kFileHeader = 512;

struct Reader {
    const uint8_t* p;
    size_t size;
    size_t at = 0;
    bool ok = true;

    bool Has(size_t n) const { return ok && n <= size - at; }
    uint32_t U16()
    {
        if (!Has(2)) {
            ok = false;
            return 0;
        }
        uint32_t v = static_cast<uint32_t>(p[at] << 8 | p[at + 1]);
        at += 2;
        return v;
    }
    uint32_t U32() { return U16() << 16 | U16(); }
    int16_t S16() { return static_cast<int16_t>(U16()); }
    void Skip(size_t n)
    {
        if (!Has(n))
            ok = false;
        else
            at += n;
    }
};

struct Box {
    long top = 0, left = 0, bottom = 0, right = 0;
    long Width() const { return right - left; }
    long Height() const { return bottom - top; }
};

Box ReadBox(Reader& r)
{
    Box b;
    b.top = r.S16();
    b.left = r.S16();
    b.bottom = r.S16();
    b.right = r.S16();
    return b;
}

bool IsVersion2At(const uint8_t* bytes, size_t size, size_t start)
{
    return size >= start + 14 && bytes[start + 10] == 0x00 && bytes[start + 11] == 0x11 && bytes[start + 12] == 0x02 &&
           bytes[start + 13] == 0xFF;
}

// One packed row (PackBits) into out; false when the bytes run out first.
bool UnpackBits(Reader& r, size_t packedSize, std::vector<uint8_t>& out, size_t want)
{
    if (!r.Has(packedSize))
        return false;
    const uint8_t* p = r.p + r.at;
    const uint8_t* end = p + packedSize;
    r.at += packedSize;
    out.clear();
    while (p < end && out.size() < want) {
        int n = static_cast<int8_t>(*p++);
        if (n >= 0) {
            size_t count = static_cast<size_t>(n) + 1;
            if (static_cast<size_t>(end - p) < count)
                return false;
            out.insert(out.end(), p, p + count);
            p += count;
        } else if (n != -128) {
            if (p >= end)
                return false;
            out.insert(out.end(), static_cast<size_t>(1 - n), *p++);
        }
    }
    return out.size() >= want;
}

// A DirectBitsRect (with a region when withRegion): its pixels into the picture's image.
bool ReadDirectBits(Reader& r, bool withRegion, const Box& frame, QMPictPixels& out)
{
    r.Skip(4);   // base address
    uint32_t rowBytes = r.U16() & 0x3FFF;
    Box bounds = ReadBox(r);
    r.Skip(2);   // version
    uint32_t packType = r.U16();
    r.Skip(12);  // pack size, resolutions
    r.Skip(2);   // pixel type
    uint32_t pixelSize = r.U16();
    uint32_t components = r.U16();
    r.Skip(2 + 12);  // component size, plane bytes, table, reserved
    Box source = ReadBox(r);
    Box dest = ReadBox(r);
    r.Skip(2);   // transfer mode
    if (withRegion)
        r.Skip(std::max<uint32_t>(r.U16(), 2) - 2);
    long width = bounds.Width(), height = bounds.Height();
    bool unpacked = packType == 1 || rowBytes < 8;
    if (!r.ok || pixelSize != 32 || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
        rowBytes < static_cast<uint32_t>(width) * (unpacked ? 4 : 3))
        return false;
    bool alpha = components == 4;
    std::vector<uint8_t> row;
    for (long y = 0; y < height; ++y) {
        std::vector<uint32_t> line(static_cast<size_t>(width));
        if (unpacked) {
            if (!r.Has(rowBytes))
                return false;
            const uint8_t* p = r.p + r.at;
            for (long x = 0; x < width; ++x, p += 4)
                line[x] = static_cast<uint32_t>(alpha ? p[0] : 255) << 24 | p[1] << 16 | p[2] << 8 | p[3];
            r.at += rowBytes;
        } else if (packType == 2) {
            if (!r.Has(static_cast<size_t>(width) * 3))
                return false;
            const uint8_t* p = r.p + r.at;
            for (long x = 0; x < width; ++x, p += 3)
                line[x] = 0xFF000000u | p[0] << 16 | p[1] << 8 | p[2];
            r.at += static_cast<size_t>(width) * 3;
        } else {
            // Packed by component: the planes of the row one after the other.
            size_t packed = rowBytes > 250 ? r.U16() : (r.Has(1) ? r.p[r.at++] : 0);
            size_t planes = alpha ? 4 : 3;
            if (!UnpackBits(r, packed, row, static_cast<size_t>(width) * planes))
                return false;
            for (long x = 0; x < width; ++x) {
                size_t k = static_cast<size_t>(x);
                size_t w = static_cast<size_t>(width);
                uint32_t a = alpha ? row[k] : 255;
                size_t first = alpha ? w : 0;
                line[x] = a << 24 | row[first + k] << 16 | row[first + w + k] << 8 | row[first + 2 * w + k];
            }
        }
        // Source rows and columns map one to one onto the destination; scaling is not kept.
        long dy = dest.top - frame.top + (y - (source.top - bounds.top));
        if (dy < 0 || dy >= out.height)
            continue;
        for (long x = 0; x < width; ++x) {
            long dx = dest.left - frame.left + (x - (source.left - bounds.left));
            if (dx >= 0 && dx < out.width)
                out.argb[static_cast<size_t>(dy * out.width + dx)] = line[x];
        }
    }
    return true;
}

}  // namespace

bool QMReadPictPixels(const uint8_t* bytes, size_t size, QMPictPixels& out)
{
    out = QMPictPixels();
    if (bytes == nullptr)
        return false;
    size_t start = IsVersion2At(bytes, size, 0) ? 0 : IsVersion2At(bytes, size, kFileHeader) ? kFileHeader : size;
    if (start == size)
        return false;
    Reader r{bytes + start, size - start};
    r.Skip(2);   // the size word of old pictures
    Box frame = ReadBox(r);
    if (frame.Width() <= 0 || frame.Height() <= 0 || frame.Width() > kMaxSide || frame.Height() > kMaxSide)
        return false;
    out.width = frame.Width();
    out.height = frame.Height();
    out.argb.assign(static_cast<size_t>(out.width * out.height), 0);
    bool drawn = false;
    while (r.ok) {
        if (r.at & 1)
            r.Skip(1);   // opcodes start on even offsets
        uint32_t op = r.U16();
        if (!r.ok || op == 0x00FF)
            break;
        switch (op) {
        case 0x0000:   // nothing
        case 0x001E:   // default highlight
            break;
        case 0x0011:   // version
        case 0x0008:   // pen mode
        case 0x00A0:   // short comment
            r.Skip(2);
            break;
        case 0x0007:   // pen size
            r.Skip(4);
            break;
        case 0x001A:   // foreground, background, op colour
        case 0x001B:
        case 0x001F:
            r.Skip(6);
            break;
        case 0x0C00:   // header
            r.Skip(24);
            break;
        case 0x0001:   // clip region: its size counts itself
            r.Skip(std::max<uint32_t>(r.U16(), 2) - 2);
            break;
        case 0x00A1:   // long comment
            r.Skip(2);
            r.Skip(r.U16());
            break;
        case 0x009A:
        case 0x009B:
            if (!ReadDirectBits(r, op == 0x009B, frame, out))
                return drawn;
            drawn = true;
            break;
        default:
            return drawn;
        }
    }
    return drawn;
}
