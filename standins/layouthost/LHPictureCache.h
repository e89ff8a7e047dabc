// LHPictureCache.h — the pictures the document windows show, decoded at the size they are
// drawn at and kept a while: a window drawn again (a snapshot, a redraw) decodes nothing
// again while a picture's file is unchanged.
#pragma once
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "CoreGraphics/CGImage.h"
#include "ImageIO/QMImageCodecs.h"

namespace lh {

class PictureCache {
public:
    // The host's one cache (host main thread only).
    static PictureCache& Shared();

    PictureCache() = default;
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // Largest picture file read, and the most the kept pictures take.
    static constexpr size_t kMaxFileBytes = size_t(64) << 20;
    static constexpr size_t kMaxKeptBytes = size_t(32) << 20;
    static constexpr size_t kMaxKept = 32;

    // The picture of the file at path decoded to fit width x height (QMDecodeImageToFit),
    // retained for the caller, who releases it; null when no regular file is there, it is
    // larger than kMaxFileBytes or it is no picture that can be decoded. Kept by path, the
    // file's modification time and size, and the size asked for: a file changed in place is
    // decoded again, and one that could not be decoded is not tried again while unchanged.
    CGImageRef FileAt(const std::string& path, size_t width, size_t height);
    // The same for a part of the picture (QMDecodeImageRegionToFit): *decoded becomes the
    // part its pixels are. Kept as the whole picture is, by the part asked for besides.
    CGImageRef FileAt(const std::string& path, size_t width, size_t height, const QMImageRegion& region,
                      QMImageRegion* decoded);
    // The same for a picture's bytes at hand (an embedded picture), kept by their hash and size.
    CGImageRef BytesAt(const std::vector<uint8_t>& bytes, size_t width, size_t height);
    CGImageRef BytesAt(const std::vector<uint8_t>& bytes, size_t width, size_t height, const QMImageRegion& region,
                       QMImageRegion* decoded);

    // How many pictures were decoded since the last Clear (the test face's count).
    long Decodes() const { return mDecodes; }
    void Clear();

private:
    struct Entry {
        std::string key;
        CGImageRef image = nullptr;   // null: the picture could not be decoded
        QMImageRegion decoded;        // the part of the picture it is
        size_t bytes = 0;
    };
    // The kept picture of the key (retained for the caller) into *image and its part into
    // *decoded; false when none is kept.
    bool Find(const std::string& key, CGImageRef* image, QMImageRegion* decoded);
    // Decodes the part of the bytes, keeps the answer under the key and hands it out retained.
    CGImageRef Decode(const std::string& key, const uint8_t* bytes, size_t length, size_t width, size_t height,
                      const QMImageRegion& region, QMImageRegion* decoded);
    void DropOldest();

    std::list<Entry> mEntries;   // newest first
    size_t mKeptBytes = 0;
    long mDecodes = 0;
};

}  // namespace lh
