// fuzz_logging_config.cpp — feeds bytes to the log appender as the text of its configuration
// file ":PREF:LOGGING.config" (read by the profile reader from memory, as the file reader
// hands it its bytes), then writes a few lines and value dumps through whatever log that
// configuration opened, and closes it again. Bytes after a NUL are the preferences file's
// content: the container the appender keeps the database logins of out of every dump, and
// whose values are dumped. The special folders are a private temporary folder of the process
// (on a memory file system where there is one); the log and the dump files keep their names
// from input to input, so an input that opens the log rewrites the same few files.
//
// Oracle: nothing reads or writes out of bounds; the logins sub-array and what it holds are
// never dumped, and the preferences dumped in their binary form read back with one logins
// sub-array fewer than they hold.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <Carbon/Carbon.h>
#include "testing.h"

#include "foundation/UB_LLArray.h"
#include "foundation/UOS_Handle.h"
#include "foundation/UString.h"
#include "foundation/UX_LLTypeBase.h"
#include "foundation/ZIM_FileTools.h"
#include "foundation/ZIM_FrameworkFolders.h"
#include "platform/UOS_ZIMMainLogging.h"
#include "fuzz_container_input.h"
#include "fuzz_folder.h"

namespace {

std::string gPosixFolder;
std::string gColonFolder;

// The log is emptied once it passes this size; it is never removed between inputs.
constexpr off_t kLogBudget = 64 * 1024;

void Folder(CString& out)
{
    out.Set(const_cast<char*>(gColonFolder.c_str()));
}

// At the end: the log and the value dumps (numbered from 1 in hexadecimal; an input makes
// fewer than 16).
void RemoveFolder()
{
    unlink((gPosixFolder + "/LOGGING.csv").c_str());
    for (int n = 1; n < 16; ++n)
        for (const char* suffix : {"bin", "txt"}) {
            char name[32];
            snprintf(name, sizeof name, "/LOG_VALUE_%x.%s", n, suffix);
            unlink((gPosixFolder + name).c_str());
        }
    rmdir(gPosixFolder.c_str());
}

bool SetUpFolders()
{
    if (!QM_FuzzMakeFolder("qmfuzzlog", gPosixFolder, gColonFolder))
        return false;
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
    explicit FuzzOwner(CB_LLArray* preferences) : mPreferences(preferences) {}
    char* LoggingApplicationName() override { return const_cast<char*>("Fuzz"); }
    long LoggingProductNumber() override { return 1; }
    short LoggingLoaderVersion(long*, long*, long*) override { return 0; }
    CB_LLArray* LoggingPreferences() override { return mPreferences; }

private:
    CB_LLArray* mPreferences;
};

// Top-level sub-arrays with the logins' identifier.
long CountLogins(CB_LLArray& container)
{
    long n = 0;
    for (CB_LLItem* item = container.GetFirst(); item != nullptr; item = item->GetNext()) {
        CX_LLTypeBase* typed = static_cast<CX_LLTypeBase*>(item);
        if (typed->GetType() == kZIMTag_Array && typed->GetID() == kZIMPrefs_DatabaseLogins)
            ++n;
    }
    return n;
}

// The preferences' value dumps: the whole container first (so its binary dump is the first
// dump file of the log just opened), then the logins and the first sub-array inside them,
// which are withheld, then the first few other sub-arrays.
void DumpPreferences(COS_ZIMMainLogging& appender, CB_LLArray& preferences)
{
    long logins = CountLogins(preferences);
    bool binary = (appender.GetMode() & kZIMLogMode_DumpContainer) != 0 &&
                  (appender.GetSourceTypeMask() & kZIMLogSource_Default) != 0;
    short err = appender.DumpValue(kZIMLogSource_Default, const_cast<char*>("prefs"), kZIMLogDump_Container,
                                   &preferences);
    if (binary && err == 0 && logins > 0) {
        CB_LLArray again;
        gZIM_StreamFlags = 0;
        if (again.ReadFromFile(const_cast<char*>((gColonFolder + ":LOG_VALUE_1.bin").c_str())) == 0 &&
            CountLogins(again) != logins - 1)
            __builtin_trap();   // the dump carried the database logins
    }
    if (CB_LLArray* inside = preferences.GetAsArray(kZIMPrefs_DatabaseLogins)) {
        if (appender.DumpValue(kZIMLogSource_Default, const_cast<char*>("logins"), kZIMLogDump_Container, inside) != 0)
            __builtin_trap();   // withheld without an error
        for (CB_LLItem* item = inside->GetFirst(); item != nullptr; item = item->GetNext()) {
            CX_LLTypeBase* typed = static_cast<CX_LLTypeBase*>(item);
            if (typed->GetType() != kZIMTag_Array)
                continue;
            CB_LLArray* login = static_cast<CX_LLArray*>(typed)->GetPayload()->Get();
            if (appender.DumpValue(kZIMLogSource_Default, const_cast<char*>("login"), kZIMLogDump_Container, login) != 0)
                __builtin_trap();
            break;
        }
    }
    int others = 0;
    for (CB_LLItem* item = preferences.GetFirst(); item != nullptr && others < 2; item = item->GetNext()) {
        CX_LLTypeBase* typed = static_cast<CX_LLTypeBase*>(item);
        if (typed->GetType() != kZIMTag_Array || typed->GetID() == kZIMPrefs_DatabaseLogins)
            continue;
        ++others;
        appender.DumpValue(kZIMLogSource_Default, const_cast<char*>("part"), kZIMLogDump_Container,
                           static_cast<CX_LLArray*>(typed)->GetPayload()->Get());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = SetUpFolders();
    if (!ready)
        return 0;

    std::string all(reinterpret_cast<const char*>(data), size);
    size_t zero = all.find('\0');
    // The key FILE may name any path; a fuzzer must not create files all over the disk, so
    // every "FILE" in the configuration is spelt differently and the log stays in the private
    // folder (its default path). Everything else of the input is read as it stands.
    std::string config = all.substr(0, zero);   // a text read from a file ends at a NUL byte
    for (size_t i = 0; i + 4 <= config.size(); ++i) {
        if ((config[i] | 0x20) == 'f' && (config[i + 1] | 0x20) == 'i' && (config[i + 2] | 0x20) == 'l' &&
            (config[i + 3] | 0x20) == 'e')
            config[i + 1] = 'X';
    }
    CString raw(const_cast<char*>(config.c_str())), text;
    if (ZIM_ReadIniText(raw, text) != 0)
        return 0;

    CB_LLArray preferences;
    bool hasPreferences = zero != std::string::npos &&
                          QM_FuzzReadContainer(data + zero + 1, size - zero - 1, preferences);

    bool opened = false;
    {
        FuzzOwner owner(hasPreferences ? &preferences : nullptr);
        COS_ZIMMainLogging appender(&owner);
        appender.ApplyConfiguration(text);
        opened = appender.LogActive() != 0;
        if (opened) {
            if (hasPreferences)
                DumpPreferences(appender, preferences);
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
    struct stat log;
    if (opened && stat((gPosixFolder + "/LOGGING.csv").c_str(), &log) == 0 && log.st_size > kLogBudget)
        truncate((gPosixFolder + "/LOGGING.csv").c_str(), 0);
    return 0;
}
