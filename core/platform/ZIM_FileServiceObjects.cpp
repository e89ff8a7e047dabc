// ZIM_FileServiceObjects.cpp — the creation functions of the file services, each handing
// out a new object through its interface.
#include "platform/ZIM_FileServiceObjects.h"

#include "platform/IMAC_DateTime.h"
#include "platform/IMAC_FileAccess.h"
#include "platform/IMAC_FileSystem.h"
#include "platform/IMAC_FolderIterator.h"

IOS_FileSystem* ZIM_NewFileSystemObject()
{
    return new IMAC_FileSystem;
}

IOS_FolderIterator* ZIM_NewFolderIteratorObject()
{
    return new IMAC_FolderIterator;
}

IOS_FileAccess* ZIM_NewFileAccessObject()
{
    return new IMAC_FileAccess;
}

IOS_DateTime* ZIM_NewDateTimeObject()
{
    return new IMAC_DateTime;
}
