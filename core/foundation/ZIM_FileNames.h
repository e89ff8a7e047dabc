// ZIM_FileNames.h — path strings taken apart without touching any file: the last element of
// a colon path (or of a backslash path in its network, drive-letter or rooted form).
#pragma once

class CString;

// The last element of path, without a trailing separator, written into name, or over path
// when name is null. The separator is "\" for a path that starts with a backslash or has
// ":\" as its second and third characters, ":" for every other path. 1; 0 when the path has
// no separator before its last element (nothing changes).
short ZIM_ExtractFileName(CString& path, CString* name);
