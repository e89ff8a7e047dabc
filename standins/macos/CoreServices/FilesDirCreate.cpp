// FilesDirCreate.cpp — FSpDirCreate: a new folder where a file specification points.
#include "CoreServices/FilesDirCreate.h"

#include <sys/stat.h>

#include <cerrno>

#include "CoreServices/FilesInternal.h"

using namespace qm_files;

OSErr FSpDirCreate(const FSSpec* spec, ScriptCode, long* createdDirID)
{
    if (createdDirID != nullptr)
        *createdDirID = 0;
    Item item;
    OSErr err = NewItemOfSpec(spec, &item);
    if (err != noErr)
        return err;
    if (mkdir(item.posix.c_str(), 0755) != 0)
        return errno == EEXIST ? OSErr(dupFNErr) : ErrnoToOSErr(errno);
    if (createdDirID == nullptr)
        return noErr;
    struct stat st;
    SInt32 id = 0;
    if (stat(item.posix.c_str(), &st) == 0 && IdOfNode(item.posix, st, &id) == noErr)
        *createdDirID = id;
    return noErr;
}
