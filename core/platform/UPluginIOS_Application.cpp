// UPluginIOS_Application.cpp — the plug-ins' host: object requests go to the owning
// application object's factory; everything else is answered as by a stand-alone host.
#include "platform/UPluginIOS_Application.h"

#include "IOS_ApplicationHandler.h"

void* CPluginIOS_Application::AppCreateObject(long id, void* param)
{
    return mOwner != nullptr ? mOwner->AppCreateObject(id, param) : nullptr;
}

short CPluginIOS_Application::AppQuit(void*)
{
    return 1;
}

void CPluginIOS_Application::AppGetLoaderVersion(long*, long*, long*) {}
