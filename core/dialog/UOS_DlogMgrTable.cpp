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
    {30000, &ZIM_MakeDlog<CZIMX_ErrorListWap>},
    {30001, &ZIM_MakeDlog<CZIMX_StdUmbenennenWap>},
    {30004, &ZIM_MakeDlog<CZIMX_StdSelectWap>},
    {kZIMX_StdMsgDlogID, &ZIM_MakeDlog<CZIMX_StdMsgWap>},
    {kZIMX_StdPreferencesDlogID, &ZIM_MakeDlog<CZIMX_StdPreferences_Tab>},
    {30011, &ZIM_MakeDlog<CZIMXAdminRightsWarnWap>},
    {kZIMX_AboutDlogID, &ZIM_MakeDlog<CZIMX_StdUeberWap>},
    {kZIMX_AboutVersionPageID, &ZIM_MakeDlog<CZIMX_StdUeberVersion_Tab>},
    {kZIMX_AboutVideoPageID, &ZIM_MakeDlog<CZIMX_StdUeberVideoLogo_Tab>},
    {kZIMX_AboutPicturePageID, &ZIM_MakeDlog<CZIMX_StdUeberPicLogo_Tab>},
    {0, nullptr},
};
