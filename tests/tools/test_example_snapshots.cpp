// test_example_snapshots.cpp — the windows of the main job on the example, read as pixels from
// the PNG snapshots `layouthost --snapshots` wrote (tests/tools/example_job/run_snapshots.sh
// runs the job and these checks with QM_EXAMPLE_SNAPSHOTS set; without it they skip). Every
// window the job shows has a snapshot; the message box shows its message; the main window's
// logo, picture buttons and empty preview show the product's pictures, nothing of its buttons
// reaches the column splitter; and its list shows ten titled columns, a row for each picture
// and the check of the chosen file. The document window shows the pictures missing before
// the job and back in their frames after it, and the snapshots tell the job's steps in order.
#include <cairo.h>
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ImageIO/QMImageCodecs.h"
#include "render_test_support.h"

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

class ExampleJobSnapshots : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* folder = std::getenv("QM_EXAMPLE_SNAPSHOTS");
        if (folder == nullptr)
            GTEST_SKIP() << "run by the test example_job_snapshots, which runs the job first";
        mFolder = folder;
        if (DIR* d = opendir(folder)) {
            while (dirent* e = readdir(d)) {
                std::string name = e->d_name;
                if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0)
                    mFiles.push_back(name);
            }
            closedir(d);
        }
        std::sort(mFiles.begin(), mFiles.end());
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

    // The main window once the search is done and it waits for the user (the message about
    // the missing picture answered): the list filled, every button on.
    Png MainWindow() const
    {
        Png png;
        for (const std::string& f : Of("20002"))
            if (f.find("-reply-1.png") != std::string::npos)
                EXPECT_TRUE(LoadPng(mFolder + "/" + f, png)) << f;
        EXPECT_GT(png.width, 0) << "no snapshot of the main window waiting for the user";
        return png;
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
    // Item 15, the preview (60, 700, 260, 990): the selected picture is missing, so the host
    // answers the flat grey preview it keeps at the picture's size.
    EXPECT_GT(Count(png, 700, 60, 990, 260,
                    [](uint32_t p) {
                        return qm_test::Red(p) == qm_test::Green(p) && qm_test::Red(p) > 90 && qm_test::Red(p) < 170;
                    }),
              5000);
    // Items 18 (left of the popup), 19, 23 and 24 (right of it), the set buttons, 20 × 20 each:
    // each shows its whole picture.
    for (long left : {700L, 920L, 945L, 970L})
        EXPECT_GT(Count(png, left + 3, 273, left + 17, 287, IsColoured), 4) << "set button at " << left;
}

// The list's columns with their titles, a row per picture and the chosen file's check mark.
TEST_F(ExampleJobSnapshots, MainWindowListShowsTenTitledColumnsARowPerPictureAndTheChosenCheck)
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
    // The check column (the tenth, 9 counted from 0) of the chosen file's row is checked.
    long checkLeft = separators.size() >= 9 ? separators[8] : right - 40;
    long checkRight = separators.size() >= 10 ? separators[9] : right - 15;
    EXPECT_GT(Count(png, checkLeft, top + header, checkRight, 400 - 15, IsBluish), 20) << "a checked box";
}

// --- The document window before and after the job

// A place in the document window's content, in pixels.
struct Box {
    long left, top, right, bottom;
};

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
