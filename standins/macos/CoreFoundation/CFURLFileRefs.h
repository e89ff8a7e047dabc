// CFURLFileRefs.h — the bridge between URL objects and the File Manager's file references:
// the file URL of a reference and the reference of a file URL.
#pragma once
#include "CoreFoundation/CFURL.h"
#include "CoreServices/Files.h"

// The "file://" URL of the item a reference names; a folder's URL ends in "/". Null when
// the reference is not valid.
CFURLRef CFURLCreateFromFSRef(CFAllocatorRef allocator, const FSRef* fsRef);
// The reference of the existing item a file URL names; false when the URL is no file URL
// or the item does not exist.
Boolean CFURLGetFSRef(CFURLRef url, FSRef* fsRef);
