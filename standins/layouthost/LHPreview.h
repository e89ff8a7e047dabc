// LHPreview.h — the image write side of the host: a placed picture drawn at a size that its
// attributes ask for and written as a JPEG.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "layouthost/LHDatabase.h"

namespace lh {

// The two settings of the JPEG write format: the encoding (0 baseline; the only one written)
// and the quality (0 low, 1 medium, 2 high, 3 maximum).
struct JPEGWriteOptions {
    int32_t encoding = 0;
    int32_t quality = 2;
};

// The libjpeg quality of a quality setting; settings out of range count as high.
int JPEGQualityOf(int32_t setting);

// Whether a JPEG of width x height pixels can be drawn: both sides above 0 and no more pixels
// in all than the decoders make whole (kQMMaxImagePixels). A larger picture has no preview.
bool JPEGSizeTaken(int64_t width, int64_t height);

// A JPEG of the picture stretched to the width and height of the attributes (kAttrPixelWidth
// and kAttrPixelHeight), over mid grey; a raster picture that cannot be decoded comes out
// flat grey. kFailure without a picture, a size of at most 0 or a size above the decoders'
// bound.
ErrorCode WriteImageJPEG(const Database& db, UID image, const std::map<int32_t, int32_t>& attributes,
                         const JPEGWriteOptions& options, std::vector<uint8_t>& jpeg);
// The same for a picture's bytes at hand (empty: a picture whose file is gone), as
// WriteImageJPEG draws the bytes behind an image.
ErrorCode WriteBytesJPEG(const std::vector<uint8_t>& picture, const std::map<int32_t, int32_t>& attributes,
                         const JPEGWriteOptions& options, std::vector<uint8_t>& jpeg);

}  // namespace lh
