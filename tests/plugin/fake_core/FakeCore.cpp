// FakeCore.cpp — the recording core of the plug-in's tests.
#include "FakeCore.h"

#include <cstdio>

#include "IOS_ApplicationMenu.h"
#include "ZIM_ObjectIds.h"
#include "test_string.h"

namespace {

// A string the core hands out; it ends itself in Release.
class OwnedString final : public plugin_test::TestString {
public:
    // AppCreateObject makes these with new, so whoever receives one must end it with a single
    // Release.
    void Release() override { delete this; }
};

}  // namespace

FakeCore::FakeCore(IOS_Application* host, bool print) : mHost(host), mPrint(print)
{
    // No sink is attached yet at this point, so this line reaches only the core's own list;
    // MakeInProcessFakeCore copies it over afterwards.
    Note("create host type " + std::to_string(host == nullptr ? 0 : host->AppGetType()));
}

// Passes the result straight through, so an override can record a call and answer it in one
// statement.
short FakeCore::Note(const std::string& call, short result)
{
    calls.push_back(call);
    if (sink != nullptr)
        sink->push_back(call);
    if (mPrint) {
        printf("core: %s\n", call.c_str());
        // Flushed line by line so that the output is not held back in the buffer when the host
        // ends abruptly.
        fflush(stdout);
    }
    return result;
}

short FakeCore::AppTakedown(void*)
{
    // Noted before the delete, as nothing of the object may be touched after it. Only the sink
    // still holds the record then.
    Note("AppTakedown");
    // Inside a host the core's application object ends itself here.
    delete this;
    return 0;
}

short FakeCore::AppAddmenuitems(void*)
{
    Note("AppAddmenuitems");
    auto* menu = static_cast<IOS_ApplicationMenu*>(mHost->AppCreateObject(kZIMObjHostMenu, nullptr));
    if (menu == nullptr)
        return 0;
    MenuRef main = menu->GetMenuHandleByID(0);
    // Writable arrays, because the menu calls take a plain char pointer.
    char title[] = "Fake", alpha[] = "Alpha", separator[] = "-", beta[] = "Beta", palette[] = "Palette";
    long titleItem = menu->AppendMenuItemTxt(main, title);
    MenuRef sub = menu->CreateHierMenu(main, titleItem);
    menu->AppendMenuItemTxt(sub, alpha);
    menu->AppendMenuItemTxt(sub, separator);
    menu->AppendMenuItemTxt(sub, beta);
    // Kept so that AppDomenuitem can recognise the item; until the menu is built it is -1.
    mPaletteItem = menu->AppendMenuItemTxt(sub, palette);
    menu->Release();
    return 0;
}

short FakeCore::AppDomenuitem(long item, void*)
{
    Note("AppDomenuitem " + std::to_string(item));
    if (item == mPaletteItem && mHost != nullptr) {
        // The host gets the address of a member, so the dialog lives exactly as long as this core.
        long control = mHost->AppCreatePalette(0x400, &mPalette, nullptr);
        Note(std::string("palette ") + (control != 0 ? "on a panel" : "not shown"));
    }
    return 0;
}

short FakeLinkService::ReadLinkFlags(long uid, long* flags)
{
    // With flags 3 stored for UID 7, asking for 7 writes 3 and answers 1; asking for 8 answers 0
    // and leaves the caller's value alone.
    auto it = mCore->linkFlags.find(uid);
    if (it == mCore->linkFlags.end() || flags == nullptr)
        return 0;
    *flags = it->second;
    return 1;
}

void* FakeCore::AppCreateObject(long id, void*)
{
    Note("AppCreateObject " + std::to_string(id));
    // The test's maker goes first and can replace even the link service or the string; its null
    // falls through to the defaults.
    if (makeObject) {
        if (void* object = makeObject(id))
            return object;
    }
    // Cast to the interface before it becomes a void pointer, so that the receiver can cast it
    // back to that same interface.
    if (id == kZIMObjTolvApp && answerLinkService)
        return static_cast<IApp_Tolvane*>(new FakeLinkService(this));
    if (id == kZIMObjString && answerStrings)
        return static_cast<IOS_String*>(new OwnedString);
    return nullptr;
}

short FakeCore::AppDocumentEvent(long event, char* path, void* second)
{
    // A null argument is left out, while an empty path still shows as "" in the line.
    std::string line = "AppDocumentEvent " + std::to_string(event);
    if (path != nullptr)
        line += " \"" + std::string(path) + "\"";
    if (second != nullptr)
        line += " \"" + std::string(static_cast<char*>(second)) + "\"";
    return Note(line, 29015);
}

void FakeCore::AppStartupFinished()
{
    Note("AppStartupFinished");
    // The core asks for idle time the way the product's main window does.
    Note("schedule poll " + std::to_string(mHost->AppWaitForScheduleCommand()));
}

void FakeLinkService::Release()
{
    // The count and the note go through mCore, which is gone once the object deletes itself.
    ++mCore->linkServicesReleased;
    mCore->Note("link service released");
    delete this;
}

short FakeLinkService::AlertsWanted()
{
    return mCore->Note("AlertsWanted", mCore->alertsWanted);
}

void FakeLinkService::LogError(short level, long code, char* text)
{
    mCore->Note("LogError " + std::to_string(level) + " " + std::to_string(code) + " \"" +
                std::string(text == nullptr ? "" : text) + "\"");
}

short FakeLinkService::MayDeleteHiddenRange(long frame, long start, long end)
{
    // Without a test function the answer is 1, and the call is not recorded either way.
    return mCore->mayDeleteHiddenRange ? mCore->mayDeleteHiddenRange(frame, start, end) : 1;
}

short FakeLinkService::CompleteFileName(IOS_String* name)
{
    return mCore->completeFileName ? mCore->completeFileName(name) : 0;
}

// Not reset when the core deletes itself, so it may be used only while that core lives.
FakeCore* gLastFakeCore = nullptr;
std::vector<std::string>* gFakeCoreSink = nullptr;

IOS_ApplicationHandler* MakeInProcessFakeCore(IOS_Application* host, CFBundleRef)
{
    gLastFakeCore = new FakeCore(host, false);
    gLastFakeCore->sink = gFakeCoreSink;
    if (gFakeCoreSink != nullptr)
        *gFakeCoreSink = gLastFakeCore->calls;
    return gLastFakeCore;
}
