// fuzz_image_probe.cpp — fuzz target of the picture bytes the system reads: any bytes must be
// told apart, probed, decoded within bounds or refused, and an image of up to 512 pixels a
// side that loads must take the derived-image steps without reading or writing out of bounds.
#include <ImageIO/ImageIO.h>

#include <cstdint>

#include "foundation/UOS_Handle.h"
#include "platform/CocoaWrapperImages.h"
#include "platform/UMac_ImageHelp.h"
#include "fuzz_pdf_library.h"

namespace {

const long kMostPixelsASide = 512;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QM_FuzzKeepPdfLibraryOpen();
    CFDataRef bytes = CFDataCreate(nullptr, data, static_cast<CFIndex>(size));
    CGImageSourceRef source = CGImageSourceCreateWithData(bytes, nullptr);
    long width = 0, height = 0, colour = 0;
    float dpi = 0;
    WrapperGetImageInfo(source, &width, &height, &colour, &dpi);
    CGImageRef thumb = WrapperGetThumbnail(source, 16);
    CGImageRelease(thumb);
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
