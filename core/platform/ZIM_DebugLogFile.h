// ZIM_DebugLogFile.h — the debug log's file ":TEMP:<application name>_Log.txt": opened at
// start-up when the preferences switch it on, with its information blocks (system values,
// the host's module folder), and the dump of the preferences into it.
#pragma once

class CString;

// Opens the log when the application object's preferences switch it on: 0 (also when off or
// when there is no application object), or the error of opening or truncating the file (the
// log stays closed). A link where the file goes is refused (-37).
short __Create__Debug_Log();
// Closes the log file; 0.
short __Stopp__Debug_Log();
// The preferences container into the log, without the database login defaults (sub-array
// -4), which may hold passwords.
void __DumpPreferences();
void __WindowsInfo();    // the system-information block
void __ListXTension();   // the folder-list block of the host's module folder
void __LogXTensionInfo();
void __DumpMemoryList();
void __DumpMemoryList__();
void GetWindowsErrorString(long code, CString& text);

// The system values of the information block: the system version code (as 0x1058 stands for
// 10.5.8), the machine type and the physical memory in megabytes. Taken from uname and
// sysconf unless a test sets them.
struct ZIM_SystemValues {
    long systemVersion;
    long machineType;
    long memoryMB;
};
ZIM_SystemValues ZIM_GetSystemValues();
void ZIM_SetSystemValuesForTesting(const ZIM_SystemValues* values);  // null: the real ones
