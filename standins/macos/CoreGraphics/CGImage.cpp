// CGImage.cpp — bitmap images, the RGB colour space and bitmap contexts of the stand-in:
// nearest-pixel stretching and premultiplied compositing in 8 bits, enough for thumbnails,
// masks and overlays; no anti-aliasing.
#include "CoreGraphics/CGImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <new>
#include <utility>
#include <vector>

#include "HIToolbox/QMToolkit.h"

struct QMCGImage : QMCFObject {
    QMCGImage() : QMCFObject(kQMCGTypeImage) {}
    size_t mWidth = 0;
    size_t mHeight = 0;
    CGImageAlphaInfo mAlpha = kCGImageAlphaNone;
    std::vector<uint8_t> mRGBA;  // premultiplied, top row first
    // Paints the pixels of an image made by QMCGImageCreateDeferred when they are first
    // wanted; empty once it ran.
    std::function<bool(std::vector<uint8_t>&)> mPaint;
};

struct QMCGColorSpace : QMCFObject {
    QMCGColorSpace() : QMCFObject(kQMCGTypeColorSpace) {}
};

struct QMCGContext : QMCFObject {
    QMCGContext() : QMCFObject(kQMCGTypeContext) {}
    uint8_t* mData = nullptr;
    size_t mWidth = 0;
    size_t mHeight = 0;
    size_t mBytesPerRow = 0;
    bool mAlphaFirst = true;
    CGBlendMode mBlend = kCGBlendModeNormal;
    double mAlpha = 1.0;
};

namespace {

// The image's pixels, painted first if they are deferred; null when they cannot be had.
const uint8_t* PixelsOf(QMCGImage* image)
{
    if (image->mPaint) {
        auto paint = std::move(image->mPaint);
        image->mPaint = nullptr;
        std::vector<uint8_t> rgba;
        if (paint(rgba) && rgba.size() >= image->mWidth * image->mHeight * 4) {
            image->mRGBA = std::move(rgba);
            image->mRGBA.resize(image->mWidth * image->mHeight * 4);
        }
    }
    return image->mRGBA.empty() ? nullptr : image->mRGBA.data();
}

bool SizeAllowed(size_t width, size_t height)
{
    return width > 0 && height > 0 && width <= kQMMaxImagePixels && height <= kQMMaxImagePixels / width;
}

uint8_t Clamp8(double v)
{
    if (v <= 0)
        return 0;
    if (v >= 255)
        return 255;
    return static_cast<uint8_t>(std::lround(v));
}

// Offsets of red, green, blue and alpha in a context pixel.
void ChannelOffsets(bool alphaFirst, int* r, int* g, int* b, int* a)
{
    *r = alphaFirst ? 1 : 0;
    *g = *r + 1;
    *b = *r + 2;
    *a = alphaFirst ? 0 : 3;
}

}  // namespace

CGImageRef QMCGImageCreateRGBA(size_t width, size_t height, const uint8_t* rgba, CGImageAlphaInfo alpha)
{
    if (!SizeAllowed(width, height) || rgba == nullptr)
        return nullptr;
    return QMCGImageCreateRGBA(width, height, std::vector<uint8_t>(rgba, rgba + width * height * 4), alpha);
}

namespace {

// A new image of the size, without pixels yet; null when out of memory.
QMCGImage* NewImage(size_t width, size_t height, CGImageAlphaInfo alpha)
{
    QMCGImage* image = new (std::nothrow) QMCGImage;
    if (image == nullptr)
        return nullptr;
    image->mWidth = width;
    image->mHeight = height;
    image->mAlpha = alpha;
    return image;
}

}  // namespace

CGImageRef QMCGImageCreateRGBA(size_t width, size_t height, std::vector<uint8_t>&& rgba, CGImageAlphaInfo alpha)
{
    if (!SizeAllowed(width, height) || rgba.size() < width * height * 4)
        return nullptr;
    QMCGImage* image = NewImage(width, height, alpha);
    if (image == nullptr)
        return nullptr;
    image->mRGBA = std::move(rgba);
    image->mRGBA.resize(width * height * 4);
    return image;
}

CGImageRef QMCGImageCreateDeferred(size_t width, size_t height, std::function<bool(std::vector<uint8_t>&)> paint,
                                   CGImageAlphaInfo alpha)
{
    if (!SizeAllowed(width, height) || !paint)
        return nullptr;
    QMCGImage* image = NewImage(width, height, alpha);
    if (image == nullptr)
        return nullptr;
    image->mPaint = std::move(paint);
    return image;
}

const uint8_t* QMCGImageGetRGBA(CGImageRef image)
{
    return image != nullptr ? PixelsOf(image) : nullptr;
}

size_t CGImageGetWidth(CGImageRef image)
{
    return image != nullptr ? image->mWidth : 0;
}

size_t CGImageGetHeight(CGImageRef image)
{
    return image != nullptr ? image->mHeight : 0;
}

CGImageAlphaInfo CGImageGetAlphaInfo(CGImageRef image)
{
    return image != nullptr ? image->mAlpha : kCGImageAlphaNone;
}

CGImageRef CGImageRetain(CGImageRef image)
{
    if (image != nullptr)
        CFRetain(image);
    return image;
}

void CGImageRelease(CGImageRef image)
{
    if (image != nullptr)
        CFRelease(image);
}

CGImageRef CGImageCreateWithMaskingColors(CGImageRef image, const CGFloat components[6])
{
    if (image == nullptr || components == nullptr)
        return nullptr;
    CGImageRef masked = QMCGImageCreateRGBA(image->mWidth, image->mHeight, PixelsOf(image), kCGImageAlphaPremultipliedLast);
    if (masked == nullptr)
        return nullptr;
    std::vector<uint8_t>& px = masked->mRGBA;
    for (size_t i = 0; i < px.size(); i += 4) {
        uint8_t a = px[i + 3];
        bool inside = true;
        for (int c = 0; c < 3 && inside; ++c) {
            // Compared on the colour itself, not its premultiplied form.
            double v = a != 0 ? px[i + c] * 255.0 / a : 0;
            inside = v >= components[2 * c] - 0.5 && v <= components[2 * c + 1] + 0.5;
        }
        if (inside)
            px[i] = px[i + 1] = px[i + 2] = px[i + 3] = 0;
    }
    return masked;
}

CGColorSpaceRef CGColorSpaceCreateDeviceRGB()
{
    return new (std::nothrow) QMCGColorSpace;
}

void CGColorSpaceRelease(CGColorSpaceRef space)
{
    if (space != nullptr)
        CFRelease(space);
}

CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo)
{
    uint32_t alpha = bitmapInfo & 0x1F;
    if (data == nullptr || space == nullptr || bitsPerComponent != 8 || !SizeAllowed(width, height) ||
        bytesPerRow / 4 < width)
        return nullptr;
    if (alpha != kCGImageAlphaPremultipliedFirst && alpha != kCGImageAlphaPremultipliedLast)
        return nullptr;
    QMCGContext* context = new (std::nothrow) QMCGContext;
    if (context == nullptr)
        return nullptr;
    context->mData = static_cast<uint8_t*>(data);
    context->mWidth = width;
    context->mHeight = height;
    context->mBytesPerRow = bytesPerRow;
    context->mAlphaFirst = alpha == kCGImageAlphaPremultipliedFirst;
    return context;
}

uint8_t* QMCGContextPixels(CGContextRef context, size_t* width, size_t* height, size_t* bytesPerRow, bool* alphaFirst)
{
    if (context == nullptr)
        return nullptr;
    *alphaFirst = context->mAlphaFirst;
    *width = context->mWidth;
    *height = context->mHeight;
    *bytesPerRow = context->mBytesPerRow;
    return context->mData;
}

CGImageRef CGBitmapContextCreateImage(CGContextRef context)
{
    if (context == nullptr)
        return nullptr;
    std::vector<uint8_t> rgba;
    if (!SizeAllowed(context->mWidth, context->mHeight))
        return nullptr;
    rgba.resize(context->mWidth * context->mHeight * 4);
    int r, g, b, a;
    ChannelOffsets(context->mAlphaFirst, &r, &g, &b, &a);
    for (size_t y = 0; y < context->mHeight; ++y) {
        const uint8_t* row = context->mData + y * context->mBytesPerRow;
        for (size_t x = 0; x < context->mWidth; ++x) {
            const uint8_t* p = row + x * 4;
            uint8_t* q = &rgba[(y * context->mWidth + x) * 4];
            q[0] = p[r];
            q[1] = p[g];
            q[2] = p[b];
            q[3] = p[a];
        }
    }
    return QMCGImageCreateRGBA(context->mWidth, context->mHeight, std::move(rgba),
                               context->mAlphaFirst ? kCGImageAlphaPremultipliedFirst : kCGImageAlphaPremultipliedLast);
}

void CGContextRelease(CGContextRef context)
{
    if (context != nullptr)
        CFRelease(context);
}

void CGContextSetBlendMode(CGContextRef context, CGBlendMode mode)
{
    if (context != nullptr)
        context->mBlend = mode;
}

void CGContextSetAlpha(CGContextRef context, CGFloat alpha)
{
    if (context != nullptr)
        context->mAlpha = alpha < 0 ? 0 : alpha > 1 ? 1 : alpha;
}

void CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image)
{
    if (context == nullptr || image == nullptr || !(rect.size.width > 0) || !(rect.size.height > 0))
        return;
    if (qm_toolkit::NotePortImage(context, rect, image->mWidth, image->mHeight, image))
        return;   // a window's port: the draw log notes the image
    const uint8_t* pixels = PixelsOf(image);
    if (pixels == nullptr)
        return;
    int r, g, b, a;
    ChannelOffsets(context->mAlphaFirst, &r, &g, &b, &a);
    const double cw = static_cast<double>(context->mWidth);
    const double ch = static_cast<double>(context->mHeight);
    double left = std::max(0.0, std::floor(rect.origin.x));
    double right = std::min(cw, std::ceil(rect.origin.x + rect.size.width));
    double bottom = std::max(0.0, std::floor(rect.origin.y));
    double top = std::min(ch, std::ceil(rect.origin.y + rect.size.height));
    for (double cy = bottom; cy < top; ++cy) {
        // Pixel centres; y counts from the bottom of the context.
        double v = (cy + 0.5 - rect.origin.y) / rect.size.height;
        if (v < 0 || v >= 1)
            continue;
        size_t sy = std::min(image->mHeight - 1, static_cast<size_t>((1.0 - v) * image->mHeight));
        uint8_t* row = context->mData + static_cast<size_t>(ch - 1 - cy) * context->mBytesPerRow;
        for (double cx = left; cx < right; ++cx) {
            double u = (cx + 0.5 - rect.origin.x) / rect.size.width;
            if (u < 0 || u >= 1)
                continue;
            size_t sx = std::min(image->mWidth - 1, static_cast<size_t>(u * image->mWidth));
            const uint8_t* s = pixels + (sy * image->mWidth + sx) * 4;
            uint8_t* d = row + static_cast<size_t>(cx) * 4;
            double sc[4], dc[4];
            for (int i = 0; i < 4; ++i)
                sc[i] = s[i] / 255.0 * context->mAlpha;
            dc[0] = d[r] / 255.0;
            dc[1] = d[g] / 255.0;
            dc[2] = d[b] / 255.0;
            dc[3] = d[a] / 255.0;
            double out[4];
            for (int i = 0; i < 3; ++i) {
                if (context->mBlend == kCGBlendModeMultiply)
                    out[i] = sc[i] * dc[i] + sc[i] * (1 - dc[3]) + dc[i] * (1 - sc[3]);
                else
                    out[i] = sc[i] + dc[i] * (1 - sc[3]);
            }
            out[3] = sc[3] + dc[3] * (1 - sc[3]);
            d[r] = Clamp8(out[0] * 255);
            d[g] = Clamp8(out[1] * 255);
            d[b] = Clamp8(out[2] * 255);
            d[a] = Clamp8(out[3] * 255);
        }
    }
}
