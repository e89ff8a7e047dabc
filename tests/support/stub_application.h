// stub_application.h — a host (IOS_Application) that answers nothing: no objects, no palettes,
// no windows; a stand-alone type, status 4, version 3.0. Test hosts derive from it and
// override what they play.
#pragma once
#include "IOS_Application.h"

namespace qm_test {

class StubApplication : public IOS_Application {
public:
    virtual ~StubApplication() = default;

    void* AppCreateObject(long, void*) override { return nullptr; }
    long AppCreatePalette(long, IOS_Dlog*, void*) override { return 0; }
    void AppRemovePalette(long, void*) override {}
    void AppClosePalette(long, void*) override {}
    short AppQuit(void*) override { return 1; }
    long AppGetType() override { return kZIMHostStandAlone; }
    long AppGetTypeMask() override { return 0; }
    void AppSizePalette(long, long, long) override {}
    void* AppGetMainWindow() override { return nullptr; }
    void AppPaletteSetTitle(long, char*) override {}
    void* AppGetWindowGroupRef(long, void*) override { return nullptr; }
    void AppActivateModalState(short) override {}
    long AppDeveloperHelpMethode(long, long, long, long, long) override { return 0; }
    long AppGetStatus() override { return 4; }
    void* AppGetControlWindow(long, void*) override { return nullptr; }
    IOS_Application* AppGetIOS_ApplicationFromXTension(long, void*) override { return nullptr; }
    long AppGetVersion() override { return 0x30000; }
    // Framework version 0, interface version 1004, the host code of HostCode().
    void AppGetLoaderVersion(long* framework, long* interface, long* host) override
    {
        if (framework != nullptr)
            *framework = 0;
        if (interface != nullptr)
            *interface = 1004;
        if (host != nullptr)
            *host = HostCode();
    }
    void AppPaletteSetTitleW(long, IOS_WString*) override {}

protected:
    virtual long HostCode() { return kZIMHostCodeNone; }
};

}  // namespace qm_test
