// ZIM_DebugLogFile.cpp — the debug log's file and the blocks written into it.
#include "platform/ZIM_DebugLogFile.h"

#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>

#include "IOS_FolderIterator.h"
#include "ZIM_ObjectIds.h"
#include "foundation/UB_LLArray.h"
#include "foundation/UB_LLMgrDebug.h"
#include "foundation/UFile.h"
#include "foundation/UPushResFile.h"
#include "foundation/UString.h"
#include "foundation/UZIM_DebugLog.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "foundation/ZIM_Format.h"
#include "foundation/ZIM_ObjectFactory.h"
#include "foundation/ZIM_globale.h"
#include "platform/UOS_ZIMMain.h"

namespace {

const char* const kSourceFile = "zim3/Zim/ZIMBasic/ZIM_globale";
const char kRule[] = "####################################################";  // 52
constexpr long kPrefsDatabaseLogins = -4;

CFile* gLogFile = nullptr;
CB_LLMgrDebug* gAllocList = nullptr;
bool gHaveTestValues = false;
ZIM_SystemValues gTestValues = {};

void CloseLog()
{
    ZIM_CloseDebugLogSink();
    if (gLogFile != nullptr) {
        gLogFile->Close();
        delete gLogFile;
        gLogFile = nullptr;
    }
    delete gAllocList;
    gAllocList = nullptr;
}

// Every piece is written and flushed at once. A write that fails closes the log and is
// reported once; nothing is tried again.
void WriteToFile(const char* text)
{
    if (gLogFile == nullptr || text == nullptr)
        return;
    CString piece(const_cast<char*>(text));
    short result = gLogFile->Write(piece);
    if (result == 0)
        result = gLogFile->Flush();
    if (result != 0) {
        CloseLog();
        ZIM_AddWarningf(kSourceFile, __LINE__, result, 0, "The debug log could not be written; it is closed.");
    }
}

void Info(const char* text, long line)
{
    ZIM_WriteErrorLog("INFO: \"%s\" in File: %s Line: %ld%s", text, kSourceFile, line, ZIM_LINE_END);
}

void BlockHeader(const char* title)
{
    ZIM_WriteErrorLog("%s", ZIM_LINE_END);
    ZIM_WriteErrorLog("%s%s", kRule, ZIM_LINE_END);
    ZIM_WriteErrorLog("%s%s", title, ZIM_LINE_END);
    ZIM_WriteErrorLog("%s%s", kRule, ZIM_LINE_END);
    ZIM_WriteErrorLog("%s", ZIM_LINE_END);
}

// Whether path (a framework colon path) is a symbolic link on disk.
bool IsLink(CString& path)
{
    CString posix(path);
    posix.SetEncoding(kZIMEncoding_MacRoman);
    if (posix.ConvertMacPathToUnix(kCFURLHFSPathStyle, 0) != 0 || posix.Get() == nullptr)
        return false;
    struct stat info;
    return lstat(posix.Get(), &info) == 0 && S_ISLNK(info.st_mode);
}

}  // namespace

ZIM_SystemValues ZIM_GetSystemValues()
{
    if (gHaveTestValues)
        return gTestValues;
    ZIM_SystemValues values = {0, 0, 0};
    struct utsname name;
    if (uname(&name) == 0) {
        // "6.1.0-18-amd64" gives 0x610: one hexadecimal digit per part, as the system
        // version codes are written.
        unsigned major = 0, minor = 0, bugFix = 0;
        std::sscanf(name.release, "%u.%u.%u", &major, &minor, &bugFix);
        values.systemVersion = static_cast<long>((major << 8) | ((minor > 15 ? 15 : minor) << 4) |
                                                 (bugFix > 15 ? 15 : bugFix));
    }
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0)
        values.memoryMB = static_cast<long>((static_cast<long long>(pages) * pageSize) / (1024 * 1024));
    return values;
}

void ZIM_SetSystemValuesForTesting(const ZIM_SystemValues* values)
{
    gHaveTestValues = values != nullptr;
    if (values != nullptr)
        gTestValues = *values;
}

short __Create__Debug_Log()
{
    COS_ZIMMain* app = gOS_ZIMMainPtr;
    if (app == nullptr || gLogFile != nullptr)
        return 0;
    CPushResFile frameworkResources(app->GetResNum());
    if (!app->IsLogFileOn())
        return 0;
    CString path;
    ZIM_Sprintf(path, const_cast<char*>(":TEMP:%NAME_Log.txt"));
    // The name is known in advance: a link planted there is not followed.
    if (IsLink(path))
        return ZIM_Fail(bdNamErr);
    CFile* file = new (std::nothrow) CFile(path.Get());
    if (file == nullptr)
        return 0;
    file->Create(const_cast<char*>("ZIM2"), const_cast<char*>("TEXT"));
    short result = file->Open(kZIMPerm_ReadWrite);
    if (result == 0)
        result = file->SetEOF(0);
    if (result != 0) {
        delete file;
        return result;
    }
    gLogFile = file;
    ZIM_OpenDebugLogSink(WriteToFile);
    ZIM_SetErrorLogSpaces(0);

    ZIM_WriteErrorLog("INFO: \"");
    ZIM_WriteErrorLog("Logfile created %TIME");
    ZIM_WriteErrorLog("\" in File: %s Line: %ld%s", kSourceFile, 106L, ZIM_LINE_END);
    Info("Allocation List creating...", 108);
    gAllocList = new (std::nothrow) CB_LLMgrDebug();
    ZIM_WriteErrorLog("INFO: \"");
    ZIM_WriteErrorLog("Allocation List creating %s.", gAllocList != nullptr ? "OK" : "failed");
    ZIM_WriteErrorLog("\" in File: %s Line: %ld%s", kSourceFile, 110L, ZIM_LINE_END);

    __WindowsInfo();
    __ListXTension();
    ZIM_WriteErrorLog("%s", ZIM_LINE_END);
    ZIM_WriteErrorLog("%s%s", kRule, ZIM_LINE_END);
    ZIM_WriteErrorLog("Trace XTension and Exception Handling%s", ZIM_LINE_END);
    ZIM_WriteErrorLog("%s%s", kRule, ZIM_LINE_END);
    ZIM_WriteErrorLog("%s", ZIM_LINE_END);
    return 0;
}

short __Stopp__Debug_Log()
{
    CloseLog();
    return 0;
}

void __WindowsInfo()
{
    if (!ZIM_IsDebugLogOpen())
        return;
    BlockHeader("Operating System Version");
    ZIM_SystemValues values = ZIM_GetSystemValues();
    ZIM_WriteErrorLog("MacOS Version [%lx]%s", values.systemVersion, ZIM_LINE_END);
    ZIM_WriteErrorLog("Mac MachineType Version [%lx]%s", values.machineType, ZIM_LINE_END);
    ZIM_WriteErrorLog("Memory [%ld MB]%s", values.memoryMB, ZIM_LINE_END);
}

void __ListXTension()
{
    if (!ZIM_IsDebugLogOpen())
        return;
    BlockHeader("Folder List");
    const char* folder = nullptr;
    switch (COS_ZIMMain::GetApplicationType()) {
    case 1:
        folder = ":";
        break;
    case 2:
        folder = ":XTension:";
        break;
    case 3:
        folder = ":Plug-Ins:";
        break;
    default:
        return;
    }
    auto* entries = static_cast<IOS_FolderIterator*>(ZIM_CreateObject(kZIMObjFolderIterator, nullptr));
    if (entries == nullptr)
        return;
    entries->Init(const_cast<char*>(folder), 3);
    while (entries->NextEntry())
        ZIM_WriteErrorLog("%s%s", entries->GetEntryPath(), ZIM_LINE_END);
    entries->Release();
}

void __DumpPreferences()
{
    COS_ZIMMain* app = gOS_ZIMMainPtr;
    if (!ZIM_IsDebugLogOpen() || gLogFile == nullptr || app == nullptr || app->GetPreferences() == nullptr)
        return;
    BlockHeader("Preference File of this XTension");
    CB_LLArray* copy = new (std::nothrow) CB_LLArray();
    if (copy == nullptr)
        return;
    copy->Set(app->GetPreferences());
    copy->DeleteAllItems(kPrefsDatabaseLogins);
    copy->Dump(*gLogFile);
    gLogFile->Flush();
    delete copy;
    ZIM_WriteErrorLog("%s", ZIM_LINE_END);
    ZIM_WriteErrorLog("%s", ZIM_LINE_END);
}

void __LogXTensionInfo() {}
void __DumpMemoryList() {}
void __DumpMemoryList__() {}
void GetWindowsErrorString(long, CString&) {}
