// CocoaWrapperImages.h — the image half of the Cocoa bridge: the facts of an image source's
// first image and its thumbnail.
#pragma once
#include <CoreGraphics/CGImage.h>
#include <ImageIO/CGImageSource.h>

// Colour model codes of the image facts: a colour-model name compared case-sensitively,
// character for character, with "GRAY", "RGB" and "CMYK"; any other name, or none, gives 0.
enum : long { kZIMColorOther = 0, kZIMColorGray = 1, kZIMColorRGB = 2, kZIMColorCMYK = 3 };
long ZIM_ColorCodeOfModel(const char* name);

// Fills each output given from the properties of the source's first image: pixel width and
// height, the colour code of its colour model, the horizontal DPI (0 or absent read as 72.0).
// A source without properties gives 0, 0, 0 and 72.0. Returns 0.
short WrapperGetImageInfo(CGImageSourceRef source, long* width, long* height, long* colourCode, float* dpi);
// A thumbnail of the first image, made from the full image, no side longer than maxPixels;
// the caller releases it. Null when the source gives no image.
CGImageRef WrapperGetThumbnail(CGImageSourceRef source, long maxPixels);
