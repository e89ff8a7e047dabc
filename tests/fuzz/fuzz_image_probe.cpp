// fuzz_image_probe.cpp — fuzz target of the picture bytes the system reads: any bytes must be
// told apart, probed, decoded within bounds or refused, and an image of up to 512 pixels a
// side that loads must take the derived-image steps without reading or writing out of bounds.
// A thumbnail is no larger than its picture nor than the size asked for, and where both the
// core's image facts and the layout host's image probe tell a raster picture's size, they
// tell the same one.
#include <ImageIO/ImageIO.h>

#include <algorithm>
#include <cstdint>

#include "foundation/UOS_Handle.h"
#include "platform/CocoaWrapperImages.h"
#include "platform/UMac_ImageHelp.h"
#include "layouthost/LHImages.h"
#include "layouthost/LHLinks.h"
#include "fuzz_pdf_library.h"

namespace {

const long kMostPixelsASide = 512;
const long kThumbnailSide = 16;

// The thumbnail fits in the square asked for and within the picture, turned or not.
void CheckThumbnail(CGImageRef thumb, long width, long height)
{
    if (thumb == nullptr || width <= 0 || height <= 0)
        return;
    long w = static_cast<long>(CGImageGetWidth(thumb));
    long h = static_cast<long>(CGImageGetHeight(thumb));
    if (w <= 0 || h <= 0 || std::max(w, h) > kThumbnailSide)
        __builtin_trap();
    if (std::max(w, h) > std::max(width, height) || std::min(w, h) > std::min(width, height))
        __builtin_trap();
}

// Where the layout host's probe knows a raster picture's size, the core's facts say the same.
void CheckSameSize(const uint8_t* data, size_t size, long width, long height)
{
    if (width <= 0 || height <= 0)
        return;
    lh::ImageFacts facts = lh::ProbeImageBytes(data, size);
    int32_t w = 0, h = 0;
    if (!facts.known || facts.formatClass == 0 || !facts.GetAttribute(lh::kAttrPixelWidth, &w) ||
        !facts.GetAttribute(lh::kAttrPixelHeight, &h))
        return;
    if (w != width || h != height)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QM_FuzzKeepPdfLibraryOpen();
    CFDataRef bytes = CFDataCreate(nullptr, data, static_cast<CFIndex>(size));
    CGImageSourceRef source = CGImageSourceCreateWithData(bytes, nullptr);
    long width = 0, height = 0, colour = 0;
    float dpi = 0;
    WrapperGetImageInfo(source, &width, &height, &colour, &dpi);
    CGImageRef thumb = WrapperGetThumbnail(source, kThumbnailSide);
    CheckThumbnail(thumb, width, height);
    CGImageRelease(thumb);
    CheckSameSize(data, size, width, height);
    if (source != nullptr)
        CFRelease(source);
    if (bytes != nullptr)
        CFRelease(bytes);

    // The loader decodes the whole picture, and the derived-image steps take at most 512 pixels
    // a side: a picture whose header tells of more goes no further. Its full decode runs the
    // code a small picture's runs, and the thumbnail above has decoded it (a JPEG at an eighth)
    // or refused it already; decoded in full, a header of 65,000 x 254 pixels cost a quarter
    // of a second a run.
    if (width > kMostPixelsASide || height > kMostPixelsASide)
        return 0;
    CMac_ImageHelp image(const_cast<uint8_t*>(data), static_cast<long>(size), 0);
    if (image.GetImgRef() != nullptr && image.GetWidth() <= kMostPixelsASide && image.GetHeight() <= kMostPixelsASide) {
        image.ExistAlpha();
        image.CreateImgByMaskingColorWhite();
        image.CreateImgThumnail(8, 6);
    }
    return 0;
}
