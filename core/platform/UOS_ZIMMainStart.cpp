// UOS_ZIMMainStart.cpp — COS_ZIMMain::CreateApplicationObject, the work of the core bundle's
// exported entry. Kept apart because it alone calls the product's ZIM_CreateAppMain: programs
// that use the application object without starting it need no product.
#include <CoreFoundation/CFBundle.h>

#include "platform/UAppMain.h"
#include "foundation/UOS_Handle.h"
#include "platform/UOS_ZIMMain.h"
#include "foundation/ZIM_ErrorCodes.h"

IOS_ApplicationHandler* COS_ZIMMain::CreateApplicationObject(IOS_Application* host, CFBundleRef bundle)
{
    bool made = false;
    if (gOS_ZIMMainPtr == nullptr) {
        ZIM_CreateAppMain();
        made = true;
    }
    COS_ZIMMain* app = gOS_ZIMMainPtr;
    if (app == nullptr)
        return nullptr;
    app->AddToAppList(host);
    IOS_Application* registered = app->AppGetIOS_Application(app->CountHosts() - 1, nullptr);
    app->mBundle = bundle;
    app->mResNum = CFBundleOpenBundleResourceMap(bundle);  // -1 while the bundle holds no resource file
    gResNum = app->mResNum;
    app->Initialize();
    if (app->CountErrors(kZIMErrorKind_Error) == 0)
        return app;
    app->ShowErrorLog();
    if (!made) {
        // A later host's start failed: the object stays with the hosts that already hold it
        // (they call it still; ending it here would leave them with a dangling handler), only
        // the new host is not registered.
        app->DeleteFromAppList(registered);
        return nullptr;
    }
    // The map opened for this start ends with the object; nobody could close it later.
    app->CloseResourceMap();
    delete app;
    gOS_ZIMMainPtr = nullptr;
    return nullptr;
}
