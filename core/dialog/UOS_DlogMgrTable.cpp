// UOS_DlogMgrTable.cpp — the framework's own dialogs that COS_DlogMgr::NewDlog makes when the
// application makes nothing for an id: one maker per dialog class, joined here as the classes
// come.
#include "dialog/UOS_DlogMgr.h"

const ZIM_FrameworkDlog kZIM_FrameworkDialogs[] = {
    {0, nullptr},
};
