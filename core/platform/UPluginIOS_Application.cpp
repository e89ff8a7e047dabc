// UPluginIOS_Application.cpp — the plug-ins' host: object requests go to the owning
// application object's factory; everything else is answered as by a stand-alone host.
#include "platform/UPluginIOS_Application.h"

#include "IOS_ApplicationHandler.h"

void* CPluginIOS_Application::AppCreateObject(long id, void* param)
{
    return mOwner != nullptr ? mOwner->AppCreateObject(id, param) : nullptr;
}

long CPluginIOS_Application::AppCreatePalette(long, IOS_Dlog*, void*)
{
    return 0;
}

void CPluginIOS_Application::AppRemovePalette(long, void*) {}

void CPluginIOS_Application::AppClosePalette(long, void*) {}

short CPluginIOS_Application::AppQuit(void*)
{
    return 1;
}

long CPluginIOS_Application::AppGetType()
{
    return kZIMHostStandAlone;
}

long CPluginIOS_Application::AppGetTypeMask()
{
    return 0;
}

void CPluginIOS_Application::AppSizePalette(long, long, long) {}

void* CPluginIOS_Application::AppGetMainWindow()
{
    return nullptr;
}

void CPluginIOS_Application::AppPaletteSetTitle(long, char*) {}

void* CPluginIOS_Application::AppGetWindowGroupRef(long, void*)
{
    return nullptr;
}

void CPluginIOS_Application::AppActivateModalState(short) {}

long CPluginIOS_Application::AppDeveloperHelpMethode(long, long, long, long, long)
{
    return 0;
}

long CPluginIOS_Application::AppGetStatus()
{
    return 4;
}

void* CPluginIOS_Application::AppGetControlWindow(long, void*)
{
    return nullptr;
}

IOS_Application* CPluginIOS_Application::AppGetIOS_ApplicationFromXTension(long, void*)
{
    return nullptr;
}

long CPluginIOS_Application::AppGetVersion()
{
    return 0;
}

void CPluginIOS_Application::AppGetLoaderVersion(long*, long*, long*) {}

void CPluginIOS_Application::AppPaletteSetTitleW(long, IOS_WString*) {}

void* CPluginIOS_Application::AppCreateObjectCustom(long, void*)
{
    return nullptr;
}
