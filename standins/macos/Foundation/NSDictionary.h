// NSDictionary.h — Cocoa's dictionary file methods over the platform's dictionaries (a
// Cocoa dictionary is a CFDictionaryRef), reading and writing XML property lists.
//
// Files that only the platform has are made by the stand-in instead of read from the real
// root: "/System/Library/CoreServices/SystemVersion.plist" is a property list with
// "ProductName" "Mac OS X" and "ProductVersion" from the setting QM_OS_VERSION (default
// "10.5.8"; an empty setting counts as unset). It cannot be written.
#pragma once
#include "CoreFoundation/CFDictionary.h"
#include "Foundation/NSObject.h"

struct NSDictionary {
    NSDictionary() = delete;

    // The dictionary in the property-list file at the POSIX path (autoreleased), or null
    // when the file is missing, unreadable, larger than a property list may be, not a
    // property list, or holds something other than a dictionary.
    static CFDictionaryRef dictionaryWithContentsOfFile(CFStringRef path);
    // Writes dict as an XML property list. Not atomically: the file is truncated and written
    // in place. Atomically: written beside it and renamed over it. False when dict is not a
    // valid property list or the file cannot be written.
    static bool writeToFile(CFDictionaryRef dict, CFStringRef path, bool atomically);
};
