// fixture_plugin.cpp — a framework plug-in for the tests: answers object 60 with its own
// marker, has developer id 4242 and preferences of one item. Built a second time without its entry function.
#include "IOS_ApplicationHandler.h"

// Gives the tests a loadable module whose answers are fixed and easy to recognise. The entry
// function counts each call and hands out the one static handler if its arguments fit. Through
// that handler a caller reaches the marker, the developer id and the preferences bytes, while the
// other calls do nothing and return 0 or null. FixtureStarts reads the shared counter from
// outside, also in the build that has no entry.
class IOS_Application;

namespace {

char gMarker = 'p';

class FixtureHandler : public IOS_ApplicationHandler {
public:
    short AppAeactivate(void*) override { return 0; }
    short AppDeactivate(void*) override { return 0; }
    short AppSecurity(void*) override { return 0; }
    short AppTakedown(void*) override { return 0; }
    short AppAddmenuitems(void*) override { return 0; }
    short AppUpdatemenuitems(void*) override { return 0; }
    short AppDomenuitem(long, void*) override { return 0; }
    short AppSetlanguage(long, void*) override { return 0; }
    short AppIdle(void*) override { return 0; }
    short AppDocommand(long, void*) override { return 0; }
    short AppInterAppEvent(char*, long, void*, long, COS_Handle*, void*) override { return 0; }
    short AppReadPrefs(void*) override { return 0; }
    void* AppCreateObject(long id, void*) override { return id == 60 ? &gMarker : nullptr; }
    void* AppCreateObjectCustom(long, void*) override { return nullptr; }
    COS_Dlog* AppNewDlog(COS_Dlog*, long, long, CB_Array<long>*) override { return nullptr; }
    short AppOpenAboutDlog() override { return 0; }
    short AppKeyboardAction(long, long, long, void*) override { return 0; }
    IOS_Dlog* AppAttachToPalette(long, long, long, void*) override { return nullptr; }
    short AppDocumentEvent(long, char*, void*) override { return 0; }
    // Does nothing because the handler is a static object, which must not be deleted.
    void Release() override {}
    short AppOpenDocument(char*) override { return 0; }
    short AppOpenPalette() override { return 0; }
    void AppStartupFinished() override {}
    short AppAddMenuItemShortCuts(void*) override { return 0; }
    long AppDeveloperHelpMethode(long, long, long, long, long) override { return 0; }
    short AppGetPalettenNameByNo(short, short*, IOS_String*, long*, long*, short*, void*) override { return 0; }
    long AppGetDevID() override { return 4242; }
    // Its preferences: a container stream holding one 32-bit item 1 = 4242.
    void* WriteModulePreferences(long& length) override
    {
        // Static, so the bytes outlive the call; the module keeps them and a caller must not free
        // them. Every call returns the same 24 bytes.
        static unsigned char prefs[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0x10, 0x92, 0, 0, 0, 1, 0, 0, 0x03, 0xE9};
        length = sizeof prefs;
        return prefs;
    }
    short AppOPI_SwapperCallback(OPI_Swapper_CallbackRec*) override { return 0; }
};

FixtureHandler gHandler;
long gStarts = 0;

}  // namespace

#ifndef QM_FIXTURE_NO_ENTRY
// Counts before it checks, so refused calls count too: a host with a = 1 and b = 0 gets the
// handler, while a = 2 gets null, and both raise gStarts by one. C linkage and default visibility
// let the function be found by its plain name.
extern "C" __attribute__((visibility("default"))) IOS_ApplicationHandler* CreateApplicationObject(IOS_Application* host,
                                                                                                 long a, long b)
{
    ++gStarts;
    return host != nullptr && a == 1 && b == 0 ? &gHandler : nullptr;
}
#endif

// How often the entry ran since the module was loaded.
extern "C" __attribute__((visibility("default"))) long FixtureStarts()
{
    // Stays 0 in the build without the entry, as nothing else raises the counter.
    return gStarts;
}
