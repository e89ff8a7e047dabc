// UOS_PreferenceProvide.cpp — module preferences: the plug-ins' preferences collected into
// the main instance's container, an instance's own preferences in stream form, and a module
// instance's preferences taken from its main instance.
#include "platform/UOS_PreferenceProvide.h"

#include "IOS_ApplicationHandler.h"
#include "ZIM_ObjectIds.h"
#include "foundation/UB_LLArray.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "foundation/ZIM_ObjectFactory.h"
#include "foundation/ZIM_globale.h"
#include "platform/UOS_ZIMMain.h"

namespace {

constexpr long kModulePreferences = -8;

}  // namespace

void* COS_PreferenceProvide::GetPreferenceFromModule(long devId, long& length)
{
    length = 0;
    CB_LLArray* prefs = mApp.GetPreferences();
    CB_LLArray* modules = prefs != nullptr ? prefs->GetArray(kModulePreferences) : nullptr;
    CB_LLArray* module = modules != nullptr ? modules->GetArray(devId) : nullptr;
    if (module == nullptr || !module->GetAsCOS_Handle(0, mCopy))
        return nullptr;
    length = mCopy.GetSize();
    return mCopy.Lock();
}

short ZIM_CollectPluginPreferences(COS_ZIMMain* app)
{
    // No method trace here: this runs while the application object is being taken down, when
    // the log must not ask the factory for its string object.
    CB_LLArray* prefs = app != nullptr ? app->GetPreferences() : nullptr;
    CB_LLArray* modules = prefs != nullptr ? prefs->GetArray(kModulePreferences) : nullptr;
    if (modules == nullptr)
        return kZIMErr_Missing;
    for (long i = 0, n = app->CountPlugins(); i < n; ++i) {
        IOS_ApplicationHandler* handler = app->GetPluginHandler(i);
        if (handler == nullptr)
            continue;
        CB_LLArray* module = modules->InsArrayOnlyIfNotExist(handler->AppGetDevID());
        if (module == nullptr)
            continue;
        long length = 0;
        void* bytes = handler->WriteModulePreferences(length);
        if (bytes == nullptr || length < 0)
            continue;
        CTmpHandle copy(bytes, length);
        module->SetCOS_Handle(0, copy);  // an older item 0 goes; the new one stands last
    }
    return 0;
}

void* ZIM_WriteModulePreferences(COS_ZIMMain* app, long& length)
{
    length = 0;
    CB_LLArray* prefs = app != nullptr ? app->GetPreferences() : nullptr;
    if (prefs == nullptr)
        return nullptr;
    CTmpHandle& buffer = app->GetModulePrefsBuffer();
    buffer.Free();
    if (!buffer.SetBytesFrom_CB_LLArray(prefs))
        return nullptr;
    length = buffer.GetSize();
    return buffer.Lock();
}

short ZIM_ReadPreferencesFromMainApp(COS_ZIMMain* app)
{
    if (app == nullptr)
        return 0;
    auto* provider = static_cast<IOS_PreferenceProvide*>(ZIM_CreateObject(kZIMObjPreferenceProvide, nullptr));
    if (provider == nullptr)
        return 0;
    long length = 0;
    void* bytes = provider->GetPreferenceFromModule(app->AppGetDevID(), length);
    if (bytes != nullptr && length > 0) {
        CTmpHandle copy(bytes, length);
        CB_LLArray* container = copy.GetBytesAs_CB_LLArray();
        if (container != nullptr)
            app->SetPreferences(container);
    }
    provider->Release();
    return 0;
}
