// test_image_destination.cpp — an image written through an image destination replaces what
// its file held: an empty file (a reserved name), a longer one and a shorter one all end up
// holding exactly the image's bytes.
#include "files_test_support.h"

#include <cstdint>
#include <vector>

#include <CoreFoundation/CFURL.h>
#include <CoreGraphics/CGImage.h>
#include <ImageIO/CGImageDestination.h>

namespace {

using files_test::FilesTest;
using qm_test::ReadFileBytes;
using qm_test::WriteFileBytes;

class ImageDestinationTest : public FilesTest {
protected:
    void SetUp() override
    {
        FilesTest::SetUp();
        for (size_t i = 0; i < mPixels.size(); ++i)
            mPixels[i] = static_cast<uint8_t>(i % 4 == 0 ? 255 : i * 7);
        CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
        CGContextRef context = CGBitmapContextCreate(mPixels.data(), 8, 4, 8, 32, space, kCGImageAlphaPremultipliedFirst);
        mImage = CGBitmapContextCreateImage(context);
        CGContextRelease(context);
        CGColorSpaceRelease(space);
        ASSERT_NE(mImage, nullptr);
    }
    void TearDown() override
    {
        CGImageRelease(mImage);
        FilesTest::TearDown();
    }

    bool Write(const std::string& path)
    {
        CFStringRef text = CFStringCreateWithCString(nullptr, path.c_str(), kCFStringEncodingUTF8);
        CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, text, kCFURLPOSIXPathStyle, false);
        CFRelease(text);
        CGImageDestinationRef destination = CGImageDestinationCreateWithURL(url, CFSTR("com.microsoft.bmp"), 1, nullptr);
        CFRelease(url);
        if (destination == nullptr)
            return false;
        CGImageDestinationAddImage(destination, mImage, nullptr);
        bool written = CGImageDestinationFinalize(destination);
        CFRelease(destination);
        return written;
    }

    std::vector<uint8_t> mPixels = std::vector<uint8_t>(8 * 4 * 4);
    CGImageRef mImage = nullptr;
};

TEST_F(ImageDestinationTest, TheWrittenFileHoldsExactlyTheImageWhateverItHeldBefore)
{
    ASSERT_TRUE(Write(Path("fresh.bmp")));
    const std::string image = ReadFileBytes(Path("fresh.bmp"));
    ASSERT_GT(image.size(), 54u);
    const struct {
        const char* name;
        std::string before;
    } cases[] = {
        {"reserved.bmp", ""},
        {"longer.bmp", std::string(image.size() * 3, 'x')},
        {"shorter.bmp", "BM"},
    };
    for (const auto& c : cases) {
        WriteFileBytes(Path(c.name), c.before);
        ASSERT_TRUE(Write(Path(c.name))) << c.name;
        EXPECT_EQ(ReadFileBytes(Path(c.name)), image) << c.name;
    }
}

}  // namespace
