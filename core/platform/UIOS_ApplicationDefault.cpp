// UIOS_ApplicationDefault.cpp — the stand-alone host's answers: nothing but its type, status,
// loader versions and the quit request.
#include "platform/UIOS_ApplicationDefault.h"
#include "platform/ZIM_BuildMarkers.h"

#include "platform/UOS_ZIMMain.h"

// Answers the host interface when the program runs without a surrounding host. Object, window and
// palette requests yield null or 0, and the remaining palette and modal-state calls have no
// effect, so callers must cope with empty answers. The quit request sets a flag, and the version
// query fills the caller's variables with build constants.
void* CIOS_ApplicationDefault::AppCreateObject(long, void*)
{
    return nullptr;
}

long CIOS_ApplicationDefault::AppCreatePalette(long, IOS_Dlog*, void*)
{
    return 0;
}

void CIOS_ApplicationDefault::AppRemovePalette(long, void*) {}

void CIOS_ApplicationDefault::AppClosePalette(long, void*) {}

short CIOS_ApplicationDefault::AppQuit(void*)
{
    // Nothing is closed here: the flag is set and control returns at once, so the caller keeps
    // running. CAppMain::AppClose does not look at the 1 returned.
    gQuit = 1;
    return 1;
}

long CIOS_ApplicationDefault::AppGetType()
{
    return kZIMHostStandAlone;
}

long CIOS_ApplicationDefault::AppGetTypeMask()
{
    return 0;
}

void CIOS_ApplicationDefault::AppSizePalette(long, long, long) {}

void* CIOS_ApplicationDefault::AppGetMainWindow()
{
    return nullptr;
}

void CIOS_ApplicationDefault::AppPaletteSetTitle(long, char*) {}

void* CIOS_ApplicationDefault::AppGetWindowGroupRef(long, void*)
{
    return nullptr;
}

void CIOS_ApplicationDefault::AppActivateModalState(short) {}

long CIOS_ApplicationDefault::AppDeveloperHelpMethode(long, long, long, long, long)
{
    return 0;
}

long CIOS_ApplicationDefault::AppGetStatus()
{
    return 4;
}

void* CIOS_ApplicationDefault::AppGetControlWindow(long, void*)
{
    return nullptr;
}

IOS_Application* CIOS_ApplicationDefault::AppGetIOS_ApplicationFromXTension(long, void*)
{
    return nullptr;
}

long CIOS_ApplicationDefault::AppGetVersion()
{
    return 0;
}

void CIOS_ApplicationDefault::AppGetLoaderVersion(long* framework, long* interface, long* host)
{
    // Each pointer is tested on its own, so a caller can ask for one value and pass null for the
    // others.
    if (framework != nullptr)
        *framework = ZIM_VERSION_LIB_TAG;
    if (interface != nullptr)
        *interface = ZIM_INTERFACE_VERSION_TAG;
    if (host != nullptr)
        *host = kZIMHostCodeNone;
}

void CIOS_ApplicationDefault::AppPaletteSetTitleW(long, IOS_WString*) {}

void* CIOS_ApplicationDefault::AppCreateObjectCustom(long, void*)
{
    return nullptr;
}
