// testing_render.h — test face of the window renderer: a window painted to pixels as a person
// would see it (frame, title bar and every visible control, drawn by the toolkit or by the
// program's own draw handlers), as an image in memory or as PNG bytes or a file; and the
// listeners told when a window is shown, when a step of the work it shows ends and when it is
// about to close, which `layouthost --snapshots` uses.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "HIToolbox/testing_toolkit.h"
#include "MacTypes.h"

typedef struct OpaqueWindowPtr* WindowRef;

namespace qm_testing {

struct WindowImage {
    long width = 0, height = 0;
    long contentLeft = 0, contentTop = 0;   // where the content's point (0, 0) lies in the image
    std::vector<uint32_t> pixels;           // 0xAARRGGBB, not premultiplied, rows top first

    uint32_t At(long x, long y) const;      // in the image; 0 outside
    // At a point of the window's content (h across, v down).
    uint32_t AtContent(long h, long v) const { return At(contentLeft + h, contentTop + v); }
};

// Paints the window: the frame and title bar, then its controls back to front, each as its
// draw handlers draw it or, without one, as the toolkit draws that kind. The window's draw
// log, marks and invalid area are left as they were. False for a window not in the list or
// one whose content is empty or larger than 4096 pixels either way.
bool RenderWindow(WindowRef window, WindowImage& out);
// The same, written as a PNG file; false when the window cannot be painted or the file not
// written.
bool RenderWindowToPNG(WindowRef window, const std::string& path);
// The same as the bytes of a PNG file, into png; false (png empty) when the window cannot be
// painted.
bool RenderWindowToPNGData(WindowRef window, std::vector<uint8_t>& png);

// Paints drawing operations as the renderer paints what a control notes in a window (a
// theme check box, a list cell's text, a popup arrow...), in a blank area of width x height:
// the window's background, or the white of a list's rows when inList. The drawing of a thing
// itself, for tests that look for it in a window's picture. False for a size of 0 or above
// 4096 pixels, or during a render.
bool RenderNotedDrawing(const std::vector<DrawOp>& ops, long width, long height, bool inList, WindowImage& out);
// Paints a picture (the bytes of a picture resource or file) scaled to width x height, as the
// renderer paints a picture drawn into that box; transparent elsewhere. False when the bytes
// hold no picture it reads, or for a size as above.
bool RenderPicture(Handle picture, long width, long height, WindowImage& out);

// The width in pixels of a text as the renderer draws it (its font at that pixel size).
double RenderedTextWidth(const std::string& utf8, double pixelSize, bool bold = false);
// The font file the renderer draws with, as fontconfig finds it; empty when there is none.
std::string RendererFontFile();

// Called each time a window is shown, once the event loop has drawn it (at the end of the
// loop pass that follows); none by default.
void SetWindowShownListener(std::function<void(WindowRef)> listener);
// Called just before a shown window leaves the screen (hidden, or disposed of while shown),
// while the window and what it holds are whole; none by default.
void SetWindowClosingListener(std::function<void(WindowRef)> listener);
// Called at the end of a loop pass for each shown window that had shown work under way (a
// chasing-arrows control shown, or a progress bar shown and enabled) when the loop last
// looked and shows none now: a step of its work is done. None by default.
void SetWorkDoneListener(std::function<void(WindowRef)> listener);

}  // namespace qm_testing
