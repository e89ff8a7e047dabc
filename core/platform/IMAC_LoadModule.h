// IMAC_LoadModule.h — the core's code loader (object 7) over the platform's bundles, and the
// loading of the framework plug-ins (".XDLL" bundles in the host's plug-in folder).
#pragma once
#include <CoreFoundation/CFBundle.h>

#include "IOS_LoadModule.h"
#include "foundation/UZIM_Debug.h"

class CString;
class COS_ZIMMain;

class IMAC_LoadModule : public IOS_LoadModule, public virtual CZIM_Debug {
public:
    IMAC_LoadModule() = default;
    virtual ~IMAC_LoadModule();  // releases the bundle object, never unloads its code

    IMAC_LoadModule(const IMAC_LoadModule&) = delete;
    IMAC_LoadModule& operator=(const IMAC_LoadModule&) = delete;

    short Init(void* unused) override;
    void Release() override;
    // 0 when the bundle's code is loaded; 29027 (an error of kind 100 recorded) when the
    // folder is no bundle or its code does not load. The path is the message's argument.
    short Load(char* path) override;
    short UnLoad() override;  // 0; nothing without a bundle
    void* GetProcAddress(char* name) override;

private:
    CFBundleRef mBundle = nullptr;
};

IOS_LoadModule* ZIM_NewLoadModuleObject();

// The host's plug-in folder (colon path) for the application object.
void ZIM_PluginFolder(COS_ZIMMain* app, CString& folder);
// Loads every ".XDLL" bundle (any letter case) of the plug-in folder once, calls its
// CreateApplicationObject(pluginHost, 1, 0) and keeps {handler, loader}. 29002 without a
// folder iterator, -109 without a loader; else 0 or the first failure's code. A bundle
// whose code does not load, whose entry is missing or answers null records an error of
// kind 100 (so the start ends) and is unloaded.
short ZIM_LoadPlugins(COS_ZIMMain* app);
void ZIM_UnloadPlugin(IOS_LoadModule* loader);
