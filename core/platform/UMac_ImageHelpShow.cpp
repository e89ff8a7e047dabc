// UMac_ImageHelpShow.cpp — CMac_ImageHelp::DebugShow: the image in a plain window, shown
// until the user clicks into it.
#include "platform/UMac_ImageHelp.h"

#include <Carbon/Carbon.h>
#include <HIToolbox/HITheme.h>

#include <algorithm>
#include <cstdio>

namespace {

// The window's handler: a mouse-down ends the modal loop; everything else goes on.
OSStatus EventHandlerProc(EventHandlerCallRef, EventRef event, void* userData)
{
    if (GetEventClass(event) != kEventClassMouse || GetEventKind(event) != kEventMouseDown)
        return eventNotHandledErr;
    auto* window = static_cast<WindowRef>(userData);
    QuitAppModalLoopForWindow(window);
    return noErr;
}

}  // namespace

void CMac_ImageHelp::DebugShow()
{
    if (mImg == nullptr)
        return;
    const size_t width = CGImageGetWidth(mImg);
    const size_t height = CGImageGetHeight(mImg);
    // The content starts 50 pixels right of and below the screen's corner and is as large
    // as the image (window coordinates are 16-bit: larger images are cut).
    Rect content{50, 50, static_cast<short>(std::min<size_t>(height + 50, 32767)),
                 static_cast<short>(std::min<size_t>(width + 50, 32767))};
    WindowRef window = nullptr;
    if (CreateNewWindow(kPlainWindowClass, kWindowStandardHandlerAttribute, &content, &window) != noErr ||
        window == nullptr)
        return;
    static const EventTypeSpec kMouseDown{kEventClassMouse, kEventMouseDown};
    InstallWindowEventHandler(window, &EventHandlerProc, 1, &kMouseDown, window, nullptr);
    ShowWindow(window);
    CGContextRef context = nullptr;
    if (QDBeginCGContext(GetWindowPort(window), &context) == noErr) {
        CGContextDrawImage(context, CGRect{{0, 0}, {static_cast<double>(width), static_cast<double>(height)}}, mImg);
        QDEndCGContext(GetWindowPort(window), &context);
    }
    printf("<CGImage %p> %zu x %zu\n", static_cast<void*>(mImg), width, height);
    RunAppModalLoopForWindow(window);
    HideWindow(window);
    DisposeWindow(window);
}
