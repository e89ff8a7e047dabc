// HIView.h — the view calls beyond the Control Manager's: scroll views (a view that holds
// another and scrolls it; the stand-in keeps its options and does no scrolling) and view
// attributes.
#pragma once
#include "HIToolbox/Controls.h"
#include "MacTypes.h"

typedef UInt32 OptionBits;

enum : OptionBits {
    kHIScrollViewOptionsVertScroll = 1u << 0,
    kHIScrollViewOptionsHorizScroll = 1u << 1,
    kHIScrollViewOptionsAllowGrow = 1u << 2,
};
enum : OptionBits {
    kHIViewSendCommandToUserFocus = 1u << 0,
    kHIViewAllowsSubviews = 1u << 1,
    kHIViewIsOpaque = 1u << 8,
};

// A scroll view without a window; it joins one when added to a view (HIViewAddSubview).
OSStatus HIScrollViewCreate(OptionBits inOptions, HIViewRef* outView);
OSStatus HIScrollViewSetScrollBarAutoHide(HIViewRef inView, Boolean inAutoHide);
OSStatus HIViewChangeAttributes(HIViewRef inView, OptionBits inAttrsToSet, OptionBits inAttrsToClear);
OSStatus HIViewGetAttributes(HIViewRef inView, OptionBits* outAttrs);
