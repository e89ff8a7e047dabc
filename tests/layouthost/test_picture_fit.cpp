// test_picture_fit.cpp — a picture inside its frame: the fitting commands, moving, resizing
// and scaling pictures, sized JPEG writing, and the host's picture-fit service.
#include <gtest/gtest.h>
#include <unistd.h>

#include "CoreGraphics/CGImage.h"
#include "IOS_FixedValue.h"
#include "ImageIO/QMImageCodecs.h"
#include "image_fixtures.h"
#include "layouthost/LHImages.h"
#include "layouthost/LHLinks.h"
#include "layouthost/LHPictureFit.h"
#include "layouthost/LHPictureFitService.h"
#include "layouthost/LHPreview.h"
#include "layouthost/testing.h"
#include "lh_test_support.h"

namespace {

using lh_test::ExpectRectNear;

// A frame at (100, 100)-(300, 300) of a new document holding a 100 x 50 pt picture (a PNG
// of 100 x 50 pixels at 72 dpi) at its top-left.
class PictureFit : public lh_test::HostTest {
protected:
    // Leaves one placed picture ready for the tests. The checks are assertions because the tests
    // use the frame and picture UIDs without testing them again.
    void SetUp() override
    {
        HostTest::SetUp();
        ASSERT_TRUE(mDir.Make("lhfit"));
        lh::InitNewDocument(db);
        spreadLayer = lh::SpreadLayerOf(db, db.Root().spreads.front(), db.Root().layers.front());
        png = mDir.Path() + "/p.png";
        // The left half is opaque red and the right half opaque blue, so a test can tell from one
        // pixel which part of the picture was drawn.
        auto px = img_test::Pixels(100, 50, 4, [](int x, int, uint8_t* c) { c[0] = x < 50 ? 255 : 0; c[1] = 0; c[2] = x < 50 ? 0 : 255; c[3] = 255; });
        // At 72 dpi a pixel is one point, so the picture's own size is 100 x 50 pt and scale 1
        // means exactly that.
        ASSERT_TRUE(img_test::WritePNG(png, 100, 50, PNG_COLOR_TYPE_RGBA, px, 72));
        frame = lh::PlaceFileInFrame(db, png, spreadLayer, {100, 100, 300, 300});
        ASSERT_NE(frame, lh::kInvalidUID);
        // The frame and the picture in it are separate items with their own UIDs. Commands that
        // fit content take the picture, and the one that fits the frame takes the frame.
        picture = lh::PictureOfFrame(db, frame);
        ASSERT_NE(picture, lh::kInvalidUID);
    }
    lh::PMRect PictureOnPage() const { return lh::PathBoundsInPasteboard(db, picture); }
    lh::ErrorCode Run(lh::ClassID cls, lh::UID item) { return lh::ProcessSimpleCommand(cls, lh::UIDList(&db, {item})); }

    // Previews are drawn from the picture files, so the folder has to last as long as the test
    // that uses them.
    qm_test::TempFolder mDir;
    lh::Database db;
    lh::UID spreadLayer = lh::kInvalidUID, frame = lh::kInvalidUID, picture = lh::kInvalidUID;
    std::string png;
};

TEST_F(PictureFit, FittingCommandsPlaceThePictureAndTheFrame)
{
    ExpectRectNear(PictureOnPage(), {100, 100, 200, 150}, "placed at its own size");
    // The frame is 200 x 200 and the picture 100 x 50. The proportional fit takes the smaller of
    // 200/100 = 2 and 200/50 = 4, giving 200 x 100 at the top-left, not centred. Fitting to the
    // frame stretches by 2 across and 4 down, and the scale reported is the one across. Fitting
    // the frame leaves the picture alone and shrinks the frame to it.
    struct Case {
        lh::ClassID cls;
        bool onFrame;
        lh::PMRect picture, frame;
        double scale;
    } cases[] = {
        {lh::kFitContentPropCmdClass, false, {100, 100, 300, 200}, {100, 100, 300, 300}, 2},
        {lh::kFitContentToFrameCmdClass, false, {100, 100, 300, 300}, {100, 100, 300, 300}, 2},
        {lh::kFitFrameToContentCmdClass, true, {100, 100, 200, 150}, {100, 100, 200, 150}, 1},
    };
    lh::DatabaseContent fresh = db.Snapshot();
    for (const Case& c : cases) {
        // Each command starts from the freshly placed picture; otherwise a later case would
        // measure the result of the one before. The UIDs remain valid after the restore.
        db.Restore(fresh);
        ASSERT_EQ(Run(c.cls, c.onFrame ? frame : picture), lh::kSuccess) << c.cls;
        ExpectRectNear(PictureOnPage(), c.picture, std::to_string(c.cls));
        ExpectRectNear(lh::PathBoundsInPasteboard(db, frame), c.frame, std::to_string(c.cls));
        EXPECT_DOUBLE_EQ(lh::PictureScale(db, picture), c.scale) << c.cls;
    }
}

TEST_F(PictureFit, FittingAnEmptyFrameOrTheWrongItemFailsAndChangesNothing)
{
    lh::UID empty = lh::CreateRectangleFrame(db, spreadLayer, {400, 100, 500, 200});
    ASSERT_NE(empty, lh::kInvalidUID);
    // Taken once the empty frame exists, so the comparison at the end sees what the three refused
    // commands did and nothing else.
    lh::DatabaseContent before = db.Snapshot();
    EXPECT_NE(Run(lh::kFitFrameToContentCmdClass, empty), lh::kSuccess);
    EXPECT_NE(Run(lh::kFitContentPropCmdClass, frame), lh::kSuccess);  // a frame is no picture
    // This is the opposite mistake to the line before: the command that fits a frame is given the
    // picture.
    EXPECT_NE(Run(lh::kFitFrameToContentCmdClass, picture), lh::kSuccess);
    EXPECT_TRUE(db.Content() == before);
}

TEST_F(PictureFit, MoveResizeAndScaleKeepTheTopLeftCorner)
{
    // Starts from a picture at scale 2, so the steps below can tell the current size from the
    // picture's own size.
    ASSERT_EQ(lh::ProcessSimpleCommand(lh::kFitContentPropCmdClass, lh::UIDList(&db, {picture})), lh::kSuccess);
    // Creates a command for the picture and lets the caller fill in its data before it runs. The
    // steps build on each other, so their order decides the expected rectangles.
    auto run = [&](lh::ClassID cls, auto fill) {
        std::unique_ptr<lh::Command> cmd = lh::CreateCommand(cls);
        cmd->SetItemList(lh::UIDList(&db, {picture}));
        fill(cmd->Data());
        return lh::ProcessCommand(cmd.get());
    };
    // For resizing, the point carries the new width and height: 100 + 50 = 150 and 100 + 20 = 120.
    // The proportions need not be kept.
    ASSERT_EQ(run(lh::kResizeItemCmdClass, [](lh::CommandData& d) { d.point = {50, 20}; }), lh::kSuccess);
    ExpectRectNear(PictureOnPage(), {100, 100, 150, 120}, "resized");
    // The factor applies to the picture's own 100 x 50 and not to the current 50 x 20, so the
    // result is 50 x 25. Scaling the current size would have given 25 x 10.
    ASSERT_EQ(run(lh::kScaleItemCmdClass, [](lh::CommandData& d) { d.real = 0.5; }), lh::kSuccess);
    ExpectRectNear(PictureOnPage(), {100, 100, 150, 125}, "scaled to half its own size");
    EXPECT_DOUBLE_EQ(lh::PictureScale(db, picture), 0.5);
    // Here the point is the new place of the top-left corner on the page, and the size of 50 x 25
    // is kept.
    ASSERT_EQ(run(lh::kMoveAbsoluteCmdClass, [](lh::CommandData& d) { d.point = {120, 130}; }), lh::kSuccess);
    ExpectRectNear(PictureOnPage(), {120, 130, 170, 155}, "moved");
    // For this command the point is a distance: 120 - 20 = 100 and 130 + 5 = 135.
    ASSERT_EQ(run(lh::kTransformCmdClass, [](lh::CommandData& d) { d.point = {-20, 5}; }), lh::kSuccess);
    ExpectRectNear(PictureOnPage(), {100, 135, 150, 160}, "moved by");
    ExpectRectNear(lh::PathBoundsInPasteboard(db, frame), {100, 100, 300, 300}, "the frame stays");

    // Sizes that are no sizes, and a locked layer, change nothing.
    lh::DatabaseContent before = db.Snapshot();
    EXPECT_NE(run(lh::kResizeItemCmdClass, [](lh::CommandData& d) { d.point = {0, 20}; }), lh::kSuccess);
    EXPECT_NE(run(lh::kScaleItemCmdClass, [](lh::CommandData& d) { d.real = -1; }), lh::kSuccess);
    db.Get(db.Root().layers.front())->locked = true;
    // The snapshot is taken again after locking, because the lock is itself part of the content
    // and would make the comparison fail.
    before = db.Snapshot();
    EXPECT_NE(run(lh::kTransformCmdClass, [](lh::CommandData& d) { d.point = {1, 1}; }), lh::kSuccess);
    EXPECT_TRUE(db.Content() == before);
}

TEST_F(PictureFit, JPEGOfTheRequestedSize)
{
    // Decodes a JPEG and hands back its size and the red value of its first pixel. The results go
    // out through pointers because ASSERT_NE can be used only in a function that returns void.
    auto decoded = [](const std::vector<uint8_t>& jpeg, size_t* w, size_t* h, uint8_t* firstRed) {
        CGImageRef image = QMDecodeImage(jpeg.data(), jpeg.size());
        ASSERT_NE(image, nullptr);
        *w = CGImageGetWidth(image);
        *h = CGImageGetHeight(image);
        *firstRed = QMCGImageGetRGBA(image)[0];
        // The decoded image belongs to the caller, so it is released here after its values have
        // been copied out.
        CGImageRelease(image);
    };
    std::vector<uint8_t> jpeg;
    lh::JPEGWriteOptions options;
    ASSERT_EQ(lh::WriteImageJPEG(db, picture, {{lh::kAttrPixelWidth, 8}, {lh::kAttrPixelHeight, 4}}, options, jpeg), lh::kSuccess);
    size_t w = 0, h = 0;
    uint8_t red = 0;
    decoded(jpeg, &w, &h, &red);
    EXPECT_EQ(w, 8u);
    EXPECT_EQ(h, 4u);
    // The first pixel falls in the red half even after shrinking to 8 pixels across. JPEG is
    // lossy, so the test asks for clearly red and not for 255.
    EXPECT_GT(red, 200) << "the picture's red left half";

    // A raster picture the host cannot decode (a GIF) comes out flat grey at the size asked.
    std::string gif = mDir.Path() + "/g.gif";
    // This is a 13-byte header with no picture data after it: enough for the file to be placed,
    // with nothing to decode.
    std::vector<uint8_t> header = {'G', 'I', 'F', '8', '9', 'a', 10, 0, 10, 0, 0, 0, 0};
    ASSERT_TRUE(img_test::WriteBytes(gif, header));
    lh::UID gifFrame = lh::PlaceFileInFrame(db, gif, spreadLayer, {400, 100, 500, 200});
    ASSERT_NE(gifFrame, lh::kInvalidUID);
    ASSERT_EQ(lh::WriteImageJPEG(db, lh::PictureOfFrame(db, gifFrame), {{lh::kAttrPixelWidth, 6}, {lh::kAttrPixelHeight, 3}}, options, jpeg),
              lh::kSuccess);
    decoded(jpeg, &w, &h, &red);
    EXPECT_EQ(w, 6u);
    EXPECT_EQ(h, 3u);
    // The grey is 128 with a little room, since encoding may shift the value slightly.
    EXPECT_NEAR(red, 0x80, 4);

    // Three requests that must be refused: a width of zero, a missing height, and 2^20 by 2^20,
    // which would be 2^40 pixels.
    for (auto attributes : std::vector<std::map<int32_t, int32_t>>{
             {{lh::kAttrPixelWidth, 0}, {lh::kAttrPixelHeight, 4}},
             {{lh::kAttrPixelWidth, 4}},
             {{lh::kAttrPixelWidth, 1 << 20}, {lh::kAttrPixelHeight, 1 << 20}}}) {
        EXPECT_NE(lh::WriteImageJPEG(db, picture, attributes, options, jpeg), lh::kSuccess);
        // The buffer still holds the grey JPEG when the loop begins, so a refused call has to
        // clear it. A caller then cannot take an earlier picture for the result.
        EXPECT_TRUE(jpeg.empty());
    }
    EXPECT_NE(lh::WriteImageJPEG(db, frame, {{lh::kAttrPixelWidth, 4}, {lh::kAttrPixelHeight, 4}}, options, jpeg), lh::kSuccess);
}

// Previews of exactly the same picture bytes at one size and quality are encoded once: a copy
// of a picture in another folder, and pictures whose files are gone (flat grey at the size
// asked). Anything else (other bytes, size or quality, the file's content changed under the
// same path) is drawn and encoded anew.
TEST_F(PictureFit, PreviewsOfAlikePicturesAreEncodedOnce)
{
    // The counter is shared beyond this test, so it is set back before the exact counts below are
    // compared.
    lh_testing::ResetJPEGEncodes();
    const lh::JPEGWriteOptions high;
    lh::JPEGWriteOptions low;
    low.quality = 0;
    const std::map<int32_t, int32_t> size = {{lh::kAttrPixelWidth, 10}, {lh::kAttrPixelHeight, 5}};
    // Writes a plain 100 x 50 PNG that varies in its red value alone and places it. Calls with the
    // same value give files of the same bytes under different names.
    auto placed = [&](const std::string& name, uint8_t red) {
        std::string path = mDir.Path() + "/" + name;
        auto px = img_test::Pixels(100, 50, 4, [red](int, int, uint8_t* c) { c[0] = red; c[1] = 10; c[2] = 10; c[3] = 255; });
        EXPECT_TRUE(img_test::WritePNG(path, 100, 50, PNG_COLOR_TYPE_RGBA, px, 72));
        return lh::PictureOfFrame(db, lh::PlaceFileInFrame(db, path, spreadLayer, {400, 100, 500, 200}));
    };
    // Writes one preview, checks that it succeeded, and returns the bytes so that they can be
    // compared. Whether it was encoded or reused shows in JPEGEncodes and not in the result.
    auto jpegOf = [&](lh::UID image, const std::map<int32_t, int32_t>& attributes, const lh::JPEGWriteOptions& options) {
        std::vector<uint8_t> jpeg;
        EXPECT_EQ(lh::WriteImageJPEG(db, image, attributes, options, jpeg), lh::kSuccess);
        EXPECT_FALSE(jpeg.empty());
        return jpeg;
    };
    lh::UID red = placed("red.png", 250), copy = placed("copy.png", 250), dark = placed("dark.png", 20);
    std::vector<uint8_t> first = jpegOf(red, size, high);
    // Three pictures have been placed by now, so a count of 1 also shows that placing them encoded
    // nothing.
    EXPECT_EQ(lh_testing::JPEGEncodes(), 1);
    EXPECT_EQ(jpegOf(copy, size, high), first) << "a copy of the picture";
    EXPECT_EQ(lh_testing::JPEGEncodes(), 1);

    // The cases differ from the first preview in one respect apiece. The options are held by
    // reference, so high and low must outlive the table. The other size, 5 x 10, has as many
    // pixels as 10 x 5, so telling sizes apart by their pixel count would not be enough.
    struct Case {
        const char* what;
        lh::UID image;
        std::map<int32_t, int32_t> attributes;
        const lh::JPEGWriteOptions& options;
    } const differs[] = {
        {"other pixels", dark, size, high},
        {"another size", red, {{lh::kAttrPixelWidth, 5}, {lh::kAttrPixelHeight, 10}}, high},
        {"another quality", red, size, low},
    };
    long encodes = 1;
    for (const Case& c : differs) {
        EXPECT_NE(jpegOf(c.image, c.attributes, c.options), first) << c.what;
        // The expected count rises by one for each case. Unequal bytes alone would not show that
        // the preview was encoded just once.
        EXPECT_EQ(lh_testing::JPEGEncodes(), ++encodes) << c.what;
    }

    // The red file rewritten dark under its own name: its preview follows its content.
    auto px = img_test::Pixels(100, 50, 4, [](int, int, uint8_t* c) { c[0] = 20; c[1] = 10; c[2] = 10; c[3] = 255; });
    ASSERT_TRUE(img_test::WritePNG(mDir.Path() + "/red.png", 100, 50, PNG_COLOR_TYPE_RGBA, px, 72));
    // red.png now has the same bytes as dark.png, so the two previews must match although the
    // picture's UID and path are unchanged. A preview kept by path would still be red.
    EXPECT_EQ(jpegOf(red, size, high), jpegOf(dark, size, high));
    EXPECT_EQ(jpegOf(copy, size, high), first) << "the copy still holds the red picture";

    // Two pictures whose files are gone: both flat grey, encoded once.
    ASSERT_EQ(unlink((mDir.Path() + "/red.png").c_str()), 0);
    ASSERT_EQ(unlink((mDir.Path() + "/dark.png").c_str()), 0);
    // The count is read again here, so the check below covers just the two missing files and does
    // not depend on how the previews above were obtained.
    encodes = lh_testing::JPEGEncodes();
    std::vector<uint8_t> grey = jpegOf(red, size, high);
    EXPECT_EQ(jpegOf(dark, size, high), grey);
    // The two files had different names, and one encoding serves both: a missing file gives the
    // same grey at the same size and quality.
    EXPECT_EQ(lh_testing::JPEGEncodes(), encodes + 1);
}

// A measure in points for the service's calls.
class Measure final : public IOS_FixedValue {
public:
    explicit Measure(double v = 0) : value(v) {}
    double value;
    // Does nothing because these objects live on the stack or inside Rect4. Freeing one here would
    // destroy memory that was never allocated on its own.
    void Release() override {}
    // The arithmetic and comparison calls answer 0 and leave the value as it was. The tests
    // therefore hold only while the service reads and writes measures through the plain number
    // calls, such as GetAsDouble and SetWithDouble.
    short Set(IOS_FixedValue*) override { return 0; }
    short Add(IOS_FixedValue*) override { return 0; }
    short Sub(IOS_FixedValue*) override { return 0; }
    short Div(IOS_FixedValue*) override { return 0; }
    short Mult(IOS_FixedValue*) override { return 0; }
    short Equal(IOS_FixedValue*) override { return 0; }
    short NotEqual(IOS_FixedValue*) override { return 0; }
    short LessThan(IOS_FixedValue*) override { return 0; }
    short GreaterThan(IOS_FixedValue*) override { return 0; }
    short SetWithChar(char*) override { return 0; }
    short ConvertToChar(IOS_String*, long) override { return 0; }
    short SetWithFixed(long) override { return 0; }
    long GetAsFixed() override { return 0; }
    // The comma stores the value first and then returns 0, so storing and answering fit in one
    // expression.
    short SetWithDouble(double v) override { return value = v, 0; }
    double GetAsDouble() override { return value; }
    short SetWithInt32(long v) override { return value = v, 0; }
    // The cast drops the fraction towards zero: 7.9 gives 7 and -7.9 gives -7.
    long GetAsInt32() override { return static_cast<long>(value); }
    short Round() override { return 0; }
    long Truncate() override { return 0; }
};

// Four measures whose addresses can be handed to the service one by one. The constructor takes
// top, left, bottom, right, the order of the service's arguments, while Get returns left, top,
// right, bottom as PMRect has it. Rect4(7, 5, 17, 25) reads back as {5, 7, 25, 17}.
struct Rect4 {
    Measure top, left, bottom, right;
    Rect4(double t, double l, double b, double r) : top(t), left(l), bottom(b), right(r) {}
    lh::PMRect Get() const { return {left.value, top.value, right.value, bottom.value}; }
};

TEST(PictureFitService, AlignmentPlacesThePictureByItsTwoCodes)
{
    // The first code places the picture across and the second down: 0 at the start, 1 centred, 2
    // at the end, 3 where it already is. The picture is 20 x 10 in a frame of 100 x 100, so
    // centring gives (100 - 20) / 2 = 40 and (100 - 10) / 2 = 45. The pair 2, 3 moves it to the
    // right edge, 80, and leaves its top at 7.
    struct Case {
        long first, second;
        lh::PMRect target;
    } cases[] = {
        {0, 0, {0, 0, 20, 10}},     {1, 1, {40, 45, 60, 55}},  {2, 2, {80, 90, 100, 100}},
        {3, 3, {5, 7, 25, 17}},     {2, 3, {80, 7, 100, 17}},  {3, 0, {5, 0, 25, 10}},
    };
    for (const Case& c : cases) {
        lh::PictureFitLog log;
        // The service is made with new and given up through Release, not delete. The log is
        // declared first and read after the release, so it must not belong to the service.
        auto* service = new lh::PictureFitService(&log);
        Rect4 frame(0, 0, 100, 100), picture(7, 5, 17, 25);
        ASSERT_EQ(service->PrepareAlignment(&frame.top, &frame.left, &frame.bottom, &frame.right, &picture.top,
                                            &picture.left, &picture.bottom, &picture.right, c.first, c.second),
                  0);
        Rect4 target(0, 0, 0, 0);
        // PrepareAlignment works out the rectangle and this call reads it, so the order of the two
        // is fixed. The log below expects exactly these two entries and counts the release
        // separately.
        service->GetTargetRect(&target.top, &target.left, &target.bottom, &target.right);
        ExpectRectNear(target.Get(), c.target, std::to_string(c.first) + "/" + std::to_string(c.second));
        service->Release();
        EXPECT_EQ(log.released, 1);
        ASSERT_EQ(log.calls.size(), 2u);
        EXPECT_EQ(log.calls[0].position, 8);
        EXPECT_EQ(log.calls[0].values, (std::vector<long>{c.first, c.second}));
        EXPECT_EQ(log.calls[1].position, 6);
    }
    // A refusal is answered and leaves the picture's rectangle as the target.
    lh::PictureFitLog log;
    // Makes the service answer with this number in place of 0, so the test can follow a refusal
    // through to the caller.
    log.alignmentAnswer = 29015;
    auto* service = new lh::PictureFitService(&log);
    Rect4 frame(0, 0, 100, 100), picture(7, 5, 17, 25);
    EXPECT_EQ(service->PrepareAlignment(&frame.top, &frame.left, &frame.bottom, &frame.right, &picture.top,
                                        &picture.left, &picture.bottom, &picture.right, 1, 1),
              29015);
    // The frame's measures are reused to receive the result. Codes 1, 1 would have centred the
    // picture at {40, 45, 60, 55}; after the refusal its own {5, 7, 25, 17} comes back.
    service->GetTargetRect(&frame.top, &frame.left, &frame.bottom, &frame.right);
    ExpectRectNear(frame.Get(), {5, 7, 25, 17});
    service->Release();
}

TEST(PictureFitService, FitsByModeAndByParameters)
{
    // A 50 x 25 picture in the frame (10, 20)-(110, 220): 200 wide, 100 high.
    struct Case {
        bool parameters;
        long mode, first, second, third;
        lh::PMRect target;
    } cases[] = {
        {false, 0, 0, 0, 0, {20, 10, 220, 110}},    // proportional inside, centred: fills exactly
        {false, 1, 0, 0, 0, {20, 10, 220, 110}},    // stretched
        {false, 9, 0, 0, 0, {20, 10, 70, 35}},      // own size at the top-left
        {true, 0, 1, 1, 2, {20, 10, 220, 110}},     // the content fit's parameters
        {true, 0, 1, 0, 0, {20, 10, 220, 110}},
        {true, 0, 0, 0, 0, {20, 10, 220, 110}},
    };
    // Runs each case through one of the two ways to prepare a fit, then reads the rectangles. The
    // picture is 2:1 like the frame, so fitting inside and stretching both scale it by 4 and give
    // the whole frame; mode 9 leaves it at 50 x 25.
    for (const Case& c : cases) {
        lh::PictureFitLog log;
        auto* service = new lh::PictureFitService(&log);
        // The arguments are top, left, bottom, right, so the expected rectangles begin with 20,
        // the left edge, and not with 10.
        Rect4 frame(10, 20, 110, 220);
        Measure w(50), h(25), zero;
        if (c.parameters)
            service->PrepareFit(&frame.top, &frame.left, &frame.bottom, &frame.right, &w, &h, c.first, c.second, c.third, &zero);
        else
            service->PrepareFitByMode(&frame.top, &frame.left, &frame.bottom, &frame.right, &w, &h, c.mode, &zero);
        Rect4 target(0, 0, 0, 0), reference(0, 0, 0, 0);
        service->GetTargetRect(&target.top, &target.left, &target.bottom, &target.right);
        service->GetReferenceRect(&reference.top, &reference.left, &reference.bottom, &reference.right);
        ExpectRectNear(target.Get(), c.target, std::to_string(c.mode));
        // The reference rectangle is the frame in every case, even when the picture keeps its own
        // size and the target is smaller.
        ExpectRectNear(reference.Get(), {20, 10, 220, 110});
        service->Release();
        // The first entry in the log shows which call prepared the fit: 2 for the one with
        // parameters, 3 for the one by mode.
        EXPECT_EQ(log.calls.front().position, c.parameters ? 2 : 3);
    }
    // A 100 x 100 picture: proportional inside is centred across, filling is centred down.
    lh::PictureFitLog log;
    auto* service = new lh::PictureFitService(&log);
    Rect4 frame(10, 20, 110, 220), target(0, 0, 0, 0);
    Measure w(100), h(100), zero;
    service->PrepareFitByMode(&frame.top, &frame.left, &frame.bottom, &frame.right, &w, &h, 0, &zero);
    service->GetTargetRect(&target.top, &target.left, &target.bottom, &target.right);
    // The smaller factor of 200/100 = 2 and 100/100 = 1 is used, so the picture stays 100 x 100.
    // Half of the 100 pt left over goes before it: 20 + 50 = 70.
    ExpectRectNear(target.Get(), {70, 10, 170, 110}, "inside");
    // The same service is prepared again, and the new result must replace the first. Mode 2 takes
    // the larger factor, 2, giving 200 x 200; the 100 pt too much in height is split evenly, so
    // the top is 10 - 50 = -40 and the bottom 160.
    service->PrepareFitByMode(&frame.top, &frame.left, &frame.bottom, &frame.right, &w, &h, 2, &zero);
    service->GetTargetRect(&target.top, &target.left, &target.bottom, &target.right);
    ExpectRectNear(target.Get(), {20, -40, 220, 160}, "filling");
    service->Release();
}

}  // namespace
