// CFURLFileRefs.cpp — file URLs of file references and back, through the POSIX path that
// both name.
#include "CoreFoundation/CFURLFileRefs.h"

#include <sys/stat.h>

#include <climits>

CFURLRef CFURLCreateFromFSRef(CFAllocatorRef allocator, const FSRef* fsRef)
{
    char path[PATH_MAX + 1];
    if (fsRef == nullptr || FSRefMakePath(fsRef, reinterpret_cast<UInt8*>(path), sizeof path) != noErr)
        return nullptr;
    struct stat st;
    bool folder = stat(path, &st) == 0 && S_ISDIR(st.st_mode);
    return QMCreateFileURL(path, folder);
}

Boolean CFURLGetFSRef(CFURLRef url, FSRef* fsRef)
{
    UInt8 path[PATH_MAX + 1];
    if (url == nullptr || fsRef == nullptr || !CFURLGetFileSystemRepresentation(url, true, path, sizeof path))
        return false;
    return FSPathMakeRef(path, fsRef, nullptr) == noErr;
}
