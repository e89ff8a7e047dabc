// UDocumentWindows.cpp — the documents' toolkit windows: made with each layout window, gone
// with it, and the application's main window (the front document's). A pane over the whole
// content of each draws the window's layout view (LHDocumentView.h) when the toolkit asks.
#include "layouthost/LHDocumentWindows.h"

#include <Carbon/Carbon.h>

#include <utility>
#include <vector>

#include "layouthost/LHDocumentView.h"
#include "layouthost/LHSession.h"

namespace lh {

namespace {

// Where a new document window opens, in global coordinates.
constexpr Rect kDocumentWindowBounds = {44, 20, 644, 820};

void SetTitle(OpaqueWindowPtr* window, const std::string& title)
{
    if (CFStringRef text = CFStringCreateWithCString(nullptr, title.c_str(), kCFStringEncodingUTF8)) {
        SetWindowTitleWithCFString(window, text);
        CFRelease(text);
    }
}

// The pane draws the layout view of its window's document, at the pane's size, as an image
// into the window's port. The view's pixels are painted only when they are looked at (the
// window painted to pixels): a redraw otherwise only notes the image, and the drawing of a
// whole spread (its fonts, its pictures) is not paid for pixels no one sees. They are painted
// from the document the window shows then; none when it has gone.
OSStatus DrawDocumentPane(EventHandlerCallRef, EventRef event, void*)
{
    ControlRef pane = nullptr;
    GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof pane, nullptr, &pane);
    WindowRef window = pane != nullptr ? GetControlOwner(pane) : nullptr;
    Rect bounds{}, content{};
    GetControlBounds(pane, &bounds);
    GetWindowBounds(window, kWindowContentRgn, &content);
    const long width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    if (Application::Get().ViewOfPlatformWindow(window) == nullptr || width <= 0 || height <= 0 ||
        width > kMaxViewSide || height > kMaxViewSide)
        return noErr;
    auto paint = [window, width, height](std::vector<uint8_t>& rgba) {
        const LayoutView* view = Application::Get().ViewOfPlatformWindow(window);
        return view != nullptr && DrawLayoutView(*view->document, *view, width, height, rgba);
    };
    CGImageRef image = QMCGImageCreateDeferred(static_cast<size_t>(width), static_cast<size_t>(height), paint,
                                               kCGImageAlphaPremultipliedLast);
    CGContextRef context = nullptr;
    if (image != nullptr && QDBeginCGContext(GetWindowPort(window), &context) == noErr) {
        // Quartz counts from the port's bottom.
        const double portHeight = content.bottom - content.top;
        CGContextDrawImage(context, CGRectMake(bounds.left, portHeight - bounds.bottom, width, height), image);
        QDEndCGContext(GetWindowPort(window), &context);
    }
    CGImageRelease(image);
    return noErr;
}

// The pane keeps the window's whole content when the window changes size.
OSStatus FollowWindowSize(EventHandlerCallRef, EventRef, void* pane)
{
    WindowRef window = GetControlOwner(static_cast<ControlRef>(pane));
    Rect content{};
    if (window != nullptr && GetWindowBounds(window, kWindowContentRgn, &content) == noErr)
        SizeControl(static_cast<ControlRef>(pane), static_cast<SInt16>(content.right - content.left),
                    static_cast<SInt16>(content.bottom - content.top));
    return eventNotHandledErr;
}

void AddViewPane(WindowRef window)
{
    const Rect all = {0, 0, static_cast<short>(kDocumentWindowBounds.bottom - kDocumentWindowBounds.top),
                      static_cast<short>(kDocumentWindowBounds.right - kDocumentWindowBounds.left)};
    ControlRef pane = nullptr;
    if (CreateUserPaneControl(window, &all, 0, &pane) != noErr || pane == nullptr)
        return;
    const EventTypeSpec draw = {kEventClassControl, kEventControlDraw};
    InstallControlEventHandler(pane, NewEventHandlerUPP(DrawDocumentPane), 1, &draw, nullptr, nullptr);
    const EventTypeSpec resized = {kEventClassWindow, kEventWindowBoundsChanged};
    InstallWindowEventHandler(window, NewEventHandlerUPP(FollowWindowSize), 1, &resized, pane, nullptr);
}

}  // namespace

OpaqueWindowPtr* NewDocumentWindow(const std::string& title)
{
    WindowRef window = nullptr;
    if (CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &kDocumentWindowBounds, &window) != noErr)
        return nullptr;
    SetTitle(window, title);
    AddViewPane(window);
    ShowWindow(window);
    SelectWindow(window);
    return window;
}

void SelectDocumentWindow(OpaqueWindowPtr* window)
{
    if (window != nullptr && IsValidWindowPtr(window))
        SelectWindow(window);
}

void RetitleDocumentWindow(OpaqueWindowPtr* window, const std::string& title)
{
    if (window != nullptr && IsValidWindowPtr(window))
        SetTitle(window, title);
}

void HideDocumentWindow(OpaqueWindowPtr* window)
{
    if (window != nullptr && IsValidWindowPtr(window))
        HideWindow(window);
}

void Application::WindowCloser::operator()(OpaqueWindowPtr* window) const
{
    // The toolkit may have been reset under a test; a window it no longer lists is not ours.
    if (window != nullptr && IsValidWindowPtr(window))
        DisposeWindow(window);
}

OpaqueWindowPtr* Application::PlatformWindowOf(const Database* db) const
{
    for (const Window& w : mDocuments)
        if (w.db.get() == db)
            return w.platform.get();
    return nullptr;
}

const LayoutView* Application::ViewOfPlatformWindow(const OpaqueWindowPtr* window) const
{
    for (const Window& w : mDocuments)
        if (window != nullptr && w.platform.get() == window)
            return &w.view;
    return nullptr;
}

OpaqueWindowPtr* Application::MainWindow() const
{
    return mDocuments.empty() ? nullptr : mDocuments.front().platform.get();
}

}  // namespace lh
