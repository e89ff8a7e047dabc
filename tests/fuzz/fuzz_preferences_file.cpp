// fuzz_preferences_file.cpp — the preferences file with any content, read as the application
// object reads it at start-up (sub-arrays made sure of, a damaged file kept aside), then what
// the content feeds: the debug-log switch, the container's values as the log's value dump
// writes them, and the file written back at the end. Oracle: nothing reads or writes out of
// bounds; a file that was not read whole is kept aside byte for byte before anything writes
// over it; a file that was read whole and written back reads again to the same container.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <Carbon/Carbon.h>
#include "testing.h"

#include "foundation/UB_LLArray.h"
#include "foundation/UString.h"
#include "platform/UOS_ZIMMain.h"
#include "fuzz_container_input.h"
#include "fuzz_folder.h"

namespace {

std::string gFolder;
std::string gColonFolder;

void Clean()
{
    unlink((gFolder + "/FuzzPrefs.prf").c_str());
    unlink((gFolder + "/FuzzPrefs.prf.damaged").c_str());
}

void Remove()
{
    Clean();
    rmdir(gFolder.c_str());
}

bool SetUp()
{
    if (!QM_FuzzMakeFolder("qmfuzzprefs", gFolder, gColonFolder))
        return false;
    atexit(Remove);
    qm_testing::SkipDiskSync(true);   // every run writes the file twice; the disk need not wait
    return true;
}

// The file's bytes through plain descriptors: a stdio stream would take a buffer of its own
// for every file, twice a run.
std::string ReadAll(const std::string& path, bool& found)
{
    std::string bytes;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    found = fd >= 0;
    if (fd < 0)
        return bytes;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<size_t>(n));
    close(fd);
    return bytes;
}

bool WriteAll(const std::string& path, const uint8_t* data, size_t size)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool whole = true;
    for (size_t done = 0; done < size && whole;) {
        ssize_t n = write(fd, data + done, size - done);
        whole = n > 0;
        done += whole ? static_cast<size_t>(n) : 0;
    }
    return close(fd) == 0 && whole;
}

class FuzzApp : public COS_ZIMMain {
public:
    FuzzApp()
    {
        mAppName.Set(const_cast<char*>("FuzzPrefs"));
        mPrefFolder.Set(const_cast<char*>(gColonFolder.c_str()));
        mTmpFolder.Set(const_cast<char*>(gColonFolder.c_str()));
    }
    // The file has been written back already: writing it again at the end would write the
    // same container the same way a second time.
    void WrittenBack() { mWritePrefsAtEnd = 0; }
    // A run starts as a new object would: a damaged file of an earlier run that could not be
    // kept aside says nothing about this run's file. Reading replaces the container.
    void StartRun() { mKeepPrefFile = 0; }
};

}  // namespace

// The application object's product entry; the target makes its own object.
short ZIM_CreateAppMain()
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = SetUp();
    if (!ready || size > 8192)
        return 0;   // a preferences file of a few items says all a large one does, faster
    Clean();
    // A damaged file is reported in an alert, which the stand-in records; the record of
    // earlier runs would only grow, and every run that added to it would look like a leak.
    qm_testing::ResetAlerts();
    std::string input(reinterpret_cast<const char*>(data), size);
    std::string prefs = gFolder + "/FuzzPrefs.prf";
    if (!WriteAll(prefs, data, size))
        return 0;
    gZIM_StreamFlags = 0;

    {
        // One object for the process: making and ending it (the application folder looked up,
        // the temporary database deleted) is the same every run and has nothing of the input.
        static FuzzApp& app = *new FuzzApp();
        app.StartRun();
        app.ReadXTPref();
        app.IsLogFileOn();
        bool kept = false;
        std::string aside = ReadAll(prefs + ".damaged", kept);
        if (kept && aside != input)
            __builtin_trap();   // the damaged file is kept as it was
        CB_LLArray* container = app.GetPreferences();
        if (container != nullptr) {
            container->DumpToFile(const_cast<char*>((gColonFolder + ":dump").c_str()));
            gZIM_StreamFlags = 0;
            std::vector<unsigned char> before = QM_FuzzStreamBytes(*container);
            short written = app.WritePrefFileData();
            app.WrittenBack();
            if (written == 0) {
                CB_LLArray again;
                gZIM_StreamFlags = 0;
                if (again.ReadFromFile(const_cast<char*>((gColonFolder + ":FuzzPrefs.prf").c_str())) != 0 ||
                    QM_FuzzStreamBytes(again) != before)
                    __builtin_trap();   // what is written back reads again as it was held
            } else if (!kept) {
                bool there = false;
                if (ReadAll(prefs, there) != input || !there)
                    __builtin_trap();   // a refused write leaves the file alone
            }
        }
    }
    return 0;
}
