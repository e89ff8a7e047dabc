// fuzz_preferences_file.cpp — the preferences file with any content, read as the application
// object reads it at start-up (sub-arrays made sure of, a damaged file kept aside), then what
// the content feeds: the debug-log switch, the container's values as the log's value dump
// writes them, and the file written back at the end. Oracle: nothing reads or writes out of
// bounds; a file that was not read whole is kept aside byte for byte before anything writes
// over it; a file that was read whole and written back reads again to the same container.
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

// Whether the last run left a damaged file kept aside, which this run must not find.
bool gKeptAside = false;

void Remove()
{
    unlink((gFolder + "/FuzzPrefs.prf").c_str());
    unlink((gFolder + "/FuzzPrefs.prf.damaged").c_str());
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
    // The file is written over below; only a damaged file kept aside by the last run goes.
    if (gKeptAside)
        unlink((gFolder + "/FuzzPrefs.prf.damaged").c_str());
    gKeptAside = false;
    // A damaged file is reported in an alert, which the stand-in records; the record of
    // earlier runs would only grow, and every run that added to it would look like a leak.
    qm_testing::ResetAlerts();
    std::string input(reinterpret_cast<const char*>(data), size);
    std::string prefs = gFolder + "/FuzzPrefs.prf";
    if (!QM_FuzzWriteFile(prefs, data, size))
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
        std::string aside = QM_FuzzReadFile(prefs + ".damaged", kept);
        gKeptAside = kept;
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
                // The file's reader has read this run's input already: what it wrote is read
                // from its bytes, which costs a third of the system calls of a read by path.
                bool there = false;
                std::string bytes = QM_FuzzReadFile(prefs, there);
                CB_LLArray again;
                if (!there || !QM_FuzzReadContainer(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), again) ||
                    QM_FuzzStreamBytes(again) != before)
                    __builtin_trap();   // what is written back reads again as it was held
            } else if (!kept) {
                bool there = false;
                if (QM_FuzzReadFile(prefs, there) != input || !there)
                    __builtin_trap();   // a refused write leaves the file alone
            }
        }
    }
    return 0;
}
