// CGPSConverter.h — the PostScript converter: PostScript or EPS data in, PDF data out.
// Ghostscript does the work, started from an argument vector on two temporary files of the
// converter's own (created exclusively, removed afterwards).
#pragma once
#include "CoreFoundation/CFDictionary.h"
#include "CoreGraphics/CGPDFDocument.h"

struct QMCGPSConverter;
typedef QMCGPSConverter* CGPSConverterRef;

// Callbacks are accepted for the signature's sake; the stand-in reports no progress.
struct CGPSConverterCallbacks {
    unsigned int version;
};

// Null only when out of memory; callbacks and options are ignored.
CGPSConverterRef CGPSConverterCreate(void* info, const CGPSConverterCallbacks* callbacks, CFDictionaryRef options);
void CGPSConverterRelease(CGPSConverterRef converter);
// Converts all the provider's bytes and hands the PDF to the consumer. False when the
// converter program is missing, fails, runs longer than the time limit or writes nothing.
bool CGPSConverterConvert(CGPSConverterRef converter, CGDataProviderRef provider, CGDataConsumerRef consumer,
                          CFDictionaryRef options);
