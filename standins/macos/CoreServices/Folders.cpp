// Folders.cpp — the Folder Manager's special folders: where each one lies on Linux, making
// it when asked, and answering it as a volume and directory id or as a file reference.
#include "CoreServices/Folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "CoreServices/FilesInternal.h"

namespace {

using namespace qm_files;

struct Place {
    std::string path;
    bool privateFolder = false;   // a per-user folder inside a shared one
};

std::string Setting(const char* name)
{
    const char* value = getenv(name);
    return value != nullptr ? value : "";
}

std::string MadeAbsolute(const std::string& path)
{
    if (path.empty() || path[0] == '/')
        return path;
    char cwd[PATH_MAX];
    return getcwd(cwd, sizeof cwd) != nullptr ? JoinPath(cwd, path) : path;
}

std::string HomeFolder()
{
    std::string home = Setting("HOME");
    if (!home.empty())
        return home;
    struct passwd* pw = getpwuid(getuid());
    return pw != nullptr && pw->pw_dir != nullptr ? pw->pw_dir : "/";
}

// The XDG rules ignore a relative path in their settings.
std::string XdgSetting(const char* name)
{
    std::string value = Setting(name);
    return !value.empty() && value[0] == '/' ? value : "";
}

OSErr PlaceOf(OSType folderType, Place* place)
{
    std::string chosen;
    switch (folderType) {
    case kPreferencesFolderType:
        chosen = MadeAbsolute(Setting("QM_PREFS_DIR"));
        if (chosen.empty())
            chosen = XdgSetting("XDG_CONFIG_HOME");
        if (chosen.empty())
            chosen = JoinPath(HomeFolder(), ".config");
        break;
    case kSystemPreferencesFolderType: {
        std::string dirs = Setting("XDG_CONFIG_DIRS");
        chosen = dirs.substr(0, dirs.find(':'));
        if (chosen.empty() || chosen[0] != '/')
            chosen = "/etc/xdg";
        break;
    }
    case kTemporaryFolderType:
        chosen = MadeAbsolute(Setting("QM_TEMP_DIR"));
        if (chosen.empty()) {
            std::string shared = XdgSetting("TMPDIR");
            chosen = JoinPath(shared.empty() ? "/tmp" : shared, "Quillmoor-" + std::to_string(getuid()));
            place->privateFolder = true;
        }
        break;
    case kApplicationsFolderType:
        chosen = MadeAbsolute(Setting("QM_APPS_DIR"));
        if (chosen.empty())
            chosen = "/opt";
        break;
    case kRootFolderType:
        chosen = "/";
        break;
    default:
        return fnfErr;
    }
    while (chosen.size() > 1 && chosen.back() == '/')
        chosen.pop_back();
    place->path = chosen;
    return noErr;
}

// Makes the folder and every missing folder above it.
OSErr MakeFolders(const std::string& path, mode_t lastMode)
{
    size_t pos = 1;
    for (;;) {
        size_t slash = path.find('/', pos);
        bool last = slash == std::string::npos;
        std::string prefix = last ? path : path.substr(0, slash);
        if (mkdir(prefix.c_str(), last ? lastMode : 0755) != 0 && errno != EEXIST)
            return ErrnoToOSErr(errno);
        if (last)
            return noErr;
        pos = slash + 1;
    }
}

OSErr EnsureFolder(const Place& place, Boolean createFolder)
{
    struct stat st;
    if (stat(place.path.c_str(), &st) != 0) {
        if (errno != ENOENT)
            return ErrnoToOSErr(errno);
        if (!createFolder)
            return fnfErr;
        OSErr err = MakeFolders(place.path, place.privateFolder ? 0700 : 0755);
        if (err != noErr)
            return err;
        if (stat(place.path.c_str(), &st) != 0)
            return ErrnoToOSErr(errno);
    }
    if (!S_ISDIR(st.st_mode))
        return dirNFErr;
    if (place.privateFolder) {
        // In a folder that every user can write, only a folder of our own that is no link
        // will do; anyone may have made the name first.
        struct stat lst;
        if (lstat(place.path.c_str(), &lst) != 0 || !S_ISDIR(lst.st_mode) || lst.st_uid != getuid())
            return permErr;
        if ((lst.st_mode & 077) != 0 && chmod(place.path.c_str(), 0700) != 0)
            return ErrnoToOSErr(errno);
    }
    return noErr;
}

bool KnownDisk(short vRefNum)
{
    return (vRefNum >= kOnSystemDisk && vRefNum <= kUserDomain) || IsRootVolume(vRefNum);
}

OSErr FindPlace(short vRefNum, OSType folderType, Boolean createFolder, Place* place)
{
    if (!KnownDisk(vRefNum))
        return nsvErr;
    OSErr err = PlaceOf(folderType, place);
    if (err != noErr)
        return err;
    return EnsureFolder(*place, createFolder);
}

}  // namespace

OSErr FindFolder(short vRefNum, OSType folderType, Boolean createFolder, short* foundVRefNum, long* foundDirID)
{
    Place place;
    OSErr err = FindPlace(vRefNum, folderType, createFolder, &place);
    if (err != noErr)
        return err;
    struct stat st;
    if (stat(place.path.c_str(), &st) != 0)
        return ErrnoToOSErr(errno);
    return PutFolderLocation(place.path, st, foundVRefNum, foundDirID);
}

OSErr FSFindFolder(short vRefNum, OSType folderType, Boolean createFolder, FSRef* foundRef)
{
    if (foundRef == nullptr)
        return paramErr;
    Place place;
    OSErr err = FindPlace(vRefNum, folderType, createFolder, &place);
    if (err != noErr)
        return err;
    return FSPathMakeRef(reinterpret_cast<const UInt8*>(place.path.c_str()), foundRef, nullptr);
}
