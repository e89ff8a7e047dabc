// testing_help.h — test face of the Help Manager: the help tag at a point of a window.
#pragma once
#include <string>

#include "MacTypes.h"

typedef struct OpaqueWindowPtr* WindowRef;

namespace qm_testing {

struct HelpTag {
    bool provided = false;
    std::string text;       // UTF-8 of the first content
    unsigned long secondContentType = 0;
    Rect hotRect{};         // global
    short side = 0;
    long version = 0;
};

// Asks as the Help Manager does for the local point: the callback of the control under it,
// else the window's callback; the supplied content is disposed again.
HelpTag HelpAt(WindowRef window, Point local);
void ResetHelp();

}  // namespace qm_testing
