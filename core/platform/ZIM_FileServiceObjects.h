// ZIM_FileServiceObjects.h — plain creation functions of the file services, for the object
// factory to answer their identifiers with: 36 file system, 17 folder iterator, 35 file
// access, 34 date and time. Each returns a new object the caller ends with Release, or null
// when it could not be made.
#pragma once

class IOS_FileSystem;
class IOS_FolderIterator;
class IOS_FileAccess;
class IOS_DateTime;

IOS_FileSystem* ZIM_NewFileSystemObject();
IOS_FolderIterator* ZIM_NewFolderIteratorObject();
IOS_FileAccess* ZIM_NewFileAccessObject();
IOS_DateTime* ZIM_NewDateTimeObject();
