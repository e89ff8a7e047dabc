// test_example_snapshots.cpp — the windows of the main job on the example, read as pixels from
// the PNG snapshots `layouthost --snapshots` wrote (tests/tools/example_job/run_snapshots.sh
// runs the job and these checks with QM_EXAMPLE_SNAPSHOTS set; without it they skip). Every
// window the job shows has a snapshot; the message box shows its message; the main window's
// logo and picture buttons show the product's pictures, its preview the selected picture,
// nothing of its buttons reaches the column splitter; its list shows ten titled columns and a
// row for each picture, each row's status icon and preview whole at their shape, scroll bars
// with nothing to scroll empty; and the portrait's row, opened, shows its three files with the
// chosen one checked. The document window shows the pictures missing before the job and back
// in their frames after it, and the snapshots tell the job's steps in order.
#include <cairo.h>
#include <dirent.h>
#include <gtest/gtest.h>

#include <Carbon/Carbon.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <map>
#include <string>
#include <vector>

#include "CoreGraphics/CGImage.h"
#include "ImageIO/QMImageCodecs.h"
#include "HIToolbox/testing_render.h"
#include "render_test_support.h"
#include "word_test_support.h"

using qm_test::IsBluish;
using qm_test::IsColoured;
using qm_test::IsInk;

namespace {

// Where the renderer puts the content of a window with a title bar.
constexpr long kContentLeft = 1, kContentTop = 22;

struct Png {
    long width = 0, height = 0;
    std::vector<uint32_t> pixels;   // 0x00RRGGBB of the opaque window
    uint32_t At(long h, long v) const   // content coordinates
    {
        long x = kContentLeft + h, y = kContentTop + v;
        return x < 0 || y < 0 || x >= width || y >= height ? 0 : pixels[static_cast<size_t>(y * width + x)] & 0xFFFFFF;
    }
};

bool LoadPng(const std::string& path, Png& out)
{
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return false;
    }
    out.width = cairo_image_surface_get_width(s);
    out.height = cairo_image_surface_get_height(s);
    int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    out.pixels.resize(static_cast<size_t>(out.width * out.height));
    for (long y = 0; y < out.height; ++y)
        for (long x = 0; x < out.width; ++x)
            out.pixels[static_cast<size_t>(y * out.width + x)] = reinterpret_cast<const uint32_t*>(data + y * stride)[x];
    cairo_surface_destroy(s);
    return true;
}


long Count(const Png& png, long left, long top, long right, long bottom, bool (*test)(uint32_t))
{
    long n = 0;
    for (long v = top; v < bottom; ++v)
        for (long h = left; h < right; ++h)
            n += test(png.At(h, v)) ? 1 : 0;
    return n;
}

bool Near(uint32_t a, uint32_t b, uint32_t tolerance)
{
    auto d = [](uint32_t x, uint32_t y) { return x > y ? x - y : y - x; };
    return d(qm_test::Red(a), qm_test::Red(b)) <= tolerance && d(qm_test::Green(a), qm_test::Green(b)) <= tolerance &&
           d(qm_test::Blue(a), qm_test::Blue(b)) <= tolerance;
}

// A drawing (straight ARGB) laid over a background colour, as it shows in a window.
uint32_t Over(uint32_t argb, uint32_t background)
{
    const uint32_t a = argb >> 24;
    auto mix = [a](uint32_t top, uint32_t under) { return (top * a + under * (255 - a) + 127) / 255; };
    return mix(qm_test::Red(argb), qm_test::Red(background)) << 16 |
           mix(qm_test::Green(argb), qm_test::Green(background)) << 8 | mix(qm_test::Blue(argb), qm_test::Blue(background));
}

// Whether the drawing's part (x, y, w, h) shows in the snapshot at (h, v), over the background.
bool Shows(const Png& png, long h, long v, const qm_testing::WindowImage& drawing, long x, long y, long w, long hgt,
           uint32_t background, uint32_t tolerance)
{
    for (long dy = 0; dy < hgt; ++dy)
        for (long dx = 0; dx < w; ++dx)
            if (!Near(png.At(h + dx, v + dy), Over(drawing.At(x + dx, y + dy), background), tolerance))
                return false;
    return true;
}

// The same over a background that changes from line to line (a button's face), read on each
// line at column `backgroundAt`.
bool ShowsOverRows(const Png& png, long h, long v, const qm_testing::WindowImage& drawing, long backgroundAt,
                   uint32_t tolerance)
{
    for (long dy = 0; dy < drawing.height; ++dy) {
        const uint32_t background = png.At(backgroundAt, v + dy);
        for (long dx = 0; dx < drawing.width; ++dx)
            if (!Near(png.At(h + dx, v + dy), Over(drawing.At(dx, dy), background), tolerance))
                return false;
    }
    return true;
}

// The bounding box of the pixels in the area that differ from the background; w 0 when none.
struct Bounds {
    long left = 0, top = 0, w = 0, h = 0;
};
Bounds InkBounds(const Png& png, long left, long top, long right, long bottom, uint32_t background)
{
    long x0 = right, y0 = bottom, x1 = left - 1, y1 = top - 1;
    for (long v = top; v < bottom; ++v)
        for (long h = left; h < right; ++h)
            if (!Near(png.At(h, v), background, 12)) {
                x0 = std::min(x0, h);
                x1 = std::max(x1, h);
                y0 = std::min(y0, v);
                y1 = std::max(y1, v);
            }
    return x1 < x0 ? Bounds{} : Bounds{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// The list of the main window (item 10 at 60, 10, 400, 680; its header the band of 17 pixels
// on top, rows 16 pixels high below it) as the snapshot shows it: its columns, found by the
// separators the header draws, and its rows.
struct ListGeometry {
    static constexpr long kTop = 60, kLeft = 10, kRight = 680, kBottom = 400, kHeader = 17, kRow = 16;
    std::vector<long> separators;   // the header's separator after each column
    // Column k from its first pixel to the one before its separator.
    long Left(size_t k) const { return k == 0 ? kLeft : separators[k - 1] + 1; }
    long Right(size_t k) const { return k < separators.size() ? separators[k] : kRight; }
    static long RowTop(long row) { return kTop + kHeader + row * kRow; }
};

ListGeometry ListOf(const Png& png)
{
    ListGeometry list;
    for (long h = ListGeometry::kLeft + 1; h < ListGeometry::kRight; ++h)
        if (png.At(h, ListGeometry::kTop + ListGeometry::kHeader / 2) == 0xC8C8C8)
            list.separators.push_back(h);
    return list;
}

// The rows the list shows: those whose first column holds text or a triangle.
long ShownRows(const Png& png, const ListGeometry& list)
{
    long rows = 0;
    while (ListGeometry::RowTop(rows + 1) <= ListGeometry::kBottom - 15 &&
           Count(png, list.Left(0) + 2, ListGeometry::RowTop(rows) + 2, list.Right(0) - 2,
                 ListGeometry::RowTop(rows) + 14, qm_test::IsInk) > 0)
        ++rows;
    return rows;
}

// A picture of the core's resources (the product's pictures, compiled at build time).
Handle CorePicture(short id)
{
    static short file = QMOpenResFileAtPath(QM_CORE_RESOURCES, 1);
    // Each picture is read once and kept for the life of the test program (the table outlives
    // its static objects, so what it holds stays reachable to the end).
    static auto* read = new std::map<short, Handle>;
    if (file <= 0)
        return nullptr;
    if (auto found = read->find(id); found != read->end())
        return found->second;
    short saved = CurResFile();
    UseResFile(file);
    Handle picture = Get1Resource(QMFourChar("PICT"), id);
    UseResFile(saved);
    (*read)[id] = picture;
    return picture;
}

// Where in the cell a picture shows whole, drawn fitted at some size of its own aspect: the
// placement found, or w 0. The size is tried from the cell's height down.
Bounds FindPicture(const Png& png, Handle picture, long left, long top, long right, long bottom, uint32_t background)
{
    if (picture == nullptr || GetHandleSize(picture) < 10)
        return Bounds{};
    // The picture's frame: top, left, bottom, right after its size word.
    auto word = [&](int at) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(*picture);
        return static_cast<long>(bytes[at] << 8 | bytes[at + 1]);
    };
    const long fh = word(6) - word(2), fw = word(8) - word(4);
    if (fh <= 0 || fw <= 0)
        return Bounds{};
    for (long h = bottom - top; h >= 6; --h) {
        const long w = (h * fw + fh / 2) / fh;
        qm_testing::WindowImage drawing;
        if (w < 1 || w > right - left || !qm_testing::RenderPicture(picture, w, h, drawing))
            continue;
        for (long v = top; v + h <= bottom; ++v)
            for (long x = left; x + w <= right; ++x)
                if (Shows(png, x, v, drawing, 0, 0, w, h, background, 24))
                    return Bounds{x, v, w, h};
    }
    return Bounds{};
}

// A place in a window's content, in pixels.
struct Box {
    long left, top, right, bottom;
};

// The picture file's pixels resampled to w x h (bilinear, pixel centres on pixel centres), as
// 0x00RRGGBB; empty when the file cannot be decoded.
std::vector<uint32_t> PictureAt(const std::string& path, long w, long h)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CGImageRef image = QMDecodeImage(bytes.data(), bytes.size());
    std::vector<uint32_t> out;
    if (image == nullptr)
        return out;
    const long iw = static_cast<long>(CGImageGetWidth(image)), ih = static_cast<long>(CGImageGetHeight(image));
    const uint8_t* px = QMCGImageGetRGBA(image);
    auto at = [&](long x, long y, int c) {
        x = std::clamp(x, 0L, iw - 1);
        y = std::clamp(y, 0L, ih - 1);
        return static_cast<double>(px[(y * iw + x) * 4 + c]);
    };
    out.resize(static_cast<size_t>(w * h));
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x) {
            const double sx = (x + 0.5) * iw / w - 0.5, sy = (y + 0.5) * ih / h - 0.5;
            const long x0 = static_cast<long>(std::floor(sx)), y0 = static_cast<long>(std::floor(sy));
            const double fx = sx - x0, fy = sy - y0;
            uint32_t p = 0;
            for (int c = 0; c < 3; ++c) {
                const double v = (at(x0, y0, c) * (1 - fx) + at(x0 + 1, y0, c) * fx) * (1 - fy) +
                                 (at(x0, y0 + 1, c) * (1 - fx) + at(x0 + 1, y0 + 1, c) * fx) * fy;
                p = p << 8 | static_cast<uint32_t>(std::lround(v));
            }
            out[static_cast<size_t>(y * w + x)] = p;
        }
    CGImageRelease(image);
    return out;
}

// The mean difference of the colour channels between a place of the snapshot, less a margin
// of 3 pixels, and the picture resampled to the place's size.
double DifferenceFromPicture(const Png& png, const Box& b, const std::string& picture)
{
    const long w = b.right - b.left, h = b.bottom - b.top;
    std::vector<uint32_t> want = PictureAt(picture, w, h);
    if (want.empty())
        return 1e9;
    double sum = 0;
    long n = 0;
    for (long y = 3; y < h - 3; ++y)
        for (long x = 3; x < w - 3; ++x, ++n) {
            const uint32_t got = png.At(b.left + x, b.top + y), ref = want[static_cast<size_t>(y * w + x)];
            for (int shift : {16, 8, 0})
                sum += std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((ref >> shift) & 0xFF));
        }
    return n == 0 ? 1e9 : sum / (3.0 * n);
}

// The PNG files of a folder, by name: in the order they were written.
std::vector<std::string> PngsIn(const std::string& folder)
{
    std::vector<std::string> files;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0)
                files.push_back(name);
        }
        closedir(d);
    }
    std::sort(files.begin(), files.end());
    return files;
}

class ExampleJobSnapshots : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* folder = std::getenv("QM_EXAMPLE_SNAPSHOTS");
        if (folder == nullptr)
            GTEST_SKIP() << "run by the test example_job_snapshots, which runs the job first";
        mFolder = folder;
        mFiles = PngsIn(mFolder);
    }

    // The files of one dialog, in the order they were written.
    std::vector<std::string> Of(const std::string& dialog) const
    {
        std::vector<std::string> out;
        for (const std::string& f : mFiles)
            if (f.size() > 4 && f.compare(4, dialog.size() + 1, dialog + "-") == 0)
                out.push_back(f);
        return out;
    }

    // The main window's last snapshot after the user's step (the file name's ending).
    Png MainWindowAfter(const std::string& ending, const char* what) const
    {
        Png png;
        for (const std::string& f : Of("20002"))
            if (f.find(ending) != std::string::npos) {
                EXPECT_TRUE(LoadPng(mFolder + "/" + f, png)) << f;
            }
        EXPECT_GT(png.width, 0) << "no snapshot of the main window " << what;
        return png;
    }

    // The main window once the search is done and it waits for the user (the message about
    // the missing picture answered): the list filled, every button on.
    Png MainWindow() const { return MainWindowAfter("-reply-1.png", "waiting for the user"); }

    // The main window when the user has opened the portrait's row.
    Png OpenedRow() const { return MainWindowAfter("-disclose-10.png", "with the portrait's row opened"); }

    // The links of a document, in order: their paths.
    std::vector<std::string> Links(const std::string& path) const
    {
        std::ifstream doc(path);
        std::stringstream text;
        text << doc.rdbuf();
        const std::string lhd = text.str();
        std::vector<std::string> paths;
        for (size_t at = lhd.find("<link "); at != std::string::npos; at = lhd.find("<link ", at + 1)) {
            size_t from = lhd.find(" path=\"", at), end = lhd.find('>', at);
            if (from == std::string::npos || from > end)
                continue;
            from += 7;
            paths.push_back(lhd.substr(from, lhd.find('"', from) - from));
        }
        return paths;
    }

    std::string mFolder;
    std::vector<std::string> mFiles;
};

TEST_F(ExampleJobSnapshots, EveryWindowTheJobShowsHasASnapshotWhenShown)
{
    // The main window and the message box that says the search found no file for a picture.
    for (const char* dialog : {"20002", "30006"}) {
        std::vector<std::string> files = Of(dialog);
        ASSERT_FALSE(files.empty()) << "no snapshot of dialog " << dialog;
        EXPECT_NE(files.front().find("-shown.png"), std::string::npos) << files.front();
        Png png;
        ASSERT_TRUE(LoadPng(mFolder + "/" + files.front(), png)) << files.front();
        EXPECT_GT(png.width, 300);
    }
    // After the user's steps: the answered message and the pressed relink button.
    std::vector<std::string> main = Of("20002");
    EXPECT_TRUE(std::any_of(main.begin(), main.end(), [](const std::string& f) {
        return f.find("-reply-1.png") != std::string::npos;
    }));
    EXPECT_TRUE(std::any_of(main.begin(), main.end(), [](const std::string& f) {
        return f.find("-press-8.png") != std::string::npos;
    }));
}

// The message box about the pictures the search did not find shows its message: item 4
// (16, 64, 100, 404) holds a line of text.
TEST_F(ExampleJobSnapshots, TheMessageBoxShowsItsMessage)
{
    std::vector<std::string> files = Of("30006");
    ASSERT_FALSE(files.empty()) << "no snapshot of the message box";
    Png png;
    ASSERT_TRUE(LoadPng(mFolder + "/" + files.front(), png)) << files.front();
    EXPECT_GT(Count(png, 68, 19, 400, 97, IsInk), 150) << files.front();
}

TEST_F(ExampleJobSnapshots, MainWindowShowsTheProductsPictures)
{
    Png png = MainWindow();
    // Item 1, the logo (top 10, left 10, bottom 50, right 200): the mark and the name.
    EXPECT_GT(Count(png, 10, 10, 200, 50, IsColoured), 300) << "the logo";
    EXPECT_GT(Count(png, 60, 10, 200, 50, IsInk), 100) << "the logo's name";
    // Items 8 and 12, the relink (10, 590, 50, 630) and search (10, 640, 50, 680) picture
    // buttons: their pictures in the middle.
    EXPECT_GT(Count(png, 596, 16, 624, 44, IsColoured), 40) << "the relink button's picture";
    EXPECT_GT(Count(png, 646, 16, 674, 44, IsColoured), 40) << "the search button's picture";
    // Nothing of the buttons reaches splitter 13 (left 690) or the right column (from 700): the
    // band between the search button and the splitter and the group above the preview show
    // the plain window background.
    const uint32_t background = png.At(685, 4);
    long foreign = 0;
    for (long v = 8; v < 52; ++v)
        for (long h = 682; h < 689; ++h)
            foreign += png.At(h, v) != background ? 1 : 0;
    EXPECT_EQ(foreign, 0) << "something lies between the search button and the splitter";
    EXPECT_EQ(Count(png, 704, 14, 986, 46, IsColoured), 0) << "a picture button lies over the right column";
    // Item 15, the preview (60, 700, 260, 990), shows the selected picture, the first row's (the
    // list opens sorted by name): cover.png, whose file is there, 300 x 200 pixels, fitted whole
    // at its shape into the 290 x 200 item, centred, showing the file's pixels (within what the
    // preview's JPEG and the scaling change; a grey box differs by far more).
    const Bounds preview = InkBounds(png, 700, 60, 990, 260, png.At(701, 61));
    EXPECT_NEAR(preview.w, 290, 1) << "as wide as the item";
    EXPECT_NEAR(preview.h, 193, 1) << "at the picture's shape";
    EXPECT_NEAR(preview.top - 60, 260 - (preview.top + preview.h), 2) << "centred";
    const Box shown{preview.left, preview.top, preview.left + preview.w, preview.top + preview.h};
    EXPECT_LT(DifferenceFromPicture(png, shown, mFolder + "/../job/Current/cover.png"), 10)
        << "the preview does not show the selected picture's file";
    // Items 18 (left of the popup), 19, 23 and 24 (right of it), the set buttons, 20 × 20 each:
    // each shows its whole picture.
    for (long left : {700L, 920L, 945L, 970L})
        EXPECT_GT(Count(png, left + 3, 273, left + 17, 287, IsColoured), 4) << "set button at " << left;
}

// The list's columns with their titles and a row per picture.
TEST_F(ExampleJobSnapshots, MainWindowListShowsTenTitledColumnsAndARowPerPicture)
{
    Png png = MainWindow();
    // Item 10, the tree list (60, 10, 400, 680); its header is the band of 17 pixels on top.
    const long top = 60, left = 10, right = 680, header = 17;
    std::vector<long> separators;
    for (long h = left + 1; h < right; ++h)
        if (png.At(h, top + header / 2) == 0xC8C8C8)
            separators.push_back(h);
    ASSERT_GE(separators.size(), 9u) << "ten columns, each closed by a separator";
    long from = left;
    for (size_t k = 0; k < 10 && k <= separators.size(); ++k) {
        long to = k < separators.size() ? separators[k] : right;
        EXPECT_GT(Count(png, from + 2, top + 3, to - 1, top + header - 3, IsInk), 8) << "title of column " << k;
        from = to;
    }
    // Rows: a text line in the first column for each picture of the document (its links).
    std::ifstream doc(mFolder + "/../before.lhd");
    std::stringstream text;
    text << doc.rdbuf();
    std::string lhd = text.str();
    long pictures = 0;
    for (size_t at = lhd.find("<link "); at != std::string::npos; at = lhd.find("<link ", at + 1))
        ++pictures;
    long rows = 0;
    bool inRow = false;
    for (long v = top + header; v < 400 - 15; ++v) {
        bool ink = Count(png, left + 4, v, separators.empty() ? right : separators[0], v + 1, IsInk) > 0;
        if (ink && !inRow)
            ++rows;
        inRow = ink;
    }
    EXPECT_GE(rows, pictures) << "a row for each picture";
}

// Each picture's row shows its status icon whole at the icon's own shape, centred in its cell:
// chosen (20017) for the pictures that were relinked, not chosen (20018) for the others; and
// each preview fitted at its picture's shape, centred, clear of the rows above and below.
TEST_F(ExampleJobSnapshots, MainWindowListShowsStatusIconsAndPreviewsAtTheirShape)
{
    Png png = MainWindow();
    const ListGeometry list = ListOf(png);
    ASSERT_GE(list.separators.size(), 9u);
    const std::vector<std::string> before = Links(mFolder + "/../before.lhd");
    const std::vector<std::string> after = Links(mFolder + "/../job/Example.lhd");
    ASSERT_EQ(before.size(), after.size());
    long relinked = 0;   // the saved document keeps its links in an order of its own
    for (const std::string& path : before)
        relinked += std::find(after.begin(), after.end(), path) == after.end() ? 1 : 0;
    Handle chosenIcon = CorePicture(20017), otherIcon = CorePicture(20018);
    ASSERT_NE(chosenIcon, nullptr);
    ASSERT_NE(otherIcon, nullptr);
    // The shapes of the example's pictures, width to height.
    const double shapes[] = {1.0, 2.0 / 3, 3.0 / 2, 2.0};
    long chosen = 0, other = 0;
    const long rows = ShownRows(png, list);
    EXPECT_EQ(rows, static_cast<long>(before.size())) << "a row for each picture";
    for (long row = 0; row < rows; ++row) {
        const long top = ListGeometry::RowTop(row), bottom = top + ListGeometry::kRow;
        // Status, column 8: the background is the row's (white, or the selection's blue).
        const long sl = list.Left(8), sr = list.Right(8);
        const uint32_t back = png.At(sr - 2, top + 1);
        Bounds at = FindPicture(png, chosenIcon, sl, top, sr, bottom, back);
        const bool isChosen = at.w > 0;
        if (!isChosen)
            at = FindPicture(png, otherIcon, sl, top, sr, bottom, back);
        ASSERT_GT(at.w, 0) << "row " << row << ": no status icon shows whole at its shape";
        EXPECT_GE(at.h, 12) << "row " << row;
        EXPECT_NEAR(at.left - sl, sr - (at.left + at.w), 2) << "row " << row << ": the icon is centred";
        (isChosen ? chosen : other) += 1;
        // Preview, column 6.
        // The cell the list draws it in starts a pixel right of the column's first one and
        // takes the column's last (where the header draws its separator).
        const long pl = list.Left(6) + 1, pr = list.Right(6) + 1;
        const Bounds shown = InkBounds(png, pl, top, pr, bottom, png.At(pr - 2, top + 1));
        if (shown.w == 0)
            continue;
        // The preview is fitted into the whole cell: it may touch the cell's edges, never pass them.
        EXPECT_GE(shown.top, top) << "row " << row << ": the preview reaches into the row above";
        EXPECT_LE(shown.top + shown.h, bottom) << "row " << row << ": the preview reaches into the row below";
        EXPECT_NEAR(shown.left - pl, pr - (shown.left + shown.w), 2) << "row " << row << ": the preview is centred";
        const double shape = static_cast<double>(shown.w) / shown.h;
        EXPECT_TRUE(std::any_of(std::begin(shapes), std::end(shapes),
                                [&](double s) { return std::abs(shape - s) <= 2.0 / shown.h; }))
            << "row " << row << ": a preview of " << shown.w << " x " << shown.h << " has the shape of no picture";
    }
    EXPECT_EQ(chosen, relinked) << "the pictures with a chosen file";
    EXPECT_EQ(other, rows - relinked);
    // The rows fit the list: its scroll bars have nothing to scroll and show an empty track.
    const uint32_t track = png.At(ListGeometry::kRight - 8, ListGeometry::kTop + ListGeometry::kHeader + 40);
    long thumb = 0;
    for (long v = ListGeometry::kTop + ListGeometry::kHeader + 3; v < ListGeometry::kBottom - 18; ++v)
        for (long h = ListGeometry::kRight - 13; h < ListGeometry::kRight - 2; ++h)
            thumb += png.At(h, v) != track ? 1 : 0;
    EXPECT_EQ(thumb, 0) << "the vertical scroll bar shows a thumb";
}

// The user opened the portrait's row: its three files show under it, and the one the choice by
// date took, the newest (the copy at 72 dpi in RGB, the one the relink linked), shows its check
// box checked; the other two show theirs empty, and no other row is checked.
TEST_F(ExampleJobSnapshots, TheOpenedRowShowsTheChosenFileChecked)
{
    Png png = OpenedRow();
    const ListGeometry list = ListOf(png);
    ASSERT_GE(list.separators.size(), 9u);
    // The check boxes as the list's cells draw them: a mini theme check box, checked and not,
    // in a cell of the list's rows.
    qm_testing::WindowImage checked, empty;
    ASSERT_TRUE(qm_testing::RenderNotedDrawing({{"themebutton", Rect{0, 0, 20, 20}, 1, "kind 19 active"}}, 20, 20, true,
                                               checked));
    ASSERT_TRUE(qm_testing::RenderNotedDrawing({{"themebutton", Rect{0, 0, 20, 20}, 0, "kind 19 active"}}, 20, 20, true,
                                               empty));
    // The box's inside, clear of its rounded corners (they blend with the row's background).
    auto boxIn = [&](const qm_testing::WindowImage& box, long row) {
        const long top = ListGeometry::RowTop(row);
        for (long v = top; v + 8 <= top + ListGeometry::kRow; ++v)
            for (long h = list.Left(9); h + 8 <= list.Right(9) + 1; ++h)
                if (Shows(png, h, v, box, 6, 6, 8, 8, 0xFFFFFF, 3))
                    return true;
        return false;
    };
    const long rows = ShownRows(png, list);
    std::vector<long> checkedRows, emptyRows;
    for (long row = 0; row < rows; ++row) {
        if (boxIn(checked, row))
            checkedRows.push_back(row);
        else if (boxIn(empty, row))
            emptyRows.push_back(row);
        else
            ADD_FAILURE() << "row " << row << " shows no check box";
    }
    ASSERT_EQ(checkedRows.size(), 1u) << "one checked box in the list";
    const long row = checkedRows.front();
    EXPECT_EQ(emptyRows.size(), static_cast<size_t>(rows - 1)) << "every other row shows its box empty";
    // The checked row is a file under the portrait (two more files of that name above it):
    // its resolution and colour model cells read as the newest copy's, as the list draws a
    // cell's text.
    const long top = ListGeometry::RowTop(row);
    for (const auto& [column, text] : std::vector<std::pair<size_t, std::string>>{{5, "72"}, {4, "RGB"}}) {
        const long w = list.Right(column) - list.Left(column);
        qm_testing::WindowImage cell;
        ASSERT_TRUE(qm_testing::RenderNotedDrawing({{"cell", Rect{0, 0, static_cast<short>(ListGeometry::kRow),
                                                                  static_cast<short>(w)},
                                                     0, text}},
                                                   w, ListGeometry::kRow, true, cell));
        EXPECT_TRUE(Shows(png, list.Left(column), top, cell, 0, 0, w, ListGeometry::kRow, 0xFFFFFF, 3))
            << "column " << column << " of the checked row does not read \"" << text << "\"";
    }
    // Its file's status cell is empty: status icons belong to the pictures' rows.
    EXPECT_EQ(InkBounds(png, list.Left(8), top, list.Right(8), top + ListGeometry::kRow, 0xFFFFFF).w, 0);
    const std::vector<std::string> after = Links(mFolder + "/../job/Example.lhd");
    EXPECT_TRUE(std::any_of(after.begin(), after.end(),
                            [](const std::string& p) {
                                const std::string newest = "/Pictures/Web/portrait.jpg";
                                return p.size() > newest.size() && p.compare(p.size() - newest.size(), newest.size(), newest) == 0;
                            }))
        << "the newest portrait, the one checked, is the one linked";
}

}  // namespace

namespace {

// The settings window in German, read from the snapshots the settings job writes
// (tests/tools/settings_job/run_settings_job.sh runs it and these checks with
// QM_SETTINGS_SNAPSHOTS set; without it they skip).
class SettingsWindowSnapshots : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* folder = std::getenv("QM_SETTINGS_SNAPSHOTS");
        if (folder == nullptr)
            GTEST_SKIP() << "run by the test settings_job_golden, which runs the window first";
        mFolder = folder;
    }
    std::string mFolder;
};

// The automation page shown (its tab button pressed): in German as in every language, the
// automation tab's button shows the face of the tab shown, the others the faces of tabs not
// shown, and no button the face of its other state.
TEST_F(SettingsWindowSnapshots, TheTabButtonsShowWhichTabIsShown)
{
    Png png;
    std::string shown;
    for (const std::string& n : PngsIn(mFolder))
        if (n.find("-20000-press-5.png") != std::string::npos && shown.empty())
            shown = n;
    ASSERT_FALSE(shown.empty()) << "no snapshot of the settings window after its automation tab was pressed";
    ASSERT_TRUE(LoadPng(mFolder + "/" + shown, png)) << shown;
    // Items 3-6, the tab buttons (60, 10, 92, 130) and 125 pixels apart; the faces are 112 x 26,
    // drawn at their own size inside the buttons.
    auto showsFace = [&](short id, long button) {
        Handle picture = CorePicture(id);
        qm_testing::WindowImage face;
        if (picture == nullptr || !qm_testing::RenderPicture(picture, 112, 26, face))
            return false;
        const long left = 10 + 125 * button;
        for (long v = 60; v + 26 <= 92; ++v)
            for (long h = left; h + 112 <= left + 120; ++h)
                if (ShowsOverRows(png, h, v, face, left + 2, 8))
                    return true;
        return false;
    };
    for (long k = 0; k < 4; ++k) {
        const bool current = k == 2;
        EXPECT_TRUE(showsFace(static_cast<short>((current ? 20033 : 20037) + k), k)) << "tab button " << k;
        EXPECT_FALSE(showsFace(static_cast<short>((current ? 20037 : 20033) + k), k)) << "tab button " << k << " in its other state";
    }
}

// Both panes show their pages as the HTML engine draws them: item 11 (406, 10, 600, 680) the
// picture information of the selected picture, its labels in bold; item 17 (300, 700, 560,
// 990) the settings set's page, its lines in the page's 11-pixel font. The words are found as
// cairo draws them, on the white below the pages' background band.
TEST_F(ExampleJobSnapshots, MainWindowPanesShowTheirPages)
{
    Png png = MainWindow();
    auto pixel = [&](long h, long v) { return png.At(h, v); };
    struct Word {
        const char* text;
        bool bold;
        long left, top, right, bottom;
        const char* what;
    };
    const Word words[] = {
        {"Path", true, 10, 406, 680, 600, "the picture information's last label"},
        {"Format", true, 10, 406, 680, 600, "the picture information's format label"},
        {"previews", false, 700, 300, 990, 560, "the settings page's line about previews"},
        {"Embedding:", false, 700, 300, 990, 560, "the settings page's last line"},
    };
    for (const Word& w : words) {
        qm_test::DrawnWord drawn = qm_test::DrawWord(w.text, 11, w.bold);
        std::pair<long, long> at = qm_test::FindWord(pixel, drawn, w.left, w.top, w.right, w.bottom);
        EXPECT_GE(at.first, 0) << w.what << ": \"" << w.text << "\" is not drawn in its pane";
    }
}

// --- The document window before and after the job

// Where the frame of those pasteboard bounds (top, left, bottom, right in points, as the
// example document writes them) shows in a document window of 800 x 600 pixels: the one
// 595 x 842 point page of the first spread fitted with 24 pixels of room, centred.
Box PlaceInDocumentWindow(double top, double left, double bottom, double right)
{
    const double scale = std::min((800.0 - 48) / 595, (600.0 - 48) / 842);
    const double x0 = std::round((800 - 595 * scale) / 2), y0 = std::round((600 - 842 * scale) / 2);
    return Box{static_cast<long>(std::ceil(x0 + left * scale)), static_cast<long>(std::ceil(y0 + top * scale)),
               static_cast<long>(std::floor(x0 + right * scale)), static_cast<long>(std::floor(y0 + bottom * scale))};
}

// The pictures of the first spread that the job brings back: where the frame is, where the
// relinked picture lies in it (the file's size in points, from its pixels and resolution, at
// the frame's top-left, where the missing picture's place began), the file relinked to.
struct BroughtBack {
    const char* what;
    Box frame;
    Box picture;
    const char* file;   // under the job's Pictures folder
};

std::vector<BroughtBack> PicturesOfTheFirstSpread()
{
    return {
        {"harbour.tif", PlaceInDocumentWindow(80, 40, 380, 555), PlaceInDocumentWindow(80, 40, 80 + 38.4, 40 + 57.6),
         "Harbour/harbour.tif"},   // 240 x 160 at 300 dpi
        {"portrait.jpg", PlaceInDocumentWindow(420, 40, 720, 240), PlaceInDocumentWindow(420, 40, 420 + 180, 40 + 120),
         "Web/portrait.jpg"},      // 120 x 180 at 72 dpi, the newest of the three
        {"logo.png of the master", PlaceInDocumentWindow(20, 460, 60, 575), PlaceInDocumentWindow(20, 460, 20 + 32, 460 + 64),
         "Logos/logo.png"},        // 64 x 32 at 72 dpi
    };
}

// The document window's snapshots: the first (the document as it opened) and the one after
// the save that ends the job.
TEST_F(ExampleJobSnapshots, TheDocumentWindowShowsThePicturesComeBackWhereTheyWereMissing)
{
    std::vector<std::string> document = Of("window");
    ASSERT_FALSE(document.empty()) << "no snapshot of the document window";
    auto saved = std::find_if(document.begin(), document.end(),
                              [](const std::string& f) { return f.find("-save.png") != std::string::npos; });
    ASSERT_NE(saved, document.end()) << "no snapshot of the document window after the save";
    Png before, after;
    ASSERT_TRUE(LoadPng(mFolder + "/" + document.front(), before)) << document.front();
    ASSERT_TRUE(LoadPng(mFolder + "/" + *saved, after)) << *saved;
    ASSERT_EQ(before.width, after.width);
    ASSERT_EQ(before.height, after.height);

    const std::string pictures = mFolder + "/../job/Pictures/";
    std::vector<BroughtBack> back = PicturesOfTheFirstSpread();
    for (const BroughtBack& p : back) {
        // Before: the frame a grey box (with the file's name); after: the picture in its place.
        const Box& f = p.frame;
        long grey = 0;
        for (long y = f.top + 3; y < f.bottom - 3; ++y)
            for (long x = f.left + 3; x < f.right - 3; ++x)
                grey += before.At(x, y) == 0xB4B4B4 ? 1 : 0;
        EXPECT_GT(grey, (f.right - f.left - 6) * (f.bottom - f.top - 6) * 8 / 10) << p.what << " before the job";
        EXPECT_LT(DifferenceFromPicture(after, p.picture, pictures + p.file), 8) << p.what << " after the job";
    }
    // Everywhere else the two snapshots are the same, pixel for pixel.
    long differ = 0;
    for (long y = 0; y < 600; ++y)
        for (long x = 0; x < 800; ++x) {
            bool inFrame = std::any_of(back.begin(), back.end(), [x, y](const BroughtBack& p) {
                return x >= p.frame.left - 2 && x < p.frame.right + 2 && y >= p.frame.top - 2 && y < p.frame.bottom + 2;
            });
            differ += !inFrame && before.At(x, y) != after.At(x, y) ? 1 : 0;
        }
    EXPECT_EQ(differ, 0) << "pixels changed outside the frames whose pictures came back";
}

// The snapshots tell the whole job in order: the document with its pictures missing, the
// main window when each step of its work ended, the window as it closed after the relink, and
// the document with its pictures back.
TEST_F(ExampleJobSnapshots, TheSnapshotsTellTheJobInOrder)
{
    auto first = [this](const std::string& dialog, const std::string& what) -> long {
        for (size_t i = 0; i < mFiles.size(); ++i)
            if (mFiles[i].compare(4, dialog.size() + 1, dialog + "-") == 0 &&
                mFiles[i].find("-" + what + ".png") != std::string::npos)
                return static_cast<long>(i);
        return -1;
    };
    const long documentBefore = 0;
    const long stepDone = first("20002", "step-done");
    const long closing = first("20002", "closing");
    const long documentAfter = first("window", "save");
    ASSERT_EQ(mFiles.empty() ? std::string() : mFiles[documentBefore].substr(4, 7), "window-") << "the document first";
    ASSERT_GE(stepDone, 0) << "no snapshot of the main window at the end of a step";
    ASSERT_GE(closing, 0) << "no snapshot of the main window as it closed";
    ASSERT_GE(documentAfter, 0);
    EXPECT_LT(documentBefore, stepDone);
    EXPECT_LT(stepDone, closing);
    EXPECT_LT(closing, documentAfter);
    // The main window closed itself after the relink: its last snapshot is that one.
    EXPECT_EQ(Of("20002").back(), mFiles[static_cast<size_t>(closing)]);
}

}  // namespace
