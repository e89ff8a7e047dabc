// CGImageDestination.h — image destinations writing one image to a file URL as JPEG, BMP
// (24 bits) or PICT (a 512-byte empty file header, then a version 2 picture holding 32-bit
// direct pixels). Transparent parts are laid over white.
#pragma once
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"
#include "CoreGraphics/CGImage.h"

struct QMCGImageDestination;
typedef QMCGImageDestination* CGImageDestinationRef;

// Null for a type other than "public.jpeg", "com.microsoft.bmp" and "com.apple.pict", a URL
// that is no file URL, or a count other than 1.
CGImageDestinationRef CGImageDestinationCreateWithURL(CFURLRef url, CFStringRef type, size_t count,
                                                      CFDictionaryRef options);
void CGImageDestinationAddImage(CGImageDestinationRef destination, CGImageRef image, CFDictionaryRef properties);
// Writes the file; false without an image or when it cannot be written.
bool CGImageDestinationFinalize(CGImageDestinationRef destination);
