// USessionFacts.cpp — the plug-in list, the language setting, the workspace interfaces and
// the modal-dialog state of the host session.
#include "layouthost/LHSessionFacts.h"

#include <map>

#include "layouthost/LHSession.h"

namespace lh {

namespace {

// Keeps facts about the host session in one static record that the functions here read and change.
// Plug-ins are registered by path, and a bundle is created when first asked for and then kept.
// Modal states are counted, so nested ones act as one.
struct Facts {
    std::map<PluginID, std::string> plugIns;
    std::map<PluginID, CFBundleRef> bundles;
    int32_t language = kLanguageEnglishUS;
    std::map<InterfaceID, void*> workspace;
    int modalDepth = 0;
};

Facts& TheFacts()
{
    static Facts facts;
    return facts;
}

// Clearing the map alone would not give back the references it holds.
void ReleaseBundles()
{
    for (auto& [id, bundle] : TheFacts().bundles)
        CFRelease(bundle);
    TheFacts().bundles.clear();
}

}  // namespace

void RegisterPlugIn(PluginID id, const std::string& bundlePath)
{
    Facts& f = TheFacts();
    auto it = f.bundles.find(id);
    // A bundle made from the old path is dropped, so the next request creates one from the new
    // path.
    if (it != f.bundles.end()) {
        CFRelease(it->second);
        f.bundles.erase(it);
    }
    f.plugIns[id] = bundlePath;
}

// The reference stays owned by the record: callers must not release it, and it may end when the
// plug-in is registered again.
CFBundleRef GetPlugInBundle(PluginID id)
{
    Facts& f = TheFacts();
    auto known = f.plugIns.find(id);
    if (known == f.plugIns.end())
        return nullptr;
    auto it = f.bundles.find(id);
    if (it != f.bundles.end())
        return it->second;
    CFURLRef url = QMCreateFileURL(known->second.c_str(), true);
    CFBundleRef bundle = url == nullptr ? nullptr : CFBundleCreate(nullptr, url);
    if (url != nullptr)
        CFRelease(url);
    // A failure is not remembered, so the next call tries again.
    if (bundle != nullptr)
        f.bundles[id] = bundle;
    return bundle;
}

void SetUILanguage(int32_t languageID)
{
    TheFacts().language = languageID;
}

int32_t GetUILanguage()
{
    return TheFacts().language;
}

void SetWorkspaceInterface(InterfaceID iid, void* object)
{
    if (object == nullptr)
        TheFacts().workspace.erase(iid);
    else
        TheFacts().workspace[iid] = object;
}

void* QueryWorkspaceInterface(InterfaceID iid)
{
    auto it = TheFacts().workspace.find(iid);
    return it == TheFacts().workspace.end() ? nullptr : it->second;
}

ModalDialogState::ModalDialogState()
{
    // Two nested states count 1, 2, 1, 0, and only the first and last steps are noted.
    if (TheFacts().modalDepth++ == 0)
        Application::Get().Note("modal state on");
}

ModalDialogState::~ModalDialogState()
{
    if (--TheFacts().modalDepth == 0)
        Application::Get().Note("modal state off");
}

std::unique_ptr<ModalDialogState> AcquireModalDialogState()
{
    return std::make_unique<ModalDialogState>();
}

int ModalDepth()
{
    return TheFacts().modalDepth;
}

// The modal depth is left alone, because states still alive count it down themselves.
void ResetSessionFacts()
{
    ReleaseBundles();
    Facts& f = TheFacts();
    f.plugIns.clear();
    f.language = kLanguageEnglishUS;
    f.workspace.clear();
}

}  // namespace lh
