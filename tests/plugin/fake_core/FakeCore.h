// FakeCore.h — a core application object for the plug-in's tests: it records every call the
// plug-in makes (and prints it when asked, so a host transcript shows it), builds a small
// menu through the host's menu object (its Palette item opens a dialog of the core on a host
// panel), polls the host's schedule at start-up and hands out a recording link service for
// object 20.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <CoreFoundation/CFBundle.h>

#include "IApp_Tolvane.h"
#include "IOS_Application.h"
#include "IOS_ApplicationHandler.h"
#include "IOS_Dlog.h"

class FakeCore final : public IOS_ApplicationHandler {
public:
    FakeCore(IOS_Application* host, bool print);
    ~FakeCore() = default;

    std::vector<std::string> calls;
    // Also receives every call; it outlives the core, which ends itself in AppTakedown.
    std::vector<std::string>* sink = nullptr;
    // What AppCreateObjectCustom answers (the tests' marker object), and whether object 20
    // gets a link service.
    void* customAnswer = nullptr;
    bool answerLinkService = true;
    bool answerStrings = true;  // whether object 9 gets an 8-bit string
    short alertsWanted = 0;     // what the link service's AlertsWanted answers
    // What the link service's CompleteFileName does (answers 0 without it).
    std::function<short(IOS_String*)> completeFileName;
    // What AppDocommand answers (29014: the core took the action over).
    short docommandAnswer = 29015;
    IOS_Dlog* attachAnswer = nullptr;  // what AppAttachToPalette hands back
    int linkServicesReleased = 0;
    // Asked first for every object (the adapters' tests hand out core objects through it);
    // null answers go on to the link service.
    std::function<void*(long id)> makeObject;
    // The flags the link service reads for a UID (absent: no link, ReadLinkFlags answers 0).
    std::map<long, long> linkFlags;
    // What the link service's MayDeleteHiddenRange answers (1 without it).
    std::function<short(long frame, long start, long end)> mayDeleteHiddenRange;

    short AppAeactivate(void*) override { return Note("AppAeactivate"); }
    short AppDeactivate(void*) override { return Note("AppDeactivate"); }
    short AppSecurity(void*) override { return Note("AppSecurity"); }
    short AppTakedown(void* param) override;
    short AppAddmenuitems(void* param) override;
    short AppUpdatemenuitems(void*) override { return Note("AppUpdatemenuitems"); }
    // Its Palette item opens the core's palette dialog on a host panel.
    short AppDomenuitem(long item, void*) override;
    short AppSetlanguage(long language, void*) override { return Note("AppSetlanguage " + std::to_string(language)); }
    short AppIdle(void*) override { return Note("AppIdle"); }
    short AppDocommand(long command, void*) override { return Note("AppDocommand " + std::to_string(command), docommandAnswer); }
    short AppInterAppEvent(char*, long, void*, long, COS_Handle*, void*) override { return Note("AppInterAppEvent", 29015); }
    short AppReadPrefs(void*) override { return Note("AppReadPrefs"); }
    void* AppCreateObject(long id, void* param) override;
    void* AppCreateObjectCustom(long id, void*) override
    {
        Note("AppCreateObjectCustom " + std::to_string(id));
        return customAnswer;
    }
    COS_Dlog* AppNewDlog(COS_Dlog*, long, long, CB_Array<long>*) override { return nullptr; }
    short AppOpenAboutDlog() override { return Note("AppOpenAboutDlog"); }
    short AppKeyboardAction(long, long, long, void*) override { return Note("AppKeyboardAction", 29015); }
    IOS_Dlog* AppAttachToPalette(long, long dialogId, long, void*) override
    {
        Note("AppAttachToPalette " + std::to_string(dialogId));
        return attachAnswer;
    }
    short AppDocumentEvent(long event, char* path, void* second) override;
    void Release() override { delete this; }
    short AppOpenDocument(char*) override { return Note("AppOpenDocument"); }
    short AppOpenPalette() override { return Note("AppOpenPalette"); }
    void AppStartupFinished() override;
    short AppAddMenuItemShortCuts(void*) override { return Note("AppAddMenuItemShortCuts", -1); }
    long AppDeveloperHelpMethode(long code, long, long, long, long) override
    {
        return Note("AppDeveloperHelpMethode " + std::to_string(code));
    }
    short AppGetPalettenNameByNo(short, short*, IOS_String*, long*, long*, short*, void*) override { return 29015; }
    long AppGetDevID() override { return 33; }
    void* WriteModulePreferences(long& length) override
    {
        length = 0;
        return nullptr;
    }
    short AppOPI_SwapperCallback(OPI_Swapper_CallbackRec*) override { return 29015; }

    // Records a call (and prints it when printing).
    short Note(const std::string& call, short result = 0);

private:
    // The core's dialog on a host panel: it notes what the host asks of it.
    class PaletteDlog final : public IOS_Dlog {
    public:
        explicit PaletteDlog(FakeCore* core) : mCore(core) {}
        short DlogDetach(void*) override { return mCore->Note("palette DlogDetach"); }
        short DlogResize(long dy, long dx, void*) override
        {
            return mCore->Note("palette DlogResize " + std::to_string(dx) + "x" + std::to_string(dy));
        }
        short DlogRedraw(void*) override { return mCore->Note("palette DlogRedraw"); }
        long GetResID() override { return kPaletteDialogID; }
        long GetDialogType() override { return 0; }
        short IsDialogResizeable() override { return 0; }
        long GetOpenFlags() override { return 0x400; }
        short WAPItemState() override { return 0; }
        short GetDlogResizeMinMax(long* minW, long* minH, long* maxW, long* maxH) override
        {
            *minW = *maxW = 200;
            *minH = *maxH = 120;
            return 0;
        }
        char* GetDialogResTitle() override { return mTitle; }
        short WAPItemStateEx(long, long, void*) override { return 0; }
        long WAPSendInfoHelper(long, long, long, long) override { return 0; }

    private:
        FakeCore* mCore;
        char mTitle[8] = "Palette";
    };
    static constexpr long kPaletteDialogID = 20500;

    IOS_Application* mHost;
    bool mPrint;
    long mPaletteItem = -1;   // the action of the Palette menu item
    PaletteDlog mPalette{this};
};

// The recording link service FakeCore hands out for object 20.
class FakeLinkService final : public IApp_Tolvane {
public:
    explicit FakeLinkService(FakeCore* core) : mCore(core) {}
    void Release() override;
    long Reserved1() override { return 0; }
    long Reserved2() override { return 0; }
    long Reserved3() override { return 0; }
    void GetNamedValue(char*, IOS_String*) override {}
    short QueryLink(long, long, long, long, IOS_String*, short*) override { return -1; }
    short ReadLinkFlags(long uid, long* flags) override;
    long Reserved7() override { return 0; }
    short LoadPictureIntoBox(long, char*, long) override { return 0; }
    short RebuildTableWanted() override { return 1; }
    void ReadExtendedInfo(long, IOS_String*) override {}
    short CompleteFileName(IOS_String* name) override;
    long Reserved12() override { return 0; }
    short FitReloadedPicture() override { return 0; }
    short MayDeleteHiddenRange(long frame, long start, long end) override;
    long Reserved15() override { return 0; }
    short AdjustThreadedTableFrames() override { return 0; }
    short IsLinkKnown(long) override { return 0; }
    void NoteUnknownLink(long) override {}
    short AlertsWanted() override;
    void LogError(short level, long code, char* text) override;
    long Reserved21() override { return 0; }

private:
    FakeCore* mCore;
};

// The core maker the in-process tests hand CIndesignMain::BindCore: a recording core that is
// gLastFakeCore until the next one and also writes its calls (from its creation on) to
// gFakeCoreSink when that is set.
extern FakeCore* gLastFakeCore;
extern std::vector<std::string>* gFakeCoreSink;
IOS_ApplicationHandler* MakeInProcessFakeCore(IOS_Application* host, CFBundleRef bundle);
