// CFURL.h — the platform's URL object, as far as callers need it so far: a URL made from a
// POSIX path or from its text, its text, and the path of a file URL.
#pragma once
#include "CoreFoundation/CFBase.h"
#include "CoreFoundation/CFString.h"

struct QMCFURL;
typedef const QMCFURL* CFURLRef;

typedef CFIndex CFURLPathStyle;
enum : CFURLPathStyle {
    kCFURLPOSIXPathStyle = 0,
    kCFURLHFSPathStyle = 1,
};

CFTypeID CFURLGetTypeID();
// A "file://" URL for an absolute POSIX path; characters a URL may not hold, and "%", "?",
// "#", "[" and "]", are percent-escaped as UTF-8; a folder's URL ends in "/". Null for a
// relative or empty path and, until the File Manager's colon paths are joined here, for any
// style but kCFURLPOSIXPathStyle.
CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef allocator, CFStringRef filePath, CFURLPathStyle pathStyle,
                                       Boolean isDirectory);
// A URL holding URLString as it is; null for an empty text or when a base URL is given
// (relative URLs are not resolved yet).
CFURLRef CFURLCreateWithString(CFAllocatorRef allocator, CFStringRef URLString, CFURLRef baseURL);
// The URL's text, owned by the URL.
CFStringRef CFURLGetString(CFURLRef anURL);
// The POSIX path of a file URL ("file:///..." or "file://localhost/..."), escapes
// replaced, zero-terminated in buffer. False for any other URL, a path holding a NUL, or a
// buffer too small.
Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean resolveAgainstBase, UInt8* buffer, CFIndex maxBufLen);
// Path arithmetic on file URLs: the URL of the folder that holds the item (a folder URL, so
// it ends in "/"), and the URL of an item inside a folder. Null for a URL that is not a file
// URL, for the root folder's parent, and for a component that is empty or holds a "/".
CFURLRef CFURLCreateCopyDeletingLastPathComponent(CFAllocatorRef allocator, CFURLRef url);
CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef allocator, CFURLRef url, CFStringRef pathComponent,
                                               Boolean isDirectory);
// The stand-in's own helper (no platform call): the file URL of an absolute POSIX path.
CFURLRef QMCreateFileURL(const char* path, Boolean isDirectory);

// The platform declares these here too; the stand-in keeps them in pieces of their own.
#include "CoreFoundation/CFURLFileRefs.h"
#include "CoreFoundation/CFURLPercentEscapes.h"
