// QMImageCodecs.cpp — PNG through libpng's simplified interface, JPEG through libjpeg (its
// errors caught with setjmp; nothing with a destructor lives between setjmp and the library
// calls), TIFF through libtiff on a memory stream, PDF facts through the PDF documents; and
// the writers of JPEG, BMP and PICT. Sizes are checked before any pixel memory is taken.
#include "ImageIO/QMImageCodecs.h"

#include <png.h>
#include <tiffio.h>

#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "CoreGraphics/CGPDFDocument.h"
#include "ImageIO/QMCodecKit.h"

namespace {

using qm_codec::SizeAllowed;

uint32_t Big32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

void Premultiply(std::vector<uint8_t>& rgba)
{
    for (size_t i = 0; i < rgba.size(); i += 4) {
        unsigned a = rgba[i + 3];
        if (a == 255)
            continue;
        for (int c = 0; c < 3; ++c)
            rgba[i + c] = static_cast<uint8_t>((rgba[i + c] * a + 127) / 255);
    }
}

// --- PNG

bool ProbePNG(const uint8_t* bytes, size_t length, QMImageFacts* facts)
{
    // Signature, then IHDR: length, "IHDR", width, height, depth, colour type.
    if (length < 33 || memcmp(bytes + 12, "IHDR", 4) != 0)
        return false;
    facts->width = Big32(bytes + 16);
    facts->height = Big32(bytes + 20);
    uint8_t colour = bytes[25];
    facts->model = (colour & 2) != 0 || colour == 3 ? "RGB" : "Gray";
    facts->hasAlpha = (colour & 4) != 0;
    // Chunks up to the image data: a transparency chunk means alpha, pHYs in metres gives DPI.
    size_t at = 8;
    while (at + 12 <= length) {
        uint32_t n = Big32(bytes + at);
        const uint8_t* type = bytes + at + 4;
        if (n > length - at - 12)
            break;
        if (memcmp(type, "IDAT", 4) == 0 || memcmp(type, "IEND", 4) == 0)
            break;
        if (memcmp(type, "tRNS", 4) == 0)
            facts->hasAlpha = true;
        if (memcmp(type, "pHYs", 4) == 0 && n == 9 && bytes[at + 16] == 1) {
            facts->dpiX = Big32(bytes + at + 8) * 0.0254;
            facts->dpiY = Big32(bytes + at + 12) * 0.0254;
        }
        at += 12 + n;
    }
    return facts->width > 0 && facts->height > 0;
}

CGImageRef DecodePNG(const uint8_t* bytes, size_t length)
{
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes, length))
        return nullptr;
    bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_RGBA;
    if (!SizeAllowed(image.width, image.height)) {
        png_image_free(&image);
        return nullptr;
    }
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return nullptr;
    }
    Premultiply(rgba);
    return QMCGImageCreateRGBA(image.width, image.height, std::move(rgba),
                               alpha ? kCGImageAlphaPremultipliedLast : kCGImageAlphaNone);
}

// --- JPEG

using qm_codec::JpegError;

// Reads the header into facts; with rgba, decodes into it too, at full size or, with longest
// above 0, shrunk by the library as far as keeps the longer side at least that long (facts
// then give the decoded size). False on any error.
bool ReadJPEG(const uint8_t* bytes, size_t length, QMImageFacts* facts, std::vector<uint8_t>* rgba,
              size_t longest = 0)
{
    jpeg_decompress_struct info;
    JpegError error;
    std::vector<uint8_t> row;
    info.err = qm_codec::QuietJpegErrors(error);
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(length));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    facts->width = info.image_width;
    facts->height = info.image_height;
    bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    facts->model = cmyk ? "CMYK" : info.jpeg_color_space == JCS_GRAYSCALE ? "Gray" : "RGB";
    if (info.density_unit == 1 || info.density_unit == 2) {
        double scale = info.density_unit == 2 ? 2.54 : 1.0;
        facts->dpiX = info.X_density * scale;
        facts->dpiY = info.Y_density * scale;
    }
    if (rgba == nullptr) {
        jpeg_destroy_decompress(&info);
        return true;
    }
    // A picture too big to decode whole is refused even when a shrunk decode would fit: a
    // thumbnail costs no more than it did and refuses what the picture refuses.
    if (!SizeAllowed(facts->width, facts->height)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    size_t longer = facts->width > facts->height ? facts->width : facts->height;
    unsigned shrink = 1;
    while (longest > 0 && shrink < 8 && longer / (shrink * 2) >= longest)
        shrink *= 2;
    info.scale_num = 1;
    info.scale_denom = shrink;
    jpeg_calc_output_dimensions(&info);
    facts->width = info.output_width;
    facts->height = info.output_height;
    // Other than CMYK, the library writes the RGBA rows itself (opaque alpha), straight into
    // the picture: no row copy and no loop over the pixels of our own.
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    const unsigned flip = qm_codec::JpegInkFlip(info);
    rgba->resize(facts->width * facts->height * 4);
    if (cmyk)
        row.resize(static_cast<size_t>(info.output_width) * info.output_components);
    while (info.output_scanline < info.output_height) {
        size_t y = info.output_scanline;
        uint8_t* out = rgba->data() + y * facts->width * 4;
        JSAMPROW rows[1] = {cmyk ? row.data() : out};
        if (jpeg_read_scanlines(&info, rows, 1) != 1)
            break;
        if (!cmyk)
            continue;
        qm_codec::CmykToRgba(row.data(), out, facts->width, flip);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// --- TIFF over a memory stream

bool ReadTIFF(const uint8_t* bytes, size_t length, QMImageFacts* facts, std::vector<uint8_t>* rgba)
{
    qm_codec::TiffStream stream{bytes, static_cast<toff_t>(length), 0};
    TIFF* tif = qm_codec::OpenTiff(stream);
    if (tif == nullptr)
        return false;
    uint32_t width = 0, height = 0;
    uint16_t photometric = PHOTOMETRIC_RGB, unit = RESUNIT_INCH, extraCount = 0;
    uint16_t* extra = nullptr;
    float xres = 0, yres = 0;
    bool ok = TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) == 1 && TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height) == 1;
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    facts->width = width;
    facts->height = height;
    facts->model = photometric == PHOTOMETRIC_SEPARATED                                           ? "CMYK"
                   : photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE ? "Gray"
                                                                                                     : "RGB";
    facts->hasAlpha = extraCount > 0;
    if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres) == 1 && TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yres) == 1 &&
        unit != RESUNIT_NONE) {
        double scale = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
        facts->dpiX = xres * scale;
        facts->dpiY = yres * scale;
    }
    if (ok && rgba != nullptr) {
        // libtiff packs each pixel as R in the low byte up to A in the high one (associated, that
        // is premultiplied, alpha): on a little-endian machine that is RGBA in memory, so it
        // writes straight into the picture; elsewhere the bytes are put in order one by one.
        ok = SizeAllowed(width, height);
        size_t count = ok ? static_cast<size_t>(width) * height : 0;
        if (ok && std::endian::native == std::endian::little) {
            rgba->resize(count * 4);
            ok = TIFFReadRGBAImageOriented(tif, width, height, reinterpret_cast<uint32_t*>(rgba->data()),
                                           ORIENTATION_TOPLEFT, 0) == 1;
        } else if (ok) {
            std::vector<uint32_t> raster(count);
            ok = TIFFReadRGBAImageOriented(tif, width, height, raster.data(), ORIENTATION_TOPLEFT, 0) == 1;
            rgba->resize(count * 4);
            for (size_t i = 0; ok && i < count; ++i) {
                uint32_t v = raster[i];
                (*rgba)[i * 4] = static_cast<uint8_t>(TIFFGetR(v));
                (*rgba)[i * 4 + 1] = static_cast<uint8_t>(TIFFGetG(v));
                (*rgba)[i * 4 + 2] = static_cast<uint8_t>(TIFFGetB(v));
                (*rgba)[i * 4 + 3] = static_cast<uint8_t>(TIFFGetA(v));
            }
        }
    }
    TIFFClose(tif);
    return ok;
}

bool ProbePDF(const uint8_t* bytes, size_t length, QMImageFacts* facts)
{
    CFDataRef data = CFDataCreate(nullptr, bytes, static_cast<CFIndex>(length));
    CGDataProviderRef provider = CGDataProviderCreateWithCFData(data);
    if (data != nullptr)
        CFRelease(data);
    CGPDFDocumentRef doc = CGPDFDocumentCreateWithProvider(provider);
    CGDataProviderRelease(provider);
    CGPDFPageRef page = CGPDFDocumentGetPage(doc, 1);
    bool ok = page != nullptr;
    if (ok) {
        CGRect box = CGPDFPageGetBoxRect(page, kCGPDFMediaBox);
        facts->width = box.size.width > 0 && box.size.width < 1e9 ? static_cast<size_t>(box.size.width) : 0;
        facts->height = box.size.height > 0 && box.size.height < 1e9 ? static_cast<size_t>(box.size.height) : 0;
        facts->dpiX = facts->dpiY = 72.0;
    }
    CGPDFDocumentRelease(doc);
    return ok;
}

// --- Writers

void Put16LE(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32LE(std::vector<uint8_t>& out, uint32_t v)
{
    Put16LE(out, v & 0xFFFF);
    Put16LE(out, v >> 16);
}

void Put16BE(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void Put32BE(std::vector<uint8_t>& out, uint32_t v)
{
    Put16BE(out, v >> 16);
    Put16BE(out, v & 0xFFFF);
}

void PutRectBE(std::vector<uint8_t>& out, uint32_t bottom, uint32_t right)
{
    Put16BE(out, 0);
    Put16BE(out, 0);
    Put16BE(out, bottom);
    Put16BE(out, right);
}

}  // namespace

QMImageKind QMImageKindOf(const uint8_t* bytes, size_t length)
{
    if (bytes == nullptr)
        return QMImageKind::Unknown;
    if (length >= 8 && memcmp(bytes, "\x89PNG\r\n\x1a\n", 8) == 0)
        return QMImageKind::PNG;
    if (length >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return QMImageKind::JPEG;
    if (length >= 4 && (memcmp(bytes, "II*\0", 4) == 0 || memcmp(bytes, "MM\0*", 4) == 0))
        return QMImageKind::TIFF;
    if (length >= 5 && memcmp(bytes, "%PDF-", 5) == 0)
        return QMImageKind::PDF;
    return QMImageKind::Unknown;
}

bool QMProbeImage(const uint8_t* bytes, size_t length, QMImageFacts* facts)
{
    *facts = QMImageFacts();
    facts->kind = QMImageKindOf(bytes, length);
    switch (facts->kind) {
    case QMImageKind::PNG: return ProbePNG(bytes, length, facts);
    case QMImageKind::JPEG: return ReadJPEG(bytes, length, facts, nullptr);
    case QMImageKind::TIFF: return ReadTIFF(bytes, length, facts, nullptr);
    case QMImageKind::PDF: return ProbePDF(bytes, length, facts);
    default: return false;
    }
}

CGImageRef QMDecodeImage(const uint8_t* bytes, size_t length, size_t longest)
{
    QMImageFacts facts;
    std::vector<uint8_t> rgba;
    switch (QMImageKindOf(bytes, length)) {
    case QMImageKind::PNG:
        return DecodePNG(bytes, length);
    case QMImageKind::JPEG:
        if (!ReadJPEG(bytes, length, &facts, &rgba, longest))
            return nullptr;
        return QMCGImageCreateRGBA(facts.width, facts.height, std::move(rgba), kCGImageAlphaNone);
    case QMImageKind::TIFF:
        if (!ReadTIFF(bytes, length, &facts, &rgba))
            return nullptr;
        return QMCGImageCreateRGBA(facts.width, facts.height, std::move(rgba),
                                   facts.hasAlpha ? kCGImageAlphaPremultipliedLast : kCGImageAlphaNone);
    default:
        return nullptr;
    }
}

std::vector<uint8_t> QMImageRGBOverWhite(CGImageRef image)
{
    size_t w = CGImageGetWidth(image), h = CGImageGetHeight(image);
    const uint8_t* px = QMCGImageGetRGBA(image);
    std::vector<uint8_t> rgb;
    if (px == nullptr)
        return rgb;
    rgb.resize(w * h * 3);
    for (size_t i = 0; i < w * h; ++i) {
        unsigned a = px[i * 4 + 3];
        for (int c = 0; c < 3; ++c)
            rgb[i * 3 + c] = static_cast<uint8_t>(px[i * 4 + c] + (255 - a));  // premultiplied over white
    }
    return rgb;
}

bool QMEncodeJPEG(CGImageRef image, int quality, std::vector<uint8_t>& out)
{
    std::vector<uint8_t> rgb = QMImageRGBOverWhite(image);
    if (rgb.empty())
        return false;
    jpeg_compress_struct info;
    JpegError error;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    info.err = qm_codec::QuietJpegErrors(error);
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_compress(&info);
        free(buffer);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(CGImageGetWidth(image));
    info.image_height = static_cast<JDIMENSION>(CGImageGetHeight(image));
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    info.density_unit = 1;
    info.X_density = info.Y_density = 72;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[1] = {rgb.data() + static_cast<size_t>(info.next_scanline) * info.image_width * 3};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    out.assign(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    free(buffer);
    return true;
}

bool QMEncodeBMP(CGImageRef image, std::vector<uint8_t>& out)
{
    std::vector<uint8_t> rgb = QMImageRGBOverWhite(image);
    size_t w = CGImageGetWidth(image), h = CGImageGetHeight(image);
    size_t rowBytes = (w * 3 + 3) & ~size_t(3);
    if (rgb.empty() || rowBytes * h > 0x7FFFFFFF - 54)
        return false;
    out.clear();
    out.push_back('B');
    out.push_back('M');
    Put32LE(out, static_cast<uint32_t>(54 + rowBytes * h));
    Put32LE(out, 0);
    Put32LE(out, 54);
    Put32LE(out, 40);
    Put32LE(out, static_cast<uint32_t>(w));
    Put32LE(out, static_cast<uint32_t>(h));  // positive: bottom row first
    Put16LE(out, 1);
    Put16LE(out, 24);
    Put32LE(out, 0);
    Put32LE(out, static_cast<uint32_t>(rowBytes * h));
    Put32LE(out, 2835);  // 72 dpi in pixels per metre
    Put32LE(out, 2835);
    Put32LE(out, 0);
    Put32LE(out, 0);
    for (size_t y = h; y-- > 0;) {
        const uint8_t* row = rgb.data() + y * w * 3;
        for (size_t x = 0; x < w; ++x) {
            out.push_back(row[x * 3 + 2]);
            out.push_back(row[x * 3 + 1]);
            out.push_back(row[x * 3]);
        }
        out.resize(out.size() + (rowBytes - w * 3), 0);
    }
    return true;
}

bool QMEncodePICT(CGImageRef image, std::vector<uint8_t>& out)
{
    std::vector<uint8_t> rgb = QMImageRGBOverWhite(image);
    size_t w = CGImageGetWidth(image), h = CGImageGetHeight(image);
    // QuickDraw coordinates and row lengths are 16-bit: rows of 4 x width bytes under 0x4000.
    if (rgb.empty() || w >= 0x1000 || h > 0x7FFF)
        return false;
    uint32_t W = static_cast<uint32_t>(w), H = static_cast<uint32_t>(h);
    out.assign(512, 0);  // the file header, unused
    Put16BE(out, 0);     // picture size, set at the end
    PutRectBE(out, H, W);
    Put16BE(out, 0x0011);  // version 2
    Put16BE(out, 0x02FF);
    Put16BE(out, 0x0C00);  // header: extended version 2 at 72 dpi
    Put16BE(out, 0xFFFE);
    Put16BE(out, 0);
    Put32BE(out, 0x00480000);
    Put32BE(out, 0x00480000);
    PutRectBE(out, H, W);
    Put32BE(out, 0);
    Put16BE(out, 0x0001);  // clip region: the frame
    Put16BE(out, 10);
    PutRectBE(out, H, W);
    Put16BE(out, 0x009A);  // DirectBitsRect
    Put32BE(out, 0x000000FF);
    Put16BE(out, 0x8000 | (W * 4));  // a pixel map's row bytes
    PutRectBE(out, H, W);
    Put16BE(out, 0);           // version
    Put16BE(out, 1);           // pack type 1: rows stored unpacked
    Put32BE(out, 0);           // pack size
    Put32BE(out, 0x00480000);  // 72 dpi
    Put32BE(out, 0x00480000);
    Put16BE(out, 16);  // direct pixels
    Put16BE(out, 32);  // bits a pixel
    Put16BE(out, 3);   // components
    Put16BE(out, 8);   // bits a component
    Put32BE(out, 0);
    Put32BE(out, 0);
    Put32BE(out, 0);
    PutRectBE(out, H, W);  // source
    PutRectBE(out, H, W);  // destination
    Put16BE(out, 0);       // srcCopy
    for (size_t i = 0; i < w * h; ++i) {
        out.push_back(0);
        out.push_back(rgb[i * 3]);
        out.push_back(rgb[i * 3 + 1]);
        out.push_back(rgb[i * 3 + 2]);
    }
    Put16BE(out, 0x00FF);  // end of picture
    size_t pictureSize = out.size() - 512;
    out[512] = static_cast<uint8_t>(pictureSize >> 8);
    out[513] = static_cast<uint8_t>(pictureSize);
    return true;
}
