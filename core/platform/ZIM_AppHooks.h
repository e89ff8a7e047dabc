// ZIM_AppHooks.h — the points where the application object reaches services whose classes
// come with other parts of the system: the version record, framework plug-ins, the debug
// log, the temporary database, the update download and the dialog manager. Each point is a
// function the owning part installs; until then the default does nothing (or answers
// "none"), so start-up and take-down run without them.
#pragma once

class CString;
class COS_ZIMMain;
class CZIMdb;
class IOS_Dlog;
class IOS_HttpDownload;
class IOS_LoadModule;

struct ZIM_AppHooks {
    // The application name of the framework's version record into name: 0 when the record
    // exists (name filled), non-zero when it does not (name untouched).
    short (*readVersionName)(CString& name);
    // LoadPlugins: load the framework plug-ins, adding each through AddPlugin.
    short (*loadPlugins)(COS_ZIMMain* app);
    // CollectPreferencesFromPlugins: store every plug-in's preferences into sub-array -8.
    short (*collectPluginPreferences)(COS_ZIMMain* app);
    // Unloads a plug-in's module and releases its loader object (take-down).
    void (*unloadPlugin)(IOS_LoadModule* loader);
    // A child instance's preferences from its main instance: may give the application object
    // a container (SetPreferences); one without still gets an empty container.
    short (*readPreferencesFromMainApp)(COS_ZIMMain* app);
    // WriteModulePreferences: this instance's preferences container in stream form.
    void* (*writeModulePreferences)(COS_ZIMMain* app, long& length);
    // __Create__Debug_Log: opens the debug log when the preferences switch it on.
    short (*startDebugLog)(COS_ZIMMain* app);
    // __DumpPreferences: writes the preferences container into the debug log.
    void (*dumpPreferences)(COS_ZIMMain* app);
    // Opens the temporary database (deleting its file first): a logged-in connection, or
    // null when it cannot be opened.
    CZIMdb* (*openTemporaryDatabase)();
    // Closes (logs out) and deletes the temporary database connection.
    void (*closeTemporaryDatabase)(CZIMdb* database);
    // Ends the download object of the last update check (by default its Release).
    void (*releaseUpdateDownload)(IOS_HttpDownload* download);
    // Opens a dialog through the dialog manager: params are long values ended by a 0 (the
    // first 0 ends the list). The dialog's interface, or null when none was opened.
    IOS_Dlog* (*openDialog)(COS_ZIMMain* app, long flags, long dialogId, const long* params);
    // Closes every open dialog (collected into a list first, then each closed).
    void (*closeAllDialogs)(COS_ZIMMain* app);
    // The core's version numbers from its version record: 0, or non-zero when there is no
    // record (every number 0 then).
    short (*readCoreVersion)(unsigned short& major, unsigned short& minor, unsigned short& bugFix,
                             unsigned short& release);
};

// Installs the hooks (copied); null, or a null member, returns that point to its default.
void ZIM_SetAppHooks(const ZIM_AppHooks* hooks);
// The installed hooks with every null member replaced by its default, so callers call
// each member as it stands.
const ZIM_AppHooks& ZIM_GetAppHooks();
