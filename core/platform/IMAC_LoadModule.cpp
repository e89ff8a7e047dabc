// IMAC_LoadModule.cpp — the code loader over the platform's bundles and the loading of the
// framework plug-ins.
#include "platform/IMAC_LoadModule.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <set>
#include <string>

#include "IOS_Application.h"
#include "IOS_ApplicationHandler.h"
#include "IOS_FolderIterator.h"
#include "ZIM_ObjectIds.h"
#include "foundation/UString.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "foundation/ZIM_Format.h"
#include "foundation/ZIM_ObjectFactory.h"
#include "foundation/ZIM_globale.h"
#include "platform/ULogging.h"
#include "platform/UOS_ZIMMain.h"
#include "platform/UOS_ZIMMainLogging.h"

namespace {

const char* const kSourceFile = "zim3/Zim/OSHelpTools/IMAC_LoadModule";
const char kPluginSuffix[] = ".XDLL";
const char kEntryName[] = "CreateApplicationObject";
const long kCheckFlags = 0x4008;  // the logging facade's error checks
const long kCheckSource = 2;

typedef IOS_ApplicationHandler* (*PluginEntry)(IOS_Application* host, long a, long b);

// The entry's suffix, from its last '.' within the last path element, upper-cased.
std::string UpperSuffix(const char* path)
{
    std::string text(path != nullptr ? path : "");
    while (!text.empty() && text.back() == ':')
        text.pop_back();
    size_t dot = text.rfind('.');
    size_t colon = text.rfind(':');
    if (dot == std::string::npos || (colon != std::string::npos && dot < colon))
        return std::string();
    std::string suffix = text.substr(dot);
    for (char& c : suffix)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return suffix;
}

void Drop(IOS_LoadModule* loader)
{
    loader->UnLoad();
    loader->Release();
}

}  // namespace

IOS_LoadModule* ZIM_NewLoadModuleObject()
{
    return new (std::nothrow) IMAC_LoadModule();
}

IMAC_LoadModule::~IMAC_LoadModule()
{
    if (mBundle != nullptr)
        CFRelease(mBundle);
    mBundle = nullptr;
}

short IMAC_LoadModule::Init(void*)
{
    mBundle = nullptr;
    return 0;
}

void IMAC_LoadModule::Release()
{
    delete this;
}

short IMAC_LoadModule::Load(char* path)
{
    if (mBundle != nullptr)
        CFRelease(mBundle);
    mBundle = nullptr;
    const char* text = path != nullptr ? path : "";
    CFStringRef posix = CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
    CFURLRef url = posix != nullptr ? CFURLCreateWithFileSystemPath(nullptr, posix, kCFURLPOSIXPathStyle, true) : nullptr;
    if (posix != nullptr)
        CFRelease(posix);
    if (url == nullptr) {
        ZIM_AddErrorf(kSourceFile, __LINE__, 0, kZIMErr_ModuleLoad, "CFURLCreateWithFileSystemPath failed");
        return kZIMErr_ModuleLoad;
    }
    mBundle = CFBundleCreate(nullptr, url);
    CFRelease(url);
    if (mBundle == nullptr) {
        ZIM_AddErrorf(kSourceFile, __LINE__, 0, kZIMErr_ModuleLoad, "CFBundleCreate failed");
        return kZIMErr_ModuleLoad;
    }
    // The bundle is held even when its code does not load: that is recorded (an error that
    // ends a start) and the answer stays 0. The path is outside text: it is the message's
    // argument, never its format.
    if (!CFBundleLoadExecutable(mBundle))
        ZIM_AddErrorf(kSourceFile, __LINE__, 0, kZIMErr_ModuleLoad, "%s", text);
    return 0;
}

short IMAC_LoadModule::UnLoad()
{
    if (mBundle == nullptr)
        return 0;
    CFBundleUnloadExecutable(mBundle);
    CFRelease(mBundle);
    mBundle = nullptr;
    return 0;
}

void* IMAC_LoadModule::GetProcAddress(char* name)
{
    if (mBundle == nullptr || name == nullptr)
        return nullptr;
    CFStringRef symbol = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
    if (symbol == nullptr)
        return nullptr;
    void* address = CFBundleGetFunctionPointerForName(mBundle, symbol);
    CFRelease(symbol);
    return address;
}

void ZIM_PluginFolder(COS_ZIMMain* app, CString& folder)
{
    char* f = app->GetApplicationFolder().Get() != nullptr ? app->GetApplicationFolder().Get() : const_cast<char*>("");
    char* n = app->GetApplicationName() != nullptr ? app->GetApplicationName() : const_cast<char*>("");
    switch (COS_ZIMMain::GetApplicationType()) {
    case 1:
        ZIM_Sprintf(folder, const_cast<char*>("%s%s%s%sPlugIns"), f, ":", n, ":");
        break;
    case 2:
        ZIM_Sprintf(folder, const_cast<char*>("%s%sXTensions%s%s%sPlugins"), f, ":", ":", n, ":");
        break;
    default:
        ZIM_Sprintf(folder, const_cast<char*>("%s%sPlug-Ins%sHarrowby%s%s%sPlugins"), f, ":", ":", ":", n, ":");
        break;
    }
}

short ZIM_LoadPlugins(COS_ZIMMain* app)
{
    if (app == nullptr)
        return 0;
    CLoggingCallMethode scope(kZIMLog_Info, kZIMLogSource_Default, kSourceFile, __LINE__, "COS_ZIMMain::LoadPlugins");
    auto* entries = static_cast<IOS_FolderIterator*>(ZIM_CreateObject(kZIMObjFolderIterator, nullptr));
    // The plug-ins' requests go to this object's factory.
    app->GetPluginHost().SetOwner(app);
    if (entries == nullptr)
        return kZIMErr_Missing;
    CString folder;
    ZIM_PluginFolder(app, folder);
    LInfo(kZIMLogSource_Default, kSourceFile, __LINE__, "Load from Folder", folder.Get());
    entries->Init(folder.Get(), 0);
    // The code of the last load attempt: 0 when it loaded, or when none was made.
    short result = 0;
    // A bundle reached twice through links is loaded once; a second start loads nothing
    // (the application object asks only once).
    std::set<std::string> loaded;
    while (entries->NextEntry()) {
        const char* entry = entries->GetEntryPath() != nullptr ? entries->GetEntryPath() : "";
        if (UpperSuffix(entry) != kPluginSuffix) {
            LInfo(kZIMLogSource_Default, kSourceFile, __LINE__, "Skip NONE Plugin", entry);
            continue;
        }
        CString posix(const_cast<char*>(entry));
        posix.SetEncoding(kZIMEncoding_MacRoman);
        if (posix.ConvertMacPathToUnix(kCFURLHFSPathStyle, 1) != 0 || posix.Get() == nullptr)
            continue;
        char real[PATH_MAX];
        std::string identity = realpath(posix.Get(), real) != nullptr ? real : posix.Get();
        if (loaded.count(identity) != 0)
            continue;
        auto* loader = static_cast<IOS_LoadModule*>(ZIM_CreateObject(kZIMObjLoadModule, nullptr));
        if (loader == nullptr) {
            result = kZIMErr_NilHandle;
            break;
        }
        loader->Init(nullptr);
        LInfo(kZIMLogSource_Default, kSourceFile, __LINE__, "Loading Plugin", entry);
        result = loader->Load(posix.Get());
        CheckError(kCheckFlags, kCheckSource, kSourceFile, __LINE__, "Load", result);
        if (result != 0) {
            Drop(loader);
            continue;
        }
        // A bundle without the entry, or whose entry gives no handler, is only logged and
        // unloaded: it is no reason to refuse the start.
        auto entryPoint = reinterpret_cast<PluginEntry>(loader->GetProcAddress(const_cast<char*>(kEntryName)));
        IOS_ApplicationHandler* handler = nullptr;
        if (!CheckNull(kCheckFlags, kCheckSource, kSourceFile, __LINE__, "(Ptr)funcCall",
                       reinterpret_cast<void*>(entryPoint))) {
            handler = entryPoint(&app->GetPluginHost(), 1, 0);
            CheckNull(kCheckFlags, kCheckSource, kSourceFile, __LINE__, "appHandler", handler);
        }
        if (handler == nullptr || !app->AddPlugin(handler, loader)) {
            Drop(loader);
            continue;
        }
        loaded.insert(identity);
    }
    entries->Release();
    return result;
}

void ZIM_UnloadPlugin(IOS_LoadModule* loader)
{
    if (loader != nullptr)
        Drop(loader);
}
