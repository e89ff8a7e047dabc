// UOS_PreferenceProvide.h — COS_PreferenceProvide, the main instance's side of the module
// preferences (a member of the application object): the preferences stored for a module
// core under sub-array -8 → its developer identifier, item 0, in container stream form; and
// the functions that collect the plug-ins' preferences there, write an instance's own
// preferences in that form and give a module instance its preferences from its main one.
#pragma once

#include "IOS_PreferenceProvide.h"
#include "foundation/UOS_Handle.h"

class COS_ZIMMain;

class COS_PreferenceProvide : public IOS_PreferenceProvide {
public:
    explicit COS_PreferenceProvide(COS_ZIMMain& app) : mApp(app) {}
    COS_PreferenceProvide(const COS_PreferenceProvide&) = delete;
    COS_PreferenceProvide& operator=(const COS_PreferenceProvide&) = delete;
    ~COS_PreferenceProvide() = default;

    void Release() override {}  // a member: nothing to end
    void* GetPreferenceFromModule(long devId, long& length) override;

private:
    COS_ZIMMain& mApp;
    CTmpHandle mCopy;  // the bytes handed out by the last call
};

// Every plug-in's preferences (its WriteModulePreferences) into sub-array -8 → its developer
// identifier, item 0, in load order. kZIMErr_Missing (29002) without sub-array -8, else 0.
short ZIM_CollectPluginPreferences(COS_ZIMMain* app);
// The instance's preferences container in stream form, in the application object's buffer
// (valid until the next call); null with length 0 without a container or when it cannot be
// written.
void* ZIM_WriteModulePreferences(COS_ZIMMain* app, long& length);
// A module instance's preferences from its main instance (object 40); gives the application
// object a container when the main instance holds preferences for it. 0.
short ZIM_ReadPreferencesFromMainApp(COS_ZIMMain* app);
