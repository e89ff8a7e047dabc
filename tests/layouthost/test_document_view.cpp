// test_document_view.cpp — the document window's content: the spread drawn as pixels with each
// picture scaled into its frame from its file or embedded bytes, a grey box with the file's
// name where a picture cannot be shown, pictures decoded once at the size they are drawn and
// again when their file changes; the pictures decoded to fit (every format the readers take,
// against the mean of the whole picture's pixels), within a small memory; the window that
// shows the view and takes its document's new name.
#include "lh_test_support.h"

#include <cairo.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>

#include <Carbon/Carbon.h>

#include "HIToolbox/testing_render.h"
#include "ImageIO/QMImageCodecs.h"
#include "fifo_guard.h"
#include "image_fixtures.h"
#include "layouthost/LHDocumentView.h"
#include "layouthost/LHSession.h"

namespace {

// RGBA pixels (straight or premultiplied alike: the test pictures are opaque), rows top first.
struct Pixels {
    long width = 0, height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* At(long x, long y) const { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
};

Pixels OfImage(CGImageRef image)
{
    Pixels p;
    if (image == nullptr)
        return p;
    p.width = static_cast<long>(CGImageGetWidth(image));
    p.height = static_cast<long>(CGImageGetHeight(image));
    const uint8_t* px = QMCGImageGetRGBA(image);
    p.rgba.assign(px, px + p.width * p.height * 4);
    return p;
}

// The picture of the bytes decoded whole; no pixels when it cannot be.
Pixels WholePixels(const std::vector<uint8_t>& bytes)
{
    CGImageRef whole = QMDecodeImage(bytes.data(), bytes.size());
    Pixels p = OfImage(whole);
    CGImageRelease(whole);
    return p;
}

// The mean of the picture's pixels over each box of a width x height grid: the picture as it
// should look at that size.
Pixels AreaMean(const Pixels& from, long width, long height)
{
    Pixels out;
    out.width = width;
    out.height = height;
    out.rgba.resize(static_cast<size_t>(width) * height * 4);
    for (long ty = 0; ty < height; ++ty)
        for (long tx = 0; tx < width; ++tx) {
            long x0 = (tx * from.width + width - 1) / width, x1 = ((tx + 1) * from.width + width - 1) / width;
            long y0 = (ty * from.height + height - 1) / height, y1 = ((ty + 1) * from.height + height - 1) / height;
            double sum[4] = {};
            for (long y = y0; y < y1; ++y)
                for (long x = x0; x < x1; ++x)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += from.At(x, y)[c];
            for (int c = 0; c < 4; ++c)
                out.rgba[(static_cast<size_t>(ty) * width + tx) * 4 + c] =
                    static_cast<uint8_t>(std::lround(sum[c] / ((x1 - x0) * (y1 - y0))));
        }
    return out;
}

// The picture grown to width x height, each pixel read between the four nearest (pixel centres
// on pixel centres), as a smooth picture is drawn larger.
Pixels Grown(const Pixels& from, long width, long height)
{
    Pixels out;
    out.width = width;
    out.height = height;
    out.rgba.resize(static_cast<size_t>(width) * height * 4);
    auto at = [&](long x, long y, int c) {
        return static_cast<double>(from.At(std::clamp(x, 0L, from.width - 1), std::clamp(y, 0L, from.height - 1))[c]);
    };
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x) {
            const double sx = (x + 0.5) * from.width / width - 0.5, sy = (y + 0.5) * from.height / height - 0.5;
            const long x0 = static_cast<long>(std::floor(sx)), y0 = static_cast<long>(std::floor(sy));
            const double fx = sx - x0, fy = sy - y0;
            for (int c = 0; c < 4; ++c)
                out.rgba[(static_cast<size_t>(y) * width + x) * 4 + c] = static_cast<uint8_t>(std::lround(
                    (at(x0, y0, c) * (1 - fx) + at(x0 + 1, y0, c) * fx) * (1 - fy) +
                    (at(x0, y0 + 1, c) * (1 - fx) + at(x0 + 1, y0 + 1, c) * fx) * fy));
        }
    return out;
}

// The picture as it should look at width x height: the mean of its pixels where it is
// larger, grown where it is smaller (the test pictures are one or the other both ways).
Pixels AtSize(const Pixels& from, long width, long height)
{
    return from.width >= width ? AreaMean(from, width, height) : Grown(from, width, height);
}

// The mean difference of the colour channels over a region of a and the whole of b (the
// region's size), leaving `inset` pixels at each edge.
double MeanDifference(const Pixels& a, long left, long top, const Pixels& b, long inset)
{
    double sum = 0;
    long n = 0;
    for (long y = inset; y < b.height - inset; ++y)
        for (long x = inset; x < b.width - inset; ++x, ++n)
            for (int c = 0; c < 3; ++c)
                sum += std::abs(int(a.At(left + x, top + y)[c]) - int(b.At(x, y)[c]));
    return n == 0 ? 1e9 : sum / (3.0 * n);
}

// A gradient different along both axes and for each seed, opaque.
auto Gradient(int width, int height, int seed)
{
    return [=](int x, int y, uint8_t* c) {
        c[0] = static_cast<uint8_t>(x * 255 / (width - 1));
        c[1] = static_cast<uint8_t>(y * 255 / (height - 1));
        c[2] = static_cast<uint8_t>((seed * 80 + (x + y) * 128 / (width + height)) & 255);
        c[3] = 255;
    };
}

bool WritePng(const std::string& path, int width, int height, int seed)
{
    return img_test::WritePNG(path, width, height, PNG_COLOR_TYPE_RGBA,
                              img_test::Pixels(width, height, 4, Gradient(width, height, seed)), 72);
}

std::vector<uint8_t> FileBytes(const std::string& path)
{
    std::string s = qm_test::ReadFileBytes(path);
    return std::vector<uint8_t>(s.begin(), s.end());
}

// A view 346 x 469 pixels fits the 595 x 842 point page at half size with its 24 pixels of
// room: pasteboard point (x, y) lands on pixel (24 + x / 2, 24 + y / 2).
constexpr long kViewWidth = 346, kViewHeight = 469;
constexpr long kRoom = 24;

// A document of one page with one frame at (100, 200)-(500, 600) points, 200 x 200 pixels
// from (74, 124), whose picture fills it: the link given as its XML. With imageInner the
// picture takes those bounds instead (left, top, right, bottom in the frame's own points,
// whose origin is the frame's centre).
std::string OneFrameDocument(const std::string& link, const std::string& imageInner = "")
{
    const std::string frame = imageInner.empty()
                                  ? "<frame uid=\"40\" layer=\"10\" bounds=\"200 100 600 500\"><image uid=\"41\">"
                                  : "<frame uid=\"40\" layer=\"10\" bounds=\"200 100 600 500\" inner=\"-200 -200 200 200\" "
                                    "matrix=\"1 0 0 1 300 400\"><image uid=\"41\" inner=\"" +
                                        imageInner + "\" matrix=\"1 0 0 1 0 0\">";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<document name=\"View.lhd\" nextUID=\"100\">\n"
           "  <layers><layer uid=\"10\" name=\"Pictures\" visible=\"1\" locked=\"0\"/></layers>\n"
           "  <spreads><spread uid=\"30\"><page uid=\"31\" w=\"595\" h=\"842\"/>\n    " +
           frame + link + "</image></frame>\n  </spread></spreads>\n</document>\n";
}

constexpr long kFrameLeft = kRoom + 50, kFrameTop = kRoom + 100, kFrameSide = 200;

class DocumentView : public lh_test::HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        ASSERT_TRUE(mDir.Make("lhview", qm_test::TestTempBase()));
    }

    std::string Path(const std::string& name) const { return mDir.Path() + "/" + name; }

    // Opens the document of one frame linked to the path (embedded with its bytes when given).
    lh::Database* OpenLinkedTo(const std::string& path, const std::string& embedded = "", const std::string& imageInner = "")
    {
        std::string link = "<link uid=\"42\" path=\"" + path + "\"" +
                           (embedded.empty() ? std::string() : " embedded=\"1\" data=\"" + embedded + "\"") + "/>";
        qm_test::WriteFileBytes(Path("View.lhd"), OneFrameDocument(link, imageInner));
        std::string error;
        lh::Database* db = lh::Application::Get().OpenDocument(Path("View.lhd"), &error);
        EXPECT_NE(db, nullptr) << error;
        return db;
    }

    // Opens the document of one frame linked to a picture: the document, its window and the
    // size of the window's content.
    void OpenWindowOfOneFrame(lh::Database*& db, WindowRef& window, long& width, long& height)
    {
        ASSERT_TRUE(WritePng(Path("pic.png"), 80, 80, 1));
        db = OpenLinkedTo(Path("pic.png"));
        ASSERT_NE(db, nullptr);
        window = lh::Application::Get().PlatformWindowOf(db);
        ASSERT_NE(window, nullptr);
        Rect content{};
        GetWindowBounds(window, kWindowContentRgn, &content);
        width = content.right - content.left;
        height = content.bottom - content.top;
    }

    // The document's view drawn at width x height.
    Pixels ViewAt(lh::Database* db, long width, long height)
    {
        Pixels p;
        p.width = width;
        p.height = height;
        const lh::LayoutView* view = lh::Application::Get().ViewOf(db);
        EXPECT_TRUE(view != nullptr && lh::DrawLayoutView(*db, *view, width, height, p.rgba));
        return p;
    }

    Pixels Draw(lh::Database* db) { return ViewAt(db, kViewWidth, kViewHeight); }

    qm_test::TempFolder mDir;
};

std::string Hex(const std::vector<uint8_t>& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// The frame's 200 x 200 pixels show the picture at that size, whichever reader and wherever
// its bytes come from: shrunk from 400 x 300, or grown from 50 x 40.
TEST_F(DocumentView, EachPictureIsScaledIntoItsFrame)
{
    ASSERT_TRUE(WritePng(Path("big.png"), 400, 300, 1));
    ASSERT_TRUE(WritePng(Path("small.png"), 50, 40, 2));
    ASSERT_TRUE(img_test::WriteBytes(Path("photo.jpg"),
                                     img_test::JPEGBytes(400, 300, 3, img_test::Pixels(400, 300, 3, Gradient(400, 300, 3)), 72)));
    ASSERT_TRUE(img_test::WriteTIFF(Path("scan.tif"), 300, 400, img_test::Pixels(300, 400, 3, Gradient(300, 400, 4)), 72));
    const std::vector<uint8_t> stamp = FileBytes(Path("small.png"));
    struct Case {
        const char* what;
        std::string path, embedded;
        std::string file;   // what is drawn
        double most;        // mean difference allowed
    } const cases[] = {
        {"PNG shrunk", Path("big.png"), "", Path("big.png"), 2},
        {"PNG grown", Path("small.png"), "", Path("small.png"), 6},
        {"JPEG", Path("photo.jpg"), "", Path("photo.jpg"), 4},
        {"TIFF", Path("scan.tif"), "", Path("scan.tif"), 2},
        {"embedded, its file gone", Path("gone.png"), Hex(stamp), Path("small.png"), 6},
    };
    for (const Case& c : cases) {
        lh_testing::ResetHost();
        lh::Database* db = OpenLinkedTo(c.path, c.embedded);
        ASSERT_NE(db, nullptr) << c.what;
        Pixels view = Draw(db);
        std::vector<uint8_t> bytes = FileBytes(c.file);
        CGImageRef whole = QMDecodeImage(bytes.data(), bytes.size());
        Pixels want = AtSize(OfImage(whole), kFrameSide, kFrameSide);
        CGImageRelease(whole);
        EXPECT_LT(MeanDifference(view, kFrameLeft, kFrameTop, want, 3), c.most) << c.what;
        // Outside the frame the page is white.
        EXPECT_EQ(view.At(kFrameLeft - 10, kFrameTop + 100)[0], 255) << c.what;
    }
}

// The ink of a name drawn as the view draws it: its width in pixels.
double NameWidth(const std::string& name)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(s);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 11);
    cairo_text_extents_t e;
    cairo_text_extents(cr, name.c_str(), &e);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return e.width;
}

// A picture that cannot be shown is a grey box with its file's name in the middle, and a
// reader never waits on what stands at the path.
TEST_F(DocumentView, APictureThatCannotBeShownIsAGreyBoxWithItsFilesName)
{
    qm_test::WriteFileBytes(Path("damaged.png"), std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x10\0", 20));
    ASSERT_EQ(mkdir(Path("folder.png").c_str(), 0755), 0);
    qm_test::FifoGuard fifo(Path("fifo.png"));
    ASSERT_TRUE(fifo.Made());
    for (const char* name : {"missing-lighthouse.jpg", "damaged.png", "folder.png", "fifo.png"}) {
        lh_testing::ResetHost();
        lh::Database* db = OpenLinkedTo(Path(name));
        ASSERT_NE(db, nullptr) << name;
        Pixels view = Draw(db);
        long grey = 0, inkLeft = kViewWidth, inkRight = -1;
        for (long y = kFrameTop + 2; y < kFrameTop + kFrameSide - 2; ++y)
            for (long x = kFrameLeft + 2; x < kFrameLeft + kFrameSide - 2; ++x) {
                const uint8_t* p = view.At(x, y);
                if (p[0] == 0xB4 && p[1] == 0xB4 && p[2] == 0xB4)
                    ++grey;
                else if (p[0] < 0x90) {
                    EXPECT_NEAR(y, kFrameTop + kFrameSide / 2, 9) << name << ": ink away from the middle line";
                    inkLeft = std::min(inkLeft, x);
                    inkRight = std::max(inkRight, x);
                }
            }
        EXPECT_GT(grey, 196 * 196 * 9 / 10) << name;
        EXPECT_NEAR(inkRight - inkLeft + 1, NameWidth(name), 2.5) << name;
        EXPECT_NEAR((inkLeft + inkRight) / 2.0, kFrameLeft + kFrameSide / 2.0, 2.5) << name << ": centred";
    }
    EXPECT_FALSE(fifo.Fired());
}

// A picture is decoded once at the size it is drawn: a view drawn again takes the kept one,
// a file changed in place is read again and shows its new picture.
TEST_F(DocumentView, APictureIsDecodedOnceUntilItsFileChanges)
{
    ASSERT_TRUE(WritePng(Path("pic.png"), 400, 300, 1));
    lh::Database* db = OpenLinkedTo(Path("pic.png"));
    ASSERT_NE(db, nullptr);
    lh_testing::ResetDocumentPictures();
    Draw(db);
    EXPECT_EQ(lh_testing::DocumentPictureDecodes(), 1);
    Draw(db);
    EXPECT_EQ(lh_testing::DocumentPictureDecodes(), 1) << "drawn again from the kept picture";

    ASSERT_TRUE(WritePng(Path("pic.png"), 400, 300, 3));
    struct timespec later[2] = {{0, UTIME_OMIT}, {2000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, Path("pic.png").c_str(), later, 0), 0);
    Pixels view = Draw(db);
    EXPECT_EQ(lh_testing::DocumentPictureDecodes(), 2);
    std::vector<uint8_t> bytes = FileBytes(Path("pic.png"));
    CGImageRef whole = QMDecodeImage(bytes.data(), bytes.size());
    EXPECT_LT(MeanDifference(view, kFrameLeft, kFrameTop, AreaMean(OfImage(whole), kFrameSide, kFrameSide), 3), 2);
    CGImageRelease(whole);
}

// A picture written anew within the same second at the same size is a new picture: the file's
// time, to the nanosecond, tells the two apart, and the view shows the second.
TEST_F(DocumentView, APictureRewrittenInTheSameSecondShowsAnew)
{
    const uint8_t first[3] = {20, 120, 220}, second[3] = {230, 90, 10};
    auto write = [&](const uint8_t rgb[3], long nanoseconds) {
        const std::vector<uint8_t> px =
            img_test::Pixels(64, 64, 3, [&](int, int, uint8_t* c) { std::copy(rgb, rgb + 3, c); });
        if (!img_test::WriteTIFF(Path("pic.tif"), 64, 64, px, 72))
            return false;
        const struct timespec at[2] = {{0, UTIME_OMIT}, {1700000000, nanoseconds}};
        return utimensat(AT_FDCWD, Path("pic.tif").c_str(), at, 0) == 0;
    };
    auto frameColour = [&](lh::Database* db) {
        Pixels view = Draw(db);
        const uint8_t* p = view.At(kFrameLeft + kFrameSide / 2, kFrameTop + kFrameSide / 2);
        return std::vector<int>{p[0], p[1], p[2]};
    };
    ASSERT_TRUE(write(first, 100));
    const off_t size = qm_test::ReadFileBytes(Path("pic.tif")).size();
    lh::Database* db = OpenLinkedTo(Path("pic.tif"));
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(frameColour(db), (std::vector<int>{first[0], first[1], first[2]}));
    ASSERT_TRUE(write(second, 200));
    ASSERT_EQ(static_cast<off_t>(qm_test::ReadFileBytes(Path("pic.tif")).size()), size) << "the same size";
    EXPECT_EQ(frameColour(db), (std::vector<int>{second[0], second[1], second[2]}));
}

// A PNG file being written with the library: Begin writes its header (with the palette's
// colours for a palette picture), the caller its rows, End the rest.
struct PngWriter {
    FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;

    bool Begin(const std::string& path, int width, int height, int depth, int colourType, int interlace,
               const std::vector<png_color>& palette = {})
    {
        file = fopen(path.c_str(), "wb");
        if (file == nullptr)
            return false;
        png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        info = png_create_info_struct(png);
        png_init_io(png, file);
        png_set_IHDR(png, info, width, height, depth, colourType, interlace, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        if (!palette.empty())
            png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
        png_set_compression_level(png, 1);
        png_write_info(png, info);
        return true;
    }

    bool End()
    {
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        return fclose(file) == 0;
    }
};

// A picture of two colours, side x side pixels of one bit each: the columns left of `split`
// take the palette's first colour, the others its second. Written a row at a time, 20,000
// pixels square take a few kilobytes on disk.
bool WriteTwoColourPng(const std::string& path, int side, const uint8_t left[3], const uint8_t right[3], int split)
{
    PngWriter writer;
    if (!writer.Begin(path, side, side, 1, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                      {{left[0], left[1], left[2]}, {right[0], right[1], right[2]}}))
        return false;
    std::vector<uint8_t> row((static_cast<size_t>(side) + 7) / 8, 0);
    for (int x = split; x < side; ++x)
        row[static_cast<size_t>(x) / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    for (int y = 0; y < side; ++y)
        png_write_row(writer.png, row.data());
    return writer.End();
}

bool WriteOneColourPng(const std::string& path, int side, const uint8_t rgb[3])
{
    return WriteTwoColourPng(path, side, rgb, rgb, side);
}

// A picture far larger than any bitmap the host makes whole (20,000 pixels square, 400
// million pixels) is drawn, not shown as the grey box of a picture that cannot be shown:
// scaled into its frame, it is read row by row at the frame's size; placed at its own size
// (20,000 points, far larger than the view), the part the frame shows is read at the size it
// is drawn, in its place: its first 200 columns of one colour, the next of the other.
TEST_F(DocumentView, AHugePictureIsDrawnAtTheSizeItIsDrawn)
{
    const uint8_t rust[3] = {200, 60, 30}, teal[3] = {20, 140, 150};
    ASSERT_TRUE(WriteTwoColourPng(Path("huge.png"), 20000, rust, teal, 200));
    // What the frame shows: a colour for each of its columns of pixels.
    auto columns = [&](const Pixels& view, long splitAt) {
        long other = 0;
        for (long y = kFrameTop + 2; y < kFrameTop + kFrameSide - 2; ++y)
            for (long x = kFrameLeft + 2; x < kFrameLeft + kFrameSide - 2; ++x) {
                if (x >= splitAt - 2 && x <= splitAt + 2)
                    continue;   // the edge between the colours, smoothed
                const uint8_t* want = x < splitAt ? rust : teal;
                const uint8_t* p = view.At(x, y);
                other += std::abs(p[0] - want[0]) > 1 || std::abs(p[1] - want[1]) > 1 || std::abs(p[2] - want[2]) > 1;
            }
        return other;
    };
    struct Case {
        const char* what;
        std::string imageInner;
        long splitAt;   // the view's column where the second colour begins
    } const cases[] = {
        // 20,000 pixels into 200: a pixel of the view is a box of 100 columns, the first two rust.
        {"scaled into its frame", "", kFrameLeft + 2},
        // A point a pixel: the frame's 400 points show the first 400 columns, at half size.
        {"at its own size", "-200 -200 19800 19800", kFrameLeft + 100},
    };
    for (const Case& c : cases) {
        lh_testing::ResetHost();
        lh::Database* db = OpenLinkedTo(Path("huge.png"), "", c.imageInner);
        ASSERT_NE(db, nullptr) << c.what;
        EXPECT_EQ(columns(Draw(db), c.splitAt), 0) << c.what << ": pixels of the frame not of the picture";
    }
}

// --- Pictures decoded to fit

bool WriteInterlacedPng(const std::string& path, int width, int height)
{
    std::vector<uint8_t> px = img_test::Pixels(width, height, 4, Gradient(width, height, 5));
    PngWriter writer;
    if (!writer.Begin(path, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_ADAM7))
        return false;
    std::vector<png_bytep> rows;
    for (int y = 0; y < height; ++y)
        rows.push_back(px.data() + static_cast<size_t>(y) * width * 4);
    png_write_image(writer.png, rows.data());
    return writer.End();
}

// A TIFF in LZW-coded tiles, or stored from its bottom row up: both go through the library's
// RGBA reader.
bool WriteOddTiff(const std::string& path, int width, int height, bool tiled)
{
    std::vector<uint8_t> px = img_test::Pixels(width, height, 3, Gradient(width, height, 6));
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (tif == nullptr)
        return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    bool ok = true;
    if (tiled) {
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, 16);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, 16);
        std::vector<uint8_t> tile(16 * 16 * 3);
        for (int ty = 0; ok && ty < height; ty += 16)
            for (int tx = 0; ok && tx < width; tx += 16) {
                std::fill(tile.begin(), tile.end(), 0);
                for (int y = ty; y < std::min(height, ty + 16); ++y)
                    for (int x = tx; x < std::min(width, tx + 16); ++x)
                        for (int c = 0; c < 3; ++c)
                            tile[((y - ty) * 16 + (x - tx)) * 3 + c] = px[(static_cast<size_t>(y) * width + x) * 3 + c];
                ok = TIFFWriteTile(tif, tile.data(), tx, ty, 0, 0) >= 0;
            }
    } else {
        // Rows stored bottom first, as the orientation tag says: the picture reads upright.
        TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_BOTLEFT);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 7);
        for (int y = 0; ok && y < height; ++y)
            ok = TIFFWriteScanline(tif, px.data() + static_cast<size_t>(height - 1 - y) * width * 3, y, 0) == 1;
    }
    TIFFClose(tif);
    return ok;
}

class FittedDecode : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mDir.Make("lhfit", qm_test::TestTempBase())); }
    std::string Path(const std::string& name) const { return mDir.Path() + "/" + name; }
    // A picture of each kind and layout the readers take, w x h pixels of gradients (blocks.jpg
    // 256 x 128): PNGs in RGBA, grey and interlaced, JPEGs in RGB and CMYK, TIFFs in strips,
    // tiles and upside down.
    void WriteEveryKind(int w, int h)
    {
    ASSERT_TRUE(WritePng(Path("rgba.png"), w, h, 1));
    ASSERT_TRUE(img_test::WritePNG(Path("grey.png"), w, h, PNG_COLOR_TYPE_GRAY,
                                   img_test::Pixels(w, h, 1, Gradient(w, h, 2)), 0));
    ASSERT_TRUE(WriteInterlacedPng(Path("interlaced.png"), w, h));
    ASSERT_TRUE(img_test::WriteBytes(Path("rgb.jpg"), img_test::JPEGBytes(w, h, 3, img_test::Pixels(w, h, 3, Gradient(w, h, 3)), 0)));
    ASSERT_TRUE(img_test::WriteBytes(Path("cmyk.jpg"), img_test::JPEGBytes(w, h, 4, img_test::Pixels(w, h, 4, Gradient(w, h, 4)), 0)));
    ASSERT_TRUE(img_test::WriteBytes(Path("blocks.jpg"),
                                     img_test::JPEGBytes(256, 128, 3, img_test::Pixels(256, 128, 3, Gradient(256, 128, 7)), 0)));
    ASSERT_TRUE(img_test::WriteTIFF(Path("strips.tif"), w, h, img_test::Pixels(w, h, 3, Gradient(w, h, 5)), 72));
    ASSERT_TRUE(WriteOddTiff(Path("tiles.tif"), w, h, true));
    ASSERT_TRUE(WriteOddTiff(Path("upside.tif"), w, h, false));
    }
    qm_test::TempFolder mDir;
};

// Every kind the readers take comes out at the size asked for, each pixel the mean of the
// whole picture's pixels it covers; along an axis where the picture is smaller it keeps its
// own size.
TEST_F(FittedDecode, EachReaderShrinksToTheMeanOfThePixels)
{
    const int w = 123, h = 77;
    ASSERT_NO_FATAL_FAILURE(WriteEveryKind(w, h));
    struct Case {
        const char* file;
        double most;   // the library's own shrinking of a JPEG (sides of whole blocks) is near the mean
    } const cases[] = {
        {"rgba.png", 0.5}, {"grey.png", 0.5}, {"interlaced.png", 0.5}, {"rgb.jpg", 1}, {"cmyk.jpg", 1}, {"blocks.jpg", 4},
        {"strips.tif", 0.5}, {"tiles.tif", 0.5}, {"upside.tif", 0.5},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = FileBytes(Path(c.file));
        const Pixels full = WholePixels(bytes);
        ASSERT_GT(full.width, 0) << c.file;
        for (auto [mw, mh] : {std::pair<size_t, size_t>{30, 20}, {61, 500}, {7, 3}}) {
            CGImageRef fitted = QMDecodeImageToFit(bytes.data(), bytes.size(), mw, mh);
            ASSERT_NE(fitted, nullptr) << c.file << " at " << mw << "x" << mh;
            Pixels got = OfImage(fitted);
            CGImageRelease(fitted);
            const long ww = std::min<long>(full.width, static_cast<long>(mw)), wh = std::min<long>(full.height, static_cast<long>(mh));
            ASSERT_EQ(got.width, ww) << c.file;
            ASSERT_EQ(got.height, wh) << c.file;
            EXPECT_LE(MeanDifference(got, 0, 0, AreaMean(full, ww, wh), 0), c.most) << c.file << " at " << mw << "x" << mh;
        }
    }
}

// The pixels of a part of a picture: columns left to right, rows top to bottom.
Pixels Crop(const Pixels& from, long left, long top, long right, long bottom)
{
    Pixels out;
    out.width = right - left;
    out.height = bottom - top;
    for (long y = top; y < bottom; ++y)
        out.rgba.insert(out.rgba.end(), from.At(left, y), from.At(right, y));
    return out;
}

// A part of a picture, from every reader, comes out as that part of the whole picture at the
// size asked for; the part decoded is the one asked for widened to whole pixels (of the
// library's shrunk picture, for a JPEG it shrinks).
TEST_F(FittedDecode, APartComesOutAsThatPartOfTheWholePicture)
{
    ASSERT_NO_FATAL_FAILURE(WriteEveryKind(123, 77));
    const QMImageRegion region{0.25, 0.1, 0.7, 0.95};
    struct Case {
        const char* file;
        QMImageRegion decoded;   // the part decoded
        double most;
    } const cases[] = {
        // Columns 30 to 87 of 123 (0.25 x 123 = 30.75, 0.7 x 123 = 86.1), rows 7 to 74 of 77.
        {"rgba.png", {30.0 / 123, 7.0 / 77, 87.0 / 123, 74.0 / 77}, 0.5},
        {"interlaced.png", {30.0 / 123, 7.0 / 77, 87.0 / 123, 74.0 / 77}, 0.5},
        {"rgb.jpg", {30.0 / 123, 7.0 / 77, 87.0 / 123, 74.0 / 77}, 1},
        {"strips.tif", {30.0 / 123, 7.0 / 77, 87.0 / 123, 74.0 / 77}, 0.5},
        {"tiles.tif", {30.0 / 123, 7.0 / 77, 87.0 / 123, 74.0 / 77}, 0.5},
        {"upside.tif", {30.0 / 123, 7.0 / 77, 87.0 / 123, 74.0 / 77}, 0.5},
        // Shrunk by the library to 128 x 64 first: columns 32 to 90, rows 6 to 61 of those.
        {"blocks.jpg", {32.0 / 128, 6.0 / 64, 90.0 / 128, 61.0 / 64}, 4},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = FileBytes(Path(c.file));
        const Pixels full = WholePixels(bytes);
        ASSERT_GT(full.width, 0) << c.file;
        QMImageRegion decoded{};
        CGImageRef part = QMDecodeImageRegionToFit(bytes.data(), bytes.size(), region, 20, 15, &decoded);
        ASSERT_NE(part, nullptr) << c.file;
        Pixels got = OfImage(part);
        CGImageRelease(part);
        EXPECT_DOUBLE_EQ(decoded.left, c.decoded.left) << c.file;
        EXPECT_DOUBLE_EQ(decoded.top, c.decoded.top) << c.file;
        EXPECT_DOUBLE_EQ(decoded.right, c.decoded.right) << c.file;
        EXPECT_DOUBLE_EQ(decoded.bottom, c.decoded.bottom) << c.file;
        ASSERT_EQ(got.width, 20) << c.file;
        ASSERT_EQ(got.height, 15) << c.file;
        const Pixels want = Crop(full, std::lround(decoded.left * full.width), std::lround(decoded.top * full.height),
                                 std::lround(decoded.right * full.width), std::lround(decoded.bottom * full.height));
        EXPECT_LE(MeanDifference(got, 0, 0, AreaMean(want, 20, 15), 0), c.most) << c.file;
    }
    // A part smaller than the size asked for keeps its own; an empty one gives none.
    std::vector<uint8_t> bytes = FileBytes(Path("rgba.png"));
    CGImageRef small = QMDecodeImageRegionToFit(bytes.data(), bytes.size(), {0.5, 0.5, 0.52, 0.53}, 100, 100, nullptr);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(CGImageGetWidth(small), 3u) << "columns 61 to 64";
    EXPECT_EQ(CGImageGetHeight(small), 3u) << "rows 38 to 41";
    CGImageRelease(small);
    EXPECT_EQ(QMDecodeImageRegionToFit(bytes.data(), bytes.size(), {0.5, 0.5, 0.5, 0.6}, 10, 10, nullptr), nullptr);
}

// Bytes no reader takes whole, and sizes it must not make, give no picture.
TEST_F(FittedDecode, DamagedPicturesAndRefusedSizesGiveNone)
{
    ASSERT_TRUE(WritePng(Path("p.png"), 64, 64, 1));
    ASSERT_TRUE(img_test::WriteBytes(Path("p.jpg"), img_test::JPEGBytes(64, 64, 3, img_test::Pixels(64, 64, 3, Gradient(64, 64, 1)), 0)));
    ASSERT_TRUE(img_test::WriteTIFF(Path("p.tif"), 64, 64, img_test::Pixels(64, 64, 3, Gradient(64, 64, 1)), 72));
    for (const char* file : {"p.png", "p.jpg", "p.tif"}) {
        std::vector<uint8_t> bytes = FileBytes(Path(file));
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() * 2 / 3));
        EXPECT_EQ(QMDecodeImageToFit(cut.data(), cut.size(), 32, 32), nullptr) << file << " cut short";
        EXPECT_EQ(QMDecodeImageToFit(bytes.data(), bytes.size(), 0, 32), nullptr) << file;
        EXPECT_EQ(QMDecodeImageToFit(bytes.data(), bytes.size(), kQMMaxFitPixels, 2), nullptr) << file;
        CGImageRef fine = QMDecodeImageToFit(bytes.data(), bytes.size(), 32, 32);
        EXPECT_NE(fine, nullptr) << file;
        CGImageRelease(fine);
    }
    const uint8_t garbage[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 1, 2, 3};
    EXPECT_EQ(QMDecodeImageToFit(garbage, sizeof garbage, 8, 8), nullptr);
    // A source's rows are held whole: one wider than kQMMaxFitRowPixels gives none, however
    // few its pixels; one of that width gives a picture.
    for (const int width : {static_cast<int>(kQMMaxFitRowPixels), static_cast<int>(kQMMaxFitRowPixels) + 1}) {
        const std::string png = Path("wide.png"), tif = Path("wide.tif");
        ASSERT_TRUE(WritePng(png, width, 2, 1));
        ASSERT_TRUE(img_test::WriteTIFF(tif, width, 2, img_test::Pixels(width, 2, 3, Gradient(width, 2, 1)), 72));
        for (const std::string& file : {png, tif}) {
            std::vector<uint8_t> bytes = FileBytes(file);
            CGImageRef wide = QMDecodeImageToFit(bytes.data(), bytes.size(), 32, 32);
            EXPECT_EQ(wide != nullptr, width == static_cast<int>(kQMMaxFitRowPixels)) << file << " " << width << " x 2";
            CGImageRelease(wide);
        }
    }
}

// By how many bytes a decode of the file grows the peak memory of a process that does nothing
// else (lh_decode_peak: whole, or to fit width x height); -1 when it could not be measured. A
// process of its own starts from its own heap: a child forked from this one would start
// from whatever the tests before left free but resident here, and a decode that takes that
// memory again grows nothing.
long DecodePeakGrowth(const std::string& file, const std::vector<std::string>& how, const std::string& out)
{
    std::vector<std::string> args = {LH_DECODE_PEAK_PROGRAM, file};
    args.insert(args.end(), how.begin(), how.end());
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, LH_DECODE_PEAK_PROGRAM, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    const std::string printed = qm_test::ReadFileBytes(out);
    return printed.empty() ? -1 : std::atol(printed.c_str());
}

// A large picture drawn small costs the small picture, not a bitmap of its full size: a
// 4096 x 4096 PNG (64 MB as pixels) drawn at 64 x 64, and one of 20,000 x 20,000 (1.6 GB as
// pixels, more than any bitmap is ever made of) at 200 x 200.
TEST_F(FittedDecode, ALargePictureDrawnSmallNeverTakesItsFullSize)
{
    const int side = 4096;
    ASSERT_TRUE(img_test::WritePNG(Path("large.png"), side, side, PNG_COLOR_TYPE_GRAY,
                                   img_test::Pixels(side, side, 1, [](int x, int y, uint8_t* c) { c[0] = (x ^ y) & 0xF0; }), 0));
    const uint8_t grey[3] = {90, 90, 90};
    ASSERT_TRUE(WriteOneColourPng(Path("huge.png"), 20000, grey));
    const long whole = DecodePeakGrowth(Path("large.png"), {"whole"}, Path("whole.txt"));
    EXPECT_GE(whole, 48L << 20) << "the measure sees a full decode";
    const struct {
        const char* file;
        const char *width, *height;
    } fitted[] = {{"large.png", "64", "64"}, {"huge.png", "200", "200"}};
    for (const auto& f : fitted) {
        const long growth = DecodePeakGrowth(Path(f.file), {f.width, f.height}, Path("fitted.txt"));
        EXPECT_GE(growth, 0) << f.file;
        EXPECT_LT(growth, 8L << 20) << f.file;
    }
}

// --- The window

// How many pixels of the window's content differ in colour from the view's.
long DifferingPixels(const qm_testing::WindowImage& image, const Pixels& view)
{
    long differ = 0;
    for (long y = 0; y < view.height; ++y)
        for (long x = 0; x < view.width; ++x) {
            const uint32_t p = image.AtContent(x, y);
            const uint8_t* q = view.At(x, y);
            differ += ((p >> 16) & 0xFF) != q[0] || ((p >> 8) & 0xFF) != q[1] || (p & 0xFF) != q[2];
        }
    return differ;
}

// A document's window shows its view, and a save under a new name retitles it.
TEST_F(DocumentView, TheDocumentWindowShowsTheViewAndTakesTheSavedName)
{
    lh::Database* db = nullptr;
    WindowRef window = nullptr;
    long width = 0, height = 0;
    ASSERT_NO_FATAL_FAILURE(OpenWindowOfOneFrame(db, window, width, height));
    qm_testing::WindowImage image;
    ASSERT_TRUE(qm_testing::RenderWindow(window, image));
    const Pixels view = ViewAt(db, width, height);
    EXPECT_EQ(DifferingPixels(image, view), 0) << "the window's content is the view";

    std::string error;
    ASSERT_EQ(lh::Application::Get().SaveDocument(db, Path("Renamed.lhd"), &error), lh::kSuccess) << error;
    CFStringRef title = nullptr;
    ASSERT_EQ(CopyWindowTitleAsCFString(window, &title), noErr);
    char text[64] = {};
    CFStringGetCString(title, text, sizeof text, kCFStringEncodingUTF8);
    CFRelease(title);
    EXPECT_STREQ(text, "Renamed.lhd");
}

// A redraw notes the view as an image of the pane's size without painting it (its picture is
// not decoded); a render of the window paints it, from the document as it stands then.
TEST_F(DocumentView, TheViewIsPaintedOnlyWhenTheWindowIsPaintedToPixels)
{
    lh::Database* db = nullptr;
    WindowRef window = nullptr;
    long width = 0, height = 0;
    ASSERT_NO_FATAL_FAILURE(OpenWindowOfOneFrame(db, window, width, height));
    const Rect all{0, 0, static_cast<short>(height), static_cast<short>(width)};
    lh_testing::ResetDocumentPictures();
    qm_testing::ClearDrawLog(window);
    ASSERT_EQ(InvalWindowRect(window, &all), noErr);
    qm_testing::Redraw(window);
    std::vector<std::string> images;
    for (const qm_testing::DrawOp& op : qm_testing::DrawLog(window))
        if (op.kind == "image")
            images.push_back(op.text);
    EXPECT_EQ(images, std::vector<std::string>{std::to_string(width) + "x" + std::to_string(height)});
    EXPECT_EQ(lh_testing::DocumentPictureDecodes(), 0) << "nothing painted for a redraw";

    qm_testing::WindowImage image;
    ASSERT_TRUE(qm_testing::RenderWindow(window, image));
    EXPECT_EQ(lh_testing::DocumentPictureDecodes(), 1) << "the render paints the view";
    const Pixels view = ViewAt(db, width, height);
    EXPECT_EQ(DifferingPixels(image, view), 0) << "the render shows the view";
}

}  // namespace
