// ZIM_DlogPlatform.cpp — the installed platform hooks of the dialog framework.
#include "dialog/ZIM_DlogPlatform.h"

namespace {
// Keeps one pair of function pointers for the whole program; each may be null on its own, so
// ZIM_NewPlatformDialog then answers null and ZIM_DlogDrawControls does nothing.
ZIM_DlogPlatformHooks gPlatform = {nullptr, nullptr};
}

void ZIM_SetDlogPlatformHooks(const ZIM_DlogPlatformHooks* hooks)
{
    // Replaces both hooks together; a null member in the new set does not keep the earlier one.
    gPlatform = hooks != nullptr ? *hooks : ZIM_DlogPlatformHooks{nullptr, nullptr};
}

COS_Dlog_Uni* ZIM_NewPlatformDialog(long resID, COS_Dlog* owner)
{
    return gPlatform.newPlatformDialog != nullptr ? gPlatform.newPlatformDialog(resID, owner) : nullptr;
}

void ZIM_DlogDrawControls(OpaqueWindowPtr* window)
{
    if (gPlatform.drawControls != nullptr)
        gPlatform.drawControls(window);
}
