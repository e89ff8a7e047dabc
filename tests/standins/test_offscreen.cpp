// The offscreen worlds of the QuickDraw stand-in: pixels copied and scaled, the clip, picture
// recording read back by DrawPicture, and picture bytes that lie about their lengths.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <Carbon/Carbon.h>

namespace {

constexpr uint32_t kWhite = 0x00FFFFFF;

std::vector<uint32_t> Pixels(GWorldPtr world)
{
    PixMapHandle pm = GetGWorldPixMap(world);
    const Rect& b = (*pm)->bounds;
    const uint32_t* px = reinterpret_cast<const uint32_t*>((*pm)->baseAddr);
    return std::vector<uint32_t>(px, px + (b.bottom - b.top) * (b.right - b.left));
}

void SetPixels(GWorldPtr world, const std::vector<uint32_t>& pixels)
{
    PixMapHandle pm = GetGWorldPixMap(world);
    memcpy((*pm)->baseAddr, pixels.data(), pixels.size() * 4);
}

class Offscreen : public ::testing::Test {
protected:
    void SetUp() override { GetPort(&mSaved); }
    void TearDown() override { SetPort(mSaved); }
    GWorldPtr World(short top, short left, short bottom, short right, short depth = 8)
    {
        Rect r{top, left, bottom, right};
        GWorldPtr w = nullptr;
        EXPECT_EQ(NewGWorld(&w, depth, &r, nullptr, nullptr, 0), noErr);
        mWorlds.emplace_back(w);
        return w;
    }
    ~Offscreen() override
    {
        for (GWorldPtr w : mWorlds)
            DisposeGWorld(w);
    }
    GrafPtr mSaved = nullptr;
    std::vector<GWorldPtr> mWorlds;
};

}  // namespace

TEST_F(Offscreen, WorldsStartWhiteAndRefuseBadRequests)
{
    GWorldPtr w = World(0, 0, 2, 3);
    EXPECT_EQ(Pixels(w), std::vector<uint32_t>(6, kWhite));
    EXPECT_TRUE(LockPixels(GetGWorldPixMap(w)));
    GWorldPtr bad = nullptr;
    Rect empty{0, 0, 0, 5}, huge{0, 0, 32000, 32000}, fine{0, 0, 1, 1};
    EXPECT_EQ(NewGWorld(&bad, 8, &empty, nullptr, nullptr, 0), paramErr);
    EXPECT_EQ(NewGWorld(&bad, 7, &fine, nullptr, nullptr, 0), paramErr);
    EXPECT_EQ(NewGWorld(&bad, 8, &huge, nullptr, nullptr, 0), memFullErr);
    EXPECT_EQ(bad, nullptr);
    EXPECT_EQ(GetPortBitMapForCopyBits(mSaved), nullptr) << "a window port (or none) is no world";
}

TEST_F(Offscreen, CopyBitsScalesAndKeepsToTheClipOfTheCurrentWorld)
{
    GWorldPtr src = World(0, 0, 1, 2);
    SetPixels(src, {0x111111, 0x222222});
    GWorldPtr dst = World(0, 0, 2, 4);
    SetGWorld(dst, nullptr);
    Rect from{0, 0, 1, 2}, to{0, 0, 2, 4};
    CopyBits(GetPortBitMapForCopyBits(src), GetPortBitMapForCopyBits(dst), &from, &to, srcCopy, nullptr);
    EXPECT_EQ(Pixels(dst), (std::vector<uint32_t>{0x111111, 0x111111, 0x222222, 0x222222, 0x111111, 0x111111,
                                                  0x222222, 0x222222}));
    Rect left{0, 0, 2, 1};
    ClipRect(&left);
    Rect all{0, 0, 2, 4};
    EraseRect(&all);
    EXPECT_EQ(Pixels(dst), (std::vector<uint32_t>{kWhite, 0x111111, 0x222222, 0x222222, kWhite, 0x111111, 0x222222,
                                                  0x222222}));
}

TEST_F(Offscreen, ARecordedCopyDrawsBackAsTheSamePixels)
{
    GWorldPtr w = World(0, 0, 2, 2, 32);
    SetPixels(w, {0x010203, 0x040506, 0x070809, 0x0A0B0C});
    SetGWorld(w, nullptr);
    Rect area{0, 1, 2, 2};
    PicHandle pic = OpenPicture(&area);
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(OpenPicture(&area), nullptr) << "one recording at a time";
    const BitMap* bits = GetPortBitMapForCopyBits(w);
    CopyBits(bits, bits, &area, &area, srcCopy, nullptr);
    ClosePicture();
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(*reinterpret_cast<Handle>(pic));
    EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(pic)) & 0xFFFF, (bytes[0] << 8) | bytes[1]) << "the size word";

    GWorldPtr back = World(0, 0, 2, 1);
    SetGWorld(back, nullptr);
    Rect to{0, 0, 2, 1};
    DrawPicture(pic, &to);
    EXPECT_EQ(Pixels(back), (std::vector<uint32_t>{0x040506, 0x0A0B0C}));
    KillPicture(pic);
}

TEST_F(Offscreen, PicturesThatLieAboutTheirLengthsDrawNothingBeyondTheirEnd)
{
    // A recorded picture of 2 x 1 pixels, then cut or given lengths it does not have.
    GWorldPtr w = World(0, 0, 1, 2, 32);
    SetPixels(w, {0x123456, 0x654321});
    SetGWorld(w, nullptr);
    Rect area{0, 0, 1, 2};
    PicHandle pic = OpenPicture(&area);
    const BitMap* bits = GetPortBitMapForCopyBits(w);
    CopyBits(bits, bits, &area, &area, srcCopy, nullptr);
    ClosePicture();
    Handle h = reinterpret_cast<Handle>(pic);
    std::string whole(*h, static_cast<size_t>(GetHandleSize(h)));

    GWorldPtr target = World(0, 0, 1, 2, 32);
    SetGWorld(target, nullptr);
    // Every cut before the end of the pixels (the end mark is all that follows them).
    for (size_t cut = 0; cut + 2 < whole.size(); ++cut) {
        SetPixels(target, {kWhite, kWhite});
        Handle part = NewHandle(static_cast<Size>(cut));
        if (cut > 0)
            memcpy(*part, whole.data(), cut);
        DrawPicture(reinterpret_cast<PicHandle>(part), &area);
        DisposeHandle(part);
        EXPECT_EQ(Pixels(target), (std::vector<uint32_t>{kWhite, kWhite})) << cut << " bytes";
    }
    // A row length that claims more bytes than the picture holds; a clip region of size 0.
    std::string longRows = whole;
    size_t direct = longRows.find(std::string("\x00\x9A", 2));
    ASSERT_NE(direct, std::string::npos);
    longRows[direct + 6] = '\xBF';
    std::string badClip = whole.substr(0, 10) + std::string("\x00\x01\x00\x00", 4) + whole.substr(10);
    for (const std::string& bytes : {longRows, badClip}) {
        Handle lie = NewHandle(static_cast<Size>(bytes.size()));
        memcpy(*lie, bytes.data(), bytes.size());
        DrawPicture(reinterpret_cast<PicHandle>(lie), &area);
        DisposeHandle(lie);
    }
    SetPixels(target, {kWhite, kWhite});
    DrawPicture(pic, &area);
    EXPECT_EQ(Pixels(target), (std::vector<uint32_t>{0x123456, 0x654321}));
    KillPicture(pic);
}
