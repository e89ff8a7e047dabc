// ZIMdb_Paths.h — the file paths the database layer hands to the C library: a framework or
// colon path (":TEMP:TmpSortDb.xidb", "Root:home:anna:a.txt") or an absolute POSIX path,
// made into the POSIX path of the same file.
#pragma once

class CString;

// posix becomes the POSIX path of path (UTF-8); a path that begins with '/' is taken as it
// is. 0, or 29301 when the path cannot be converted.
short ZIMdb_PosixPath(const char* path, CString& posix);
