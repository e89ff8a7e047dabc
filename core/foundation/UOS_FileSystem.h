// UOS_FileSystem.h — the framework path translator COS_FileSystem, which turns ":PREF:",
// ":TEMP:", other leading ':', "..:" and backslash forms into full colon paths, and the
// special-folder finder OS_FindFolder with its placeholders ("%SysTemporary%", ...).
#pragma once
#include "foundation/UZIM_Debug.h"

class CString;
class CWString;

class COS_FileSystem : public virtual CZIM_Debug {
public:
    // Translates a copy of path (room for 1024 bytes), kept by this object.
    explicit COS_FileSystem(char* path);
    // Translates the caller's string in place, after giving it room for 4096 bytes.
    // Either constructor marks the object failed when the string cannot be made or sized,
    // or when the translation gives a non-zero result (traced and put in the register).
    explicit COS_FileSystem(CString* path);
    // The same with the room the caller asks for (0: the string only grows as the
    // translation needs), for a caller that keeps the path only to read it.
    COS_FileSystem(CString* path, long room);
    ~COS_FileSystem() override;

    COS_FileSystem(const COS_FileSystem&) = delete;
    COS_FileSystem& operator=(const COS_FileSystem&) = delete;

    // Translates the path text in place:
    //   "..:"... relative to the application folder, one folder up per "..:" (backslashes
    //            stand for colons);
    //   "\a\b"   backslashes stand for colons, then as ":a:b";
    //   ":PREF"  at the very start (case-sensitive): the preferences folder, then the rest;
    //   ":TEMP"  likewise the temporary folder;
    //   ":"...   any other leading colon: the application folder, then the path;
    //   anything else is a full path and stays as it is.
    // 0; kZIMErr_PathAboveRoot when a relative path climbs above its volume (the path is left where the
    // climb stopped); kZIMErr_PathFormUnsupported, the path unchanged, when a relative path has dots that are not
    // a "..:" level (".." alone, "..x", "..:..."); kZIMErr_OutOfMemory when the text cannot grow.
    short TranslateZIMPath();

    // The translated path (null when the string could not be made).
    CString* GetPath() { return mPath; }

protected:
    void MarkFailed(long line);

    short mOwns = 0;            // 1 when mPath was made by this object
    CString* mPath = nullptr;
};

// Sets *path to a special folder of the system disk (made when missing), as a colon path
// without the trailing ':':
//   "%SysPreferences%" system preferences    "%SysUserPreferences%" the user's preferences
//   "%SysTemporary%"   temporary items       "%System%" the system disk's root folder
//   "%SysVolume%"      the system volume     "%SysApplication%" applications
// The placeholder is compared case-sensitively. 0; kZIMErr_FileNotFound (path empty) for an unknown
// placeholder; the platform's error when the folder cannot be found or made.
short OS_FindFolder(CString* path, char* placeholder);
// The same with UTF-16 text: *path becomes the folder's path in the platform's slash form
// ("/home/anna/.config"); for "%SysVolume%" the first ':' of that path is removed and one ':'
// appended. 0; kZIMErr_FileNotFound (path empty) for an unknown placeholder; the platform's error else.
short OS_FindFolderW(CWString* path, unsigned short* placeholder);
