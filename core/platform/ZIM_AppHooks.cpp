// ZIM_AppHooks.cpp — the installed hook points of the application object and their defaults,
// which stand in while a service is not installed: nothing to configure, load, open or close
// (the update download, whose class is the platform's own, is released; the debug log, the
// version records and the module preferences are the platform's own).
#include "platform/ZIM_AppHooks.h"

#include "IOS_HttpDownload.h"
#include "foundation/UString.h"
#include "foundation/ZIM_HookTable.h"
#include "platform/IMAC_LoadModule.h"
#include "platform/UOS_PreferenceProvide.h"
#include "platform/ZIM_DebugLogFile.h"
#include "platform/ZIM_GetVersion.h"

namespace {

// The product name of the framework's version records: only when the version record is
// there and names the product, so the product's own name is never replaced by nothing.
short ReadVersionName(CString& name)
{
    short err = ZIM_GetVersion(1, nullptr, nullptr, nullptr, nullptr);
    if (err != 0)
        return err;
    CString found;
    found.Set(const_cast<char*>(""));
    ZIM_GetDetailVersionCStr(&found, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (found.Len() == 0)
        return -192;  // resNotFound
    name.Set(found.Get());
    return 0;
}

short StartDebugLog(COS_ZIMMain*)
{
    return __Create__Debug_Log();
}

void DumpPreferences(COS_ZIMMain*)
{
    __DumpPreferences();
}

void NoDatabase(CZIMdb*) {}

CZIMdb* NoTemporaryDatabase()
{
    return nullptr;
}

void ReleaseDownload(IOS_HttpDownload* download)
{
    download->Release();
}

IOS_Dlog* NoDialog(COS_ZIMMain*, long, long, const long*)
{
    return nullptr;
}

void NoDialogs(COS_ZIMMain*) {}

short ReadCoreVersion(unsigned short& major, unsigned short& minor, unsigned short& bugFix, unsigned short& release)
{
    return ZIM_GetVersion(1, &major, &minor, &bugFix, &release);
}

const ZIM_AppHooks kDefaults = {
    ReadVersionName, ZIM_LoadPlugins, ZIM_CollectPluginPreferences, ZIM_UnloadPlugin, ZIM_ReadPreferencesFromMainApp,
    ZIM_WriteModulePreferences,
    StartDebugLog,   DumpPreferences,    NoTemporaryDatabase, NoDatabase, ReleaseDownload, NoDialog,       NoDialogs,
    ReadCoreVersion,
};

ZIM_AppHooks gHooks = kDefaults;

}  // namespace

void ZIM_SetAppHooks(const ZIM_AppHooks* hooks)
{
    using H = ZIM_AppHooks;
    ZIM_InstallHooks(gHooks, kDefaults, hooks, &H::readVersionName, &H::loadPlugins, &H::collectPluginPreferences,
                     &H::unloadPlugin, &H::readPreferencesFromMainApp, &H::writeModulePreferences, &H::startDebugLog,
                     &H::dumpPreferences, &H::openTemporaryDatabase, &H::closeTemporaryDatabase,
                     &H::releaseUpdateDownload, &H::openDialog, &H::closeAllDialogs, &H::readCoreVersion);
}

const ZIM_AppHooks& ZIM_GetAppHooks()
{
    return gHooks;
}
