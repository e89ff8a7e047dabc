// ZIMdb_Hooks.cpp — the database layer's hook points and their defaults: the framework's
// simple alert for messages, the file-system service's chooser, a debugger break that only
// fires under a debugger, and no recorders.
#include "database/ZIMdb_Hooks.h"

#include <csignal>
#include <cstdio>
#include <cstring>

#include "foundation/UString.h"
#include "foundation/UWString.h"
#include "foundation/ZIM_GlobalHelpers.h"
#include "foundation/ZIM_HookTable.h"
#include "platform/IMAC_FileSystem.h"

namespace {

constexpr short kCautionAlert = 30000;
constexpr long kStopStyleBit = 0x100;   // error styles (258) get the caution icon

short AlertMessage(long style, const char* text)
{
    return AlertCStr((style & kStopStyleBit) != 0 ? kCautionAlert : 0, 0, 0, "%s", text != nullptr ? text : "");
}

short ChooseFile(CString& path, short listId, short promptIndex, short filterIndex)
{
    CString prompt(static_cast<long>(listId), static_cast<long>(promptIndex));
    CString filter(static_cast<long>(listId), static_cast<long>(filterIndex));
    CWString title, types, chosen;
    title.Set(prompt.Get());
    types.Set(filter.Get());
    IMAC_FileSystem chooser;
    // The chooser answers 1 also when the user cancelled; the path is empty then.
    if (!chooser.SelectFile(chosen.GetIOS_WString(), title.GetIOS_WString(), types.GetIOS_WString(), 0) ||
        chosen.Len() == 0)
        return 0;
    path.Set(chosen.GetASCII());
    path.SetEncoding(kZIMEncoding_MacRoman);
    return 1;
}

bool DebuggerAttached()
{
    FILE* status = fopen("/proc/self/status", "r");
    if (status == nullptr)
        return false;
    char line[256];
    long tracer = 0;
    while (fgets(line, sizeof line, status) != nullptr)
        if (strncmp(line, "TracerPid:", 10) == 0)
            tracer = atol(line + 10);
    fclose(status);
    return tracer != 0;
}

void BreakIfDebugged()
{
    if (DebuggerAttached())
        raise(SIGTRAP);
}


const ZIMdb_Hooks kDefaults = {AlertMessage, ChooseFile, BreakIfDebugged, nullptr, nullptr};
ZIMdb_Hooks gHooks = kDefaults;

}  // namespace

void ZIMdb_SetHooks(const ZIMdb_Hooks* hooks)
{
    // The recorder makers default to null: without them LOG_Enable answers 29015.
    ZIM_InstallHooks(gHooks, kDefaults, hooks, &ZIMdb_Hooks::message, &ZIMdb_Hooks::selectFile,
                     &ZIMdb_Hooks::debuggerBreak, &ZIMdb_Hooks::newFileRecorder, &ZIMdb_Hooks::newDatabaseRecorder);
}

const ZIMdb_Hooks& ZIMdb_GetHooks()
{
    return gHooks;
}
