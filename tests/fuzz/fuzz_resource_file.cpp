// fuzz_resource_file.cpp — feeds bytes to the Resource Manager as a resource file, then walks
// every type and resource: loads it, reads its facts and releases it again; window
// templates ('WIND') are also made into windows.
#include <cstddef>
#include <cstdint>

#include <Carbon/Carbon.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    short ref = QMOpenResFileFromBytes(data, static_cast<long>(size));
    if (ref < 0)
        return 0;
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
            GetResAttrs(h);
            volatile uint8_t sink = 0;
            Size n = GetHandleSize(h);
            for (Size k = 0; k < n; ++k)
                sink = static_cast<uint8_t>(sink ^ static_cast<uint8_t>((*h)[k]));
            (void)sink;
            Handle byId = Get1Resource(type, id);
            if (byId != nullptr && byId != h)
                ReleaseResource(byId);
            ReleaseResource(h);
            if (type == QMFourChar("WIND"))
                DisposeWindow(GetNewCWindow(id, nullptr, reinterpret_cast<WindowRef>(-1L)));
        }
    }
    CloseResFile(ref);
    return 0;
}
