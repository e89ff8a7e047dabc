// QMWindowRecord.h — the stand-in's window record behind WindowRef and the list that holds
// all windows front to back. Private to the stand-in; later window features add fields here.
#pragma once
#include <vector>

#include "HIToolbox/MacWindows.h"

struct OpaqueWindowPtr {
    bool visible = true;
    bool hilited = false;
};

namespace qm_windows {
// Every live window, frontmost first.
std::vector<WindowRef>& WindowList();
}  // namespace qm_windows
