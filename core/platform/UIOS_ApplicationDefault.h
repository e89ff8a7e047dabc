// UIOS_ApplicationDefault.h — CIOS_ApplicationDefault, the stand-alone host that the
// application object registers in place of a missing host: type 1, no host objects, no
// palettes; quitting sets the process's quit flag.
#pragma once
#include "IOS_Application.h"

class CIOS_ApplicationDefault : public IOS_Application {
public:
    CIOS_ApplicationDefault() = default;

    void* AppCreateObject(long id, void* param) override;  // null
    long AppCreatePalette(long palette, IOS_Dlog* dialog, void* param) override;
    void AppRemovePalette(long palette, void* param) override;
    void AppClosePalette(long palette, void* param) override;
    short AppQuit(void* param) override;  // gQuit = 1, answers 1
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
    // 0x30000, 1004 and 0, each only through a non-null pointer.
    void AppGetLoaderVersion(long* framework, long* interface, long* host) override;
    void AppPaletteSetTitleW(long palette, IOS_WString* title) override;
    // Slot 21, then the destructors.
    virtual void* AppCreateObjectCustom(long id, void* param);  // null
    virtual ~CIOS_ApplicationDefault() = default;
};
