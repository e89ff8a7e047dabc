// Folders.h — the Folder Manager: the system's special folders, found (and made when
// missing) at XDG places or where the settings QM_PREFS_DIR, QM_TEMP_DIR and QM_APPS_DIR
// put them.
//
//   'pref' user preferences   QM_PREFS_DIR, else $XDG_CONFIG_HOME, else ~/.config
//   'sprf' system preferences the first folder of $XDG_CONFIG_DIRS, else /etc/xdg
//   'temp' temporary items    QM_TEMP_DIR, else ($TMPDIR or /tmp)/Quillmoor-<uid>, a private
//                             folder (0700) that must be ours and no link
//   'apps' applications       QM_APPS_DIR, else /opt
//   'root' the volume's root  /
// The maker and host sub-folders that the application adds below these are its own.
#pragma once
#include "CoreServices/Files.h"

// Domains and disks a caller may name; on this platform they all find the same folders.
enum : short {
    kOnSystemDisk = -32768,
    kOnAppropriateDisk = -32767,
    kSystemDomain = -32766,
    kLocalDomain = -32765,
    kNetworkDomain = -32764,
    kUserDomain = -32763,
};

enum : Boolean { kDontCreateFolder = 0, kCreateFolder = 1 };

enum : OSType {
    kPreferencesFolderType = 0x70726566,        // 'pref'
    kSystemPreferencesFolderType = 0x73707266,  // 'sprf'
    kTemporaryFolderType = 0x74656D70,          // 'temp'
    kApplicationsFolderType = 0x61707073,       // 'apps'
    kRootFolderType = 0x726F6F74,               // 'root'
};

// fnfErr for an unknown folder type or a missing folder that is not to be made; dirNFErr
// when something other than a folder stands there; the system's error when making fails.
// New folders get 0755 (the private temporary folder 0700).
OSErr FindFolder(short vRefNum, OSType folderType, Boolean createFolder, short* foundVRefNum,
                 long* foundDirID);
OSErr FSFindFolder(short vRefNum, OSType folderType, Boolean createFolder, FSRef* foundRef);
