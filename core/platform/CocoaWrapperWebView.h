// CocoaWrapperWebView.h — the web-view half of the Cocoa bridge that stands on the web view
// alone: the engine's one-time set-up, loading a URL and binding a view's layout to a
// control. Views are handed around as opaque pointers (WebView*).
#pragma once
#include <CoreFoundation/CFString.h>
#include <HIToolbox/Controls.h>

// Sets up the web engine for use inside Carbon windows the first time it is called in the
// process; later calls do nothing. Every browser-view creation calls it first.
void WrapperInitWebEngineOnce();
// Loads url into the view's main frame; with noScroll non-zero, scrolling of the frame is
// switched off first. Nothing happens without a view or a URL. 0.
short WrapperLoadBrowserURL(void* view, CFStringRef url, long noScroll);
// Binds all four sides of the view to control (top and left to its minimum edges, bottom
// and right to its maximum edges), so that the view follows the control's size. The
// binding's status; -50 without a view or control.
OSStatus AppyBindToControlLayout(void* view, ControlRef control);
