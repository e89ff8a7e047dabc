// MacHelp.cpp — help content callbacks of windows and controls and the help-tag query.
#include "HIToolbox/MacHelp.h"

#include "HIToolbox/Controls.h"
#include "HIToolbox/QMToolkit.h"
#include "HIToolbox/testing_help.h"

// Stores help callbacks on windows and controls and asks them for the tag at a point. The install
// calls put the function pointer untyped into the window or control record, and the get calls cast
// it back to the same type, so both sides of a pair must agree on it. HelpAt then finds the
// control under the point, runs the stored callback and copies its answer into a HelpTag.
OSStatus HMInstallWindowContentCallback(WindowRef window, HMWindowContentUPP callback)
{
    if (window == nullptr || !IsValidWindowPtr(window))
        return paramErr;
    window->helpCallback = reinterpret_cast<void*>(callback);
    return noErr;
}

OSStatus HMGetWindowContentCallback(WindowRef window, HMWindowContentUPP* outCallback)
{
    if (window == nullptr || outCallback == nullptr || !IsValidWindowPtr(window))
        return paramErr;
    *outCallback = reinterpret_cast<HMWindowContentUPP>(window->helpCallback);
    return noErr;
}

OSStatus HMInstallControlContentCallback(ControlRef control, HMControlContentUPP callback)
{
    if (control == nullptr || !IsValidControlHandle(control))
        return paramErr;
    control->helpCallback = reinterpret_cast<void*>(callback);
    return noErr;
}

OSStatus HMGetControlContentCallback(ControlRef control, HMControlContentUPP* outCallback)
{
    if (control == nullptr || outCallback == nullptr || !IsValidControlHandle(control))
        return paramErr;
    *outCallback = reinterpret_cast<HMControlContentUPP>(control->helpCallback);
    return noErr;
}

namespace qm_testing {

HelpTag HelpAt(WindowRef window, Point local)
{
    HelpTag tag;
    if (window == nullptr || !IsValidWindowPtr(window))
        return tag;
    Rect content{};
    GetWindowBounds(window, kWindowContentRgn, &content);
    // Callbacks take global coordinates, so the content area's corner is added: local (v 10, h 20)
    // in content starting at top 100, left 50 gives (110, 70).
    Point global{static_cast<short>(local.v + content.top), static_cast<short>(local.h + content.left)};
    HMHelpContentRec rec{};
    // Starts as not provided, so a point without a callback, or a callback that leaves the flag
    // alone, yields an empty tag.
    HMContentProvidedType provided = kHMContentNotProvided;
    ControlPartCode part = 0;
    ControlRef control = FindControlUnderMouse(local, window, &part);
    // A control with its own callback shuts out the window's, even when it then provides nothing.
    if (control != nullptr && control->helpCallback != nullptr) {
        reinterpret_cast<HMControlContentUPP>(control->helpCallback)(control, global, kHMSupplyContent, &provided,
                                                                     &rec);
    } else if (window->helpCallback != nullptr) {
        reinterpret_cast<HMWindowContentUPP>(window->helpCallback)(window, global, kHMSupplyContent, &provided,
                                                                   &rec);
    }
    if (provided != kHMContentProvided)
        return tag;
    tag.provided = true;
    tag.version = rec.version;
    tag.hotRect = rec.absHotRect;
    tag.side = rec.tagSide;
    tag.secondContentType = rec.content[1].contentType;
    if (rec.content[0].contentType == kHMCFStringContent && rec.content[0].tagCFString != nullptr) {
        CFStringRef s = rec.content[0].tagCFString;
        char buffer[1024] = {};
        // The conversion fails when the UTF-8 form and its terminator don't fit in 1024 bytes; the
        // tag's text then stays empty while provided is still true.
        if (CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingUTF8))
            tag.text = buffer;
        CFRelease(s);   // the disposal request of the Help Manager
    }
    return tag;
}

// Callbacks live in the window and control records, so there is no state here to clear.
void ResetHelp() {}

}  // namespace qm_testing
