// UPreview.cpp — a placed picture drawn at the size its attributes ask for, written as a JPEG.
#include "layouthost/LHPreview.h"

#include "CoreGraphics/CGImage.h"
#include "ImageIO/QMImageCodecs.h"
#include "layouthost/LHImages.h"

namespace lh {

namespace {

constexpr uint8_t kGrey = 0x80;

}  // namespace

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

ErrorCode WriteImageJPEG(const Database& db, UID image, const std::map<int32_t, int32_t>& attributes,
                         const JPEGWriteOptions& options, std::vector<uint8_t>& jpeg)
{
    jpeg.clear();
    auto w = attributes.find(kAttrPixelWidth), h = attributes.find(kAttrPixelHeight);
    if (db.GetClass(image) != kImageClass || w == attributes.end() || h == attributes.end() || w->second <= 0 ||
        h->second <= 0)
        return kFailure;
    const size_t width = static_cast<size_t>(w->second), height = static_cast<size_t>(h->second);
    if (width > kQMMaxImagePixels / height)
        return kFailure;
    std::vector<uint8_t> pixels(width * height * 4, kGrey);
    for (size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 0xFF;
    if (CGImageRef picture = DecodePictureOf(db, image)) {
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
    bool ok = QMEncodeJPEG(drawn, JPEGQualityOf(options.quality), jpeg);
    CGImageRelease(drawn);
    return ok ? kSuccess : kFailure;
}

}  // namespace lh
