// test_drawing.cpp — the rectangle drawing functions and the drawing of a held picture, seen
// in the draw log of the current port's window.
#include <gtest/gtest.h>

#include <Carbon/Carbon.h>

#include <string>
#include <vector>

#include "HIToolbox/testing_toolkit.h"
#include "HIToolbox/testing_windows.h"
#include "platform/OS_Drawing.h"
#include "platform/UOS_Picture.h"

namespace {

// Each test draws into a fresh test window whose port is made current, then reads that window's
// draw log back to see which operations ran, in what order and in which pen mode. The tests call
// the rectangle functions and the picture object directly and compare their return codes as well.
// SetUp and TearDown swap the current port, so no test leaves its own port current.
class Drawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm_testing::ResetToolkit();
        mWindow = qm_testing::CreateTestWindow();
        // The port must be read before SetPort replaces it, or TearDown would have nothing to go
        // back to.
        GetPort(&mSaved);
        SetPort(GetWindowPort(mWindow));
        PenNormal();
    }
    void TearDown() override
    {
        SetPort(mSaved);
        qm_testing::ResetToolkit();
    }
    std::vector<std::string> Kinds() const
    {
        // Joins kind and pen mode into one word per operation: a frame drawn in patCopy (8) reads
        // "frame/8", an inverted one in patXor (10) "frame/10".
        std::vector<std::string> out;
        for (const qm_testing::DrawOp& op : qm_testing::DrawLog(mWindow))
            out.push_back(op.kind + "/" + std::to_string(op.state));
        return out;
    }
    // A picture whose frame is top, left, bottom, right.
    static PicHandle Picture(short top, short left, short bottom, short right)
    {
        Handle h = NewHandle(10);
        unsigned char* b = reinterpret_cast<unsigned char*>(*h);
        // The first word is the picture's size, 10 bytes, and the other four are its frame.
        short words[5] = {10, top, left, bottom, right};
        for (int i = 0; i < 5; ++i) {
            // Words are stored high byte first whatever the host's order: 200 becomes 0 and 200.
            b[2 * i] = static_cast<unsigned char>(static_cast<uint16_t>(words[i]) >> 8);
            b[2 * i + 1] = static_cast<unsigned char>(words[i]);
        }
        return reinterpret_cast<PicHandle>(h);
    }

    WindowRef mWindow = nullptr;
    GrafPtr mSaved = nullptr;
};

}  // namespace

TEST_F(Drawing, EachFunctionDrawsWhatItsNameSays)
{
    Rect r = {10, 20, 30, 40};
    EXPECT_EQ(OS_FrameRect(0, r), 0);
    EXPECT_EQ(OS_FillRect(0, r), 0);
    EXPECT_EQ(OS_InvertFrameRect(0, r), 0);
    EXPECT_EQ(OS_EraseRect(0, r), 0);
    EXPECT_EQ(Kinds(), (std::vector<std::string>{"frame/8", "paint/8", "frame/10", "erase/8"}));
    EXPECT_EQ(GetPortPenMode(), patCopy) << "the inverting mode ends with the call";
    EXPECT_EQ(qm_testing::DrawLog(mWindow)[0].rect.right, 40);

    // The return code is 0 here too, so only QDError tells that the call failed.
    SetPort(nullptr);
    EXPECT_EQ(OS_FrameRect(0, r), 0);
    EXPECT_EQ(QDError(), paramErr) << "no port: nothing drawn, the error kept";
}

TEST_F(Drawing, PicturesAreStretchedOrFittedAndCentred)
{
    COS_Picture picture(Picture(0, 0, 100, 200));
    Rect stretched = {0, 0, 100, 100};
    EXPECT_EQ(OS_DrawPicture(&picture, 0, stretched, 0), 0);
    Rect fitted = {0, 0, 100, 100};
    // The 200 by 100 picture is scaled by the smaller ratio, 100/200, to 100 by 50. The spare 50
    // rows are split, giving top 25 and bottom 75, and the result is written back into fitted.
    EXPECT_EQ(picture.COS_DrawPicture(GetWindowPort(mWindow), fitted, 1), 0);
    const std::vector<qm_testing::DrawOp>& log = qm_testing::DrawLog(mWindow);
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].kind, "erase");
    EXPECT_EQ(log[1].kind, "picture");
    EXPECT_EQ(log[1].rect.bottom, 100);
    EXPECT_EQ(log[2].kind, "erase");
    EXPECT_EQ(log[2].rect.bottom, 100) << "the whole rectangle is erased first";
    EXPECT_EQ((std::vector<short>{fitted.top, fitted.left, fitted.bottom, fitted.right}),
              (std::vector<short>{25, 0, 75, 100}))
        << "half the size, centred; the rectangle becomes the picture's frame";
    EXPECT_EQ(log[3].rect.top, 25);

    COS_Picture empty;
    Rect r = {0, 0, 5, 5};
    EXPECT_EQ(OS_DrawPicture(&empty, 0, r, 1), 0);
    EXPECT_EQ(qm_testing::DrawLog(mWindow).back().kind, "erase") << "nothing held: only erased";
}
