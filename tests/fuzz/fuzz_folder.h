// fuzz_folder.h — what the fuzz targets that read files share: a private folder of the
// process in a temporary folder, made once, with its POSIX and colon paths.
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <Carbon/Carbon.h>

#include "QMExtensions.h"

// Makes "<temporary folder>/<prefix>-XXXXXX"; false when it cannot be made or named. The
// temporary folder is QM_TEMP_DIR (the tests' own), else a memory file system when the
// machine has one (a target writes and removes files thousands of times a second, which a
// disk journal makes wait), else /tmp. A target whose files' extended attributes are what it
// reads asks for a folder on disk: a memory file system holds few of them and slowly.
inline bool QM_FuzzMakeFolder(const char* prefix, std::string& posix, std::string& colon, bool onDisk = false)
{
    const char* base = getenv("QM_TEMP_DIR");
    std::string parent = "/tmp";
    if (base != nullptr && base[0] == '/')
        parent = base;
    else if (!onDisk && access("/dev/shm", W_OK | X_OK) == 0)
        parent = "/dev/shm";
    mkdir(parent.c_str(), 0755);
    std::string pattern = parent + "/" + prefix + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        return false;
    posix = pattern;
    char text[4096];
    if (QMPosixToColonPath(pattern.c_str(), text, sizeof text) != noErr)
        return false;
    colon = text;
    return true;
}
