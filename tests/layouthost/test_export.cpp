// test_export.cpp — PDF and PostScript export: the pages asked for, at their sizes, with
// frames and placed pictures drawn; the PDF is read back with poppler.
#include <gtest/gtest.h>

#include "CoreGraphics/CGPDFDocument.h"
#include "image_fixtures.h"
#include "layouthost/LHExport.h"
#include "layouthost/LHInterface.h"
#include "layouthost/LHLinks.h"
#include "layouthost/LHSession.h"
#include "lh_test_support.h"

namespace {

using lh_test::HostTest;

// A PDF file read by poppler; null when it is no PDF.
CGPDFDocumentRef OpenPDF(const std::string& path)
{
    std::string bytes = qm_test::ReadFileBytes(path);
    CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), static_cast<CFIndex>(bytes.size()));
    CGDataProviderRef provider = CGDataProviderCreateWithCFData(data);
    CFRelease(data);
    CGPDFDocumentRef doc = CGPDFDocumentCreateWithProvider(provider);
    CGDataProviderRelease(provider);
    return doc;
}

class ExportTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        ASSERT_TRUE(mDir.Make("lhexport"));
        lh::PageSetup().pages = 5;
        lh::PageSetup().width = 300;
        lh::PageSetup().height = 200;
        mDb = lh::Application::Get().NewDocument("five");
        // Page 3 is wider, so the page sizes show which pages were written.
        lh::UID third = lh::AllPages(*mDb)[2];
        mDb->Get(third)->width = 400;
        // A red picture filling the left half of page 1.
        auto red = img_test::Pixels(30, 40, 3, [](int, int, uint8_t* c) { c[0] = 255; c[1] = c[2] = 0; });
        ASSERT_TRUE(img_test::WriteTIFF(Path("red.tif"), 30, 40, red, 20));  // 108 x 144 pt
        lh::UID layer = lh::Application::Get().ViewOf(mDb)->ActiveSpreadLayer();
        ASSERT_NE(lh::PlaceFileInFrame(*mDb, Path("red.tif"), layer, {0, 0, 150, 200}), lh::kInvalidUID);
    }
    std::string Path(const std::string& name) const { return mDir.Path() + "/" + name; }

    // Page sizes of an exported PDF, read with poppler.
    std::vector<std::pair<double, double>> PDFPageSizes(const std::string& path)
    {
        std::vector<std::pair<double, double>> sizes;
        CGPDFDocumentRef doc = OpenPDF(path);
        if (doc == nullptr)
            return sizes;
        for (size_t n = 1; n <= CGPDFDocumentGetNumberOfPages(doc); ++n) {
            CGRect box = CGPDFPageGetBoxRect(CGPDFDocumentGetPage(doc, n), kCGPDFMediaBox);
            sizes.push_back({box.size.width, box.size.height});
        }
        CGPDFDocumentRelease(doc);
        return sizes;
    }

    qm_test::TempFolder mDir;
    lh::Database* mDb = nullptr;
};

TEST_F(ExportTest, PDFHasThePagesAskedFor)
{
    struct Case {
        long first, last;
        std::vector<std::pair<double, double>> sizes;
    } cases[] = {
        {-1, -1, {{300, 200}, {300, 200}, {400, 200}, {300, 200}, {300, 200}}},
        {3, 99, {{400, 200}, {300, 200}, {300, 200}}},  // cut to the last page
        {2, 3, {{300, 200}, {400, 200}}},
        {5, -1, {{300, 200}}},
    };
    for (const Case& c : cases) {
        std::string error;
        ASSERT_EQ(lh::ExportPages(*mDb, lh::kExportPDF, Path("out.pdf"), c.first, c.last, &error), lh::kSuccess) << error;
        EXPECT_EQ(PDFPageSizes(Path("out.pdf")), c.sizes) << c.first << "-" << c.last;
    }
    for (auto [first, last] : std::vector<std::pair<long, long>>{{3, 2}, {0, 2}, {6, 7}, {-2, 3}}) {
        std::string error;
        EXPECT_NE(lh::ExportPages(*mDb, lh::kExportPDF, Path("bad.pdf"), first, last, &error), lh::kSuccess) << first << "-" << last;
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(qm_test::Exists(Path("bad.pdf")));
    }
    std::string error;
    EXPECT_NE(lh::ExportPages(*mDb, lh::kExportPDF, Path("no/such/folder/out.pdf"), 1, 1, &error), lh::kSuccess);
    EXPECT_FALSE(error.empty());
}

TEST_F(ExportTest, PlacedPicturesAndFramesAreDrawn)
{
    lh::UID layer = lh::Application::Get().ViewOf(mDb)->ActiveSpreadLayer();
    lh::UID empty = lh::CreateRectangleFrame(*mDb, layer, {200, 20, 280, 180});
    mDb->Get(empty)->strokeWeight = 4;
    std::string error;
    ASSERT_EQ(lh::ExportPages(*mDb, lh::kExportPDF, Path("one.pdf"), 1, 1, &error), lh::kSuccess) << error;
    // Draw the exported page with poppler: red where the picture is, white beside it.
    CGPDFDocumentRef doc = OpenPDF(Path("one.pdf"));
    ASSERT_NE(doc, nullptr);
    std::vector<uint8_t> px(300 * 200 * 4);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef ctx = CGBitmapContextCreate(px.data(), 300, 200, 8, 300 * 4, space, kCGImageAlphaPremultipliedLast);
    CGColorSpaceRelease(space);
    ASSERT_NE(ctx, nullptr);
    CGContextDrawPDFPage(ctx, CGPDFDocumentGetPage(doc, 1));
    CGContextRelease(ctx);
    CGPDFDocumentRelease(doc);
    auto at = [&](int x, int y) { return &px[(static_cast<size_t>(y) * 300 + x) * 4]; };
    EXPECT_GT(at(50, 70)[0], 200);  // inside the picture (108 x 144 pt at the top-left)
    EXPECT_LT(at(50, 70)[1], 60);
    EXPECT_GT(at(250, 100)[1], 200);  // inside the empty frame: paper
    EXPECT_LT(at(200, 100)[1], 80);   // its outline
    EXPECT_LT(at(240, 20)[1], 80);
}

TEST_F(ExportTest, PostScriptThroughAPrintStyle)
{
    std::string error;
    ASSERT_EQ(lh::PrintToPostScriptFile(*mDb, "kPrSt_DefaultName", 2, 3, Path("out.ps"), &error), lh::kSuccess) << error;
    std::string ps = qm_test::ReadFileBytes(Path("out.ps"));
    EXPECT_EQ(ps.compare(0, 4, "%!PS"), 0);
    EXPECT_NE(ps.find("%%Pages: 2"), std::string::npos);
    EXPECT_NE(lh::PrintToPostScriptFile(*mDb, "No such style", 1, 1, Path("none.ps"), &error), lh::kSuccess);
    EXPECT_FALSE(qm_test::Exists(Path("none.ps")));
}

}  // namespace
