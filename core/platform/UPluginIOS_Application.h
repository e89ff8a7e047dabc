// UPluginIOS_Application.h — CPluginIOS_Application, the host that framework plug-ins receive
// from the application object: it hands their object requests to its owner's factory and
// otherwise answers as the stand-alone host does, except that it never quits anything and
// tells no loader versions.
#pragma once
#include "platform/UIOS_ApplicationDefault.h"

class IOS_ApplicationHandler;

// Its slots are the stand-alone host's, in the same order (slot 21, then the destructors).
class CPluginIOS_Application : public CIOS_ApplicationDefault {
public:
    CPluginIOS_Application() = default;

    // The application object whose factory answers; null until plug-ins are loaded.
    void SetOwner(IOS_ApplicationHandler* owner) { mOwner = owner; }
    IOS_ApplicationHandler* GetOwner() const { return mOwner; }

    void* AppCreateObject(long id, void* param) override;  // the owner's AppCreateObject, null without owner
    short AppQuit(void* param) override;                   // 1, nothing else
    void AppGetLoaderVersion(long* framework, long* interface, long* host) override;  // unchanged

private:
    IOS_ApplicationHandler* mOwner = nullptr;  // not owned
};
