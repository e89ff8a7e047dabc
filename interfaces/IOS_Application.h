// IOS_Application.h — the interface through which the core sees its host: host objects by
// identifier, palettes, windows, host type, status and versions. Implemented by the layout
// plug-in's host object, by the stand-alone default host and by the host that framework
// plug-ins receive. Core and hosts include this one header, so the slots keep one order.
#pragma once

class IOS_Dlog;
class IOS_WString;

// Host types answered by AppGetType.
enum : long {
    kZIMHostStandAlone = 1,
    kZIMHostQuarkXPress = 2,
    kZIMHostInDesign = 3,
};

// Host version codes (the third value of AppGetLoaderVersion).
enum : long {
    kZIMHostCodeNone = 0,
    kZIMHostCodeQuarkXPress7 = 5,
    kZIMHostCodeInDesignCS3 = 6,
    kZIMHostCodeQuarkXPress8 = 7,
    kZIMHostCodeInDesignCS4 = 8,
};

// The virtual destructor closes the table (slots 21, 22), after every operation. It is
// protected: a host object is ended by whoever made it, never by the core through this type.
// Slots 10 and 19 have bodies here, so a host need not supply them.
class IOS_Application {
public:
    // The host's object for the identifier (owned by the caller), or null when the host does
    // not answer it.
    virtual void* AppCreateObject(long id, void* param) = 0;                      // slot 0
    virtual long AppCreatePalette(long palette, IOS_Dlog* dialog, void* param) = 0;  // slot 1
    virtual void AppRemovePalette(long palette, void* param) = 0;                 // slot 2
    virtual void AppClosePalette(long palette, void* param) = 0;                  // slot 3
    virtual short AppQuit(void* param) = 0;                                       // slot 4
    virtual long AppGetType() = 0;                                                // slot 5
    virtual long AppGetTypeMask() = 0;                                            // slot 6
    virtual void AppSizePalette(long palette, long width, long height) = 0;       // slot 7
    virtual void* AppGetMainWindow() = 0;                                         // slot 8
    virtual void AppPaletteSetTitle(long palette, char* title) = 0;               // slot 9
    virtual long AppReserved10() { return 0; }                                    // slot 10, reserved
    virtual void* AppGetWindowGroupRef(long kind, void* param) = 0;               // slot 11
    virtual void AppActivateModalState(short on) = 0;                             // slot 12
    virtual long AppDeveloperHelpMethode(long code, long a, long b, long c, long d) = 0;  // slot 13
    virtual long AppGetStatus() = 0;                                              // slot 14
    virtual void* AppGetControlWindow(long kind, void* param) = 0;                // slot 15
    // Another host object registered with the host under id, or null.
    virtual IOS_Application* AppGetIOS_ApplicationFromXTension(long id, void* param) = 0;  // slot 16
    virtual long AppGetVersion() = 0;                                             // slot 17
    // Fills each non-null pointer: framework version, interface version, host version code.
    virtual void AppGetLoaderVersion(long* framework, long* interface, long* host) = 0;  // slot 18
    virtual long AppWaitForScheduleCommand() { return 0; }                        // slot 19
    virtual void AppPaletteSetTitleW(long palette, IOS_WString* title) = 0;       // slot 20

protected:
    virtual ~IOS_Application() = default;                                         // slots 21, 22
};
