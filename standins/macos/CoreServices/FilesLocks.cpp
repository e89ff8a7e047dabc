// FilesLocks.cpp — the share modes of data forks between processes: an open file
// description that writes holds a shared lock on one marker byte, one that keeps writers out
// holds a shared lock on another, and each checks the other's marker before it takes its
// own. The markers lie far past any data, so they never meet byte-range locks on contents.
// Inside this process the open-fork table already decides; these locks only add what other
// processes do.
#include <fcntl.h>

#include <cerrno>
#include <cstdint>

#include "CoreServices/FilesInternal.h"

namespace qm_files {

namespace {

constexpr off_t kWriterMarker = INT64_MAX - 16;
constexpr off_t kDenyWriteMarker = INT64_MAX - 15;

struct flock Range(short type, off_t start)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = 1;
    return lock;
}

// Whether another open file description holds the marker. A file system that cannot lock
// says no.
bool Held(int fd, off_t marker)
{
    struct flock probe = Range(F_WRLCK, marker);
    if (fcntl(fd, F_OFD_GETLK, &probe) != 0)
        return false;
    return probe.l_type != F_UNLCK;
}

OSErr Take(int fd, off_t marker)
{
    struct flock lock = Range(F_RDLCK, marker);
    if (fcntl(fd, F_OFD_SETLK, &lock) == 0)
        return noErr;
    // Without lock support there is nothing to share or to honour.
    return errno == EAGAIN || errno == EACCES ? OSErr(permErr) : OSErr(noErr);
}

}  // namespace

OSErr ShareLock(int fd, bool write, bool denyWrite)
{
    if (write && Held(fd, kDenyWriteMarker))
        return permErr;
    if (denyWrite && Held(fd, kWriterMarker))
        return permErr;
    OSErr err = write ? Take(fd, kWriterMarker) : OSErr(noErr);
    if (err == noErr && denyWrite)
        err = Take(fd, kDenyWriteMarker);
    return err;
}

}  // namespace qm_files
