// QMCodecKit.h — inside the image readers: what the readers of whole pictures
// (QMImageCodecs.cpp) and the readers that shrink a picture as they decode it (QMImageFit.cpp)
// share: the size bound, libjpeg's error manager and CMYK rows, TIFF over bytes in memory.
#pragma once
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>
#include <tiffio.h>

namespace qm_codec {

// Both sides above 0 and no more than kQMMaxImagePixels in all.
bool SizeAllowed(size_t width, size_t height);

// libjpeg's errors jump back to `jump` (nothing with a destructor may live between the
// setjmp and the library's calls); its warnings say nothing.
struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};
// Sets up the error manager; the answer goes into the codec's `err`.
jpeg_error_mgr* QuietJpegErrors(JpegError& error);
// What the ink bytes of a CMYK JPEG are XORed with to read as ink amounts: Adobe's files
// store them inverted (255 means no ink), others are turned round.
unsigned JpegInkFlip(const jpeg_decompress_struct& info);
// n CMYK pixels (4 bytes each) as opaque RGBA, the inks XORed with flip first. No test inside
// the loop: a tall picture has millions of pixels.
void CmykToRgba(const uint8_t* cmyk, uint8_t* rgba, size_t n, unsigned flip);

// A TIFF read from bytes in memory, which must outlive it.
struct TiffStream {
    const uint8_t* bytes;
    toff_t length;
    toff_t at;
};
// Opens the stream for reading with libtiff's messages silenced; null when it is no TIFF.
// The caller closes it with TIFFClose.
TIFF* OpenTiff(TiffStream& stream);

}  // namespace qm_codec
