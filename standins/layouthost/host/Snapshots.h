// Snapshots.h — `layouthost --snapshots DIR`: a PNG of a window each time it is shown, when a
// step of its work ends ("step-done": the chasing arrows or progress bar it showed went off),
// and just before it closes ("closing": hidden, or disposed of while shown), and of every
// visible window after each scripted user action, named DIR/NNN-<dialog id>-<what happened>.png.
// NNN counts the snapshots of the run from 001 (one that fails keeps its number); the dialog
// id is the one the framework keeps with its windows (property 'zim3'/'dlid'), "window" for
// any other window. A snapshot is written into a new file of its own in DIR and renamed onto
// its name, replacing whatever stood there (a link is replaced, never followed); one that
// cannot be written leaves nothing and is counted as failed.
#pragma once
#include <string>

typedef struct OpaqueWindowPtr* WindowRef;

namespace lh_host {

// Starts taking snapshots into the folder, made when missing; false when it cannot be made.
bool StartSnapshots(const std::string& folder);
void StopSnapshots();
// After a scripted action: each visible window, front to back (nothing while stopped).
void SnapshotWindows(const std::string& what);
// Before the plug-ins unload: a "closing" snapshot of each window still shown, taken while
// what it draws (pictures of the plug-ins' resources) is still there, and none of the windows
// the plug-ins close as they unload.
void SnapshotWindowsLeftOpen();
// Snapshots written since the start.
long SnapshotCount();
// Snapshots that could not be painted or written since the start.
long SnapshotFailures();

}  // namespace lh_host
