// CGImage.h — Quartz bitmap images, the RGB colour space and bitmap contexts: images are
// held as 8-bit premultiplied RGBA pixels whatever they were read from; a bitmap context
// draws images stretched into the caller's pixel buffer (32 bits per pixel, alpha first,
// premultiplied) with the normal or the multiply blend mode and a global alpha.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "CoreFoundation/CFBase.h"
#include "CoreGraphics/CGGeometry.h"

struct QMCGImage;
struct QMCGColorSpace;
struct QMCGContext;
typedef QMCGImage* CGImageRef;
typedef QMCGColorSpace* CGColorSpaceRef;
typedef QMCGContext* CGContextRef;

// Type ids of the Quartz objects of the stand-in.
enum : CFTypeID {
    kQMCGTypeImage = 0x43470001,
    kQMCGTypeColorSpace,
    kQMCGTypeContext,
    kQMCGTypePDFDocument,
    kQMCGTypeDataProvider,
    kQMCGTypeDataConsumer,
    kQMCGTypePSConverter,
    kQMCGTypeImageSource,
    kQMCGTypeImageDestination,
};

enum CGImageAlphaInfo : uint32_t {
    kCGImageAlphaNone = 0,
    kCGImageAlphaPremultipliedLast = 1,
    kCGImageAlphaPremultipliedFirst = 2,
    kCGImageAlphaLast = 3,
    kCGImageAlphaFirst = 4,
    kCGImageAlphaNoneSkipLast = 5,
    kCGImageAlphaNoneSkipFirst = 6,
    kCGImageAlphaOnly = 7,
};
typedef uint32_t CGBitmapInfo;

enum CGBlendMode : int32_t {
    kCGBlendModeNormal = 0,
    kCGBlendModeMultiply = 1,
};

// Largest image the stand-in makes or decodes, in pixels; larger ones are refused (null)
// before any pixel memory is taken.
constexpr size_t kQMMaxImagePixels = 64u * 1024u * 1024u;

size_t CGImageGetWidth(CGImageRef image);
size_t CGImageGetHeight(CGImageRef image);
CGImageAlphaInfo CGImageGetAlphaInfo(CGImageRef image);
CGImageRef CGImageRetain(CGImageRef image);
void CGImageRelease(CGImageRef image);  // null is ignored
// A copy of image in which every pixel whose red, green and blue lie in the ranges
// {min, max} of components (0-255 values) is transparent; null when image is null.
CGImageRef CGImageCreateWithMaskingColors(CGImageRef image, const CGFloat components[6]);

CGColorSpaceRef CGColorSpaceCreateDeviceRGB();
void CGColorSpaceRelease(CGColorSpaceRef space);

// A context drawing into data (width x height pixels, bytesPerRow bytes a row, which stays
// the caller's). Only 8 bits per component, at least 4 x width bytes a row, the RGB space and
// premultiplied alpha first (or last) are drawn; anything else gives null.
CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo);
// A new image of the context's pixels as they stand.
CGImageRef CGBitmapContextCreateImage(CGContextRef context);
void CGContextRelease(CGContextRef context);
// Draws image stretched into rect (in the context's pixels, origin at the bottom left).
void CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image);
void CGContextSetBlendMode(CGContextRef context, CGBlendMode mode);
void CGContextSetAlpha(CGContextRef context, CGFloat alpha);

// --- Inside the stand-in: images are made from decoded pixels.

// A new image of width x height premultiplied RGBA pixels (4 x width bytes a row, top row
// first); null when the size is 0 or above kQMMaxImagePixels.
CGImageRef QMCGImageCreateRGBA(size_t width, size_t height, const uint8_t* rgba, CGImageAlphaInfo alpha);
// The same over pixels the image takes over instead of copying; null, leaving them, when the
// size is refused or they are fewer than width x height x 4 bytes.
CGImageRef QMCGImageCreateRGBA(size_t width, size_t height, std::vector<uint8_t>&& rgba, CGImageAlphaInfo alpha);
// A new image of width x height whose pixels paint makes (premultiplied RGBA, 4 x width bytes
// a row, top row first, into the vector it is given) when they are first wanted, never when
// they are not: drawn into a window's port outside a render, the image is only noted. paint
// runs at most once; when it gives false or fewer bytes, the image has no pixels. Null when
// the size is 0 or above kQMMaxImagePixels, or paint is empty.
CGImageRef QMCGImageCreateDeferred(size_t width, size_t height, std::function<bool(std::vector<uint8_t>&)> paint,
                                   CGImageAlphaInfo alpha);
// The image's premultiplied RGBA pixels, top row first (a deferred image's painted now); null
// for null or an image without pixels.
const uint8_t* QMCGImageGetRGBA(CGImageRef image);
// The context's pixel buffer, its size and where alpha sits (for drawing a PDF page into it).
uint8_t* QMCGContextPixels(CGContextRef context, size_t* width, size_t* height, size_t* bytesPerRow, bool* alphaFirst);
