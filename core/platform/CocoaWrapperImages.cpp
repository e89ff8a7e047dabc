// CocoaWrapperImages.cpp — image facts and thumbnails through the image sources.
#include "platform/CocoaWrapperImages.h"

#include <CoreFoundation/CFNumber.h>

#include <cstring>

#include "foundation/CocoaWrapper.h"

namespace {

// Answers questions about the image at index 0 of an image source. For the facts, one property
// dictionary is copied, each requested output is derived from it with its own fallback, and the
// dictionary is released at the end. Pixel sizes pass through LongValue, the colour model's name
// through ZIM_ColorCodeOfModel. The thumbnail path stands apart and shares no state with the
// facts.
long LongValue(CFDictionaryRef properties, CFStringRef key)
{
    // Stays 0 without a dictionary, for an absent key and for a value that is not a number.
    long value = 0;
    const void* number = properties != nullptr ? CFDictionaryGetValue(properties, key) : nullptr;
    if (number != nullptr && CFGetTypeID(number) == CFNumberGetTypeID())
        CFNumberGetValue(static_cast<CFNumberRef>(number), kCFNumberLongType, &value);
    return value;
}

}  // namespace

long ZIM_ColorCodeOfModel(const char* name)
{
    if (name == nullptr)
        return kZIMColorOther;
    if (strcmp(name, "GRAY") == 0)
        return kZIMColorGray;
    if (strcmp(name, "RGB") == 0)
        return kZIMColorRGB;
    if (strcmp(name, "CMYK") == 0)
        return kZIMColorCMYK;
    return kZIMColorOther;
}

short WrapperGetImageInfo(CGImageSourceRef source, long* width, long* height, long* colourCode, float* dpi)
{
    CNSAutoreleasePoolMgr pool;
    const void* keys[] = {kCGImageSourceShouldCache, kCGImageSourceShouldAllowFloat};
    const void* values[] = {kCFBooleanTrue, kCFBooleanTrue};
    CFDictionaryRef options = CFDictionaryCreate(nullptr, keys, values, 2, &kCFTypeDictionaryKeyCallBacks,
                                                 &kCFTypeDictionaryValueCallBacks);
    CFDictionaryRef properties = CGImageSourceCopyPropertiesAtIndex(source, 0, options);
    // CFRelease must not be given null, hence the test here and on the dictionaries below.
    if (options != nullptr)
        CFRelease(options);
    if (width != nullptr)
        *width = LongValue(properties, kCGImagePropertyPixelWidth);
    if (height != nullptr)
        *height = LongValue(properties, kCGImagePropertyPixelHeight);
    if (colourCode != nullptr) {
        const void* model = properties != nullptr ? CFDictionaryGetValue(properties, kCGImagePropertyColorModel) : nullptr;
        char name[16] = "";
        // The type is checked before the cast, as CFStringGetCString must get a real string.
        if (model != nullptr && CFGetTypeID(model) == CFStringGetTypeID())
            CFStringGetCString(static_cast<CFStringRef>(model), name, sizeof name, kCFStringEncodingASCII);
        *colourCode = ZIM_ColorCodeOfModel(name);
    }
    if (dpi != nullptr) {
        // Zero doubles as the mark for "no DPI": an absent value or a stored 0 comes out as 72.0,
        // while 300 is passed on as 300.0.
        double value = 0;
        const void* number = properties != nullptr ? CFDictionaryGetValue(properties, kCGImagePropertyDPIWidth) : nullptr;
        if (number != nullptr && CFGetTypeID(number) == CFNumberGetTypeID())
            CFNumberGetValue(static_cast<CFNumberRef>(number), kCFNumberDoubleType, &value);
        *dpi = value != 0 ? static_cast<float>(value) : 72.0f;
    }
    // The values read above are borrowed from this dictionary, so it may go only after the last of
    // them has been used.
    if (properties != nullptr)
        CFRelease(properties);
    return 0;
}

CGImageRef WrapperGetThumbnail(CGImageSourceRef source, long maxPixels)
{
    CNSAutoreleasePoolMgr pool;
    CFNumberRef max = CFNumberCreate(nullptr, kCFNumberLongType, &maxPixels);
    // The first key makes the thumbnail from the full image even when the file embeds one; the
    // second applies the image's orientation.
    const void* keys[] = {kCGImageSourceCreateThumbnailFromImageAlways, kCGImageSourceCreateThumbnailWithTransform,
                          kCGImageSourceThumbnailMaxPixelSize};
    const void* values[] = {kCFBooleanTrue, kCFBooleanTrue, max};
    CFDictionaryRef options = CFDictionaryCreate(nullptr, keys, values, 3, &kCFTypeDictionaryKeyCallBacks,
                                                 &kCFTypeDictionaryValueCallBacks);
    // The dictionary's value callbacks retain the number, so this reference can go before the
    // options are used.
    CFRelease(max);
    CGImageRef thumbnail = CGImageSourceCreateThumbnailAtIndex(source, 0, options);
    if (options != nullptr)
        CFRelease(options);
    return thumbnail;
}
