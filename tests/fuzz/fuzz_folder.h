// fuzz_folder.h — what the fuzz targets that read files share: a private folder of the
// process under QM_TEMP_DIR (or /tmp), made once, with its POSIX and colon paths.
#pragma once
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include <Carbon/Carbon.h>

#include "QMExtensions.h"

// Makes "<temporary folder>/<prefix>-XXXXXX"; false when it cannot be made or named.
inline bool QM_FuzzMakeFolder(const char* prefix, std::string& posix, std::string& colon)
{
    const char* base = getenv("QM_TEMP_DIR");
    std::string parent = base != nullptr && base[0] == '/' ? base : "/tmp";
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
