// OS_Drawing.cpp — rectangle drawing and the drawing of a held picture (see OS_Drawing.h).
#include "platform/OS_Drawing.h"

#include <cstdint>

#include "foundation/ZIM_GlobalHelpers.h"
#include "foundation/ZIM_globale.h"
#include "platform/UOS_Picture.h"

namespace {

// A corner packed as the fitting helper takes it: vertical in bits 0-15, horizontal above.
int32_t Packed(short vertical, short horizontal)
{
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(horizontal)) << 16) |
                                static_cast<uint16_t>(vertical));
}

}  // namespace

short OS_FrameRect(long, Rect rect)
{
    COSErr err;
    FrameRect(&rect);
    err = QDError();
    return 0;
}

// Fills, as the name says; framing here would leave the rectangle's inside as it was.
short OS_FillRect(long, Rect rect)
{
    COSErr err;
    PaintRect(&rect);
    err = QDError();
    return 0;
}

// The frame drawn in inverting mode, so drawing it twice restores what was there.
short OS_InvertFrameRect(long, Rect rect)
{
    COSErr err;
    short mode = GetPortPenMode();
    PenMode(patXor);
    FrameRect(&rect);
    err = QDError();
    PenMode(mode);
    return 0;
}

short OS_EraseRect(long, Rect rect)
{
    EraseRect(&rect);
    return 0;
}

short OS_DrawPicture(COS_Picture* picture, long, Rect& rect, short fit)
{
    EraseRect(&rect);
    PicHandle data = picture != nullptr ? picture->GetPictData() : nullptr;
    if (data == nullptr)
        return 0;
    if (fit != 0) {
        Rect frame;
        picture->GetXRect(frame);
        ZIM_XRectPositionRectInRect(Packed(rect.top, rect.left), Packed(rect.bottom, rect.right), &frame);
        rect = frame;
    }
    DrawPicture(data, &rect);
    return 0;
}
