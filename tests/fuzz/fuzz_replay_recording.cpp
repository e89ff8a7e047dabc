// Fuzz target: the replay back end over any recording in the container stream form (plain or
// scrambled). The bytes are read as a container, the replay index is built from it in an
// SQLite database of the target's own, and every recorded command is run once through the
// replay connection in recording order, its rows and values read in every form. Checks: each
// command is answered by its own entry (0 exactly when the entry holds an int32 column count,
// else 29007), with as many rows as the entry holds and no value beyond them; the index ends
// empty-handed for a command it has answered.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <Carbon/Carbon.h>
#include <sqlite3.h>

#include "database/UZIMdb_DebugDataArrayFile.h"
#include "database/UZIMdb_DebugDataArrayHelp.h"
#include "database/UZIMdb_SQLite3.h"
#include "database/ZIMdb_Recorders.h"
#include "foundation/UB_LLArray.h"
#include "foundation/UString.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "QMExtensions.h"
#include "fuzz_container_input.h"
#include "fuzz_folder.h"

namespace {

std::string gFolder;

void RemoveFolder()
{
    if (gFolder.empty())
        return;
    unlink((gFolder + "/index.db").c_str());
    rmdir(gFolder.c_str());
}

// The index's database, made once per process in a folder of its own, on a memory file
// system where the machine has one, and with its journal in memory and no waits for the
// disk: every run rebuilds the index, and nothing of it must outlive the process. No other
// process opens it, so the connection keeps its lock: each statement then neither takes and
// gives back file locks nor checks whether the file changed under it.
CZIMdb_SQLite3* IndexDatabase()
{
    static CZIMdb_SQLite3* db = nullptr;
    if (db != nullptr)
        return db;
    // Set before SQLite starts. Only this thread uses SQLite, so it takes no locks. The index's
    // pages come from one block of the process's own: every run makes and drops a table, and
    // pages taken from the heap one by one would each be allocated, filled and given back
    // again by the address checker.
    sqlite3_config(SQLITE_CONFIG_SINGLETHREAD);
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);   // nobody asks for its memory figures
    int header = 0;
    if (sqlite3_config(SQLITE_CONFIG_PCACHE_HDRSZ, &header) == SQLITE_OK) {
        static constexpr int kPages = 512;
        static constexpr int kPageBytes = 4096;
        static std::vector<unsigned char> pages;
        int slot = (kPageBytes + header + 7) / 8 * 8;
        pages.resize(static_cast<size_t>(slot) * kPages);
        sqlite3_config(SQLITE_CONFIG_PAGECACHE, pages.data(), slot, kPages);
    }
    std::string colonFolder;
    if (!QM_FuzzMakeFolder("fuzz-replay", gFolder, colonFolder))
        abort();
    atexit(RemoveFolder);
    char colon[4096];
    if (QMPosixToColonPath((gFolder + "/index.db").c_str(), colon, sizeof colon) != noErr)
        abort();
    std::string profile = std::string("[Login]\rTCPIP=") + colon + "\rPort=create\r";
    CString text(const_cast<char*>(profile.c_str()));
    db = new CZIMdb_SQLite3(0);
    if (db->doDBLogin(const_cast<char*>(""), const_cast<char*>(""), &text) != 0 ||
        db->Execf(const_cast<char*>("PRAGMA journal_mode=MEMORY")) != 0 ||
        db->Execf(const_cast<char*>("PRAGMA synchronous=OFF")) != 0 ||
        db->Execf(const_cast<char*>("PRAGMA locking_mode=EXCLUSIVE")) != 0 ||
        db->Execf(const_cast<char*>("PRAGMA secure_delete=OFF")) != 0)
        abort();
    return db;
}

long CountRows(CB_LLArray* entry)
{
    long rows = 0;
    entry->SetupNextItem();
    while (entry->NextCB_LLArray(kRecRow, nullptr) != nullptr)
        ++rows;
    return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CB_LLArray recording;
    if (!QM_FuzzReadContainer(data, size, recording))
        return 0;
    gDataArrayHelp.SetDatabase(IndexDatabase());
    if (gDataArrayHelp.InitDynamicDataBase(&recording) != 0)
        abort();   // an index of a container that was read always builds

    CZIMdb_DebugDataArrayFile replay(0);
    recording.SetupNextItem();
    while (CB_LLArray* entry = recording.NextCB_LLArray(kRecCommand, nullptr)) {
        std::string command = entry->GetAsChar(kRecCommandText);
        bool answerable = entry->GetAsInt32(kRecColumnCount) != nullptr;
        replay.SendCmd(command.data());
        short code = replay.ExecCmd();
        if (code != (answerable ? 0 : kZIMErr_NotSupported))
            abort();
        long want = answerable ? CountRows(entry) : 0;
        long rows = 0;
        while (replay.NextRow() == 0) {
            if (++rows > want)
                abort();
            long columns = replay.GetMaxColCount();
            for (long c = 0; c <= (columns < 0 || columns > 8 ? 8 : columns); ++c) {
                CString text;
                long number = 0;
                char buffer[16];
                long room = sizeof buffer;
                switch (c % 3) {
                case 0: replay.GetCurColAsString(text); break;
                case 1: replay.GetCurColAsLong(number); break;
                default: replay.GetCurColAsChar(buffer, room); if (room >= static_cast<long>(sizeof buffer)) abort();
                }
            }
        }
        if (rows != want)
            abort();
    }
    gDataArrayHelp.Dispose();
    return 0;
}
