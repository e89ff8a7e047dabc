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
    // kZIMErr_ModuleLoad (an error of kind 100 recorded) when no bundle can be made of the
    // path; else 0. A bundle whose code does not load is held and answers 0 too: the error of
    // kind 100 is recorded all the same (so the start ends). The path is the message's argument.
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
// CreateApplicationObject(pluginHost, 1, 0) and keeps {handler, loader}. kZIMErr_Missing
// without a folder iterator, kZIMErr_NilHandle without a loader; else the answer of the last
// Load made (0 when none was made). A folder that is no bundle is dropped. A bundle without
// the entry, or whose entry answers null, is only logged and unloaded: no error is recorded
// for it. A bundle whose code does not load has no entry either and goes the same way, but
// its Load has recorded an error of kind 100, so the start ends.
short ZIM_LoadPlugins(COS_ZIMMain* app);
void ZIM_UnloadPlugin(IOS_LoadModule* loader);
