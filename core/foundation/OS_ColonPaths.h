// OS_ColonPaths.h — the bridge between the framework's full colon paths (Mac Roman, volume
// name first) and the platform's: the colon path of a file specification and the POSIX
// path of a colon path; and two text rules the path classes share (the last element, the
// comparison without colons and case).
#pragma once
#include <CoreServices/Files.h>

class CString;

// The paths handled here fit the platform's path limit.
enum : long { kOSColonPathMax = 4096 };

// out becomes the colon path of the item spec names, without a trailing ':' (the volume's
// root folder is the volume name alone). 0; the platform's error when the item or a folder
// on its way does not exist; kZIMErr_PathConversion when the path cannot be written as Mac Roman text, or
// does not fit. out is empty on failure.
short OS_ColonPathOfFSSpec(const FSSpec& spec, CString& out);
// out becomes the POSIX path of a full colon path (a trailing ':' gives a trailing '/').
// 0; the platform's error for a path that names no volume of this system or holds an empty
// or dot element; kZIMErr_PathConversion when it does not fit. out is empty on failure.
short OS_PosixPathOfColonPath(char* colonPath, CString& out);

// The last element of a path into out; a trailing separator is not part of it. The
// separator is '\\' for a path that starts with a backslash or is a drive path ("C:\\..."),
// ':' for every other path. 1; 0 with out unchanged when the path has no separator.
short OS_LastPathElement(char* path, CString& out);
// 1 when both texts are equal once every ':' is removed and ASCII letters are upper-cased.
short OS_SamePathText(char* a, char* b);
