// InDropCapture.h — CInDropCapture, the plug-in-wide state of a captured drop: the core arms
// and disarms the capture through the main object, the drag handlers note the drop and where
// the mouse was (window coordinates), and the layout helpers read where it landed.
#pragma once
#include <cstdint>

#include "layouthost/LHTypes.h"

struct CInDropCapture {
    static int32_t sAbortDropTask;
    static int16_t sDropReceived;
    static lh::PMPoint sMousePosition;
};
