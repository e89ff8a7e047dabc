// testing_controls.h — test face of the Control Manager: give a window bounds and attributes
// and build its control tree without a toolkit.
#pragma once
#include "HIToolbox/Controls.h"

namespace qm_testing {

void SetTestWindowBounds(WindowRef window, short top, short left, short bottom, short right);
void SetTestWindowAttributes(WindowRef window, WindowAttributes attributes);
// A control below parent (null: the window's root) with its bounds and a title; null for a
// window not in the list.
ControlRef CreateTestControl(WindowRef window, ControlRef parent, short top, short left, short bottom, short right,
                             const char* title);
// Forgets the window's bounds, attributes and controls, then disposes of the window. Windows
// described here are disposed of this way: a later window made at the same address must not
// find the old one's controls.
void DisposeTestWindow(WindowRef window);

}  // namespace qm_testing
