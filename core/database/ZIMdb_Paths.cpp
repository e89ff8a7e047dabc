// ZIMdb_Paths.cpp — framework and colon paths to POSIX paths for SQLite and the file reads.
#include "database/ZIMdb_Paths.h"

#include "foundation/UString.h"
#include "foundation/ZIM_ErrorCodes.h"

short ZIMdb_PosixPath(const char* path, CString& posix)
{
    if (path == nullptr || path[0] == 0)
        return kZIMErr_PathConversion;
    posix.Set(const_cast<char*>(path));
    if (path[0] == '/')
        return 0;
    posix.SetEncoding(kZIMEncoding_MacRoman);
    short code = posix.ConvertMacPathToUnix(kCFURLHFSPathStyle, 0);
    posix.SetEncoding(kZIMEncoding_UTF8);
    return code;
}
