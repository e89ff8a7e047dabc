// Scrap.h — the Scrap Manager: the one clipboard of the process, holding bytes under
// four-character flavours ('TEXT' for 8-bit text). It lives in memory and is shared by every
// caller in the process; nothing reaches another program's clipboard.
#pragma once
#include "MacTypes.h"

typedef struct OpaqueScrapRef* ScrapRef;
typedef FourCharCode ScrapFlavorType;
typedef UInt32 ScrapFlavorFlags;

enum : ScrapFlavorType { kScrapFlavorTypeText = 0x54455854 };  // 'TEXT'
enum : ScrapFlavorFlags { kScrapFlavorMaskNone = 0 };

enum : OSStatus {
    noScrapErr = -100,               // no clipboard, or a flavour asked for without data
    noTypeErr = -102,                // the clipboard holds no such flavour
    duplicateScrapFlavorErr = -4989, // the flavour was put already since the last clear
    badScrapRefErr = -4990,          // a reference from before the last ClearCurrentScrap
};

// Empties the clipboard. References obtained before are no longer valid.
OSStatus ClearCurrentScrap();
// A reference to the clipboard as it is now.
OSStatus GetCurrentScrap(ScrapRef* scrap);
// Puts flavorSize bytes under the flavour; a flavour can be put once per clear.
OSStatus PutScrapFlavor(ScrapRef scrap, ScrapFlavorType flavorType, ScrapFlavorFlags flavorFlags, Size flavorSize,
                        const void* flavorData);
OSStatus GetScrapFlavorSize(ScrapRef scrap, ScrapFlavorType flavorType, Size* byteCount);
// byteCount in: room in destination; out: bytes copied (at most the flavour's size).
OSStatus GetScrapFlavorData(ScrapRef scrap, ScrapFlavorType flavorType, Size* byteCount, void* destination);
