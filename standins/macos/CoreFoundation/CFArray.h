// CFArray.h — the platform's ordered collection: immutable or mutable arrays of object
// references, retained while held when made with kCFTypeArrayCallBacks.
#pragma once
#include "CoreFoundation/CFBase.h"

struct QMCFArray;
typedef const QMCFArray* CFArrayRef;
typedef QMCFArray* CFMutableArrayRef;

// How an array holds its values. The stand-in knows two behaviours: with
// kCFTypeArrayCallBacks values are platform objects, retained while held; with null
// callbacks they are plain pointers the array never touches.
struct CFArrayCallBacks {
    bool retainsValues;
};
extern const CFArrayCallBacks kCFTypeArrayCallBacks;

CFTypeID CFArrayGetTypeID();
// A new immutable array of the numValues values (numValues < 0 or null values with
// numValues > 0 give null).
CFArrayRef CFArrayCreate(CFAllocatorRef allocator, const void** values, CFIndex numValues,
                         const CFArrayCallBacks* callBacks);
// capacity 0 means no limit; a positive capacity caps the count (appends past it are dropped).
CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef allocator, CFIndex capacity, const CFArrayCallBacks* callBacks);
CFIndex CFArrayGetCount(CFArrayRef theArray);
// The value at idx, not retained; null when idx is outside the array.
const void* CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx);
// Appends to a mutable array; does nothing on an immutable one.
void CFArrayAppendValue(CFMutableArrayRef theArray, const void* value);
