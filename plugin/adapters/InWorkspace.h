// InWorkspace.h — the active workspace as the adapters ask for it: the front document's,
// whose swatch list and styles the colour and style adapters read.
#pragma once
#include "layouthost/LHDatabase.h"

// The database of the active workspace, or null when no document is open.
lh::Database* inQueryActiveWorkspace();
