// UOS_DlogMgrTable.cpp — the framework's own dialogs that COS_DlogMgr::NewDlog makes when the
// application makes nothing for an id: one maker per dialog class, joined here as the classes
// come.
#include "dialog/UOS_DlogMgr.h"
#include "dialog/UZIMXAdminRightsWarnWap.h"
#include "dialog/UZIMX_ErrorListWap.h"
#include "dialog/UZIMX_StdSelectWap.h"
#include "dialog/UZIMX_StdUeberPicLogo_Tab.h"
#include "dialog/UZIMX_StdUeberVersion_Tab.h"
#include "dialog/UZIMX_StdUeberVideoLogo_Tab.h"
#include "dialog/UZIMX_StdUeberWap.h"
#include "dialog/UZIMX_StdMsgWap.h"
#include "dialog/UZIMX_StdPreferences_Tab.h"
#include "dialog/UZIMX_StdUmbenennenWap.h"

const ZIM_FrameworkDlog kZIM_FrameworkDialogs[] = {
    {30000, &CZIMX_ErrorListWap::Make},
    {30001, &CZIMX_StdUmbenennenWap::Make},
    {30004, &CZIMX_StdSelectWap::Make},
    {kZIMX_StdMsgDlogID, &CZIMX_StdMsgWap::Make},
    {kZIMX_StdPreferencesDlogID, &CZIMX_StdPreferences_Tab::Make},
    {30011, &CZIMXAdminRightsWarnWap::Make},
    {kZIMX_AboutDlogID, &CZIMX_StdUeberWap::Make},
    {kZIMX_AboutVersionPageID, &CZIMX_StdUeberVersion_Tab::Make},
    {kZIMX_AboutVideoPageID, &CZIMX_StdUeberVideoLogo_Tab::Make},
    {kZIMX_AboutPicturePageID, &CZIMX_StdUeberPicLogo_Tab::Make},
    {0, nullptr},
};
