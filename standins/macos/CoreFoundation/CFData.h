// CFData.h — the platform's byte-buffer object: an immutable copy of a run of bytes.
#pragma once
#include "CoreFoundation/CFBase.h"

struct QMCFData;
typedef const QMCFData* CFDataRef;

CFTypeID CFDataGetTypeID();
// A new object holding a copy of length bytes (none when length is 0); null for a negative
// length or a null bytes with a positive length.
CFDataRef CFDataCreate(CFAllocatorRef allocator, const UInt8* bytes, CFIndex length);
CFIndex CFDataGetLength(CFDataRef theData);
// The object's bytes; valid while the object lives. Never null for a live object.
const UInt8* CFDataGetBytePtr(CFDataRef theData);
