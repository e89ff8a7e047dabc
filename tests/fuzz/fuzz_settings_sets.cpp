// fuzz_settings_sets.cpp — reads any bytes as a preferences container and works the settings
// sets in it: counting, naming, selecting and listing every set, adding and deleting one.
// Whatever was read, saving a selected set and selecting it again must store the same values.
#include <cstddef>
#include <cstdint>

#include "foundation/UB_LLArray.h"
#include "fuzz_container_input.h"
#include "foundation/UStreamHandle.h"
#include "tracker/UPrefSettings.h"

namespace {
constexpr long kMostSets = 40;  // enough to reach every branch, bounded for speed
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CB_LLArray prefs;
    if (!QM_FuzzReadContainer(data, size, prefs))
        return 0;

    CPrefSettings settings;
    settings.SetPreferences(&prefs);
    long count = settings.Count();
    CString name;
    settings.SetupNextSetName();
    for (long i = 0; i < kMostSets && settings.NextSetName(name); ++i) {
    }
    for (long n = 0; n < count && n < kMostSets; ++n) {
        if (settings.SelectCurrentSet(n) != 0)
            continue;
        settings.LogSet(-1);
        settings.SaveToSet(n);
        CB_LLArray* stored = n == 0 ? settings.GetPreferencesArray() : settings.GetUserSet(n);
        if (stored == nullptr)
            __builtin_trap();
        CB_LLArray first(*stored);
        settings.SelectCurrentSet(n);
        settings.SaveToSet(n);
        stored = n == 0 ? settings.GetPreferencesArray() : settings.GetUserSet(n);
        if (!first.IsConstructFailed() && stored->Compare(&first) != 0)
            __builtin_trap();
    }
    CString added(const_cast<char*>("fuzz"));
    long number = settings.AddSet(added);
    if (number < 1 || settings.GetUserSet(number) == nullptr)
        __builtin_trap();
    settings.DeleteSet(1);
    return 0;
}
