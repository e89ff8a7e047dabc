// testing_windows.h — test face of the window list: make and end windows without a toolkit
// and read the front-to-back order.
#pragma once
#include "HIToolbox/MacWindows.h"

namespace qm_testing {

// A new visible, unhighlighted window placed in front of all others.
WindowRef CreateTestWindow();
// Windows in the list, frontmost first.
long WindowCount();
WindowRef WindowAtDepth(long index);  // 0 = frontmost; null beyond the end

}  // namespace qm_testing
