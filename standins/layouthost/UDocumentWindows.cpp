// UDocumentWindows.cpp — the documents' toolkit windows: made with each layout window, gone
// with it, and the application's main window (the front document's).
#include "layouthost/LHDocumentWindows.h"

#include <Carbon/Carbon.h>

#include "layouthost/LHSession.h"

namespace lh {

namespace {

// Where a new document window opens, in global coordinates.
constexpr Rect kDocumentWindowBounds = {44, 20, 644, 820};

}  // namespace

OpaqueWindowPtr* NewDocumentWindow(const std::string& title)
{
    WindowRef window = nullptr;
    if (CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &kDocumentWindowBounds, &window) != noErr)
        return nullptr;
    if (CFStringRef text = CFStringCreateWithCString(nullptr, title.c_str(), kCFStringEncodingUTF8)) {
        SetWindowTitleWithCFString(window, text);
        CFRelease(text);
    }
    ShowWindow(window);
    SelectWindow(window);
    return window;
}

void SelectDocumentWindow(OpaqueWindowPtr* window)
{
    if (window != nullptr && IsValidWindowPtr(window))
        SelectWindow(window);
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

OpaqueWindowPtr* Application::MainWindow() const
{
    return mDocuments.empty() ? nullptr : mDocuments.front().platform.get();
}

}  // namespace lh
