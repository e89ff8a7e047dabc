// test_image_help.cpp — the image object and the picture-tools service on fixtures the tests
// write: facts of every kind of picture, the PDF and PostScript loaders, derived images,
// drawing, export to files and handles, the image tool's facts, and the service's slots.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <CoreServices/Files.h>
#include <Carbon/Carbon.h>
#include <HIToolbox/testing_toolkit.h>
#include <ImageIO/ImageIO.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <cstring>
#include <string>
#include <vector>

#include "IOS_Handle.h"
#include "IOS_PictureTools.h"
#include "ZIM_ObjectIds.h"
#include "foundation/UOS_Handle.h"
#include "foundation/UString.h"
#include "foundation/UWString.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "foundation/ZIM_ObjectFactory.h"
#include "image_fixtures.h"
#include "platform/CocoaWrapperImages.h"
#include "platform/IMAC_PictureTools.h"
#include "platform/UMac_ImageHelp.h"
#include "platform/Umxml.h"
#include "platform/ZIM_FileServiceObjects.h"
#include "platform/ZIM_SmallServiceObjects.h"
#include "file_services_test_support.h"
#include "qm_test_support.h"

namespace {

using namespace img_test;

// Object factory hook for this fixture: only the file-system id gets an object, every other id
// gets null, so an image that asks for some further service goes without it.
void* FileSystemOnly(long id, void*)
{
    return id == kZIMObjFileSystem ? ZIM_NewFileSystemObject() : nullptr;
}


// Answers whether a program of this name can be run from PATH. It tests each folder in order with
// access(X_OK), and an unset PATH counts as empty and gives false.
bool HaveProgram(const char* name)
{
    const char* path = getenv("PATH");
    std::string dirs = path != nullptr ? path : "";
    size_t start = 0;
    // With "/usr/bin::/bin" the rounds see "/usr/bin", "" and "/bin". The empty entry is skipped,
    // since joining it with the name would test "/name" in the root folder.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0)
            return true;
        // No further colon means the last entry has been tested. Without this exit, npos + 1 would
        // wrap to 0 and the walk would start over for ever.
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

// Premultiplied RGBA of one pixel (x from the left, y from the top).
std::vector<int> PixelAt(CGImageRef image, size_t x, size_t y)
{
    // Rows follow one another without padding, four bytes to a pixel: in a 40-pixel-wide image,
    // (30, 10) starts at byte (10 * 40 + 30) * 4 = 1720. Neither the image nor the position is
    // checked, so callers assert the image first and stay inside it.
    const uint8_t* p = QMCGImageGetRGBA(image) + (y * CGImageGetWidth(image) + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Turns the text that ReadFileBytes gives into unsigned bytes, so that comparisons such as b[0] ==
// 0xFF in KindOf hold where plain char is signed.
std::vector<uint8_t> FileBytes(const std::string& path)
{
    std::string s = qm_test::ReadFileBytes(path);
    return std::vector<uint8_t>(s.begin(), s.end());
}

// High byte first, as PICT stores its words: 0x02 0xFF gives 0x02FF. The caller must make sure
// that at + 1 lies inside the vector.
uint32_t Big16(const std::vector<uint8_t>& b, size_t at)
{
    return (uint32_t(b[at]) << 8) | b[at + 1];
}

// Low byte first, as BMP stores its numbers: 28 00 00 00 gives 40. The casts come before the
// shifts because a byte of 128 or more shifted by 24 would not fit a signed int.
uint32_t Little32(const std::vector<uint8_t>& b, size_t at)
{
    return b[at] | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) | (uint32_t(b[at + 3]) << 24);
}

// The kind of picture file and its pixel size as its header states it.
struct FileKind {
    // Stays empty when KindOf recognises nothing, so a comparison with an expected kind fails.
    std::string kind;
    uint32_t width = 0;
    uint32_t height = 0;
};

// Tells the format from the leading bytes, never from the file name, and takes the size from the
// file itself. Each branch checks the length first, so short or empty input falls through to an
// empty kind with size 0 x 0.
FileKind KindOf(const std::vector<uint8_t>& b)
{
    FileKind k;
    // The 54 bytes are the 14-byte file header and the 40-byte info header; width and height stand
    // at 18 and 22. A negative height, which marks rows stored from the top, would show up here as
    // a huge number.
    if (b.size() > 54 && b[0] == 'B' && b[1] == 'M') {
        k = {"BMP", Little32(b, 18), Little32(b, 22)};
    } else if (b.size() > 3 && b[0] == 0xFF && b[1] == 0xD8) {
        // A JPEG keeps its size in a segment whose offset varies, so the image source finds it.
        // Colour and resolution are not wanted, hence the two null pointers.
        CFDataRef data = CFDataCreate(nullptr, b.data(), static_cast<CFIndex>(b.size()));
        CGImageSourceRef source = CGImageSourceCreateWithData(data, nullptr);
        long w = 0, h = 0;
        WrapperGetImageInfo(source, &w, &h, nullptr, nullptr);
        CFRelease(source);
        CFRelease(data);
        k = {"JPEG", static_cast<uint32_t>(w), static_cast<uint32_t>(h)};
    } else if (b.size() > 540 && std::vector<uint8_t>(b.begin(), b.begin() + 512) == std::vector<uint8_t>(512, 0) &&
               Big16(b, 522) == 0x0011 && Big16(b, 524) == 0x02FF) {
        // The frame after the size word: top, left, bottom, right; the file ends at 0x00FF.
        k = {"PICT", Big16(b, 520), Big16(b, 518)};
        // The altered kind makes the caller's comparison fail with a telling text, while the size
        // read from the frame is kept.
        if (Big16(b, b.size() - 2) != 0x00FF)
            k.kind = "PICT without end";
    }
    return k;
}

// Gives each test two folders of its own, one for fixtures and exports and one that QM_TEMP_DIR
// points to. Tests can therefore list the second folder to see whether temporary files were left
// behind.
class ImageHelpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set ahead of the assertions; googletest runs TearDown even when one of them stops SetUp,
        // so the hook is taken back in that case too.
        ZIM_SetCreateObjectHook(FileSystemOnly);
        ASSERT_TRUE(mFolder.Make("qmimages-"));
        ASSERT_TRUE(mTemp.Make("qmimagetemp-"));
        mTempEnv.emplace("QM_TEMP_DIR", mTemp.Path().c_str());
    }
    void TearDown() override { ZIM_SetCreateObjectHook(nullptr); }

    // A POSIX path, as the fixture writers and file checks use it. The image class and the picture
    // tools get the same path through fs_test::ColonOf.
    std::string Path(const std::string& name) const { return mFolder.Path() + "/" + name; }

    // Opens a PDF directly through Core Graphics, for tests that inspect its objects and not the
    // image made from it. The caller owns the document and must call CGPDFDocumentRelease; a file
    // that cannot be opened gives null.
    static CGPDFDocumentRef OpenPdf(const std::string& path)
    {
        CFStringRef text = CFStringCreateWithCString(nullptr, path.c_str(), kCFStringEncodingUTF8);
        CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, text, kCFURLPOSIXPathStyle, false);
        CFRelease(text);
        CGPDFDocumentRef doc = CGPDFDocumentCreateWithURL(url);
        CFRelease(url);
        return doc;
    }

    // A red-and-white RGBA PNG of 40 x 30 at 300 dpi: the left half red, the right white.
    std::string RedWhitePNG()
    {
        std::string path = Path("redwhite.png");
        auto px = Pixels(40, 30, 4, [](int x, int, uint8_t* c) {
            // Red is full in both halves and only green and blue change at x = 20: column 19 is
            // 255, 0, 0 and column 20 is 255, 255, 255.
            c[0] = 255;
            c[1] = c[2] = x < 20 ? 0 : 255;
            c[3] = 255;
        });
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns a string.
        EXPECT_TRUE(WritePNG(path, 40, 30, PNG_COLOR_TYPE_RGBA, px, 300));
        return path;
    }

    // A colour gradient without a stated resolution. At the 32 x 24 the tests use, the channels
    // reach 31 * 7 = 217 and 23 * 9 = 207, so the casts to a byte do not wrap.
    std::vector<uint8_t> RGBJpeg(int width, int height)
    {
        auto px = Pixels(width, height, 3, [](int x, int y, uint8_t* c) {
            c[0] = static_cast<uint8_t>(x * 7);
            c[1] = static_cast<uint8_t>(y * 9);
            c[2] = 128;
        });
        return JPEGBytes(width, height, 3, px, 0);
    }

    qm_test::TempFolder mFolder;
    qm_test::TempFolder mTemp;
    // Optional because the folder's path is known only after Make has run in SetUp. Declared last,
    // it is destroyed before the folder it names.
    std::optional<qm_test::ScopedEnv> mTempEnv;
};

// The facts expected of one file in the fixture folder. The colour is the code the image reports:
// 1 for "GRAY", 2 for "RGB", 3 for "CMYK" and 0 for other models.
struct FactsCase {
    std::string name;
    long width, height, colour;
    float dpi;
    short alpha;
};

}  // namespace

// Writes one picture of each format and colour model, then opens each by path and compares the
// facts the image object stored while loading.
TEST_F(ImageHelpTest, FactsOfEveryKindOfPicture)
{
    // The returned path is not needed, since the table below names the file again.
    RedWhitePNG();
    auto grey = Pixels(16, 8, 1, [](int x, int, uint8_t* c) { c[0] = static_cast<uint8_t>(x * 16); });
    ASSERT_TRUE(WritePNG(Path("grey.png"), 16, 8, PNG_COLOR_TYPE_GRAY, grey, 0));
    auto grey20 = Pixels(20, 10, 1, [](int x, int, uint8_t* c) { c[0] = static_cast<uint8_t>(x * 12); });
    ASSERT_TRUE(WriteBytes(Path("grey.jpg"), JPEGBytes(20, 10, 1, grey20, 150)));
    ASSERT_TRUE(WriteBytes(Path("rgb.jpg"), RGBJpeg(32, 24)));
    auto cmyk = Pixels(12, 8, 4, [](int x, int, uint8_t* c) {
        c[0] = static_cast<uint8_t>(x * 20);
        c[1] = 40;
        c[2] = 0;
        c[3] = 10;
    });
    // The 200 dpi asked for here does not come back: the table expects 72 for this file.
    ASSERT_TRUE(WriteBytes(Path("cmyk.jpg"), JPEGBytes(12, 8, 4, cmyk, 200)));
    auto rgb = Pixels(24, 16, 3, [](int, int y, uint8_t* c) { c[0] = c[1] = c[2] = static_cast<uint8_t>(y * 15); });
    ASSERT_TRUE(WriteTIFF(Path("rgb.tif"), 24, 16, rgb, 96));
    qm_test::WriteFileBytes(Path("page.pdf"), OnePagePDF(200, 100, "/DeviceRGB"));
    qm_test::WriteFileBytes(Path("cmykpage.pdf"), OnePagePDF(30, 20, "/DeviceCMYK"));

    // A CMYK JPEG carries no JFIF marker, so no resolution: 72 dpi. Colour models are
    // compared case-sensitively with "GRAY", "RGB" and "CMYK"; the image
    // sources name grey "Gray", so grey pictures report 0. Images drawn from a PDF page
    // carry alpha.
    std::vector<FactsCase> cases = {
        {"redwhite.png", 40, 30, 2, 300.0f, 1}, {"grey.png", 16, 8, 0, 72.0f, 0},
        {"grey.jpg", 20, 10, 0, 150.0f, 0},     {"rgb.jpg", 32, 24, 2, 72.0f, 0},
        {"cmyk.jpg", 12, 8, 3, 72.0f, 0},      {"rgb.tif", 24, 16, 2, 96.0f, 0},
        {"page.pdf", 200, 100, 2, 72.0f, 1},    {"cmykpage.pdf", 30, 20, 3, 72.0f, 1},
    };
    if (HaveProgram("gs")) {
        qm_test::WriteFileBytes(Path("tiny.EPS"), TinyEPS(50, 40));
        cases.push_back({"tiny.EPS", 50, 40, 0, 72.0f, 1});
    } else {
        // Marks the test as failed but goes on, so the other formats are still checked on a
        // machine without the converter.
        ADD_FAILURE() << "gs is not installed (scripts/setup.sh installs ghostscript); the EPS case was left out";
    }
    for (const FactsCase& c : cases) {
        // The second argument is the debug flag; with 0 the constructor opens no window and does
        // not wait for a click.
        CMac_ImageHelp image(const_cast<char*>(fs_test::ColonOf(Path(c.name)).c_str()), 0);
        // A picture that does not load ends the whole test here, so the cases after it in the
        // table are not reached.
        ASSERT_NE(image.GetImgRef(), nullptr) << c.name;
        EXPECT_EQ(image.GetWidth(), c.width) << c.name;
        EXPECT_EQ(image.GetHeight(), c.height) << c.name;
        EXPECT_EQ(image.GetColorSpace(), c.colour) << c.name;
        // The tolerance is needed because PNG stores resolution in whole pixels per metre: 300 dpi
        // becomes 11811, which reads back as 299.9994.
        EXPECT_NEAR(image.GetDPI(), c.dpi, 0.01) << c.name;
        EXPECT_EQ(image.ExistAlpha(), c.alpha) << c.name;
    }
}

// Loads pictures from memory and compares single pixels, which catches swapped channels, inverted
// inks and flipped rows that a check of the facts would miss.
TEST_F(ImageHelpTest, DecodedPixelsKeepTheirColoursAndRowOrder)
{
    // Flat 8x8 blocks come back from JPEG within a few steps (colour a few more). Grey is spread to RGB; the
    // writer marks CMYK as Adobe's, whose stored inks count 255 as none (k 255: no black).
    auto grey = Pixels(8, 16, 1, [](int, int y, uint8_t* c) { c[0] = y < 8 ? 40 : 200; });
    // The colour changes at x = 8, on the border between two JPEG blocks, and the samples at x = 2
    // and x = 13 keep away from that edge.
    auto rgb = Pixels(16, 8, 3, [](int x, int, uint8_t* c) {
        c[0] = x < 8 ? 200 : 20;
        c[1] = x < 8 ? 30 : 220;
        c[2] = 90;
    });
    // With k at 255 the stored inks come back as the colour itself: 50 * 255 / 255 = 50 for red.
    // The fourth value expected in the table is alpha, not k.
    auto cmyk = Pixels(8, 8, 4, [](int, int, uint8_t* c) {
        c[0] = 50;
        c[1] = 200;
        c[2] = 255;
        c[3] = 255;
    });
    // Each row has its own grey, so a flipped picture cannot pass: row 9 must read 9 * 15 = 135,
    // while upside down it would read 6 * 15 = 90.
    auto rows = Pixels(4, 16, 3, [](int, int y, uint8_t* c) { c[0] = c[1] = c[2] = static_cast<uint8_t>(y * 15); });
    ASSERT_TRUE(WriteTIFF(Path("rows.tif"), 4, 16, rows, 72));
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        size_t x, y;
        std::vector<int> pixel;
        // The largest difference allowed in each channel; the TIFF cases use 0 and so demand exact
        // values.
        int slack;
    } cases[] = {
        {"grey top", JPEGBytes(8, 16, 1, grey, 0), 3, 2, {40, 40, 40, 255}, 2},
        {"grey bottom", JPEGBytes(8, 16, 1, grey, 0), 3, 13, {200, 200, 200, 255}, 2},
        {"rgb left", JPEGBytes(16, 8, 3, rgb, 0), 2, 4, {200, 30, 90, 255}, 8},
        {"rgb right", JPEGBytes(16, 8, 3, rgb, 0), 13, 4, {20, 220, 90, 255}, 8},
        {"cmyk", JPEGBytes(8, 8, 4, cmyk, 0), 4, 4, {50, 200, 255, 255}, 2},
        {"tiff top", FileBytes(Path("rows.tif")), 1, 0, {0, 0, 0, 255}, 0},
        {"tiff row 9", FileBytes(Path("rows.tif")), 3, 9, {135, 135, 135, 255}, 0},
        {"tiff bottom", FileBytes(Path("rows.tif")), 2, 15, {225, 225, 225, 255}, 0},
    };
    for (const auto& c : cases) {
        // The table is const and the constructor takes a pointer to writable bytes, so each round
        // works on a copy.
        std::vector<uint8_t> bytes = c.bytes;
        CMac_ImageHelp image(bytes.data(), static_cast<long>(bytes.size()), 0);
        ASSERT_NE(image.GetImgRef(), nullptr) << c.name;
        std::vector<int> got = PixelAt(image.GetImgRef(), c.x, c.y);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(got[i], c.pixel[i], c.slack) << c.name << " channel " << i;
    }
}

// A PDF is drawn into an image page by page size, while PostScript first passes through gs; the
// second half checks the type, the colour and the clean-up of that route.
TEST_F(ImageHelpTest, PdfPageIsDrawnAndPostscriptGoesThroughTheConverter)
{
    qm_test::WriteFileBytes(Path("page.pdf"), OnePagePDF(200, 100, "/DeviceRGB"));
    CMac_ImageHelp pdf(const_cast<char*>(fs_test::ColonOf(Path("page.pdf")).c_str()), 0);
    ASSERT_NE(pdf.GetImgRef(), nullptr);
    // PixelAt counts rows from the top and PDF counts from the bottom, so y = 90 of 100 lies in
    // the lower half of the page.
    EXPECT_EQ(PixelAt(pdf.GetImgRef(), 10, 90), (std::vector<int>{255, 0, 0, 255})) << "red quarter at the bottom left";
    EXPECT_EQ(PixelAt(pdf.GetImgRef(), 150, 20), (std::vector<int>{255, 255, 255, 255})) << "white page elsewhere";

    // The PDF checks above have already run by now; only the part that needs the converter is
    // skipped.
    if (!HaveProgram("gs"))
        GTEST_SKIP() << "gs is not installed (scripts/setup.sh installs ghostscript)";
    // The extension, in capitals, gives the type: the image sources do not read PostScript.
    qm_test::WriteFileBytes(Path("tiny.EPS"), TinyEPS(50, 40));
    CMac_ImageHelp eps(const_cast<char*>(fs_test::ColonOf(Path("tiny.EPS")).c_str()), 0);
    ASSERT_NE(eps.GetImgRef(), nullptr);
    char type[64] = "";
    CFStringGetCString(eps.GetTypeId(), type, sizeof type, kCFStringEncodingUTF8);
    EXPECT_STREQ(type, kZIMPostscriptTypeId);
    // The middle of the 50 x 40 picture. Wide bounds are used and not equality, so small
    // differences in the converter's rendering do not fail the test.
    std::vector<int> blue = PixelAt(eps.GetImgRef(), 25, 20);
    EXPECT_LT(blue[0], 30);
    EXPECT_GT(blue[2], 220);
    // The converter's temporary files are gone.
    EXPECT_TRUE(qm_test::FolderNames(mTemp.Path()).empty());

    // PostScript the converter refuses.
    qm_test::WriteFileBytes(Path("bad.ps"), "%!PS\n this is not postscript {{{ \n");
    // A refused conversion must leave an object without an image and with width 0, not a
    // half-loaded one.
    CMac_ImageHelp bad(const_cast<char*>(fs_test::ColonOf(Path("bad.ps")).c_str()), 0);
    EXPECT_EQ(bad.GetImgRef(), nullptr);
    EXPECT_EQ(bad.GetWidth(), 0);
}

TEST_F(ImageHelpTest, CraftedPdfIsRefusedOrWalkedWithinBounds)
{
    // A media box of 10^10 pixels is refused before any pixel memory is taken.
    qm_test::WriteFileBytes(Path("huge.pdf"), OnePagePDF(100000, 100000, "/DeviceRGB"));
    CMac_ImageHelp huge(const_cast<char*>(fs_test::ColonOf(Path("huge.pdf")).c_str()), 0);
    EXPECT_EQ(huge.GetImgRef(), nullptr);
    // The refused file still leaves its URL in the object, which lets the next check call the PDF
    // loader directly and see its error code.
    CFURLRef url = huge.GetUrl();
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(huge.CreateImgFromPdfUrl(url), kZIMErr_NotFound);

    // A page that refers back to itself: the colour-space walk ends.
    qm_test::WriteFileBytes(Path("cycle.pdf"), OnePagePDF(20, 10, "/DeviceCMYK", " /Loop 3 0 R /More [3 0 R 3 0 R]"));
    CMac_ImageHelp cycle(const_cast<char*>(fs_test::ColonOf(Path("cycle.pdf")).c_str()), 0);
    ASSERT_NE(cycle.GetImgRef(), nullptr);
    // The CMYK code shows that the walk found the page's colour space as well as coming to an end.
    EXPECT_EQ(cycle.GetColorSpace(), 3);

    // Damaged and empty input.
    qm_test::WriteFileBytes(Path("broken.pdf"), "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\n");
    CMac_ImageHelp broken(const_cast<char*>(fs_test::ColonOf(Path("broken.pdf")).c_str()), 0);
    EXPECT_EQ(broken.GetImgRef(), nullptr);
}

TEST_F(ImageHelpTest, PdfWalksGoIntoEachSharedObjectOnce)
{
    // Each link of a chain of twelve refers to the next one twice: walked as a tree, the
    // chain's end is reached 4096 times over. The page is CMYK; the chain's end names RGB,
    // and the colour-space walk still gets there (its key sorts after the page's resources).
    const int links = 12;
    // The entry at index i is object i + 1, so these five are objects 1 to 5 and the references
    // inside them must keep to that numbering.
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 20 10] /Resources << /XObject << /Im0 5 0 R >> >> "
        "/Contents 4 0 R /Zeta 6 0 R >>",
        img_test::Stream("", "1 0 0 rg 0 0 10 5 re f\n"),
        img_test::Stream("/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceCMYK /BitsPerComponent 8",
                         std::string(4, '\x7f')),
    };
    // These become objects 6 to 17: the first refers to 7 and the last to 18, which is the object
    // added after the loop.
    for (int i = 0; i < links; ++i) {
        std::string next = std::to_string(7 + i) + " 0 R";
        objects.push_back("<< /Link [" + next + " " + next + "] >>");
    }
    objects.push_back("<< /ColorSpace /DeviceRGB /End true >>");
    qm_test::WriteFileBytes(Path("shared.pdf"), img_test::PDFOf(objects));

    CMac_ImageHelp image(const_cast<char*>(fs_test::ColonOf(Path("shared.pdf")).c_str()), 0);
    ASSERT_NE(image.GetImgRef(), nullptr);
    // CMYK here would mean that the walk stopped at the page's image and did not get to the end of
    // the chain.
    EXPECT_EQ(image.GetColorSpace(), kZIMColorRGB);

    CGPDFDocumentRef doc = OpenPdf(Path("shared.pdf"));
    ASSERT_NE(doc, nullptr);
    // The dump function prints to standard output. The capture must be closed by GetCapturedStdout
    // before another one starts, as googletest allows one at a time.
    testing::internal::CaptureStdout();
    __pdf_dump_dictionary__(CGPDFDocumentGetPage(doc, 1));
    std::string dump = testing::internal::GetCapturedStdout();
    CGPDFDocumentRelease(doc);
    size_t ends = 0;
    // Each search starts one character after the last match, so the loop counts every place where
    // the chain's end was printed.
    for (size_t at = dump.find("End: boolean"); at != std::string::npos; at = dump.find("End: boolean", at + 1))
        ++ends;
    EXPECT_EQ(ends, 1u);
    // Bounds the whole dump, so links in the middle of the chain that are printed again and again
    // would be noticed too.
    EXPECT_LT(std::count(dump.begin(), dump.end(), '\n'), 100);
}

// Runs the two value readers over the entries of a page dictionary, with an integer, a name and a
// string as input.
TEST_F(ImageHelpTest, PdfValueReaders)
{
    qm_test::WriteFileBytes(Path("page.pdf"), OnePagePDF(20, 10, "/DeviceRGB", " /Note (two words)"));
    CGPDFDocumentRef doc = OpenPdf(Path("page.pdf"));
    ASSERT_NE(doc, nullptr);
    // The starting values differ from the expected ones, so an entry the callback never meets
    // makes the checks fail.
    struct Seen {
        long rotate = -1;
        bool typeIsInteger = true;
        long typeValue = 0;
        std::string type, note, rotateText;
    } seen;
    // Core Graphics takes a plain C function here, so the lambda captures nothing and reaches the
    // results through the info pointer.
    CGPDFDictionaryApplyFunction(
        CGPDFPageGetDictionary(CGPDFDocumentGetPage(doc, 1)),
        [](const char* key, CGPDFObjectRef value, void* info) {
            Seen* s = static_cast<Seen*>(info);
            CString out;
            if (strcmp(key, "Rotate") == 0) {
                GetPdfIntegerfromObject(s->rotate, value);
                // The string reader also accepts an integer object and writes it as decimal text,
                // here "0".
                GetPdfStringfromObject(out, value);
                s->rotateText = out.Get();
            } else if (strcmp(key, "Type") == 0) {
                // Type is a name, so the integer reader answers false and leaves 2147483647 in the
                // value. Callers must look at the answer before using the number.
                s->typeIsInteger = GetPdfIntegerfromObject(s->typeValue, value);
                GetPdfStringfromObject(out, value);
                s->type = out.Get();
            } else if (strcmp(key, "Note") == 0) {
                GetPdfStringfromObject(out, value);
                s->note = out.Get();
            }
        },
        &seen);
    // The dictionary's objects belong to the document, which is why the callback copied their text
    // into std::string before this release.
    CGPDFDocumentRelease(doc);
    EXPECT_EQ(seen.rotate, 0);
    EXPECT_EQ(seen.rotateText, "0");
    EXPECT_FALSE(seen.typeIsInteger);
    EXPECT_EQ(seen.typeValue, 2147483647);
    EXPECT_EQ(seen.type, "Page");
    EXPECT_EQ(seen.note, "two words");
}

// Covers who owns the bytes, and what the object answers when the bytes or the path give no
// picture.
TEST_F(ImageHelpTest, BytesAreCopiedAndNonImageBytesGiveNoImage)
{
    std::vector<uint8_t> jpeg = RGBJpeg(32, 24);
    std::vector<uint8_t>* owned = new std::vector<uint8_t>(jpeg);
    CMac_ImageHelp image(owned->data(), static_cast<long>(owned->size()), 0);
    delete owned;  // the image must not read the caller's bytes after construction
    ASSERT_NE(image.GetImgRef(), nullptr);
    EXPECT_EQ(image.GetWidth(), 32);
    CWString copyPath(const_cast<char*>(fs_test::ColonOf(Path("copy.bmp")).c_str()));
    // The export needs the pixels themselves, so it shows more than the width, which was stored
    // during construction.
    ASSERT_EQ(image.ExportToUrl(copyPath, 3), 0);
    EXPECT_EQ(KindOf(FileBytes(Path("copy.bmp"))).kind, "BMP");

    COS_Handle handle(jpeg.data(), static_cast<long>(jpeg.size()), 0);
    CMac_ImageHelp fromHandle(handle, 0);
    // Freed before the height is asked for, to show that the image does not depend on the caller's
    // handle.
    handle.Free();
    EXPECT_EQ(fromHandle.GetHeight(), 24);

    const char text[] = "certainly not a picture";
    // sizeof counts the closing zero as well, so 24 bytes are passed.
    CMac_ImageHelp none(const_cast<char*>(text), static_cast<long>(sizeof text), 0);
    EXPECT_EQ(none.GetImgRef(), nullptr);
    EXPECT_EQ(none.GetWidth(), 0);
    // An object without an image reports 0 dpi, unlike a picture without a stated resolution,
    // which reports 72.
    EXPECT_EQ(none.GetDPI(), 0.0f);
    EXPECT_EQ(none.ExistAlpha(), 0);
    CWString nonePath(const_cast<char*>(fs_test::ColonOf(Path("none.jpg")).c_str()));
    EXPECT_EQ(none.ExportToUrl(nonePath, 2), kZIMErr_NotFound);
    // The failed export must not leave an empty file behind.
    EXPECT_FALSE(qm_test::Exists(Path("none.jpg")));
    EXPECT_EQ(none.CreateImgThumnail(4, 4), kZIMErr_NotFound);
    EXPECT_EQ(none.CreateImgByMaskingColorWhite(), kZIMErr_NotFound);

    // A truncated JPEG and a file that names nothing.
    CMac_ImageHelp half(jpeg.data(), static_cast<long>(jpeg.size() / 3), 0);
    EXPECT_EQ(half.GetImgRef(), nullptr);
    CMac_ImageHelp missing(const_cast<char*>(fs_test::ColonOf(Path("absent.png")).c_str()), 0);
    // A path that names nothing gives no URL at all, whereas the refused huge PDF kept its URL.
    EXPECT_EQ(missing.GetUrl(), nullptr);
    EXPECT_EQ(missing.GetImgRef(), nullptr);
}

// Each operation replaces the object's own image, so thumbnail, mask and overlay start from
// separate objects made from the same file.
TEST_F(ImageHelpTest, DerivedImagesHaveTheirSizesAndPixels)
{
    std::string path = fs_test::ColonOf(RedWhitePNG());
    CMac_ImageHelp thumb(const_cast<char*>(path.c_str()), 0);
    // Larger than the 40 x 30 source: this call enlarges by 1.6, which puts the colour border at x
    // = 32 and pixel (5, 5) well inside the red half.
    ASSERT_EQ(thumb.CreateImgThumnail(64, 48), 0);
    EXPECT_EQ(CGImageGetWidth(thumb.GetImgRef()), 64u);
    EXPECT_EQ(CGImageGetHeight(thumb.GetImgRef()), 48u);
    EXPECT_EQ(thumb.GetWidth(), 40) << "the stored facts stay";
    EXPECT_EQ(thumb.GetHeight(), 30);
    EXPECT_EQ(PixelAt(thumb.GetImgRef(), 5, 5), (std::vector<int>{255, 0, 0, 255}));
    // A side of 0 is refused.
    EXPECT_EQ(thumb.CreateImgThumnail(0, 10), kZIMErr_NotFound);

    CMac_ImageHelp masked(const_cast<char*>(path.c_str()), 0);
    ASSERT_EQ(masked.CreateImgByMaskingColorWhite(), 0);
    EXPECT_EQ(PixelAt(masked.GetImgRef(), 30, 10)[3], 0) << "white is transparent";
    EXPECT_EQ(PixelAt(masked.GetImgRef(), 5, 10), (std::vector<int>{255, 0, 0, 255})) << "red stays";
    EXPECT_EQ(masked.ExistAlpha(), 1);

    // Black drawn over the base at opacity 0.1: multiply darkens white by a tenth.
    CMac_ImageHelp base(const_cast<char*>(path.c_str()), 0);
    // The overlay is only 8 x 8, yet the pixel checked below is (30, 10), so the overlay must have
    // been stretched over the whole base.
    std::vector<uint8_t> black = JPEGBytes(8, 8, 1, std::vector<uint8_t>(64, 0), 0);
    CMac_ImageHelp overlay(black.data(), static_cast<long>(black.size()), 0);
    CMac_ImageHelp result;
    ASSERT_EQ(result.CreateOverlayWithBlendMode(base, overlay, kCGBlendModeMultiply), 0);
    EXPECT_EQ(CGImageGetWidth(result.GetImgRef()), 40u);
    EXPECT_EQ(CGImageGetHeight(result.GetImgRef()), 30u);
    EXPECT_EQ(result.GetWidth(), 40);
    EXPECT_EQ(result.GetHeight(), 30);
    // The result does not take over the 300 dpi of the base.
    EXPECT_EQ(result.GetDPI(), 72.0f);
    EXPECT_EQ(result.GetColorSpace(), 2);
    std::vector<int> white = PixelAt(result.GetImgRef(), 30, 10);
    // White keeps nine tenths of its value: 255 * 0.9 = 229.5.
    EXPECT_NEAR(white[0], 230, 1);
    EXPECT_NEAR(white[1], 230, 1);
    // The overlay always multiplies, whatever mode is asked for: grey over red leaves no
    // green, where a normal blend would lay a tenth of the grey over it.
    std::vector<uint8_t> grey = JPEGBytes(8, 8, 1, std::vector<uint8_t>(64, 128), 0);
    CMac_ImageHelp greyOverlay(grey.data(), static_cast<long>(grey.size()), 0);
    // 77 is no blend mode at all and must give the same picture as the two real modes.
    for (long mode : {static_cast<long>(kCGBlendModeNormal), static_cast<long>(kCGBlendModeMultiply), 77L}) {
        CMac_ImageHelp blended;
        ASSERT_EQ(blended.CreateOverlayWithBlendMode(base, greyOverlay, mode), 0) << mode;
        std::vector<int> red = PixelAt(blended.GetImgRef(), 5, 10);
        // Multiplying red by the grey gives 128, so red becomes 0.9 * 255 + 0.1 * 128 = 242. A
        // normal blend would also raise green to about 13, which the next check rules out.
        EXPECT_NEAR(red[0], 242, 2) << mode;
        EXPECT_NEAR(red[1], 0, 1) << mode;
    }
    // Its own image may serve as the base.
    ASSERT_EQ(base.CreateOverlayWithBlendMode(base, overlay, kCGBlendModeNormal), 0);
    EXPECT_EQ(base.GetWidth(), 40);
    CMac_ImageHelp empty;
    EXPECT_EQ(result.CreateOverlayWithBlendMode(empty, overlay, 1), kZIMErr_NotFound);
}

// The third argument of DrawImg chooses the layout: -1 keeps the proportions and centres the
// picture, 0 stretches it to the rectangle.
TEST_F(ImageHelpTest, DrawsStretchedOrFitted)
{
    CMac_ImageHelp image(const_cast<char*>(fs_test::ColonOf(RedWhitePNG()).c_str()), 0);
    std::vector<uint8_t> pixels(100 * 50 * 4, 0);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    // The context draws straight into the vector, with 100 * 4 = 400 bytes a row. Alpha comes
    // first, so the byte tested below is 0 where nothing was drawn and 255 where the picture
    // covers the pixel.
    CGContextRef context = CGBitmapContextCreate(pixels.data(), 100, 50, 8, 400, space, kCGImageAlphaPremultipliedFirst);
    CGRect all = CGRectMake(0, 0, 100, 50);
    ASSERT_EQ(image.DrawImg(context, all, -1), 0);
    // 40 x 30 fitted into 100 x 50: 66.7 wide, centred, so the outer columns stay empty.
    EXPECT_EQ(pixels[(25 * 100 + 5) * 4], 0) << "left margin untouched";
    // The scale is 50 / 30, so the margins are (100 - 66.7) / 2 = 16.7 wide: x = 5 lies outside
    // the picture and x = 30 inside.
    EXPECT_EQ(pixels[(25 * 100 + 30) * 4], 255) << "inside the fitted picture";
    // Cleared so that the first drawing cannot make the second check pass.
    std::fill(pixels.begin(), pixels.end(), 0);
    ASSERT_EQ(image.DrawImg(context, all, 0), 0);
    EXPECT_EQ(pixels[(25 * 100 + 5) * 4], 255) << "stretched over the whole rectangle";
    CGContextRelease(context);
    CGColorSpaceRelease(space);
}

// With the debug flag the picture is shown in a window 50 pixels from the screen's corner
// until the user clicks into it; the window is gone afterwards.
TEST_F(ImageHelpTest, DebugWindowShowsThePictureUntilAClick)
{
    qm_testing::ResetToolkit();
    std::string path = fs_test::ColonOf(RedWhitePNG());
    Rect content{};
    std::vector<qm_testing::DrawOp> drawn;
    bool visible = false;
    // Must be queued before the image is made, because the constructor does not return until the
    // window has been clicked.
    qm_testing::QueueUserAction([&] {
        WindowRef window = FrontWindow();
        ASSERT_NE(window, nullptr);
        visible = IsWindowVisible(window);
        // Bounds, visibility and drawing log are copied out inside the action, as the window no
        // longer exists when the constructor returns.
        GetWindowBounds(window, kWindowContentRgn, &content);
        drawn = qm_testing::DrawLog(window);
        qm_testing::Key(36, 13);   // a key does not end it
        qm_testing::Click(window, Point{5, 5});
    });
    CMac_ImageHelp image(const_cast<char*>(path.c_str()), 1);
    // Nothing pending means that the constructor did run the queued action.
    EXPECT_EQ(qm_testing::PendingUserActions(), 0);
    EXPECT_TRUE(visible);
    EXPECT_EQ(content.top, 50);
    EXPECT_EQ(content.left, 50);
    // The content is as large as the picture: 50 + 30 = 80 for the bottom and 50 + 40 = 90 for the
    // right edge.
    EXPECT_EQ(content.bottom, 80);
    EXPECT_EQ(content.right, 90);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].kind, "image");
    EXPECT_EQ(drawn[0].text, "40x30");
    EXPECT_EQ(drawn[0].rect.bottom - drawn[0].rect.top, 30);
    EXPECT_EQ(drawn[0].rect.right - drawn[0].rect.left, 40);
    EXPECT_EQ(qm_testing::TakeToolkitCensus().windows, 0);
    EXPECT_EQ(image.GetWidth(), 40);
    qm_testing::ResetToolkit();
}

// Checks the exported files by their contents, then the route through a handle, which writes a
// temporary file on the way.
TEST_F(ImageHelpTest, ExportWritesTheFormatOfEachCodeAndHandlesUseAPrivateTemporaryFile)
{
    CMac_ImageHelp image(const_cast<char*>(fs_test::ColonOf(RedWhitePNG()).c_str()), 0);
    const struct {
        long format;
        const char* kind;
    } cases[] = {{1, "PICT"}, {2, "JPEG"}, {3, "BMP"}, {4, "PICT"}, {0, "JPEG"}, {99, "JPEG"}};
    for (const auto& c : cases) {
        // The names carry no extension, so the format can come only from the code.
        std::string out = Path("export-" + std::to_string(c.format));
        CWString target(const_cast<char*>(fs_test::ColonOf(out).c_str()));
        ASSERT_EQ(image.ExportToUrl(target, c.format), 0) << c.format;
        FileKind kind = KindOf(FileBytes(out));
        EXPECT_EQ(kind.kind, c.kind) << c.format;
        EXPECT_EQ(kind.width, 40u) << c.format;
        EXPECT_EQ(kind.height, 30u) << c.format;
    }
    CWString nowhere(const_cast<char*>(fs_test::ColonOf(Path("no-such-folder/x.jpg")).c_str()));
    EXPECT_EQ(image.ExportToUrl(nowhere, 2), kZIMErr_NotFound);

    // The handle receives the file's bytes; no temporary file is left behind, and a file
    // already standing under the old fixed name is neither used nor touched.
    qm_test::WriteFileBytes(mTemp.Path() + "/imageTemp", "someone else's");
    COS_Handle handle;
    ASSERT_EQ(image.ExportToHandle(handle, 3), 0);
    // Copied into a vector because KindOf works on one; the handle keeps its own block until Free
    // below.
    std::vector<uint8_t> bytes(handle.Get_OS_Ptr(), handle.Get_OS_Ptr() + handle.GetSize());
    EXPECT_EQ(KindOf(bytes).kind, "BMP");
    EXPECT_EQ(qm_test::ReadFileBytes(mTemp.Path() + "/imageTemp"), "someone else's");
    // Comparing the whole listing catches a leftover temporary file under any name.
    EXPECT_EQ(qm_test::FolderNames(mTemp.Path()), std::vector<std::string>{"imageTemp"});
    handle.Free();
}

TEST_F(ImageHelpTest, ToolFactsComeFromAnArgumentVectorNeverAShell)
{
    // A stand-in for the image tool: it records its arguments and prints a property list.
    qm_test::TempFolder bin("qmfakesips-");
    std::string log = bin.Path() + "/args.txt";
    // The script writes each argument on a line of its own, so a name split in two would show in
    // the log. The quoted 'EOF' keeps the shell from expanding the property list.
    qm_test::WriteFileBytes(bin.Path() + "/sips",
                            "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + log +
                                "'\ncat <<'EOF'\n<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n"
                                "<dict>\n<key>dpiHeight</key>\n<real>300.000</real>\n<key>dpiWidth</key>\n"
                                "<real>300.000</real>\n<key>pixelHeight</key>\n<integer>77</integer>\n"
                                "<key>pixelWidth</key>\n<integer>99</integer>\n<key>space</key>\n<string>CMYK</string>\n"
                                "</dict>\n</plist>\nEOF\n");
    // Without the execute bit the search through PATH would pass over the script.
    chmod((bin.Path() + "/sips").c_str(), 0755);
    const char* oldPath = getenv("PATH");
    // The script's folder goes first so that it is found before any real tool; the old entries
    // stay because the script itself calls cat. The new value is built before the variable
    // changes, while oldPath is still valid.
    qm_test::ScopedEnv path("PATH", (bin.Path() + ":" + (oldPath != nullptr ? oldPath : "/usr/bin:/bin")).c_str());

    // A file name that a shell would run a command from.
    std::string name = Path("it's $(touch pwned) `touch pwned2`.png");
    auto px = Pixels(4, 4, 4, [](int, int, uint8_t* c) { c[0] = c[1] = c[2] = c[3] = 255; });
    ASSERT_TRUE(WritePNG(name, 4, 4, PNG_COLOR_TYPE_RGBA, px, 0));
    CMac_ImageHelp image(const_cast<char*>(fs_test::ColonOf(name).c_str()), 0);
    ASSERT_NE(image.GetUrl(), nullptr);
    ASSERT_EQ(image.GetFileInfoBySIPS(), 0);
    // The name must arrive as one argument, with its quote, spaces and backticks unchanged.
    EXPECT_EQ(qm_test::ReadFileBytes(log), "--getProperty\nallxml\n" + name + "\n");
    EXPECT_FALSE(qm_test::Exists(Path("pwned")));
    // A shell would have run touch in the current folder, so that place is checked as well as the
    // fixture folder.
    EXPECT_FALSE(qm_test::Exists("pwned"));
    EXPECT_FALSE(qm_test::Exists("pwned2"));
    // The file is 4 x 4, so 99 and 77 show that the tool's facts replace those read while loading.
    EXPECT_EQ(image.GetWidth(), 99);
    EXPECT_EQ(image.GetHeight(), 77);
    EXPECT_EQ(image.GetDPI(), 300.0f);
    EXPECT_EQ(image.GetColorSpace(), 3);
}

TEST(ImageToolOutput, ValueBelongsToItsKey)
{
    // The key "empty" is followed directly by another key. A reader that just took the next value
    // would wrongly give it 3.5.
    CString text(const_cast<char*>(
        "<?xml version=\"1.0\"?><plist><dict><key>pixelWidth</key><integer>12</integer>"
        "<key>space</key><string>RGB</string><key>empty</key><key>pixelHeight</key><real>3.5</real></dict></plist>"));
    Cmxml xml(text);
    mxml_node_t* dict = xml.SelectTag(const_cast<char*>("dict"), nullptr, nullptr, nullptr);
    CMac_ImageHelp image;
    CString out;
    const struct {
        const char* key;
        const char* type;
        const char* expected;
    } cases[] = {
        {"pixelWidth", "integer", "12"}, {"space", "string", "RGB"}, {"pixelHeight", "integer", ""},
        {"pixelHeight", "real", "3.5"},  {"empty", "string", ""},    {"absent", "integer", ""},
    };
    // The same output string serves all cases, so a lookup that finds nothing has to clear it:
    // "RGB" from the second case must not remain in the third.
    for (const auto& c : cases) {
        // The answer is 0 even for an absent key or a value of another type; only the empty text
        // tells the caller that nothing was found.
        EXPECT_EQ(image.GetXMLValueSIPS(xml, dict, out, const_cast<char*>(c.key), const_cast<char*>(c.type)), 0);
        EXPECT_STREQ(out.Get() != nullptr ? out.Get() : "", c.expected) << c.key << "/" << c.type;
    }
}

TEST(ImageBridge, FactsWithoutPropertiesAndThumbnails)
{
    // Starting at 5 shows that the call really writes zeros. The resolution starts at 0 for the
    // same reason, since 72 is expected.
    long w = 5, h = 5, colour = 5;
    float dpi = 0;
    EXPECT_EQ(WrapperGetImageInfo(nullptr, &w, &h, &colour, &dpi), 0);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(colour, 0);
    EXPECT_EQ(dpi, 72.0f);
    for (const char* name : {"GRAY", "RGB", "CMYK", "Gray", "gray", "rgb", "", "Lab"})
        EXPECT_EQ(ZIM_ColorCodeOfModel(name), std::string(name) == "GRAY" ? 1 : std::string(name) == "RGB" ? 2
                                                                         : std::string(name) == "CMYK" ? 3
                                                                                                       : 0)
            << name;

    auto px = Pixels(40, 30, 3, [](int, int, uint8_t* c) { c[0] = c[1] = c[2] = 90; });
    std::vector<uint8_t> jpeg = JPEGBytes(40, 30, 3, px, 0);
    // Returns a thumbnail whose longest side is at most the given length. The source and data are
    // released before the return, so the thumbnail must stand on its own, and the caller releases
    // it.
    auto thumbnailOf = [](const std::vector<uint8_t>& bytes, long longest) {
        CFDataRef data = CFDataCreate(nullptr, bytes.data(), static_cast<CFIndex>(bytes.size()));
        CGImageSourceRef source = CGImageSourceCreateWithData(data, nullptr);
        CGImageRef thumb = WrapperGetThumbnail(source, longest);
        CFRelease(source);
        CFRelease(data);
        return thumb;
    };
    CGImageRef thumb = thumbnailOf(jpeg, 10);
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(CGImageGetWidth(thumb), 10u);
    // 30 * 10 / 40 = 7.5, which is rounded up to 8.
    EXPECT_EQ(CGImageGetHeight(thumb), 8u);
    CGImageRelease(thumb);
    CGImageRef full = thumbnailOf(jpeg, 1000);
    EXPECT_EQ(CGImageGetWidth(full), 40u) << "never enlarged";
    CGImageRelease(full);

    // A thumbnail far smaller than the picture keeps its size and its colours where they were.
    auto halves = Pixels(128, 32, 3, [](int x, int, uint8_t* c) {
        c[0] = x < 64 ? 220 : 30;
        c[1] = 40;
        c[2] = x < 64 ? 30 : 200;
    });
    CGImageRef small = thumbnailOf(JPEGBytes(128, 32, 3, halves, 0), 12);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(CGImageGetWidth(small), 12u);
    // The short side follows the long one: 32 * 12 / 128 = 3.
    EXPECT_EQ(CGImageGetHeight(small), 3u);
    // The colours meet at x = 6 in the small picture, so columns 1 and 10 lie well inside their
    // halves.
    std::vector<int> left = PixelAt(small, 1, 1), right = PixelAt(small, 10, 1);
    EXPECT_NEAR(left[0], 220, 12);
    EXPECT_NEAR(left[2], 30, 12);
    EXPECT_NEAR(right[0], 30, 12);
    EXPECT_NEAR(right[2], 200, 12);
    CGImageRelease(small);
}

// Goes through the service interface: one ConvertToFile slot takes a handle and writes a file, and
// the remaining slots are shown to have no effect.
TEST_F(ImageHelpTest, PictureToolsWritePreviewFilesAndLeaveTheOtherSlotsAlone)
{
    IOS_PictureTools* tools = ZIM_NewPictureToolsObject();
    ASSERT_NE(tools, nullptr);
    std::vector<uint8_t> jpeg = RGBJpeg(32, 24);
    IOS_Handle* data = ZIM_NewHandleObject();
    ASSERT_TRUE(data->SetBytes(jpeg.data(), static_cast<long>(jpeg.size()), 0));

    const struct {
        long format;
        const char* kind;
    } cases[] = {{1, "PICT"}, {2, "JPEG"}, {3, "BMP"}, {4, "PICT"}};
    for (const auto& c : cases) {
        std::string out = Path("PicPreview" + std::to_string(c.format));
        CString path(const_cast<char*>(fs_test::ColonOf(out).c_str()));
        ASSERT_EQ(tools->ConvertToFile(data, data->GetSize(), &path, c.format), 0) << c.format;
        FileKind kind = KindOf(FileBytes(out));
        EXPECT_EQ(kind.kind, c.kind) << c.format;
        EXPECT_EQ(kind.width, 32u) << c.format;
        EXPECT_EQ(kind.height, 24u) << c.format;
    }

    // The caller's length is not read: the handle's own size counts, whatever is passed.
    for (long length : {data->GetSize() / 2, data->GetSize() * 4, -1L}) {
        std::string out = Path("length" + std::to_string(length) + ".pict");
        CString path(const_cast<char*>(fs_test::ColonOf(out).c_str()));
        EXPECT_EQ(tools->ConvertToFile(data, length, &path, 4), 0) << length;
        FileKind kind = KindOf(FileBytes(out));
        EXPECT_EQ(kind.kind, "PICT") << length;
        EXPECT_EQ(kind.width, 32u) << length;
    }
    CString path(const_cast<char*>(fs_test::ColonOf(Path("none.pict")).c_str()));
    // A missing handle is a parameter error, unlike the handle further down whose bytes are no
    // picture, which gives kZIMErr_NotFound.
    EXPECT_EQ(tools->ConvertToFile(nullptr, 10, &path, 4), kZIMErr_ParamErr);

    IOS_Handle* text = ZIM_NewHandleObject();
    // 11 is the length of the words without the closing zero, and the size checked again at the
    // end.
    text->SetBytes(const_cast<char*>("plain words"), 11, 0);
    CString textOut(const_cast<char*>(fs_test::ColonOf(Path("text.pict")).c_str()));
    EXPECT_EQ(tools->ConvertToFile(text, text->GetSize(), &textOut, 4), kZIMErr_NotFound);
    EXPECT_FALSE(qm_test::Exists(Path("text.pict")));

    // The other slots do nothing, answer 0 and write nothing.
    CString source(const_cast<char*>(fs_test::ColonOf(Path("PicPreview2")).c_str()));
    CString dest(const_cast<char*>(fs_test::ColonOf(Path("slot2.bmp")).c_str()));
    EXPECT_EQ(tools->ConvertToFile(&source, &dest, 3), 0);
    EXPECT_EQ(tools->ConvertToHandle(data, data->GetSize(), text, 3), 0);
    EXPECT_EQ(tools->ConvertToHandle(&source, text, 3), 0);
    EXPECT_EQ(tools->ExtractPictureInformation(&source), 0);
    EXPECT_EQ(tools->GetPictureInformation(&source), 0);
    EXPECT_FALSE(qm_test::Exists(Path("slot2.bmp")));
    // The handle was passed as the target of two conversions, so its unchanged size shows that
    // neither wrote to it.
    EXPECT_EQ(text->GetSize(), 11);
    text->Release();
    data->Release();
    tools->Release();
}
