// UPluginIOS_Application.h — CPluginIOS_Application, the host that framework plug-ins receive
// from the application object: it hands their object requests to its owner's factory and
// otherwise answers as a stand-alone host that never quits anything.
#pragma once
#include "IOS_Application.h"

class IOS_ApplicationHandler;

class CPluginIOS_Application : public IOS_Application {
public:
    CPluginIOS_Application() = default;

    // The application object whose factory answers; null until plug-ins are loaded.
    void SetOwner(IOS_ApplicationHandler* owner) { mOwner = owner; }
    IOS_ApplicationHandler* GetOwner() const { return mOwner; }

    void* AppCreateObject(long id, void* param) override;  // the owner's AppCreateObject, null without owner
    long AppCreatePalette(long palette, IOS_Dlog* dialog, void* param) override;
    void AppRemovePalette(long palette, void* param) override;
    void AppClosePalette(long palette, void* param) override;
    short AppQuit(void* param) override;  // 1, nothing else
    long AppGetType() override;           // 1
    long AppGetTypeMask() override;
    void AppSizePalette(long palette, long width, long height) override;
    void* AppGetMainWindow() override;
    void AppPaletteSetTitle(long palette, char* title) override;
    void* AppGetWindowGroupRef(long kind, void* param) override;
    void AppActivateModalState(short on) override;
    long AppDeveloperHelpMethode(long code, long a, long b, long c, long d) override;
    long AppGetStatus() override;  // 4
    void* AppGetControlWindow(long kind, void* param) override;
    IOS_Application* AppGetIOS_ApplicationFromXTension(long id, void* param) override;
    long AppGetVersion() override;
    void AppGetLoaderVersion(long* framework, long* interface, long* host) override;  // unchanged
    void AppPaletteSetTitleW(long palette, IOS_WString* title) override;
    // Slot 21, then the destructors.
    virtual void* AppCreateObjectCustom(long id, void* param);  // null
    virtual ~CPluginIOS_Application() = default;

private:
    IOS_ApplicationHandler* mOwner = nullptr;  // not owned
};
