// QMImageFit.cpp — pictures decoded straight to the size they are shown at: the rows a reader
// hands out are averaged into the smaller picture as they come, so that a large picture costs
// the small one and a row (a band of rows for some TIFFs) instead of a bitmap of its full size.
// Everything a decode changes after its setjmp lives in a job object outside the function's
// frame, so that a jump back from a library error finds it as it was left.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jerror.h>

#include "ImageIO/QMCodecKit.h"
#include "ImageIO/QMImageCodecs.h"

namespace {

// Averages the pixels of a part of a picture (all of it, or a rectangle of its pixels) into a
// smaller picture: each pixel of the small picture is the mean of the source pixels of its
// box, in premultiplied RGBA. Source pixels come a row (or a row of one pass of an interlaced
// picture) at a time, in any order; each must come once, and those outside the part are
// passed over.
class Shrinker {
public:
    // False when the part is empty or not within the source, or the small picture is empty,
    // above kQMMaxFitPixels or larger than the part along an axis, or so much smaller that the
    // sums of a box could overflow.
    bool Start(size_t sourceWidth, size_t sourceHeight, size_t left, size_t top, size_t right, size_t bottom,
               size_t width, size_t height)
    {
        if (left >= right || top >= bottom || right > sourceWidth || bottom > sourceHeight)
            return false;
        const size_t partWidth = right - left, partHeight = bottom - top;
        if (width == 0 || height == 0 || width > partWidth || height > partHeight || width > kQMMaxFitPixels / height)
            return false;
        mSourceWidth = sourceWidth;
        mSourceHeight = sourceHeight;
        mLeft = left;
        mTop = top;
        mRight = right;
        mBottom = bottom;
        mWidth = width;
        mHeight = height;
        mAdded = 0;
        // Part column x falls in box column floor(x * width / partWidth): box column k starts
        // at ceil(k * partWidth / width). The same along the rows.
        mColumnStart.resize(width + 1);
        for (size_t k = 0; k <= width; ++k)
            mColumnStart[k] = (k * partWidth + width - 1) / width;
        mRowStart.resize(height + 1);
        for (size_t k = 0; k <= height; ++k)
            mRowStart[k] = (k * partHeight + height - 1) / height;
        const size_t widest = (partWidth + width - 1) / width, tallest = (partHeight + height - 1) / height;
        if (widest * tallest > UINT32_MAX / 255)
            return false;
        mSums.assign(width * height * 4, 0);
        return true;
    }

    // `count` premultiplied RGBA pixels of source row y, the first at column x, the next ones
    // every `step` columns.
    void Add(size_t y, size_t x, size_t step, const uint8_t* rgba, size_t count)
    {
        if (y >= mSourceHeight || count == 0 || x + (count - 1) * step >= mSourceWidth || y < mTop || y >= mBottom)
            return;
        const size_t partWidth = mRight - mLeft;
        uint32_t* row = mSums.data() + ((y - mTop) * mHeight / (mBottom - mTop)) * mWidth * 4;
        if (step == 1) {
            // The pixels of the part, each box's in one run summed apart from the others: a
            // large picture drawn small has many pixels a box.
            const size_t first = std::max(x, mLeft), end = std::min(x + count, mRight);
            if (first >= end)
                return;
            rgba += (first - x) * 4;
            mAdded += end - first;
            size_t box = (first - mLeft) * mWidth / partWidth;
            for (size_t at = first - mLeft; at < end - mLeft; ++box) {
                const size_t stop = std::min(end - mLeft, mColumnStart[box + 1]);
                uint32_t r = 0, g = 0, b = 0, a = 0;
                for (; at < stop; ++at, rgba += 4) {
                    r += rgba[0];
                    g += rgba[1];
                    b += rgba[2];
                    a += rgba[3];
                }
                uint32_t* sum = row + box * 4;
                sum[0] += r;
                sum[1] += g;
                sum[2] += b;
                sum[3] += a;
            }
            return;
        }
        for (size_t k = 0; k < count; ++k, x += step, rgba += 4) {
            if (x < mLeft || x >= mRight)
                continue;
            const size_t at = x - mLeft;
            size_t box = at * mWidth / partWidth;
            while (at >= mColumnStart[box + 1])
                ++box;
            uint32_t* sum = row + box * 4;
            sum[0] += rgba[0];
            sum[1] += rgba[1];
            sum[2] += rgba[2];
            sum[3] += rgba[3];
            ++mAdded;
        }
    }

    // The source row after the part's last: a reader that gives rows in order may stop there.
    size_t RowsNeeded() const { return mBottom; }

    // The small picture; null unless every pixel of the part was added.
    CGImageRef Finish(CGImageAlphaInfo alpha) const
    {
        if (mAdded != (mRight - mLeft) * (mBottom - mTop))
            return nullptr;
        std::vector<uint8_t> rgba(mWidth * mHeight * 4);
        for (size_t ty = 0; ty < mHeight; ++ty) {
            const size_t rows = mRowStart[ty + 1] - mRowStart[ty];
            for (size_t tx = 0; tx < mWidth; ++tx) {
                const uint32_t area = static_cast<uint32_t>(rows * (mColumnStart[tx + 1] - mColumnStart[tx]));
                const size_t at = (ty * mWidth + tx) * 4;
                for (size_t c = 0; c < 4; ++c)
                    rgba[at + c] = static_cast<uint8_t>((mSums[at + c] + area / 2) / area);
            }
        }
        return QMCGImageCreateRGBA(mWidth, mHeight, std::move(rgba), alpha);
    }

private:
    size_t mSourceWidth = 0, mSourceHeight = 0;
    size_t mLeft = 0, mTop = 0, mRight = 0, mBottom = 0;   // the part, in source pixels
    size_t mWidth = 0, mHeight = 0;
    size_t mAdded = 0;
    std::vector<size_t> mColumnStart, mRowStart;   // each box's first part column (row), then the end
    std::vector<uint32_t> mSums;                   // four a pixel of the small picture
};

// The source pixels a part given as fractions covers, along one axis of `size` pixels: from
// the pixel the part begins in to the one it ends in, at least one.
void PartPixels(double from, double to, size_t size, size_t& first, size_t& end)
{
    from = std::clamp(from, 0.0, 1.0);
    to = std::clamp(to, from, 1.0);
    first = std::min(static_cast<size_t>(std::floor(from * static_cast<double>(size))), size - 1);
    end = std::clamp(static_cast<size_t>(std::ceil(to * static_cast<double>(size))), first + 1, size);
}

// What a decode keeps while the library runs: the part and size asked for, the shrinker, a
// row, the sizes found.
struct FitJob {
    size_t maxWidth = 0, maxHeight = 0;
    QMImageRegion region;     // the part asked for
    QMImageRegion decoded;    // the part decoded: the pixels that region covers
    Shrinker shrinker;
    std::vector<uint8_t> row;
    std::vector<uint8_t> inks;   // a CMYK row before it is turned into RGBA
    bool alpha = false;

    // The part's pixels of a source of width x height, and the size to shrink them to: along
    // each axis the part's own, or the most asked for where the part is larger.
    bool Start(size_t width, size_t height)
    {
        size_t left = 0, right = 0, top = 0, bottom = 0;
        PartPixels(region.left, region.right, width, left, right);
        PartPixels(region.top, region.bottom, height, top, bottom);
        decoded = {static_cast<double>(left) / width, static_cast<double>(top) / height,
                   static_cast<double>(right) / width, static_cast<double>(bottom) / height};
        return shrinker.Start(width, height, left, top, right, bottom, std::min(right - left, maxWidth),
                              std::min(bottom - top, maxHeight));
    }
};

// The source's size: it is never held whole, so it may be far larger than a bitmap may be.
bool SourceAllowed(size_t width, size_t height)
{
    return width > 0 && height > 0 && width <= kQMMaxFitRowPixels && height <= kQMMaxFitSourcePixels / width;
}

void Premultiply(uint8_t* rgba, size_t count)
{
    for (size_t i = 0; i < count; ++i, rgba += 4) {
        const unsigned a = rgba[3];
        if (a == 255)
            continue;
        for (int c = 0; c < 3; ++c)
            rgba[c] = static_cast<uint8_t>((rgba[c] * a + 127) / 255);
    }
}

// --- PNG: the classic interface, a row of a pass at a time

struct PngSource {
    const uint8_t* bytes;
    size_t length;
    size_t at;
};

void PngReadData(png_structp png, png_bytep out, size_t n)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (n > source->length - source->at)
        png_error(png, "cut short");
    memcpy(out, source->bytes + source->at, n);
    source->at += n;
}

void PngFail(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void PngQuiet(png_structp, png_const_charp) {}

// The rows of each pass (one pass when the picture is not interlaced) into the shrinker.
void ReadPngPasses(png_structp png, size_t width, size_t height, bool interlaced, FitJob& job)
{
    for (int pass = 0; pass < (interlaced ? 7 : 1); ++pass) {
        const size_t columns = interlaced ? PNG_PASS_COLS(width, pass) : width;
        // Rows in order end with the part's last; the passes of an interlaced picture each
        // run down the whole of it.
        const size_t rows = interlaced ? PNG_PASS_ROWS(height, pass) : std::min(height, job.shrinker.RowsNeeded());
        if (columns == 0 || rows == 0)
            continue;   // the library skips an empty pass itself
        const size_t x = interlaced ? PNG_PASS_START_COL(pass) : 0, y = interlaced ? PNG_PASS_START_ROW(pass) : 0;
        const size_t xStep = interlaced ? size_t(1) << PNG_PASS_COL_SHIFT(pass) : 1;
        const size_t yStep = interlaced ? size_t(1) << PNG_PASS_ROW_SHIFT(pass) : 1;
        for (size_t r = 0; r < rows; ++r) {
            png_read_row(png, job.row.data(), nullptr);
            if (job.alpha)
                Premultiply(job.row.data(), columns);   // else every pixel is opaque
            job.shrinker.Add(y + r * yStep, x, xStep, job.row.data(), columns);
        }
    }
}

bool ReadPngToFit(const uint8_t* bytes, size_t length, FitJob* job)
{
    PngSource source{bytes, length, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, PngQuiet);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, PngReadData);
    png_read_info(png, info);
    const size_t width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    const int colour = png_get_color_type(png, info);
    job->alpha = (colour & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // Every kind as 8-bit RGBA: palettes and small greys expanded, transparency as alpha.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    bool ok = SourceAllowed(width, height) && png_get_rowbytes(png, info) == width * 4 && job->Start(width, height);
    if (ok) {
        job->row.resize(width * 4);
        ReadPngPasses(png, width, height, png_get_interlace_type(png, info) == PNG_INTERLACE_ADAM7, *job);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return ok;
}

// --- JPEG: shrunk by the library as far as keeps the size asked for, then averaged

// libjpeg's errors as the kit sets them up, and a note of a picture whose data ended early
// (which the library fills out with grey and goes on).
struct FitJpegError : qm_codec::JpegError {
    bool cutShort = false;
};

void NoteCutShort(j_common_ptr info, int level)
{
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        static_cast<FitJpegError*>(reinterpret_cast<qm_codec::JpegError*>(info->err))->cutShort = true;
}

bool ReadJpegToFit(const uint8_t* bytes, size_t length, FitJob* job)
{
    jpeg_decompress_struct info;
    FitJpegError error;
    info.err = qm_codec::QuietJpegErrors(error);
    error.mgr.emit_message = NoteCutShort;
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(length));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || !SourceAllowed(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // The part asked for, in the picture's own pixels, and the size it is shrunk to.
    size_t left = 0, right = 0, top = 0, bottom = 0;
    PartPixels(job->region.left, job->region.right, info.image_width, left, right);
    PartPixels(job->region.top, job->region.bottom, info.image_height, top, bottom);
    const size_t partWidth = right - left, partHeight = bottom - top;
    const size_t wantWidth = std::min(partWidth, job->maxWidth), wantHeight = std::min(partHeight, job->maxHeight);
    // The library shrinks by whole blocks, which need not line up with the boxes of the size
    // asked for: it shrinks only as far as leaves the part twice that size, so that the boxes'
    // mean takes most of the shrinking, and only by a factor the sides are multiples of (a
    // last block cut short would come out as wide as the others, moving every box after it).
    unsigned shrink = 1;
    for (unsigned next = 2; next <= 8; next *= 2) {
        if (info.image_width % next != 0 || info.image_height % next != 0 || partWidth / next < 2 * wantWidth ||
            partHeight / next < 2 * wantHeight)
            break;
        shrink = next;
    }
    info.scale_num = 1;
    info.scale_denom = shrink;
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    const size_t width = info.output_width, height = info.output_height;
    if (!job->Start(width, height)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    job->row.resize(width * 4);
    job->inks.resize(cmyk ? width * 4 : 0);
    const unsigned flip = qm_codec::JpegInkFlip(info);
    const size_t needed = std::min(height, job->shrinker.RowsNeeded());
    while (info.output_scanline < needed) {
        const size_t y = info.output_scanline;
        JSAMPROW rows[1] = {cmyk ? job->inks.data() : job->row.data()};
        if (jpeg_read_scanlines(&info, rows, 1) != 1)
            break;
        if (cmyk)
            qm_codec::CmykToRgba(job->inks.data(), job->row.data(), width, flip);
        job->shrinker.Add(y, 0, 1, job->row.data(), width);
    }
    // Rows after the part are not read: the decompression is given up rather than finished.
    if (info.output_scanline == info.output_height)
        jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return !error.cutShort;
}

// --- TIFF: plain 8-bit strips a row at a time; anything else through the RGBA reader in bands

struct TiffLayout {
    uint16_t samples = 1, bits = 8, planar = PLANARCONFIG_CONTIG, photometric = PHOTOMETRIC_RGB, compression = 1;
    uint16_t orientation = ORIENTATION_TOPLEFT, inkSet = INKSET_CMYK, extraCount = 0;
    uint16_t* extra = nullptr;
};

TiffLayout LayoutOf(TIFF* tif)
{
    TiffLayout l;
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &l.samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &l.bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &l.planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &l.compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &l.orientation);
    TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &l.inkSet);
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &l.extraCount, &l.extra);
    if (TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &l.photometric) != 1)
        l.photometric = 0xFFFF;
    return l;
}

// The colour samples of a pixel in the row reader's forms: grey, RGB or CMYK; 0 for others.
uint16_t ColourSamples(const TiffLayout& l)
{
    switch (l.photometric) {
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE:
        return 1;
    case PHOTOMETRIC_RGB:
        return 3;
    case PHOTOMETRIC_SEPARATED:
        return l.inkSet == INKSET_CMYK && l.samples == 4 ? 4 : 0;
    default:
        return 0;
    }
}

// Strips of 8-bit samples of one plane, upright, not JPEG-coded, with at most one extra sample.
bool RowReaderTakes(TIFF* tif, const TiffLayout& l)
{
    const uint16_t colour = ColourSamples(l);
    return TIFFIsTiled(tif) == 0 && l.bits == 8 && l.planar == PLANARCONFIG_CONTIG && colour != 0 &&
           (l.samples == colour || (colour != 4 && l.samples == colour + 1)) && l.orientation == ORIENTATION_TOPLEFT &&
           l.compression != COMPRESSION_JPEG && l.compression != COMPRESSION_OJPEG;
}

// One row of samples as premultiplied RGBA. An extra sample is alpha: premultiplied already
// unless it says it is not (as the library's RGBA reader takes it).
void SamplesToRgba(const uint8_t* in, uint8_t* out, size_t width, const TiffLayout& l)
{
    const uint16_t colour = ColourSamples(l);
    if (colour == 4) {
        qm_codec::CmykToRgba(in, out, width, 255);   // ink amounts, 255 full ink
        return;
    }
    const bool alpha = l.samples > colour;
    const bool straight = alpha && l.extraCount > 0 && l.extra[0] == EXTRASAMPLE_UNASSALPHA;
    const uint8_t invert = l.photometric == PHOTOMETRIC_MINISWHITE ? 0xFF : 0;
    for (size_t x = 0; x < width; ++x, in += l.samples, out += 4) {
        out[0] = static_cast<uint8_t>(in[0] ^ invert);
        out[1] = colour == 3 ? in[1] : out[0];
        out[2] = colour == 3 ? in[2] : out[0];
        out[3] = alpha ? in[colour] : 255;
    }
    if (straight)
        Premultiply(out - width * 4, width);
}

bool ReadTiffRows(TIFF* tif, size_t width, size_t height, const TiffLayout& l, FitJob& job)
{
    if (static_cast<size_t>(TIFFScanlineSize(tif)) != width * l.samples)
        return false;
    job.inks.resize(width * l.samples);
    job.row.resize(width * 4);
    for (size_t y = 0, needed = std::min(height, job.shrinker.RowsNeeded()); y < needed; ++y) {
        if (TIFFReadScanline(tif, job.inks.data(), static_cast<uint32_t>(y), 0) != 1)
            return false;
        SamplesToRgba(job.inks.data(), job.row.data(), width, l);
        job.shrinker.Add(y, 0, 1, job.row.data(), width);
    }
    return true;
}

// The library's RGBA reader, a band of rows at a time, upright: a picture stored upside down
// comes out of each band's rows in reverse.
bool ReadTiffBands(TIFF* tif, size_t width, size_t height, FitJob& job)
{
    char message[1024];
    TIFFRGBAImage image;
    if (TIFFRGBAImageOK(tif, message) != 1 || TIFFRGBAImageBegin(&image, tif, 0, message) != 1)
        return false;
    image.req_orientation = ORIENTATION_TOPLEFT;
    const bool upsideDown = image.orientation == ORIENTATION_BOTLEFT || image.orientation == ORIENTATION_BOTRIGHT ||
                            image.orientation == ORIENTATION_LEFTBOT || image.orientation == ORIENTATION_RIGHTBOT;
    constexpr size_t kBandPixels = size_t(1) << 20;
    const size_t band = std::max<size_t>(1, kBandPixels / width);
    std::vector<uint32_t> raster(width * std::min(band, height));
    job.row.resize(width * 4);
    bool ok = true;
    for (size_t top = 0; ok && top < height; top += band) {
        const size_t rows = std::min(band, height - top);
        image.row_offset = static_cast<int>(top);
        image.col_offset = 0;
        ok = TIFFRGBAImageGet(&image, raster.data(), static_cast<uint32_t>(width), static_cast<uint32_t>(rows)) == 1;
        for (size_t r = 0; ok && r < rows; ++r) {
            const uint32_t* in = raster.data() + r * width;
            for (size_t x = 0; x < width; ++x) {
                job.row[x * 4] = static_cast<uint8_t>(TIFFGetR(in[x]));
                job.row[x * 4 + 1] = static_cast<uint8_t>(TIFFGetG(in[x]));
                job.row[x * 4 + 2] = static_cast<uint8_t>(TIFFGetB(in[x]));
                job.row[x * 4 + 3] = static_cast<uint8_t>(TIFFGetA(in[x]));
            }
            const size_t y = upsideDown ? height - top - rows + r : top + r;
            job.shrinker.Add(y, 0, 1, job.row.data(), width);
        }
    }
    TIFFRGBAImageEnd(&image);
    return ok;
}

bool ReadTiffToFit(const uint8_t* bytes, size_t length, FitJob& job)
{
    qm_codec::TiffStream stream{bytes, static_cast<toff_t>(length), 0};
    TIFF* tif = qm_codec::OpenTiff(stream);
    if (tif == nullptr)
        return false;
    uint32_t width = 0, height = 0;
    bool ok = TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) == 1 && TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height) == 1 &&
              SourceAllowed(width, height) && job.Start(width, height);
    if (ok) {
        const TiffLayout layout = LayoutOf(tif);
        job.alpha = layout.extraCount > 0;
        ok = RowReaderTakes(tif, layout) ? ReadTiffRows(tif, width, height, layout, job)
                                         : ReadTiffBands(tif, width, height, job);
    }
    TIFFClose(tif);
    return ok;
}

}  // namespace

CGImageRef QMDecodeImageToFit(const uint8_t* bytes, size_t length, size_t maxWidth, size_t maxHeight)
{
    return QMDecodeImageRegionToFit(bytes, length, QMImageRegion{}, maxWidth, maxHeight, nullptr);
}

CGImageRef QMDecodeImageRegionToFit(const uint8_t* bytes, size_t length, const QMImageRegion& region, size_t maxWidth,
                                    size_t maxHeight, QMImageRegion* decoded)
{
    if (bytes == nullptr || maxWidth == 0 || maxHeight == 0 || maxWidth > kQMMaxFitPixels / maxHeight ||
        !(region.left < region.right) || !(region.top < region.bottom))
        return nullptr;
    FitJob job;
    job.maxWidth = maxWidth;
    job.maxHeight = maxHeight;
    job.region = region;
    bool ok = false;
    switch (QMImageKindOf(bytes, length)) {
    case QMImageKind::PNG:
        ok = ReadPngToFit(bytes, length, &job);
        break;
    case QMImageKind::JPEG:
        ok = ReadJpegToFit(bytes, length, &job);
        break;
    case QMImageKind::TIFF:
        ok = ReadTiffToFit(bytes, length, job);
        break;
    default:
        break;
    }
    CGImageRef image = ok ? job.shrinker.Finish(job.alpha ? kCGImageAlphaPremultipliedLast : kCGImageAlphaNone) : nullptr;
    if (image != nullptr && decoded != nullptr)
        *decoded = job.decoded;
    return image;
}
