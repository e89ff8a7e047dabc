// Snapshots.h — `layouthost --snapshots DIR`: a PNG of a window each time it is shown and of
// every visible window after each scripted user action, named DIR/NNN-<dialog id>-<what
// happened>.png. NNN counts the snapshots of the run from 001; the dialog id is the one the
// framework keeps with its windows (property 'zim3'/'dlid'), "window" for any other window.
#pragma once
#include <string>

typedef struct OpaqueWindowPtr* WindowRef;

namespace lh_host {

// Starts taking snapshots into the folder, made when missing; false when it cannot be made.
bool StartSnapshots(const std::string& folder);
void StopSnapshots();
// After a scripted action: each visible window, front to back (nothing while stopped).
void SnapshotWindows(const std::string& what);
long SnapshotCount();

}  // namespace lh_host
