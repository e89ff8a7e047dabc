// CGImageSource.cpp — image sources: a copy of the bytes, the facts read from the header
// when first asked for, and the decoded image made when first asked for and kept. The kind is
// told from the signature at once; a source of a kind no image is decoded from (a PDF
// document, unknown bytes) gives no image without reading its header.
#include "ImageIO/CGImageSource.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "CoreFoundation/CFNumber.h"
#include "CoreGraphics/CGPDFDocument.h"
#include "ImageIO/QMImageCodecs.h"

const CFStringRef kCGImagePropertyPixelWidth = CFSTR("PixelWidth");
const CFStringRef kCGImagePropertyPixelHeight = CFSTR("PixelHeight");
const CFStringRef kCGImagePropertyColorModel = CFSTR("ColorModel");
const CFStringRef kCGImagePropertyDPIWidth = CFSTR("DPIWidth");
const CFStringRef kCGImagePropertyDPIHeight = CFSTR("DPIHeight");
const CFStringRef kCGImagePropertyHasAlpha = CFSTR("HasAlpha");
const CFStringRef kCGImagePropertyColorModelRGB = CFSTR("RGB");
const CFStringRef kCGImagePropertyColorModelGray = CFSTR("Gray");
const CFStringRef kCGImagePropertyColorModelCMYK = CFSTR("CMYK");
const CFStringRef kCGImageSourceShouldCache = CFSTR("kCGImageSourceShouldCache");
const CFStringRef kCGImageSourceShouldAllowFloat = CFSTR("kCGImageSourceShouldAllowFloat");
const CFStringRef kCGImageSourceCreateThumbnailFromImageAlways = CFSTR("kCGImageSourceCreateThumbnailFromImageAlways");
const CFStringRef kCGImageSourceCreateThumbnailWithTransform = CFSTR("kCGImageSourceCreateThumbnailWithTransform");
const CFStringRef kCGImageSourceThumbnailMaxPixelSize = CFSTR("kCGImageSourceThumbnailMaxPixelSize");

struct QMCGImageSource : QMCFObject {
    QMCGImageSource() : QMCFObject(kQMCGTypeImageSource) {}
    ~QMCGImageSource() override
    {
        if (mType != nullptr)
            CFRelease(mType);
        CGImageRelease(mImage);
    }
    std::vector<uint8_t> mBytes;
    QMImageKind mKind = QMImageKind::Unknown;  // from the signature
    bool mProbed = false;                      // mFacts, mKnown and mType read
    QMImageFacts mFacts;
    bool mKnown = false;
    CFStringRef mType = nullptr;
    CGImageRef mImage = nullptr;  // decoded on first use
    bool mDecoded = false;
};

namespace {

const char* TypeIdentifier(QMImageKind kind)
{
    switch (kind) {
    case QMImageKind::PNG: return "public.png";
    case QMImageKind::JPEG: return "public.jpeg";
    case QMImageKind::TIFF: return "public.tiff";
    case QMImageKind::PDF: return "com.adobe.pdf";
    default: return nullptr;
    }
}

CGImageSourceRef MakeSource(std::vector<uint8_t>&& bytes)
{
    QMCGImageSource* source = new (std::nothrow) QMCGImageSource;
    if (source == nullptr)
        return nullptr;
    source->mBytes = std::move(bytes);
    source->mKind = QMImageKindOf(source->mBytes.data(), source->mBytes.size());
    return source;
}

// Reads the header the first time (a PDF document is opened for it); the source is returned.
QMCGImageSource* Probed(QMCGImageSource* source)
{
    if (source == nullptr || source->mProbed)
        return source;
    source->mProbed = true;
    source->mKnown = QMProbeImage(source->mBytes.data(), source->mBytes.size(), &source->mFacts);
    const char* type = source->mKnown ? TypeIdentifier(source->mFacts.kind) : nullptr;
    if (type != nullptr)
        source->mType = CFStringCreateWithCString(nullptr, type, kCFStringEncodingASCII);
    return source;
}

void SetNumber(CFMutableDictionaryRef dict, CFStringRef key, CFNumberType type, const void* value)
{
    CFNumberRef number = CFNumberCreate(nullptr, type, value);
    CFDictionarySetValue(dict, key, number);
    CFRelease(number);
}

long OptionLong(CFDictionaryRef options, CFStringRef key, long fallback)
{
    const void* value = options != nullptr ? CFDictionaryGetValue(options, key) : nullptr;
    long out = fallback;
    if (value != nullptr && CFGetTypeID(value) == CFNumberGetTypeID())
        CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberLongType, &out);
    return out;
}

}  // namespace

CGImageSourceRef CGImageSourceCreateWithURL(CFURLRef url, CFDictionaryRef)
{
    CGDataProviderRef provider = CGDataProviderCreateWithURL(url);
    if (provider == nullptr)
        return nullptr;
    size_t length = 0;
    const unsigned char* bytes = QMCGDataProviderBytes(provider, &length);
    std::vector<uint8_t> copy(bytes, bytes + length);
    CGDataProviderRelease(provider);
    return MakeSource(std::move(copy));
}

CGImageSourceRef CGImageSourceCreateWithData(CFDataRef data, CFDictionaryRef)
{
    if (data == nullptr)
        return nullptr;
    const UInt8* bytes = CFDataGetBytePtr(data);
    return MakeSource(std::vector<uint8_t>(bytes, bytes + CFDataGetLength(data)));
}

CFStringRef CGImageSourceGetType(CGImageSourceRef source)
{
    return source != nullptr ? Probed(source)->mType : nullptr;
}

size_t CGImageSourceGetCount(CGImageSourceRef source)
{
    return source != nullptr && Probed(source)->mType != nullptr ? 1 : 0;
}

CFDictionaryRef CGImageSourceCopyPropertiesAtIndex(CGImageSourceRef source, size_t index, CFDictionaryRef)
{
    if (source == nullptr || Probed(source)->mType == nullptr || index != 0)
        return nullptr;
    const QMImageFacts& f = source->mFacts;
    CFMutableDictionaryRef dict =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    long width = static_cast<long>(f.width), height = static_cast<long>(f.height);
    SetNumber(dict, kCGImagePropertyPixelWidth, kCFNumberLongType, &width);
    SetNumber(dict, kCGImagePropertyPixelHeight, kCFNumberLongType, &height);
    if (f.model != nullptr) {
        CFStringRef model = CFStringCreateWithCString(nullptr, f.model, kCFStringEncodingASCII);
        CFDictionarySetValue(dict, kCGImagePropertyColorModel, model);
        CFRelease(model);
    }
    if (f.dpiX > 0 && f.dpiY > 0) {
        SetNumber(dict, kCGImagePropertyDPIWidth, kCFNumberDoubleType, &f.dpiX);
        SetNumber(dict, kCGImagePropertyDPIHeight, kCFNumberDoubleType, &f.dpiY);
    }
    CFDictionarySetValue(dict, kCGImagePropertyHasAlpha, f.hasAlpha ? kCFBooleanTrue : kCFBooleanFalse);
    return dict;
}

CGImageRef CGImageSourceCreateImageAtIndex(CGImageSourceRef source, size_t index, CFDictionaryRef)
{
    // Only PNG, JPEG and TIFF decode: any other kind gives no image, header or not.
    if (source == nullptr || index != 0 ||
        (source->mKind != QMImageKind::PNG && source->mKind != QMImageKind::JPEG && source->mKind != QMImageKind::TIFF))
        return nullptr;
    if (Probed(source)->mType == nullptr)
        return nullptr;
    if (!source->mDecoded) {
        source->mDecoded = true;
        source->mImage = QMDecodeImage(source->mBytes.data(), source->mBytes.size());
    }
    return CGImageRetain(source->mImage);
}

CGImageRef CGImageSourceCreateThumbnailAtIndex(CGImageSourceRef source, size_t index, CFDictionaryRef options)
{
    long max = OptionLong(options, kCGImageSourceThumbnailMaxPixelSize, 0);
    CGImageRef image = nullptr;
    size_t w = 0, h = 0;
    if (source != nullptr && index == 0 && max > 0 && source->mKind == QMImageKind::JPEG && Probed(source)->mKnown &&
        static_cast<size_t>(max) < std::max(source->mFacts.width, source->mFacts.height)) {
        // A small thumbnail of a JPEG is drawn from a decode at a fraction of the size; its
        // size still follows the full picture's.
        image = QMDecodeImage(source->mBytes.data(), source->mBytes.size(), static_cast<size_t>(max));
        w = source->mFacts.width;
        h = source->mFacts.height;
    } else {
        image = CGImageSourceCreateImageAtIndex(source, index, options);
        w = image != nullptr ? CGImageGetWidth(image) : 0;
        h = image != nullptr ? CGImageGetHeight(image) : 0;
    }
    if (image == nullptr)
        return nullptr;
    size_t longer = w > h ? w : h;
    if (max <= 0 || static_cast<size_t>(max) >= longer)
        return image;
    double scale = static_cast<double>(max) / static_cast<double>(longer);
    size_t tw = std::max<size_t>(1, static_cast<size_t>(std::lround(w * scale)));
    size_t th = std::max<size_t>(1, static_cast<size_t>(std::lround(h * scale)));
    std::vector<uint8_t> pixels(tw * th * 4, 0);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef context = CGBitmapContextCreate(pixels.data(), tw, th, 8, tw * 4, space, kCGImageAlphaPremultipliedLast);
    CGImageRef thumb = nullptr;
    if (context != nullptr) {
        CGContextDrawImage(context, CGRectMake(0, 0, static_cast<CGFloat>(tw), static_cast<CGFloat>(th)), image);
        thumb = CGBitmapContextCreateImage(context);
        CGContextRelease(context);
    }
    CGColorSpaceRelease(space);
    CGImageRelease(image);
    return thumb;
}
