// CocoaWrapperWebView.h — the web-view half of the Cocoa bridge: the engine's one-time
// set-up, web views inside a control (non-compositing windows) or as a view of their own
// (compositing windows), loading a URL and binding a view's layout to a control. Views
// inside a control are handed around as opaque pointers (WebView*); views of their own are
// HIViewRefs, which the functions taking a view accept too.
#pragma once
#include <CoreFoundation/CFString.h>
#include <HIToolbox/CarbonEvents.h>
#include <HIToolbox/Controls.h>

// The control properties of a browser control (creator and tag alike, pointer-sized): its
// web view, and the dialog item's own mark set by the Carbon dialog layer.
enum : OSType { kBrowserViewProperty = QMFourChar("zimM"), kBrowserItemProperty = QMFourChar("zimE") };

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
// A web view inside control: its frame is the control's bounds, it is shown, kept as the
// control's 'zimM' property, and ContentBoundsChanged follows the control's bounds. The view
// (the caller's, released with release()); null for an unknown control or when none could
// be made.
void* WrapperCreateBrowserView(ControlRef control);
// The bounds-changed handler of a browser control (user data: the control): when the
// control carries both 'zimE' and 'zimM', the web view takes the control's bounds as frame.
// 0.
OSStatus ContentBoundsChanged(EventHandlerCallRef callRef, EventRef event, void* control);
// A visible web view of its own in the content view of control's window, its frame the
// rectangle {top, left, bottom, right} converted from the content view's coordinates to
// the control's. The creation error at once; else the view goes to *outView and the answer
// is the set-frame status. When the window has no content view the view is disposed of
// and the error returned.
OSStatus WrapperCreateBrowserViewComposite(ControlRef control, Rect* rect, HIViewRef* outView);
