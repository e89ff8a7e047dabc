// ZIM_DlogPlatform.h — where the dialog framework meets the platform layer that implements
// its windows: the maker of a dialog's platform object and the drawing of a window's
// controls. The platform layer installs them; without it a dialog has no platform object
// and its platform operations answer 29015.
#pragma once

class COS_Dlog;
class COS_Dlog_Uni;
struct OpaqueWindowPtr;

struct ZIM_DlogPlatformHooks {
    // A new platform object for the dialog (owned by the dialog), or null.
    COS_Dlog_Uni* (*newPlatformDialog)(long resID, COS_Dlog* owner);
    // Draws every visible and active control of the framework in the window.
    void (*drawControls)(OpaqueWindowPtr* window);
};

// Installs the hooks (copied); null returns every point to its default.
void ZIM_SetDlogPlatformHooks(const ZIM_DlogPlatformHooks* hooks);
COS_Dlog_Uni* ZIM_NewPlatformDialog(long resID, COS_Dlog* owner);
void ZIM_DlogDrawControls(OpaqueWindowPtr* window);
