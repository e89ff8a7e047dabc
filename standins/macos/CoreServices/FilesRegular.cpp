// FilesRegular.cpp — opening a path only when it names a regular file, so that a reader of
// outside files never waits for ever on a pipe, a device or a socket put where a file was
// expected.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "CoreServices/testing_files.h"
#include "FilesInternal.h"
#include "QMExtensions.h"

namespace {
std::atomic<long> gOpenCalls{0};
std::atomic<long> gStatusAtCalls{0};
std::atomic<long> gLookupsByPath{0};

// A name that holds a '/' has its folders looked up again by the system.
void CountLookup(const char* name)
{
    if (strchr(name, '/') != nullptr)
        gLookupsByPath.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

int QMOpenRegularFileAt(int dirFd, const char* name, int flags)
{
    return QMOpenRegularFileAt(dirFd, name, flags, nullptr);
}

int QMOpenRegularFileAt(int dirFd, const char* name, int flags, struct stat* facts)
{
    if (name == nullptr || name[0] == '\0') {
        errno = ENOENT;
        return -1;
    }
    // Opening a FIFO for reading waits for a writer, and a device may wait for its line;
    // without O_NONBLOCK the open returns at once and the descriptor is looked at first.
    gOpenCalls.fetch_add(1, std::memory_order_relaxed);
    CountLookup(name);
    int fd = openat(dirFd, name, flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat st;
    qm_files::CountStatusCall();
    if (fstat(fd, &st) != 0) {
        int saved = errno;
        close(fd);
        errno = saved;
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        errno = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
        return -1;
    }
    // The caller reads and writes as it asked: blocking unless it asked otherwise. The status
    // flags that can change after the open are those the caller gave, so they are set as given
    // without being read back first.
    if ((flags & O_NONBLOCK) == 0) {
        if (fcntl(fd, F_SETFL, flags) != 0) {
            int saved = errno;
            close(fd);
            errno = saved;
            return -1;
        }
    }
    if (facts != nullptr)
        *facts = st;
    return fd;
}

int QMFileStatusAt(int dirFd, const char* name, struct stat* status)
{
    if (name == nullptr || name[0] == '\0' || status == nullptr) {
        errno = ENOENT;
        return -1;
    }
    gStatusAtCalls.fetch_add(1, std::memory_order_relaxed);
    CountLookup(name);
    return fstatat(dirFd, name, status, 0);
}

int QMOpenRegularFile(const char* path, int flags)
{
    return QMOpenRegularFileAt(AT_FDCWD, path, flags);
}

FILE* QMOpenRegularFileToRead(const char* path)
{
    int fd = QMOpenRegularFile(path, O_RDONLY);
    if (fd < 0)
        return nullptr;
    FILE* stream = fdopen(fd, "rb");
    if (stream == nullptr) {
        int saved = errno;
        close(fd);
        errno = saved;
    }
    return stream;
}

bool QMIsNotRegularFileError(int err)
{
    return err == EISDIR || err == ENXIO;
}

long qm_testing::FileOpenCalls()
{
    return gOpenCalls.load(std::memory_order_relaxed);
}

long qm_testing::FileStatusAtCalls()
{
    return gStatusAtCalls.load(std::memory_order_relaxed);
}

long qm_testing::FileLookupsByPath()
{
    return gLookupsByPath.load(std::memory_order_relaxed);
}

void qm_testing::ResetFileCallCounts()
{
    gOpenCalls.store(0, std::memory_order_relaxed);
    gStatusAtCalls.store(0, std::memory_order_relaxed);
    gLookupsByPath.store(0, std::memory_order_relaxed);
}
