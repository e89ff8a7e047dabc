// QMMacRoman.h — the stand-in's one Mac Roman table (characters of bytes 0x80-0xFF; the bytes
// below are ASCII), used by the string objects and by the File Manager's file names.
#pragma once
#include "MacTypes.h"

extern const UniChar kQMMacRomanHigh[128];
