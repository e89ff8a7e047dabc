// HIWebView.h — a web view as a toolkit view (compositing windows): made without a window,
// it joins one when it is added to a view; its WebView goes with it when it is disposed.
#pragma once
#include "HIToolbox/Controls.h"
#include "WebKit/WebView.h"

enum : OSType { kHIWebViewKind = QMFourChar("wbvw") };

// A new, hidden view of kind kHIWebViewKind holding a new WebView. paramErr without an out
// place, memFullErr when nothing could be made.
OSStatus HIWebViewCreate(HIViewRef* outView);
// The WebView of a view made by HIWebViewCreate; null for any other view.
WebView* HIWebViewGetWebView(HIViewRef inView);
