// render_test_support.h — what the tests and benchmarks of painted windows share: the reading
// of pixels (0x..RRGGBB: channels, brightness, ink, colour, the blue of checked boxes), a
// picture of direct pixels written field by field from the picture format's own layout (never
// by the system's writer), and a list cell that draws a theme check box through the port, as a
// client's custom cell does.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include <Carbon/Carbon.h>

#include "HIToolbox/HITheme.h"

namespace qm_test {

inline uint32_t Red(uint32_t p) { return (p >> 16) & 0xFF; }
inline uint32_t Green(uint32_t p) { return (p >> 8) & 0xFF; }
inline uint32_t Blue(uint32_t p) { return p & 0xFF; }
inline uint32_t Luma(uint32_t p) { return (Red(p) * 3 + Green(p) * 6 + Blue(p)) / 10; }
// Text and lines: dark.
inline bool IsInk(uint32_t p) { return Luma(p) < 110; }
// Anything but grey: the product's pictures.
inline bool IsColoured(uint32_t p)
{
    uint32_t hi = std::max({Red(p), Green(p), Blue(p)}), lo = std::min({Red(p), Green(p), Blue(p)});
    return hi - lo > 60;
}
// The blue of a checked box, a selected row or the default button.
inline bool IsBluish(uint32_t p) { return Blue(p) > 160 && Red(p) < 140 && Blue(p) > Red(p) + 60; }

inline void PutBig16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

inline void PutFrame(std::vector<uint8_t>& out, uint32_t bottom, uint32_t right)
{
    PutBig16(out, 0);
    PutBig16(out, 0);
    PutBig16(out, bottom);
    PutBig16(out, right);
}

// A version 2 picture of width × height pixels of one colour (0xAARRGGBB): the picture size
// word and frame, the version and header opcodes, a DirectBitsRect of 32-bit pixels stored
// unpacked with four components, the end opcode.
inline std::vector<uint8_t> SolidPictureOf(uint32_t width, uint32_t height, uint32_t argb)
{
    std::vector<uint8_t> p;
    PutBig16(p, 0);              // size word (unused)
    PutFrame(p, height, width);  // frame
    PutBig16(p, 0x0011);         // version opcode
    PutBig16(p, 0x02FF);         // version 2
    PutBig16(p, 0x0C00);         // header opcode
    for (int i = 0; i < 12; ++i)
        PutBig16(p, 0);          // header body (24 bytes)
    PutBig16(p, 0x009A);         // DirectBitsRect
    PutBig16(p, 0);              // base address
    PutBig16(p, 0xFF);
    PutBig16(p, 0x8000 | width * 4);  // row bytes, pixel map flag
    PutFrame(p, height, width);  // bounds
    PutBig16(p, 0);              // version
    PutBig16(p, 1);              // pack type: unpacked
    for (int i = 0; i < 6; ++i)
        PutBig16(p, 0);          // pack size, resolutions
    PutBig16(p, 16);             // pixel type: direct
    PutBig16(p, 32);             // pixel size
    PutBig16(p, 4);              // components: alpha, red, green, blue
    PutBig16(p, 8);              // component size
    for (int i = 0; i < 6; ++i)
        PutBig16(p, 0);          // plane bytes, table, reserved
    PutFrame(p, height, width);  // source
    PutFrame(p, height, width);  // destination
    PutBig16(p, 0);              // transfer mode
    for (uint32_t i = 0; i < width * height; ++i) {
        PutBig16(p, argb >> 16);
        PutBig16(p, argb & 0xFFFF);
    }
    PutBig16(p, 0x00FF);         // end
    return p;
}

// A square one, side × side.
inline std::vector<uint8_t> SolidPicture(uint32_t side, uint32_t argb)
{
    return SolidPictureOf(side, side, argb);
}

// The bytes in a new handle (the caller disposes of it).
inline Handle ToHandle(const std::vector<uint8_t>& bytes)
{
    Handle h = NewHandle(static_cast<Size>(bytes.size()));
    if (h != nullptr)
        std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

// A list cell's own drawing: a mini theme check box with the value, through a Quartz context
// on the window's port.
inline void DrawCheckBoxCell(ControlRef browser, const Rect& rect, UInt32 value)
{
    WindowRef window = GetControlOwner(browser);
    CGContextRef context = nullptr;
    if (QDBeginCGContext(GetWindowPort(window), &context) != noErr)
        return;
    Rect port{};
    GetPortBounds(GetWindowPort(window), &port);
    HIRect box{{static_cast<CGFloat>(rect.left), static_cast<CGFloat>(port.bottom - rect.bottom)},
               {static_cast<CGFloat>(rect.right - rect.left), static_cast<CGFloat>(rect.bottom - rect.top)}};
    HIThemeButtonDrawInfo info{};
    info.state = kThemeStateActive;
    info.kind = kThemeMiniCheckBox;
    info.value = value;
    HIThemeDrawButton(&box, &info, context, kHIThemeOrientationNormal, nullptr);
    QDEndCGContext(GetWindowPort(window), &context);
}

// A list view in the window, its cells given by `data` and its custom cells drawn by `draw`,
// rows 18 pixels high with a vertical scroll bar; null when the toolkit makes none.
inline ControlRef MakeDrawnList(WindowRef window, Rect frame, DataBrowserItemDataProcPtr data,
                                DataBrowserDrawItemProcPtr draw)
{
    ControlRef list = nullptr;
    if (CreateDataBrowserControl(window, &frame, kDataBrowserListView, &list) != noErr)
        return nullptr;
    DataBrowserCallbacks callbacks{};
    InitDataBrowserCallbacks(&callbacks);
    callbacks.u.v1.itemDataCallback = data;
    SetDataBrowserCallbacks(list, &callbacks);
    DataBrowserCustomCallbacks custom{};
    InitDataBrowserCustomCallbacks(&custom);
    custom.u.v1.drawItemCallback = draw;
    SetDataBrowserCustomCallbacks(list, &custom);
    SetDataBrowserTableViewRowHeight(list, 18);
    SetDataBrowserHasScrollBars(list, false, true);
    return list;
}

}  // namespace qm_test
