// LHHooks.h — the places where plug-ins hook into the host's work beyond services and
// commands: text command pre-processors, draw-event handlers, print providers and selection
// extensions. A fresh host forgets them all.
#pragma once

namespace lh {

void ResetPlugInHooks();

}  // namespace lh
