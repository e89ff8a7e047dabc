// HITextViews.h — the text view: a view that holds a text object of the text engine
// (MacTextEditor.h); the object follows the view's bounds and goes with the view.
#pragma once
#include "HIToolbox/HIGeometry.h"
#include "HIToolbox/HIView.h"
#include "HIToolbox/MacTextEditor.h"

// A text view without a window (it joins one when added to a view); it takes the focus.
OSStatus HITextViewCreate(const HIRect* inBoundsRect, OptionBits inOptions, TXNFrameOptions inTXNFrameOptions,
                          HIViewRef* outTextView);
TXNObject HITextViewGetTXNObject(HIViewRef inTextView);
