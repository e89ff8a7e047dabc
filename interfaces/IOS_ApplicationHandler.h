// IOS_ApplicationHandler.h — the interface through which a host drives the core's application
// object: menus, idle time, document events, palettes, shut-down. The host receives it from
// the core bundle's exported CreateApplicationObject. Core, plug-in and framework plug-ins
// include this one header, so the 29 slots below keep one order. Never reorder.
#pragma once

// Types the operations name; each side that uses one includes its own header.
class COS_Handle;
class COS_Dlog;
class IOS_Dlog;
class IOS_String;
struct OPI_Swapper_CallbackRec;
template <class T>
class CB_Array;

// A pure interface: no base class and no virtual destructor ahead of the slots. The object
// ends itself through Release (slot 19); it is never deleted through this type. The void*
// host parameters are opaque: the core passes them on and never reads them. Result codes:
// 0 success, kZIMErr_NotImplemented for a hook that does not handle the call.
class IOS_ApplicationHandler {
public:
    virtual short AppAeactivate(void* param) = 0;                                   // slot 0
    virtual short AppDeactivate(void* param) = 0;                                   // slot 1
    virtual short AppSecurity(void* param) = 0;                                     // slot 2
    virtual short AppTakedown(void* param) = 0;                                     // slot 3
    virtual short AppAddmenuitems(void* param) = 0;                                 // slot 4
    virtual short AppUpdatemenuitems(void* param) = 0;                              // slot 5
    virtual short AppDomenuitem(long item, void* param) = 0;                        // slot 6
    virtual short AppSetlanguage(long language, void* param) = 0;                   // slot 7
    virtual short AppIdle(void* param) = 0;                                         // slot 8
    virtual short AppDocommand(long command, void* param) = 0;                      // slot 9
    virtual short AppInterAppEvent(char* sender, long id, void* data, long length, COS_Handle* reply,
                                   void* param) = 0;                                // slot 10
    virtual short AppReadPrefs(void* param) = 0;                                    // slot 11
    // The object factory: a new object the caller owns (ended with its Release), or null.
    virtual void* AppCreateObject(long id, void* param) = 0;                        // slot 12
    virtual void* AppCreateObjectCustom(long id, void* param) = 0;                  // slot 13
    virtual COS_Dlog* AppNewDlog(COS_Dlog* parent, long flags, long dialogId,
                                 CB_Array<long>* params) = 0;                       // slot 14
    virtual short AppOpenAboutDlog() = 0;                                           // slot 15
    virtual short AppKeyboardAction(long a, long b, long c, void* param) = 0;       // slot 16
    virtual IOS_Dlog* AppAttachToPalette(long value, long dialogId, long flags, void* param) = 0;  // slot 17
    virtual short AppDocumentEvent(long event, char* path, void* param) = 0;        // slot 18
    virtual void Release() = 0;                                                     // slot 19
    virtual short AppOpenDocument(char* path) = 0;                                  // slot 20
    virtual short AppOpenPalette() = 0;                                             // slot 21
    virtual void AppStartupFinished() = 0;                                          // slot 22
    virtual short AppAddMenuItemShortCuts(void* param) = 0;                         // slot 23
    virtual long AppDeveloperHelpMethode(long code, long a, long b, long c, long d) = 0;  // slot 24
    virtual short AppGetPalettenNameByNo(short number, short* kind, IOS_String* name, long* a, long* b,
                                         short* c, void* param) = 0;                // slot 25
    virtual long AppGetDevID() = 0;                                                 // slot 26
    // This module's whole preferences container in stream form; the bytes stay valid until
    // the next call or the end of the object. Null with length 0 when there are none.
    virtual void* WriteModulePreferences(long& length) = 0;                         // slot 27
    virtual short AppOPI_SwapperCallback(OPI_Swapper_CallbackRec* record) = 0;      // slot 28

protected:
    ~IOS_ApplicationHandler() = default;
};
