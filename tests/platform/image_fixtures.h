// image_fixtures.h — picture files written by the tests themselves with the image libraries:
// PNG, JPEG (grey, RGB, CMYK), TIFF of known size and resolution, a one-page PDF written by
// hand with its cross-reference table, and a tiny EPS.
#pragma once
#include <png.h>
#include <tiffio.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace img_test {

// RGBA pixels, top row first; colour(x, y) fills them.
template <typename Fill>
std::vector<uint8_t> Pixels(int width, int height, int channels, Fill colour)
{
    std::vector<uint8_t> px(static_cast<size_t>(width) * height * channels);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t c[4];
            colour(x, y, c);
            for (int i = 0; i < channels; ++i)
                px[(static_cast<size_t>(y) * width + x) * channels + i] = c[i];
        }
    return px;
}

// A PNG of width x height pixels of `depth` bits, row(y) giving each row's bytes; dpi 0 writes
// no pHYs.
template <typename Row>
bool WritePNGRows(const std::string& path, int width, int height, int depth, int colourType, double dpi, Row row)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, depth, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (dpi > 0) {
        png_uint_32 perMetre = static_cast<png_uint_32>(dpi / 0.0254 + 0.5);
        png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
    }
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<uint8_t*>(row(y)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return fclose(f) == 0;
}

// colourType PNG_COLOR_TYPE_RGBA (4 channels) or PNG_COLOR_TYPE_GRAY (1); dpi 0 writes no pHYs.
inline bool WritePNG(const std::string& path, int width, int height, int colourType, const std::vector<uint8_t>& px,
                     double dpi)
{
    const int channels = colourType == PNG_COLOR_TYPE_RGBA ? 4 : colourType == PNG_COLOR_TYPE_RGB ? 3 : 1;
    return WritePNGRows(path, width, height, 8, colourType, dpi,
                        [&](int y) { return px.data() + static_cast<size_t>(y) * width * channels; });
}

// A picture of one grey, width x height pixels of one bit each at dpi, written a row at a
// time: 20,000 pixels square take some kilobytes on disk and no bitmap of their size here.
inline bool WriteOneBitGreyPNG(const std::string& path, int width, int height, double dpi)
{
    const std::vector<uint8_t> row((static_cast<size_t>(width) + 7) / 8, 0);
    return WritePNGRows(path, width, height, 1, PNG_COLOR_TYPE_GRAY, dpi, [&](int) { return row.data(); });
}

// components 1 grey, 3 RGB, 4 CMYK; dpi 0 writes no density.
inline std::vector<uint8_t> JPEGBytes(int width, int height, int components, const std::vector<uint8_t>& px, int dpi)
{
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&info);
    info.density_unit = dpi > 0 ? 1 : 0;
    info.X_density = info.Y_density = static_cast<UINT16>(dpi > 0 ? dpi : 1);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row[1] = {const_cast<uint8_t*>(px.data()) + static_cast<size_t>(info.next_scanline) * width * components};
        jpeg_write_scanlines(&info, row, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    free(buffer);
    return out;
}

inline bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    // An empty file is written by opening alone: fwrite must not be given a null buffer.
    size_t n = bytes.empty() ? 0 : fwrite(bytes.data(), 1, bytes.size(), f);
    return fclose(f) == 0 && n == bytes.size();
}

inline bool WriteTIFF(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb, float dpi)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (tif == nullptr)
        return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, dpi);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, dpi);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    bool ok = true;
    for (int y = 0; y < height && ok; ++y)
        ok = TIFFWriteScanline(tif, const_cast<uint8_t*>(rgb.data()) + static_cast<size_t>(y) * width * 3, y, 0) == 1;
    TIFFClose(tif);
    return ok;
}

// A PDF of the objects given (numbered from 1; object 1 the catalog), with a correct
// cross-reference table.
inline std::string PDFOf(const std::vector<std::string>& objects)
{
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t off : offsets) {
        char line[24];
        snprintf(line, sizeof line, "%010zu 00000 n \n", off);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

inline std::string Stream(const std::string& dict, const std::string& data)
{
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// One page of width x height points, its lower-left quarter filled red, with an image
// resource in the colour space given (e.g. "/DeviceRGB").
inline std::string OnePagePDF(int width, int height, const std::string& colourSpace, const std::string& pageExtra = "")
{
    std::string content = "1 0 0 rg 0 0 " + std::to_string(width / 2) + " " + std::to_string(height / 2) + " re f\n";
    return PDFOf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(width) + " " + std::to_string(height) +
            "] /Rotate 0 /Resources << /XObject << /Im0 5 0 R >> >> /Contents 4 0 R" + pageExtra + " >>",
        Stream("", content),
        Stream("/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace " + colourSpace + " /BitsPerComponent 8",
               std::string(colourSpace == "/DeviceCMYK" ? 4 : colourSpace == "/DeviceGray" ? 1 : 3, '\x7f')),
    });
}

// A tiny EPS: a blue rectangle filling its bounding box.
inline std::string TinyEPS(int width, int height)
{
    return "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 " + std::to_string(width) + " " + std::to_string(height) +
           "\n%%EndComments\n0 0 1 setrgbcolor 0 0 " + std::to_string(width) + " " + std::to_string(height) +
           " rectfill\nshowpage\n%%EOF\n";
}

}  // namespace img_test
