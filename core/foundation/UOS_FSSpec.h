// UOS_FSSpec.h — COS_FSSpec, the framework's file specification: a full colon path (a
// folder path ends with ':') with a reference folder that relative paths start from; its
// default is the folder of the running application.
#pragma once
#include <CoreServices/Files.h>

#include "foundation/UString.h"
#include "foundation/UZIM_Debug.h"

class COS_FSSpec : public virtual CZIM_Debug {
public:
    // The application's folder: the program's folder, or, when the program runs inside a
    // bundle (Name/Contents/MacOS), the folder three levels up that holds the bundle (not
    // for a QuarkXPress host, whose program folder is its own). Without a host, or when
    // the platform cannot say, the path is empty and kZIMErr_NoDefaultFolder is recorded in the error log.
    // No reference folder is set.
    COS_FSSpec();
    COS_FSSpec(COS_FSSpec& other);   // the same reference folder and path
    // reference null: the application's folder specification. A failing SetFullPath is
    // recorded in the application's error log.
    COS_FSSpec(char* path, COS_FSSpec* reference);
    ~COS_FSSpec() override;

    COS_FSSpec& operator=(const COS_FSSpec&) = delete;

    // The path from a framework path, starting from the reference folder R (the
    // application's folder specification when none is set):
    //   "..:..:x"  R, one folder up per "..:" (backslashes after the dots stand for colons),
    //              then x; kZIMErr_PathAboveRoot when a climb fails (the path then stands where it
    //              stopped); kZIMErr_PathFormUnsupported, path unchanged, for dots that are not a "..:" level;
    //   "\\x"      refused with kZIMErr_PathFormUnsupported, path unchanged;
    //   "\a\b"     as ":a:b";
    //   ":a"       R's path without its trailing ':', then ":a";
    //   other      the text itself (a full path).
    short SetFullPath(char* path);
    // The folder that spec names (a ':' appended). 0; kZIMErr_NoFullPath and an empty path when the
    // platform gives no path for it.
    short SetFullPath(FSSpec& spec);

    // One folder up. A folder path "Disk:A:B:" becomes "Disk:A:" (1); the volume "Disk:"
    // becomes "Disk" (0). A file path loses the folder that holds the file: "Disk:A:B:f"
    // becomes "Disk:A:f" (1); "Disk:f" stays (0).
    short FolderUp();
    void AddFileName(char* name);   // ':' first when the path does not end with one
    void RemoveSuffix();            // cut at the last '.' when it is not the first character
    // Drops a trailing ':', then cuts after the last ':' when it is not the first character,
    // so a folder path loses its last folder.
    void RemoveFilename();
    void GetFileOrFolderName(CString& out);   // the last element; out unchanged without ':'
    short IsFile();                           // 1 when the path does not end with ':'
    // Fills ref with the platform's reference of the item; returns ref.
    FSRef* GetFSRef(FSRef* ref);
    // 1 when path (made into a specification from the application's folder) names this
    // one: equal once every ':' is removed and letters are upper-cased.
    short Compare(char* path);
    // out becomes this path relative to base (null: the reference folder, else the
    // application's folder specification), in the form SetFullPath reads back:
    // ":sub:f" inside the base, "..:..:x" above it. 0; kZIMErr_NoCommonFolder with out unchanged when the
    // two share no folder.
    short GetRelativePath(CString& out, COS_FSSpec* base = nullptr);

    CString& GetPath() { return mPath; }
    COS_FSSpec* GetReferenceFolder() { return mReference; }

protected:
    COS_FSSpec* ReferenceFolder();   // the reference folder, else the application's

    COS_FSSpec* mReference = nullptr;   // not owned
    CString mPath;
};
