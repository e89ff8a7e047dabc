// CGImageSource.h — image sources over the bytes of a file or a data object. The type is
// told from the bytes (PNG, JPEG, TIFF, PDF); properties come from the headers, images are
// decoded on demand. An image larger than kQMMaxImagePixels is never decoded.
#pragma once
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"
#include "CoreGraphics/CGImage.h"

struct QMCGImageSource;
typedef QMCGImageSource* CGImageSourceRef;

// Property keys and colour-model values (CFString constants).
extern const CFStringRef kCGImagePropertyPixelWidth;    // CFNumber
extern const CFStringRef kCGImagePropertyPixelHeight;   // CFNumber
extern const CFStringRef kCGImagePropertyColorModel;    // one of the three values below
extern const CFStringRef kCGImagePropertyDPIWidth;      // CFNumber, absent when the file has none
extern const CFStringRef kCGImagePropertyDPIHeight;     // CFNumber
extern const CFStringRef kCGImagePropertyHasAlpha;      // CFBoolean
extern const CFStringRef kCGImagePropertyColorModelRGB;   // "RGB"
extern const CFStringRef kCGImagePropertyColorModelGray;  // "Gray"
extern const CFStringRef kCGImagePropertyColorModelCMYK;  // "CMYK"

// Options (accepted; the stand-in caches and reads integers whatever they say).
extern const CFStringRef kCGImageSourceShouldCache;
extern const CFStringRef kCGImageSourceShouldAllowFloat;
extern const CFStringRef kCGImageSourceCreateThumbnailFromImageAlways;
extern const CFStringRef kCGImageSourceCreateThumbnailWithTransform;
extern const CFStringRef kCGImageSourceThumbnailMaxPixelSize;  // CFNumber

// Null when the file cannot be read; a source whose type is unknown otherwise.
CGImageSourceRef CGImageSourceCreateWithURL(CFURLRef url, CFDictionaryRef options);
// A source over a copy of the data's bytes; null for null.
CGImageSourceRef CGImageSourceCreateWithData(CFDataRef data, CFDictionaryRef options);
// The type identifier ("public.png", "public.jpeg", "public.tiff", "com.adobe.pdf"), owned by
// the source; null when the bytes are of no type the source reads.
CFStringRef CGImageSourceGetType(CGImageSourceRef source);
size_t CGImageSourceGetCount(CGImageSourceRef source);  // 1 for a known type, else 0
// A new dictionary of the image's properties; null for an unknown type or another index.
CFDictionaryRef CGImageSourceCopyPropertiesAtIndex(CGImageSourceRef source, size_t index, CFDictionaryRef options);
// The decoded image; null for PDF and unknown types, damaged or oversized images.
CGImageRef CGImageSourceCreateImageAtIndex(CGImageSourceRef source, size_t index, CFDictionaryRef options);
// The image scaled down (never up) so that no side exceeds the option's maximum.
CGImageRef CGImageSourceCreateThumbnailAtIndex(CGImageSourceRef source, size_t index, CFDictionaryRef options);
