// CFData.h — the platform's byte-buffer object: a copy of a run of bytes, and a growable
// form that appends.
#pragma once
#include "CoreFoundation/CFBase.h"

struct QMCFData;
typedef const QMCFData* CFDataRef;
typedef QMCFData* CFMutableDataRef;

CFTypeID CFDataGetTypeID();
// A new object holding a copy of length bytes (none when length is 0); null for a negative
// length or a null bytes with a positive length.
CFDataRef CFDataCreate(CFAllocatorRef allocator, const UInt8* bytes, CFIndex length);
CFIndex CFDataGetLength(CFDataRef theData);
// The object's bytes; valid while the object lives. Never null for a live object.
const UInt8* CFDataGetBytePtr(CFDataRef theData);
// A new empty growable object (capacity is accepted and ignored).
CFMutableDataRef CFDataCreateMutable(CFAllocatorRef allocator, CFIndex capacity);
// Appends length bytes; nothing for a negative length or null bytes.
void CFDataAppendBytes(CFMutableDataRef theData, const UInt8* bytes, CFIndex length);
