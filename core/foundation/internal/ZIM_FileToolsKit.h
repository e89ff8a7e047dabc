// ZIM_FileToolsKit.h — small helpers shared by the file functions and the folder scan:
// the reference and POSIX path of a colon path, bundle recognition, and where one item lies
// in relation to another. Internal; callers use ZIM_FileTools.h.
#pragma once

#include <CoreServices/Files.h>

class CString;
class CWString;

namespace zim_filekit {

// The reference of the item a colon path names (framework paths translated first): 0, kZIMErr_FileNotFound
// when it does not exist, kZIMErr_PathConversion when the path cannot be turned into a platform path.
short RefOfColonPath(char* colonPath, FSRef& ref);
// The POSIX path of a colon path, framework paths translated first; text only (the item
// need not exist). 0 or 29301.
short PosixOfColonPath(char* colonPath, CString& posix);
// An 8-bit name (Mac Roman, '/' standing for ':' as in colon paths) as the platform's
// UTF-16 name. 0 or -108.
short UnicodeName(char* name, CWString& out);

// True for a folder the platform recognises as a bundle: its information dictionary
// (Contents/Info.plist) exists and is not empty.
bool IsPackageFolder(const FSRef& folder);

// The absolute path of the item (its folders resolved, the item itself not followed).
short PathOfRef(const FSRef& ref, CString& posix);
// True when the POSIX path inner is outer itself or lies inside it (texts compared by
// whole elements).
bool IsSameOrInside(const char* inner, const char* outer);

}  // namespace zim_filekit
