// fuzz_logging_config.cpp — feeds bytes to the log appender as the text of its configuration
// file ":PREF:LOGGING.config" (read by the profile reader from memory, as the file reader
// hands it its bytes), then writes a few lines and value dumps through whatever log that
// configuration opened, and closes it again. The special folders are a private temporary
// folder of the process; only an input that opens the log writes a file.
#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <Carbon/Carbon.h>
#include "testing.h"

#include "foundation/UB_LLArray.h"
#include "foundation/UOS_Handle.h"
#include "platform/UOS_ZIMMainLogging.h"
#include "foundation/UString.h"
#include "foundation/ZIM_FileTools.h"
#include "foundation/ZIM_FrameworkFolders.h"
#include "QMExtensions.h"

namespace {

std::string gPosixFolder;
std::string gColonFolder;

void Folder(CString& out)
{
    out.Set(const_cast<char*>(gColonFolder.c_str()));
}

// Removes what one input left in the private folder: the configuration, the log and its
// numbered alternatives, the value dumps (and side files of any of them).
void CleanFolder()
{
    DIR* dir = opendir(gPosixFolder.c_str());
    if (dir == nullptr)
        return;
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir))
        if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
            names.push_back(entry->d_name);
    closedir(dir);
    for (const std::string& name : names)
        unlink((gPosixFolder + "/" + name).c_str());
}

void RemoveFolder()
{
    CleanFolder();
    rmdir(gPosixFolder.c_str());
}

bool SetUpFolders()
{
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/qmfuzzlog-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        return false;
    char colon[4096];
    if (QMPosixToColonPath(pattern.c_str(), colon, sizeof colon) != noErr)
        return false;
    gPosixFolder = pattern;
    gColonFolder = colon;
    atexit(RemoveFolder);
    qm_testing::SkipDiskSync(true);   // every log line flushes; the disk need not wait for it
    static ZIM_FrameworkFolders folders = {};
    folders.preferencesFolder = Folder;
    folders.temporaryFolder = Folder;
    ZIM_SetFrameworkFolders(&folders);
    return true;
}

class FuzzOwner : public COS_ZIMMainLogging::Owner {
public:
    char* LoggingApplicationName() override { return const_cast<char*>("Fuzz"); }
    long LoggingProductNumber() override { return 1; }
    short LoggingLoaderVersion(long*, long*, long*) override { return 0; }
    CB_LLArray* LoggingPreferences() override { return nullptr; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = SetUpFolders();
    if (!ready)
        return 0;

    // The key FILE may name any path; a fuzzer must not create files all over the disk, so
    // every "FILE" in the input is spelt differently and the log stays in the private folder
    // (its default path). Everything else of the input is read as it stands.
    std::string config(reinterpret_cast<const char*>(data), size);
    for (size_t i = 0; i + 4 <= config.size(); ++i) {
        if ((config[i] | 0x20) == 'f' && (config[i + 1] | 0x20) == 'i' && (config[i + 2] | 0x20) == 'l' &&
            (config[i + 3] | 0x20) == 'e')
            config[i + 1] = 'X';
    }
    config = config.substr(0, config.find('\0'));   // a text read from a file ends at a NUL byte
    CString raw(const_cast<char*>(config.c_str())), text;
    if (ZIM_ReadIniText(raw, text) != 0)
        return 0;

    bool opened = false;
    {
        FuzzOwner owner;
        COS_ZIMMainLogging appender(&owner);
        appender.ApplyConfiguration(text);
        opened = appender.LogActive() != 0;
        if (opened) {
            appender.Append(0x802, const_cast<char*>("process"), 2, const_cast<char*>("file"), 1,
                            const_cast<char*>("Method"), const_cast<char*>("entry\t%s%n"));
            appender.Append(0x8, const_cast<char*>("p"), 0x80000000L, const_cast<char*>(""), -1, nullptr, nullptr);
            appender.Append(0x1004, nullptr, 4, nullptr, 123456, const_cast<char*>("Method"), const_cast<char*>("\r\n"));
            CB_LLArray container;
            container.AddInt32(1, 2);
            appender.DumpValue(2, const_cast<char*>("p"), kZIMLogDump_Container, &container);
            CTmpHandle bytes(const_cast<char*>("abc"), 3);
            appender.DumpValue(2, const_cast<char*>("p"), kZIMLogDump_Handle, &bytes);
            appender.WriteEndInfo();
        }
    }
    if (opened)
        CleanFolder();
    return 0;
}
