// UPreview.cpp — a placed picture drawn at the size its attributes ask for, written as a JPEG.
#include "layouthost/LHPreview.h"

#include <algorithm>
#include <list>
#include <mutex>

#include "CoreGraphics/CGImage.h"
#include "ImageIO/QMImageCodecs.h"
#include "layouthost/LHImages.h"
#include "layouthost/testing.h"

namespace lh {

namespace {

constexpr uint8_t kGrey = 0x80;

// The JPEGs written lately, by what they were made from: the picture's bytes (none for a
// picture whose file is gone), the size drawn and the quality. Decoding, drawing and the
// encoder's fixed cost are most of the cost of a small preview, and a preview is asked of
// many pictures alike: every picture whose file is gone comes out flat grey at its size, and
// a search finds the same picture in several folders. The bytes are kept and compared whole,
// so a JPEG is reused only for exactly the bytes it was made from; the memory they take is
// bounded, and the oldest go first.
class RecentJPEGs {
public:
    bool Find(size_t width, size_t height, int quality, const std::vector<uint8_t>& picture, std::vector<uint8_t>& jpeg)
    {
        std::lock_guard<std::mutex> hold(mMutex);
        for (auto it = mEntries.begin(); it != mEntries.end(); ++it) {
            if (it->width != width || it->height != height || it->quality != quality || it->picture.size() != picture.size() ||
                !std::equal(picture.begin(), picture.end(), it->picture.begin()))
                continue;
            jpeg = it->jpeg;
            mEntries.splice(mEntries.begin(), mEntries, it);  // the newest goes last out
            return true;
        }
        return false;
    }

    void Keep(size_t width, size_t height, int quality, std::vector<uint8_t> picture, const std::vector<uint8_t>& jpeg)
    {
        const size_t bytes = picture.size() + jpeg.size();
        if (bytes > kMaxEntryBytes)
            return;
        std::lock_guard<std::mutex> hold(mMutex);
        mEntries.push_front({width, height, quality, std::move(picture), jpeg});
        mBytes += bytes;
        while (mEntries.size() > kMaxEntries || mBytes > kMaxBytes) {
            mBytes -= mEntries.back().picture.size() + mEntries.back().jpeg.size();
            mEntries.pop_back();
        }
    }

    void Clear()
    {
        std::lock_guard<std::mutex> hold(mMutex);
        mEntries.clear();
        mBytes = 0;
    }

private:
    // Few entries: a look-up compares sizes first, and only bytes of the same length one by one.
    static constexpr size_t kMaxEntries = 16;
    static constexpr size_t kMaxEntryBytes = size_t(1) << 20;
    static constexpr size_t kMaxBytes = size_t(4) << 20;
    struct Entry {
        size_t width, height;
        int quality;
        std::vector<uint8_t> picture;
        std::vector<uint8_t> jpeg;
    };
    std::mutex mMutex;
    std::list<Entry> mEntries;  // newest first
    size_t mBytes = 0;
};

RecentJPEGs& Recent()
{
    static RecentJPEGs recent;
    return recent;
}

long gJPEGEncodes = 0;

}  // namespace

bool JPEGSizeTaken(int64_t width, int64_t height)
{
    return width > 0 && height > 0 && static_cast<uint64_t>(width) <= kQMMaxImagePixels / static_cast<uint64_t>(height);
}

int JPEGQualityOf(int32_t setting)
{
    switch (setting) {
    case 0:
        return 30;
    case 1:
        return 55;
    case 3:
        return 95;
    default:
        return 80;
    }
}

namespace {

// The preview's pixel size from its attributes; false when they ask for none the decoders
// may make.
bool PreviewSize(const std::map<int32_t, int32_t>& attributes, size_t& width, size_t& height)
{
    auto w = attributes.find(kAttrPixelWidth), h = attributes.find(kAttrPixelHeight);
    if (w == attributes.end() || h == attributes.end() || !JPEGSizeTaken(w->second, h->second))
        return false;
    width = static_cast<size_t>(w->second);
    height = static_cast<size_t>(h->second);
    return true;
}

// A JPEG of the picture's bytes drawn at width x height over mid grey.
ErrorCode WriteJPEGOf(const std::vector<uint8_t>& bytes, size_t width, size_t height, const JPEGWriteOptions& options,
                      std::vector<uint8_t>& jpeg)
{
    const int quality = JPEGQualityOf(options.quality);
    if (Recent().Find(width, height, quality, bytes, jpeg))
        return kSuccess;
    std::vector<uint8_t> pixels(width * height * 4, kGrey);
    for (size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 0xFF;
    if (CGImageRef picture = bytes.empty() ? nullptr : DecodePicture(bytes)) {
        CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
        CGContextRef ctx = CGBitmapContextCreate(pixels.data(), width, height, 8, width * 4, space,
                                                 kCGImageAlphaPremultipliedLast);
        CGColorSpaceRelease(space);
        if (ctx != nullptr) {
            CGContextDrawImage(ctx, CGRectMake(0, 0, static_cast<CGFloat>(width), static_cast<CGFloat>(height)), picture);
            CGContextRelease(ctx);
        }
        CGImageRelease(picture);
    }
    CGImageRef drawn = QMCGImageCreateRGBA(width, height, pixels.data(), kCGImageAlphaPremultipliedLast);
    if (drawn == nullptr)
        return kFailure;
    ++gJPEGEncodes;
    bool ok = QMEncodeJPEG(drawn, quality, jpeg);
    CGImageRelease(drawn);
    if (!ok) {
        jpeg.clear();
        return kFailure;
    }
    Recent().Keep(width, height, quality, bytes, jpeg);
    return kSuccess;
}

}  // namespace

ErrorCode WriteImageJPEG(const Database& db, UID image, const std::map<int32_t, int32_t>& attributes,
                         const JPEGWriteOptions& options, std::vector<uint8_t>& jpeg)
{
    jpeg.clear();
    size_t width = 0, height = 0;
    if (db.GetClass(image) != kImageClass || !PreviewSize(attributes, width, height))
        return kFailure;
    // The picture's bytes: none when its file is gone (or it has no link).
    std::vector<uint8_t> bytes;
    if (!ImageBytes(db, image, bytes))
        bytes.clear();
    return WriteJPEGOf(bytes, width, height, options, jpeg);
}

ErrorCode WriteBytesJPEG(const std::vector<uint8_t>& picture, const std::map<int32_t, int32_t>& attributes,
                         const JPEGWriteOptions& options, std::vector<uint8_t>& jpeg)
{
    jpeg.clear();
    size_t width = 0, height = 0;
    if (!PreviewSize(attributes, width, height))
        return kFailure;
    return WriteJPEGOf(picture, width, height, options, jpeg);
}

}  // namespace lh

long lh_testing::JPEGEncodes()
{
    return lh::gJPEGEncodes;
}

void lh_testing::ResetJPEGEncodes()
{
    lh::gJPEGEncodes = 0;
    lh::Recent().Clear();
}
