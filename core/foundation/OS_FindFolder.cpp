// OS_FindFolder.cpp — the special-folder finder: placeholders such as "%SysTemporary%"
// resolved through the Folder Manager to colon paths without the trailing ':', and its
// UTF-16 twin, which answers the folder's path in slash form.
#include <cstring>

#include <CoreServices/Folders.h>

#include "IOS_FileSystem.h"
#include "foundation/OS_ColonPaths.h"
#include "foundation/UInPtr.h"
#include "foundation/UOS_FileSystem.h"
#include "foundation/UString.h"
#include "foundation/UWString.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "foundation/ZIM_ObjectFactory.h"
#include "ZIM_ObjectIds.h"

namespace {

struct SpecialFolder {
    const char* placeholder;
    OSType type;
};

const SpecialFolder kSpecialFolders[] = {
    {"%SysPreferences%", kSystemPreferencesFolderType},
    {"%SysUserPreferences%", kPreferencesFolderType},
    {"%SysTemporary%", kTemporaryFolderType},
    {"%System%", kRootFolderType},
    {"%SysVolume%", kRootFolderType},
    {"%SysApplication%", kApplicationsFolderType},
};

const SpecialFolder* SpecialFolderOf(const char* placeholder)
{
    for (const SpecialFolder& folder : kSpecialFolders)
        if (strcmp(placeholder, folder.placeholder) == 0)
            return &folder;
    return nullptr;
}

// The same table looked up with UTF-16 text, compared unit by unit.
const SpecialFolder* SpecialFolderOf(const unsigned short* placeholder)
{
    for (const SpecialFolder& folder : kSpecialFolders) {
        const unsigned short* p = placeholder;
        const char* q = folder.placeholder;
        while (*q != 0 && *p == static_cast<unsigned char>(*q)) {
            ++p;
            ++q;
        }
        if (*q == 0 && *p == 0)
            return &folder;
    }
    return nullptr;
}

bool IsVolumePlaceholder(const SpecialFolder* folder)
{
    return strcmp(folder->placeholder, "%SysVolume%") == 0;
}

}  // namespace

short OS_FindFolder(CString* path, char* placeholder)
{
    if (path == nullptr)
        return kZIMErr_ParamErr;
    path->SetNil();
    if (placeholder == nullptr)
        return kZIMErr_FileNotFound;
    const SpecialFolder* found = SpecialFolderOf(placeholder);
    if (found == nullptr)
        return kZIMErr_FileNotFound;

    short vRefNum = 0;
    long dirID = 0;
    OSErr err = FindFolder(kOnSystemDisk, found->type, kCreateFolder, &vRefNum, &dirID);
    if (err != noErr)
        return err;
    FSSpec spec = {};
    err = FSMakeFSSpec(vRefNum, dirID, nullptr, &spec);
    if (err != noErr)
        return err;
    short result = OS_ColonPathOfFSSpec(spec, *path);
    if (result != 0)
        return result;

    // The volume: the root folder's path cut after its first ':' (the root folder's path is
    // the volume name alone already, so both placeholders give the same text).
    if (IsVolumePlaceholder(found)) {
        char* text = path->Get();
        char* colon = strchr(text, ':');
        if (colon != nullptr)
            colon[1] = 0;
    }
    return 0;
}

short OS_FindFolderW(CWString* path, unsigned short* placeholder)
{
    if (path == nullptr)
        return kZIMErr_ParamErr;
    path->SetNil();
    const SpecialFolder* found = placeholder != nullptr ? SpecialFolderOf(placeholder) : nullptr;
    if (found == nullptr)
        return kZIMErr_FileNotFound;

    FSRef ref;
    OSErr err = FSFindFolder(kOnSystemDisk, found->type, kCreateFolder, &ref);
    if (err != noErr)
        return err;
    // The file-system service names the folder: the same path text as every other wide path.
    InPtr<IOS_FileSystem> fs(static_cast<IOS_FileSystem*>(ZIM_CreateObject(kZIMObjFileSystem, nullptr)));
    if (fs == nullptr)
        return kZIMErr_WrongObject;
    fs->Initialize(nullptr, nullptr, &ref);
    short result = fs->GetPath(path->GetIOS_WString(), kOSPathStyleSlash);
    if (result != 0)
        return result;

    if (IsVolumePlaceholder(found)) {
        unsigned short colon[] = {':', 0};
        long at = path->Find(0, colon, 1, 0);
        if (at >= 0)
            path->GetEngine().Del(at, 1);
        path->Add(colon);
    }
    return 0;
}
