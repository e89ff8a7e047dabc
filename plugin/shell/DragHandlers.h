// DragHandlers.h — the drag tracking and receive handlers the core asks for (developer
// selector 20007) on the front document window: a drag of a core list row shows the copy
// cursor over the window, and its drop tells the dialog it came from.
#pragma once
#include "HIToolbox/Drag.h"

// The reference constant the handlers are installed with.
enum : long { kTolvaneDragRefCon = 2902 };

OSErr TolvaneDragTrackingHandler(DragTrackingMessage message, WindowRef window, void* refCon, DragRef drag);
OSErr TolvaneDragReceiveHandler(WindowRef window, void* refCon, DragRef drag);

// Makes the handler procedures once and, when a document is open, installs both on the
// front document window.
void InstallTolvaneDragHandlers();
