// fuzz_folder.h — what the fuzz targets that read files share: a private folder of the
// process in a temporary folder, made once, with its POSIX and colon paths, and a file's
// bytes written and read through plain descriptors (a stdio stream would take a buffer of
// its own for every file, thousands of times a second).
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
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

// Writes the bytes as the whole file at path; false when any step fails.
inline bool QM_FuzzWriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool whole = true;
    for (size_t done = 0; done < size && whole;) {
        ssize_t n = write(fd, data + done, size - done);
        whole = n > 0;
        done += whole ? static_cast<size_t>(n) : 0;
    }
    return close(fd) == 0 && whole;
}

// The file's bytes; found tells whether it could be opened.
inline std::string QM_FuzzReadFile(const std::string& path, bool& found)
{
    std::string bytes;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    found = fd >= 0;
    if (fd < 0)
        return bytes;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<size_t>(n));
    close(fd);
    return bytes;
}
