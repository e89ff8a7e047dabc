// test_example_snapshots.cpp — the windows of the main job on the example, read as pixels from
// the PNG snapshots `layouthost --snapshots` wrote (tests/tools/example_job/run_snapshots.sh
// runs the job and these checks with QM_EXAMPLE_SNAPSHOTS set; without it they skip). Every
// window the job shows has a snapshot; the message box shows its message; the main window's
// logo and picture buttons show the product's pictures, its preview the selected picture,
// nothing of its buttons
// reaches the column splitter; and its list shows ten titled columns, a row for each picture
// and the check of the chosen file.
#include <cairo.h>
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CoreGraphics/CGImage.h"
#include "ImageIO/QMImageCodecs.h"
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

    // The bytes of the stamp embedded in the example's document, as the job's folder keeps
    // the document before the job.
    std::vector<uint8_t> EmbeddedStamp() const
    {
        std::ifstream in(mFolder + "/../before.lhd");
        std::stringstream text;
        text << in.rdbuf();
        const std::string document = text.str();
        const size_t link = document.find("stamp.jpg\" embedded=\"1\"");
        const size_t data = link == std::string::npos ? link : document.find("data=\"", link);
        std::vector<uint8_t> bytes;
        for (size_t at = data == std::string::npos ? document.size() : data + 6;
             at + 1 < document.size() && document[at] != '"'; at += 2)
            bytes.push_back(static_cast<uint8_t>(std::stoi(document.substr(at, 2), nullptr, 16)));
        return bytes;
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
    // Item 15, the preview (60, 700, 260, 990): the selected picture, the first row's stamp,
    // its 16 x 16 pixels drawn to fit the pane (200 x 200, in the middle of its width): at the
    // middle of each of its pixels the pane shows that pixel's colour, within what the
    // preview's low-quality JPEG and the scaling change (on average; the flat grey of a
    // missing picture differs from the stamp by 67 on average).
    const std::vector<uint8_t> stamp = EmbeddedStamp();
    CGImageRef picture = QMDecodeImage(stamp.data(), stamp.size());
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(CGImageGetWidth(picture), 16u);
    ASSERT_EQ(CGImageGetHeight(picture), 16u);
    const uint8_t* rgba = QMCGImageGetRGBA(picture);
    ASSERT_NE(rgba, nullptr);
    long total = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const uint32_t shown = png.At(745 + static_cast<long>(12.5 * (x + 0.5)), 60 + static_cast<long>(12.5 * (y + 0.5)));
            const uint8_t* drawn = rgba + 4 * (y * 16 + x);
            const int channels[3][2] = {{static_cast<int>(qm_test::Red(shown)), drawn[0]},
                                        {static_cast<int>(qm_test::Green(shown)), drawn[1]},
                                        {static_cast<int>(qm_test::Blue(shown)), drawn[2]}};
            for (const auto& c : channels)
                total += std::abs(c[0] - c[1]);
        }
    CGImageRelease(picture);
    EXPECT_LE(total / (16 * 16 * 3), 24) << "the preview pane does not show the selected stamp";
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

}  // namespace
