// QuillmoorEntry.cpp — the core bundle's one exported entry, which a host looks up by name:
// CreateApplicationObject(host, bundle) hands back the application object or null.
#include <CoreFoundation/CFBundle.h>

#include "IOS_Application.h"
#include "IOS_ApplicationHandler.h"
#include "platform/UOS_ZIMMain.h"

extern "C" __attribute__((visibility("default"))) IOS_ApplicationHandler* CreateApplicationObject(
    IOS_Application* host, CFBundleRef bundle)
{
    return COS_ZIMMain::CreateApplicationObject(host, bundle);
}
