// CFPropertyList.h — the platform's property lists in their XML form: reading a tree of
// dictionaries, arrays, strings, numbers, booleans, data and dates from XML bytes, and
// writing one back.
#pragma once
#include "CoreFoundation/CFBase.h"
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFString.h"

typedef CFTypeRef CFPropertyListRef;

typedef CFOptionFlags CFPropertyListMutabilityOptions;
enum : CFOptionFlags {
    kCFPropertyListImmutable = 0,
    kCFPropertyListMutableContainers = 1,
    kCFPropertyListMutableContainersAndLeaves = 2,
};

// Largest XML property list read, in bytes, and deepest nesting of containers.
constexpr CFIndex kQMMaxPropertyListBytes = 16L * 1024L * 1024L;
constexpr int kQMMaxPropertyListDepth = 128;

// Reads an XML property list: a <plist> element holding one value, or one value element
// alone. Elements: dict (key/value pairs), array, string, integer (64-bit decimal), real,
// true, false, data (base64), date (YYYY-MM-DDTHH:MM:SSZ, UTC). Containers are mutable with
// kCFPropertyListMutableContainers and above; strings too with ...AndLeaves.
// Returns a new object, or null with a new message in *errorString (when given) for bytes
// that are too large, not well-formed, use an entity other than the predefined ones, nest
// too deep, or hold anything else. No network, file or entity is ever loaded.
CFPropertyListRef CFPropertyListCreateFromXMLData(CFAllocatorRef allocator, CFDataRef xmlData,
                                                  CFOptionFlags mutabilityOption, CFStringRef* errorString);

// Writes propertyList as XML, UTF-8, keys of each dictionary in character order. Null when
// the tree holds anything but the kinds above, a dictionary key that is not a string, a
// string with a character XML cannot carry, a date outside the years 1-9999, or nests
// deeper than kQMMaxPropertyListDepth.
CFDataRef CFPropertyListCreateXMLData(CFAllocatorRef allocator, CFPropertyListRef propertyList);
