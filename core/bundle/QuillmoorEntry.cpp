// QuillmoorEntry.cpp — the core bundle's one exported entry, which a host looks up by name:
// CreateApplicationObject(host, bundle) hands back the application object or null. Before
// the application object starts, the dialog framework gets its platform (toolkit windows),
// the application object its way to open and close dialogs, and the database back ends their
// login dialogs.
#include <CoreFoundation/CFBundle.h>

#include "IOS_Application.h"
#include "IOS_ApplicationHandler.h"
#include "carbon/ZIM_CarbonDialogs.h"
#include "dbdialogs/ZIMX_LoginDialogs.h"
#include "platform/UOS_ZIMMain.h"

extern "C" __attribute__((visibility("default"))) IOS_ApplicationHandler* CreateApplicationObject(
    IOS_Application* host, CFBundleRef bundle)
{
    ZIM_InstallDialogServices();
    ZIMX_InstallLoginDialogs();
    return COS_ZIMMain::CreateApplicationObject(host, bundle);
}
