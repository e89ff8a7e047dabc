// Scrap.cpp — the process's in-memory clipboard: flavours and their bytes, and a generation
// number that makes references from before the last clear invalid.
#include "HIToolbox/Scrap.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "HIToolbox/testing_scrap.h"

namespace {

struct Clipboard {
    uintptr_t generation = 1;  // a reference is the generation it was taken in
    std::map<ScrapFlavorType, std::string> flavors;
};

Clipboard& TheClipboard()
{
    static Clipboard clipboard;
    return clipboard;
}

bool IsCurrent(ScrapRef scrap)
{
    return reinterpret_cast<uintptr_t>(scrap) == TheClipboard().generation;
}

// The bytes of a flavour on the clipboard the reference was taken from: badScrapRefErr when
// the clipboard has changed since, noTypeErr when it holds no such flavour.
OSStatus FindFlavor(ScrapRef scrap, ScrapFlavorType flavorType, const std::string** bytes)
{
    if (!IsCurrent(scrap))
        return badScrapRefErr;
    auto it = TheClipboard().flavors.find(flavorType);
    if (it == TheClipboard().flavors.end())
        return noTypeErr;
    *bytes = &it->second;
    return noErr;
}

}  // namespace

OSStatus ClearCurrentScrap()
{
    Clipboard& c = TheClipboard();
    c.flavors.clear();
    ++c.generation;
    if (c.generation == 0)
        c.generation = 1;  // never hand out the null reference
    return noErr;
}

OSStatus GetCurrentScrap(ScrapRef* scrap)
{
    if (scrap == nullptr)
        return paramErr;
    *scrap = reinterpret_cast<ScrapRef>(TheClipboard().generation);
    return noErr;
}

OSStatus PutScrapFlavor(ScrapRef scrap, ScrapFlavorType flavorType, ScrapFlavorFlags, Size flavorSize,
                        const void* flavorData)
{
    if (!IsCurrent(scrap))
        return badScrapRefErr;
    if (flavorSize < 0 || (flavorSize > 0 && flavorData == nullptr))
        return paramErr;
    Clipboard& c = TheClipboard();
    if (c.flavors.count(flavorType) != 0)
        return duplicateScrapFlavorErr;
    c.flavors[flavorType].assign(static_cast<const char*>(flavorData), static_cast<size_t>(flavorSize));
    return noErr;
}

OSStatus GetScrapFlavorSize(ScrapRef scrap, ScrapFlavorType flavorType, Size* byteCount)
{
    if (byteCount == nullptr)
        return paramErr;
    const std::string* bytes = nullptr;
    OSStatus err = FindFlavor(scrap, flavorType, &bytes);
    if (err != noErr)
        return err;
    *byteCount = static_cast<Size>(bytes->size());
    return noErr;
}

OSStatus GetScrapFlavorData(ScrapRef scrap, ScrapFlavorType flavorType, Size* byteCount, void* destination)
{
    if (byteCount == nullptr || *byteCount < 0 || (*byteCount > 0 && destination == nullptr))
        return paramErr;
    const std::string* bytes = nullptr;
    OSStatus err = FindFlavor(scrap, flavorType, &bytes);
    if (err != noErr)
        return err;
    Size n = static_cast<Size>(bytes->size());
    if (n > *byteCount)
        n = *byteCount;
    if (n > 0)
        memcpy(destination, bytes->data(), static_cast<size_t>(n));
    *byteCount = n;
    return noErr;
}

namespace qm_testing {

void ResetScrap()
{
    ClearCurrentScrap();
}

void PresetScrapFlavor(OSType flavor, const void* bytes, long count)
{
    std::string& held = TheClipboard().flavors[flavor];
    if (bytes == nullptr || count <= 0)
        held.clear();
    else
        held.assign(static_cast<const char*>(bytes), static_cast<size_t>(count));
}

bool ReadScrapFlavor(OSType flavor, std::string& bytes)
{
    auto it = TheClipboard().flavors.find(flavor);
    if (it == TheClipboard().flavors.end())
        return false;
    bytes = it->second;
    return true;
}

}  // namespace qm_testing
