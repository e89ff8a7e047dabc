// testing_scrap.h — test face of the clipboard: preset a flavour's bytes and read them back
// without going through the Scrap Manager's references.
#pragma once
#include <string>

#include "MacTypes.h"

namespace qm_testing {

// Empties the clipboard, as a user copying nothing would.
void ResetScrap();
// Puts the bytes under the flavour, replacing what that flavour held; other flavours stay.
void PresetScrapFlavor(OSType flavor, const void* bytes, long count);
// The bytes held under the flavour; false when the clipboard has no such flavour.
bool ReadScrapFlavor(OSType flavor, std::string& bytes);

}  // namespace qm_testing
