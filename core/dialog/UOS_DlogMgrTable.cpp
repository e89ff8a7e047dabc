// UOS_DlogMgrTable.cpp — the framework's own dialogs that COS_DlogMgr::NewDlog makes when the
// application makes nothing for an id: one maker per dialog class, joined here as the classes
// come.
#include "dialog/UOS_DlogMgr.h"
#include "dialog/UZIMXAdminRightsWarnWap.h"
#include "dialog/UZIMX_ErrorListWap.h"
#include "dialog/UZIMX_StdSelectWap.h"
#include "dialog/UZIMX_StdMsgWap.h"
#include "dialog/UZIMX_StdUmbenennenWap.h"

const ZIM_FrameworkDlog kZIM_FrameworkDialogs[] = {
    {30000, &CZIMX_ErrorListWap::Make},
    {30001, &CZIMX_StdUmbenennenWap::Make},
    {30004, &CZIMX_StdSelectWap::Make},
    {kZIMX_StdMsgDlogID, &CZIMX_StdMsgWap::Make},
    {30011, &CZIMXAdminRightsWarnWap::Make},
    {0, nullptr},
};
