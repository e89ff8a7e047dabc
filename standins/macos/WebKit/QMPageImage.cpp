// QMPageImage.cpp — the pictures of web pages decoded into image surfaces. GIF is read line by
// line through giflib's low-level calls, so the sizes in its headers are checked before any
// room is taken for them.
#include "WebKit/QMPageImage.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "CoreGraphics/CGImage.h"
#include "ImageIO/QMImageCodecs.h"

namespace qm_web {

namespace {

// Every size read from a file passes here before it is used for a surface or a line buffer. At the
// largest, 4096 by 4096 pixels of 4 bytes take 64 MiB, so the casts to int cannot overflow.
bool SizeFits(long width, long height)
{
    return width > 0 && height > 0 && width <= kMaxPageImageSide && height <= kMaxPageImageSide;
}

// A surface of the size, cleared to transparent; null when it cannot be made.
cairo_surface_t* NewSurface(long width, long height)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height));
    // Cairo reports failure through the status of a surface object, not a null pointer, and that
    // object still has to be destroyed.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    return s;
}

uint32_t* Row(cairo_surface_t* s, long y)
{
    // The stride counts bytes and may exceed width times 4, so the offset is added before the cast
    // to pixels. y must lie within the surface.
    return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s));
}

// --- PNG, JPEG, TIFF ----------------------------------------------------------------------

cairo_surface_t* FromCodecs(const std::string& bytes)
{
    QMImageFacts facts;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    // The probe's sizes are checked before the full decoding, so an oversized picture is turned
    // away without its pixels being unpacked.
    if (!QMProbeImage(data, bytes.size(), &facts) || facts.kind == QMImageKind::PDF ||
        !SizeFits(static_cast<long>(facts.width), static_cast<long>(facts.height)))
        return nullptr;
    CGImageRef image = QMDecodeImage(data, bytes.size());
    const uint8_t* rgba = image != nullptr ? QMCGImageGetRGBA(image) : nullptr;
    long w = image != nullptr ? static_cast<long>(CGImageGetWidth(image)) : 0;
    long h = image != nullptr ? static_cast<long>(CGImageGetHeight(image)) : 0;
    // The decoded image's own sizes are checked again, since the loops below run on them rather
    // than on the probed ones.
    cairo_surface_t* s = rgba != nullptr && SizeFits(w, h) ? NewSurface(w, h) : nullptr;
    if (s != nullptr) {
        cairo_surface_flush(s);
        for (long y = 0; y < h; ++y) {
            uint32_t* row = Row(s, y);
            const uint8_t* px = rgba + static_cast<size_t>(y * w) * 4;
            // ARGB32 is a native 32-bit word with alpha on top: the bytes 10 20 30 FF (hex) become
            // 0xFF102030. The source rows follow each other without padding, hence y * w.
            for (long x = 0; x < w; ++x, px += 4)   // premultiplied RGBA to premultiplied ARGB
                row[x] = uint32_t{px[3]} << 24 | uint32_t{px[0]} << 16 | uint32_t{px[1]} << 8 | px[2];
        }
        cairo_surface_mark_dirty(s);
    }
    // Released only after the copy, because rgba points to pixels obtained from the image.
    CGImageRelease(image);
    return s;
}

// --- GIF ----------------------------------------------------------------------------------

struct GifInput {
    const std::string* bytes;
    size_t at;
};

// The read callback for giflib. It copies no more than is left, so at never passes the size and
// left cannot wrap around; a count below wanted tells giflib that the data ended.
int ReadGif(GifFileType* gif, GifByteType* out, int wanted)
{
    auto* in = static_cast<GifInput*>(gif->UserData);
    size_t left = in->bytes->size() - in->at;
    size_t n = std::min(left, static_cast<size_t>(std::max(wanted, 0)));
    memcpy(out, in->bytes->data() + in->at, n);
    in->at += n;
    return static_cast<int>(n);
}

struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// The transparent index of a graphic control extension, or keeps the one given.
bool SkipExtension(GifFileType* gif, int& transparent)
{
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) != GIF_OK)
        return false;
    // block[0] is the length of the block and its data starts at block + 1. A block of the wrong
    // length is not converted and leaves transparent as it was.
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr) {
        GraphicsControlBlock gcb{};
        if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK)
            transparent = gcb.TransparentColor;
    }
    // The remaining sub-blocks must be consumed up to the null that ends them, or the next record
    // type would be read from the middle of this extension.
    while (block != nullptr)
        if (DGifGetExtensionNext(gif, &block) != GIF_OK)
            return false;
    return true;
}

// The first frame's lines, in the order the file holds them, onto the canvas.
bool ReadFrame(GifFileType* gif, int transparent, cairo_surface_t* canvas)
{
    if (DGifGetImageDesc(gif) != GIF_OK)
        return false;
    const GifImageDesc& d = gif->Image;
    // The frame's own colours take precedence over the file's shared ones; with neither, the
    // indices mean nothing and the frame is refused.
    const ColorMapObject* map = d.ColorMap != nullptr ? d.ColorMap : gif->SColorMap;
    if (!SizeFits(d.Width, d.Height) || map == nullptr)
        return false;
    long cw = cairo_image_surface_get_width(canvas), ch = cairo_image_surface_get_height(canvas);
    std::vector<GifPixelType> line(static_cast<size_t>(d.Width));
    // An interlaced frame of 10 lines arrives as 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
    static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    const int passes = d.Interlace ? 4 : 1;
    cairo_surface_flush(canvas);
    for (int pass = 0; pass < passes; ++pass) {
        for (long y = d.Interlace ? kStart[pass] : 0; y < d.Height; y += d.Interlace ? kStep[pass] : 1) {
            // Each line is decoded even when it falls outside the canvas, since the lines after it
            // follow in the same compressed stream. A cut-off file fails here, and FromGif then
            // discards the partly painted canvas.
            if (DGifGetLine(gif, line.data(), d.Width) != GIF_OK)
                return false;
            long cy = d.Top + y;
            if (cy < 0 || cy >= ch)
                continue;
            uint32_t* row = Row(canvas, cy);
            for (long x = 0; x < d.Width; ++x) {
                long cx = d.Left + x;
                int index = line[static_cast<size_t>(x)];
                // Skipped pixels keep the canvas transparent: those outside it, those of the
                // transparent index, and indices beyond the colour table.
                if (cx < 0 || cx >= cw || index == transparent || index >= map->ColorCount)
                    continue;
                const GifColorType& c = map->Colors[index];
                row[cx] = 0xFF000000u | uint32_t{c.Red} << 16 | uint32_t{c.Green} << 8 | c.Blue;
            }
        }
    }
    cairo_surface_mark_dirty(canvas);
    return true;
}

cairo_surface_t* FromGif(const std::string& bytes)
{
    // Declared before gif so that it is destroyed after it: giflib keeps a pointer to input for
    // its reads.
    GifInput input{&bytes, 0};
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&input, &ReadGif, &error));
    if (!gif || !SizeFits(gif->SWidth, gif->SHeight))
        return nullptr;
    cairo_surface_t* canvas = NewSurface(gif->SWidth, gif->SHeight);
    int transparent = NO_TRANSPARENT_COLOR;
    // Extensions before the first frame are passed over, the last graphic control one setting its
    // transparent index. The bound ends the walk through a file made of nothing but extensions; an
    // end record or any failure leaves by the break.
    for (int records = 0; canvas != nullptr && records < 4096; ++records) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) != GIF_OK)
            break;
        if (type == EXTENSION_RECORD_TYPE && SkipExtension(gif.get(), transparent))
            continue;
        // The canvas now belongs to the caller; on the other ways out it is destroyed below.
        if (type == IMAGE_DESC_RECORD_TYPE && ReadFrame(gif.get(), transparent, canvas))
            return canvas;
        break;
    }
    if (canvas != nullptr)
        cairo_surface_destroy(canvas);
    return nullptr;
}

}  // namespace

cairo_surface_t* DecodePageImage(const std::string& bytes)
{
    // The choice rests on the leading bytes alone, not on a file name; anything without a GIF
    // signature, even empty input, goes to the codecs' probe.
    if (bytes.size() >= 6 && (bytes.compare(0, 6, "GIF87a") == 0 || bytes.compare(0, 6, "GIF89a") == 0))
        return FromGif(bytes);
    return FromCodecs(bytes);
}

}  // namespace qm_web
