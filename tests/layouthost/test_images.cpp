// test_images.cpp — image facts read from files the tests write with the image libraries,
// damaged headers giving unknown facts, declared facts over read ones, and the JPEG preview.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "ImageIO/QMImageCodecs.h"
#include "image_fixtures.h"
#include "layouthost/LHImages.h"
#include "layouthost/LHLinks.h"
#include "lh_test_support.h"

namespace {

using lh_test::HostTest;

std::vector<uint8_t> Bytes(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

void Put16LE(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void Put32LE(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    Put16LE(b, at, v & 0xFFFF);
    Put16LE(b, at + 2, v >> 16);
}

void Put16BE(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    b[at] = static_cast<uint8_t>(v >> 8);
    b[at + 1] = static_cast<uint8_t>(v);
}

// Headers of the formats read without a library.
std::vector<uint8_t> GIFHeader(int w, int h)
{
    std::vector<uint8_t> b = Bytes("GIF89a");
    b.resize(13);
    Put16LE(b, 6, w);
    Put16LE(b, 8, h);
    return b;
}

std::vector<uint8_t> BMPHeader(int w, int h, int bpp, uint32_t perMetre)
{
    std::vector<uint8_t> b(54, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32LE(b, 14, 40);
    Put32LE(b, 18, static_cast<uint32_t>(w));
    Put32LE(b, 22, static_cast<uint32_t>(h));
    Put16LE(b, 28, bpp);
    Put32LE(b, 38, perMetre);
    Put32LE(b, 42, perMetre);
    return b;
}

std::vector<uint8_t> PSDHeader(int w, int h, int channels, int mode, int version = 1)
{
    std::vector<uint8_t> b = Bytes("8BPS");
    b.resize(26, 0);
    Put16BE(b, 4, version);
    Put16BE(b, 12, channels);
    Put16BE(b, 14, h >> 16);
    Put16BE(b, 16, h & 0xFFFF);
    Put16BE(b, 18, w >> 16);
    Put16BE(b, 20, w & 0xFFFF);
    Put16BE(b, 22, 8);
    Put16BE(b, 24, mode);
    return b;
}

int32_t Attr(const lh::ImageFacts& f, int32_t id)
{
    int32_t v = -999;
    f.GetAttribute(id, &v);
    return v;
}

class ImageFactsTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        ASSERT_TRUE(mDir.Make("lhimg"));
    }
    std::string Path(const std::string& name) const { return mDir.Path() + "/" + name; }
    qm_test::TempFolder mDir;
};

TEST_F(ImageFactsTest, FactsOfFilesMatchWhatTheyHold)
{
    auto rgba = img_test::Pixels(300, 600, 4, [](int x, int, uint8_t* c) { c[0] = x % 256; c[1] = 0; c[2] = 0; c[3] = 255; });
    ASSERT_TRUE(img_test::WritePNG(Path("a.png"), 300, 600, PNG_COLOR_TYPE_RGBA, rgba, 300));
    auto grey = img_test::Pixels(64, 32, 1, [](int, int y, uint8_t* c) { c[0] = y; });
    ASSERT_TRUE(img_test::WritePNG(Path("g.png"), 64, 32, PNG_COLOR_TYPE_GRAY, grey, 0));
    auto cmyk = img_test::Pixels(40, 30, 4, [](int, int, uint8_t* c) { c[0] = c[1] = c[2] = c[3] = 80; });
    ASSERT_TRUE(img_test::WriteBytes(Path("c.jpg"), img_test::JPEGBytes(40, 30, 4, cmyk, 72)));
    auto rgb = img_test::Pixels(120, 80, 3, [](int, int, uint8_t* c) { c[0] = 10; c[1] = 200; c[2] = 30; });
    ASSERT_TRUE(img_test::WriteBytes(Path("r.jpg"), img_test::JPEGBytes(120, 80, 3, rgb, 200)));
    ASSERT_TRUE(img_test::WriteTIFF(Path("t.tif"), 120, 80, rgb, 150));
    qm_test::WriteFileBytes(Path("p.pdf"), img_test::OnePagePDF(200, 100, "/DeviceRGB"));
    qm_test::WriteFileBytes(Path("e.eps"), img_test::TinyEPS(50, 30));

    struct Case {
        const char* file;
        lh::ClassID cls;
        int32_t width, height, space, dpi;
    } cases[] = {
        {"a.png", lh::kPNGFormatClass, 300, 600, lh::kColorSpaceRGB, 300},
        {"g.png", lh::kPNGFormatClass, 64, 32, lh::kColorSpaceGray, 0},
        {"c.jpg", lh::kJPEGFormatClass, 40, 30, lh::kColorSpaceCMYK, 0},  // an Adobe JPEG has no JFIF density
        {"r.jpg", lh::kJPEGFormatClass, 120, 80, lh::kColorSpaceRGB, 200},
        {"t.tif", lh::kTIFFFormatClass, 120, 80, lh::kColorSpaceRGB, 150},
    };
    for (const Case& c : cases) {
        lh::ImageFacts f = lh::ProbeImageFile(Path(c.file));
        EXPECT_TRUE(f.known) << c.file;
        EXPECT_EQ(f.formatClass, c.cls) << c.file;
        EXPECT_FALSE(f.eps || f.pdf) << c.file;
        EXPECT_EQ(Attr(f, lh::kAttrPixelWidth), c.width) << c.file;
        EXPECT_EQ(Attr(f, lh::kAttrPixelHeight), c.height) << c.file;
        EXPECT_EQ(Attr(f, lh::kAttrColorSpace), c.space) << c.file;
        EXPECT_EQ(Attr(f, lh::kAttrXResolution), c.dpi << 16) << c.file;
        EXPECT_EQ(Attr(f, lh::kAttrYResolution), c.dpi << 16) << c.file;
    }
    // 300 x 600 pixels at 300 dpi are 72 x 144 points; without a resolution a pixel is a point.
    lh::ImageFacts png = lh::ProbeImageFile(Path("a.png"));
    EXPECT_DOUBLE_EQ(png.WidthInPoints(), 72.0);
    EXPECT_DOUBLE_EQ(png.HeightInPoints(), 144.0);
    EXPECT_DOUBLE_EQ(lh::ProbeImageFile(Path("g.png")).WidthInPoints(), 64.0);

    lh::ImageFacts pdf = lh::ProbeImageFile(Path("p.pdf"));
    EXPECT_TRUE(pdf.known && pdf.pdf && !pdf.eps);
    EXPECT_EQ(pdf.formatClass, 0);
    EXPECT_TRUE(pdf.attributes.empty());
    EXPECT_DOUBLE_EQ(pdf.WidthInPoints(), 200.0);
    EXPECT_DOUBLE_EQ(pdf.HeightInPoints(), 100.0);
    lh::ImageFacts eps = lh::ProbeImageFile(Path("e.eps"));
    EXPECT_TRUE(eps.known && eps.eps && !eps.pdf);
    EXPECT_DOUBLE_EQ(eps.WidthInPoints(), 50.0);
    EXPECT_DOUBLE_EQ(eps.HeightInPoints(), 30.0);
}

// Attributes are walked in the order of their numbers however they were set, a number set
// again keeps one entry, and a ninth attribute (past the room kept in the object) keeps them
// all, in order, through copies and moves.
TEST(ImageAttributes, KeepOneEntryPerNumberInTheOrderOfTheNumbers)
{
    using Entries = std::vector<std::pair<int32_t, int32_t>>;
    auto entries = [](const lh::ImageAttributes& a) {
        Entries out;
        for (const auto& [id, value] : a)
            out.emplace_back(id, value);
        return out;
    };
    lh::ImageAttributes a;
    a.insert_or_assign(a.end(), 103, 3);
    a.insert_or_assign(a.end(), 100, 1);  // below the last: the hint is looked past
    a[101] = 2;
    a.insert_or_assign(a.begin(), 103, 30);
    EXPECT_EQ(a[102], 0);
    EXPECT_EQ(entries(a), (Entries{{100, 1}, {101, 2}, {102, 0}, {103, 30}}));
    EXPECT_EQ(a.find(104), a.end());
    ASSERT_NE(a.find(101), a.end());
    EXPECT_EQ(a.find(101)->second, 2);

    lh::ImageAttributes many;
    for (int32_t id : {9, 1, 8, 2, 7, 3, 6, 4, 5, 0})
        many[id] = id * 10;
    many[4] = 44;
    const Entries want{{0, 0}, {1, 10}, {2, 20}, {3, 30}, {4, 44}, {5, 50}, {6, 60}, {7, 70}, {8, 80}, {9, 90}};
    EXPECT_EQ(entries(many), want);
    lh::ImageAttributes copy = many;
    EXPECT_EQ(copy, many);
    lh::ImageAttributes moved = std::move(copy);
    EXPECT_EQ(entries(moved), want);
    EXPECT_NE(moved, a);
    moved.clear();
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(lh::ImageAttributes({{101, 2}, {100, 1}}), lh::ImageAttributes({{100, 1}, {101, 2}}));
    // One that holds the other's entries and more is not equal to it, either way round.
    EXPECT_NE(lh::ImageAttributes({{100, 1}}), lh::ImageAttributes({{100, 1}, {101, 2}}));
    EXPECT_NE(lh::ImageAttributes({{100, 1}, {101, 2}}), lh::ImageAttributes({{100, 1}}));

    // Set in rising order with the end as the hint, as a picture's probe sets them, past the
    // room in the object too; each number set again behind the last keeps one entry.
    lh::ImageAttributes rising;
    Entries wantRising;
    for (int32_t id = 1; id <= 10; ++id) {
        const auto at = rising.insert_or_assign(rising.end(), id, id * 10);
        EXPECT_EQ(at->first, id);
        EXPECT_EQ(at->second, id * 10);
        const auto again = rising.insert_or_assign(rising.end(), id, id * 11);
        EXPECT_EQ(again->first, id);
        EXPECT_EQ(again->second, id * 11);
        wantRising.emplace_back(id, id * 11);
    }
    EXPECT_EQ(entries(rising), wantRising);
    // Cleared while they lie in the object: none left, and the next stands alone.
    a.clear();
    EXPECT_TRUE(a.empty());
    a[7] = 70;
    EXPECT_EQ(entries(a), (Entries{{7, 70}}));
}

// The pairs a link keeps of a picture's facts, exactly: names of known formats and colours,
// numbers otherwise, resolutions and page sizes rounded to whole units; the list a link keeps
// holds the same pairs.
TEST_F(ImageFactsTest, FactsAsPairsAreTheirExactTexts)
{
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    auto raster = [](lh::ClassID cls, lh::ImageAttributes attributes) {
        lh::ImageFacts f;
        f.known = true;
        f.formatClass = cls;
        f.attributes = std::move(attributes);
        return f;
    };
    lh::ImageFacts eps;
    eps.known = eps.eps = true;
    eps.widthPt = 30.5;
    eps.heightPt = -1;
    lh::ImageFacts pdf;
    pdf.known = pdf.pdf = true;
    pdf.widthPt = 612.4;
    pdf.heightPt = 792;
    // Halves round away from zero; the double just below a half rounds down.
    lh::ImageFacts nearHalves = pdf;
    nearHalves.widthPt = 0.49999999999999994;
    nearHalves.heightPt = 2.5;
    struct Case {
        lh::ImageFacts facts;
        Pairs pairs;
    } cases[] = {
        {lh::ImageFacts(), {}},
        {raster(lh::kPNGFormatClass, {{lh::kAttrPixelWidth, 300}, {lh::kAttrPixelHeight, 2147483647}, {lh::kAttrBitsPerChannel, 8},
                                      {lh::kAttrChannels, 3}, {lh::kAttrHasAlpha, 0}, {lh::kAttrColorSpace, lh::kColorSpaceRGB},
                                      {lh::kAttrXResolution, 0x12C8000}, {lh::kAttrYResolution, 0x12C7FFF}}),
         {{"format", "png"}, {"width", "300"}, {"height", "2147483647"}, {"bits", "8"}, {"channels", "3"}, {"alpha", "0"},
          {"colour", "rgb"}, {"xdpi", "301"}, {"ydpi", "300"}}},
        {raster(lh::kTIFFFormatClass, {{lh::kAttrColorSpace, lh::kColorSpaceCMYK}, {lh::kAttrPixelWidth, -4}}),
         {{"format", "tiff"}, {"width", "-4"}, {"colour", "cmyk"}}},
        {raster(lh::kJPEGFormatClass, {{lh::kAttrColorSpace, lh::kColorSpaceGray}}), {{"format", "jpeg"}, {"colour", "gray"}}},
        {raster(-77, {{lh::kAttrColorSpace, -12345}, {lh::kAttrXResolution, 0x8000}}),
         {{"format", "-77"}, {"colour", "-12345"}, {"xdpi", "1"}}},
        {raster(lh::kGIFFormatClass, {{lh::kAttrXResolution, -0x8000}, {lh::kAttrYResolution, -0x18001}}),
         {{"format", "gif"}, {"xdpi", "-1"}, {"ydpi", "-2"}}},
        {raster(lh::kBMPFormatClass, {{lh::kAttrXResolution, 0x7FFF}, {lh::kAttrYResolution, -0x7FFF}}),
         {{"format", "bmp"}, {"xdpi", "0"}, {"ydpi", "0"}}},
        {eps, {{"format", "eps"}, {"pagewidth", "31"}}},
        {nearHalves, {{"format", "pdf"}, {"pagewidth", "0"}, {"pageheight", "3"}}},
        {pdf, {{"format", "pdf"}, {"pagewidth", "612"}, {"pageheight", "792"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lh::FactsAsPairs(c.facts), c.pairs);
        EXPECT_EQ(Pairs(lh::FactListOf(c.facts)), c.pairs);
        EXPECT_EQ(lh::FactListOf(c.facts).empty(), c.pairs.empty());
    }
}

TEST_F(ImageFactsTest, HeadersReadWithoutALibrary)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        lh::ClassID cls;
        int32_t width, height, space, dpi;
    } cases[] = {
        {"gif", GIFHeader(17, 9), lh::kGIFFormatClass, 17, 9, lh::kColorSpaceRGB, 72},
        {"bmp", BMPHeader(33, 21, 24, 11811), lh::kBMPFormatClass, 33, 21, lh::kColorSpaceRGB, 300},
        {"bmp top-down", BMPHeader(33, -21, 1, 0), lh::kBMPFormatClass, 33, 21, lh::kColorSpaceGray, 0},
        {"psd cmyk", PSDHeader(70000, 5, 4, 4), lh::kPSDFormatClass, 70000, 5, lh::kColorSpaceCMYK, 72},
        {"psd gray", PSDHeader(8, 6, 1, 1), lh::kPSDFormatClass, 8, 6, lh::kColorSpaceGray, 72},
    };
    for (const Case& c : cases) {
        lh::ImageFacts f = lh::ProbeImageBytes(c.bytes.data(), c.bytes.size());
        EXPECT_TRUE(f.known) << c.name;
        EXPECT_EQ(f.formatClass, c.cls) << c.name;
        EXPECT_EQ(Attr(f, lh::kAttrPixelWidth), c.width) << c.name;
        EXPECT_EQ(Attr(f, lh::kAttrPixelHeight), c.height) << c.name;
        EXPECT_EQ(Attr(f, lh::kAttrColorSpace), c.space) << c.name;
        EXPECT_EQ(Attr(f, lh::kAttrXResolution), c.dpi << 16) << c.name;
    }
    // A DOS EPS: the binary header points at the PostScript part.
    std::string ps = img_test::TinyEPS(12, 34);
    std::vector<uint8_t> dos(30, 0);
    dos[0] = 0xC5, dos[1] = 0xD0, dos[2] = 0xD3, dos[3] = 0xC6;
    Put32LE(dos, 4, 30);
    Put32LE(dos, 8, static_cast<uint32_t>(ps.size()));
    dos.insert(dos.end(), ps.begin(), ps.end());
    lh::ImageFacts eps = lh::ProbeImageBytes(dos.data(), dos.size());
    EXPECT_TRUE(eps.eps);
    EXPECT_DOUBLE_EQ(eps.widthPt, 12.0);
    EXPECT_DOUBLE_EQ(eps.heightPt, 34.0);
}

TEST_F(ImageFactsTest, DamagedOrUnknownBytesGiveUnknownFacts)
{
    auto rgb = img_test::Pixels(20, 10, 3, [](int, int, uint8_t* c) { c[0] = c[1] = c[2] = 9; });
    std::vector<uint8_t> jpeg = img_test::JPEGBytes(20, 10, 3, rgb, 72);
    ASSERT_TRUE(img_test::WritePNG(Path("a.png"), 20, 10, PNG_COLOR_TYPE_RGB, rgb, 0));
    std::string png = qm_test::ReadFileBytes(Path("a.png"));
    std::string pdf = img_test::OnePagePDF(200, 100, "/DeviceRGB");
    std::vector<uint8_t> dos(30, 0);
    dos[0] = 0xC5, dos[1] = 0xD0, dos[2] = 0xD3, dos[3] = 0xC6;
    Put32LE(dos, 4, 1000);  // the PostScript part lies beyond the file
    Put32LE(dos, 8, 10);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"text", Bytes("hello, world")},
        {"png signature only", Bytes(png.substr(0, 8))},
        {"png cut in its header", Bytes(png.substr(0, 20))},
        {"jpeg marker only", {0xFF, 0xD8, 0xFF, 0xE0}},
        {"jpeg cut", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 30)},
        {"tiff header only", Bytes(std::string("II*\0", 4))},
        {"pdf without objects", Bytes("%PDF-1.4\ngarbage\n")},
        {"pdf cut", Bytes(pdf.substr(0, pdf.size() / 2))},
        {"gif cut", Bytes("GIF89a\x01")},
        {"gif of no size", GIFHeader(0, 5)},
        {"bmp of no width", BMPHeader(0, 5, 24, 0)},
        {"bmp of 64 bits", BMPHeader(5, 5, 64, 0)},
        {"psd version 3", PSDHeader(5, 5, 3, 3, 3)},
        {"psd of no height", PSDHeader(5, 0, 3, 3)},
        {"postscript not eps", Bytes("%!PS-Adobe-3.0\n%%BoundingBox: 0 0 10 10\n")},
        {"dos eps pointing outside", dos},
    };
    for (const Case& c : cases) {
        lh::ImageFacts f = lh::ProbeImageBytes(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(f, lh::ImageFacts()) << c.name;
    }
    EXPECT_EQ(lh::ProbeImageFile(Path("missing.png")), lh::ImageFacts());
}

// A frame with a picture linked to `path`, the image declaring `facts`.
lh::UID FrameWithPicture(lh::Database& db, const std::string& path, std::vector<std::pair<std::string, std::string>> facts)
{
    lh::InitNewDocument(db);
    lh::UID spread = db.Root().spreads.front();
    lh::UID frame = lh::NewFrame(db, spread, db.Root().layers.front(), {10, 10, 110, 110});
    lh::UID image = db.NewUID(lh::kImageClass);
    db.Get(image)->facts = std::move(facts);
    lh::AttachChild(db, frame, image);
    lh::UID link = db.NewUID(lh::kLinkClass);
    db.Get(link)->path = path;
    lh::AttachChild(db, image, link);
    return image;
}

// Bytes handed for a file stand for the host's reads of that path, with no open or status
// call, only while the handing object lives; a read of the disk opens the file once and takes
// its size and time from that open.
TEST_F(ImageFactsTest, HandedBytesStandForTheFileOnlyWhileHanded)
{
    const std::string path = Path("h.bin");
    qm_test::WriteFileBytes(path, "on disk");
    qm_test::WriteFileBytes(Path("other.bin"), "another");
    struct stat status;
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    struct Read {
        std::string text;
        int64_t ns = 0;
        long calls = 0;
    };
    auto read = [&](const std::string& file) {
        Read r;
        std::vector<uint8_t> bytes;
        lh_testing::ResetFileReads();
        EXPECT_TRUE(lh::ReadFileWithTime(file, 1 << 20, bytes, &r.ns));
        r.calls = lh_testing::FileSystemCalls();
        r.text.assign(bytes.begin(), bytes.end());
        return r;
    };
    const int64_t onDisk = static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    struct stat handedStatus = status;
    handedStatus.st_mtim.tv_nsec = (status.st_mtim.tv_nsec + 1) % 1000000000;  // shows whose time is taken
    const int64_t handedTime = static_cast<int64_t>(handedStatus.st_mtim.tv_sec) * 1000000000 + handedStatus.st_mtim.tv_nsec;
    const std::vector<uint8_t> whole = {'h', 'a', 'n', 'd', 'e', 'd', '!'};  // as long as the file
    const std::vector<uint8_t> part = {'p', 'a', 'r', 't'};
    {
        lh::HandedFileBytes handed(path, handedStatus, whole);
        Read r = read(path);
        EXPECT_EQ(r.text, "handed!");
        EXPECT_EQ(r.ns, handedTime);
        EXPECT_EQ(r.calls, 0);
        EXPECT_EQ(read(path).text, "handed!") << "every read while handed";
        // A place takes them where they lie, with their time, under the same conditions.
        int64_t at = 0;
        EXPECT_EQ(lh::HandedBytes(path, 1 << 20, &at), &whole);
        EXPECT_EQ(at, handedTime);
        EXPECT_EQ(lh::HandedBytes(Path("other.bin"), 1 << 20, &at), nullptr);
        EXPECT_EQ(lh::HandedBytes(path, 3, &at), nullptr);
        r = read(Path("other.bin"));
        EXPECT_EQ(r.calls, 2) << "another path is looked up";
        std::vector<uint8_t> bytes;
        int64_t ns = 0;
        ASSERT_TRUE(lh::ReadFileWithTime(path, 3, bytes, &ns));
        EXPECT_TRUE(bytes.empty()) << "more than the limit is not handed out";
    }
    int64_t at = 0;
    EXPECT_EQ(lh::HandedBytes(path, 1 << 20, &at), nullptr) << "gone with its object";
    Read r = read(path);
    EXPECT_EQ(r.text, "on disk") << "gone with its object";
    EXPECT_EQ(r.ns, onDisk);
    EXPECT_EQ(r.calls, 2) << "one open, whose opener's status gives size and time";
    {
        lh::HandedFileBytes handed(path, handedStatus, part);
        EXPECT_EQ(read(path).text, "on disk") << "not the whole file";
    }
}

// Files read through kept folders give what reads by their whole paths give: the same bytes
// and time, or the same refusal with the same errno, also with more folders than are kept at
// once. A missing folder is looked at once for all its files; the folders' descriptors go
// with the object.
TEST_F(ImageFactsTest, FilesReadThroughKeptFoldersAreReadAsByTheirPaths)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 10; ++i) {
        const std::string folder = Path("f" + std::to_string(i));
        qm_test::MakeFolders(folder);
        qm_test::WriteFileBytes(folder + "/pic.bin", "bytes of " + std::to_string(i));
        paths.push_back(folder + "/pic.bin");
        paths.push_back(folder + "/none.bin");
    }
    qm_test::MakeFolders(Path("f0/inner"));
    ASSERT_EQ(symlink(Path("f1").c_str(), Path("link").c_str()), 0);
    for (const char* odd : {"gone/a.bin", "gone/b.bin", "f0/pic.bin/x.bin", "f0/inner", "f0/inner/../pic.bin",
                            "link/pic.bin", "f2/", "/"})
        paths.push_back(odd[0] == '/' ? std::string(odd) : Path(odd));
    paths.push_back("relative/none.bin");
    paths.push_back(Path("f3") + std::string(1, '\0') + "/f4/pic.bin");  // read up to the zero byte: a folder
    // A folder that may not be searched (for a user the system checks rights for).
    qm_test::MakeFolders(Path("closed"));
    qm_test::WriteFileBytes(Path("closed/pic.bin"), "closed");
    ASSERT_EQ(chmod(Path("closed").c_str(), 0600), 0);
    paths.push_back(Path("closed/pic.bin"));
    paths.push_back(Path("closed/none.bin"));
    struct Read {
        bool found = false;
        int error = 0;
        int64_t ns = 0;
        std::string text;
        bool operator==(const Read&) const = default;
    };
    auto read = [](const std::string& path, lh::LinkFolders* folders) {
        Read r;
        std::vector<uint8_t> bytes;
        errno = 0;
        r.found = lh::ReadFileWithTime(path, 1 << 20, bytes, &r.ns, folders);
        r.error = r.found ? 0 : errno;
        r.text.assign(bytes.begin(), bytes.end());
        return r;
    };
    auto openDescriptors = [] {
        long n = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            (void)entry;
            ++n;
        }
        return n;
    };
    const long before = openDescriptors();
    {
        lh::LinkFolders folders;
        for (int round = 0; round < 2; ++round)
            for (const std::string& path : paths) {
                SCOPED_TRACE(path);
                EXPECT_EQ(read(path, &folders), read(path, nullptr));
            }
    }
    {
        lh::LinkFolders folders;
        lh_testing::ResetFileReads();
        EXPECT_FALSE(read(Path("gone/c.bin"), &folders).found);
        EXPECT_EQ(read(Path("gone/d.bin"), &folders).error, ENOENT);
        EXPECT_EQ(lh_testing::FileSystemCalls(), 1) << "the missing folder once";
        EXPECT_EQ(lh_testing::FileReads(), 2) << "a look at each file all the same";
        EXPECT_EQ(read(Path("f0/pic.bin/y.bin"), &folders).error, ENOTDIR);
        EXPECT_EQ(read(Path("f0/pic.bin"), &folders).text, "bytes of 0");
        EXPECT_EQ(read(Path("f0/none.bin"), &folders).error, ENOENT);
        EXPECT_EQ(lh_testing::FileSystemCalls(), 1 + 1 + 1 + 2 * 2) << "each folder once, each file in f0 an open";
    }
    EXPECT_EQ(openDescriptors(), before) << "the kept folders are closed";
    chmod(Path("closed").c_str(), 0700);
}

TEST_F(ImageFactsTest, DeclaredFactsTakePrecedence)
{
    auto rgb = img_test::Pixels(120, 80, 3, [](int, int, uint8_t* c) { c[0] = c[1] = c[2] = 9; });
    ASSERT_TRUE(img_test::WriteTIFF(Path("t.tif"), 120, 80, rgb, 150));
    lh::Database db;
    lh::UID image = FrameWithPicture(db, Path("t.tif"),
                                     {{"format", "jpeg"}, {"width", "300"}, {"colour", "cmyk"}, {"dpi", "96.5"}, {"bits", "junk"}});
    lh::ImageFacts f = lh::FactsOfImage(db, image);
    EXPECT_EQ(f.formatClass, lh::kJPEGFormatClass);
    EXPECT_EQ(Attr(f, lh::kAttrPixelWidth), 300);
    EXPECT_EQ(Attr(f, lh::kAttrPixelHeight), 80);  // not declared: from the file
    EXPECT_EQ(Attr(f, lh::kAttrColorSpace), lh::kColorSpaceCMYK);
    EXPECT_EQ(Attr(f, lh::kAttrXResolution), static_cast<int32_t>(96.5 * 65536));
    EXPECT_EQ(Attr(f, lh::kAttrBitsPerChannel), 8);  // an unreadable value declares nothing

    // Without a file the declared facts alone; "auto" declares nothing.
    lh::Database db2;
    lh::UID vector = FrameWithPicture(db2, Path("none.pdf"), {{"format", "pdf"}, {"pagewidth", "595"}, {"pageheight", "842"}});
    lh::ImageFacts v = lh::FactsOfImage(db2, vector);
    EXPECT_TRUE(v.known && v.pdf);
    EXPECT_DOUBLE_EQ(v.WidthInPoints(), 595.0);
    lh::Database db3;
    EXPECT_EQ(lh::FactsOfImage(db3, FrameWithPicture(db3, Path("none.png"), {{"format", "auto"}})), lh::ImageFacts());
}

// A picture whose file is gone has the facts its link kept, under those the image declares:
// each link its own list's, whichever lists other pictures asked before, and what one image
// declares goes to no other picture that keeps the same list.
TEST_F(ImageFactsTest, PicturesWithoutTheirFilesHaveTheFactsTheirLinksKept)
{
    lh::Database db;
    lh::InitNewDocument(db);
    auto picture = [&](const lh::FactList& kept, std::vector<std::pair<std::string, std::string>> declared) {
        lh::UID frame = lh::NewFrame(db, db.Root().spreads.front(), db.Root().layers.front(), {10, 10, 110, 110});
        lh::UID image = db.NewUID(lh::kImageClass);
        db.Get(image)->facts = std::move(declared);
        lh::AttachChild(db, frame, image);
        lh::UID link = db.NewUID(lh::kLinkClass);
        db.Get(link)->path = Path("gone.png");
        db.Get(link)->keptFacts = kept;
        lh::AttachChild(db, image, link);
        return image;
    };
    // More lists than are read ahead of time, some the start of others, each asked twice.
    std::vector<lh::FactList> lists;
    for (int i = 1; i <= 12; ++i)
        lists.push_back({{"format", "png"}, {"width", std::to_string(i % 6 + 1)}, {"height", "8"}});
    lists.push_back({{"format", "png"}, {"width", "1"}});
    lists.push_back({{"format", "png"}, {"width", "1"}, {"height", "8"}, {"xdpi", "300"}});
    lists.push_back({});
    for (int round = 0; round < 2; ++round)
        for (const lh::FactList& kept : lists) {
            lh::ImageFacts expected;
            lh::ApplyDeclaredFacts(kept, expected);
            EXPECT_EQ(lh::FactsOfImage(db, picture(kept, {})), expected) << round << ": " << lh::FactList(kept).size();
        }
    const lh::FactList& kept = lists.front();
    lh::ImageFacts declared = lh::FactsOfImage(db, picture(kept, {{"width", "640"}, {"colour", "cmyk"}}));
    EXPECT_EQ(Attr(declared, lh::kAttrPixelWidth), 640);
    EXPECT_EQ(Attr(declared, lh::kAttrColorSpace), lh::kColorSpaceCMYK);
    lh::ImageFacts plain;
    lh::ApplyDeclaredFacts(kept, plain);
    EXPECT_EQ(lh::FactsOfImage(db, picture(kept, {})), plain);

    // With the link's state: the kept facts alone are answered where the host keeps them,
    // not copied into the caller's facts; an image's own declared facts are made there, and
    // go to no later picture with the same list. A caller that found the link hands it in.
    for (bool declares : {false, true, false})
        for (bool linkHanded : {false, true}) {
            SCOPED_TRACE(std::string(declares ? "declared" : "kept alone") + (linkHanded ? ", link handed" : ""));
            const lh::UID image = declares ? picture(kept, {{"width", "640"}}) : picture(kept, {});
            lh::ImageFacts made;
            std::vector<uint8_t> bytes{1, 2, 3};
            int32_t state = 0;
            const lh::ImageFacts& facts =
                linkHanded ? lh::FactsAndLinkStateOfImage(db, image, lh::LinkOfPicture(db, image), bytes, &state, made)
                           : lh::FactsAndLinkStateOfImage(db, image, bytes, &state, made);
            EXPECT_EQ(state, lh::kLinkMissing);
            EXPECT_TRUE(bytes.empty());
            EXPECT_EQ(&facts == &made, declares);
            EXPECT_EQ(Attr(facts, lh::kAttrPixelWidth), declares ? 640 : Attr(plain, lh::kAttrPixelWidth));
            EXPECT_EQ(Attr(facts, lh::kAttrPixelHeight), 8);
            if (!declares)
                EXPECT_EQ(made, lh::ImageFacts());
        }
}

// Declared numbers read as strtod reads them, within each name's bounds; the image's facts
// and the link's kept facts read alike. A width or height out of bounds or unreadable is
// refused, and the facts say so ("auto" declares nothing and refuses nothing).
TEST_F(ImageFactsTest, DeclaredNumbersReadWithinTheirBounds)
{
    struct Case {
        const char* name;
        const char* value;
        int32_t attribute;
        int32_t expected;  // -1: nothing declared
        bool refused;
    } cases[] = {
        {"width", "0300", lh::kAttrPixelWidth, 300, false},
        {"width", "999999999", lh::kAttrPixelWidth, 999999999, false},
        {"width", "1073741824", lh::kAttrPixelWidth, 1073741824, false},
        {"width", "1073741825", lh::kAttrPixelWidth, -1, true},
        {"width", "+5", lh::kAttrPixelWidth, 5, false},
        {"width", " 7", lh::kAttrPixelWidth, 7, false},
        {"width", "7 ", lh::kAttrPixelWidth, -1, true},
        {"width", "auto", lh::kAttrPixelWidth, -1, false},
        {"width", "1e3", lh::kAttrPixelWidth, 1000, false},
        {"height", "-1", lh::kAttrPixelHeight, -1, true},
        {"height", "9000", lh::kAttrPixelHeight, 9000, false},
        {"bits", "0", lh::kAttrBitsPerChannel, 0, false},
        {"bits", "junk", lh::kAttrBitsPerChannel, -1, false},
        {"dpi", "32767", lh::kAttrXResolution, 32767 << 16, false},
        {"dpi", "32768", lh::kAttrXResolution, -1, false},
        {"colour", "000000002", lh::kAttrColorSpace, 2, false},
    };
    for (const Case& c : cases) {
        lh::FactList list{{c.name, c.value}};
        lh::ImageFacts fromList, fromPairs;
        lh::ApplyDeclaredFacts(list, fromList);
        lh::ApplyDeclaredFacts(std::vector<std::pair<std::string, std::string>>{{c.name, c.value}}, fromPairs);
        EXPECT_EQ(fromList, fromPairs) << c.name << "=" << c.value;
        int32_t value = -1;
        fromList.GetAttribute(c.attribute, &value);
        EXPECT_EQ(value, c.expected) << c.name << "=" << c.value;
        EXPECT_EQ(fromList.refused, c.refused) << c.name << "=" << c.value;
    }
}

// Whether a picture's data runs as far as its format says, from its first and last bytes: a
// PNG ends with its IEND chunk, a JPEG with its end marker, the strips of a TIFF's first image
// lie within the file. A copy cut short fails; other formats, and a TIFF whose strip table lies
// beyond the first bytes, cannot be told and pass.
TEST_F(ImageFactsTest, PictureDataEndsWhereItsFormatSays)
{
    auto rgb = img_test::Pixels(32, 16, 3, [](int x, int y, uint8_t* c) { c[0] = x * 8; c[1] = y * 16; c[2] = 7; });
    ASSERT_TRUE(img_test::WritePNG(Path("p.png"), 32, 16, PNG_COLOR_TYPE_RGB, rgb, 72));
    const std::string png = qm_test::ReadFileBytes(Path("p.png"));
    std::vector<uint8_t> jpegBytes = img_test::JPEGBytes(32, 16, 3, rgb, 72);
    const std::string jpeg(jpegBytes.begin(), jpegBytes.end());
    // A TIFF written out by hand: the header, the first image's directory at 8 with two
    // entries, then two strips: 100 bytes at 64 and 100 at 164, 264 bytes in all. The strip
    // counts are two SHORTs within their entry; so are the offsets, or with tableAt they are
    // two LONGs at that offset.
    auto tiff = [](bool bigEndian, uint32_t tableAt) {
        std::vector<uint8_t> b(264, 0);
        auto put = [&](size_t at, uint32_t v, int size) {
            for (int k = 0; k < size; ++k)
                b[at + k] = static_cast<uint8_t>(v >> (8 * (bigEndian ? size - 1 - k : k)));
        };
        b[0] = b[1] = bigEndian ? 'M' : 'I';
        put(2, 42, 2);
        put(4, 8, 4);
        put(8, 2, 2);  // two entries
        // 273 StripOffsets: two SHORTs inside the entry, or two LONGs at tableAt.
        put(10, 273, 2), put(12, tableAt == 0 ? 3 : 4, 2), put(14, 2, 4);
        if (tableAt == 0)
            put(18, 64, 2), put(20, 164, 2);
        else
            put(18, tableAt, 4);
        // 279 StripByteCounts: SHORT, two values of 100 inside the entry.
        put(22, 279, 2), put(24, 3, 2), put(26, 2, 4), put(30, 100, 2), put(32, 100, 2);
        return std::string(b.begin(), b.end());
    };
    const std::vector<uint8_t> gifBytes = GIFHeader(4, 4);
    const std::string gif(gifBytes.begin(), gifBytes.end());
    struct Case {
        const char* what;
        std::string file;
        bool whole;
    } const cases[] = {
        {"a whole PNG", png, true},
        {"a PNG cut after 40 bytes", png.substr(0, 40), false},
        {"a PNG without its IEND chunk", png.substr(0, png.size() - 12), false},
        {"a PNG with bytes after its IEND chunk", png + std::string(100, 'x'), true},
        {"a whole JPEG", jpeg, true},
        {"a JPEG cut in half", jpeg.substr(0, jpeg.size() / 2), false},
        {"a JPEG without its end marker", jpeg.substr(0, jpeg.size() - 2), false},
        {"a whole TIFF", tiff(false, 0), true},
        {"a whole big-endian TIFF", tiff(true, 0), true},
        {"a TIFF whose last strip lies past its end", tiff(false, 0).substr(0, 263), false},
        {"a big-endian TIFF cut inside its first strip", tiff(true, 0).substr(0, 100), false},
        {"a TIFF whose strip table lies past the bytes read", tiff(false, 1000).substr(0, 200), true},
        {"a GIF", gif, true},
        {"bytes of no format", "not a picture", true},
    };
    for (const Case& c : cases) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(c.file.data());
        const size_t tail = std::min(c.file.size(), lh::kPictureTailBytes);
        EXPECT_EQ(lh::PictureDataIsWhole(bytes, c.file.size(), bytes + c.file.size() - tail, tail, c.file.size()), c.whole)
            << c.what;
    }
    // A file longer than the leading bytes read: its end is judged by its last bytes alone.
    const std::string longPNG = png.substr(0, png.size() - 12) + std::string(10000, 'x') + png.substr(png.size() - 12);
    const auto* head = reinterpret_cast<const uint8_t*>(longPNG.data());
    const size_t tail = lh::kPictureTailBytes;
    EXPECT_TRUE(lh::PictureEndIsInTail(head, 64));
    EXPECT_TRUE(lh::PictureDataIsWhole(head, 64, head + longPNG.size() - tail, tail, longPNG.size()));
    EXPECT_FALSE(lh::PictureDataIsWhole(head, 64, head + longPNG.size() - 12 - tail, tail, longPNG.size() - 12));
    EXPECT_FALSE(lh::PictureEndIsInTail(reinterpret_cast<const uint8_t*>(tiff(false, 0).data()), 64));
}

TEST_F(ImageFactsTest, JPEGPreviewOfRasterAndPDFPictures)
{
    auto rgb = img_test::Pixels(40, 20, 3, [](int x, int, uint8_t* c) { c[0] = x < 20 ? 255 : 0; c[1] = 0; c[2] = x < 20 ? 0 : 255; });
    ASSERT_TRUE(img_test::WriteTIFF(Path("t.tif"), 40, 20, rgb, 72));
    qm_test::WriteFileBytes(Path("p.pdf"), img_test::OnePagePDF(60, 30, "/DeviceRGB"));
    struct Case {
        const char* file;
        size_t width, height;
    } cases[] = {{"t.tif", 40, 20}, {"p.pdf", 60, 30}};
    for (const Case& c : cases) {
        lh::Database db;
        lh::UID image = FrameWithPicture(db, Path(c.file), {});
        std::vector<uint8_t> jpeg;
        ASSERT_TRUE(lh::WriteJPEGPreview(db, image, 80, jpeg)) << c.file;
        QMImageFacts q;
        ASSERT_TRUE(QMProbeImage(jpeg.data(), jpeg.size(), &q)) << c.file;
        EXPECT_EQ(q.kind, QMImageKind::JPEG);
        EXPECT_EQ(q.width, c.width) << c.file;
        EXPECT_EQ(q.height, c.height) << c.file;
    }
    // The pixels survive: the left half red, the right half blue.
    lh::Database db;
    lh::UID image = FrameWithPicture(db, Path("t.tif"), {});
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(lh::WriteJPEGPreview(db, image, 95, jpeg));
    CGImageRef decoded = QMDecodeImage(jpeg.data(), jpeg.size());
    ASSERT_NE(decoded, nullptr);
    std::vector<uint8_t> px = QMImageRGBOverWhite(decoded);
    CGImageRelease(decoded);
    EXPECT_GT(px[(10 * 40 + 5) * 3 + 0], 200);
    EXPECT_LT(px[(10 * 40 + 5) * 3 + 2], 60);
    EXPECT_GT(px[(10 * 40 + 35) * 3 + 2], 200);
    EXPECT_LT(px[(10 * 40 + 35) * 3 + 0], 60);

    // A missing or damaged file gives no preview.
    qm_test::WriteFileBytes(Path("bad.png"), "\x89PNG\r\n\x1a\nbroken");
    for (const char* file : {"missing.png", "bad.png"}) {
        lh::Database d;
        EXPECT_FALSE(lh::WriteJPEGPreview(d, FrameWithPicture(d, Path(file), {}), 80, jpeg)) << file;
        EXPECT_TRUE(jpeg.empty());
    }
}

}  // namespace
