// QMCodecKit.cpp — the pieces the image readers share (QMCodecKit.h).
#include "ImageIO/QMCodecKit.h"

#include <cstring>

#include "CoreGraphics/CGImage.h"

namespace {

void JpegFail(j_common_ptr info)
{
    longjmp(reinterpret_cast<qm_codec::JpegError*>(info->err)->jump, 1);
}

void JpegQuiet(j_common_ptr, int) {}

tmsize_t TiffRead(thandle_t h, void* buffer, tmsize_t n)
{
    auto* s = static_cast<qm_codec::TiffStream*>(h);
    if (n <= 0 || s->at >= s->length)
        return 0;
    toff_t left = s->length - s->at;
    toff_t take = static_cast<toff_t>(n) < left ? static_cast<toff_t>(n) : left;
    memcpy(buffer, s->bytes + s->at, take);
    s->at += take;
    return static_cast<tmsize_t>(take);
}

tmsize_t TiffWrite(thandle_t, void*, tmsize_t)
{
    return 0;
}

toff_t TiffSeek(thandle_t h, toff_t offset, int whence)
{
    auto* s = static_cast<qm_codec::TiffStream*>(h);
    toff_t base = whence == SEEK_CUR ? s->at : whence == SEEK_END ? s->length : 0;
    toff_t to = base + offset;
    if (to > s->length)
        return static_cast<toff_t>(-1);
    s->at = to;
    return to;
}

int TiffClose(thandle_t)
{
    return 0;
}

toff_t TiffSize(thandle_t h)
{
    return static_cast<qm_codec::TiffStream*>(h)->length;
}

int TiffMap(thandle_t, void**, toff_t*)
{
    return 0;
}

void TiffUnmap(thandle_t, void*, toff_t) {}

}  // namespace

namespace qm_codec {

bool SizeAllowed(size_t width, size_t height)
{
    return width > 0 && height > 0 && width <= kQMMaxImagePixels && height <= kQMMaxImagePixels / width;
}

jpeg_error_mgr* QuietJpegErrors(JpegError& error)
{
    jpeg_error_mgr* mgr = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = JpegFail;
    error.mgr.emit_message = JpegQuiet;
    return mgr;
}

unsigned JpegInkFlip(const jpeg_decompress_struct& info)
{
    return info.saw_Adobe_marker ? 0u : 255u;
}

void CmykToRgba(const uint8_t* cmyk, uint8_t* rgba, size_t n, unsigned flip)
{
    for (size_t x = 0; x < n; ++x, cmyk += 4, rgba += 4) {
        unsigned k = cmyk[3] ^ flip;
        rgba[0] = static_cast<uint8_t>((cmyk[0] ^ flip) * k / 255);
        rgba[1] = static_cast<uint8_t>((cmyk[1] ^ flip) * k / 255);
        rgba[2] = static_cast<uint8_t>((cmyk[2] ^ flip) * k / 255);
        rgba[3] = 255;
    }
}

TIFF* OpenTiff(TiffStream& stream)
{
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    return TIFFClientOpen("image", "rm", &stream, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize, TiffMap,
                          TiffUnmap);
}

}  // namespace qm_codec
