// MacHelp.h — the Help Manager's content callbacks: a window or a control supplies the
// help tag for a point. Tags are never shown; qm_testing::HelpAt asks for one.
#pragma once
#include "CoreFoundation/CFString.h"
#include "HIToolbox/MacWindows.h"
#include "MacTypes.h"

// Declares what passes between a help callback and the code asking for a tag, and the calls that
// install callbacks and read them back. The asker sends a global point, a request, a provided flag
// and a content record; the callback fills the record and sets the flag to kHMContentProvided when
// it has a tag. Windows and controls have separate callback types that differ only in their first
// parameter.
typedef SInt16 HMContentRequest;
enum : HMContentRequest { kHMSupplyContent = 0, kHMDisposeContent = 1 };
typedef SInt16 HMContentProvidedType;
enum : HMContentProvidedType { kHMContentProvided = 0, kHMContentNotProvided = 1,
                               kHMContentNotProvidedDontPropagate = 2 };
typedef UInt32 HMContentType;
enum : HMContentType { kHMNoContent = 0x6E6F6E65 /* 'none' */, kHMCFStringContent = 0x63667374 /* 'cfst' */ };
typedef SInt16 HMTagDisplaySide;
enum : HMTagDisplaySide { kHMDefaultSide = 0, kHMOutsideBottomCenterAligned = 6 };
enum : SInt32 { kMacHelpVersion = 3 };
enum : long { kHMMinimumContentIndex = 0, kHMMaximumContentIndex = 1 };

struct HMHelpContent {
    HMContentType contentType;
    CFStringRef tagCFString;
};
struct HMHelpContentRec {
    SInt32 version;
    Rect absHotRect;
    HMTagDisplaySide tagSide;
    // Indexed from kHMMinimumContentIndex to kHMMaximumContentIndex, so the size must stay one
    // above the maximum: 1 + 1 = 2.
    HMHelpContent content[2];
};
typedef HMHelpContentRec* HMHelpContentPtr;

typedef OSStatus (*HMWindowContentUPP)(WindowRef window, Point globalMouse, HMContentRequest request,
                                       HMContentProvidedType* provided, HMHelpContentPtr content);
typedef OSStatus (*HMControlContentUPP)(ControlRef control, Point globalMouse, HMContentRequest request,
                                        HMContentProvidedType* provided, HMHelpContentPtr content);

OSStatus HMInstallWindowContentCallback(WindowRef window, HMWindowContentUPP callback);
OSStatus HMGetWindowContentCallback(WindowRef window, HMWindowContentUPP* outCallback);
OSStatus HMInstallControlContentCallback(ControlRef control, HMControlContentUPP callback);
OSStatus HMGetControlContentCallback(ControlRef control, HMControlContentUPP* outCallback);
