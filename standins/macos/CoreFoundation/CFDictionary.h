// CFDictionary.h — the platform's keyed collection: immutable or mutable dictionaries from
// keys to values. Keys that are strings are equal when their characters are, numbers when
// their values are; other keys are equal only to themselves.
#pragma once
#include "CoreFoundation/CFBase.h"

struct QMCFDictionary;
typedef const QMCFDictionary* CFDictionaryRef;
typedef QMCFDictionary* CFMutableDictionaryRef;

// How a dictionary holds its keys and values. As with arrays the stand-in knows two
// behaviours: the platform-object callbacks retain what is held, null callbacks hold plain
// pointers that are never touched (such keys are compared by address).
struct CFDictionaryKeyCallBacks {
    bool retainsKeys;
};
struct CFDictionaryValueCallBacks {
    bool retainsValues;
};
extern const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks;
extern const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks;

CFTypeID CFDictionaryGetTypeID();
// A new immutable dictionary of numValues pairs; a later duplicate key replaces the value
// of an earlier one. numValues < 0, or null arrays with numValues > 0, give null.
CFDictionaryRef CFDictionaryCreate(CFAllocatorRef allocator, const void** keys, const void** values,
                                   CFIndex numValues, const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks);
// capacity 0 means no limit; a positive capacity caps the count (new keys past it are dropped).
CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef allocator, CFIndex capacity,
                                                 const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks);
CFIndex CFDictionaryGetCount(CFDictionaryRef theDict);
Boolean CFDictionaryContainsKey(CFDictionaryRef theDict, const void* key);
// The value for key, not retained, or null when the key is absent.
const void* CFDictionaryGetValue(CFDictionaryRef theDict, const void* key);
// True when the key is present; its value (not retained) goes to *value when value is given.
Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef theDict, const void* key, const void** value);
// Fills keys and values (either may be null) with every pair, in the order they were added.
void CFDictionaryGetKeysAndValues(CFDictionaryRef theDict, const void** keys, const void** values);
// Adds the pair or replaces the value of a present key; does nothing on an immutable dictionary.
void CFDictionarySetValue(CFMutableDictionaryRef theDict, const void* key, const void* value);
