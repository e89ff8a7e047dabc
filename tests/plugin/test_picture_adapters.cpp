// test_picture_adapters.cpp — the picture box and layout helper adapters on pictures of the
// host's front document: image facts and previews on the box, picture-tools and import routes,
// the importable-file test, fitting by option bits with the host's picture-fit service, and
// the picture's placement. The core's own string, handle and container objects answer the
// adapters through a recording core.
#include "plugin_test_support.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <memory>

#include "CoreGraphics/CGImage.h"
#include "FakeCore.h"
#include "IOS_CB_LLArray.h"
#include "IOS_FixedValue.h"
#include "IOS_Handle.h"
#include "IOS_LayoutHelpers.h"
#include "IOS_PictureBox.h"
#include "IOS_PictureTools.h"
#include "IOS_WString.h"
#include "ImageIO/QMImageCodecs.h"
#include "InFixedValue.h"
#include "InImageBlockInfo.h"
#include "InPictureFit.h"
#include "InPictureGeometry.h"
#include "InPictureInfo.h"
#include "HostAdapterFactory.h"
#include "CSFile.h"
#include "CoreServices/Files.h"
#include "CoreServices/testing_files.h"
#include "QMExtensions.h"
#include "IndesignMain.h"
#include "ZIM_ObjectIds.h"
#include "foundation/IUNI_WString.h"
#include "foundation/UString.h"
#include "fifo_guard.h"
#include "image_fixtures.h"
#include "layouthost/LHCommands.h"
#include "layouthost/LHImages.h"
#include "layouthost/LHLayout.h"
#include "layouthost/LHLinks.h"
#include "layouthost/LHPictureFit.h"
#include "layouthost/LHPictureFitService.h"
#include "layouthost/LHSession.h"
#include "layouthost/testing.h"
#include "platform/ZIM_SmallServiceObjects.h"

namespace {

FakeCore* gFake = nullptr;

IOS_ApplicationHandler* MakeCore(IOS_Application* host, CFBundleRef)
{
    gFake = new FakeCore(host, false);
    return gFake;
}

// Picture tools that answer what a test gives them.
class ScriptedPictureTools final : public IOS_PictureTools {
public:
    std::string information;  // container XML
    std::string preview;
    short answer = 0;
    void Release() override { delete this; }
    short ConvertToFile(IOS_Handle*, long, IOS_String*, long) override { return 29015; }
    short ConvertToFile(IOS_String*, IOS_String*, long) override { return 29015; }
    short ConvertToHandle(IOS_Handle*, long, IOS_Handle*, long) override { return 29015; }
    short ConvertToHandle(IOS_String*, IOS_Handle* dest, long) override
    {
        if (!preview.empty())
            dest->AddBytes(preview.data(), static_cast<long>(preview.size()), 0);
        return answer;
    }
    short ExtractPictureInformation(IOS_String*) override { return answer; }
    short GetPictureInformation(IOS_String* out) override
    {
        out->Set(information.data());
        return answer;
    }
};

struct AdapterDeleter {
    template <class T>
    void operator()(T* adapter) const { adapter->Release(); }
};

class PictureAdapters : public plugin_test::FreshHost {
protected:
    void SetUp() override
    {
        FreshHost::SetUp();
        ASSERT_TRUE(mDir.Make("pictad"));
        main = std::make_unique<CIndesignMain>();
        main->BindCore(&MakeCore, nullptr);
        gFake->makeObject = [this](long id) -> void* {
            switch (id) {
            case kZIMObjString:
                return static_cast<IOS_String*>(new CString());
            case kZIMObjWString:
                return static_cast<IOS_WString*>(new IUNI_WString());
            case kZIMObjHandle:
                return ZIM_NewHandleObject();
            case kZIMObjCB_LLArray:
                return ZIM_NewCB_LLArrayObject();
            case kZIMObjPictureTools:
                return tools == nullptr ? nullptr : static_cast<IOS_PictureTools*>(new ScriptedPictureTools(*tools));
            case kZIMObjPictureFit:
                return withFitService ? static_cast<IOS_PictureFit*>(new lh::PictureFitService(&fitLog)) : nullptr;
            default:
                return nullptr;
            }
        };
        doc = lh::Application::Get().NewDocument("Pictures");
        ASSERT_NE(doc, nullptr);
        layer = lh::SpreadLayerOf(*doc, doc->Root().spreads.front(), doc->Root().layers.front());
        tree.reset(ZIM_NewCB_LLArrayObject());
        wide.reset(new IUNI_WString());
    }
    void TearDown() override
    {
        tree.reset();
        wide.reset();
        lh::SetCommandListener(nullptr);
        main.reset();
        FreshHost::TearDown();
    }

    std::string Path(const std::string& name) const { return mDir.Path() + "/" + name; }
    // A PNG of width x height pixels at dpi, red.
    std::string WritePNG(const std::string& name, int width, int height, double dpi, int type = PNG_COLOR_TYPE_RGBA)
    {
        int channels = type == PNG_COLOR_TYPE_RGBA ? 4 : 1;
        auto px = img_test::Pixels(width, height, channels, [](int, int, uint8_t* c) { c[0] = 255; c[1] = 0; c[2] = 0; c[3] = 255; });
        EXPECT_TRUE(img_test::WritePNG(Path(name), width, height, type, px, dpi));
        return Path(name);
    }
    std::string WriteText(const std::string& name, const std::string& text)
    {
        EXPECT_TRUE(img_test::WriteBytes(Path(name), std::vector<uint8_t>(text.begin(), text.end())));
        return Path(name);
    }
    // The PNG file's bytes with a private chunk of `extra` bytes after its header: a whole PNG
    // that many bytes longer, for a file larger than some bound.
    static std::vector<uint8_t> LongerPNG(const std::string& path, size_t extra)
    {
        const std::string png = qm_test::ReadFileBytes(path);
        const std::string kind = "prVt";
        std::string chunk;
        for (int k = 3; k >= 0; --k)
            chunk += static_cast<char>(extra >> (8 * k));
        const std::string body = kind + std::string(extra, 'x');
        // The PNG check value: CRC-32 (polynomial 0xEDB88320), a byte at a time from a table.
        static const std::vector<uint32_t> table = [] {
            std::vector<uint32_t> t(256);
            for (uint32_t n = 0; n < 256; ++n) {
                uint32_t c = n;
                for (int bit = 0; bit < 8; ++bit)
                    c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
                t[n] = c;
            }
            return t;
        }();
        uint32_t crc = 0xFFFFFFFFu;
        for (unsigned char byte : body)
            crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
        crc ^= 0xFFFFFFFFu;
        chunk += body;
        for (int k = 3; k >= 0; --k)
            chunk += static_cast<char>(crc >> (8 * k));
        const size_t afterHeader = 8 + 25;  // the signature and the header chunk
        const std::string longer = png.substr(0, afterHeader) + chunk + png.substr(afterHeader);
        return std::vector<uint8_t>(longer.begin(), longer.end());
    }
    lh::UID Place(const std::string& path, const lh::PMRect& bounds = {100, 100, 400, 400})
    {
        lh::UID frame = lh::PlaceFileInFrame(*doc, path, layer, bounds);
        EXPECT_NE(frame, lh::kInvalidUID) << path;
        return frame;
    }
    lh::UID EmptyFrame(const lh::PMRect& bounds = {100, 100, 400, 400}) { return lh::CreateRectangleFrame(*doc, layer, bounds); }

    std::unique_ptr<IOS_PictureBox, AdapterDeleter> Box(lh::UID frame)
    {
        std::unique_ptr<IOS_PictureBox, AdapterDeleter> box(static_cast<IOS_PictureBox*>(CreateHostAdapter(kZIMObjPictureBox)));
        EXPECT_EQ(box->Initalize(frame), 0);
        return box;
    }
    short AskLayoutHelpers()
    {
        std::unique_ptr<IOS_LayoutHelpers, AdapterDeleter> helpers(static_cast<IOS_LayoutHelpers*>(CreateHostAdapter(kZIMObjLayoutHelpers)));
        return helpers->GetImageBlockInfo(tree.get());
    }
    // A request for every item, for a box or a file.
    void Request(lh::UID box, const std::string& path = "", std::vector<long> items = {100, 101, 102, 103, 104, 200})
    {
        void* request = tree->GetArray(nullptr, kImageInfoRequest);
        for (long id : items)
            tree->SetValueInt32(request, id, 1);
        if (box != lh::kInvalidUID)
            tree->SetValueInt32(request, kImageInfoBox, box);
        if (!path.empty()) {
            // The core names files by colon paths.
            CSFile file;
            file.path = path;
            lh::HostString colon;
            EXPECT_TRUE(SysFileToPMString(file, colon));
            lh::WideString units = colon.Text();
            std::vector<unsigned short> text(units.begin(), units.end());
            text.push_back(0);
            tree->SetWithCWString(request, kImageInfoFilePath, text.data());
        }
    }
    void* Answer() { return tree->GetArray(nullptr, kImageInfoAnswer); }
    long Int(long id) { return tree->GetValueInt32(Answer(), id, -99); }
    std::string Text(long id)
    {
        if (tree->GetAsCWString(Answer(), id, wide.get()) != 1)
            return "<none>";
        lh::WideString units;
        for (long i = 0; i < wide->Len(); ++i)
            units.push_back(static_cast<char16_t>(wide->Get()[i]));
        return lh::WideToUTF8(units);
    }
    std::string Bytes(long id)
    {
        std::unique_ptr<IOS_Handle, AdapterDeleter> handle(ZIM_NewHandleObject());
        if (tree->GetAsIOS_Handle(Answer(), id, handle.get()) != 1 && handle->GetSize() == 0)
            return std::string();
        return std::string(handle->Get_OS_Ptr(), static_cast<size_t>(handle->GetSize()));
    }
    // The size of a JPEG; 0 x 0 when it does not decode.
    static std::pair<size_t, size_t> JPEGSize(const std::string& jpeg)
    {
        CGImageRef image = QMDecodeImage(reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size());
        std::pair<size_t, size_t> size{0, 0};
        if (image != nullptr)
            size = {CGImageGetWidth(image), CGImageGetHeight(image)};
        CGImageRelease(image);
        return size;
    }
    // The classes of the commands the host runs from now on.
    std::vector<lh::ClassID>& RecordCommands()
    {
        commands.clear();
        lh::SetCommandListener([this](const lh::Command& cmd, lh::ErrorCode) { commands.push_back(cmd.GetClass()); });
        return commands;
    }
    lh::PMRect Bounds(lh::UID uid) const { return lh::PathBoundsInPasteboard(*doc, uid); }

    qm_test::TempFolder mDir;
    std::unique_ptr<CIndesignMain> main;
    lh::Database* doc = nullptr;
    lh::UID layer = lh::kInvalidUID;
    std::unique_ptr<IOS_CB_LLArray, AdapterDeleter> tree;
    std::unique_ptr<IOS_WString, AdapterDeleter> wide;
    std::unique_ptr<ScriptedPictureTools> tools;
    bool withFitService = true;
    lh::PictureFitLog fitLog;
    std::vector<lh::ClassID> commands;
};

TEST_F(PictureAdapters, BoxRouteAnswersEveryItemWithItsExactText)
{
    // 300 pixels wide and 600 high at 300 dpi.
    lh::UID frame = Place(WritePNG("a.png", 300, 600, 300));
    Request(frame);
    lh_testing::ResetFileReads();
    ASSERT_EQ(AskLayoutHelpers(), 0);
    // The five facts and the preview's size come from one read of the file (the preview reads
    // it again for its pixels), not one read for every fact asked.
    EXPECT_LE(lh_testing::FileReads(), 2);
    EXPECT_EQ(Int(100), 300);
    EXPECT_EQ(Int(101), 1) << "colour model RGB under 101";
    EXPECT_EQ(Int(102), 7) << "format PNG under 102";
    EXPECT_EQ(Text(103), "50.80 mm");
    EXPECT_EQ(Text(104), "25.40 mm");
    EXPECT_EQ(Int(201), 2);
    EXPECT_EQ(JPEGSize(Bytes(200)), (std::pair<size_t, size_t>{300, 600}));
}

// Previews asked one after another, a large one between small ones, are each their own
// picture's JPEG at its size: in a tree of their own, and written over the last one in a
// tree kept from picture to picture.
TEST_F(PictureAdapters, PreviewsOneAfterAnotherAreEachTheirOwn)
{
    auto noise = img_test::Pixels(700, 500, 4, [](int x, int y, uint8_t* c) {
        const uint32_t v = static_cast<uint32_t>(x * 7919 + y * 104729) * 2654435761u;
        c[0] = static_cast<uint8_t>(v >> 24);
        c[1] = static_cast<uint8_t>(v >> 16);
        c[2] = static_cast<uint8_t>(v >> 8);
        c[3] = 255;
    });
    ASSERT_TRUE(img_test::WritePNG(Path("large.png"), 700, 500, PNG_COLOR_TYPE_RGBA, noise, 72));
    const struct {
        std::string file;
        std::pair<size_t, size_t> size;
    } pictures[] = {
        {WritePNG("small.png", 30, 20, 72), {30, 20}},
        {Path("large.png"), {700, 500}},
        {WritePNG("other.png", 12, 40, 72), {12, 40}},
        {Path("large.png"), {700, 500}},
    };
    size_t largeBytes = 0;
    for (bool kept : {false, true}) {
        tree.reset(ZIM_NewCB_LLArrayObject());
        for (const auto& p : pictures) {
            SCOPED_TRACE(p.file + (kept ? " in the kept tree" : ""));
            if (!kept)
                tree.reset(ZIM_NewCB_LLArrayObject());
            Request(Place(p.file), "", {200});
            ASSERT_EQ(AskLayoutHelpers(), 0);
            const std::string jpeg = Bytes(200);
            EXPECT_EQ(JPEGSize(jpeg), p.size);
            EXPECT_EQ(Int(201), 2);
            if (p.size.first == 700)
                largeBytes = std::max(largeBytes, jpeg.size());
        }
    }
    EXPECT_GT(largeBytes, size_t{1} << 16) << "a preview larger than the buffer kept between previews";
}

// A picture whose file is gone has the facts its document keeps, and its preview is made at
// preview size, its sides in their ratio: no bitmap of the picture's own size is drawn for
// what comes out flat grey. Sizes as large as the host takes are listed; a size the document
// keeps that the host refuses is told apart from no facts at all.
TEST_F(PictureAdapters, APictureWithoutItsFileHasAPreviewAtPreviewSize)
{
    const struct {
        const char* width;
        const char* height;
        short result;
        std::pair<size_t, size_t> preview;  // 0 x 0: none
        long refused;                        // kImageInfoFactsRefused, -99 when not answered
    } cases[] = {
        {"8192", "8192", 0, {256, 256}, -99},
        {"9000", "4500", 0, {256, 128}, -99},
        {"1073741824", "3", 0, {256, 1}, -99},
        {"120", "80", 0, {120, 80}, -99},
        {"2000000000", "80", -1, {0, 0}, 1},
        {"auto", "80", -1, {0, 0}, -99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.width) + " x " + c.height);
        const std::string file = WritePNG("gone.png", 4, 4, 72);
        lh::UID frame = Place(file);
        ASSERT_EQ(unlink(file.c_str()), 0);
        lh::UID image = lh::PictureOfFrame(*doc, frame);
        doc->Get(image)->facts = {{"format", "png"}, {"width", c.width}, {"height", c.height}, {"colour", "rgb"}, {"dpi", "72"}};
        doc->Get(lh::LinkOfPicture(*doc, image))->keptFacts = {};  // the document keeps those facts alone
        tree.reset(ZIM_NewCB_LLArrayObject());
        Request(frame);
        lh_testing::ResetJPEGEncodes();
        EXPECT_EQ(AskLayoutHelpers(), c.result);
        EXPECT_EQ(JPEGSize(Bytes(200)), c.preview);
        EXPECT_EQ(Int(kImageInfoFactsRefused), c.refused);
    }
}

// A picture with more pixels than the host draws whole (20,000 pixels square) has the facts
// its header gives, on the box route and the file route alike; its preview alone is not made,
// and the answer says so in its place. A picture the host draws has its preview and no such
// word.
TEST_F(PictureAdapters, APictureTooLargeForAPreviewHasItsFactsAndSaysSo)
{
    const std::string huge = Path("huge.png");
    ASSERT_TRUE(img_test::WriteOneBitGreyPNG(huge, 20000, 20000, 300));
    const lh::UID frame = Place(huge);
    for (bool byFile : {false, true}) {
        SCOPED_TRACE(byFile ? "file route" : "box route");
        tree.reset(ZIM_NewCB_LLArrayObject());
        Request(byFile ? lh::kInvalidUID : frame, byFile ? huge : "");
        EXPECT_EQ(AskLayoutHelpers(), 0);
        EXPECT_EQ(Int(100), 300);
        EXPECT_EQ(Int(101), kImageModelGray);
        EXPECT_EQ(Int(102), kImageFormatPNG);
        EXPECT_EQ(Text(103), "1693.33 mm");
        EXPECT_EQ(Text(104), "1693.33 mm");
        EXPECT_EQ(Int(kImageInfoPreviewTooLarge), 1);
        EXPECT_EQ(Bytes(200), "");
    }
    tree.reset(ZIM_NewCB_LLArrayObject());
    Request(Place(WritePNG("small.png", 30, 20, 72)));
    ASSERT_EQ(AskLayoutHelpers(), 0);
    EXPECT_EQ(Int(kImageInfoPreviewTooLarge), -99);
    EXPECT_EQ(JPEGSize(Bytes(200)), (std::pair<size_t, size_t>{30, 20}));
}

TEST_F(PictureAdapters, FactsOfEachKindOfPicture)
{
    auto grey = img_test::Pixels(20, 10, 1, [](int, int, uint8_t* c) { c[0] = 90; });
    auto cmyk = img_test::Pixels(20, 10, 4, [](int, int, uint8_t* c) { c[0] = c[1] = c[2] = c[3] = 40; });
    ASSERT_TRUE(img_test::WriteBytes(Path("g.jpg"), img_test::JPEGBytes(20, 10, 1, grey, 150)));
    ASSERT_TRUE(img_test::WriteBytes(Path("c.jpg"), img_test::JPEGBytes(20, 10, 4, cmyk, 0)));
    ASSERT_TRUE(img_test::WriteTIFF(Path("t.tif"), 20, 10, img_test::Pixels(20, 10, 3, [](int, int, uint8_t* c) { c[0] = c[1] = c[2] = 9; }), 96));
    struct Case {
        std::string path;
        long resolution, format, model, width, height;
    } cases[] = {
        {Path("g.jpg"), 150, kImageFormatJPG, 3, 20, 10},
        {Path("c.jpg"), 0, kImageFormatJPG, 2, 20, 10},  // no resolution recorded
        {Path("t.tif"), 96, kImageFormatTIFF, 1, 20, 10},
        {WriteText("e.eps", img_test::TinyEPS(30, 40)), 0, kImageFormatEPS, 0, 0, 0},
        {WriteText("p.pdf", img_test::OnePagePDF(30, 40, "/DeviceRGB")), 0, kImageFormatPDF, 0, 0, 0},
    };
    for (const Case& c : cases) {
        auto box = Box(Place(c.path));
        long got[5] = {-1, -1, -1, -1, -1};
        for (long kind = 1; kind <= 5; ++kind)
            EXPECT_EQ(box->GetPictureInfo(kind, &got[kind - 1], nullptr, nullptr), 0) << c.path << " kind " << kind;
        EXPECT_EQ(got[0], c.resolution) << c.path;
        EXPECT_EQ(got[1], c.format) << c.path;
        EXPECT_EQ(got[2], c.model) << c.path;
        EXPECT_EQ(got[3], c.width) << c.path;
        EXPECT_EQ(got[4], c.height) << c.path;
        long value = -1;
        EXPECT_EQ(box->GetPictureInfo(6, &value, nullptr, nullptr), c.format == kImageFormatEPS || c.format == kImageFormatPDF ? -1 : 0);
        EXPECT_EQ(box->GetPictureInfo(1, nullptr, nullptr, nullptr), -1);
    }
    // A pixel picture without resolution: the texts of 0.
    Request(Place(Path("c.jpg")), "", {103, 104});
    EXPECT_EQ(AskLayoutHelpers(), 0);
    EXPECT_EQ(Text(103), "0.00 mm");
    EXPECT_EQ(Text(104), "0.00 mm");
    // Vector pictures: texts of 0 mm and no preview (the box route stops there).
    tree.reset(ZIM_NewCB_LLArrayObject());
    Request(Place(Path("e.eps")));
    EXPECT_EQ(AskLayoutHelpers(), -1);
    EXPECT_EQ(Int(100), 0);
    EXPECT_EQ(Int(102), kImageFormatEPS);
    EXPECT_EQ(Text(103), "0.00 mm");
    EXPECT_EQ(Int(201), -99);
}

// A height or width answer is the host string's millimetre text of the pixels at the
// resolution, whatever the numbers.
TEST_F(PictureAdapters, MillimetreAnswersAreTheHostsMillimetreTexts)
{
    const long cases[][2] = {{300, 600}, {72, 1}, {0, 500}, {-5, 10}, {96, 0}, {1, 2147483647}, {7, -33}, {3, 1}};
    for (const auto& c : cases) {
        lh::HostString expected;
        inConvertPixelToMM(c[0], c[1], expected);
        ASSERT_EQ(inSetMillimetreAnswer(tree.get(), Answer(), 103, c[0], c[1]), 1);
        EXPECT_EQ(Text(103), expected.GetUTF8()) << c[0] << " dpi, " << c[1] << " pixels";
    }
    // Asked again, in the other order and twice in a row, each size keeps its own text.
    for (size_t i = std::size(cases); i-- > 0;)
        for (int twice = 0; twice < 2; ++twice) {
            lh::HostString expected;
            inConvertPixelToMM(cases[i][0], cases[i][1], expected);
            ASSERT_EQ(inSetMillimetreAnswer(tree.get(), Answer(), 104, cases[i][0], cases[i][1]), 1);
            EXPECT_EQ(Text(104), expected.GetUTF8()) << cases[i][0] << " dpi, " << cases[i][1] << " pixels";
        }
    // Every third hundredth is a tie or near one somewhere in a sweep of small numbers: the
    // last digit rounds as the host's text rounds it.
    for (long resolution : {1L, 8L, 16L, 25L, 40L, 72L, 96L, 127L, 254L, 300L, 508L, 1016L})
        for (long pixels = 0; pixels <= 200; ++pixels) {
            lh::HostString expected;
            inConvertPixelToMM(resolution, pixels, expected);
            ASSERT_EQ(inSetMillimetreAnswer(tree.get(), Answer(), 104, resolution, pixels), 1);
            ASSERT_EQ(Text(104), expected.GetUTF8()) << resolution << " dpi, " << pixels << " pixels";
        }
}

TEST_F(PictureAdapters, FormatCodesOfTheHostClasses)
{
    struct Case {
        lh::ClassID cls;
        long code;
    } cases[] = {{15361, 1}, {26118, 2}, {15105, 3}, {7425, 4}, {15617, 5}, {37124, 6}, {80897, 7},
                 {14849, 8}, {37377, 9}, {10753, 10}, {10754, 11}, {0, 11}};
    for (const Case& c : cases)
        EXPECT_EQ(inFormatCodeOfClass(c.cls), c.code) << c.cls;
}

TEST_F(PictureAdapters, EmptyFramesAndMissingRequests)
{
    auto box = Box(EmptyFrame());
    for (long kind = 1; kind <= 5; ++kind) {
        long value = -1;
        EXPECT_EQ(box->GetPictureInfo(kind, &value, nullptr, nullptr), 0);
        EXPECT_EQ(value, 0);
    }
    std::unique_ptr<IOS_Handle, AdapterDeleter> handle(ZIM_NewHandleObject());
    long kind = 77;
    EXPECT_EQ(box->ExtractPreview(handle.get(), kind), 0);
    EXPECT_EQ(kind, 77);
    EXPECT_EQ(handle->GetSize(), 0);

    std::unique_ptr<IOS_LayoutHelpers, AdapterDeleter> helpers(static_cast<IOS_LayoutHelpers*>(CreateHostAdapter(kZIMObjLayoutHelpers)));
    EXPECT_EQ(helpers->GetImageBlockInfo(nullptr), 29002);
    EXPECT_EQ(helpers->GetImageBlockInfo(tree.get()), 29007) << "neither box nor path";
    // A tree without an answer sub-array gets one.
    Request(Place(WritePNG("b.png", 10, 10, 72)), "", {101});
    EXPECT_EQ(tree->Exist(nullptr, kImageInfoAnswer), 0);
    EXPECT_EQ(helpers->GetImageBlockInfo(tree.get()), 0);
    EXPECT_EQ(Int(102), kImageFormatPNG);
    EXPECT_EQ(Int(101), -99) << "only what was asked";
}

TEST_F(PictureAdapters, FileRouteLeavesTheDocumentAsItWasAndNeedsNone)
{
    std::string png = WritePNG("f.png", 300, 600, 300);
    lh::DatabaseContent before = doc->Snapshot();
    for (bool withDocument : {true, false}) {
        if (!withDocument)
            lh::Application::Get().CloseDocument(doc);
        tree.reset(ZIM_NewCB_LLArrayObject());
        Request(lh::kInvalidUID, png);
        ASSERT_EQ(AskLayoutHelpers(), 0) << withDocument;
        EXPECT_EQ(Int(100), 300);
        EXPECT_EQ(Int(102), kImageFormatPNG);
        EXPECT_EQ(Text(103), "50.80 mm");
        EXPECT_EQ(Text(104), "25.40 mm");
        EXPECT_EQ(Int(201), 2);
        EXPECT_EQ(JPEGSize(Bytes(200)), (std::pair<size_t, size_t>{300, 600}));
        if (withDocument) {
            EXPECT_TRUE(doc->Content() == before) << "no temporary frame, UID or dirty mark left";
        }
    }
    EXPECT_EQ(lh::Application::Get().DocumentCount(), 0);
    // A file no route can read.
    tree.reset(ZIM_NewCB_LLArrayObject());
    Request(lh::kInvalidUID, WriteText("n.txt", "not a picture"));
    EXPECT_EQ(AskLayoutHelpers(), -1);
}

// Facts of a file without a preview are read from its bytes, with no frame placed for them, and
// are those the box route gives for the same file placed in a frame: every kind of picture,
// damaged headers and files no route reads alike.
TEST_F(PictureAdapters, FileFactsWithoutPreviewAreTheBoxRoutesWithoutPlacing)
{
    auto grey = img_test::Pixels(20, 10, 1, [](int, int, uint8_t* c) { c[0] = 90; });
    ASSERT_TRUE(img_test::WriteBytes(Path("g.jpg"), img_test::JPEGBytes(20, 10, 1, grey, 150)));
    ASSERT_TRUE(img_test::WriteTIFF(Path("t.tif"), 20, 10, img_test::Pixels(20, 10, 3, [](int, int, uint8_t* c) { c[0] = c[1] = c[2] = 9; }), 96));
    std::string png = WritePNG("f.png", 300, 600, 300);
    std::vector<uint8_t> cut;
    ASSERT_TRUE(lh::ReadFileBytes(png, 1 << 20, cut));
    cut.resize(20);  // the signature and a broken header
    ASSERT_TRUE(img_test::WriteBytes(Path("cut.png"), cut));
    struct Case {
        std::string path;
        bool placeable;
    } cases[] = {
        {png, true},
        {Path("g.jpg"), true},
        {Path("t.tif"), true},
        {WriteText("e.eps", img_test::TinyEPS(30, 40)), true},
        {WriteText("p.pdf", img_test::OnePagePDF(30, 40, "/DeviceRGB")), true},
        {Path("cut.png"), false},
        {WriteText("n.png", "not a picture"), false},
    };
    const std::vector<std::vector<long>> requests = {{101}, {100, 101, 102, 103, 104}, {103}};
    for (const Case& c : cases) {
        for (const std::vector<long>& items : requests) {
            SCOPED_TRACE(c.path + " asking " + std::to_string(items.size()) + " items");
            // The box route on the file placed in a frame of the document.
            std::vector<std::pair<long, std::string>> expected;
            short expectedResult = -1;
            if (c.placeable) {
                tree.reset(ZIM_NewCB_LLArrayObject());
                Request(Place(c.path), "", items);
                expectedResult = AskLayoutHelpers();
                for (long id : {100L, 101L, 102L})
                    expected.push_back({id, std::to_string(Int(id))});
                for (long id : {103L, 104L})
                    expected.push_back({id, Text(id)});
            }
            tree.reset(ZIM_NewCB_LLArrayObject());
            Request(lh::kInvalidUID, c.path, items);
            std::vector<lh::ClassID>& ran = RecordCommands();
            EXPECT_EQ(AskLayoutHelpers(), expectedResult);
            EXPECT_TRUE(ran.empty()) << "a frame was placed to read the facts";
            lh::SetCommandListener(nullptr);
            if (!c.placeable)
                continue;
            for (const auto& [id, value] : expected)
                EXPECT_EQ(id < 103 ? std::to_string(Int(id)) : Text(id), value) << "item " << id;
        }
    }
    // A preview is drawn from a placed picture, and a file longer than the leading bytes read
    // is read by the host itself: the scratch frame is made then.
    ASSERT_TRUE(img_test::WriteBytes(Path("big.png"), LongerPNG(png, 4u << 20)));  // beyond the bytes read
    struct Placed {
        std::string path;
        std::vector<long> items;
    } placed[] = {{png, {101, 200}}, {Path("big.png"), {101, 103}}};
    for (const Placed& p : placed) {
        SCOPED_TRACE(p.path);
        tree.reset(ZIM_NewCB_LLArrayObject());
        Request(lh::kInvalidUID, p.path, p.items);
        std::vector<lh::ClassID>& ran = RecordCommands();
        ASSERT_EQ(AskLayoutHelpers(), 0);
        EXPECT_FALSE(ran.empty());
        lh::SetCommandListener(nullptr);
        EXPECT_EQ(Int(102), kImageFormatPNG);
        if (p.items.back() == 200)
            EXPECT_EQ(JPEGSize(Bytes(200)), (std::pair<size_t, size_t>{300, 600}));
        else
            EXPECT_EQ(Text(103), "50.80 mm");
    }
}

// A preview with the facts reads the picture's bytes once: the box route reads them for the
// facts and draws the preview from the same bytes, and the file route, which places the file
// in a scratch frame, takes facts and preview from the bytes it read itself (the placing
// reads them for the host). Either answers exactly what the box route answered before; the
// helpers objects made while one lives share its scratch document, file after file.
TEST_F(PictureAdapters, FactsAndPreviewComeFromOneReadOfThePicture)
{
    std::unique_ptr<IOS_LayoutHelpers, AdapterDeleter> kept(static_cast<IOS_LayoutHelpers*>(CreateHostAdapter(kZIMObjLayoutHelpers)));
    tree.reset(ZIM_NewCB_LLArrayObject());
    Request(lh::kInvalidUID, WriteText("n.txt", "not a picture"), {101, 200});
    EXPECT_EQ(kept->GetImageBlockInfo(tree.get()), -1);
    auto grey = img_test::Pixels(20, 10, 1, [](int x, int, uint8_t* c) { c[0] = static_cast<uint8_t>(x * 9); });
    ASSERT_TRUE(img_test::WriteBytes(Path("g.jpg"), img_test::JPEGBytes(20, 10, 1, grey, 150)));
    const std::string files[] = {WritePNG("f.png", 30, 60, 300), Path("g.jpg"), Path("f.png")};
    const std::vector<long> everything = {100, 101, 102, 103, 104, 200};
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        auto answer = [&] {
            std::string text;
            for (long id : {100L, 101L, 102L, 201L})
                text += std::to_string(Int(id)) + " ";
            return text + Text(103) + " " + Text(104) + " " + Bytes(200);
        };
        lh::UID box = Place(file);
        for (const std::vector<long>& items : {everything, std::vector<long>{200}}) {
            tree.reset(ZIM_NewCB_LLArrayObject());
            Request(box, "", items);
            lh_testing::ResetFileReads();
            ASSERT_EQ(AskLayoutHelpers(), 0);
            EXPECT_EQ(lh_testing::FileReads(), 1) << "box route asking " << items.size() << " items";
        }
        tree.reset(ZIM_NewCB_LLArrayObject());
        Request(box, "", everything);
        ASSERT_EQ(AskLayoutHelpers(), 0);
        const std::string expected = answer();
        EXPECT_FALSE(Bytes(200).empty());

        tree.reset(ZIM_NewCB_LLArrayObject());
        Request(lh::kInvalidUID, file, everything);
        lh_testing::ResetFileReads();
        ASSERT_EQ(AskLayoutHelpers(), 0);
        EXPECT_EQ(lh_testing::FileReads(), 1) << "the placing's read only";
        EXPECT_EQ(lh_testing::FileSystemCalls(), 0) << "the placing takes the bytes the plug-in has just read";
        EXPECT_EQ(answer(), expected);
    }
}

// File after file the scratch frame takes the UIDs the last one freed: the scratch document
// stays the size it was, keeps no undo history of its places, and each file's facts are its
// own; a place that fails leaves it as usable as before. Each place takes the host path the
// question worked out, with no text of the path made for the command.
TEST_F(PictureAdapters, TheScratchDocumentStaysItsSizeFileAfterFile)
{
    std::unique_ptr<IOS_LayoutHelpers, AdapterDeleter> kept(static_cast<IOS_LayoutHelpers*>(CreateHostAdapter(kZIMObjLayoutHelpers)));
    std::vector<lh::UID> frames;
    long places = 0;
    size_t textUnits = 0;
    lh::SetCommandListener([&](const lh::Command& cmd, lh::ErrorCode) {
        if (cmd.GetClass() != lh::kPlaceFileCmdClass)
            return;
        ++places;
        textUnits += const_cast<lh::Command&>(cmd).Data().text.Text().size();
        if (!cmd.GetResultList().IsEmpty())
            frames.push_back(cmd.GetResultList().At(0));
    });
    const long steps = lh_testing::UndoStepsKept();
    for (long width = 10; width < 16; ++width) {
        const std::string file = WritePNG("s" + std::to_string(width) + ".png", width, 20, 254);
        if (width == 12) {
            lh_testing::FailNextCommand(lh::kPlaceFileCmdClass, lh::kFailure);
            tree.reset(ZIM_NewCB_LLArrayObject());
            Request(lh::kInvalidUID, file);
            EXPECT_EQ(kept->GetImageBlockInfo(tree.get()), -1) << "the place failed";
        }
        tree.reset(ZIM_NewCB_LLArrayObject());
        Request(lh::kInvalidUID, file);
        const long records = lh_testing::JournalRecords();
        ASSERT_EQ(kept->GetImageBlockInfo(tree.get()), 0);
        if (width > 10)
            EXPECT_EQ(lh_testing::JournalRecords() - records, 1) << "the layer the frame goes on, alone";
        EXPECT_EQ(Text(104), std::to_string(width / 10) + "." + std::to_string(width % 10) + "0 mm");
        EXPECT_FALSE(Bytes(200).empty());
    }
    lh::SetCommandListener(nullptr);
    EXPECT_EQ(places, 7);
    EXPECT_EQ(textUnits, 0u) << "each place takes the path it is handed, with no text made of it";
    ASSERT_EQ(frames.size(), 6u);
    EXPECT_EQ(std::count(frames.begin(), frames.end(), frames.front()), 6) << "the same UID for every scratch frame";
    EXPECT_EQ(lh_testing::UndoStepsKept(), steps) << "nobody undoes in the scratch document";
    // The user's document keeps its history as before.
    Place(WritePNG("u.png", 10, 10, 72));
    EXPECT_EQ(lh_testing::UndoStepsKept(), steps + 1);

    // Asked while a command sequence of the user's is open, the question answers as it does
    // alone, and the sequence ends as it would have without it.
    const std::string file = WritePNG("q.png", 30, 20, 254);
    const lh::DatabaseContent before = doc->Snapshot();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        lh::BeginCommandSequence("user");
        tree.reset(ZIM_NewCB_LLArrayObject());
        Request(lh::kInvalidUID, file);
        ASSERT_EQ(kept->GetImageBlockInfo(tree.get()), 0);
        EXPECT_EQ(Text(104), "3.00 mm");
        EXPECT_FALSE(Bytes(200).empty());
        EXPECT_EQ(lh::EndCommandSequence(), lh::kSuccess);
        EXPECT_TRUE(doc->Content() == before);
    }
    tree.reset(ZIM_NewCB_LLArrayObject());
    Request(lh::kInvalidUID, file);
    ASSERT_EQ(kept->GetImageBlockInfo(tree.get()), 0);
    EXPECT_EQ(Text(104), "3.00 mm");
}

TEST_F(PictureAdapters, PictureToolsAnswerWhenTheyHaveSomething)
{
    std::string png = WritePNG("t.png", 300, 600, 300);
    tools = std::make_unique<ScriptedPictureTools>();
    tools->information = "<ZMRoot><Item ID=\"101\" Type=\"int32\" Value=\"600\"/><Item ID=\"102\" Type=\"int32\" Value=\"300\"/>"
                         "<Item ID=\"103\" Type=\"CString\" Value=\"300\"/><Item ID=\"104\" Type=\"int32\" Value=\"2\"/>"
                         "<Item ID=\"105\" Type=\"int32\" Value=\"4\"/></ZMRoot>";
    tools->preview = "tools preview";
    Request(lh::kInvalidUID, png);
    ASSERT_EQ(AskLayoutHelpers(), 0);
    EXPECT_EQ(Int(100), 300);
    EXPECT_EQ(Int(101), 2) << "the tools' colour model";
    EXPECT_EQ(Int(102), 4) << "the tools' format";
    EXPECT_EQ(Text(103), "50.80 mm");
    EXPECT_EQ(Text(104), "25.40 mm");
    EXPECT_EQ(Bytes(200), "tools preview");
    EXPECT_EQ(Int(201), 4);

    // Tools that answer 0 and write nothing (the core's empty operations) are no answer: the
    // import route makes the facts and a real preview.
    struct Case {
        std::vector<long> items;
    } cases[] = {{{200}}, {{101, 102}}, {{100, 103, 104, 200}}};
    tools = std::make_unique<ScriptedPictureTools>();
    for (const Case& c : cases) {
        tree.reset(ZIM_NewCB_LLArrayObject());
        Request(lh::kInvalidUID, png, c.items);
        ASSERT_EQ(AskLayoutHelpers(), 0);
        for (long id : c.items) {
            if (id == 200) {
                EXPECT_EQ(Int(201), 2);
                EXPECT_EQ(JPEGSize(Bytes(200)), (std::pair<size_t, size_t>{300, 600}));
            } else if (id == 101) {
                EXPECT_EQ(Int(102), kImageFormatPNG);
            } else if (id == 102) {
                EXPECT_EQ(Int(101), 1);
            }
        }
    }
}

TEST_F(PictureAdapters, ImportableFiles)
{
    struct Case {
        std::string path;
        short result;
    } cases[] = {
        {WritePNG("i.png", 4, 4, 72), 0},
        {WriteText("i.eps", img_test::TinyEPS(10, 10)), 0},
        {WriteText("i.pdf", img_test::OnePagePDF(10, 10, "/DeviceRGB")), 0},
        {WriteText("i.txt", "plain text"), -1},
        {Path("missing.png"), -1},
        {"", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CInImageBlockInfo::IsImportablePictureType(c.path), c.result) << c.path;
}

// A picture file whose data ends before its format says it does (a copy cut short) is not
// importable: told by its last bytes, among those read when the file is small, read on their
// own when it is longer than the leading bytes read.
TEST_F(PictureAdapters, APictureCutShortIsNotImportable)
{
    const std::string whole = qm_test::ReadFileBytes(WritePNG("whole.png", 8, 8, 72));
    const std::vector<uint8_t> longer = LongerPNG(Path("whole.png"), (4u << 20) + 4096);  // beyond the bytes read
    const std::string large(longer.begin(), longer.end());
    const struct {
        std::string path;
        short result;
    } cases[] = {
        {WriteText("cut40.png", whole.substr(0, 40)), -1},
        {WriteText("noend.png", whole.substr(0, whole.size() - 12)), -1},
        {WriteText("large.png", large), 0},
        {WriteText("largecut.png", large.substr(0, large.size() - 12)), -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CInImageBlockInfo::IsImportablePictureType(c.path), c.result) << c.path;
}

// Whether a file imports and then, at once, its facts and preview: the second question takes
// the bytes the first read while the file is unchanged, for a file small enough to keep; a
// larger one (yet read whole) is opened again. Either way the answer is the one a fresh
// question gives, and a large file's read leaves no stale bytes for the next small one.
TEST_F(PictureAdapters, AFileAskedTwiceIsReadOnceWhenKept)
{
    const std::string small = WritePNG("k.png", 30, 60, 300);
    // Past what is kept, below what is read.
    ASSERT_TRUE(img_test::WriteBytes(Path("l.png"), LongerPNG(WritePNG("l.png", 40, 20, 72), 2u << 20)));
    std::unique_ptr<IOS_LayoutHelpers, AdapterDeleter> kept(static_cast<IOS_LayoutHelpers*>(CreateHostAdapter(kZIMObjLayoutHelpers)));
    auto ask = [&](const std::string& file) {
        tree.reset(ZIM_NewCB_LLArrayObject());
        Request(lh::kInvalidUID, file, {101, 102, 104, 200});
        EXPECT_EQ(kept->GetImageBlockInfo(tree.get()), 0);
        return std::to_string(Int(101)) + " " + std::to_string(Int(102)) + " " + Text(104) + " " + Bytes(200);
    };
    struct Case {
        std::string path;
        long opens;  // of the import test and the question after it
    } cases[] = {{small, 1}, {Path("l.png"), 2}, {small, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string fresh = ask(c.path);
        EXPECT_FALSE(Bytes(200).empty());
        tree.reset(ZIM_NewCB_LLArrayObject());
        WriteText("other.txt", "not a picture");
        EXPECT_EQ(CInImageBlockInfo::IsImportablePictureType(Path("other.txt")), -1);
        qm_testing::ResetFileCallCounts();
        EXPECT_EQ(CInImageBlockInfo::IsImportablePictureType(c.path), 0);
        EXPECT_EQ(ask(c.path), fresh);
        EXPECT_EQ(qm_testing::FileOpenCalls(), c.opens);
    }
}

// A file the choice reads as placeable is one a box is relinked to next: the relink takes
// the facts of that read after a status call, without opening the file, and the new link
// keeps the file's own facts, exactly, picture after picture.
TEST_F(PictureAdapters, ARelinkTakesTheFactsOfTheChoicesRead)
{
    const lh::UID frame = Place(WritePNG("old.png", 10, 10, 72));
    std::unique_ptr<IOS_LayoutHelpers, AdapterDeleter> kept(static_cast<IOS_LayoutHelpers*>(CreateHostAdapter(kZIMObjLayoutHelpers)));
    const std::string files[] = {WritePNG("c.png", 30, 60, 300), WritePNG("d.png", 40, 20, 72, PNG_COLOR_TYPE_GRAY)};
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        // A file written a while ago: one written just now could change again unseen.
        const struct timespec times[2] = {{0, UTIME_OMIT}, {time(nullptr) - 60, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
        lh_testing::ForgetReadFacts();
        tree.reset(ZIM_NewCB_LLArrayObject());
        Request(lh::kInvalidUID, file, {kImageInfoWantPlaceable});
        ASSERT_EQ(kept->GetImageBlockInfo(tree.get()), 0);
        ASSERT_EQ(Int(kImageInfoPlaceable), 1);
        qm_testing::ResetFileCallCounts();
        const lh::UID link = lh::LinkOfPicture(*doc, lh::PictureOfFrame(*doc, frame));
        lh::UID fresh = lh::kInvalidUID;
        bool notThere = true;
        ASSERT_EQ(lh::RelinkLinkIfThere(*doc, link, file, &fresh, &notThere), lh::kSuccess);
        EXPECT_FALSE(notThere);
        EXPECT_EQ(qm_testing::FileOpenCalls(), 0) << "the relink took the facts of the choice's read";
        using Pairs = std::vector<std::pair<std::string, std::string>>;
        EXPECT_EQ(Pairs(doc->Get(fresh)->keptFacts), lh::FactsAsPairs(lh::ProbeImageFile(file)));
    }
}

// One helpers object answers file after file (a disk search keeps one) exactly as a fresh
// object answers each: what it keeps between requests changes no answer. Asked for the
// file's date, the import route gives the date the catalog gives for the file.
TEST_F(PictureAdapters, OneHelpersObjectAnswersEachFileAsAFreshOneDoes)
{
    qm_test::MakeFolders(Path("a"));
    qm_test::MakeFolders(Path("b"));
    const std::string files[] = {
        WritePNG("a/x.png", 30, 60, 72),
        WriteText("a/n.png", "not a picture"),
        WritePNG("b/x.png", 40, 20, 300),
        WritePNG("a/odd:name.png", 8, 8, 72),  // the colon path shows the ':' as '/'
        Path("a/missing.png"),
        Path("a/x.png"),
    };
    std::unique_ptr<IOS_LayoutHelpers, AdapterDeleter> kept(static_cast<IOS_LayoutHelpers*>(CreateHostAdapter(kZIMObjLayoutHelpers)));
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        auto answer = [&](IOS_LayoutHelpers* helpers) {
            tree.reset(ZIM_NewCB_LLArrayObject());
            Request(lh::kInvalidUID, file, {101, 103, kImageInfoWantFileDate});
            short result = helpers != nullptr ? helpers->GetImageBlockInfo(tree.get()) : AskLayoutHelpers();
            return std::to_string(result) + " " + std::to_string(Int(102)) + " " +
                   Text(103) + " " + std::to_string(Int(kImageInfoFileDateHigh)) + " " +
                   std::to_string(Int(kImageInfoFileDateLow)) + " " + std::to_string(Int(kImageInfoFileDateFraction));
        };
        const std::string fresh = answer(nullptr);
        EXPECT_EQ(answer(kept.get()), fresh);
        // The date items against the catalog's own answer for the file.
        FSRef ref;
        FSCatalogInfo catalog;
        if (FSPathMakeRef(reinterpret_cast<const UInt8*>(file.c_str()), &ref, nullptr) != noErr ||
            FSGetCatalogInfo(&ref, kFSCatInfoContentMod, &catalog, nullptr, nullptr, nullptr) != noErr ||
            fresh[0] != '0') {
            EXPECT_EQ(Int(kImageInfoFileDateLow), -99) << "no date without a picture read";
            continue;
        }
        EXPECT_EQ(Int(kImageInfoFileDateHigh), catalog.contentModDate.highSeconds);
        EXPECT_EQ(static_cast<UInt32>(Int(kImageInfoFileDateLow)), catalog.contentModDate.lowSeconds);
        EXPECT_EQ(Int(kImageInfoFileDateFraction), catalog.contentModDate.fraction);
    }
    // Without the date asked for, none is answered.
    tree.reset(ZIM_NewCB_LLArrayObject());
    Request(lh::kInvalidUID, files[0], {101});
    ASSERT_EQ(kept->GetImageBlockInfo(tree.get()), 0);
    EXPECT_EQ(Int(kImageInfoFileDateLow), -99);
}

// Both conversions between the core's colon paths (as UTF-16 units) and host paths, exactly:
// names with the other form's separator, volume names in any ASCII case, trailing
// separators, empty, "." and ".." names, names outside ASCII (and bytes that are no UTF-8),
// and the longest paths either form takes.
TEST(PathConversions, ColonUnitsAndHostPathsMapExactly)
{
    qm_test::ScopedEnv unnamed("QM_ROOT_VOLUME", nullptr);
    qm_testing::ReadRootVolumeNameAgain();
    const std::string n4090(4090, 'n');
    struct ToHost {
        std::u16string colon;
        bool ok;
        std::string posix;
    };
    const ToHost toHost[] = {
        {u"Root:home:anna:a.tif", true, "/home/anna/a.tif"},
        {u"rOOT:a", true, "/a"},
        {u"Root", true, "/"},
        {u"Root:", true, "/"},
        {u"Root:a:b:", true, "/a/b/"},
        {u"Root:x/y.tif:a/b", true, "/x:y.tif/a:b"},
        {u"Root:caf\u00e9:\u00fc.png", true, "/caf\xC3\xA9/\xC3\xBC.png"},
        {u"Root:a:\xD83D\xDE00", true, "/a/\xF0\x9F\x98\x80"},
        {u"Root:a\u0080", true, "/a\xC2\x80"},
        // A zero unit ends the path's text there: what follows it is not looked at.
        {std::u16string(u"Root:a\0:..", 10), true, "/a"},
        {std::u16string(u"Root\0:a", 7), true, "/"},
        {u"Root:..a:.b:c.", true, "/..a/.b/c."},
        {u"Root:a::b", false, ""},
        {u"Root::", false, ""},
        {u"Root:..:etc", false, ""},
        {u"Root:a:.", false, ""},
        {u"Root:a:..:", false, ""},
        {u":a:b", false, ""},
        {u"", false, ""},
        {u"Other:a", false, ""},
        {u"Rooty:a", false, ""},
        {u"R\u00f6ot:a", false, ""},
        {u"Root:" + std::u16string(4090, u'n'), true, "/" + n4090},
        {u"Root:" + std::u16string(4091, u'n'), false, ""},
    };
    for (const ToHost& c : toHost) {
        SCOPED_TRACE(lh::WideToUTF8(c.colon).substr(0, 40));
        CSFile file;
        EXPECT_EQ(AbsolutePathToSysFile(lh::HostString(c.colon), file), c.ok);
        EXPECT_EQ(file.path, c.posix);
    }
    struct ToColon {
        std::string posix;
        bool ok;
        std::u16string colon;
    };
    const ToColon toColon[] = {
        {"/home/anna/a.tif", true, u"Root:home:anna:a.tif"},
        {"/", true, u"Root:"},
        {"//", true, u"Root:"},
        {"/a//b/./c", true, u"Root:a:b:c"},
        {"/a/", true, u"Root:a:"},
        {"/a/.", true, u"Root:a"},
        {"/a/./", true, u"Root:a:"},
        {"/x:y.tif/a:b/", true, u"Root:x/y.tif:a/b:"},
        {"/a/.b/..c/.../d.", true, u"Root:a:.b:..c:...:d."},
        {"/caf\xC3\xA9/\xF0\x9F\x98\x80", true, u"Root:caf\u00e9:\xD83D\xDE00"},
        {"/a\xFF", true, u"Root:a\uFFFD"},
        {"/a\x80", true, u"Root:a\uFFFD"},
        {"/a/..", false, u""},
        {"/a/../b", false, u""},
        {"a/b", false, u""},
        {"", false, u""},
        {"/" + n4090, true, u"Root:" + std::u16string(4090, u'n')},
        {"/" + n4090 + "n", false, u""},
        {"/" + n4090 + "//////", false, u""},
    };
    for (const ToColon& c : toColon) {
        SCOPED_TRACE(c.posix.substr(0, 40));
        lh::WideString colon = u"old";
        const bool ok = PosixPathToColonText(c.posix, colon);
        EXPECT_EQ(ok, c.ok);
        if (ok)
            EXPECT_EQ(colon, c.colon);
    }
    // Units that do not fit the room given are refused, none promised.
    char16_t units[6];
    size_t length = 99;
    EXPECT_FALSE(PosixPathToColonUnits("/ab", units, 6, &length));
    EXPECT_EQ(length, 0u);
    EXPECT_TRUE(PosixPathToColonUnits("/a", units, 6, &length));
    EXPECT_EQ(std::u16string(units, length), u"Root:a");
    EXPECT_TRUE(PosixPathToColonUnits("/\xC3\xA9", units, 6, &length));
    EXPECT_EQ(std::u16string(units, length), u"Root:\u00e9");
    EXPECT_FALSE(PosixPathToColonUnits("/\xC3\xA9" "b", units, 6, &length));
    // A volume named outside ASCII, and one with a blank.
    for (const char* name : {"F\xC3\xBCr", "Mac HD"}) {
        qm_test::ScopedEnv named("QM_ROOT_VOLUME", name);
        qm_testing::ReadRootVolumeNameAgain();
        const std::u16string volume = lh::UTF8ToWide(name);
        lh::WideString colon;
        EXPECT_TRUE(PosixPathToColonText("/a/b", colon));
        EXPECT_EQ(colon, volume + u":a:b");
        CSFile file;
        EXPECT_TRUE(AbsolutePathToSysFile(lh::HostString(volume + u":a"), file));
        EXPECT_EQ(file.path, "/a");
        EXPECT_FALSE(AbsolutePathToSysFile(lh::HostString(u"Root:a"), file));
    }
    qm_testing::ReadRootVolumeNameAgain();
}

// Paths built from every pair and triple of names (plain, short and long,
// empty, dot names, names with the other form's separator, names outside ASCII), with and
// without a trailing separator: each converts from its UTF-16 units and into them exactly as
// its UTF-8 converts through the byte forms.
TEST(PathConversions, UnitFormsAnswerAsTheByteForms)
{
    qm_test::ScopedEnv unnamed("QM_ROOT_VOLUME", nullptr);
    qm_testing::ReadRootVolumeNameAgain();
    const std::string names[] = {"a", "bc", "defghijk", "lmnopqrstu", "", ".", "..", ".x", "x.", "x:y", "p/q",
                                 "caf\xC3\xA9", "abcdefg/", "abcdefg:", "seven77", "\xC3\xBC"};
    std::vector<std::string> bodies;
    for (const std::string& a : names)
        for (const std::string& b : names) {
            bodies.push_back(a + "|" + b);
            for (const std::string& c : {std::string("abc"), std::string(""), std::string(".")})
                bodies.push_back(a + "|" + b + "|" + c);
        }
    long checked = 0;
    for (const std::string& body : bodies)
        for (const char* trailer : {"", "|"}) {
            std::string colon = "Root:", posix = "/";
            for (char c : body + trailer) {
                colon += c == '|' ? ':' : c;
                posix += c == '|' ? '/' : c;
            }
            SCOPED_TRACE(colon + " / " + posix);
            char bytes[256];
            CSFile file;
            const bool toHost = QMColonPathToPosix(colon.c_str(), bytes, sizeof bytes) == noErr;
            EXPECT_EQ(AbsolutePathToSysFile(lh::HostString(lh::UTF8ToWide(colon)), file), toHost);
            EXPECT_EQ(file.path, toHost ? std::string(bytes) : std::string());
            lh::WideString units;
            const bool toColon = QMPosixToColonPath(posix.c_str(), bytes, sizeof bytes) == noErr;
            EXPECT_EQ(PosixPathToColonText(posix, units), toColon);
            if (toColon)
                EXPECT_EQ(units, lh::UTF8ToWide(bytes));
            ++checked;
        }
    EXPECT_EQ(checked, 2 * 16 * 16 * 4);
    qm_testing::ReadRootVolumeNameAgain();
}

// The host paths of many colon paths, converted with the last folder kept, are those each
// path converts to alone: a folder's path is never taken for another one, and a name is
// held to the rules of the whole path.
TEST_F(PictureAdapters, KeptFolderConversionsGiveTheWholePathsAnswers)
{
    char volume[64];
    ASSERT_EQ(QMPosixToColonPath("/", volume, sizeof volume), noErr);
    const std::string root = volume;  // the volume and its ':'
    const std::string longName(4100, 'n');
    const std::string paths[] = {
        root + "a:b:x.png", root + "a:b:y.png", root + "a:c:x.png", root + "x.png", root + "a:b:sl/ash.png",
        root + "a:b:..", root + "a:b:.", root + "a:b:x.png", root + "a::x.png", root + "a:b:", root + "a:b",
        "Elsewhere:a:x.png", "x.png", ":a:x.png", root + "a:b:" + longName, root + "a:b:caf\xC3\xA9.png",
        root + "a:bb:x.png", root + "a:b:x.png",
        // A folder outside ASCII takes more bytes than units: the longest path it can hold
        // is counted in bytes, a name of one byte more is refused.
        root + "caf\xC3\xA9:" + std::string(4095 - (root.size() + 6), 'n'),
        root + "caf\xC3\xA9:" + std::string(4096 - (root.size() + 6), 'n'),
    };
    CSFilePathCache cache;
    for (const std::string& colon : paths) {
        SCOPED_TRACE(colon.size() > 80 ? colon.substr(0, 80) + "..." : colon);
        lh::HostString text = lh::HostString::FromUTF8(colon);
        CSFile whole, kept;
        const bool wholeOk = AbsolutePathToSysFile(text, whole);
        EXPECT_EQ(cache.ToSysFile(text.Text(), kept), wholeOk);
        EXPECT_EQ(kept.path, whole.path);
    }
    // Files of more folders than are kept, in turn and back again: each folder kept or
    // taken anew gives its own path, never that of the folder whose place it took.
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 11; ++i) {
            const std::string colon = root + "f" + std::to_string(i % (round == 1 ? 3 : 11)) + ":x.png";
            SCOPED_TRACE(colon);
            CSFile whole, kept;
            ASSERT_TRUE(AbsolutePathToSysFile(lh::HostString::FromUTF8(colon), whole));
            EXPECT_TRUE(cache.ToSysFile(lh::HostString::FromUTF8(colon).Text(), kept));
            EXPECT_EQ(kept.path, whole.path);
        }
    // Names outside the basic plane and lone surrogates convert as in the whole path, and a
    // file whose path held a longer one before is given exactly the new path.
    const lh::WideString wideRoot = lh::UTF8ToWide(root);
    const lh::WideString names[] = {u"a:b:\xD83D\xDE00.png", u"a:b:\xD800x.png", u"a:b:x\xDC00", u"a:b:\xD83D", u"a:b:q"};
    CSFile kept;
    for (const lh::WideString& name : names) {
        const lh::WideString colon = wideRoot + name;
        SCOPED_TRACE(lh::WideToUTF8(colon));
        CSFile whole;
        const bool wholeOk = AbsolutePathToSysFile(lh::HostString(colon), whole);
        EXPECT_TRUE(wholeOk);
        EXPECT_EQ(cache.ToSysFile(colon, kept), wholeOk);
        EXPECT_EQ(kept.path, whole.path);
    }
}

// A FIFO named like a wanted picture (as one may lie in a search folder) is no picture, and
// its header read must not wait for a writer; the guard frees a read that waits.
TEST_F(PictureAdapters, AFifoNamedLikeAPictureIsNotImportable)
{
    qm_test::FifoGuard fifo(Path("lighthouse.jpg"));
    ASSERT_TRUE(fifo.Made());
    EXPECT_EQ(CInImageBlockInfo::IsImportablePictureType(fifo.Path()), -1);
    EXPECT_FALSE(fifo.Fired()) << "the header read waited on the FIFO";
}

TEST_F(PictureAdapters, OnlyTheFirstContentStepRuns)
{
    std::string png = WritePNG("s.png", 100, 50, 72);
    struct Case {
        long bits;
        std::vector<lh::ClassID> commands;
        lh::PMRect picture;
    } cases[] = {
        {0x200 | 0x01, {lh::kFitFrameToContentCmdClass}, {110, 120, 210, 170}},
        {0x40 | 0x20, {lh::kFitContentToFrameCmdClass}, {100, 100, 300, 300}},
        {0x20 | 0x01, {lh::kMoveAbsoluteCmdClass}, {100, 100, 200, 150}},
        {0x01 | 0x100, {lh::kFitContentPropCmdClass, lh::kTransformCmdClass}, {100, 150, 300, 250}},
    };
    for (const Case& c : cases) {
        lh::UID frame = Place(png, {100, 100, 300, 300});
        lh::UID picture = lh::PictureOfFrame(*doc, frame);
        ASSERT_EQ(lh::MoveItemBy(*doc, picture, {10, 20}), lh::kSuccess);
        auto& seen = RecordCommands();
        EXPECT_EQ(Box(frame)->AdjustPicture(c.bits), 0) << std::hex << c.bits;
        EXPECT_EQ(seen, c.commands) << std::hex << c.bits;
        EXPECT_EQ(Bounds(picture), c.picture) << std::hex << c.bits;
        lh::SetCommandListener(nullptr);
    }
}

TEST_F(PictureAdapters, AlignmentCodesFromTheBits)
{
    struct Case {
        long bits, first, second;
    } cases[] = {
        {0, 3, 3},          {0x2000, 0, 3},      {0x4000, 1, 3},       {0x8000, 2, 3},     {0x2000 | 0x8000, 2, 3},
        {0x2000 | 0x4000, 1, 3}, {0x1000, 3, 0}, {0x800, 3, 1},        {0x400, 3, 2},      {0x1000 | 0x400, 3, 2},
        {0x1000 | 0x800, 3, 1},  {0xFC00, 2, 2},
    };
    for (const Case& c : cases) {
        long first = -1, second = -1;
        CInPictureFit::AlignmentCodes(c.bits, &first, &second);
        EXPECT_EQ(first, c.first) << std::hex << c.bits;
        EXPECT_EQ(second, c.second) << std::hex << c.bits;
    }
    // Through the service: the picture goes to the frame's bottom-right corner.
    lh::UID frame = Place(WritePNG("al.png", 100, 50, 72), {100, 100, 300, 300});
    ASSERT_EQ(Box(frame)->AdjustPicture(0x8000 | 0x400), 0);
    ASSERT_FALSE(fitLog.calls.empty());
    EXPECT_EQ(fitLog.calls.front().position, 8);
    EXPECT_EQ(fitLog.calls.front().values, (std::vector<long>{2, 2}));
    EXPECT_EQ(Bounds(lh::PictureOfFrame(*doc, frame)), (lh::PMRect{200, 250, 300, 300}));
    EXPECT_EQ(fitLog.released, 1);
}

TEST_F(PictureAdapters, FrameFitKeepsTheChosenCorner)
{
    // The picture is 10 points less tall and 20 less wide than the frame.
    std::string png = WritePNG("c.png", 180, 90, 72);
    struct Case {
        long bits;
        lh::PMRect frame;
    } cases[] = {
        {0x02, {100, 110, 280, 200}},          // bottom-left
        {0x02 | 0x04, {100, 100, 280, 190}},   // top-left
        {0x02 | 0x08, {120, 110, 300, 200}},   // bottom-right
        {0x04 | 0x08, {120, 100, 300, 190}},   // top-right
        {0x10, {100, 110, 280, 200}},
    };
    for (const Case& c : cases) {
        lh::UID frame = Place(png, {100, 100, 300, 200});
        lh::UID picture = lh::PictureOfFrame(*doc, frame);
        ASSERT_EQ(lh::MoveItemBy(*doc, picture, {5, 5}), lh::kSuccess);
        EXPECT_EQ(Box(frame)->AdjustPicture(c.bits), 0) << std::hex << c.bits;
        EXPECT_EQ(Bounds(frame), c.frame) << std::hex << c.bits;
        EXPECT_EQ(Bounds(picture), c.frame) << "the frame fits its picture, " << std::hex << c.bits;
    }
}

TEST_F(PictureAdapters, ContentFitThroughTheService)
{
    std::string png = WritePNG("cf.png", 100, 50, 72);
    lh::UID frame = Place(png, {100, 100, 300, 300});
    lh::UID picture = lh::PictureOfFrame(*doc, frame);
    ASSERT_EQ(Box(frame)->AdjustPicture(0x100), 0);
    ASSERT_FALSE(fitLog.calls.empty());
    EXPECT_EQ(fitLog.calls.front().position, 2);
    EXPECT_EQ(fitLog.calls.front().values, (std::vector<long>{1, 1, 2}));
    EXPECT_EQ(Bounds(picture), (lh::PMRect{100, 150, 300, 250})) << "proportional and centred";

    fitLog = lh::PictureFitLog();
    CInPictureFit fit({doc, frame});
    ASSERT_EQ(fit.AdjustPictureContent(1), 0);
    EXPECT_EQ(fitLog.calls.front().position, 3);
    EXPECT_EQ(fitLog.calls.front().values, (std::vector<long>{1}));
    EXPECT_EQ(Bounds(picture), (lh::PMRect{100, 100, 300, 300})) << "stretched";

    // The service refusing an alignment: its code, the picture as it was.
    fitLog = lh::PictureFitLog();
    fitLog.alignmentAnswer = 29015;
    EXPECT_EQ(fit.SetPictureAlignment(0x2000), 29015);
    EXPECT_EQ(Bounds(picture), (lh::PMRect{100, 100, 300, 300}));
}

TEST_F(PictureAdapters, WithoutTheServiceOrThePicture)
{
    withFitService = false;
    lh::UID frame = Place(WritePNG("ns.png", 100, 50, 72), {100, 100, 300, 300});
    lh::UID picture = lh::PictureOfFrame(*doc, frame);
    lh::DatabaseContent before = doc->Snapshot();
    auto box = Box(frame);
    EXPECT_EQ(box->AdjustPicture(0x100), -1);
    EXPECT_EQ(box->AdjustPicture(0x4000), -1);
    CInPictureFit fit({doc, frame});
    EXPECT_EQ(fit.SetPictureAlignment(0x4000), -1);
    EXPECT_EQ(fit.AdjustPictureContent(0), -1);
    EXPECT_TRUE(doc->Content() == before);
    EXPECT_EQ(Bounds(picture), (lh::PMRect{100, 100, 200, 150}));

    lh::UID empty = EmptyFrame();
    CInPictureFit emptyFit({doc, empty});
    EXPECT_EQ(Box(empty)->AdjustPicture(0x01), -1);
    EXPECT_EQ(emptyFit.SetPictureAlignment(0x4000), 0);
    EXPECT_EQ(emptyFit.AdjustPictureContent(0), 0);

    // A failing host command is a failure.
    lh_testing::FailNextCommand(lh::kFitContentPropCmdClass, 7);
    EXPECT_EQ(box->AdjustPicture(0x01), -1);
}

TEST_F(PictureAdapters, PlacementRoundTrip)
{
    lh::UID frame = Place(WritePNG("pl.png", 100, 50, 72), {100, 100, 300, 300});
    auto box = Box(frame);
    CInFixedValue top(12), left(7), scale(0.5);
    ASSERT_EQ(box->SetPicturePlacement(&top, &left, &scale), 0);
    EXPECT_EQ(Bounds(lh::PictureOfFrame(*doc, frame)), (lh::PMRect{107, 112, 157, 137}));
    CInFixedValue gotTop, gotLeft, gotScale;
    ASSERT_EQ(box->GetPicturePlacement(&gotTop, &gotLeft, &gotScale), 0);
    EXPECT_DOUBLE_EQ(gotTop.GetAsDouble(), 12);
    EXPECT_DOUBLE_EQ(gotLeft.GetAsDouble(), 7);
    EXPECT_DOUBLE_EQ(gotScale.GetAsDouble(), 0.5);

    auto empty = Box(EmptyFrame());
    EXPECT_EQ(empty->SetPicturePlacement(&top, &left, &scale), -1);
    EXPECT_EQ(empty->GetPicturePlacement(&gotTop, &gotLeft, &gotScale), -1);
    CInFixedValue zero(0);
    EXPECT_EQ(box->SetPicturePlacement(&top, &left, &zero), -1);
}

}  // namespace
