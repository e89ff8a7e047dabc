// QMImageCodecs.h — inside the stand-in: the readers and writers behind image sources and
// destinations. Readers take bytes in memory and never decode more than kQMMaxImagePixels.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CoreGraphics/CGImage.h"

enum class QMImageKind { Unknown, PNG, JPEG, TIFF, PDF };

// Header facts of an image.
struct QMImageFacts {
    QMImageKind kind = QMImageKind::Unknown;
    size_t width = 0;
    size_t height = 0;
    const char* model = nullptr;  // "RGB", "Gray", "CMYK" or null
    double dpiX = 0;              // 0 when the file gives none
    double dpiY = 0;
    bool hasAlpha = false;
};

QMImageKind QMImageKindOf(const uint8_t* bytes, size_t length);
// False when the bytes are of no known kind or their header is damaged.
bool QMProbeImage(const uint8_t* bytes, size_t length, QMImageFacts* facts);
// A new image of a PNG, JPEG or TIFF; null when damaged, oversized or of another kind. With
// longest above 0, a JPEG may come back smaller by a power of two (down to an eighth) as long
// as its longer side keeps at least longest pixels: what a thumbnail needs, decoded cheaply.
CGImageRef QMDecodeImage(const uint8_t* bytes, size_t length, size_t longest = 0);

// The image's pixels laid over white, as 8-bit RGB rows, top row first.
std::vector<uint8_t> QMImageRGBOverWhite(CGImageRef image);
bool QMEncodeJPEG(CGImageRef image, int quality, std::vector<uint8_t>& out);
bool QMEncodeBMP(CGImageRef image, std::vector<uint8_t>& out);
bool QMEncodePICT(CGImageRef image, std::vector<uint8_t>& out);

// Largest picture QMDecodeImageToFit makes, in pixels, and the widest source it reads (its
// rows are held one or a band at a time).
constexpr size_t kQMMaxFitPixels = size_t(1) << 22;
constexpr size_t kQMMaxFitRowPixels = size_t(1) << 16;
// The largest source it reads, in pixels: its memory does not grow with the source, only the
// time its rows take (some seconds at this size); a picture of one colour this large takes
// a few kilobytes of file.
constexpr size_t kQMMaxFitSourcePixels = size_t(1) << 29;
// A new image of a PNG, JPEG or TIFF no larger than maxWidth x maxHeight: along an axis where
// the picture is larger it is shrunk to that size, each pixel the mean of the pixels it
// covers; along one where it is not it keeps its own. The picture is never decoded whole: its
// rows (of each pass of an interlaced PNG; a band of rows of a TIFF the row reader does not
// take, with the one strip or tile the TIFF library decodes at a time) are averaged in as they
// are read, JPEGs shrunk first by the library itself, so a source far larger than any bitmap
// the readers make whole (kQMMaxImagePixels) is read as well. Null when damaged or cut short,
// of another kind, larger than kQMMaxFitSourcePixels or wider than kQMMaxFitRowPixels, or
// when the size asked for is 0 or above kQMMaxFitPixels.
CGImageRef QMDecodeImageToFit(const uint8_t* bytes, size_t length, size_t maxWidth, size_t maxHeight);

// A part of a picture as fractions of its width and height, from 0 to 1; all of it at first.
struct QMImageRegion {
    double left = 0, top = 0, right = 1, bottom = 1;
};
// The same for the part of the picture within region: the pixels the region touches (at
// least one along each axis) are decoded as QMDecodeImageToFit decodes a whole picture, the
// others passed over as they are read, and *decoded (when given) becomes the part they are,
// as fractions of the picture. A picture far larger than the size it is shown at, of which
// only a part is seen, is read at the size that part is shown. Null as QMDecodeImageToFit, or
// for a region that is empty.
CGImageRef QMDecodeImageRegionToFit(const uint8_t* bytes, size_t length, const QMImageRegion& region, size_t maxWidth,
                                    size_t maxHeight, QMImageRegion* decoded);
