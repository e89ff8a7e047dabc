// FilesDirCreate.h — making a folder through the File Manager: FSpDirCreate.
#pragma once
#include "CoreServices/Files.h"

// Makes the folder a file specification names (0755). dupFNErr when anything of that name is
// there already, dirNFErr when the folder that should hold it is missing, the system's error
// else. createdDirID (when given) receives the new folder's id.
OSErr FSpDirCreate(const FSSpec* spec, ScriptCode scriptTag, long* createdDirID);
