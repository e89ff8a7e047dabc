// ZIM_FileServiceObjects.cpp — the creation functions of the file services, each handing
// out a new object through its interface.
#include "ZIM_FileServiceObjects.h"

#include "IMAC_DateTime.h"
#include "IMAC_FileAccess.h"
#include "IMAC_FileSystem.h"
#include "IMAC_FolderIterator.h"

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
