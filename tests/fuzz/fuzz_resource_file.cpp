// fuzz_resource_file.cpp — feeds bytes to the Resource Manager as a resource file, then walks
// every type and resource: loads it, reads its facts and releases it again; window
// templates ('WIND') are also made into windows. The same bytes are also opened as a file by
// its path, read-only as a bundle opens its resources, and read and write, every resource
// marked changed so that closing writes the file anew. Oracle: the file by its path holds
// what the bytes in memory hold (or both are refused), and the file written holds the same
// resources again (type, number, name, attributes but the changed mark, and bytes), in order.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <Carbon/Carbon.h>

#include "fuzz_folder.h"

namespace {

struct Resource {
    ResType type = 0;
    ResID id = 0;
    std::string name;
    ResAttributes attrs = 0;
    bool loaded = false;
    std::string bytes;

    bool operator==(const Resource& o) const
    {
        return type == o.type && id == o.id && name == o.name && attrs == o.attrs && loaded == o.loaded &&
               bytes == o.bytes;
    }
};

// Every resource of the current file in the manager's order; with `markChanged` each is marked
// changed before it is released, so that the file is written when it closes.
std::vector<Resource> Walk(bool markChanged)
{
    std::vector<Resource> out;
    short types = Count1Types();
    for (short t = 1; t <= types; ++t) {
        ResType type = 0;
        Get1IndType(&type, t);
        short count = Count1Resources(type);
        for (short i = 1; i <= count; ++i) {
            Resource r;
            r.type = type;
            Handle h = Get1IndResource(type, i);
            if (h != nullptr) {
                Str255 name;
                ResType again = 0;
                GetResInfo(h, &r.id, &again, name);
                r.name.assign(reinterpret_cast<const char*>(name + 1), name[0]);
                // The changed mark is the manager's note of a change not yet written.
                r.attrs = static_cast<ResAttributes>(GetResAttrs(h) & ~resChanged);
                r.loaded = true;
                r.bytes.assign(*h, static_cast<size_t>(GetHandleSize(h)));
                if (markChanged)
                    ChangedResource(h);
                ReleaseResource(h);
            }
            out.push_back(r);
        }
    }
    return out;
}

// The walk of the input in memory, with the checks of each resource's facts and windows.
std::vector<Resource> WalkInMemory(const uint8_t* data, size_t size, bool& opened)
{
    std::vector<Resource> out;
    short ref = QMOpenResFileFromBytes(data, static_cast<long>(size));
    opened = ref >= 0;
    if (!opened)
        return out;
    out = Walk(false);
    short types = Count1Types();
    for (short t = 1; t <= types; ++t) {
        ResType type = 0;
        Get1IndType(&type, t);
        short count = Count1Resources(type);
        for (short i = 1; i <= count; ++i) {
            Handle h = Get1IndResource(type, i);
            if (h == nullptr)
                continue;
            ResID id = 0;
            ResType again = 0;
            Str255 name;
            GetResInfo(h, &id, &again, name);
            Handle byId = Get1Resource(type, id);
            if (byId != nullptr && byId != h)
                ReleaseResource(byId);
            ReleaseResource(h);
            if (type == QMFourChar("WIND"))
                DisposeWindow(GetNewCWindow(id, nullptr, reinterpret_cast<WindowRef>(-1L)));
        }
    }
    CloseResFile(ref);
    return out;
}

std::string gFolder;
std::string gColonFolder;
std::string gFile;

void Remove()
{
    unlink(gFile.c_str());
    rmdir(gFolder.c_str());
}

bool SetUp()
{
    if (!QM_FuzzMakeFolder("qmfuzzres", gFolder, gColonFolder))
        return false;
    gFile = gFolder + "/Resources.rsrc";
    atexit(Remove);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = SetUp();
    bool inMemory = false;
    std::vector<Resource> held = WalkInMemory(data, size, inMemory);
    if (!ready || size == 0 || size > 64 * 1024 || !QM_FuzzWriteFile(gFile, data, size))
        return 0;   // an empty file is refused by its path for its size alone

    short ref = QMOpenResFileAtPath(gFile.c_str(), 1);
    if ((ref >= 0) != inMemory)
        __builtin_trap();   // a file opens by its path when its bytes open in memory
    if (ref < 0)
        return 0;
    if (Walk(false) != held)
        __builtin_trap();   // and holds the same resources
    CloseResFile(ref);

    ref = QMOpenResFileAtPath(gFile.c_str(), 3);
    if (ref < 0)
        __builtin_trap();
    if (Walk(true) != held)
        __builtin_trap();
    CloseResFile(ref);   // writes the file anew when its map allows
    bool found = false;
    std::string written = QM_FuzzReadFile(gFile, found);
    ref = QMOpenResFileFromBytes(written.data(), static_cast<long>(written.size()));
    if (ref < 0 || Walk(false) != held)
        __builtin_trap();   // what was written reads back as it was read
    CloseResFile(ref);
    return 0;
}
